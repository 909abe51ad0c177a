// The FFT spectrum report: the analysed stretch's tachogram, the spectrum
// chart, the band ratios and the band table, on A4 or Letter.
#include <qcustomplot.h>

#include "analysis/core/TimeDiagram.h"
#include "analysis/core/qt/TimeDiagramChart.h"
#include "analysis/spectral/qt/FFTAn.h"

namespace belvaro {

using platform::ReportFont;
using platform::ReportPaperSize;

std::unique_ptr<platform::TReportLayout> TFFTAnForm::PrintForm1Click() {
  // The hidden tachogram shows the analysed samples from the start of the
  // tachogram's view.
  if (TTimeDiagramChart* tacho = shell_->ReportTachogram()) {
    TTimeDiagramData d = TimeDiagramData(TTimeAxisSpan::View, false);
    std::size_t first = 0;
    const double start = TimeAxisValue(ViewStart);
    while (first < d.X.size() && d.X[first] < start) ++first;
    const std::size_t last =
        std::min(d.X.size(), first + static_cast<std::size_t>(signal_.Size.AnalysedPoints) + 1);
    d.X.assign(d.X.begin() + static_cast<std::ptrdiff_t>(first),
               d.X.begin() + static_cast<std::ptrdiff_t>(last));
    d.Y.assign(d.Y.begin() + static_cast<std::ptrdiff_t>(first),
               d.Y.begin() + static_cast<std::ptrdiff_t>(last));
    tacho->Draw(d);
  }

  auto r = shell_->NewReportForm("FFT spectrum", "FFT SPECTRUM");
  const bool a4 = r->Paper() == ReportPaperSize::A4;
  const ReportFont arial{"Arial", 13};
  r->Chart("QRChart1", QRectF(23.0, 43.0, 165.0, a4 ? 58.0 : 52.0), shell_->ReportTachogramChart());
  const double spectrumTop = a4 ? 103.0 : 97.0;
  const double spectrumHeight = a4 ? 112.0 : 96.0;
  r->Chart("QRChart2", QRectF(23.0, spectrumTop, 165.0, spectrumHeight), chart_);

  const TFFTReportTexts t = FFTReportTexts(FFTResults, Settings, SummaryStats.Mean[0]);
  double y = spectrumTop + spectrumHeight + 2.0;
  r->Text("QRNote1", 23.0, y, QString::fromStdString(t.Note1), arial.Italic());
  r->Text("QRNote2", 36.0, y, QString::fromStdString(t.Note2), arial.Italic());
  y += 5.5;
  r->Line("QRShape5", 21.7, y - 0.8, 191.3, y - 0.8);
  const ReportFont bold = arial.Height(12).Bold();
  if (t.RatiosShown) {
    r->Text("QRLabel23", 22.5, y, QString::fromStdString(t.LFHF), bold);
    r->Text("QRLabel11", 54.0, y, QString::fromStdString(t.LFShare), bold);
    r->Text("QRLabel5", 91.0, y, QString::fromStdString(t.HFShare), bold);
  }
  r->Text("QRLabel6", 128.0, y, QString::fromStdString(t.CCVLF), bold);
  r->Text("QRLabel7", 191.0, y, QString::fromStdString(t.CCVHF), bold, Qt::AlignRight);
  y += 6.0;
  // The band table is right-aligned in a fixed-pitch font: its columns end
  // every 13 characters from the right edge, and the heads end with them.
  const ReportFont courier{"Courier New", 13};
  const double right = 189.0;
  const double charMm = ReportCharWidthMm(courier);
  auto columnEnd = [&](int k) { return right - k * 13 * charMm; };
  const ReportFont head = arial.Height(12).Bold();
  r->Text("QRLabel30", columnEnd(4) - 20 * charMm + 7 * charMm, y, "Range (Hz)", head);
  r->Text("QRLabel15", columnEnd(3), y, "max. Freq. (Hz)", head, Qt::AlignRight);
  r->Text("QRLabel17", columnEnd(2), y, QString::fromStdString(t.PowerHead), head, Qt::AlignRight);
  r->Text("QRLabel19", columnEnd(1), y, "Power (n.u.)", head, Qt::AlignRight);
  r->Text("QRLabel21", columnEnd(0), y, "%", head, Qt::AlignRight);
  y += 5.0;
  AddReportTableLines(*r, "QRMemo1", right, y, t.Table, courier, Qt::AlignRight);
  return r;
}

}  // namespace belvaro
