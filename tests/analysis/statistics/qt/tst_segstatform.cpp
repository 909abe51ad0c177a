// The segmented statistics window on the shipped recordings: display kinds,
// values and t-test modes, the text file, the long-term panel and the report.
#include <QFile>
#include <QMdiSubWindow>
#include <QToolButton>
#include <cmath>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/shell/qt/SlotColour.h"
#include "analysis/statistics/SegStat.h"
#include "analysis/statistics/qt/SegStatForm.h"
#include "analysis/statistics/qt/StatWindowTest.h"

using namespace belvaro;
using namespace belvaro::testing;

namespace {

TSegStatForm* OpenWindow(TMainForm& main) {
  main.EBars1Click();
  QTest::qWait(20);
  return main.findChild<TSegStatForm*>();
}

// Mouse position of the centre of segment j on the chart.
QPoint SegmentPixel(TSegStatForm& w, int j) {
  QCustomPlot* chart = w.Chart();
  chart->replot();
  const double x = chart->xAxis->coordToPixel(RecordStartTime * 86400 +
                                              SegmentCentre(FirstSegmentIndex(SegStatStep()), j));
  const double y = chart->yAxis->coordToPixel(SegmentStats[SegMean][ViewMode - 1][j]);
  return QPoint(int(std::lround(x)), int(std::lround(y)));
}

// Segment numbers found at the start of the table lines under the column
// headers, per page.
QList<QList<int>> ReportRows(const QString& pdf, int pages) {
  QList<QList<int>> result;
  const QRegularExpression row("^\\s*(\\d+)\\s+\\S+\\s+\\d+\\.\\d+\\s");
  for (int p = 1; p <= pages; ++p) {
    QList<int> numbers;
    bool table = false;
    for (const QString& line : PdfPageText(pdf, p).split('\n')) {
      if (line.contains("Mean NN")) table = true;
      const auto m = row.match(line);
      if (table && m.hasMatch()) numbers << m.captured(1).toInt();
    }
    result << numbers;
  }
  return result;
}

}  // namespace

class TestSegStatForm : public QObject {
  Q_OBJECT

 private slots:
  void init() { ResetTTest(); }

