// The tachogram reports, rendered to PDF and read back with pdftotext.
#include <qcustomplot.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/TachogramReport.h"
#include "analysis/shell/qt/TimeDiagramChart.h"

using namespace belvaro;

namespace {

// Waits up to 30 s for the program. A timeout or a nonzero exit gives an empty string, so the
// callers' contains() checks fail instead of the test hanging.
QString Run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// -layout keeps each line's columns in place, and "-" sends the text to standard output, which Run
// returns.
QString PdfText(const QString& pdf) { return Run("pdftotext", {"-layout", pdf, "-"}); }

QSizeF PdfPageSize(const QString& pdf) {
  // Reads pdfinfo's "Page size: W x H pts" line. When nothing matches, an invalid QSizeF comes
  // back, whose height of 0 then fails the paper-height comparison.
  const auto m =
      QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(Run("pdfinfo", {pdf}));
  return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// A ten-minute recording resampled at 2 Hz, a light preference set.
void Recording() {
  // init calls this before every test function, so each one starts from this same recording
  // whatever the previous test changed.
  ResetVariables();
  ProgramTitle = "Korv";
  ProgramDescription = "Heart Rate Variability Analysis";
  VersionText = "Ver. 1.2";
  DataFileTitle = "rr-subject07.RRI";
  FileLinesText = "734";
  FileDateText = "3.11.2026";
  FileTimeText = "9:41:07";
  SamplingInterval = 0.5;
  // 1200 samples spaced 0.5 s apart cover 600 s, which matches RecordDuration and the 0..600 view
  // set below.
  ResampledCount = 1200;
  for (int i = 0; i < ResampledCount; ++i)
    ResampledRR[i] = static_cast<float>(820 + 60 * std::sin(i / 25.0) + (i % 7));
  RecordDuration = 600;
  ViewStart = 0;
  ViewEnd = 600;
  // The 120..300 window is the stretch the overview marks, and Input's texts "120.0", "300.0" and
  // "180.0" are built to match it.
  WindowStart = 120;
  WindowEnd = 300;
  // With 120 s segments over 600 s, the overview draws bars at 0, 120, 240, 360, 480 and 600, the
  // six that overviewMarksStretchAndSegments counts.
  SegmentLength = 120;
  ViewMode = 1;
  YAutoScale = 1;
  RRScaleMin = 400;
  RRScaleMax = 1400;
  CurrentPreferenceSet = 1;
  auto& set = PreferenceTables[1];
  Slot(set, Preset::Tachogram::Plot) = 0x00A00000;  // line: dark blue
  Slot(set, Preset::Tachogram::Panel) = 0x00FFFFFF;
  Slot(set, Preset::Tachogram::PlotBack) = 0x00F8F4F0;
  Slot(set, Preset::Tachogram::Grid) = 0x00C0C0C0;
  Slot(set, Preset::Tachogram::Axis) = 0x00000000;
  Slot(set, Preset::Tachogram::Segment) = 0x000000C0;  // segment bars: red
  Slot(set, Preset::Tachogram::Cursor) = 0x00008000;
  Slot(Common::Tachogram::ShowSegments) = 1;
  Slot(Common::Tachogram::ShowGrid) = 1;
  ShowSegments = true;
  // Fills the patient lines with "line1", "line2" and so on, then puts a name in the first. The
  // whole-record test finds line8, line9 and line11 and checks that line12 is not printed.
  for (int k = 1; k <= PatientLines; ++k) PatientRecord[k] = "line" + std::to_string(k);
  PatientRecord[1] = "Ann Smith";
}

}  // namespace

class TestTachogramReport : public QObject {
  Q_OBJECT

  QCustomPlot chart1_, chart2_, logo_;
  // Created in initTestCase over chart2_, so the overview chart draws into a member that lives as
  // long as the test object.
  std::unique_ptr<TTimeDiagramChart> overview_;

  // The report reads its three charts through these pointers. CurrentPage 2 and PageCount 4 come
  // back as the "Page 2 / 4" footer that zoomedReport checks.
  TTachogramReportInput Input() {
    TTachogramReportInput in;
    in.Chart1 = &chart1_;
    in.Chart2 = &chart2_;
    in.Chart3 = &logo_;
    in.TminText = "120.0";
    in.TmaxText = "300.0";
    in.TspanText = "180.0";
    in.CurrentPage = 2;
    in.PageCount = 4;
    return in;
  }

