// The trend window on the shipped recordings: the fitted lines and their
// read-outs, the measurement mode, RR/HR, the text file and the report.
#include <QFile>
#include <cmath>

#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/statistics/Trend.h"
#include "analysis/statistics/qt/StatWindowTest.h"
#include "analysis/statistics/qt/TrendForm.h"

using namespace belvaro;
using namespace belvaro::testing;

namespace {

// Clicks the Trend command, then waits 20 ms so pending events run and the window exists. It
// returns the first TTrendForm child of the main window, or null.
TTrendForm* OpenWindow(TMainForm& main) {
  main.Trend1Click();
  QTest::qWait(20);
  return main.findChild<TTrendForm*>();
}

// Decimals2 is read at each call, so expected cells follow the current setting.
QString Cell(double v) { return QString::fromStdString(FloatStr(v, 0, Decimals2)); }

// The numbers that start the table lines under the column headers.
QList<int> SegmentRows(const QString& text) {
  QList<int> numbers;
  // Matches lines that start with an integer followed by two one-decimal numbers, such as "  3
  // 120.0     180.0", and captures 3. A line starting with a decimal such as "0.0" fails, because
  // "\d+" must be followed by whitespace.
  const QRegularExpression row("^\\s*(\\d+)\\s+\\d+\\.\\d\\s+\\d+\\.\\d\\s");
  for (const QString& line : text.split('\n')) {
    const auto m = row.match(line);
    if (m.hasMatch()) numbers << m.captured(1).toInt();
  }
  return numbers;
}

}  // namespace

class TestTrendForm : public QObject {
  Q_OBJECT

