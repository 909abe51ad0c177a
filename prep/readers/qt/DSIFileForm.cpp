#include "prep/readers/qt/DSIFileForm.h"

namespace prep {

void TDSIFileForm::AfterConversion() {
  // The decoded date is shown only in the file information.
  RecordingDate = "00-00-0000";
  RecordingStartTime = dsi_.StartTime();
}

}  // namespace prep
