#include "analysis/app/RegisterWindows.h"

#include "analysis/core/qt/DataEditorForm.h"
#include "analysis/core/qt/MainForm.h"
#include "analysis/spectral/qt/FFTAn.h"
#include "analysis/timefreq/qt/FFTres.h"

namespace belvaro {

void RegisterWindows() {
  // Statistical windows.

  // Spectral windows.
  TMainForm::RegisterAnalysisWindow(
      AnalysisTarget::FFT, [](TMainForm& main) -> QWidget* { return new TFFTAnForm(main); });

  // Time-frequency windows.
  TMainForm::RegisterAnalysisWindow(
      AnalysisTarget::TimeFrequencyResults,
      [](TMainForm& main) -> QWidget* { return new TFFTresForm(main); });

  // Preference and data editors.
  TMainForm::RegisterAnalysisWindow(AnalysisTarget::DataEditor, [](TMainForm& main) {
    auto* editor = new TDataEditorForm(main);
    editor->NewPlot = [&main] { main.TimedomainNewplot(); };
    editor->OldPlot = [&main] { main.TimedomainOldplot(); };
    editor->ShowMarkerList = [&main] { main.SpeedButton1Click(); };
    return editor;
  });

  // Importers and results export.
}

}  // namespace belvaro
