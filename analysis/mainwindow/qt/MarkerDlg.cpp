/*
 * Shows the marker dialog modally, filled with the text that MarkerListText returns.
 */
#include "analysis/mainwindow/qt/MarkerDlg.h"

#include "analysis/core/SmallDialogs.h"

namespace belvaro {

void SpeedButton1Click(TMarkerDlgForm& dialog) {
  dialog.Fill(MarkerListText());
  dialog.exec();
}

}  // namespace belvaro