  // The shown tachogram: the stretch of the view.
  void DrawChart1() {
    // Clearing first matters because init calls this before every test; without it each call would
    // add one more graph.
    chart1_.clearGraphs();
    QVector<double> x, y;
    for (int i = 0; i < ResampledCount; ++i) {
      // The first sample sits at 0.5 s and the last at 1200 × 0.5 = 600 s, so the time axis ends
      // at the record's end.
      x << (i + 1) * SamplingInterval;
      y << ResampledRR[i];
    }
    chart1_.addGraph()->setData(x, y);
    chart1_.xAxis->setLabel("Time (s)");
    chart1_.yAxis->setLabel("RR Interval (ms)");
    // Only the 120..300 window is shown, as the zoomed report expects of its first chart.
    chart1_.xAxis->setRange(WindowStart, WindowEnd);
    chart1_.yAxis->setRange(700, 950);
  }

  QString Render(const platform::TReportLayout& layout, const QString& name) {
    const QString pdf = dir_.filePath(name + ".pdf");
    QString error;
    // A failed save is only logged, so the page-size and text checks that follow are what fail the
    // test.
    if (!platform::SaveReportPdf(layout, pdf, &error)) qWarning() << error;
    // When the variable is set, the PDF is kept there and also rasterized to PNG at 60 dpi. The
    // old copy is removed first because QFile::copy does not overwrite an existing file.
    if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR")) {
      QFile::remove(QString("%1/%2.pdf").arg(shots, name));
      QFile::copy(pdf, QString("%1/%2.pdf").arg(shots, name));
      Run("pdftoppm", {"-png", "-r", "60", pdf, QString("%1/%2").arg(shots, name)});
    }
    return pdf;
  }

