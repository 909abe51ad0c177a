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
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "analysis/core/Editions.h"
#include "analysis/core/Launchers.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Resample.h"
#include "analysis/core/Settings.h"
#include "analysis/core/Startup.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/interchange/ResultsExport.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/spectral/SpectralFixture.h"
#include "analysis/spectral/qt/LombAn.h"
#include "analysis/spectral/qt/SpectralWindowFixture.h"
#include "analysis/spectral/qt/SpectrumView.h"
#include "platform/FileLock.h"
#include "platform/LockSeams.h"
#include "platform/Prompt.h"
#include "platform/qt/Report.h"
#include "shared/Numbers.h"

using namespace belvaro;
using namespace belvaro::testing;

namespace {

// The Lomb program a test names in place of the real one; empty: the real one.
std::string LombStandIn;

}  // namespace

// This test program's own LombProgramFile, linked in place of the program's:
// the Lomb program the build put beside this test, or the test's stand-in.
std::string belvaro::LombProgramFile() {
  return LombStandIn.empty() ? std::string(BIN_DIR) + "/" + LombProgramName : LombStandIn;
}

namespace {

// A stand-in for the Lomb program in `folder`: a shell script of `body`
// (run in the work folder, as the program is).
std::string StandInProgram(const std::string& folder, const std::string& name,
                           const std::string& body) {
  namespace fs = std::filesystem;
  const std::string path = folder + "/" + name;
  std::ofstream(path, std::ios::binary) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

// The stand-in is taken back when a test ends, however it ends.
struct TStandInBack {
  ~TStandInBack() { LombStandIn.clear(); }
};

const QString ShotFolder = "/tmp/i15";

void Shot(QWidget* w, const QString& name) { belvaro::testing::Shot(w, ShotFolder, name); }

// A child process of the test by the name of its program; 0 when none runs.
pid_t ChildNamed(const std::string& name) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // Read through the stream, which turns a process that ends meanwhile into
    // a failed read instead of an exception.
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    std::getline(stat, text);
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

// The progress the Lomb window offers while its program runs, when shown.
QProgressDialog* ShownLombProgress() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* progress = w->objectName() == "LombProgress"
                         ? qobject_cast<QProgressDialog*>(w)
                         : w->findChild<QProgressDialog*>("LombProgress");
    if (progress && progress->isVisible()) return progress;
  }
  return nullptr;
}

// Holds the Lomb program as soon as it starts, as a program waiting on
// something that never comes would be, then calls `step` with it on every
// tick until it returns true. A program still held when the test no longer
// needs it is ended, so that nothing waits for ever.
class THeldLombRun {
 public:
  explicit THeldLombRun(std::function<bool(pid_t)> step) : step_(std::move(step)) {
    watch_.setInterval(1);
    QObject::connect(&watch_, &QTimer::timeout, [this] {
      if (held_ == 0 && (held_ = ChildNamed("add1")) > 0) ::kill(held_, SIGSTOP);
      if (ShownLombProgress()) progressSeen_ = true;
      if (held_ > 0 && !done_) done_ = step_(held_);
      if (!done_ && clock_.elapsed() > 30000) EndHeld();
    });
    clock_.start();
    watch_.start();
  }
  ~THeldLombRun() { EndHeld(); }
  bool Done() const { return done_; }
  bool ProgressSeen() const { return progressSeen_; }
  void EndHeld() {
    if (held_ > 0 && ChildNamed("add1") == held_) ::kill(held_, SIGKILL);
  }

 private:
  std::function<bool(pid_t)> step_;
  QTimer watch_;
  QElapsedTimer clock_;
  pid_t held_ = 0;
  bool done_ = false, progressSeen_ = false;
};

// Scripted answers that also call `asked` with each text, while it is asked.
class TWatchingPrompt : public platform::ScriptedPrompt {
 public:
  std::function<void(const std::string&)> asked;
  platform::PromptAnswer Message(platform::PromptKind kind, const std::string& text,
                                 platform::PromptButtons buttons,
                                 const std::string& caption) override {
    if (asked) asked(text);
    return ScriptedPrompt::Message(kind, text, buttons, caption);
  }
};

