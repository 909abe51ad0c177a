// The analysis-window shell on a minimal window, with a fake main window.
#include <qcustomplot.h>

#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <fstream>

#include "analysis/core/Editions.h"
#include "analysis/core/Help.h"
#include "analysis/core/OpenFile.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/FakeLauncher.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "platform/Prompt.h"

using namespace belvaro;
using platform::PromptKind;

namespace {

using testing::FakeLauncher;

// The smallest analysis window: one chart and the shell.
class TTestForm : public QMainWindow {
 public:
  // Opcija runs only after every callback is set. presetsAndPreferences expects presetsApplied to
  // be 1 right after construction.
  TTestForm(TLauncher& launcher, TAnalysisShellOptions options) {
    setWindowTitle("Histogram");
    chart = new QCustomPlot(this);
    chart->addGraph()->setData({1, 2, 3, 4}, {800, 810, 790, 805});
    chart->xAxis->setLabel("RR Interval (ms)");
    chart->rescaleAxes();
    setCentralWidget(chart);
    shell = new TAnalysisShell(this, launcher, options);
    shell->MainChart = [this] { return chart; };
    shell->ApplyPreset = [this] { ++presetsApplied; };
    shell->Redraw = [this] { ++redraws; };
    // The report puts the shell's own report tachogram on top and this window's chart below, at
    // millimetre rectangles on the page.
    shell->PrintForm1Click = [this] {
      auto r = shell->NewReportForm("Histogram", "HISTOGRAM");
      r->Chart("QRChart1", QRectF(21.8, 43.7, 169.7, 80), shell->ReportTachogramChart());
      r->Chart("QRChart2", QRectF(21.8, 130, 169.7, 100), chart);
      return r;
    };
    // The argument is ignored: the count comes from the fake launcher, so segmentGuard sets it
    // directly. The launcher is a test member and outlives every form.
    shell->CountSegments = [&launcher](int32_t) {
      return static_cast<FakeLauncher&>(launcher).segments;
    };
    shell->Opcija();
  }
  QCustomPlot* chart;
  TAnalysisShell* shell;
  int presetsApplied = 0;
  int redraws = 0;
};

// PreferencePage 5 shows up as the "preferences 5" launcher call. PreviewBusyIndex 6 picks the
// PreviewBusy slot that previewGuardIgnoresSecondRequest checks.
TAnalysisShellOptions HistogramOptions() {
  TAnalysisShellOptions o;
  o.Own = AnalysisTarget::Histogram;
  o.PreferencePage = 5;
  o.PreviewBusyIndex = 6;
  o.SaveAs = true;
  return o;
}

// Delivers pending deleteLater requests, so a QPointer to a window the shell released reads null
// afterwards.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

class TestAnalysisShell : public QObject {
  Q_OBJECT

  std::unique_ptr<platform::ScriptedPrompt> prompt_;
  std::unique_ptr<platform::ScopedPrompt> scoped_;
  FakeLauncher launcher_;

  // The QPointer turns null once the window is deleted, which is how the tests see the shell close
  // it.
  QPointer<TTestForm> NewForm(TAnalysisShellOptions options = HistogramOptions()) {
    return new TTestForm(launcher_, options);
  }

 private slots:
  void init() {
    ResetVariables();
    DecodeEdition('a');
    CurrentPreferenceSet = 1;
    // MaxSegments of 500 is the upper bound segmentGuard probes. Indices 0..1000 lie far more than
    // 64 samples apart, so the spectral guard passes by default.
    MaxSegments = 500;
    ResampledFirstIndex = 0;
    ResampledLastIndex = 1000;
    SamplingInterval = 0.5;
    ResampledCount = 400;
    for (int i = 0; i < ResampledCount; ++i) ResampledRR[i] = 800.0f + (i % 20);
    RecordDuration = 200;
    ViewEnd = 200;
    SegmentLength = 50;
    YAutoScale = 1;
    DataFileTitle = "rr-subject07.RRI";
    // A fresh launcher empties the call log and puts back the default segment count and preference
    // answer.
    launcher_ = FakeLauncher();
    prompt_ = std::make_unique<platform::ScriptedPrompt>();
    scoped_ = std::make_unique<platform::ScopedPrompt>(*prompt_);
  }