  void displaysModesAndTextFile() {
    const auto file = Sample("100.RRI");
    if (!std::filesystem::exists(file)) QSKIP("data/RRIsamples/100.RRI is absent");
    QTemporaryDir dir;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto main = StartOn('a', dir, file);
    QVERIFY(main);
    SegmentLength = 120;
    SegmentStepPercent = 100;
    SegmentCount = CountSegments(SegmentLength);
    TSegStatForm* w = OpenWindow(*main);
    QVERIFY(w);
    QVERIFY2(prompt.Messages().empty(), prompt.LastText().c_str());
    const int32_t n = SegStatSegmentCount();
    QVERIFY(n >= 10);
    QCOMPARE(w->SegmentCountShown(), n);
    QCOMPARE(w->LabelText("LabelNo"), QString::number(n));
    Shot(*main, "segstat-100");

    // Toggles change what is drawn and are remembered in their slots.
    const bool sd = w->Shows(SegShowSD);
    w->Toggle(SegShowSD);
    QCOMPARE(w->Shows(SegShowSD), !sd);
    QCOMPARE(Slot(Common::SegmentedStatistics::ShowSD), sd ? 0 : 1);
    w->Toggle(SegShowSD);

    // Values mode hides the tachogram, disables leaving, and reads out the
    // nearest segment.
    const bool tacho = w->Shows(SegShowTacho);
    w->sbValuesClick(true);
    QVERIFY(!w->Shows(SegShowTacho));
    QVERIFY(!w->Shell().Command("FileExitItem")->isEnabled());
    w->Chart1MouseMove(SegmentPixel(*w, 3));
    QCOMPARE(w->NearestPoint(), 3);
    QCOMPARE(w->LabelText("Labelnear"), QString("4"));
    QCOMPARE(w->LabelText("LabelMean"),
             QString::fromStdString(FloatStr(SegmentStats[SegMean][0][3], 0, Decimals2)));
    Shot(*main, "segstat-values");
    w->sbValuesClick(false);
    QCOMPARE(w->Shows(SegShowTacho), tacho);
    QVERIFY(w->Shell().Command("FileExitItem")->isEnabled());

    // A left click alone is no test, and leaving then reports none.
    w->sbtTestClick(true);
    w->Chart1MouseMove(SegmentPixel(*w, 1));
    w->Chart1MouseDown(SegmentPixel(*w, 1), Qt::LeftButton);
    QVERIFY(!TTestDone);
    w->sbtTestClick(false);
    QVERIFY(!TTestDone);

    // A completed pair gives Welch's t of the two segments.
    w->sbtTestClick(true);
    w->Chart1MouseMove(SegmentPixel(*w, 1));
    w->Chart1MouseDown(SegmentPixel(*w, 1), Qt::LeftButton);
    w->Chart1MouseMove(SegmentPixel(*w, 6));
    w->Chart1MouseDown(SegmentPixel(*w, 6), Qt::RightButton);
    QVERIFY(TTestDone);
    QCOMPARE(TTestGroup1, 1);
    QCOMPARE(TTestGroup2, 6);
    const double t = *SegmentTTest(1, 6);
    QCOMPARE(w->LabelText("LabelTTest"), QString::fromStdString(FloatStr(t, 0, 6)));
    Shot(*main, "segstat-ttest");
    w->sbtTestClick(false);
    QVERIFY(TTestDone);
    QCOMPARE(w->LabelText("LabelT"), QString::fromStdString(FloatStr(t, 0, 6)));

    // The text file carries the test and one row per segment.
    const std::string name = dir.filePath("seg.txt").toStdString();
    prompt.ChooseFile(dir.filePath("seg").toStdString());
    w->FileSaveAsItemClick();
    QFile saved(QString::fromStdString(name));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(saved.readAll()).split("\r\n");
    QCOMPARE(lines[0], QString("Segmented Statistics"));
    QCOMPARE(lines[12], QString::fromStdString("  T value         = " + FloatStr(t, 0, 6)));
    // Three lines of the test, and an empty tail after the last line end.
    QCOMPARE(lines.size(), 19 + n + 1);

    // HR draws the heart-rate halves without recomputing.
    w->sbRRClick(2);
    QCOMPARE(ViewMode, uint8_t(2));
    QVERIFY(w->Chart()->yAxis->label().startsWith("Heart Rate"));
    w->sbRRClick(1);

    // pNN27 recomputes and renames the pNN line.
    w->RadioGroup2Click(1);
    QCOMPARE(NNThresholdIndex, 1);
    QCOMPARE(w->LabelText("Label22"), QString("pNN27"));
    w->RadioGroup2Click(0);

    // Leaving through navigation drops the test; the next window shows none.
    QVERIFY(w->Shell().Navigate(AnalysisTarget::Tachogram));
    FlushDeletes();
    QVERIFY(!TTestDone);
  }

  void reportPaginatesEveryRow_data() {
    QTest::addColumn<int>("segments");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("thirdPageStart");
    QTest::newRow("A4 20") << 20 << 0 << 1 << 0;
    QTest::newRow("A4 21") << 21 << 0 << 2 << 0;
    QTest::newRow("A4 79") << 79 << 0 << 3 << 79;
    QTest::newRow("Letter 76") << 76 << 1 << 3 << 75;
  }

  void reportPaginatesEveryRow() {
    QFETCH(int, segments);
    QFETCH(int, paper);
    QFETCH(int, pages);
    QFETCH(int, thirdPageStart);
    const auto file = Sample("100.RRI");
    if (!std::filesystem::exists(file)) QSKIP("data/RRIsamples/100.RRI is absent");
    QTemporaryDir dir;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto main = StartOn('a', dir, file);
    QVERIFY(main);
    // Ten-second segments over a stretch of exactly `segments` of them.
    SegmentLength = 10;
    SegmentStepPercent = 100;
    WindowStart = 0;
    WindowEnd = 10.0 * segments;
    StretchLastSample = static_cast<int32_t>(WindowEnd / SamplingInterval) - 1;
    ZoomActive = true;
    ReportPaper = paper;
    SegmentCount = CountSegments(SegmentLength);
    TSegStatForm* w = OpenWindow(*main);
    QVERIFY(w);
    QCOMPARE(w->SegmentCountShown(), segments);
    auto report = w->PrintForm1Click();
    QCOMPARE(report->PageCount(), pages);
    const QString name = QString("segstat-report-%1-%2").arg(paper ? "letter" : "a4").arg(segments);
    const QString pdf = RenderReport(*report, dir, name);
    QCOMPARE(PdfPages(pdf), pages);
    const auto rows = ReportRows(pdf, pages);
    QList<int> all;
    for (const auto& page : rows) all += page;
    QCOMPARE(all.size(), segments);
    for (int k = 0; k < segments; ++k) QCOMPARE(all[k], k + 1);
    QCOMPARE(rows[0].size(), std::min(segments, 20));
    if (thirdPageStart) QCOMPARE(rows[2].first(), thirdPageStart);
    const QString first = PdfPageText(pdf, 1);
    QVERIFY(first.contains("t-test was not performed"));
    if (pages > 1) {
      QVERIFY(first.contains(QString("Page 1/%1").arg(pages)));
      QVERIFY(PdfPageText(pdf, pages).contains(QString("Page %1/%1").arg(pages)));
    } else {
      QVERIFY(!first.contains("Page 1/"));
    }
  }

