#include "analysis/app/RegisterWindows.h"

#include "analysis/core/qt/MainForm.h"
#include "analysis/statistics/qt/SegStatForm.h"
#include "analysis/statistics/qt/TrendForm.h"

namespace belvaro {

void RegisterWindows() {
  // Statistical windows.
  TMainForm::RegisterAnalysisWindow(AnalysisTarget::SegmentedStatistics,
                                    [](TMainForm& main) { return new TSegStatForm(main); });
  TMainForm::RegisterAnalysisWindow(AnalysisTarget::Trend,
                                    [](TMainForm& main) { return new TTrendForm(main); });

  // Spectral windows.

  // Time-frequency windows.

  // Preference and data editors.

  // Importers and results export.
}

}  // namespace belvaro
