// The time-frequency window with a fake main window and scripted prompts:
// when it computes, the band dialog, the grouped view's selectors, the
// tachogram, the chart commands and the data export; every kind on
// 14046.RRI as a screenshot.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/FakeLauncher.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "analysis/mainwindow/qt/Screenshot.h"
#include "analysis/spectral/CoarseBands.h"
#include "analysis/spectral/SpectralFixture.h"
#include "analysis/timefreq/TimeFreqFixture.h"
#include "analysis/timefreq/qt/Chart3DView.h"
#include "analysis/timefreq/qt/FFTres.h"
#include "analysis/timefreq/qt/FFTseq.h"
#include "analysis/timefreq/qt/TFPanels.h"
#include "analysis/timefreq/qt/TFReports.h"
#include "platform/Prompt.h"
#include "platform/qt/QtStrings.h"
#include "platform/qt/Report.h"

using namespace belvaro;

namespace {

const std::string SourceRoot = std::string(FIXTURE_DIR) + "/../../../..";
using testing::FakeLauncher;
using testing::Shot;

std::string ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

void CommonSettings() {
  testing::LoadShippedPreferences(SourceRoot);
  LongTermEdition = true;
  MaxSegments = 10000;
  ViewMode = 1;
  Slot(Common::FFT::SpectrumKind) = 3;
  Slot(Common::FFT::WindowKind) = 1;
  Slot(Common::Spectral::NuLowLimit) = 300;
  Slot(Common::TimeFrequency::Smoothing) = 0;
  Slot(Common::TimeFrequency::SmoothIndex) = 12;
  Slot(Common::TimeFrequency::ExportFileFormat) = 1;
  for (int n = 0; n < 4; ++n) CommonPreferenceTable[static_cast<std::size_t>(200 + n)] = -1;
  CurrentPreferenceSet = 1;
  YAutoScale = 1;
  Decimals2 = 2;
}

// `segments` segments of 60 s: a 0.1 Hz rhythm in the first half, 0.25 Hz in
// the second.
void LoadSegments(int segments) {
  std::vector<double> rr(static_cast<std::size_t>(segments) * 120);
  for (std::size_t i = 0; i < rr.size(); ++i) {
    const double t = 0.5 * static_cast<double>(i + 1);
    const double f = i < rr.size() / 2 ? 0.1 : 0.25;
    rr[i] = 800 + 40 * std::sin(2 * M_PI * f * t);
  }
  testing::LoadSeries(rr, 0.5);
  CommonSettings();
  DataFileTitle = "series.RRI";
  StretchEndTime = ViewEnd = WindowEnd;
  ViewStart = 0;
  SegmentLength = 60;
  FFTPoints = 128;
  SegmentCount = CountSegments(SegmentLength);
}

bool Load14046() {
  if (!testing::LoadSampleRecord("14046.RRI", SourceRoot)) return false;
  StretchEndTime = ViewEnd = RecordDuration;
  ViewStart = 0;
  TachoAutoYMin = 400;
  TachoAutoYMax = 1200;
  testing::StandardBands();
  CommonSettings();
  SegmentLength = 300;
  SegmentStepPercent = 50;
  SegmentStepSetting = 50;
  OverlapEnabled = true;
  FFTPoints = 512;
  SegmentCount = CountSegments(SegmentLength);
  return true;
}

std::unique_ptr<TFFTseqForm> Open(FakeLauncher& launcher, int kind) {
  SequentialDisplayKind = kind;
  auto w = std::make_unique<TFFTseqForm>(launcher);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->resize(1100, 700);
  w->FormCreate();
  return w;
}

// The window of `kind` on a day's recording with the prompts scripted; no
// window when 14046.RRI cannot be read.
struct TDayWindow {
  FakeLauncher launcher;
  platform::ScriptedPrompt prompt;
  platform::ScopedPrompt scoped{prompt};
  std::unique_ptr<TFFTseqForm> w;
  explicit TDayWindow(int kind) {
    if (Load14046()) w = Open(launcher, kind);
  }
};

}  // namespace

class TestFFTseq : public QObject {
  Q_OBJECT

 private slots:
  void init() { ResetVariables(); }

