// Main window on a 1,000,000-beat recording: open (read, resample, draw),
// paging, zoom and the cursor. Run by hand; the window is drawn offscreen.
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "platform/Prompt.h"
#include "platform/Registry.h"

namespace fs = std::filesystem;
using namespace belvaro;

namespace {

// Exactly one QApplication is made, on first call, and never deleted. argc and argv are static
// because QApplication keeps references to them. The offscreen platform is set before construction
// so no display is needed.
QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_mainwin";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// 1,000,000 beats at about 125 bpm (5.5 days), written once: the resampled
// series (0.5 s) stays just within its 1,000,000 samples.
const std::string& LongFile() {
  // The file lives in the temp folder and is written only if it does not exist yet, so later runs
  // reuse it as found.
  static const std::string path = [] {
    const fs::path file = fs::temp_directory_path() / "bench_mainwin_1M_480.RRI";
    if (!fs::exists(file)) {
      std::ofstream out(file, std::ios::binary);
      // The fixed seed gives the same series whenever the file is written.
      std::mt19937 rng(7);
      std::normal_distribution<double> noise(0, 10);
      double t = 0;
      for (int i = 0; i < 1000000; ++i) {
        // RR is about 480 ms with a swing of 30 ms and noise of 10 ms. One million beats of about
        // 480 ms make roughly 480,000 s, or about 5.5 days.
        const double rr = 480 + 30 * std::sin(i / 40.0) + noise(rng);
        t += rr;
        char line[64];
        std::snprintf(line, sizeof line, "%.2f\t%.2f\r\n", t, rr);
        out << line;
      }
    }
    return file.string();
  }();
  return path;
}

// Members are destroyed in reverse order: the form first, then scoped, then prompt. Declaring
// prompt first keeps it alive longer than scoped, which is built from it.
struct Window {
  platform::ScriptedPrompt prompt;
  std::unique_ptr<platform::ScopedPrompt> scoped;
  std::unique_ptr<TMainForm> form;
  Window() {
    // The QApplication must exist before any widget is made.
    App();
    scoped = std::make_unique<platform::ScopedPrompt>(prompt);
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    ResetVariables();
    TStartupInput input;
    input.Edition = 'b';
    input.ExecutableFolder = folder;
    input.ShippedDefaultsFolder = folder;
    input.PerUserFolder = (fs::temp_directory_path() / "bench_mainwin_user").string();
    input.FileVersion = "1.0.0";
    form = std::make_unique<TMainForm>(input, std::make_unique<platform::MemoryRegistry>());
    form->show();
    form->setWindowState(Qt::WindowNoState);
    // A fixed, unmaximized size keeps drawing costs comparable between runs.
    form->resize(1280, 800);
    QApplication::processEvents();
    // The recording is opened once here, so every benchmark starts with it loaded.
    CurrentFileName = LongFile();
    InputKind = 1;
    form->FileNalozi();
    QApplication::processEvents();
  }
};

// All benchmarks share this one window. Zoom or page state left by one carries into the next,
// which is why several of them unzoom first.
Window& Loaded() {
  static Window w;
  return w;
}

void BM_OpenResampleDraw(benchmark::State& state) {
  Window& w = Loaded();
  for (auto _ : state) {
    CurrentFileName = LongFile();
    // Each iteration reloads the whole file: read, resample and draw.
    w.form->FileNalozi();
  }
  state.counters["beats"] = LastBeatIndex + 1;
  state.counters["samples"] = ResampledCount;
}
BENCHMARK(BM_OpenResampleDraw)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_WholeRecordRedraw(benchmark::State& state) {
  Window& w = Loaded();
  w.form->Unzoom1Click();
  for (auto _ : state) w.form->Chart1()->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_WholeRecordRedraw)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_NextPage(benchmark::State& state) {
  Window& w = Loaded();
  w.form->Unzoom1Click();
  w.form->Activate1Click();
  for (auto _ : state) {
    // Wraps back to the first page after the last one, so Next1Click always has a page to move to.
    if (w.form->Paging().Page >= w.form->Paging().PageCount()) w.form->First1Click();
    w.form->Next1Click();
  }
  // Leaves the whole record shown for the benchmarks that follow.
  w.form->Unzoom1Click();
}
BENCHMARK(BM_NextPage)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ZoomDialogRangeAndUnzoom(benchmark::State& state) {
  Window& w = Loaded();
  for (auto _ : state) {
    // Each iteration zooms to the 3600 to 7200 range, redraws, then unzooms, so every pass starts
    // from the whole record.
    ApplyZoomDialog(3600, 7200);
    w.form->Series1AfterDrawValues();
    w.form->Unzoom1Click();
  }
}
BENCHMARK(BM_ZoomDialogRangeAndUnzoom)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_CursorMove(benchmark::State& state) {
  Window& w = Loaded();
  w.form->Unzoom1Click();
  QCustomPlot* chart = w.form->Chart1();
  const QRect r = chart->axisRect()->rect();
  int x = r.left() + 1;
  for (auto _ : state) {
    w.form->Chart1MouseMove(QPoint(x, r.center().y()));
    // The cursor steps 7 pixels right and wraps to just inside the left edge once it would pass
    // the right edge.
    x = x + 7 > r.right() ? r.left() + 1 : x + 7;
  }
}
BENCHMARK(BM_CursorMove)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
