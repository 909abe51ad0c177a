// The Lomb window with the real Lomb program beside the test: on the
// synthetic two-sine series and on 100.RRI, its cache, a stretch the
// program refuses, reruns, text files, report and navigation.
#include <qcustomplot.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/core/Editions.h"
#include "analysis/core/Launchers.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Resample.h"
#include "analysis/core/Settings.h"
#include "analysis/core/Startup.h"
#include "analysis/core/Statistics.h"
#include "analysis/spectral/SpectralFixture.h"
#include "analysis/spectral/qt/LombAn.h"
#include "analysis/spectral/qt/SpectralWindowFixture.h"
#include "analysis/spectral/qt/SpectrumView.h"
#include "platform/Prompt.h"
#include "platform/qt/Report.h"

using namespace belvaro;
using namespace belvaro::testing;

namespace {

const QString ShotFolder = "/tmp/i15";

void Shot(QWidget* w, const QString& name) { belvaro::testing::Shot(w, ShotFolder, name); }

// A child process of the test by the name of its program; 0 when none runs.
pid_t ChildNamed(const std::string& name) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // "pid (comm) state ppid ...": the name may hold blanks, the parent follows it.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos ||
        text.substr(text.find('(') + 1, close - text.find('(') - 1) != name)
      continue;
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    if (rest >> state >> parent && parent == ::getpid()) return static_cast<pid_t>(std::stol(pid));
  }
  return 0;
}

// A recording from an RRI file as the main window leaves it: resampled, the
// whole record as the stretch.
bool LoadRecording(const std::string& path) {
  ResetVariables();
  auto read = ReadRRIFile(path);
  if (!read.status.ok) return false;
  ApplyRRIRecording(read.recording);
  SamplingInterval = 0.5;
  if (!ResampleRR(SamplingInterval).Complete) return false;
  RecordDuration = ResampledCount * SamplingInterval;
  WindowStart = ViewStart = 0;
  WindowEnd = ViewEnd = RecordDuration;
  ResampledFirstIndex = 0;
  ResampledLastIndex = ResampledCount - 1;
  DataFileTitle = std::filesystem::path(path).filename().string();
  return true;
}

void SetStandardSettings() {
  auto& set = SetStandardBandsAndTachogram();
  Slot(set, Preset::Lomb::Panel) = 0xFFFFFF;
  Slot(set, Preset::Lomb::PlotBack) = 0xF0F0F0;
  Slot(set, Preset::Lomb::LinePlot) = 0x800000;
  Slot(set, Preset::Lomb::Smooth) = 0x0000FF;
  Slot(set, Preset::Lomb::WiderPlotLine) = 1;
  Slot(set, Preset::Lomb::ULF) = 0x808080;
  Slot(set, Preset::Lomb::VLF) = 0xC08080;
  Slot(set, Preset::Lomb::LF) = 0x80C080;
  Slot(set, Preset::Lomb::HF) = 0x8080C0;
  Slot(set, Preset::Lomb::VHF) = 0x80C0C0;
  Slot(set, Preset::Lomb::Grid) = 0xC0C0C0;
  Slot(set, Preset::Lomb::Cursor) = 0xFF;
  auto& c = CommonPreferenceTable;
  Slot(c, Common::Spectral::NuLowLimit) = 300;
  Slot(c, Common::AR::ShowResults) = 1;
  Slot(c, Common::AR::ResultsLeft) = 480;
  Slot(c, Common::AR::ResultsTop) = 60;
  Slot(c, Common::AR::FileType) = 1;
  for (TCommonSlot s : {Common::Lomb::AmplitudeYAutomatic, Common::Lomb::NuAmplitudeYAutomatic,
                        Common::Lomb::PowerYAutomatic, Common::Lomb::NuPowerYAutomatic})
    Slot(c, s) = 1;
  Slot(c, Common::Lomb::XAutomatic) = 0;
  Slot(c, Common::Lomb::XMin) = 0;
  Slot(c, Common::Lomb::XMax) = 50;
  Slot(c, Common::Lomb::ShowArea) = 1;
  Slot(c, Common::Lomb::ShowSmooth) = 1;
  Slot(c, Common::Lomb::SmoothIndex) = 10;
  Slot(c, Common::Lomb::ShowLine) = 1;
  Slot(c, Common::Lomb::AreaSource) = 0;
}

}  // namespace