  void cleanup() {
    // Any step the scripted prompt was not ready for is recorded as a failure and fails the test
    // here.
    QVERIFY(prompt_->Failures().empty());
    // The scoped prompt refers to the scripted one, so it is reset first.
    scoped_.reset();
    prompt_.reset();
    // Windows released during the test are freed before the next test starts.
    FlushDeletes();
  }

  void commandsAndButtons() {
    auto form = NewForm();
    TAnalysisShell& shell = *form->shell;
    // The window's own analysis is checked, and the others are not.
    QVERIFY(shell.Command("sbhistogram")->isChecked());
    QVERIFY(!shell.Command("sbFFT")->isChecked());
    QVERIFY(!shell.Command("sbHRVres")->isVisible());
    QVERIFY(!shell.Command("sbHRVres")->isEnabled());
    QVERIFY(!shell.Command("FilePrintSetupItem")->isVisible());
    QCOMPARE(shell.Command("sbFFT")->shortcut(), QKeySequence(Qt::Key_F10));
    QCOMPARE(shell.Command("sbTD")->text(), QString("Tachogram"));
    QCOMPARE(shell.Button("sbFFT")->width(), 30);
    QCOMPARE(NavButtonWidth, 30);
    QCOMPARE(shell.Button("sbScat")->toolTip(), QString("Poincare\nPlot"));
    QStringList menus;
    for (QAction* a : form->menuBar()->actions()) menus << a->text();
    // The new menu goes in after "&File" and before "&Options".
    shell.AddMenu("&Show", "Show1");
    QStringList withShow;
    for (QAction* a : form->menuBar()->actions()) withShow << a->text();
    QCOMPARE(menus, QStringList({"&File", "&Options", "Analyse", "&Help"}));
    QCOMPARE(withShow, QStringList({"&File", "&Show", "&Options", "Analyse", "&Help"}));
    if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR")) {
      form->resize(900, 500);
      form->show();
      QTest::qWait(50);
      form->grab().save(QString("%1/shell.png").arg(shots));
    }
    // The window's own button and item do nothing.
    shell.Button("sbhistogram")->click();
    shell.Command("sbhistogram")->trigger();
    QVERIFY(shell.Command("sbhistogram")->isChecked());
    QVERIFY(launcher_.calls.empty());
    // Nothing released this window, so the test deletes it.
    delete form;
  }

  void presetsAndPreferences() {
    auto form = NewForm();
    TAnalysisShell& shell = *form->shell;
    QCOMPARE(form->presetsApplied, 1);
    QVERIFY(shell.Command("Standard1")->isChecked());
    QVERIFY(!shell.Command("Preferences1")->isEnabled());
    // Presentation2 chooses set 2 and Custom2 set 3, and only set 3 enables Preferences1. Each
    // choice applies presets once and redraws once: 1 + 2 = 3 applied, 2 redraws.
    shell.Command("Presentation2")->trigger();
    QCOMPARE(int(CurrentPreferenceSet), 2);
    QVERIFY(!shell.Command("Preferences1")->isEnabled());
    shell.Command("Custom2")->trigger();
    QCOMPARE(int(CurrentPreferenceSet), 3);
    QVERIFY(shell.Command("Preferences1")->isEnabled());
    QCOMPARE(form->presetsApplied, 3);
    QCOMPARE(form->redraws, 2);

    // A declined preferences dialog still reaches the launcher with page 5, but no presets are
    // applied.
    launcher_.preferencesAccepted = false;
    shell.Command("Preferences1")->trigger();
    QCOMPARE(PreferencePage, 5);
    QCOMPARE(form->presetsApplied, 3);  // cancelled: nothing applied
    launcher_.preferencesAccepted = true;
    shell.Command("Preferences1")->trigger();
    QCOMPARE(int(CurrentPreferenceSet), 3);
    QCOMPARE(form->presetsApplied, 4);
    QCOMPARE(launcher_.calls, (std::vector<std::string>{"preferences 5", "preferences 5"}));
    delete form;
  }

