/*
 * After the conversion, the SON window copies the reader's header date and time text into the
 * shared recording fields; its factory casts the generic reader to TSonReader.
 */
#include "prep/readers/qt/SONFileForm.h"

namespace prep {

void TSONFileForm::AfterConversion() {
  RecordingDate = son_.DateText();
  RecordingStartTime = son_.TimeText();
}

std::unique_ptr<TReaderWindow> MakeSONFileForm(TRecordingReader& reader, TFormatSettings& settings,
                                               QWidget* parent) {
  return std::make_unique<TSONFileForm>(static_cast<TSonReader&>(reader), settings, parent);
}

}  // namespace prep
