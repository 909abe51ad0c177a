// The segmented statistics report: the chart, the summary values with the
// t-test, and the segment table over as many pages as its rows need.
#include <qcustomplot.h>

#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/statistics/SegStat.h"
#include "analysis/statistics/qt/SegStatForm.h"
#include "analysis/statistics/qt/StatReport.h"

namespace belvaro {

using platform::ReportFont;
using platform::ReportPaperSize;
using platform::TReportLayout;

// Builds the report for the caller: the chart picture, a caption row and a value row between ruled
// lines, then the segment table, which runs onto further pages as its rows need.
std::unique_ptr<TReportLayout> TSegStatForm::PrintForm1Click() {
  auto r = shell_->NewReportForm("Segmented statistics", "Segmented Statistics", 90);
  const bool a4 = r->Paper() == ReportPaperSize::A4;
  const ReportFont arial{"Arial", 13};
  // The Letter page is shorter: the picture is lower and everything below it
  // moves up.
  const QRectF picture = a4 ? QRectF(20.9, 49.4, 169.6, 129.1) : QRectF(22.9, 48.2, 169.6, 113.2);
  r->Chart("QRImage1", picture, chart_);
  // On Letter, every rule, caption and value is moved up by 16.5 mm, so the A4 line at 177.6 lands
  // at 161.1.
  const double dy = a4 ? 0 : -16.5;
  const double left = a4 ? 20.6 : 22.9;

  r->Line("QRLaaa", left, 177.6 + dy, left + 169.6, 177.6 + dy, 1);
  const std::pair<double, const char*> captions[] = {
      {22.9, "Seg. Length"}, {47.0, "No. of Seg."}, {71.7, "SDANN"},    {90.5, "SDNN Index"},
      {116.4, "SDASD"},      {137.0, "T Value"},    {158.2, "Group 1"}, {176.4, "Group 2"}};
  for (const auto& [x, text] : captions)
    r->Text(QString("QRCaption") + text, x + left - 20.6, 178.7 + dy, text, arial.Bold());
  r->Line("QRShape28", left, 182.9 + dy, left + 169.6, 182.9 + dy, 2);

  const TSegStatSummaryTexts summary = SegStatSummaryTexts();
  const double valuesTop = 185.8 + dy;
  const double shift = left - 20.6;
  r->Text("QRSl", 22.9 + shift, valuesTop, QString::number(SegmentLength), arial);
  r->Text("QRSNo", 47.0 + shift, valuesTop, QString::fromStdString(summary.Count), arial);
  r->Text("QRSDANN", 71.7 + shift, valuesTop, QString::fromStdString(summary.SDANN), arial);
  r->Text("QRSDNNIND", 90.5 + shift, valuesTop, QString::fromStdString(summary.SDNNIndex), arial);
  r->Text("QRSDASD", 116.4 + shift, valuesTop, QString::fromStdString(summary.SDASD), arial);
  r->Text("QRT", 137.0 + shift, valuesTop,
          QString::fromStdString(TTestDone ? TTestText(TTestValue) : "t-test was not performed"),
          arial);
  // The t-test groups are stored zero-based and shown one-based. When no t-test was done, both
  // group cells stay empty.
  r->Text("QRGR1", 158.2 + shift, valuesTop, TTestDone ? QString::number(TTestGroup1 + 1) : "",
          arial);
  r->Text("QRGR2", 176.4 + shift, valuesTop, TTestDone ? QString::number(TTestGroup2 + 1) : "",
          arial);
  r->Line("QRShape2", left, 191.6 + dy, left + 169.6, 191.6 + dy, 2);

  platform::ReportTable table;
  table.name = "QRMemo";
  table.leftMm = left + 1.0;
  table.topMm = a4 ? 193.4 : 176.2;
  // The table starts here on each page after the first.
  table.continueTopMm = a4 ? 51.6 : 50.4;
  table.rowHeightMm = 3.7;
  // Arial Narrow has no metric twin here; a smaller Arial keeps the columns.
  table.font = ReportFont{"Arial", 11};
  table.titleFont = table.font.Height(10).Bold();
  for (const auto& header : SegStatReportHeaders())
    table.columns.push_back({QString::fromStdString(header), 16.9, Qt::AlignRight});
  // The table shows at most MaxStatSegments rows, even when more segments are counted.
  const int32_t rows = std::min(count_, MaxStatSegments);
  for (int32_t j = 0; j < rows; ++j) {
    QStringList row;
    for (const auto& cell : SegStatReportCells(firstSegment_, j))
      row << QString::fromStdString(cell).trimmed();
    table.rows.push_back(row);
  }
  r->Table(std::move(table));
  AddPageLabels(*r, a4 ? 42.6 : 42.6);
  return r;
}

}  // namespace belvaro
