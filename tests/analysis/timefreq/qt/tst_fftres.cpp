// The time-frequency results window on 14046.RRI and on in-memory series,
// with a fake main window and scripted prompts: table, column boxes, RR / HR,
// navigation, save, copy and the printed pages.
#include <qcustomplot.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <clocale>
#include <filesystem>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/FakeLauncher.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "analysis/spectral/SpectralFixture.h"
#include "analysis/timefreq/TimeFreqFixture.h"
#include "analysis/timefreq/qt/FFTres.h"
#include "platform/Prompt.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/Report.h"

using namespace belvaro;

namespace {

// LoadSampleRecord looks for 14046.RRI under this root, four levels above the fixture folder.
const std::string SourceRoot = std::string(FIXTURE_DIR) + "/../../../..";

using testing::FakeLauncher;

using testing::Shot;  // into $BELVARO_SCREENSHOT_DIR, when set

// Returns an empty string when the file cannot be opened, so a missing file never matches
// non-empty expected text.
std::string ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Preferences shared by both loaders. Preference set 1 is made current and its tachogram colours
// are fixed, so screenshots and pages look the same on every run.
void CommonSettings() {
  LongTermEdition = true;
  MaxSegments = 10000;
  ViewMode = 1;
  NNThresholdIndex = 0;
  Slot(Common::FFT::SpectrumKind) = 3;
  Slot(Common::FFT::WindowKind) = 1;
  Slot(Common::Spectral::NuLowLimit) = 300;
  Slot(Common::TimeFrequency::ResultsFileFormat) = 1;
  CurrentPreferenceSet = 1;
  auto& set = PreferenceTables[1];
  Slot(set, Preset::Tachogram::Plot) = 0x800000;  // tachogram line, panel, back wall, axes
  Slot(set, Preset::Tachogram::Panel) = 0xFFFFFF;
  Slot(set, Preset::Tachogram::PlotBack) = 0xF8F8F8;
  Slot(set, Preset::Tachogram::Grid) = 0xC0C0C0;
  YAutoScale = 1;
  ReportPaper = 0;
}

// The report as PDF and its first pages as PNG beside the screenshots.
void ShotReport(const platform::TReportLayout& report, const QString& name) {
  // Without a screenshot folder nothing is written. pdftoppm renders at most the first two pages
  // at 70 dpi, and its exit code is not checked.
  const char* folder = std::getenv("BELVARO_SCREENSHOT_DIR");
  if (!folder) return;
  const QString stem = QString("%1/%2").arg(folder, name);
  QVERIFY(platform::SaveReportPdf(report, stem + ".pdf"));
  QProcess::execute("pdftoppm", {"-png", "-r", "70", "-l", "2", stem + ".pdf", stem});
}

// Returns false when the record cannot be read, letting the caller skip. The view and stretch span
// the whole record.
bool Load14046() {
  if (!testing::LoadSampleRecord("14046.RRI", SourceRoot)) return false;
  StretchEndTime = ViewEnd = RecordDuration;
  ViewStart = 0;
  TachoAutoYMin = 400;
  TachoAutoYMax = 1200;
  FileDateText = "12.12.2026";
  FileTimeText = "10:00:00";
  testing::StandardBands();
  CommonSettings();
  SegmentLength = 300;
  SegmentStepPercent = 50;
  SegmentStepSetting = 50;
  OverlapEnabled = true;
  FFTPoints = 512;
  // Computed last because it depends on SegmentLength, which is set just above.
  SegmentCount = CountSegments(SegmentLength);
  return true;
}

// `segments` segments of 60 s without overlap.
void LoadSegments(int segments) {
  // 120 samples at 0.5 s make each segment exactly 60 s, matching SegmentLength below.
  std::vector<double> rr(static_cast<std::size_t>(segments) * 120);
  for (std::size_t i = 0; i < rr.size(); ++i)
    rr[i] = 800 + 25 * std::sin(0.8 * static_cast<double>(i)) + 15 * std::sin(0.2 * i);
  testing::LoadSeries(rr, 0.5);
  CommonSettings();
  DataFileTitle = "series.RRI";
  StretchEndTime = WindowEnd;
  SegmentLength = 60;
  FFTPoints = 128;
  SegmentCount = CountSegments(SegmentLength);
}

// Every result column is cleared first, then only the listed ones are set. k is 1-based, so 1
// selects ResColumns[0]; an empty list leaves none selected.
void SelectSlots(std::initializer_list<int> ks) {
  for (const auto& c : ResColumns) Slot(c.Slot) = 0;
  for (int k : ks) Slot(ResColumns[static_cast<std::size_t>(k - 1)].Slot) = 1;
}

// The main window of edition 'g' started on the shipped 14046.RRI, with
// scripted prompts.
struct TMainOn14046 {
  // Members are built in declaration order, so the folder and the scoped prompt exist before the
  // main form starts. They are destroyed in reverse, so the form goes first.
  QTemporaryDir dir;
  platform::ScriptedPrompt prompt;
  platform::ScopedPrompt scoped{prompt};
  std::unique_ptr<TMainForm> form =
      testing::StartMainForm('g', testing::InstalledFolder(dir),
                             {(testing::ShippedDataFolder / "RRIsamples/14046.RRI").string()});
};

// On a save failure it returns the error text, so the comparison that fails shows why. pdftotext
// writes to stdout ("-") and is given up to 60 s.
QString PdfText(const platform::TReportLayout& report, const QString& pdf) {
  QString error;
  if (!platform::SaveReportPdf(report, pdf, &error)) return "save failed: " + error;
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class TestFFTres : public QObject {
  Q_OBJECT

 private slots:
  // Runs before every test, so the globals each test sets do not leak into the next.
  void init() { ResetVariables(); }

  // 24 hours, 5-min segments at 50 %: the table, the information block and
  // the screenshot of the window.
  void Record14046() {
    if (!Load14046()) QSKIP("14046.RRI could not be read");
    SelectSlots({1, 5, 9, 10, 17, 24, 28, 36, 38, 41});
    Slot(Common::TimeFrequency::ResultsColumnLabels) = 1;
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    TFFTresForm w(launcher);
    w.resize(1280, 900);
    w.show();
    QVERIFY(w.Run().Valid);
    QVERIFY(prompt.Messages().empty());
    const int segments = TimeFrequencyResults.SegmentsDone;
    QVERIFY(segments > 500);
    // Rows are the segments plus two above them. Columns are the ten selected slots plus the first
    // column.
    QCOMPARE(w.Model().rowCount(), segments + 2);
    QCOMPARE(w.Model().columnCount(), 11);
    QCOMPARE(w.Model().data(w.Model().index(0, 1), Qt::DisplayRole).toString(), QString("Mean RR"));
    // The first segment starts in row 2. Its first column reads 150, the middle of a 300 s
    // segment.
    QCOMPARE(w.Model().data(w.Model().index(2, 0), Qt::DisplayRole).toString(), QString("  150"));
    QCOMPARE(w.Model().data(w.Model().index(0, 0), Qt::BackgroundRole).value<QColor>(),
             QColor(0xDE, 0xDE, 0xBE));
    // The segment count is shown with three leading spaces, like the other values in this grid.
    QCOMPARE(w.SGrid2()->item(4, 1)->text().toStdString(), "   " + std::to_string(segments));
    QCOMPARE(w.SGrid2()->item(1, 5)->text(), QString("   Power"));
    QCOMPARE(w.SGrid2()->item(2, 5)->text(), QString("   Hanning"));
    QCOMPARE(w.SGrid2()->item(6, 1)->text(), QString("   50 %"));
    QVERIFY(w.SGrid2()->item(0, 3)->text().endsWith(" ms"));
    QVERIFY(w.Box("t1")->isChecked() && !w.Box("t2")->isChecked());
    QCOMPARE(w.Label("Label4")->text(), QString("LF (0.04 Hz to 0.15 Hz)"));
    w.SGrid1()->scrollTo(w.Model().index(0, 0));
    Shot(w, "results_14046");
    auto report = w.PrintForm1Click();
    QVERIFY(report);
    QVERIFY(report->PageCount() > 1);
    ShotReport(*report, "results_14046_print");

    // The RR / HR switch: captions, titles and the summary in "%0.4f".
    w.Button("sbHR")->click();
    // Switching to HR sets ViewMode to 2 and relabels the boxes, the table header and the summary
    // units.
    QCOMPARE(ViewMode, uint8_t(2));
    QCOMPARE(w.Box("t1")->text(), QString("Mean HR (bpm)"));
    QCOMPARE(w.Model().data(w.Model().index(0, 1), Qt::DisplayRole).toString(), QString("Mean HR"));
    QVERIFY(w.SGrid2()->item(0, 3)->text().endsWith(" bpm"));
    const QString sdann = w.SGrid2()->item(0, 3)->text().trimmed();
    // Takes the number before the unit and checks it has exactly four digits after the decimal
    // point.
    QCOMPARE(sdann.section(' ', 0, 0).section('.', 1).size(), 4);
    Shot(w, "results_14046_hr");
  }

  // The main window's Results command opens this window on the loaded file.
  void OpensFromTheMainWindow() {
    TMainOn14046 main;
    auto& form = main.form;
    form->show();
    // The Results command creates the window as a child of the main form, which is how findChild
    // finds it.
    form->sbResClick();
    auto* results = form->findChild<TFFTresForm*>();
    QVERIFY(results);
    QVERIFY(results->Run().Valid);
    QCOMPARE(results->Model().rowCount(), TimeFrequencyResults.SegmentsDone + 2);
    QVERIFY(main.prompt.Failures().empty());
  }

  // A day of one-minute segments: the report's tachogram keeps its trace in
  // sight, the segment bars drawn thin beneath it.
  void ReportTachogramOfADay() {
    if (!std::filesystem::exists(testing::ShippedDataFolder / "RRIsamples/14046.RRI"))
      QSKIP("14046.RRI is not shipped");
    TMainOn14046 main;
    auto& form = main.form;
    form->show();
    // Turns segment display on only when it is off, then checks that it is on.
    if (!ShowSegments) form->ShowTimeSegments1Click();
    QVERIFY(ShowSegments);
    Shot(*form, "main_14046_segments");
    SelectSlots({1, 5, 9, 10});
    form->sbResClick();
    auto* results = form->findChild<TFFTresForm*>();
    QVERIFY(results);
    results->Shell()->NarisiTimeDiagram();
    auto report = results->PrintForm1Click();
    QVERIFY(report);
    ShotReport(*report, "results_14046_segments_print");
    const platform::ReportItem* item = report->Find("QRChart1");
    QVERIFY(item && item->chart);
    int bars = 0;
    // Counts the data points of the visible plottable named Series7. If several match, the last
    // one wins.
    for (int i = 0; i < item->chart->plottableCount(); ++i)
      if (item->chart->plottable(i)->name() == "Series7" && item->chart->plottable(i)->visible())
        bars = item->chart->plottable(i)->interface1D()->dataCount();
    // One bar per whole segment plus one. For one-minute segments over a day this is about 1400,
    // hence the check above 1000.
    QCOMPARE(bars, static_cast<int>(std::floor(RecordDuration / SegmentLength)) + 1);
    QVERIFY(bars > 1000);
    // The printed page as the report paints it; the middle of the plot.
    QImage page(static_cast<int>(platform::MmToPx(210)), static_cast<int>(platform::MmToPx(297)),
                QImage::Format_RGB32);
    page.fill(Qt::white);
    {
      QCPPainter painter(&page);
      report->PaintPage(painter, 0);
    }
    const QRectF r(platform::MmToPx(item->mm.left()), platform::MmToPx(item->mm.top()),
                   platform::MmToPx(item->mm.width()), platform::MmToPx(item->mm.height()));
    const QColor bar =
        platform::ColorToQColor(static_cast<uint32_t>(Slot(Preset::Tachogram::Segment)));
    // The bars must cover less than a quarter of the chart's rectangle, so the trace stays
    // visible.
    const double share = testing::ColourShare(page, r, bar);
    QVERIFY2(share < 0.25,
             qPrintable(QString("%1 % of the plot in the bar colour").arg(share * 100)));
    QVERIFY(main.prompt.Failures().empty());
  }

  // The information block of a finished run, on screen and on paper, shows the count that run used,
  // whatever FFTPoints and the preference say later. A count not offered for the segment length
  // (128 for 60 s, which offers 64 only) is replaced by the run, and the window keeps the
  // replacement as the choice, as it always has.
  void InfoShowsTheRunsPoints() {
    // Six 60 s segments with 128 points, which that length does not offer. The run replaces it
    // with 64 and writes 64 back to both FFTPoints and its slot.
    LoadSegments(6);
    Slot(Common::Tachogram::FFTPoints) = FFTPoints;
    QCOMPARE(FFTPoints, 128);
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    TFFTresForm w(launcher);
    QCOMPARE(w.Run().FFTPoints, 64);
    QVERIFY(w.Run().FFTPointsReplaced);
    QCOMPARE(FFTPoints, 64);
    QCOMPARE(Slot(Common::Tachogram::FFTPoints), 64);
    // A later choice of 128 is restored and the block refilled. The block must still show the 64
    // the run used.
    FFTPoints = 128;
    Slot(Common::Tachogram::FFTPoints) = 128;
    w.sbRRClick();  // fills the block again
    QCOMPARE(w.Info()[0][4], std::string("     FFT Data Points:"));
    QCOMPARE(QString::fromStdString(w.Info()[0][5]).trimmed(), QString("64"));
    QCOMPARE(w.SGrid2()->item(0, 5)->text().trimmed(), QString("64"));
    Shot(w, "results_run_points");
    auto report = w.PrintForm1Click();
    QVERIFY(report);
    ShotReport(*report, "results_run_points_print");
    const platform::ReportItem* labels = report->Find("QRMemo13");
    const platform::ReportItem* values = report->Find("QRMemo14");
    QVERIFY(labels && values);
    // Seven rows of the first pair ("Created:" left out), eight of the second.
    QCOMPARE(labels->text.split('\n')[15].trimmed(), QString("FFT Data Points:"));
    QCOMPARE(values->text.split('\n')[15].trimmed(), QString("64"));
    QCOMPARE(FFTPoints, 128);  // nothing of the later choice is undone
    QVERIFY(prompt.Failures().empty());
  }

  // Boxes write their slots; a disabled band's boxes are greyed and cleared.
  void ColumnBoxes() {
    LoadSegments(6);
    SelectSlots({16, 17, 18, 19, 38});
    // With band 0 disabled, box t9 is greyed, unchecked, and its slot cleared.
    BandEnabled[0] = false;
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    TFFTresForm w(launcher);
    QVERIFY(!w.Box("t9")->isEnabled());
    QVERIFY(!w.Box("t9")->isChecked());
    QCOMPARE(w.Label("Label7")->text(), QString("ULF Band Disabled"));
    QCOMPARE(Slot(Common::TimeFrequency::ResultsBoxT9), 0);
    // Of the five slots selected, only one column shows beyond the first.
    QCOMPARE(w.Model().columnCount(), 2);
    // Checking a box writes its slot and adds a column at once.
    w.Box("t2")->setChecked(true);
    QCOMPARE(Slot(Common::TimeFrequency::ResultsBoxT2), 1);
    QCOMPARE(w.Model().columnCount(), 3);
    // Clearing ct0 clears the column-labels slot and greys row 1.
    w.Box("ct0")->setChecked(false);
    QCOMPARE(Slot(Common::TimeFrequency::ResultsColumnLabels), 0);
    QCOMPARE(w.Model().data(w.Model().index(1, 0), Qt::BackgroundRole).value<QColor>(),
             QColor(0xDA, 0xDA, 0xDA));
  }

  void Navigation() {
    LoadSegments(4);
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    // Allocated on the heap because the button deletes the form later. The QPointer becomes null
    // once that deletion is processed.
    auto* w = new TFFTresForm(launcher);
    QPointer<TFFTresForm> guard(w);
    SequentialDisplayKind = 0;
    TFGraphKindPreset = false;
    w->Button("sbCon2")->click();
    QCOMPARE(SequentialDisplayKind, 4);
    QVERIFY(TFGraphKindPreset);
    QCOMPARE(launcher.calls.back(), std::string("time-frequency"));
    // Processes the posted deferred deletes, so the form's deleteLater takes effect now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());

    auto* other = new TFFTresForm(launcher);
    SequentialDisplayKind = 4;
    // The open button logs "open", then "tachogram", and resets the display kind to 0.
    other->Button("SbOpen")->click();
    QCOMPARE(SequentialDisplayKind, 0);
    QCOMPARE(launcher.calls.back(), std::string("tachogram"));
    QCOMPARE(launcher.calls[launcher.calls.size() - 2], std::string("open"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The four file kinds, written whole; the name keeps its folder; '.' in
  // every number whatever the locale; an unwritable folder reports and
  // leaves nothing.
  void SaveAndCopy() {
    // The German locale uses ',' as its decimal mark, which is why the cells are checked for '.'
    // and no ','. The folder "v1.2" contains a dot that the saved name must keep.
    LoadSegments(5);
    SelectSlots({36, 38});
    Slot(Common::TimeFrequency::ResultsColumnLabels) = 1;
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    TFFTresForm w(launcher);
    QTemporaryDir dir, program;
    // An empty temporary folder stands in as the program folder, so anything written there can be
    // detected.
    ProgramFolder = program.path().toStdString();
    const QString folder = dir.path() + "/v1.2";
    QDir().mkpath(folder);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German));
    const TResTable& t = w.Model().Table();
    for (int kind = 1; kind <= 4; ++kind) {
      prompt.ChooseFile((folder + "/run").toStdString(), kind);
      w.SbSaveAsClick();
      // Kinds 1 and 2 write run.txt; kinds 3 and 4 write run.csv.
      const QString name = folder + (kind <= 2 ? "/run.txt" : "/run.csv");
      const std::string text = ReadFile(name);
      QCOMPARE(text, ResFileText(kind, w.Info(), t, true));
      QCOMPARE(Slot(Common::TimeFrequency::ResultsFileFormat), kind);
      // The header line ends in a delimiter and CRLF: commas for the CSV kinds, tabs for the
      // others.
      QVERIFY(text.find(kind >= 3 ? "Tot. Power,LF/HF,\r\n" : "Tot. Power\tLF/HF\t\r\n") !=
              std::string::npos);
      QVERIFY(text.find(t.Cells[2][1]) != std::string::npos);
      QVERIFY(t.Cells[2][1].find('.') != std::string::npos);
      QVERIFY(t.Cells[2][1].find(',') == std::string::npos);
    }
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    QVERIFY(w.Command("ExcelTableCSV1")->isChecked() == false);

    // Nothing is built in the program folder; a file that cannot be written
    // is reported and nothing is left.
    QVERIFY(QDir(QString::fromStdString(ProgramFolder)).entryList(QDir::Files).isEmpty());
    // The message names the file, as every writer's does.
    prompt.ChooseFile((folder + "/missing/new").toStdString(), 1);
    // The subfolder "missing" does not exist. The message names the full .txt path, and the folder
    // still holds only run.txt and run.csv.
    w.SbSaveAsClick();
    QCOMPARE(prompt.Messages().size(), std::size_t{1});
    QCOMPARE(prompt.LastText(), "Cannot create file " +
                                    (folder + "/missing/new.txt").toStdString() +
                                    ": No such file or directory");
    QVERIFY(!QFile::exists(folder + "/missing/new.txt"));
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    const QString locked = folder + "/run.txt";
    const std::string kept = ReadFile(locked);
    // Making run.txt read-only must produce a message and leave its content unchanged. Counting
    // with QDir::Hidden confirms no hidden leftover file.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    prompt.ChooseFile((folder + "/run").toStdString(), 1);
    w.SbSaveAsClick();
    QCOMPARE(prompt.Messages().size(), std::size_t{2});
    QCOMPARE(prompt.LastText(), "Cannot write file " + locked.toStdString() + ": it is read-only");
    QCOMPARE(ReadFile(locked), kept);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);

    w.Box("ct0")->setChecked(false);
    w.sbCopyClick();
    QCOMPARE(QApplication::clipboard()->text().toStdString(), DelimitedText(t.Cells, 2, '\t'));
    QVERIFY(prompt.Failures().empty());
  }

  // Fourteen columns: the warning names them; Cancel prints nothing, OK the
  // first thirteen.
  void ColumnWarning() {
    // Thirteen slots plus the first column make 14 columns, one more than the 13 that can be
    // printed.
    LoadSegments(3);
    SelectSlots({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    TFFTresForm w(launcher);
    QCOMPARE(w.Model().columnCount(), 14);
    prompt.Answer(platform::PromptAnswer::Cancel);
    // A Cancel answer makes the print command return null, with the warning naming the count.
    QVERIFY(w.PrintForm1Click() == nullptr);
    QCOMPARE(prompt.LastText(),
             std::string("Number of Column is 14 !\r\nYou can print only 13 Column!"));
    prompt.Answer(platform::PromptAnswer::Ok);
    auto report = w.PrintForm1Click();
    QVERIFY(report);
    QCOMPARE(static_cast<int>(report->Tables().front().columns.size()), 13);
    QVERIFY(prompt.Failures().empty());
  }

  // Every row printed once and in order, over as many pages as needed.
  void PrintedRows_data() {
    // Paper 0 is A4 and 1 is Letter. 500 segments forces many pages.
    QTest::addColumn<int>("segments");
    QTest::addColumn<int>("paper");
    QTest::newRow("45 A4") << 45 << 0;
    QTest::newRow("46 A4") << 46 << 0;
    QTest::newRow("500 A4") << 500 << 0;
    QTest::newRow("40 Letter") << 40 << 1;
  }
  void PrintedRows() {
    QFETCH(int, segments);
    QFETCH(int, paper);
    LoadSegments(segments);
    SelectSlots({});
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    TFFTresForm w(launcher);
    // Set after the form exists, just before printing.
    ReportPaper = paper;
    auto report = w.PrintForm1Click();
    QVERIFY(report);
    QTemporaryDir dir;
    const QString pdf = dir.path() + "/results.pdf";
    const QString text = PdfText(*report, pdf);
    std::vector<int> expected, found;
    // Segment j prints its time as 60·j+30, the middle of its 60 s span: for 45 segments, 30, 90,
    // … 2670.
    for (int j = 0; j < segments; ++j) expected.push_back(60 * j + 30);
    for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
      bool ok = false;
      const int v = word.toInt(&ok);
      // Keeps only integers that fit the pattern and stay below the last segment's end. Equality
      // with the expected list then rules out missing, repeated or reordered rows.
      if (ok && v % 60 == 30 && v < 60 * segments) found.push_back(v);
    }
    QCOMPARE(found, expected);
    const int pages = report->PageCount();
    // Reports with more than one page must show the last page's footer, "Page N/N".
    if (pages > 1) QVERIFY(text.contains(QString("Page %1/%1").arg(pages)));
    if (segments == 46) ShotReport(*report, "results_print_46");
  }
};

// QTEST_MAIN supplies main() for this test class.
QTEST_MAIN(TestFFTres)
#include "tst_fftres.moc"