  // Every rendered PDF stays in this directory until the test object is destroyed.
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    // Skipping in initTestCase skips every test function of this class.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("poppler-utils missing");
    overview_ = std::make_unique<TTimeDiagramChart>(&chart2_);
    // The logo chart: a gradient band without axes.
    logo_.xAxis->setVisible(false);
    logo_.yAxis->setVisible(false);
    logo_.axisRect()->setAutoMargins(QCP::msNone);
    QLinearGradient band(0, 0, 1, 0);
    // ObjectMode with x from 0 to 1 stretches the gradient across the chart's whole width,
    // whatever size the report gives it.
    band.setCoordinateMode(QGradient::ObjectMode);
    band.setColorAt(0, QColor(225, 235, 250));
    band.setColorAt(1, QColor(160, 190, 230));
    logo_.setBackground(QBrush(band));
  }

  void init() {
    Recording();
    DrawChart1();
  }

  void zoomedReport_data() {
    QTest::addColumn<int>("paper");
    QTest::addColumn<double>("heightPt");
    // Expected page heights in points: A4 is 841.89, and Letter is 11 in × 72 = 792.
    QTest::newRow("A4") << 0 << 841.89;
    QTest::newRow("Letter") << 1 << 792.0;
  }

  void zoomedReport() {
    QFETCH(int, paper);
    QFETCH(double, heightPt);
    ReportPaper = paper;
    ZoomActive = true;
    // The stretch bars are marked with this value as their top.
    TachoAutoYMax = 884;  // as the main tachogram left it
    overview_->MarkStretch(TachoAutoYMax, Qt::darkGreen);
    // The overview is drawn over the whole record before the report is built, so the report's "All
    // Data" chart shows it.
    overview_->NarisiTimeDiagram(TTimeAxisSpan::WholeRecord, true);
    const auto report = TachogramReport(Input());
    QVERIFY(report->Find("QRLabelZoomed"));
    QCOMPARE(report->PageCount(), 1);
    const QString pdf = Render(*report, QString("tachogram-zoomed-%1").arg(paper));
    // A tolerance of 0.5 pt absorbs pdfinfo's rounding of the page size.
    QVERIFY(qAbs(PdfPageSize(pdf).height() - heightPt) < 0.5);
    const QString text = PdfText(pdf);
    for (const char* s :
         {"Korv - Heart Rate Variability Analysis / Ver. 1.2", "veltrasin", "TACHOGRAM",
          "rr-subject07.RRI", "Zoomed Data", "All Data", "from 120.0 to 300.0 (duration= 180.0)",
          "File Info", "734", "smpl.", "3.11.2026", "9:41:07", "RR Interval (ms)", "Time (s)"})
      QVERIFY2(text.contains(s), s);
    // The regular expression allows whatever spacing -layout puts around the numbers and the
    // slash.
    QVERIFY(text.contains(QRegularExpression("Page\\s+2\\s*/\\s*4")));
  }

  // Elapsed time and paging, no zoom: the title line has no duration.
  void pagedReportTitleWithoutDuration() {
    PagingActive = true;
    const auto report = TachogramReport(Input());
    QCOMPARE(report->Find("QRLabellTitle")->text, QString("from 120.0 to 300.0"));
    // The same input now adds the duration, whose text is Input's TspanText.
    ActualTimeFormat = true;
    QCOMPARE(TachogramReport(Input())->Find("QRLabellTitle")->text,
             QString("from 120.0 to 300.0 (duration= 180.0)"));
  }

  void wholeRecordReportWithPatientRecord_data() {
    QTest::addColumn<int>("paper");
    QTest::newRow("A4") << 0;
    QTest::newRow("Letter") << 1;
  }

  void wholeRecordReportWithPatientRecord() {
    QFETCH(int, paper);
    ReportPaper = paper;
    const auto report = TachogramReport(Input());
    QVERIFY(!report->Find("QRLabelZoomed"));
    // A report over the whole record opens its preview at 80 %.
    QCOMPARE(report->PreviewZoomPercent, 80);
    const QString pdf = Render(*report, QString("tachogram-whole-%1").arg(paper));
    const QString text = PdfText(pdf);
    for (const char* s :
         {"TACHOGRAM", "rr-subject07.RRI", "Patient Record", "Patient Name", "Ann Smith",
          "Date of Birth", "Assistant", "line8", "Note:", "line9", "line11", "File Info"})
      QVERIFY2(text.contains(s), s);
    QVERIFY(!text.contains("line12"));  // the twelfth line is not printed
    // Printing twice gives the same report. The second print is stamped with
    // the first one's time: cutting a differing time out of the text is not
    // enough, as its width (a kerned "11") moves the columns pdftotext gives
    // the other lines of the page.
    const auto second = TachogramReport(Input());
    // SetText returns false when no item has that name. Copying the first report's stamp makes the
    // two texts comparable.
    QVERIFY(second->SetText("QRSysData1", report->Find("QRSysData1")->text));
    // Compared line by line, so any moved column shows up as a difference.
    QCOMPARE(PdfText(Render(*second, "again")).split('\n'), text.split('\n'));
  }

  // The logo trace of the header stands beside the program line and the
  // maker word, never across them, on both papers and for a long program line.
  void headerTraceBesideTheTexts_data() {
    QTest::addColumn<int>("paper");
    QTest::addColumn<QString>("title");
    QTest::newRow("A4") << 0 << "Korv";
    QTest::newRow("Letter") << 1 << "Korv";
    // A longer program line widens the first text, and the trace must still fit between the two
    // texts.
    QTest::newRow("A4, long line") << 0 << "SA-LTKorv";
  }

  void headerTraceBesideTheTexts() {
    QFETCH(int, paper);
    QFETCH(QString, title);
    ReportPaper = paper;
    ProgramTitle = title.toStdString();
    if (title != "Korv") ProgramDescription = "Small Animal LT-Korv Analysis";
    // A flat red trace with one beat near its end, as the main window draws it.
    QCustomPlot trace;
    QVector<double> x, y;
    // 591 points along x = 1..591, flat at 0 except a spike to 35 at 518 and a dip to -10 at 519.
    // All of it stays within the -15..40 value range set below.
    for (int i = 1; i <= 591; ++i) {
      x << i;
      y << (i == 518 ? 35 : i == 519 ? -10 : 0);
    }
    trace.addGraph()->setData(x, y);
    trace.graph(0)->setPen(QPen(Qt::red, 2));
    for (QCPAxis* axis : {trace.xAxis, trace.yAxis}) axis->setVisible(false);
    trace.axisRect()->setAutoMargins(QCP::msNone);
    // With zero margins and no minimum size, the plot area fills the whole chart item, so the
    // trace reaches the item's edges.
    trace.axisRect()->setMargins({});
    trace.axisRect()->setMinimumSize(0, 0);
    trace.xAxis->setRange(0, 600);
    trace.yAxis->setRange(-15, 40);
    auto in = Input();
    in.Chart3 = &trace;
    const auto report = TachogramReport(in);

    // The page image is sized from the page's millimetres through MmToPx, the same conversion
    // redIn uses for its rectangles.
    QImage page(qRound(platform::MmToPx(report->PageMm().width())),
                qRound(platform::MmToPx(report->PageMm().height())), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
      // The painter lives only inside this block, so painting is finished before any pixel is
      // read.
      QCPPainter painter(&page);
      report->PaintPage(painter, 0);
    }
    // Counts strongly red pixels (red > 180, green and blue < 120) inside a millimetre rectangle
    // clipped to the page. Black or grey text and antialiased edges never pass the test.
    auto redIn = [&](const QRectF& mm) {
      int red = 0;
      const QRect px = QRectF(platform::MmToPx(mm.left()), platform::MmToPx(mm.top()),
                              platform::MmToPx(mm.width()), platform::MmToPx(mm.height()))
                           .toAlignedRect() &
                       page.rect();
      for (int py = px.top(); py <= px.bottom(); ++py)
        for (int px2 = px.left(); px2 <= px.right(); ++px2) {
          const QColor c = page.pixelColor(px2, py);
          if (c.red() > 180 && c.green() < 120 && c.blue() < 120) ++red;
        }
      return red;
    };
    auto textMm = [](const platform::ReportItem& item) {
      const QFontMetricsF m(platform::ReportQFont(item.font));
      // 25.4 / 96 turns pixels at 96 dpi into millimetres: 96 px is 25.4 mm.
      const double w = m.horizontalAdvance(item.text) * 25.4 / 96, h = m.height() * 25.4 / 96;
      // An item with a width has its text centred in its box. An item with zero width starts at
      // its top-left corner.
      return item.mm.width() > 0
                 ? QRectF(item.mm.center().x() - w / 2, item.mm.center().y() - h / 2, w, h)
                 : QRectF(item.mm.left(), item.mm.top(), w, h);
    };
    const platform::ReportItem* program = report->Find("QRprogram");
    const platform::ReportItem* logo = report->Find("QRLogo");
    const platform::ReportItem* chart = report->Find("QRChart3");
    QVERIFY(program && logo && chart);
    QCOMPARE(redIn(textMm(*program)), 0);
    QCOMPARE(redIn(textMm(*logo)), 0);
    // The trace is there, with its beat, between the two texts.
    QVERIFY(chart->mm.left() > textMm(*program).right());
    QVERIFY(chart->mm.right() < textMm(*logo).left());
    // More than 50 red pixels shows that the trace and its beat were really drawn inside the chart
    // item, not just an empty area.
    QVERIFY(redIn(chart->mm) > 50);
    Render(*report, QString("tachogram-header-%1-%2").arg(paper).arg(title));
  }

  void overviewMarksStretchAndSegments() {
    overview_->MarkStretch(TachoAutoYMax, Qt::darkGreen);
    overview_->NarisiTimeDiagram(TTimeAxisSpan::WholeRecord, true);
    // Marked again after the redraw, so the bars checked below are the ones on the drawn chart.
    overview_->MarkStretch(TachoAutoYMax, Qt::darkGreen);
    auto* stretch = overview_->StretchBars();
    QCOMPARE(stretch->data()->size(), 2);
    QCOMPARE(stretch->data()->at(0)->key, 120.0);
    QCOMPARE(stretch->data()->at(1)->key, 300.0);
    // The bars reach the top of the value axis.
    QCOMPARE(stretch->baseValue() + stretch->data()->at(0)->value, chart2_.yAxis->range().upper);

    QCOMPARE(overview_->SegmentBars()->data()->size(), 6);  // 0, 120, ..., 600
    // With 250 s segments, a bar at 750 would lie past 600, which leaves 0, 250 and 500.
    SegmentLength = 250;
    overview_->NarisiTimeDiagram(TTimeAxisSpan::WholeRecord, true);
    QCOMPARE(overview_->SegmentBars()->data()->size(), 3);  // 0, 250, 500
    SegmentLength = 0;  // a length of 0 from the settings draws no bars
    overview_->NarisiTimeDiagram(TTimeAxisSpan::WholeRecord, true);
    QCOMPARE(overview_->SegmentBars()->data()->size(), 0);
  }

  void overviewInHeartRateAndClockTime() {
    // View mode 2 shows heart rate. With auto scale off, the value axis takes the fixed 40..140
    // bpm scale.
    ViewMode = 2;
    TimeAxisHMS = true;
    // Start time as a fraction of a day: 10/24 is 10:00:00.
    RecordStartTime = 10.0 / 24;
    YAutoScale = 0;
    HRScaleMin = 40;
    HRScaleMax = 140;
    const TTimeDiagramData d = TimeDiagramData(TTimeAxisSpan::View, false);
    QCOMPARE(d.LeftTitle, std::string("Heart Rate (bpm)"));
    QCOMPARE(d.BottomTitle, std::string("Time (h:m:s)"));
    QCOMPARE(d.YMin, 40.0);
    QCOMPARE(d.YMax, 140.0);
    QCOMPARE(d.YStep, 10.0);
    // The first sample lies one sampling interval, 0.5 s, after the start, which is 0.5 / 86400 of
    // a day.
    QCOMPARE(d.X[0], 10.0 / 24 + 0.5 / 86400);
    // Heart rate in bpm is 60000 divided by the RR interval in ms.
    QVERIFY(qAbs(d.Y[0] - 60000.0 / ResampledRR[0]) < 1e-9);
    QCOMPARE(TachoFixedYMax, 140.0);
    overview_->Draw(d);
    auto in = Input();
    // The overview chart takes the first chart's place, so the printed form carries its "Time
    // (h:m:s)" axis title.
    in.Chart1 = &chart2_;
    const QString pdf = Render(*PrintForm2Click(in), "tachogram-hms");
    QVERIFY(PdfText(pdf).contains("Time (h:m:s)"));
  }
};

QTEST_MAIN(TestTachogramReport)
#include "tst_tachogramreport.moc"
