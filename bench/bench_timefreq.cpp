// The sequential FFT and the results window: a 24-h recording in 5-min
// segments at 50 % (the common case), and the largest run the store takes
// (10,000 segments of 2048 points), computed alone and with the results
// window opened on it. Run by hand; the window is drawn offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>

#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/timefreq/SeqFFT.h"
#include "analysis/timefreq/qt/FFTres.h"
#include "tests/analysis/mainwindow/qt/FakeLauncher.h"

using namespace belvaro;

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_timefreq";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// A resampled series of `seconds` at 0.5 s with beats to match, taken whole.
void Recording(double seconds) {
  ResetVariables();
  SamplingInterval = 0.5;
  const auto samples = static_cast<int32_t>(seconds / SamplingInterval);
  ResampledCount = std::min(samples, MaxBeats + 1);
  for (int32_t i = 0; i < ResampledCount; ++i)
    ResampledRR[static_cast<std::size_t>(i)] = static_cast<float>(
        800 + 40 * std::sin(0.05 * i) + 20 * std::sin(0.7 * i) + 10 * std::sin(0.0003 * i));
  double t = 0;
  int32_t beat = 0;
  while (t < seconds && beat < MaxBeats) {
    const float rr = 800 + 40 * std::sin(0.05 * beat);
    RRIntervals[static_cast<std::size_t>(beat)] = rr;
    BeatTimes[static_cast<std::size_t>(beat)] = static_cast<float>(t);
    t += rr / 1000.0;
    ++beat;
  }
  LastBeatIndex = beat - 1;
  RecordDuration = ResampledCount * SamplingInterval;
  WindowStart = 0;
  WindowEnd = StretchEndTime = RecordDuration;
  ResampledFirstIndex = 0;
  ResampledLastIndex = ResampledCount - 1;
  BandLow = {0.0, 0.003, 0.04, 0.15, 0.4};
  BandHigh = {0.003, 0.04, 0.15, 0.4, 1.0};
  BandEnabled = {true, true, true, true, true};
  MaxSegments = 10000;
  LongTermEdition = true;
  ViewMode = 1;
  CommonPreferenceTable[14] = 3;
  CommonPreferenceTable[15] = 1;
  for (int slot : {206, 210, 281, 282, 222, 226, 234, 236})
    CommonPreferenceTable[static_cast<std::size_t>(slot)] = 1;
}

// 24 h, 300-s segments at 50 %, 512 points: 575 spectra.
void DayInFiveMinuteSegments() {
  Recording(24 * 3600.0);
  SegmentLength = 300;
  SegmentStepPercent = 50;
  FFTPoints = 512;
  SegmentCount = CountSegments(SegmentLength);
}

// 10,000 segments of 1024 s at 4 % (40.96-s steps), 2048 points: 4.8 days
// of samples, within the 1,000,001 the series holds.
void LargestRun() {
  Recording(9999 * 40.96 + 1024 + 1);
  SegmentLength = 1024;
  SegmentStepPercent = 4;
  FFTPoints = 2048;
  SegmentCount = CountSegments(SegmentLength);
}

void BM_DaySpectra(benchmark::State& state) {
  DayInFiveMinuteSegments();
  for (auto _ : state) {
    const TSeqFFTRun run = RunSequentialFFT(ReadSeqFFTSettings());
    KeepSequentialFFTRun(run);
    if (!run.Valid) state.SkipWithError(run.Status.c_str());
    benchmark::DoNotOptimize(TimeFrequencyResults.TotalPower[0]);
  }
  state.counters["segments"] = TimeFrequencyResults.SegmentsDone;
}
BENCHMARK(BM_DaySpectra)->Unit(benchmark::kMillisecond);

void BM_LargestRun(benchmark::State& state) {
  LargestRun();
  for (auto _ : state) {
    const TSeqFFTRun run = RunSequentialFFT(ReadSeqFFTSettings());
    KeepSequentialFFTRun(run);
    if (!run.Valid) state.SkipWithError(run.Status.c_str());
  }
  state.counters["segments"] = TimeFrequencyResults.SegmentsDone;
}
BENCHMARK(BM_LargestRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// Statistics, the whole run, the table and the first paint.
void BM_ResultsWindowLargest(benchmark::State& state) {
  App();
  LargestRun();
  testing::FakeLauncher launcher;
  for (auto _ : state) {
    auto* w = new TFFTresForm(launcher);
    w->resize(1280, 900);
    w->show();
    QApplication::processEvents();
    state.PauseTiming();
    delete w;
    state.ResumeTiming();
  }
  state.counters["segments"] = TimeFrequencyResults.SegmentsDone;
}
BENCHMARK(BM_ResultsWindowLargest)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
