/*
 * Builds the report that the autoregressive and Lomb windows share. ARAnReport places the
 * tachogram and spectrum charts on a form from the shell, then the ratio line, a strip of two
 * rules and the band table. On Letter paper everything below the charts is shifted. The band
 * table's lines come from SpectrumReportRows when results exist, and otherwise from
 * SpectrumReportBands, which gives only the band names and ranges. AddReportBandTable lays out the
 * column heads and right-aligns those lines in a fixed-pitch font, so the values fall into columns
 * 13 characters wide.
 */
#include "analysis/spectral/qt/ARAnQR.h"

#include <qcustomplot.h>

#include <QFontMetricsF>

#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/spectral/FFTSpectrum.h"
#include "shared/Numbers.h"

namespace belvaro {

using platform::ReportFont;
using platform::ReportPaperSize;

namespace {

// Peak frequency, power, n.u. and %: the columns right of the range.
constexpr int MeasuredColumns = 4;

// The band memo without results: per enabled band its name and range, as
// they begin a band line.
std::vector<std::string> SpectrumReportBands() {
  std::vector<std::string> lines;
  // Bands that are not enabled get no line, so the table can have fewer lines than BandCount.
  for (std::size_t b = 0; b < BandCount; ++b)
    if (BandEnabled[b])
      lines.push_back(BandNames[b] + "    " + FloatStr(BandLow[b], 0, 3) + " - " +
                      FloatStr(BandHigh[b], 0, 3));
  return lines;
}

}  // namespace

double AddReportBandTable(platform::TReportLayout& r, double y, double right,
                          const QString& powerHead, const std::vector<std::string>& lines,
                          int blankColumns) {
  const ReportFont arial{"Arial", 12};
  const ReportFont courier{"Courier New", 13};
  // Width of one Courier digit in millimetres: its advance in pixels at 96 dpi times 25.4 mm per
  // inch, for example 8 px gives 8 * 25.4 / 96 ≈ 2.12 mm.
  const double charMm =
      QFontMetricsF(platform::ReportQFont(courier)).horizontalAdvance('0') * 25.4 / 96.0;
  // The right edge of column k, counted leftward from `right` in 13-character steps; with charMm
  // 2.12 and right 189, columnEnd(1) = 189 - 27.56 ≈ 161.4 mm.
  auto columnEnd = [&](int k) { return right - k * 13 * charMm; };
  const ReportFont head = arial.Bold();
  // The range head sits left-aligned one more column to the left of columnEnd(4), where the range
  // text of a line begins.
  r.Text("QRLabel30", columnEnd(4) - 13 * charMm, y, "Range (Hz)", head);
  r.Text("QRLabel15", columnEnd(3), y, "max. Freq. (Hz)", head, Qt::AlignRight);
  r.Text("QRLabel17", columnEnd(2), y, powerHead, head, Qt::AlignRight);
  r.Text("QRLabel19", columnEnd(1), y, "Power (n.u.)", head, Qt::AlignRight);
  r.Text("QRLabel21", columnEnd(0), y, "%", head, Qt::AlignRight);
  y += 5.0;
  const double lineHeight = 4.4;
  for (std::size_t i = 0; i < lines.size(); ++i)
    r.Text(QString("QRMemo1_%1").arg(i), columnEnd(blankColumns),
           y + lineHeight * static_cast<double>(i), QString::fromStdString(lines[i]), courier,
           Qt::AlignRight);
  // The bottom of the last line plus a 1 mm gap, where the caller draws its closing rule.
  return y + lineHeight * static_cast<double>(lines.size()) + 1.0;
}

std::unique_ptr<platform::TReportLayout> ARAnReport(TAnalysisShell& shell, const QString& caption,
                                                    const QString& title, QCustomPlot* spectrum,
                                                    const std::optional<TSpectrumResults>& results,
                                                    const TBandNotes& notes) {
  auto r = shell.NewReportForm(caption, title);
  const bool a4 = r->Paper() == ReportPaperSize::A4;
  r->Chart("QRChart1", QRectF(24.1, 44.5, 164.8, 63.8), shell.ReportTachogramChart());
  // The A4 spectrum chart is 19 mm taller, which matches the dy shift applied below it.
  const double spectrumHeight = a4 ? 120.9 : 101.9;
  r->Chart("QRChart2", QRectF(24.1, 110.1, 164.8, spectrumHeight), spectrum);
  // The Letter page is 19 mm shorter: everything below the chart moves up.
  const double dy = a4 ? 0.0 : -19.0;
  const double dx = a4 ? 0.0 : 1.0;

  // A zero total leaves the % column empty rather than dividing by it.
  TSpectrumReportRows t;
  if (results)
    t = SpectrumReportRows(*results, SummaryStats.Mean[0], true, notes);
  else
    t.Table = SpectrumReportBands();
  const ReportFont bold = ReportFont{"Arial", 11}.Bold();
  const double ratioTop = 234.7 + dy;
  // The LF/HF and share labels depend on RatiosShown, while the two CCV labels appear whenever
  // results exist.
  if (t.RatiosShown) {
    r->Text("QRLabel23", 30.2 + dx, ratioTop, QString::fromStdString(t.LFHF), bold);
    r->Text("QRLabel11", 61.9 + dx, ratioTop, QString::fromStdString(t.LFShare), bold);
    r->Text("QRLabel5", 93.7 + dx, ratioTop, QString::fromStdString(t.HFShare), bold);
  }
  if (results) {
    r->Text("QRLabel6", 125.4 + dx, ratioTop, QString::fromStdString(t.CCVLF), bold);
    r->Text("QRLabel7", 157.2 + dx, ratioTop, QString::fromStdString(t.CCVHF), bold);
  }
  // The top of the strip is 241.3 mm on A4 and 222.3 mm on Letter.
  const double strip = 241.3 + dy;
  r->Line("QRLabel4", 21.6 + dx, strip, 191.1 + dx, strip);
  r->Line("QRShape5", 21.6 + dx, strip + 5.9, 191.1 + dx, strip + 5.9, 3);
  // The table starts 0.8 mm inside the strip; Letter gets the shorter power head.
  const double bottom =
      AddReportBandTable(*r, strip + 0.8, 189.0 + dx, a4 ? "Power (ms xms)" : "Power", t.Table,
                         results ? 0 : MeasuredColumns);
  r->Line("QRShape1", 21.7 + dx, bottom, 191.3 + dx, bottom, 4).color = Qt::red;
  return r;
}

}  // namespace belvaro
