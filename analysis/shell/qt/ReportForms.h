#pragma once
// The report forms of the analysis program: every form is a layout of the
// report framework with the common header and footer, on the paper of
// ReportPaper. A window's report function builds its layout with
// NewReportForm, adds its own items and returns it; the analysis-window shell
// previews or prints it.
#include <QString>
#include <memory>

#include "platform/qt/Report.h"

class QCustomPlot;

namespace belvaro {

// Program line, maker word, report title, data file, the time of printing
// and the warning about RR intervals of 0 ms or less, from the global state.
platform::ReportHeader CommonReportHeader(const QString& title, QCustomPlot* logoChart);

// A report form on the paper of ReportPaper with the common header and footer.
std::unique_ptr<platform::TReportLayout> NewReportForm(const QString& caption, const QString& title,
                                                       QCustomPlot* logoChart,
                                                       int previewZoomPercent = 100);

}  // namespace belvaro
