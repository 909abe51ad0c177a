// The trend report: the chart, the rows of the whole record and the stretch,
// and every segment row over as many pages as they need.
#include <qcustomplot.h>

#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/statistics/Trend.h"
#include "analysis/statistics/qt/StatReport.h"
#include "analysis/statistics/qt/TrendForm.h"

namespace belvaro {

using platform::ReportFont;
using platform::ReportPaperSize;
using platform::TReportLayout;

namespace {

// Builds one report row: the label, then the six cells TrendRowCells formats (from, to, A, B, R²,
// SEE), each trimmed of its padding.
QStringList Row(const QString& number, double from, double to, const TTrendFit& fit) {
  const TTrendRowCells c = TrendRowCells(from, to, fit, 0);
  QStringList row{number};
  for (const std::string* s : {&c.From, &c.To, &c.A, &c.B, &c.R2, &c.SEE})
    row << QString::fromStdString(*s).trimmed();
  return row;
}

// Both report tables share these seven columns, 168 mm wide from 22.2 mm, so they end near the
// chart's right edge (21.7 + 169.6). `top` places the table on its first page and `continueTop` on
// the pages it runs on to.
platform::ReportTable TrendTable(const QString& name, double top, double continueTop) {
  platform::ReportTable t;
  t.name = name;
  t.leftMm = 22.2;
  t.topMm = top;
  t.continueTopMm = continueTop;
  t.rowHeightMm = 4.0;
  t.font = ReportFont{"Courier New", 12};
  t.titleFont = ReportFont{"Arial", 13}.Bold();
  t.columns = {{"", 12, Qt::AlignRight},        {"from", 24, Qt::AlignRight},
               {"to", 24, Qt::AlignRight},      {"Coef. A", 27, Qt::AlignRight},
               {"Coef. B", 27, Qt::AlignRight}, {"R\u00b2", 27, Qt::AlignRight},
               {"SEE", 27, Qt::AlignRight}};
  return t;
}

}  // namespace

std::unique_ptr<TReportLayout> TTrendForm::PrintForm1Click() {
  auto r = shell_->NewReportForm("Trend", "TREND ANALYSIS");
  const bool a4 = r->Paper() == ReportPaperSize::A4;
  // The chart is taller on A4; every position below it follows from this height.
  const double chartHeight = a4 ? 126.2 : 108.2;
  r->Chart("QRChart1", QRectF(21.7, 49.7, 169.6, chartHeight), chart_);
  // The summary table starts 2 mm under the chart, at 177.9 mm on A4 (49.7 + 126.2 + 2).
  double y = 49.7 + chartHeight + 2.0;

  auto summary = TrendTable("QRMemo2", y, y);
  summary.rows.push_back(Row("All", 0, RecordDuration, TrendResults.at(1)));
  if (ZoomActive) summary.rows.push_back(Row("Zoom", WindowStart, WindowEnd, TrendResults.at(2)));
  // The segment table starts one row height more than the summary's rows, plus a 3 mm gap, below
  // it. With the zoom row on A4: 177.9 + 4 × 3 + 3 = 192.9 mm.
  y += summary.rowHeightMm * (1 + static_cast<double>(summary.rows.size())) + 3.0;
  r->Table(std::move(summary));

  // Segment rows that overflow the first page resume 51 mm from the top of each later page.
  auto segments = TrendTable("QRMemo1", y, 51.0);
  const double L = SegmentLength;
  // Entries of TrendResults from index 3 are the segments: entry d is numbered d − 2 and spans (d
  // − 3)·L to (d − 2)·L. For example, d = 5 is row "3", covering 2L to 3L.
  for (size_t d = 3; d < TrendResults.size(); ++d) {
    const double j = static_cast<double>(d - 3);
    segments.rows.push_back(Row(QString::number(d - 2), j * L, (j + 1) * L, TrendResults[d]));
  }
  r->Table(std::move(segments));
  AddPageLabels(*r, 43.6);
  return r;
}

}  // namespace belvaro
