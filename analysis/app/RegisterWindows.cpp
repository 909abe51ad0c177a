#include "analysis/app/RegisterWindows.h"

#include "analysis/core/qt/MainForm.h"
#include "analysis/spectral/qt/FFTAn.h"

namespace belvaro {

void RegisterWindows() {
  // Statistical windows.

  // Spectral windows.
  TMainForm::RegisterAnalysisWindow(
      AnalysisTarget::FFT, [](TMainForm& main) -> QWidget* { return new TFFTAnForm(main); });

  // Time-frequency windows.

  // Preference and data editors.

  // Importers and results export.
}

}  // namespace belvaro
