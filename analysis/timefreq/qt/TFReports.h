#pragma once
// The reports of the time-frequency window: one page per graph kind in one of
// three layouts (3-D and contour charts; trend charts; the grouped view), on
// A4 or Letter by ReportPaper, with the tachogram strip and the three tables
// of settings and mean results that the results window shows too.
#include <memory>

#include "analysis/timefreq/qt/TFChartHost.h"
#include "platform/qt/Report.h"

namespace belvaro {

// 1 for kinds 0..4, 2 for 5, 6, 7 and 9, 3 for the grouped view (8) and the
// 3-D Poincaré kind (10).
int TFReportLayoutOf(int kind);
// PrintForm1Click .. PrintForm3Click: the filled report of the kind's layout.
std::unique_ptr<platform::TReportLayout> TFReportForm(TTFChartHost& form, int kind);
// The re-entry flag of a layout's preview (1..3).
bool& TFPreviewBusy(int layout);

}  // namespace belvaro