// 1200 beats of `meanMs` (800 ms) with a 40-ms sine of `hz`: a series of
// that many beats, whose Lomb power lies in one band.
std::string WriteSineSeries(const std::string& file, double hz, double meanMs = 800) {
  std::ofstream out(file, std::ios::binary);
  double t = 0;
  for (int i = 0; i < 1200; ++i) {
    const double rr = meanMs + 40 * std::sin(2 * M_PI * hz * t);
    t += rr / 1000;
    out << std::lround(t * 1000) << "\t" << rr << "\r\n";
  }
  return file;
}

// The LF and HF power of the Lomb analysis as one line, with '.' whatever LANG
// the copy runs under: the copy that asks reads it in the "C" locale.
std::string LombPowers() {
  return std::string(AnalysisDone[Analysis::Lomb] ? "done " : "none ") +
         FloatStr(LombResults.BandPower[2], 0, 6) + " " + FloatStr(LombResults.BandPower[3], 0, 6);
}

// A day of beats copied into `folder`: the program runs long enough on it to
// be caught running.
std::string CopyOfADay(const std::string& folder) {
  const std::string day = folder + "/14046.RRI";
  std::filesystem::copy_file(SourceRoot + "/data/RRIsamples/14046.RRI", day);
  return day;
}

// The main window on `series` in `folder`, shown.
std::unique_ptr<TMainForm> MainWindowOn(const std::string& folder, const std::string& series) {
  auto main = StartMainForm('a', folder, {series});
  main->resize(1280, 800);
  main->show();
  QCoreApplication::processEvents();
  return main;
}

// A second copy of the program on `folder` for the test of two copies: this
// test program started again as "--second-copy folder series". It opens
// the series in its own main window, says "ready" and then follows the lines
// of its input: "lomb 0" or "lomb 1" opens the Lomb window with smoothing off
// or on and answers with LombPowers(); "exit" leaves through Exit.
int RunSecondCopy(const std::string& folder, const std::string& series) {
  platform::ScriptedPrompt prompt;
  platform::ScopedPrompt scoped(prompt);
  auto main = MainWindowOn(folder, series);
  std::cout << "ready" << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
    if (line.rfind("lomb ", 0) == 0) {
      LombSmooth = line == "lomb 1";
      main->sbLombClick();
      std::cout << LombPowers() << std::endl;
    } else if (line == "exit") {
      prompt.Answer(platform::PromptAnswer::Yes);
      main->FileExit();
      return main->isVisible() || !prompt.Failures().empty();
    }
  }
  return 1;
}