class TestLombWindow : public QObject, TWindowTest<TLombAnForm> {
  Q_OBJECT

  QTemporaryDir folder_;

  // The launcher's cache decision, then the window.
  TLombAnForm* NewForm() {
    DecideLombRecompute(WorkFile(LombOutputName));
    return TWindowTest::NewForm();
  }

  void Load(const std::string& path) {
    QVERIFY(LoadRecording(path));
    DecodeEdition('a');
    ProgramFolder = folder_.path().toStdString();
    YAutoScale = 1;
    NormalizedUnits = false;
    LombPower = true;
    LombSmooth = false;
    SetStandardSettings();
    NoteRecordingChanged();
  }

 private slots:
  void init() {
    StartTest();
    Load(std::string(FIXTURE_DIR) + "/../lomb_synthetic.RRI");
  }
  void cleanup() { QVERIFY(StopTest()); }

  // At its shipped first place the result grid hides neither the spectrum
  // nor the value axis.
  void resultGridLeavesTheDataInSight() {
    Load(SourceRoot + "/data/RRIsamples/100.RRI");
    Slot(Common::AR::ResultsLeft) = 80;  // the shipped first place
    Slot(Common::AR::ResultsTop) = 40;
    std::unique_ptr<TLombAnForm> form(NewForm());
    CheckGridInSight(*form, ShotFolder, "lomb_window_grid_first_place");
  }

  void syntheticSinesComeOutAtTheirPower() {
    std::unique_ptr<TLombAnForm> form(NewForm());
    QVERIFY2(form->SpectrumValid(), prompt_->LastText().c_str());
    QVERIFY(AnalysisDone[Analysis::Lomb]);
    QVERIFY(std::filesystem::exists(WorkFile(LombInputName)));
    QVERIFY(std::filesystem::exists(WorkFile(LombOutputName)));
    QVERIFY(std::abs(LombResults.BandPower[2] / 450 - 1) < 0.02);
    QVERIFY(std::abs(LombResults.BandPower[3] / 200 - 1) < 0.02);
    QVERIFY(std::abs(LombResults.BandPowerNU[2] + LombResults.BandPowerNU[3] - 100) < 2);
    QVERIFY(std::abs(LombResults.PeakFrequency[2] - 0.1) < 0.002);
    QVERIFY(std::abs(LombResults.PeakFrequency[3] - 0.25) < 0.002);
    QTableWidget* grid = form->View()->Grid();
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(grid->item(0, 3)->text(), QString(" Power (ms*ms)"));
    QCOMPARE(form->Series9()->visible(), true);
    QVERIFY(form->Series9()->dataCount() > 0);
    QCOMPARE(form->View()->Chart()->yAxis->label(), QString("Power Spectral Density (sec*sec/Hz)"));
    // Normalised units change the display, not the store.
    const TSpectrumResults absolute = LombResults;
    form->Button("sbNU")->click();
    QCOMPARE(form->View()->Chart()->yAxis->label(), QString("Normalized Power Spectral Density"));
    QVERIFY(std::abs(LombResults.BandPower[2] - absolute.BandPower[2]) < 1e-6);
    QVERIFY(std::abs(LombResults.BandPowerNU[3] - absolute.BandPowerNU[3]) < 1e-9);
    NormalizedUnits = false;
  }

  void cacheAvoidsASecondRun() {
    std::unique_ptr<TLombAnForm> first(NewForm());
    const TSpectrumResults results = LombResults;
    first.reset();
    const auto stamp = std::filesystem::last_write_time(WorkFile(LombInputName));
    QVERIFY(!DecideLombRecompute(WorkFile(LombOutputName)));
    std::unique_ptr<TLombAnForm> second(NewForm());
    QCOMPARE(std::filesystem::last_write_time(WorkFile(LombInputName)), stamp);
    QCOMPARE(LombResults.BandPower[2], results.BandPower[2]);
    // An edit of the recording forces a new run.
    second.reset();
    NoteRecordingChanged();
    QVERIFY(DecideLombRecompute(WorkFile(LombOutputName)));
  }