  void spectralGuardAt64Samples_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::newRow("FFT") << "sbFFT"
                         << "FFT";
    QTest::newRow("AR") << "SbAR"
                        << "AR";
    QTest::newRow("CZF") << "sbCZF"
                         << "CZF";
    QTest::newRow("Lomb") << "sbLomb"
                          << "Lomb";
  }

  void spectralGuardAt64Samples() {
    QFETCH(QString, button);
    QFETCH(QString, name);
    ResampledFirstIndex = 10;
    // 73 − 10 = 63 is one short of the 64 samples the spectral analyses need.
    ResampledLastIndex = 73;  // 63 apart
    auto form = NewForm();
    form->shell->Button(button)->click();
    FlushDeletes();
    QVERIFY(form);  // the window stays
    QVERIFY(launcher_.calls.empty());
    // The guard beeps once and shows one warning naming the analysis.
    QCOMPARE(prompt_->Beeps(), 1);
    QCOMPARE(prompt_->Messages().size(), std::size_t(1));
    QCOMPARE(prompt_->Messages()[0].kind, PromptKind::Warning);
    QCOMPARE(QString::fromStdString(prompt_->LastText()),
             "Selected file is too short for " + name + " Analysis!");

    // At 64 apart the guard passes. The menu command takes the same path as the button.
    ResampledLastIndex = 74;  // 64 apart
    form->shell->Command(button)->trigger();
    QCOMPARE(launcher_.calls, (std::vector<std::string>{"launch " + button.toStdString()}));
    if (name == "Lomb")  // menus are off while the outside program runs
      for (QAction* menu : form->menuBar()->actions()) QVERIFY(!menu->isEnabled());
    FlushDeletes();
    // Once the launcher has run, the shell releases the window.
    QVERIFY(!form);  // released after the launcher ran
  }

  void segmentGuard_data() {
    QTest::addColumn<int>("segments");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("text");
    // One segment is refused as too large, as information. 2 up to MaxSegments pass. 501 is
    // refused as too short, as a warning.
    QTest::newRow("1") << 1 << false << "Time segment is too large for the selected record!";
    QTest::newRow("2") << 2 << true << "";
    QTest::newRow("MaxSegments") << 500 << true << "";
    QTest::newRow("MaxSegments + 1")
        << 501 << false << "Time segment is too short for the selected record!";
  }

  void segmentGuard() {
    QFETCH(int, segments);
    QFETCH(bool, passes);
    QFETCH(QString, text);
    launcher_.segments = segments;
    auto form = NewForm();
    QCOMPARE(form->shell->Navigate(AnalysisTarget::SegmentedStatistics), passes);
    FlushDeletes();
    // The window is freed exactly when navigation went ahead.
    QCOMPARE(!form, passes);
    if (passes) {
      QCOMPARE(launcher_.calls, (std::vector<std::string>{"launch sbEBars"}));
      QCOMPARE(prompt_->Beeps(), 0);
    } else {
      QVERIFY(launcher_.calls.empty());
      QCOMPARE(prompt_->Beeps(), 1);
      QCOMPARE(QString::fromStdString(prompt_->LastText()), text);
      QCOMPARE(prompt_->Messages()[0].kind,
               segments < 2 ? PromptKind::Information : PromptKind::Warning);
      delete form;
    }
  }

  // LongSegmentTexts replaces the short refusal with a text that names the 500 limit and the icon
  // to use.
  void summaryWindowTexts() {
    TAnalysisShellOptions o;
    o.Own = AnalysisTarget::Statistics;
    o.LongSegmentTexts = true;
    o.ResetDisplayKindOnReturn = true;
    launcher_.segments = 501;
    auto form = NewForm(o);
    QVERIFY(!form->shell->Navigate(AnalysisTarget::SegmentedStatistics));
    QCOMPARE(prompt_->LastText(),
             std::string("Total number of Time Segments in the record must be less than "
                         "500!\r\nClick on the icon \"Set Time Segment\"!"));
    // With ResetDisplayKindOnReturn, closing sets SequentialDisplayKind back to 0 before going
    // back to the tachogram.
    SequentialDisplayKind = 4;
    form->shell->Command("Close1")->trigger();
    QCOMPARE(SequentialDisplayKind, 0);
    QCOMPARE(launcher_.calls, (std::vector<std::string>{"tachogram"}));
  }

  void openExitAndLongTerm() {
    auto form = NewForm();
    // Open first calls the launcher's open, then returns to the tachogram and releases the window.
    form->shell->Button("SbOpen")->click();
    QCOMPARE(launcher_.calls, (std::vector<std::string>{"open", "tachogram"}));
    FlushDeletes();
    QVERIFY(!form);

    launcher_.calls.clear();
    form = NewForm();
    form->show();
    form->shell->Command("FileExitItem")->trigger();
    // Exit returns to the tachogram, exits, then repaints, in that order.
    QCOMPARE(launcher_.calls, (std::vector<std::string>{"tachogram", "exit", "repaint"}));
    FlushDeletes();
    QVERIFY(!form);  // closed and freed

    launcher_.calls.clear();
    form = NewForm();
    // The long-term launch stores the display kind before going to the tachogram and then to the
    // time-frequency view.
    form->shell->LaunchLongTerm(3);
    QCOMPARE(SequentialDisplayKind, 3);
    QCOMPARE(launcher_.calls, (std::vector<std::string>{"tachogram", "time-frequency"}));
    // A second command before the release has happened does nothing.
    QVERIFY(!form->shell->Navigate(AnalysisTarget::Trend));
    FlushDeletes();
    QVERIFY(!form);
  }

  // A second preview while the first is open does nothing; the flag is
  // cleared afterwards.
  void previewGuardIgnoresSecondRequest() {
    auto form = NewForm();
    int previews = 0;
    QString pdfText;
    // While the preview is showing, the busy flag is set, and a nested request must not open a
    // second preview. The report is also saved to PDF and its text extracted for the checks below.
    form->shell->ShowReportPreview = [&](const platform::TReportLayout& report) {
      ++previews;
      QVERIFY(PreviewBusy[6]);
      form->shell->sbPreviewClick();  // the second request
      QTemporaryDir dir;
      QVERIFY(platform::SaveReportPdf(report, dir.filePath("r.pdf")));
      QProcess p;
      p.start("pdftotext", {"-layout", dir.filePath("r.pdf"), "-"});
      if (p.waitForFinished(30000)) pdfText = QString::fromUtf8(p.readAllStandardOutput());
    };
    form->shell->Command("PrintPreviewItem")->trigger();
    QCOMPARE(previews, 1);
    // After the preview the flag is cleared and no override cursor is left behind.
    QVERIFY(!PreviewBusy[6]);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The text checks run only where pdftotext is installed.
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
      QVERIFY(pdfText.contains("HISTOGRAM"));
      QVERIFY(pdfText.contains("rr-subject07.RRI"));
      QVERIFY(pdfText.contains("Time (s)"));  // the report tachogram
      QVERIFY(pdfText.contains("RR Interval (ms)"));
    }
    form->shell->sbPreviewClick();
    QCOMPARE(previews, 2);

    // Another window's flag does not block this one.
    PreviewBusy[6] = true;
    form->shell->sbPreviewClick();
    QCOMPARE(previews, 2);
    PreviewBusy[6] = false;

    int printed = 0;
    // Returning true reports a successful print. The print button prints once.
    form->shell->PrintReport = [&](const platform::TReportLayout&) { return ++printed > 0; };
    form->shell->Button("SbPrint")->click();
    QCOMPARE(printed, 1);
    delete form;
  }

  void reportTachogramFollowsView() {
    auto form = NewForm();
    ViewStart = 50;
    ViewEnd = 150;
    form->shell->NarisiTimeDiagram();
    QCustomPlot* chart = form->shell->ReportTachogramChart();
    // The report tachogram is never shown in the window; it follows the view range for printing
    // only.
    QVERIFY(!chart->isVisible());
    QCOMPARE(chart->xAxis->range().lower, 50.0);
    QCOMPARE(chart->xAxis->range().upper, 150.0);
    // The line keeps all 400 samples. Only the axis range limits it to 50..150.
    QCOMPARE(form->shell->ReportTachogram()->Line()->dataCount(), 400);
    // Bars at 0, 50, 100, 150 and 200 make five.
    QCOMPARE(form->shell->ReportTachogram()->SegmentBars()->dataCount(), 5);  // 0..200 by 50
    delete form;
  }

  void helpOpensDocumentOrReportsItMissing() {
    QTemporaryDir dir;
    // An empty temporary folder as the program folder means no help document exists yet.
    ProgramFolder = dir.path().toStdString();
    DecodeEdition('g');
    auto form = NewForm();
    QList<QUrl> opened;
    form->shell->OpenUrl = [&](const QUrl& url) {
      opened << url;
      return true;
    };
    form->shell->Command("HelpContents1")->trigger();
    QVERIFY(opened.isEmpty());
    QCOMPARE(prompt_->Beeps(), 1);
    QCOMPARE(prompt_->Messages()[0].kind, PromptKind::Information);
    QCOMPARE(prompt_->LastText(),
             std::string("Veltrasin SA-LTKorv Help file is NOT installed on this computer!"));

    // Once a document exists at this path, the command opens it as a local-file URL and adds no
    // message, so the count stays at 1.
    const std::string help = HelpDocumentPath();
    { std::ofstream(help) << "help"; }
    form->shell->Command("HelpContents1")->trigger();
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(help))});
    QCOMPARE(prompt_->Messages().size(), std::size_t(1));
    // A desktop without a viewer: the message names the document.
    form->shell->OpenUrl = [](const QUrl&) { return false; };
    form->shell->Command("HelpContents1")->trigger();
    QCOMPARE(prompt_->LastText(), HelpNotOpenedText(help));
    delete form;
  }

  void chartExportCommands() {
    QTemporaryDir dir;
    ResultsFolder = dir.path().toStdString();
    auto form = NewForm();
    form->chart->resize(320, 200);
    // The scripted prompt answers the save dialog with this path. The command adds the .BMP
    // extension.
    prompt_->ChooseFile(dir.filePath("histogram").toStdString());
    form->shell->Command("SaveAsBMP1")->trigger();
    QCOMPARE(prompt_->Dialogs().at(0).caption, std::string("Save to Bitmap"));
    QCOMPARE(prompt_->Dialogs().at(0).folder, ResultsFolder);
    QVERIFY(QFile::exists(dir.filePath("histogram.BMP")));
    // A cancelled dialog writes nothing: the folder still holds one file.
    prompt_->ChooseFile(std::nullopt);  // cancelled
    form->shell->Command("SaveAsBMP1")->trigger();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    QString title;
    // The chart preview gets the window's main chart and a title naming the data file.
    form->shell->ShowChartPreview = [&](QCustomPlot* chart, const QString& t) {
      QCOMPARE(chart, form->chart);
      title = t;
    };
    form->shell->Command("PrintPreview1")->trigger();
    QCOMPARE(title, QString("Print Preview / Data File = rr-subject07.RRI"));

    QCustomPlot* edited = nullptr;
    form->shell->RunChartEditor = [&](QCustomPlot* chart) {
      edited = chart;
      return true;
    };
    form->shell->Command("ChartEditor2")->trigger();
    QCOMPARE(edited, form->chart);

    bool about = false;
    form->shell->ShowAbout = [&] { about = true; };
    form->shell->Command("About1")->trigger();
    QVERIFY(about);
    delete form;
  }

  // A series with intervals of 0 ms or less: every window built over it
  // carries one warning row under all its tool bars, and every report form
  // the same line under its header band. A clean series has neither.
  void intervalsOfZeroOrLessAreNamedInWindowAndReport() {
    struct Case {
      const char* what;
      std::vector<int> zeros;  // beats given an interval of 0
      QString line;
    };
    const Case cases[] = {
        {"clean", {}, ""},
        {"three zeros",
         {900, 901, 902},
         "3 RR intervals of 0 ms or less (the first at beat 901, 717.40 s) are counted as "
         "beats: correct them in the data editor."},
    };
    for (const Case& c : cases) {
      // 1800 beats with intervals cycling 800, 798, 796 ms, except the listed zeros. BeatTimes
      // adds up the intervals in seconds.
      LastBeatIndex = 1799;
      for (size_t i = 0; i <= 1799; ++i) {
        RRIntervals[i] = 800.0f - 2.0f * float(i % 3);
        if (std::find(c.zeros.begin(), c.zeros.end(), int(i)) != c.zeros.end()) RRIntervals[i] = 0;
        // For index 900 this is the sum over 1..899: 899 × 800 − 2 × (300 × 1 + 300 × 2) = 717400
        // ms. That gives the 717.40 s of the expected line, with index 900 reported as beat 901.
        BeatTimes[i] = i == 0 ? 0.0f : BeatTimes[i - 1] + RRIntervals[i] / 1000.0f;
      }
      DataFileTitle = "zeros.RRI";
      QCOMPARE(QString::fromStdString(NonPositiveIntervalsLine(CurrentNonPositiveIntervals())),
               c.line);

      auto form = NewForm();
      // A row the window adds after the shell, on the navigation row, as the
      // time-frequency windows do.
      auto* own = form->addToolBar("SpeedLT");
      own->addWidget(new QLabel("own row", own));
      form->resize(1000, 500);
      form->show();
      QVERIFY(QTest::qWaitForWindowExposed(form));
      QLabel* warning = form->shell->SeriesWarning();
      auto report = form->shell->PrintForm1Click();
      const platform::ReportItem* printed = report->Find("QRWarning");
      if (c.line.isEmpty()) {
        QVERIFY(!warning);
        QVERIFY(!printed);
        QVERIFY(!form->findChild<QToolBar*>("SeriesWarning"));
        delete form;
        continue;
      }
      QVERIFY(warning && warning->isVisible());
      QCOMPARE(warning->text(), c.line);
      auto* row = form->findChild<QToolBar*>("SeriesWarning");
      QVERIFY(row && row->isVisible());
      // Under the navigation row and the window's own bar, not between them.
      QVERIFY(row->geometry().top() >= form->shell->SpeedBar()->geometry().bottom());
      QVERIFY(row->geometry().top() >= own->geometry().bottom());
      QVERIFY(warning->width() >= warning->sizeHint().width());
      QVERIFY(printed);
      QCOMPARE(printed->text, c.line);
      QCOMPARE(printed->page, -1);  // on every page
      // One line inside the text width, between the band and the title.
      const double widthMm =
          QFontMetricsF(platform::ReportQFont(printed->font)).horizontalAdvance(printed->text) *
          platform::MmPerInch / platform::ReportDpi;
      QVERIFY2(widthMm <= printed->mm.width(), qPrintable(QString::number(widthMm)));
      // 18.5 + 12.6 = 31.1 mm is where the header band ends, and 35 mm is where the title begins.
      QVERIFY(printed->mm.top() >= 18.5 + 12.6);
      QVERIFY(printed->mm.bottom() <= 35.0);
      QTemporaryDir dir;
      QVERIFY(platform::SaveReportPdf(*report, dir.filePath("r.pdf")));
      if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR")) {
        form->grab().save(QString("%1/shell-zero-intervals.png").arg(shots));
        QProcess::execute("pdftoppm",
                          {"-png", "-r", "80", "-f", "1", "-l", "1", dir.filePath("r.pdf"),
                           QString("%1/shell-zero-intervals-report").arg(shots)});
      }
      if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QProcess p;
        p.start("pdftotext", {dir.filePath("r.pdf"), "-"});
        QVERIFY(p.waitForFinished(30000));
        // Without -layout pdftotext may break the line. simplified() joins it back into single
        // spaces before the search.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        QVERIFY2(text.contains(c.line), qPrintable(text));
      }
      delete form;
    }
  }

  void spectralWindowsHideNavigationInLongTerm() {
    // Under edition 'b', an FFT window with HideNavigationInLongTerm loses the tachogram button
    // and the whole Analyse menu.
    DecodeEdition('b');
    TAnalysisShellOptions o;
    o.Own = AnalysisTarget::FFT;
    o.HideNavigationInLongTerm = true;
    auto form = NewForm(o);
    QVERIFY(!form->shell->HasButton("sbTD"));
    QVERIFY(!form->shell->AnalyseMenu()->menuAction()->isVisible());
    delete form;
    DecodeEdition('b');
    // HistogramOptions does not set HideNavigationInLongTerm, so under the same edition this
    // window keeps the button.
    auto stats = NewForm();  // the statistics windows keep it in every edition
    QVERIFY(stats->shell->HasButton("sbTD"));
    delete stats;
  }
};

QTEST_MAIN(TestAnalysisShell)
#include "tst_analysisshell.moc"