// A recording from an RRI file as the main window of `edition` ('a' human,
// 'f' small animal) leaves it: resampled, the whole record as the stretch.
bool LoadRecording(const std::string& path, char edition) {
  ResetVariables();
  DecodeEdition(edition);
  auto read = ReadRRIFile(path);
  if (!read.status.ok) return false;
  ApplyRRIRecording(read.recording);
  SamplingInterval = SmallAnimalEdition ? 0.1 : 0.5;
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

  void Load(const std::string& path, char edition = 'a') {
    QVERIFY(LoadRecording(path, edition));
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

  // Two copies of the program on one folder (as the preparation program
  // starts them), each on its own series: each shows its own periodogram,
  // also from its cache and when both compute at once, and one's exit
  // leaves the other's files.
  void twoCopiesOnOneFolderEachShowTheirOwnSeries() {
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    const std::string lf = WriteSineSeries(folder + "/lf.RRI", 0.1);
    const std::string hf = WriteSineSeries(folder + "/hf.RRI", 0.3);
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QCoreApplication::applicationFilePath(),
                {"--second-copy", QString::fromStdString(folder), QString::fromStdString(hf)});
    auto answer = [&other]() -> std::string {
      while (!other.canReadLine())
        if (!other.waitForReadyRead(60000)) return "no answer";
      return other.readLine().trimmed().toStdString();
    };
    // One band's power is more than 20 times the other's.
    auto dominates = [](double one, double other) { return one > 20 * other && other >= 0; };
    auto powersOf = [](const std::string& line) {
      std::istringstream in(line);
      std::string done;
      double low = -1, high = -1;
      in >> done >> low >> high;
      return std::tuple{done, low, high};
    };
    QCOMPARE(answer(), std::string("ready"));
    auto main = MainWindowOn(folder, lf);
    LombSmooth = false;
    main->sbLombClick();
    QVERIFY2(dominates(LombResults.BandPower[2], LombResults.BandPower[3]), LombPowers().c_str());
    const TSpectrumResults mine = LombResults;

    // The other copy computes its series after this one.
    other.write("lomb 0\n");
    const auto [done, low, high] = powersOf(answer());
    QCOMPARE(done, std::string("done"));
    QVERIFY2(dominates(high, low), (std::to_string(low) + " " + std::to_string(high)).c_str());
    // Another start on the folder sweeps nothing of a running copy's.
    const std::string theirs = folder + "/belvaro-" + std::to_string(other.processId());
    SweepStaleWorkFolders();
    QVERIFY(std::filesystem::exists(theirs + "/" + LombOutputName));
    // This copy's cache is its own run.
    main->sbLombClick();
    QVERIFY(!LombRecompute);
    QCOMPARE(LombResults.BandPower[2], mine.BandPower[2]);
    QCOMPARE(LombResults.BandPower[3], mine.BandPower[3]);

    // Both compute at the same moment.
    other.write("lomb 1\n");
    LombSmooth = true;
    main->sbLombClick();
    QVERIFY(LombRecompute);
    QVERIFY2(dominates(LombResults.BandPower[2], LombResults.BandPower[3]), LombPowers().c_str());
    const auto [done2, low2, high2] = powersOf(answer());
    QCOMPARE(done2, std::string("done"));
    QVERIFY(dominates(high2, low2));

    // The other copy's exit takes its own files only.
    QVERIFY(std::filesystem::exists(theirs + "/" + LombOutputName));
    other.write("exit\n");
    QVERIFY(other.waitForFinished(60000));
    QCOMPARE(other.exitCode(), 0);
    QVERIFY(!std::filesystem::exists(theirs));
    QVERIFY(std::filesystem::exists(WorkFile(LombInputName)));
    QVERIFY(std::filesystem::exists(WorkFile(LombOutputName)));
    main->sbLombClick();
    QVERIFY(!LombRecompute);
    QVERIFY2(prompt_->Messages().empty(), prompt_->LastText().c_str());
    LombSmooth = false;
    main->close();
  }

  // A Lomb run that gives no periodogram (the stretch is refused, the
  // program fails, the user cancels a rerun) leaves the Lomb analysis not
  // performed: the window shows no values, and the export asks about it and
  // writes blank cells, not the values of the run before.
  void aRunWithoutPeriodogramIsExportedAsNotPerformed() {
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    const std::string lf = WriteSineSeries(folder + "/lf.RRI", 0.1);
    const std::string day = CopyOfADay(folder);
    const std::string zero = folder + "/zero.RRI";
    WriteSeriesWithZeroIntervals(zero);
    // An interval the beat file writes as 0 ms: the program refuses the line.
    const std::string tiny = folder + "/tiny.RRI";
    {
      std::ifstream in(lf, std::ios::binary);
      std::ofstream out(tiny, std::ios::binary);
      int n = 0;
      for (std::string line; std::getline(in, line); ++n)
        out << (n == 600 ? line.substr(0, line.find('\t')) + "\t0.30\r" : line) << "\n";
    }
    const struct {
      const char* path;
      std::string open;  // the file opened after the first run
      bool cancelRerun;  // its first run succeeds, a rerun is cancelled
      const char* told;  // what the failure says
    } cases[] = {
        {"refused", zero, false, "RR intervals of 0 ms or less"},
        {"failed", tiny, false, "add1:"},
        {"cancelled", day, true, ""},
    };
    for (const auto& c : cases) {
      platform::ScriptedPrompt prompt;
      platform::ScopedPrompt scoped(prompt);
      auto main = MainWindowOn(folder, lf);
      main->sbLombClick();
      QVERIFY(AnalysisDone[Analysis::Lomb]);
      QVERIFY(LombResults.BandPower[2] > 0);
      prompt.ChooseFile(c.open, 1);
      main->FileOpen();
      main->sbLombClick();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      auto* form = main->findChild<TLombAnForm*>();
      QVERIFY(form);
      QCOMPARE(AnalysisDone[Analysis::Lomb], c.cancelRerun);
      if (c.cancelRerun) {
        THeldLombRun held([](pid_t) {
          QProgressDialog* progress = ShownLombProgress();
          if (progress) progress->findChild<QPushButton*>()->click();
          return progress != nullptr;
        });
        form->Button("sbA")->click();
        QVERIFY(held.Done());
        LombPower = true;
      }
      QVERIFY2(!form->SpectrumValid(), c.path);
      QVERIFY2(!AnalysisDone[Analysis::Lomb], c.path);
      QCOMPARE(form->Series1()->dataCount(), 0);
      QVERIFY(!form->View()->Grid()->isVisible());
      for (const char* label : SpectrumRatioNames)
        QVERIFY2(form->Label(label)->text().isEmpty(), (std::string(c.path) + " " + label).c_str());
      if (*c.told)
        QVERIFY2(prompt.LastText().find(c.told) != std::string::npos, prompt.LastText().c_str());
      Shot(main.get(), QString("lomb_not_performed_") + c.path);

      for (auto& group : ExportItems) group.fill(false);
      ExportItems[GroupInfo][1] = true;  // File
      ExportItems[GroupLo][21] = true;   // Total
      ExportItems[GroupLo][23] = true;   // LF/HF
      ExportEnabled = true;
      ExportFileName = folder + "/" + c.path + ".csv";
      const std::size_t asked = prompt.Messages().size();
      prompt.Answer(platform::PromptAnswer::Yes);  // save incomplete results
      prompt.Answer(platform::PromptAnswer::Yes);  // to a new file
      main->ExportResults2Click();
      QVERIFY2(prompt.Messages().size() > asked, c.path);
      QCOMPARE(prompt.Messages()[asked].text,
               std::string("Lomb Analysis not performed.\r\n\r\nDo you wish to save incomplete "
                           "results?"));
      const std::string row = ReadFile(ExportFileName);
      const std::string sep = ExportSeparator.empty() ? "," : ExportSeparator;
      QCOMPARE(row, "\r\n" + DataFileTitle + sep + " " + sep + " " + sep);
      QVERIFY2(prompt.Failures().empty() && prompt.Unused() == 0, c.path);
      main->close();
    }
  }

  // Exit asks first and acts only on Yes. Asked while the Lomb program runs
  // (its progress not yet offered, and not offered over the question), No
  // lets the run go on to its periodogram; Yes ends the run as Cancel does
  // and leaves with the copy's work files gone. Asked over a finished
  // result, No keeps its work files: the next launch shows it without
  // running the program, and Amplitude reruns on the kept beat file.
  void exitAsksFirstAndActsOnlyOnYes() {
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    const std::string day = CopyOfADay(folder);
    for (const auto leave : {platform::PromptAnswer::No, platform::PromptAnswer::Yes}) {
      const bool no = leave == platform::PromptAnswer::No;
      TWatchingPrompt prompt;
      platform::ScopedPrompt scoped(prompt);
      auto main = MainWindowOn(folder, day);
      bool asked = false, programRan = false, progressShown = true;
      prompt.asked = [&](const std::string& text) {
        if (text != "Do you wish to exit?") return;
        asked = true;
        programRan = ChildNamed("add1") != 0;
        progressShown = ShownLombProgress() != nullptr;
      };
      prompt.Answer(leave);
      std::string workFolder;
      THeldLombRun held([&main, &workFolder](pid_t program) {
        workFolder = WorkFolder();
        main->Command("FileExitItem")->trigger();
        // After No the run goes on.
        if (ChildNamed("add1") == program) ::kill(program, SIGCONT);
        return true;
      });
      main->sbLombClick();
      QVERIFY(held.Done());
      QVERIFY(asked);
      QVERIFY(programRan);
      QVERIFY(!progressShown);
      QVERIFY2(prompt.Messages().size() == 1, prompt.LastText().c_str());  // the question only
      QVERIFY(prompt.Failures().empty() && prompt.Unused() == 0);
      if (!no) {
        QVERIFY(!main->isVisible());
        QVERIFY(!AnalysisDone[Analysis::Lomb]);
        QVERIFY(!workFolder.empty());
        QVERIFY(!std::filesystem::exists(workFolder));
        continue;
      }
      QVERIFY(main->isVisible());
      auto* form = main->findChild<TLombAnForm*>();
      QVERIFY(form);
      QVERIFY2(form->SpectrumValid(), prompt.LastText().c_str());
      QVERIFY(AnalysisDone[Analysis::Lomb]);
      const TSpectrumResults result = LombResults;
      Shot(main.get(), "lomb_exit_no_during_run");

      // Exit, No over the finished result.
      prompt.Answer(platform::PromptAnswer::No);
      main->FileExit();
      QVERIFY(main->isVisible());
      QVERIFY(std::filesystem::exists(WorkFile(LombInputName)));
      QVERIFY(std::filesystem::exists(WorkFile(LombOutputName)));
      form->Command("sbTD")->trigger();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QVERIFY(!main->findChild<TLombAnForm*>());
      main->sbLombClick();
      QVERIFY(!LombRecompute);
      QCOMPARE(LombResults.BandPower[2], result.BandPower[2]);
      form = main->findChild<TLombAnForm*>();
      QVERIFY(form);
      form->Button("sbA")->click();
      QVERIFY2(form->SpectrumValid(), prompt.LastText().c_str());
      QCOMPARE(prompt.Messages().size(), std::size_t{2});
      LombPower = true;
      main->close();
    }
  }

  // What lies at this copy's work folder name is not its own: a link there
  // (to a live copy's folder, say) and a folder the copy did not make keep
  // every file through the load, a Lomb run, Open and Exit. The copy works
  // in a folder it made and takes that away at exit.
  void theCopysFolderNameIsNeverFollowedNorEmptied() {
    namespace fs = std::filesystem;
    for (const bool link : {true, false}) {
      QTemporaryDir dir;
      const std::string folder = InstalledFolder(dir);
      const std::string lf = WriteSineSeries(folder + "/lf.RRI", 0.1);
      const fs::path name = fs::path(folder) / ("belvaro-" + std::to_string(::getpid()));
      const fs::path theirs = link ? fs::path(folder) / "theirs" : name;
      fs::create_directory(theirs);
      for (const char* file : {LombInputName, LombOutputName, ResampleWorkName})
        std::ofstream(theirs / file, std::ios::binary) << "theirs\r\n";
      if (link) fs::create_directory_symlink(theirs, name);
      platform::ScriptedPrompt prompt;
      platform::ScopedPrompt scoped(prompt);
      auto main = MainWindowOn(folder, lf);
      main->sbLombClick();
      QVERIFY2(AnalysisDone[Analysis::Lomb], prompt.LastText().c_str());
      const fs::path mine = WorkFolder();
      QVERIFY(fs::exists(mine / LombOutputName));
      QCOMPARE(mine == name, link);  // the link is replaced, the folder kept
      QVERIFY(!fs::is_symlink(mine));
      prompt.ChooseFile(lf, 1);
      main->FileOpen();
      QVERIFY(!fs::exists(mine / LombOutputName));
      prompt.Answer(platform::PromptAnswer::Yes);
      main->FileExit();
      QVERIFY(!main->isVisible());
      QVERIFY(!fs::exists(mine));
      for (const char* file : {LombInputName, LombOutputName, ResampleWorkName})
        QCOMPARE(ReadFile((theirs / file).string()), std::string("theirs\r\n"));
      QVERIFY2(prompt.Failures().empty() && prompt.Unused() == 0, prompt.LastText().c_str());
    }
  }

  // Where the file system keeps no locks (each refusal it gives), the Lomb
  // run goes on without one.
  void aLombRunNeedsNoLock() {
    for (const int err : {ENOLCK, EOPNOTSUPP, EBADF, EINVAL}) {
      ReleaseWorkFolder();
      platform::InjectedLockFailure = [err](int) { return err; };
      std::unique_ptr<TLombAnForm> form(NewForm());
      platform::InjectedLockFailure = nullptr;
      QVERIFY2(form->SpectrumValid(), (std::to_string(err) + ": " + prompt_->LastText()).c_str());
      QVERIFY(AnalysisDone[Analysis::Lomb]);
    }
    QVERIFY2(prompt_->Messages().empty(), prompt_->LastText().c_str());
  }

  // A Lomb program that cannot be started (not executable, or missing) is
  // reported, launched from the main window (F8) and rerun from the Lomb
  // window alike: no periodogram, nothing of an earlier one, the Lomb
  // analysis not performed, and the window usable.
  void aProgramThatCannotBeStartedIsReported() {
    namespace fs = std::filesystem;
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    const std::string lf = WriteSineSeries(folder + "/lf.RRI", 0.1);
    const std::string notExecutable = folder + "/add1";
    std::ofstream(notExecutable) << "#!/bin/sh\nexit 0\n";
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
    const struct {
      const char* what;
      std::string program;
    } cases[] = {{"not_executable", notExecutable}, {"missing", folder + "/missing/add1"}};
    TStandInBack standInBack;
    for (const auto& c : cases) {
      platform::ScriptedPrompt prompt;
      platform::ScopedPrompt scoped(prompt);
      auto main = MainWindowOn(folder, lf);
      const std::string told = "The Lomb program \"" + c.program + "\" cannot be started.";
      const auto checkNotPerformed = [&](TLombAnForm& form, std::size_t messages) {
        QCOMPARE(prompt.Messages().size(), messages);
        QCOMPARE(prompt.LastText(), told);
        QVERIFY(!form.SpectrumValid());
        QVERIFY(!AnalysisDone[Analysis::Lomb]);
        QCOMPARE(form.Series1()->dataCount(), 0);
        QVERIFY(!form.View()->Grid()->isVisible());
        QVERIFY(!form.findChild<QLabel*>("Panel16")->isVisible());
        for (const char* command : {"File1", "Periodogram1", "Analyse1"})
          QVERIFY2(form.Command(command)->isEnabled(), command);
        QVERIFY(form.Button("sbA")->isEnabled() && form.Button("sbR")->isEnabled());
      };
      LombStandIn = c.program;
      main->Command("Lomb1")->trigger();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      auto* form = main->findChild<TLombAnForm*>();
      QVERIFY(form);
      checkNotPerformed(*form, 1);
      QVERIFY(!LombWaitShown);
      Shot(main.get(), QString("lomb_cannot_start_") + c.what);

      LombStandIn.clear();
      form->Button("sbA")->click();
      QVERIFY2(form->SpectrumValid(), prompt.LastText().c_str());
      LombStandIn = c.program;
      form->Button("sbR")->click();
      checkNotPerformed(*form, 2);
      // The empty chart names the periodogram asked for.
      QVERIFY(form->View()->Chart()->yAxis->label().startsWith("Power Spectral Density"));
      Shot(main.get(), QString("lomb_cannot_start_rerun_") + c.what);
      LombStandIn.clear();
      LombPower = true;
      main->close();
    }
  }

  // An output that cannot be read as a periodogram is said once and never
  // taken as a result: it is deleted, so the next launch runs the program
  // again (and with the real program shows its periodogram). Launched from
  // the main window and rerun from the Lomb window alike.
  void anUnreadableOutputIsNeverReused() {
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    const std::string lf = WriteSineSeries(folder + "/lf.RRI", 0.1);
    const std::string output = LombOutputName;
    const struct {
      const char* what;
      std::string body;
      std::string told;
    } cases[] = {
        {"garbage", "echo garbage > '" + output + "'",
         "Line 1 of the Lomb program's output is not a frequency and a value."},
        {"one_line", "echo '0.1 1.5' > '" + output + "'",
         "The Lomb program's output has fewer than 2 lines."},
        {"no_power", "printf '0.1 0\\n0.2 0\\n' > '" + output + "'",
         "The Lomb periodogram of the selected stretch has no power."},
    };
    TStandInBack standInBack;
    for (const auto& c : cases) {
      const std::string standIn = StandInProgram(folder, c.what, c.body + "\nexit 0");
      platform::ScriptedPrompt prompt;
      platform::ScopedPrompt scoped(prompt);
      auto main = MainWindowOn(folder, lf);
      LombStandIn = standIn;
      main->sbLombClick();
      QCOMPARE(prompt.Messages().size(), std::size_t{1});
      QCOMPARE(prompt.LastText(), c.told);
      QVERIFY(!AnalysisDone[Analysis::Lomb]);
      QVERIFY(!std::filesystem::exists(WorkFile(LombOutputName)));
      auto* form = main->findChild<TLombAnForm*>();
      QVERIFY(form);
      form->Command("sbTD")->trigger();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

      // The real program back: F8 runs it.
      LombStandIn.clear();
      main->sbLombClick();
      QVERIFY(LombRecompute);
      QVERIFY2(AnalysisDone[Analysis::Lomb], prompt.LastText().c_str());
      QCOMPARE(prompt.Messages().size(), std::size_t{1});
      form = main->findChild<TLombAnForm*>();
      QVERIFY(form && form->SpectrumValid());

      // A rerun that leaves such an output: the same, from the window.
      LombStandIn = standIn;
      form->Button("sbA")->click();
      QCOMPARE(prompt.Messages().size(), std::size_t{2});
      QCOMPARE(prompt.LastText(), c.told);
      QVERIFY(!form->SpectrumValid());
      QVERIFY(!std::filesystem::exists(WorkFile(LombOutputName)));
      LombStandIn.clear();
      LombPower = true;
      form->Command("sbTD")->trigger();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      main->sbLombClick();
      QVERIFY(LombRecompute);
      QVERIFY2(AnalysisDone[Analysis::Lomb], prompt.LastText().c_str());
      QCOMPARE(prompt.Messages().size(), std::size_t{2});
      QVERIFY(prompt.Failures().empty());
      main->close();
    }
  }

  // A run that gave no periodogram shows, saves and prints no value. Its
  // empty chart spans the frequencies a run on the stretch shows, in the
  // human and the small-animal edition: a fixed axis its range, an
  // automatic one up to 1 Hz, or to twice the mean Nyquist frequency of
  // faster beats. Save As asks for no file and says why. The report prints
  // no ratio, no CCV, and band lines with their names and ranges only; on A4
  // and Letter.
  void aFailedRunShowsSavesAndPrintsNoValue() {
    QTemporaryDir dir;
    TStandInBack standInBack;
    const std::string fails = StandInProgram(dir.path().toStdString(), "fails", "exit 1");
    const struct {
      char edition;
      double rrMs;     // the series' mean RR interval
      bool automatic;  // frequency axis
      double top;      // Hz, where the axis ends (to 1 %)
    } cases[] = {
        {'a', 1200, true, 1.0},  // 0.83 beats/s: add1 still reaches 1 Hz
        {'a', 800, true, 1.25},  // 1.25 beats/s
        {'a', 800, false, 0.5},  // the human default's fixed range
        {'f', 150, true, 6.9},   // 6.9 beats/s: the short intervals lie closer
        {'f', 150, false, 3.0},  // the small-animal default's
    };
    for (const auto& c : cases) {
      const std::string what = std::string(1, c.edition) + "_" + std::to_string(int(c.rrMs)) +
                               (c.automatic ? "_automatic" : "_fixed");
      Load(WriteSineSeries(dir.filePath("series.RRI").toStdString(), 0.1, c.rrMs), c.edition);
      Slot(Common::Lomb::XAutomatic) = c.automatic ? 1 : 0;
      Slot(Common::Lomb::XMax) = static_cast<int>(std::lround(c.top * 100));
      LombStandIn = fails;
      std::unique_ptr<TLombAnForm> form(NewForm());
      QVERIFY(!form->SpectrumValid());
      const QCPRange empty = form->View()->Chart()->xAxis->range();
      QVERIFY2(empty.lower == 0 && std::abs(empty.upper / c.top - 1) < 0.01,
               (what + ": " + std::to_string(empty.upper)).c_str());
      Shot(Shown(form.get()), QString::fromStdString("lomb_empty_chart_" + what));
      // A run on the same stretch: its last frequency lies within a step.
      LombStandIn.clear();
      form->Button("sbA")->click();
      QVERIFY2(form->SpectrumValid(), prompt_->LastText().c_str());
      const QCPRange shown = form->View()->Chart()->xAxis->range();
      QVERIFY2(shown.lower == 0 && std::abs(shown.upper - empty.upper) <=
                                       (c.automatic ? form->Pass().Spectrum.Df() : 0),
               (what + ": " + std::to_string(shown.upper)).c_str());
      LombPower = true;
    }
    QCOMPARE(prompt_->Messages().size(), std::size(cases));

    Load(std::string(FIXTURE_DIR) + "/../lomb_synthetic.RRI");
    LombStandIn = fails;
    std::unique_ptr<TLombAnForm> form(NewForm());
    QVERIFY(!form->SpectrumValid());
    QCOMPARE(prompt_->LastText(),
             std::string("The Lomb periodogram cannot be computed for the selected stretch."));
    Shot(Shown(form.get()), "lomb_window_failed_run");
    // Save As: no file asked for, none written, and the reason told.
    QTemporaryDir results;
    ResultsFolder = results.path().toStdString();
    form->Command("FileSaveAsItem")->trigger();
    QVERIFY(prompt_->Dialogs().empty());
    QCOMPARE(prompt_->LastText(),
             std::string("There is no Lomb periodogram to save: the last run gave none.\r\n"
                         "Nothing was saved."));
    QVERIFY(prompt_->Messages().back().kind == platform::PromptKind::Warning);
    QVERIFY(std::filesystem::is_empty(ResultsFolder));
    const bool pdf = QProcess::execute("pdftoppm", {"-v"}) >= 0;
    for (int paper : {0, 1}) {
      ReportPaper = paper;
      form->Shell()->NarisiTimeDiagram();
      auto report = form->PrintForm1Click();
      QStringList texts;
      for (const platform::ReportItem& item : report->Items()) {
        if (item.kind != platform::ReportItemKind::Text || item.text.trimmed().isEmpty()) continue;
        texts << item.text;
        for (const char* ratio : {"QRLabel23", "QRLabel11", "QRLabel5", "QRLabel6", "QRLabel7"})
          QVERIFY2(item.name != ratio, qPrintable(item.name + ": " + item.text));
      }
      QStringList memo;
      for (int i = 0; report->Find(QString("QRMemo1_%1").arg(i)); ++i)
        memo << report->Find(QString("QRMemo1_%1").arg(i))->text;
      QCOMPARE(memo, QStringList(
                         {"VLF    0.003 - 0.040", " LF    0.040 - 0.150", " HF    0.150 - 0.400"}));
      QVERIFY(texts.contains("Lomb Periodogram"));
      QVERIFY(texts.contains("Range (Hz)"));
      const QString name = paper == 0 ? "lomb_report_failed_a4" : "lomb_report_failed_letter";
      if (pdf) ReportText(*report, dir.filePath(name + ".pdf"), ShotFolder, name);
    }
    ReportPaper = 0;
  }

  // While the Lomb program runs nothing can start a second run in the same
  // work folder: launched from the main window, its Lomb button and its
  // Lomb item (F8) are disabled; rerun from the Lomb window, the window's
  // Amplitude, Power and its menus are, and a rerun command that reaches the
  // window all the same changes no option and starts no run.
  void theLombCommandIsDisabledWhileARunLasts() {
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    const std::string day = CopyOfADay(folder);
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto main = MainWindowOn(folder, day);
    std::vector<std::string> enabled;
    const auto noteEnabled = [&enabled](const char* what, bool on) {
      if (on) enabled.push_back(what);
    };
    {
      THeldLombRun held([&](pid_t program) {
        noteEnabled("main sbLomb", main->Control("sbLomb")->isEnabled());
        noteEnabled("main Lomb1", main->Command("Lomb1")->isEnabled());
        ::kill(program, SIGCONT);
        return true;
      });
      main->sbLombClick();
      QVERIFY(held.Done());
    }
    auto* form = main->findChild<TLombAnForm*>();
    QVERIFY(form);
    QVERIFY2(form->SpectrumValid(), prompt.LastText().c_str());
    bool triggered = false;
    {
      THeldLombRun held([&](pid_t program) {
        for (const char* button : {"sbA", "sbR"})
          noteEnabled(button, form->Button(button)->isEnabled());
        for (const char* menu : {"Periodogram1", "Analyse1", "File1"})
          noteEnabled(menu, form->Command(menu)->isEnabled());
        noteEnabled("main Lomb1", main->Command("Lomb1")->isEnabled());
        if (!triggered) {
          triggered = true;
          form->Command("Power1")->trigger();
          form->Command("Smoothing1")->trigger();
          noteEnabled("Power1 or Smoothing1", LombPower || LombSmooth);
        }
        ::kill(program, SIGCONT);
        return true;
      });
      form->Button("sbA")->click();
      QVERIFY(held.Done());
    }
    QVERIFY(triggered);
    QVERIFY(form->SpectrumValid());
    QVERIFY(!LombPower && !LombSmooth);
    std::string shown;
    for (const std::string& e : enabled) shown += e + " ";
    QVERIFY2(enabled.empty(), shown.c_str());
    QVERIFY2(prompt.Messages().empty(), prompt.LastText().c_str());
    LombPower = true;
    main->close();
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

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "--second-copy") return RunSecondCopy(argv[2], argv[3]);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  TestLombWindow test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "tst_lombwindow.moc"
