#pragma once
// The main window's tachogram reports: the report of a zoomed or paged view
// (the tachogram as shown over the whole record) and the report of the whole
// record with the patient record.
#include <QString>
#include <memory>

#include "platform/qt/Report.h"

class QCustomPlot;

namespace belvaro {

struct TTachogramReportInput {
  QCustomPlot* Chart1 = nullptr;          // the tachogram as shown
  QCustomPlot* Chart2 = nullptr;          // the whole record, stretch and segment bars drawn
  QCustomPlot* Chart3 = nullptr;          // the logo
  QString TminText, TmaxText, TspanText;  // read-outs of the view
  int CurrentPage = 1;
  int PageCount = 1;
};

// The zoomed or paged report. Chart2 is expected prepared for it: the
// stretch marked (TTimeDiagramChart::MarkStretch) and NarisiTimeDiagram run
// over the whole record.
std::unique_ptr<platform::TReportLayout> PrintForm1Click(const TTachogramReportInput& input);
// The whole-record report with the patient record.
std::unique_ptr<platform::TReportLayout> PrintForm2Click(const TTachogramReportInput& input);
// The first when paging or a zoom is active, else the second.
std::unique_ptr<platform::TReportLayout> TachogramReport(const TTachogramReportInput& input);

}  // namespace belvaro
