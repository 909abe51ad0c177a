// The FFT spectrum report: the analysed stretch's tachogram, the spectrum
// chart, the band ratios and the band table, on A4 or Letter.
#include <qcustomplot.h>

#include "analysis/core/TimeDiagram.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "analysis/spectral/qt/ARAnQR.h"
#include "analysis/spectral/qt/FFTAn.h"
#include "analysis/spectral/qt/SpectrumView.h"

namespace belvaro {

using platform::ReportFont;
using platform::ReportPaperSize;

// Builds the FFT report for the analysed stretch. First the hidden tachogram is drawn with the
// analysed points, then both charts are placed on the report form, with taller spectrum room on
// A4. The notes, ratio labels and band table then stack below the spectrum. On A4 the spectrum
// spans 103 to 215, so the notes sit at 217, the separator at 221.7, the labels at 222.5 and the
// table at 228.5; on Letter these are 195, 199.7, 200.5 and 206.5. The three ratio labels appear
// only when RatiosShown is set, while the two variation coefficients always do. A closing line is
// drawn at the bottom the table reports.
std::unique_ptr<platform::TReportLayout> TFFTAnForm::PrintForm1Click() {
  // The hidden tachogram shows the analysed samples from the start of the
  // tachogram's view.
  DrawAnalysedTachogram(*shell_, signal_.Size.AnalysedPoints);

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
  const double bottom =
      AddReportBandTable(*r, y, 189.0, QString::fromStdString(t.PowerHead), t.Table);
  r->Line("QRShape1b", 21.7, bottom, 191.3, bottom);
  return r;
}

}  // namespace belvaro