  void longTermRecording() {
    const auto file = Sample("14046.RRI");
    if (!std::filesystem::exists(file)) QSKIP("data/RRIsamples/14046.RRI is absent");
    QTemporaryDir dir;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto main = StartOn('g', dir, file);
    QVERIFY(main);
    QVERIFY(LongTermEdition);
    QVERIFY(LastBeatIndex > 100000);
    TSegStatForm* w = OpenWindow(*main);
    QVERIFY(w);
    QVERIFY2(prompt.Messages().empty(), prompt.LastText().c_str());
    const int32_t n = SegStatSegmentCount();
    QVERIFY(n > 100);
    QCOMPARE(w->SegmentCountShown(), n);
    // The long-term panel stands in for the single-analysis group.
    auto* own = w->findChild<QToolButton*>("sbStat");
    QVERIFY(own && own->isChecked());
    QVERIFY(!w->Shell().HasButton("sbFFT"));
    const bool tf = TMainForm::AnalysisWindowAvailable(AnalysisTarget::TimeFrequency);
    QCOMPARE(w->findChild<QToolButton*>("sbWF")->isEnabled(), tf);
    Shot(*main, "segstat-14046");

    auto report = w->PrintForm1Click();
    const QString pdf = RenderReport(*report, dir, "segstat-report-14046");
    const int pages = PdfPages(pdf);
    QCOMPARE(pages, report->PageCount());
    QCOMPARE(pages, 1 + (n - 20 + 57) / 58);
    int rows = 0;
    for (const auto& page : ReportRows(pdf, pages)) rows += page.size();
    QCOMPARE(rows, n);
  }

  // A day of 5-minute segments (edition 'b', 14046.RRI): the segment starts
  // are thin lines under the means, not a plot painted in the bar colour.
  void segmentStartsOfADayStayThin() {
    const auto file = Sample("14046.RRI");
    if (!std::filesystem::exists(file)) QSKIP("data/RRIsamples/14046.RRI is absent");
    QTemporaryDir dir;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto main = StartOn('b', dir, file);
    QVERIFY(main);
    QCOMPARE(SegmentLength, 300);
    TSegStatForm* w = OpenWindow(*main);
    QVERIFY(w);
    QVERIFY2(prompt.Messages().empty(), prompt.LastText().c_str());
    const int32_t n = SegStatSegmentCount();
    QCOMPARE(n, 281);
    auto* starts = w->findChild<QToolButton*>("sbShowSeg");
    QVERIFY(starts);
    if (!starts->isChecked()) starts->click();
    QVERIFY(starts->isChecked());
    QCustomPlot* chart = w->Chart();
    chart->replot();
    Shot(*main, "segstat-14046-segment-starts");
    // One line per segment start over the whole record.
    QCPAbstractPlottable* bars = nullptr;
    for (int i = 0; i < chart->plottableCount(); ++i)
      if (chart->plottable(i)->interface1D()->dataCount() > n &&
          chart->plottable(i)->interface1D()->dataCount() < 2 * n)
        bars = chart->plottable(i);
    QVERIFY(bars && bars->visible());
    QCOMPARE(bars->interface1D()->dataCount(),
             static_cast<int>(std::floor(RecordDuration / SegmentLength)) + 1);
    // The middle of the plot as the screen shows it.
    const double share = ColourShare(chart->toPixmap().toImage(), chart->axisRect()->rect(),
                                     SlotQColor(Preset::SegmentedStatistics::Segment));
    QVERIFY2(share < 0.25,
             qPrintable(QString("%1 % of the plot in the bar colour").arg(share * 100)));
  }
};

QTEST_MAIN(TestSegStatForm)
#include "tst_segstatform.moc"
