// The CZF report: the tachogram of the stretch, the variogram chart, the
// ratios and the band table, on A4 or Letter.
#include <qcustomplot.h>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/spectral/qt/CZFAn.h"

namespace belvaro {

using platform::ReportFont;
using platform::ReportPaperSize;

std::unique_ptr<platform::TReportLayout> TCZFanForm::PrintForm1Click() {
  auto r = shell_->NewReportForm("CZF Analysis", "CZF Analysis");
  const bool a4 = r->Paper() == ReportPaperSize::A4;
  r->Chart("QRChart1", QRectF(23.0, 43.0, 165.0, a4 ? 58.0 : 52.0), shell_->ReportTachogramChart());
  const double chartTop = a4 ? 103.0 : 97.0;
  const double chartHeight = a4 ? 112.0 : 96.0;
  r->Chart("QRChart2", QRectF(23.0, chartTop, 165.0, chartHeight), chart_);

  const TCZFReportTexts t =
      CZFReportTexts(CZFResults, AnalysisDone[Analysis::FFT] ? &FFTResults : nullptr);
  const ReportFont bold = ReportFont{"Arial", 12}.Bold();
  double y = chartTop + chartHeight + 2.0;
  r->Line("QRShape5", 21.7, y - 0.8, 191.3, y - 0.8);
  const double lineStep = 5.5;
  r->Text("QRLabel8", 22.5, y, QString::fromStdString(t.Missing), bold);
  r->Text("QRLabel23", 22.5, y + lineStep, QString::fromStdString(t.LFHF), bold);
  r->Text("QRLabel11", 22.5, y + 2 * lineStep, QString::fromStdString(t.VLFShare), bold);
  const char* const right[3] = {"QRLabel5", "QRLabel6", "QRLabel7"};
  for (std::size_t i = 0; i < 3; ++i)
    r->Text(right[i], 110.0, y + static_cast<double>(i) * lineStep,
            QString::fromStdString(t.FFTRatios[i]), bold);
  y += 3 * lineStep + 2.0;

  // The band table is left-aligned in a fixed-pitch font: its numeric
  // columns are 13 characters wide after the 25 characters of name and
  // range, and the heads end with them.
  const ReportFont courier{"Courier New", 13};
  const double left = 23.0;
  const double charMm = ReportCharWidthMm(courier);
  auto columnEnd = [&](int k) { return left + (25 + 13 * k) * charMm; };
  r->Text("QRLabel30", left + 9 * charMm, y, "Range (Hz)", bold);
  r->Text("QRLabel15", columnEnd(1), y, "Power (ms*ms)", bold, Qt::AlignRight);
  r->Text("QRLabel17", columnEnd(2), y, "%", bold, Qt::AlignRight);
  r->Text("QRLabel19", columnEnd(3), y, "Power (n.u.)", bold, Qt::AlignRight);
  y += 5.0;
  AddReportTableLines(*r, "QRMemo1", left, y, t.Table, courier, Qt::AlignLeft);
  return r;
}

}  // namespace belvaro