 private slots:
  // Opens the trend window on 100.RRI with 120 s segments. It checks the fits, the mouse read-out,
  // HR refitting, the text file, report pagination and how a toggled view survives reopening.
  void fitsReadsOutAndSaves() {
    const auto file = Sample("100.RRI");
    // QSKIP ends the slot as skipped rather than failed when the sample recording is not present.
    if (!std::filesystem::exists(file)) QSKIP("data/RRIsamples/100.RRI is absent");
    QTemporaryDir dir;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto main = StartOn('a', dir, file);
    QVERIFY(main);
    SegmentLength = 120;
    CommonPreferenceTable[48] = CommonPreferenceTable[49] = CommonPreferenceTable[50] = 1;
    TTrendForm* w = OpenWindow(*main);
    QVERIFY(w);
    QVERIFY2(prompt.Messages().empty(), prompt.LastText().c_str());
    // TrendResults[1] holds the whole-record fit. It is copied because the HR switch below refits
    // the data in place.
    const TTrendFit whole = TrendResults.at(1);
    QVERIFY(whole.Defined);
    QCOMPARE(w->LabelText("LabelAA"), Cell(whole.A));
    QCOMPARE(w->LabelText("LabelBB"), Cell(whole.B));
    // Round(WindowEnd - 120) div 120 + 1 segment rows.
    const int rows = static_cast<int>(Round(WindowEnd - 120) / 120) + 1;
    QCOMPARE(static_cast<int>(TrendResults.size()), rows + 3);
    Shot(*main, "trend-100");

    // Measurement mode reads out the segment under the mouse.
    w->sbValuesClick(true);
    QVERIFY(w->Shows(TrendShowSegments));
    QVERIFY(!w->Shows(TrendShowTachogram));
    QCustomPlot* chart = w->Chart();
    chart->replot();
    // Segment index 4 (the fifth) sits at result index 3 + 4, and its centre is 4 * 120 + 60 = 540
    // s. The mouse point is that centre on the segment's own fitted line, converted to pixels.
    const TTrendFit& fit = TrendResults.at(3 + 4);
    const double c = 4 * 120 + 60;
    const QPoint at(int(chart->xAxis->coordToPixel(c)),
                    int(chart->yAxis->coordToPixel(fit.A + fit.B * c)));
    w->Chart1MouseMove(at);
    // NearestPoint is zero-based (4), while the label shows the one-based row number 5 and the
    // centre time 540.0.
    QCOMPARE(w->NearestPoint(), 4);
    QCOMPARE(w->LabelText("LabelNear"), QString("5"));
    QCOMPARE(w->LabelText("LabelA"), Cell(fit.A));
    QCOMPARE(w->LabelText("LabelTime"), QString("540.0"));
    Shot(*main, "trend-values");
    // Leaving measurement mode restores the tachogram and clears the nearest point to -1.
    w->sbValuesClick(false);
    QVERIFY(w->Shows(TrendShowTachogram));
    QCOMPARE(w->NearestPoint(), -1);

    // HR refits every data set in bpm.
    const double rrSlope = whole.B;
    // Mode 2 refits in bpm, so an intercept under 200 shows rate units. A product of slopes of
    // zero or below means the slopes have opposite signs or one is zero.
    w->sbRRClick(2);
    QVERIFY(TrendResults.at(1).A < 200);
    QVERIFY(TrendResults.at(1).B * rrSlope <= 0);  // a rising RR is a falling rate
    Shot(*main, "trend-hr");
    // Back to RR so the text file and the report below use intervals in ms.
    w->sbRRClick(1);

    // The text file.
    prompt.ChooseFile(dir.filePath("trend").toStdString());
    w->FileSaveAsItemClick();
    QFile saved(dir.filePath("trend.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(saved.readAll()).split("\r\n");
    QCOMPARE(lines[0], QString("TREND ANALYSIS"));
    // The expected count is the eleven lines through the blank separator, one line per segment
    // row, and one further element from the split.
    QCOMPARE(lines.size(), 11 + rows + 1);

    // The report: every row, the whole-record row on page 1.
    auto report = w->PrintForm1Click();
    const QString pdf = RenderReport(*report, dir, "trend-report-100");
    // The rendered PDF must have exactly as many pages as the report reports.
    QCOMPARE(PdfPages(pdf), report->PageCount());
    QList<int> numbers;
    // Row numbers are gathered across all pages and must run 1 to rows in order, so no row is lost
    // or repeated at a page break.
    for (int p = 1; p <= report->PageCount(); ++p) numbers += SegmentRows(PdfPageText(pdf, p));
    QCOMPARE(numbers.size(), rows);
    for (int k = 0; k < rows; ++k) QCOMPARE(numbers[k], k + 1);
    QVERIFY(PdfPageText(pdf, 1).contains("All"));

    // Toggling a view and reopening brings it back from the common block.
    w->Toggle(TrendShowBars);
    const bool bars = w->Shows(TrendShowBars);
    QVERIFY(w->Shell().Navigate(AnalysisTarget::Tachogram));
    FlushDeletes();
    w = OpenWindow(*main);
    QVERIFY(w);
    QCOMPARE(w->Shows(TrendShowBars), bars);
  }

  // A day-long recording with 300 s segments, rendered once per paper size, must paginate to at
  // least five pages.
  void longRecordReportPaginates() {
    const auto file = Sample("14046.RRI");
    if (!std::filesystem::exists(file)) QSKIP("data/RRIsamples/14046.RRI is absent");
    QTemporaryDir dir;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto main = StartOn('a', dir, file);
    QVERIFY(main);
    SegmentLength = 300;
    for (int paper : {0, 1}) {
      ReportPaper = paper;
      TTrendForm* w = OpenWindow(*main);
      QVERIFY(w);
      // The three leading result entries precede the segment rows, so they are subtracted.
      const int rows = static_cast<int>(TrendResults.size()) - 3;
      QVERIFY(rows > 250);
      if (paper == 0) Shot(*main, "trend-14046");
      auto report = w->PrintForm1Click();
      const QString name = paper ? "trend-report-14046-letter" : "trend-report-14046";
      const QString pdf = RenderReport(*report, dir, name);
      const int pages = PdfPages(pdf);
      QCOMPARE(pages, report->PageCount());
      QVERIFY(pages >= 5);
      QList<int> numbers;
      for (int p = 1; p <= pages; ++p) {
        const QString text = PdfPageText(pdf, p);
        // Each page must carry its "Page p/N" footer. On failure, the first 400 characters of that
        // page are printed.
        QVERIFY2(text.contains(QString("Page %1/%2").arg(p).arg(pages)),
                 qPrintable(text.left(400)));
        numbers += SegmentRows(text);
      }
      QCOMPARE(numbers.size(), rows);
      // Together with the size check, the last number equalling the row count shows the numbering
      // runs unbroken to the end.
      QCOMPARE(numbers.last(), rows);
      // Closing and flushing here makes the next iteration open a fresh window under the new paper
      // setting.
      QVERIFY(w->Shell().Navigate(AnalysisTarget::Tachogram));
      FlushDeletes();
    }
  }
};

QTEST_MAIN(TestTrendForm)
#include "tst_trendform.moc"
