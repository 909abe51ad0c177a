/*
 * Builds the printed page of the time-frequency window for one graph kind. TFReportLayoutOf picks
 * one of three layouts. TFReportForm asks the host's shell for a new form and fills the
 * settings-and-results table from the host's settings and run. It then places each chart from the
 * host's chart table, its plot widget, or as an empty frame. TFPreviewBusy keeps one flag per
 * layout that lasts for the whole program.
 */
#include "analysis/timefreq/qt/TFReports.h"

#include <qcustomplot.h>

#include <algorithm>
#include <array>

#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/shell/qt/ReportForms.h"
#include "analysis/timefreq/FFTResTable.h"

namespace belvaro {

namespace {
using platform::ReportFont;
using platform::ReportPaperSize;

// Widths of the table columns: 75 and 92 units of the form at zoom 80.
constexpr double TitleWidthMm = 75 / 0.8 * 25.4 / 96;
// Form units are divided by the zoom, then turned from 96-dpi pixels into millimetres: 92 / 0.8 =
// 115 px = 30.4 mm, and 75 / 0.8 = 93.75 px = 24.8 mm, so three title/value pairs end at 21.2 +
// 165.7 = 186.9 mm.
constexpr double ValueWidthMm = 92 / 0.8 * 25.4 / 96;
constexpr double TableLeftMm = 21.2;
const ReportFont TableFont{"Arial", 9};

// Grouped-view item -> kind of the chart it shows.
constexpr std::array<int, 9> GroupItemKind{0, 9, 1, 2, 3, 4, 5, 6, 7};

QString Lines(const TResInfoGrid& g, int column) {
  QStringList lines;
  for (const auto& row : g) lines << QString::fromStdString(row[static_cast<std::size_t>(column)]);
  return lines.join('\n');
}
}  // namespace

// Kinds below 5, negatives included, take layout 1; every other kind except 8 and 10, 11 and above
// too, takes layout 2.
int TFReportLayoutOf(int kind) {
  if (kind < 5) return 1;
  if (kind == 8 || kind == 10) return 3;
  return 2;
}

// One static flag per layout, shared by all callers; the index is clamped to 1..3, so slot 0 is
// never used and layout 7 shares the flag of 3.
bool& TFPreviewBusy(int layout) {
  static std::array<bool, 4> busy{};
  return busy[static_cast<std::size_t>(std::clamp(layout, 1, 3))];
}

std::unique_ptr<platform::TReportLayout> TFReportForm(TTFChartHost& form, int kind) {
  const int layoutNo = TFReportLayoutOf(kind);
  // PodatkiTabele: the results window's information block.
  const TResInfoGrid grid =
      ResInfoGrid(ResInfoInputOf(form.Settings(), form.Run().FFTPoints, form.Run().Segments));

  auto layout = form.Shell()->NewReportForm("Time-frequency analysis", "", 80);
  const bool letter = layout->Paper() == ReportPaperSize::Letter;
  // The file name sits right-justified at 72 mm in 14-point type.
  if (platform::ReportItem* file = layout->Find("QRLabel2")) {
    file->name = "QRLabel3";
    file->mm = QRectF(72.0, 35.2, 119.9, 6);
    file->alignment = Qt::AlignRight | Qt::AlignTop;
  }
  // The host's drawable chart table wins, passed with its widget, then a bare QCustomPlot widget;
  // a kind with neither still gets its named frame, so the page keeps its cell.
  auto chart = [&](const char* name, QRectF mm, int chartKind) {
    if (platform::TChartDrawable* d = form.ChartTable(chartKind)) {
      layout->Chart(name, mm, d, form.ChartWidget(chartKind));
    } else if (auto* plot = qobject_cast<QCustomPlot*>(form.ChartWidget(chartKind))) {
      layout->Chart(name, mm, plot);
    } else {
      layout->Frame(name, mm);  // a selector without a chart: an empty frame
    }
  };
  if (layoutNo == 1) {
    // Layout 1 stacks title columns 0, 2 and 4 in one memo and value columns 1, 3 and 5 in the
    // next.
    layout->Memo("QRMemo13", QRectF(TableLeftMm, 31.8, TitleWidthMm, 78.4),
                 Lines(grid, 0) + '\n' + Lines(grid, 2) + '\n' + Lines(grid, 4), TableFont);
    layout->Memo("QRMemo14", QRectF(TableLeftMm + TitleWidthMm, 31.8, ValueWidthMm, 78.4),
                 Lines(grid, 1) + '\n' + Lines(grid, 3) + '\n' + Lines(grid, 5), TableFont);
    layout->Line("QRShape28", 21.2, 109.5, 190.9, 109.5);
    chart("QRChart1", QRectF(87.3, 42.3, 103.5, 66.5), 0);
    // Kind 0 already fills the small chart, so its page shows kind 1 in the large one.
    chart("QRChart2", QRectF(24.1, 113.8, 165.4, letter ? 140.6 : 157.8), kind == 0 ? 1 : kind);
    return layout;
  }
  double left = TableLeftMm;
  for (int column = 0; column < 6; ++column) {
    const double width = column % 2 == 0 ? TitleWidthMm : ValueWidthMm;
    layout->Memo(QString("QRMemo%1").arg(column + 1), QRectF(left, 44.3, width, 28.1),
                 Lines(grid, column), TableFont);
    left += width;
  }
  if (layoutNo == 2) {
    layout->Line("QRShape28", 21.2, 75.1, 190.9, 75.1);
    chart("QRChart1", QRectF(24.1, 76.7, 164.7, letter ? 84.0 : 92.6), 0);
    chart("QRChart2", QRectF(24.1, letter ? 160.1 : 169.3, 164.7, letter ? 94.6 : 103.2), kind);
    return layout;
  }
  layout->Line("QRShape28", 21.2, 77.7, 190.9, 77.7);
  const double top = letter ? 80.7 : 87.3, bottom = letter ? 166.7 : 181.2;
  const std::array<QRectF, 4> cells{QRectF(21.5, top, 84.7, 84.7), QRectF(107.2, top, 84.7, 84.7),
                                    QRectF(21.5, bottom, 84.7, 84.7),
                                    QRectF(107.2, bottom, 84.7, 84.7)};
  const char* names[] = {"QRChart1", "QRChart2", "QRChart4", "QRChart5"};
  for (int n = 1; n <= 4; ++n) {
    // Item 2, say, maps through GroupItemKind to kind 1; an item outside 0..8 leaves an empty
    // frame.
    const int item = form.GroupItem(n);
    const QRectF cell = cells[static_cast<std::size_t>(n - 1)];
    if (item >= 0 && item < 9)
      chart(names[n - 1], cell, GroupItemKind[static_cast<std::size_t>(item)]);
    else
      layout->Frame(names[n - 1], cell);
  }
  return layout;
}

}  // namespace belvaro
