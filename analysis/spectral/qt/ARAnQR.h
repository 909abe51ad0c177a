#pragma once
// The report the autoregressive and Lomb windows share, on A4 or Letter: the
// tachogram of the analysed samples, the spectrum chart, the band ratios and
// the band table.
#include <QString>
#include <memory>
#include <optional>

#include "analysis/core/Variable.h"
#include "analysis/spectral/FFTSpectrum.h"
#include "platform/qt/Report.h"

class QCustomPlot;

namespace belvaro {

class TAnalysisShell;

// The form filled with `title` ("Autoregressive Spectrum", "Lomb Periodogram"),
// the shell's report tachogram (drawn by the caller) and `spectrum`. The
// form's `caption` names the printed document and its default file.
// Without `results` (the analysis gave none) the ratios and every measured
// column stay blank: the band table names the bands and their ranges only.
std::unique_ptr<platform::TReportLayout> ARAnReport(TAnalysisShell& shell, const QString& caption,
                                                    const QString& title, QCustomPlot* spectrum,
                                                    const std::optional<TSpectrumResults>& results,
                                                    const TBandNotes& notes = {});
// The band table of a spectral report: the column heads at `y` (mm), the
// memo lines below, right-aligned in a fixed-pitch font so that the columns
// end every 13 characters from `right`; lines that stop `blankColumns`
// columns short of `right` leave those columns empty. Returns the bottom of
// the last line.
double AddReportBandTable(platform::TReportLayout& r, double y, double right,
                          const QString& powerHead, const std::vector<std::string>& lines,
                          int blankColumns = 0);

}  // namespace belvaro
