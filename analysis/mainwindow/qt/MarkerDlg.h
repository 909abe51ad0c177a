#pragma once
// The list of event markers of the loaded file.
#include "platform/qt/MarkerDlg.h"

namespace belvaro {

using platform::TMarkerDlgForm;

// The marker-list command: fills the dialog from the markers and shows it
// modally; the text is not read back.
void SpeedButton1Click(TMarkerDlgForm& dialog);

}  // namespace belvaro