  void powerAndAmplitudeRerunTheProgram() {
    std::unique_ptr<TLombAnForm> form(NewForm());
    form->Button("sbA")->click();
    QVERIFY(!LombPower);
    QVERIFY(form->SpectrumValid());
    QCOMPARE(form->View()->Grid()->item(0, 3)->text(), QString(" Power (ms)"));
    QCOMPARE(form->View()->Chart()->yAxis->label(),
             QString("Amplitude Spectral Density (sec/sqrt(Hz))"));
    QVERIFY(form->Command("Amplitude1")->isChecked());
    QVERIFY(form->Command("FileSaveAsItem")->isEnabled());
    // The cache still holds the creation run's options.
    QVERIFY(LombCachePower);
    form->Command("Power1")->trigger();
    QVERIFY(LombPower);
    QVERIFY(std::abs(LombResults.BandPower[2] / 450 - 1) < 0.02);
    // Smoothing in the program keeps the total power.
    form->Command("Smoothing1")->trigger();
    QVERIFY(LombSmooth);
    QVERIFY(std::abs(LombResults.BandPower[2] / 450 - 1) < 0.03);
    LombSmooth = false;
  }

  // A stretch the program cannot take gives one message that says why, when
  // the window opens and when an option runs the program again, and no
  // periodogram. Intervals of 0 ms or less are named as the series' warning
  // names them; anything else add1 refuses is told in its own words.
  void aStretchTheProgramRefusesIsReportedOnce() {
    const struct {
      float rr;  // the 6th interval
      std::vector<std::string> told;
    } cases[] = {
        {0,
         {"cannot be computed for the selected stretch", "RR intervals of 0 ms or less",
          "1 RR interval of 0 ms or less, at beat 6,"}},
        {-300, {"cannot be computed for the selected stretch", "at beat 6,"}},
        // Whole milliseconds in the beat file: an interval of 0 ms there.
        {0.3f, {"cannot be computed for the selected stretch", "add1:", "line 6"}},
    };
    for (const auto& c : cases) {
      Load(std::string(FIXTURE_DIR) + "/../lomb_synthetic.RRI");
      RRIntervals[5] = c.rr;
      const std::size_t before = prompt_->Messages().size();
      std::unique_ptr<TLombAnForm> form(NewForm());
      QVERIFY(!form->SpectrumValid());
      // Rerun with the other option: the same single message.
      form->Button("sbA")->click();
      QVERIFY(!form->SpectrumValid());
      const auto& shown = prompt_->Messages();
      QCOMPARE(shown.size(), before + 2);
      for (std::size_t m = before; m < shown.size(); ++m)
        for (const std::string& text : c.told)
          QVERIFY2(shown[m].text.find(text) != std::string::npos,
                   (std::to_string(c.rr) + ": " + shown[m].text).c_str());
      QVERIFY(!std::filesystem::exists(WorkFile(LombOutputName)));
      QCOMPARE(form->Series1()->dataCount(), 0);
      QVERIFY(form->Command("FileSaveAsItem")->isEnabled());
      QVERIFY(form->Button("sbA")->isEnabled());
      LombPower = true;
    }
  }

