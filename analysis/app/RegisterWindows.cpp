#include "analysis/app/RegisterWindows.h"

#include "analysis/core/qt/MainForm.h"
#include "analysis/statistics/qt/HistForm.h"
#include "analysis/statistics/qt/ScatForm.h"
#include "analysis/statistics/qt/StatForm.h"

namespace belvaro {

void RegisterWindows() {
  // Statistical windows.
  TMainForm::RegisterAnalysisWindow(AnalysisTarget::Statistics,
                                    [](TMainForm& main) { return new TStatForm(main); });
  TMainForm::RegisterAnalysisWindow(AnalysisTarget::Poincare,
                                    [](TMainForm& main) { return new TScatForm(main); });
  TMainForm::RegisterAnalysisWindow(AnalysisTarget::Histogram,
                                    [](TMainForm& main) { return new THistForm(main); });

  // Spectral windows.

  // Time-frequency windows.

  // Preference and data editors.

  // Importers and results export.
}

}  // namespace belvaro