  // Kind 10 shows no graph and computes nothing, even though the saved
  // smoothing index changes the edit while the window is created.
  void NoGraphNoComputation() {
    LoadSegments(20);
    Slot(Common::TimeFrequency::Smoothing) = 1;
    Slot(Common::TimeFrequency::SmoothIndex) = 20;
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 10);
    QCOMPARE(w->Settings().SmoothIndex, 20);
    QCOMPARE(w->ComputeCount(), 0);
    for (const char* b : {"sbWF", "sbSur", "sbCon1", "sbCon2", "sbPower", "sbArea", "sbLFHF",
                          "sb4gr", "sbPC", "sbPC3D"})
      QVERIFY2(!w->Button(b)->isChecked(), b);
    QVERIFY(!w->Button("sbPC3D")->isVisible());
    QVERIFY(w->ChartTable(10) == nullptr);
    // The first graph the user picks computes once.
    w->ShowKind(1);
    QCOMPARE(w->ComputeCount(), 1);
    QVERIFY(w->Run().Valid);
    QCOMPARE(w->Chartwf()->Grid().Rows, 20);
  }

  // The small-animal long-term edition with the time-frequency defaults (64
  // points at 0.1 s): the 3-D charts hold ms²/Hz, as the FFT window of the
  // same edition, and say so; every segment's LF is its bins' sum (scipy's
  // periodogram 7.87 ms², the trapezoids gave 6.01).
  void smallAnimalSpectraInMilliseconds() {
    testing::LoadSeries(testing::CoarseSeries(1000), testing::CoarseDt);
    CommonSettings();
    SmallAnimalEdition = true;
    testing::SmallAnimalBands();
    DataFileTitle = "coarse.RRI";
    StretchEndTime = ViewEnd = WindowEnd;
    ViewStart = 0;
    SegmentLength = 32;  // the segment dialog's default for it: 64 points
    FFTPoints = 64;
    SegmentCount = CountSegments(SegmentLength);
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 1);
    QVERIFY(w->Run().Valid);
    QCOMPARE(w->Run().FFTPoints, 64);
    QCOMPARE(w->Chartwf()->ValueTitle, QString("PSD (ms*ms/Hz)"));
    const TGrid& grid = w->Chartwf()->Grid();
    QVERIFY(grid.Rows > 1);
    const double top = *std::max_element(grid.Values.begin(), grid.Values.end());
    QVERIFY2(top > 10 && top < 100, qPrintable(QString::number(top)));  // ~ 8 ms² over ~1.5 bins
    for (int j = 0; j < grid.Rows; ++j)
      QVERIFY2(std::abs(TimeFrequencyResults.BandPower[2][static_cast<std::size_t>(j)] / 7.87 - 1) <
                   0.03,
               qPrintable(QString::number(TimeFrequencyResults.BandPower[2][j])));
    Shot(*w, "fftseq_small_animal_waterfall");
    w->ShowKind(2);
    QCOMPARE(w->Chartsur()->ValueTitle, QString("PSD (ms*ms/Hz)"));
    Shot(*w, "fftseq_small_animal_surface");
  }

  // Kinds 5, 6, 7 and 9 recompute on every switch, the others only show; the
  // first computation of a 3-D kind happens at creation.
  void RecomputeOnSwitch() {
    LoadSegments(20);
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 5);
    QCOMPARE(w->ComputeCount(), 1);
    w->ShowKind(1);
    QCOMPARE(w->ComputeCount(), 1);
    w->ShowKind(5);
    QCOMPARE(w->ComputeCount(), 2);
    auto w2 = Open(launcher, 3);
    QCOMPARE(w2->ComputeCount(), 1);
    // Each trigger recomputes once.
    const struct {
      const char* what;
      std::function<void(TFFTseqForm&)> act;
    } triggers[] = {
        {"window", [](TFFTseqForm& f) { f.ComboBox1Change(2); }},
        {"amplitude", [](TFFTseqForm& f) { f.sbAClick(); }},
        {"power", [](TFFTseqForm& f) { f.sbPClick(); }},
        {"smooth", [](TFFTseqForm& f) { f.sbsmootPlotClick(true); }},
        {"index", [](TFFTseqForm& f) { f.Edit14Change(8); }},
        {"units", [](TFFTseqForm& f) { f.RadioGroup1Click(1); }},
        {"sd units", [](TFFTseqForm& f) { f.RadioGroup2Click(0); }},
    };
    for (const auto& t : triggers) {
      const int before = w2->ComputeCount();
      t.act(*w2);
      QVERIFY2(w2->ComputeCount() == before + 1, t.what);
    }
    QCOMPARE(w2->Settings().SmoothIndex, 8);
    QVERIFY(w2->Series("Series23")->Count() > 0);
  }

  // OK and Cancel of the band dialog both recompute.
  void BandDialogRecomputes() {
    LoadSegments(20);
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 3);
    for (int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
      w->ExecDialog = [answer](QDialog&) { return answer; };
      const int before = w->ComputeCount();
      w->AreaLimitsClick();
      QCOMPARE(w->ComputeCount(), before + 1);
    }
    QVERIFY(prompt.Messages().empty());
  }

  // A selector may not show what another shows: the warning, and the
  // selector back at its item.
  void GroupedDuplicateRefused() {
    LoadSegments(20);
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 8);
    QCOMPARE(w->ComputeCount(), 1);
    const int fourth = w->GroupItem(4);
    const int second = w->GroupItem(2);
    QVERIFY(!w->SetGroupItem(2, fourth));
    QCOMPARE(QString::fromStdString(prompt.LastText()),
             "The " + w->ComboG(4)->itemText(fourth) +
                 " graph is already presented in the Grouped graphs!");
    QCOMPARE(w->GroupItem(2), second);
    QCOMPARE(w->ComboG(2)->currentIndex(), second);
    QVERIFY(w->SetGroupItem(2, 3));
    QCOMPARE(w->ComputeCount(), 1);
    QVERIFY(w->ChartWidget(2)->isVisibleTo(w.get()));
    // No data export, editor or slide for the grouped view.
    QVERIFY(!w->Command("ExportData1")->isVisible());
    QVERIFY(!w->Command("PrintPreview1")->isVisible());
    QCOMPARE(w->Command("SaveAsBMP1")->text(), QString("Save Graphs As ..."));
  }

  // A non-positive interval is a gap of the heart rate, not an infinity.
  void HeartRateGap() {
    LoadSegments(20);
    ResampledRR[10] = 0;
    ResampledRR[11] = -5;
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 10);
    const TTFSeries* hr = w->Series("Series57");
    QVERIFY(hr);
    QVERIFY(std::isnan(hr->Y[10]));
    QVERIFY(std::isnan(hr->Y[11]));
    QCOMPARE(hr->Y[0], 60000.0 / ResampledRR[0]);
  }

  // Save Data: only the extension changes, Excel cells as the text's, and
  // an XLS of too many rows refused with nothing written.
  void SaveData() {
    LoadSegments(20);
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 7);
    QTemporaryDir dir;
    const QString base = dir.path() + "/v1.2/run";
    QDir().mkpath(dir.path() + "/v1.2");
    prompt.ChooseFile((base + ".1").toStdString(), 2);
    w->ExportData1Click();
    QVERIFY(QFile::exists(base + ".xls"));
    QCOMPARE(Slot(Common::TimeFrequency::ExportFileFormat), 2);
    QVERIFY(w->Command("ExcelFile1")->isChecked());
    prompt.ChooseFile(base.toStdString(), 1);
    w->ExportData1Click();
    const std::string text = ReadFile(base + ".txt");
    QCOMPARE(text, SeriesText(w->ExportSeries(7), platform::LocaleDecimalPoint()));
    // 20 segments, LF/HF first: X columns, five series.
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), 21L);
    // The FSDmax export carries the tachogram, one row per sample: with more
    // rows than the format holds it is refused and no file appears.
    ResetVariables();
    LoadSegments(560);
    auto big = Open(launcher, 4);
    prompt.ChooseFile((dir.path() + "/big").toStdString(), 2);
    big->ExportData1Click();
    QVERIFY(!QFile::exists(dir.path() + "/big.xls"));
    QVERIFY(QString::fromStdString(prompt.LastText()).contains("65535") ||
            QString::fromStdString(prompt.LastText()).contains("65,535"));
  }

  // Navigation saves the control states and leaves with kind 0.
  void Navigation() {
    LoadSegments(20);
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    struct Probe : TFFTseqForm {
      using TFFTseqForm::TFFTseqForm;
      int saved = 0;
      void ShraniNastavitve() override { ++saved; }
    };
    SequentialDisplayKind = 5;
    auto* w = new Probe(launcher);
    w->FormCreate();
    QPointer<Probe> alive(w);
    w->sbStatClick();
    QCOMPARE(alive->saved, 1);
    QCOMPARE(SequentialDisplayKind, 0);
    QCOMPARE(launcher.calls.back(), std::string("launch sbEBars"));
    QTRY_VERIFY(alive.isNull());
  }

  // Edition 'b': the waterfall reached again through the results window
  // (WF, RES, WF) is the window its own WF button shows: its control panel,
  // the chart editor's rotation and title, and "[Waterfall graph]" in the
  // caption.
  void WaterfallThroughTheResultsIsTheSameWindow() {
    const auto file = testing::ShippedDataFolder / "RRIsamples" / "100.RRI";
    if (!std::filesystem::exists(file)) QSKIP("data/RRIsamples/100.RRI is absent");
    // The style of a desktop without its own: a maximised window's caption
    // joins the main window's.
    QApplication::setStyle("Fusion");
    QTemporaryDir dir;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto main = testing::StartMainForm('b', testing::InstalledFolder(dir), {file.string()});
    main->resize(1280, 800);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    auto shown = [&main]() -> TFFTseqForm* {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
      TFFTseqForm* found = nullptr;
      for (auto* w : main->findChildren<TFFTseqForm*>())
        if (w->isVisible()) found = w;
      return found;
    };
    auto looks = [&main](TFFTseqForm& w) {
      QStringList facts;
      facts << QString("panel %1")
                   .arg(w.PanelHost()->isVisible() &&
                        w.PanelHost()->geometry().right() < w.Chartwf()->geometry().left());
      facts << QString("chart %1").arg(w.Chartwf()->isVisible());
      facts << QString("rotation %1").arg(w.Chartwf()->Style().View.Rotation);
      facts << QString("title %1").arg(w.Chartwf()->Title);
      // The window stands alone, maximised and active: its caption joins
      // the main window's on the desktop.
      auto* sub = qobject_cast<QMdiSubWindow*>(w.parentWidget());
      auto* area = main->findChild<QMdiArea*>();
      int standing = 0;
      for (QMdiSubWindow* s : area->subWindowList()) standing += s->isVisible() ? 1 : 0;
      facts << QString("maximised %1").arg(sub && sub->isMaximized());
      facts << QString("active %1").arg(sub && area->activeSubWindow() == sub);
      facts << QString("standing %1").arg(standing);
      facts << "caption " + w.windowTitle();
      return facts;
    };
    static_cast<QToolButton*>(main->Control("sbWF"))->click();
    TFFTseqForm* first = shown();
    QVERIFY(first);
    // What the chart editor changes: a panel control and the chart's title.
    first->Panels()->SetControl("UpDown12", 300);
    first->Chartwf()->Title = "Day";
    const QStringList own = looks(*first);
    QCOMPARE(own, (QStringList{"panel 1", "chart 1", "rotation 300", "title Day", "maximised 1",
                               "active 1", "standing 1", "caption Waterfall graph"}));
    testing::Shot(*main, "tf-waterfall-own");

    // The main window's long-term bar stays above every window.
    auto* mainRes = static_cast<QToolButton*>(main->Control("sbRes"));
    QVERIFY(mainRes->isVisible());
    mainRes->click();
    QVERIFY(!shown());
    QVERIFY(main->findChild<TFFTresForm*>());
    static_cast<QToolButton*>(main->Control("sbWF"))->click();
    TFFTseqForm* again = shown();
    QVERIFY(again);
    QCOMPARE(SequentialDisplayKind, 1);
    QCOMPARE(looks(*again).join(", "), own.join(", "));
    testing::Shot(*main, "tf-waterfall-through-results");
    // And the window's own button shows the same.
    again->Button("sbSur")->click();
    again->Button("sbWF")->click();
    QCOMPARE(looks(*again).join(", "), own.join(", "));
    QVERIFY2(prompt.Messages().empty(), prompt.LastText().c_str());
    // The next windows of this program run start untitled again.
    again->Chartwf()->Title.clear();
    again->ShraniNastavitve();
  }

  // The report of a finished run shows the count that run used, whatever
  // FFTPoints and the preference say later; a count not offered for the
  // segment length (128 for 60 s) is replaced by the run and kept.
  void ReportShowsTheRunsPoints() {
    LoadSegments(20);
    Slot(Common::Tachogram::FFTPoints) = FFTPoints;
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 1);
    QCOMPARE(w->Run().FFTPoints, 64);
    QCOMPARE(FFTPoints, 64);
    QCOMPARE(Slot(Common::Tachogram::FFTPoints), 64);
    FFTPoints = 128;
    Slot(Common::Tachogram::FFTPoints) = 128;
    for (int kind : {1, 5, 8}) {
      const auto report = TFReportForm(*w, kind);
      QString values;
      for (const char* name : {"QRMemo14", "QRMemo6"})
        if (const platform::ReportItem* memo = report->Find(name)) values = memo->text;
      QVERIFY2(!values.isEmpty(), qPrintable(QString::number(kind)));
      // The first value of the last column: the FFT data points.
      const QStringList lines = values.split('\n');
      const QString points = kind == 1 ? lines[16] : lines[0];
      QCOMPARE(points.trimmed(), QString("64"));
    }
    QVERIFY(prompt.Failures().empty());
  }

  // The report framework draws a 3-D chart through its drawable into a
  // PDF page; a chart gone before the page is drawn leaves its place empty.
  void ReportChartItem() {
    LoadSegments(20);
    FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 1);
    QTemporaryDir dir;
    auto inkIn = [&](platform::TReportLayout& report, const QString& stem) {
      const QString pdf = dir.path() + "/" + stem + ".pdf";
      if (!platform::SaveReportPdf(report, pdf)) return -1;
      QProcess::execute("pdftoppm",
                        {"-png", "-r", "50", "-singlefile", pdf, dir.path() + "/" + stem});
      QImage page(dir.path() + "/" + stem + ".png");
      if (page.isNull()) return -2;
      // The chart's place: 20..190 mm across, 40..140 mm down.
      int ink = 0;
      const double px = 50 / 25.4;
      for (int y = int(40 * px); y < int(140 * px); ++y)
        for (int x = int(20 * px); x < int(190 * px); ++x)
          if (qGray(page.pixel(x, y)) < 128) ++ink;
      return ink;
    };
    platform::TReportLayout report;
    report.Chart("QRChartwf", QRectF(20, 40, 170, 100), w->Chartwf(), w->Chartwf());
    const int ink = inkIn(report, "drawn");
    if (ink == -2) QSKIP("pdftoppm is not installed");
    QVERIFY2(ink > 500, qPrintable(QString::number(ink)));
    platform::TReportLayout gone;
    auto* chart = new TChart3D(T3DChartKind::Surface);
    chart->SetGrid(w->Chartwf()->Grid());
    gone.Chart("QRChartsur", QRectF(20, 40, 170, 100), chart, chart);
    delete chart;
    QCOMPARE(inkIn(gone, "gone"), 0);
  }

  // A day of 5-minute segments: the report's tachogram prints the segment
  // marks as the screen shows them, thin lines under the trace, not a block
  // of the mark colour.
  void ReportSegmentMarksStayThin() {
    TDayWindow day(5);
    if (!day.w) QSKIP("14046.RRI could not be read");
    auto& w = day.w;
    QVERIFY(w->Run().Valid);
    w->SetBox("CheckBox69", true);  // "Segments"
    QVERIFY(w->Graph("Series65")->dataCount() > 500);
    const QColor mark = w->Graph("Series65")->pen().color();
    const auto report = TFReportForm(*w, 5);
    const platform::ReportItem* tachogram = report->Find("QRChart1");
    QVERIFY(tachogram);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    QVERIFY(platform::SaveReportPdf(*report, pdf));
    const int dpi = 150;
    QProcess::execute("pdftoppm", {"-png", "-r", QString::number(dpi), "-singlefile", pdf,
                                   dir.filePath("report")});
    const QImage page(dir.filePath("report.png"));
    if (page.isNull()) QSKIP("pdftoppm is not installed");
    const double px = dpi / 25.4;
    const QRectF place(tachogram->mm.left() * px, tachogram->mm.top() * px,
                       tachogram->mm.width() * px, tachogram->mm.height() * px);
    Shot(*w, "fftseq_5_report_segments");
    if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR"))
      page.save(QString("%1/fftseq_5_report_segments_page.png").arg(shots));
    // Between the trace's strokes: paper with thin lines, not the lines' colour.
    const double marks = testing::ColourShare(page, place, mark);
    const double paper = testing::ColourShare(page, place, Qt::white);
    QVERIFY2(marks < 0.5 * (marks + paper),
             qPrintable(QString("%1 % of the chart's background in the mark colour")
                            .arg(100 * marks / (marks + paper))));
  }

  // Every kind on a day's recording, for a look.
  void Kinds14046() {
    TDayWindow day(1);
    if (!day.w) QSKIP("14046.RRI could not be read");
    auto& w = day.w;
    w->resize(1280, 800);
    w->show();
    QVERIFY(w->Run().Valid);
    QVERIFY(w->Run().Segments > 500);
    Shot(*w, "fftseq_1_waterfall");
    const char* names[] = {"",      "",        "surface", "contour", "fsdmax",
                           "power", "stacked", "ratios",  "grouped", "poincare"};
    for (int kind = 2; kind <= 9; ++kind) {
      w->ShowKind(kind);
      QVERIFY(w->isVisible());
      Shot(*w, QString("fftseq_%1_%2").arg(kind).arg(names[kind]));
    }
    w->ShowKind(5);
    w->cbprcClick(true);
    Shot(*w, "fftseq_5_power_percent");
    QVERIFY(!w->Graph("Series12")->visible());
    // LF in percent (the ULF box starts unchecked in the shipped settings).
    QVERIFY(w->Graph("Series20")->visible());
  }
};

QTEST_MAIN(TestFFTseq)
#include "tst_fftseq.moc"