  // A run of the program that does not end offers, after a moment, to stop
  // it; the busy cursor shows meanwhile. Cancel ends the program and leaves
  // the window without a periodogram and without an error message.
  void aRunThatDoesNotEndCanBeCancelled() {
    Load(SourceRoot + "/data/RRIsamples/14046.RRI");
    // The program is held as soon as it starts, as a program waiting on
    // something that never comes would be.
    pid_t held = 0;
    bool offered = false, busy = false;
    QElapsedTimer clock;
    clock.start();
    qint64 offeredAfter = 0;
    QTimer watch;
    watch.setInterval(1);
    connect(&watch, &QTimer::timeout, [&] {
      if (held == 0 && (held = ChildNamed("add1")) > 0) ::kill(held, SIGSTOP);
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* progress = w->objectName() == "LombProgress"
                             ? qobject_cast<QProgressDialog*>(w)
                             : w->findChild<QProgressDialog*>("LombProgress");
        if (!offered && progress && progress->isVisible()) {
          offered = true;
          offeredAfter = clock.elapsed();
          busy = QApplication::overrideCursor() &&
                 QApplication::overrideCursor()->shape() == Qt::BusyCursor;
          progress->findChild<QPushButton*>()->click();
        }
      }
      // Without the offer the window would wait for ever: the test ends it.
      if (!offered && held > 0 && clock.elapsed() > 30000) ::kill(held, SIGKILL);
    });
    watch.start();
    std::unique_ptr<TLombAnForm> form(NewForm());
    watch.stop();
    QVERIFY(held > 0);
    QVERIFY(offered);
    QVERIFY2(offeredAfter >= 1000, std::to_string(offeredAfter).c_str());
    QVERIFY(busy);
    QCOMPARE(::kill(held, 0), -1);  // ended and collected
    QVERIFY(!form->SpectrumValid());
    QCOMPARE(form->Series1()->dataCount(), 0);
    QVERIFY2(prompt_->Messages().empty(), prompt_->LastText().c_str());
    QVERIFY(!std::filesystem::exists(WorkFile(LombOutputName)));
    // The next run is an ordinary one.
    form->Button("sbA")->click();
    QVERIFY2(form->SpectrumValid(), prompt_->LastText().c_str());
    LombPower = true;
  }

  void smoothedAreasAndTheReadout() {
    std::unique_ptr<TLombAnForm> form(NewForm());
    form->ComboCalc()->setCurrentIndex(1);
    QCOMPARE(form->Settings.AreaSource, 1);
    QCOMPARE(Slot(Common::Lomb::AreaSource), 1);
    QVERIFY(!form->Label("spectrumlabel")->isVisibleTo(form.get()));
    QVERIFY(form->Label("SmoothLabel")->isVisibleTo(form.get()));
    QVERIFY(std::abs(LombResults.BandPower[2] / 450 - 1) < 0.05);
    QCustomPlot* chart = form->View()->Chart();
    const int y = chart->axisRect()->center().y();
    form->ChartLOMouseMove(QPoint(int(chart->xAxis->coordToPixel(0.1)), y));
    QVERIFY(form->Label("freqLabel")->text().startsWith("0.1"));
    QVERIFY(form->Label("SmoothLabel")->text() != "0");
    form->ChartLOMouseMove(QPoint(2, 2));
    QCOMPARE(form->Label("freqLabel")->text(), QString("0"));
    // Unchecking the line keeps its slot for the next window.
    form->Button("sbLinePlot")->click();
    QVERIFY(!form->Settings.LineShown);
    QCOMPARE(Slot(Common::Lomb::ShowLine), 1);
  }

  void textFiles() {
    std::unique_ptr<TLombAnForm> form(NewForm());
    QTemporaryDir dir;
    const QString density = dir.filePath("lomb.txt"), table = dir.filePath("table.txt");
    prompt_->ChooseFile(density.toStdString(), 1);
    form->FileSaveAsItemClick();
    const std::string text = ReadFile(density.toStdString());
    QVERIFY(text.rfind("Lomb Periodogram\r\nPower Spectrum\r\nof lomb_synthetic.RRI from 0.0 s to ",
                       0) == 0);
    QVERIFY(text.find(" Lomb data points,      res.=0.0001 Hz)\r\n  \r\n"
                      "Freq.(Hz)  Absolute units (s*s/Hz)\r\n  \r\n") != std::string::npos);
    QCOMPARE(std::count(text.begin(), text.end(), '\n'),
             static_cast<long>(form->Pass().Spectrum.Length() + 7));
    prompt_->ChooseFile(table.toStdString(), 3);
    form->FileSaveAsItemClick();
    const std::string rows = ReadFile(table.toStdString());
    QCOMPARE(std::count(rows.begin(), rows.end(), '\n'), 3L);
    QVERIFY(rows.rfind("0.003  0.040", 0) == 0);
    prompt_->ChooseFile(table.toStdString(), 2);
    form->FileSaveAsItemClick();
    QVERIFY(ReadFile(table.toStdString())
                .find("  Range (Hz)    max Freq. (Hz)   Power (ms*ms)  Power (n.u.)") !=
            std::string::npos);
    QCOMPARE(Slot(Common::AR::FileType), 2);
  }

  // The reference sine series: LF 450 and HF 200 ms² (3 %), nothing above
  // the mean Nyquist frequency (0.625 Hz); a band lying wholly above it
  // shows 0 and says why in the grid, the text file and the report.
  void referenceSineEndsItsBandsAtTheMeanNyquist() {
    Load(SourceRoot + "/tests/analysis/spectral/reference_sine.RRI");
    BandEnabled = {false, true, true, true, true};
    std::unique_ptr<TLombAnForm> form(NewForm());
    QVERIFY(form->SpectrumValid());
    QTableWidget* grid = form->View()->Grid();
    QCOMPARE(grid->item(2, 0)->text(), QString(" LF"));
    QVERIFY(std::abs(grid->item(2, 3)->text().toDouble() / 450 - 1) < 0.03);
    QVERIFY(std::abs(grid->item(3, 3)->text().toDouble() / 200 - 1) < 0.03);
    QVERIFY(LombResults.BandPower[4] <= 1.0);
    Shot(form.get(), "lomb_reference_sine");

    BandLow[4] = 0.7;
    form->NarisiFFT();
    QCOMPARE(grid->item(4, 0)->text(), QString("VHF"));
    QCOMPARE(grid->item(4, 2)->text(), QString("over Nyquist"));
    QCOMPARE(grid->item(4, 3)->text(), QString("0.000"));
    Shot(form.get(), "lomb_reference_sine_over_nyquist");
    QTemporaryDir dir;
    if (QProcess::execute("pdftotext", {"-v"}) < 0) QSKIP("pdftotext is not installed");
    form->Shell()->NarisiTimeDiagram();
    auto report = form->PrintForm1Click();
    const QString out =
        ReportText(*report, dir.filePath("lomb.pdf"), ShotFolder, "lomb_report_over_nyquist");
    QVERIFY(out.contains(QRegularExpression("VHF +0.700 - 1.000 +over Nyquist")));
  }

  void onARealRecordingWithItsReport() {
    Load(SourceRoot + "/data/RRIsamples/100.RRI");
    std::unique_ptr<TLombAnForm> form(NewForm());
    QVERIFY(form->SpectrumValid());
    QVERIFY(LombResults.BandPower[3] > 0);
    Shot(form.get(), "lomb_window");
    form->Button("sbLinePlot")->click();  // the band areas under the smoothed line
    QVERIFY(form->View()->Area(3)->visible());
    QVERIFY(form->View()->Area(3)->dataCount() > 0);
    Shot(form.get(), "lomb_window_areas");
    form->Button("sbLinePlot")->click();
    if (QProcess::execute("pdftotext", {"-v"}) < 0) QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    for (int paper : {0, 1}) {
      ReportPaper = paper;
      form->Shell()->NarisiTimeDiagram();
      auto report = form->PrintForm1Click();
      const QString name = paper == 0 ? "lomb_report_a4" : "lomb_report_letter";
      const QString pdf = dir.filePath(name + ".pdf");
      const QString out = ReportText(*report, pdf, ShotFolder, name);
      QVERIFY(out.contains("Lomb Periodogram"));
      // The document is named after this window, not after the
      // autoregressive form it borrows: the print dialog offers
      // "Lomb Periodogram.pdf".
      QPrinter printer;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(dir.filePath(name + "_printed.pdf"));
      QVERIFY(platform::PrintReport(*report, printer));
      QCOMPARE(printer.docName(), QString("Lomb Periodogram"));
      QVERIFY(out.contains("CCV LF="));
      QVERIFY(out.contains(QRegularExpression("HF +0.150 - 0.400")));
    }
    ReportPaper = 0;
  }

  void navigationLeavesTheWindow() {
    QPointer<TLombAnForm> form(NewForm());
    form->Command("SbAR")->trigger();
    // The one command that has the main window undo the Lomb launch's look.
    QCOMPARE(launcher_.calls.back(), std::string("launch SbAR from Lomb"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form.isNull());
  }
};

QTEST_MAIN(TestLombWindow)
#include "tst_lombwindow.moc"
