// Resampling and the statistics engine on long recordings (up to 1,000,000
// beats). Run by hand: build/rel/bin/bench_stats (or wherever the build puts it).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analysis/core/Resample.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"

using namespace belvaro;

namespace {

// A synthetic RR series around meanRR: slow and respiratory-like waves plus
// noise, beat times built as the RRI reader builds them.
void LoadSynthetic(int beats, double meanRR) {
  ResetVariables();
  std::mt19937 random(12345);
  std::normal_distribution<double> noise(0, 0.03 * meanRR);
  LastBeatIndex = beats - 1;
  BeatTimes[0] = 0;
  for (int i = 0; i < beats; ++i) {
    const double rr =
        meanRR * (1 + 0.08 * std::sin(i / 90.0) + 0.04 * std::sin(i / 4.0)) + noise(random);
    RRIntervals[i] = static_cast<float>(std::round(rr * 100) / 100);
    if (i > 0)
      BeatTimes[i] = static_cast<float>(double(BeatTimes[i - 1]) + double(RRIntervals[i]) / 1000);
  }
}

void PrepareWholeRecord(int segmentLength, int stepPercent) {
  SamplingInterval = 0.5;
  RecordDuration = BeatTimes[LastBeatIndex];
  WindowStart = 0;
  WindowEnd = RecordDuration;
  LongTermEdition = true;
  SegmentLength = segmentLength;
  SegmentStepPercent = stepPercent;
  MaxSegments = 10000;
  SegmentCount = CountSegments(SegmentLength);
}

// 1,000,000 beats at 480 ms: the whole series fits the resampled array
// (about 960,000 samples at 0.5 s).
void BM_ResampleRR(benchmark::State& state) {
  LoadSynthetic(static_cast<int>(state.range(0)), 480);
  for (auto _ : state) {
    const TResampleStatus status = ResampleRR(0.5);
    benchmark::DoNotOptimize(status.Complete);
  }
  state.counters["beats"] = static_cast<double>(state.range(0));
  state.counters["samples"] = ResampledCount;
}
BENCHMARK(BM_ResampleRR)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// 1,000,000 beats at 800 ms (about 9 days): the resampled array fills up at
// 1,000,001 samples and the series is cut there.
void BM_ResampleRRToCapacity(benchmark::State& state) {
  LoadSynthetic(1000000, 800);
  for (auto _ : state) {
    const TResampleStatus status = ResampleRR(0.5);
    benchmark::DoNotOptimize(status.Complete);
  }
  state.counters["samples"] = ResampledCount;
}
BENCHMARK(BM_ResampleRRToCapacity)->Unit(benchmark::kMillisecond);

// Whole record, 300-s segments with a 50 % step, long-term edition (Poincaré
// descriptors per segment).
void BM_CalcAllStatistics(benchmark::State& state) {
  LoadSynthetic(static_cast<int>(state.range(0)), 800);
  PrepareWholeRecord(300, 50);
  for (auto _ : state) {
    CalcAllStatistics();
    benchmark::DoNotOptimize(SummaryStats.SDNN[0]);
  }
  state.counters["beats"] = static_cast<double>(state.range(0));
  state.counters["segments"] = SegmentCount;
}
BENCHMARK(BM_CalcAllStatistics)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// The cost follows the beats, not the number of segments: 180-s segments
// give about 8,900 segments instead of 5,300.
void BM_CalcAllStatisticsShortSegments(benchmark::State& state) {
  LoadSynthetic(1000000, 800);
  PrepareWholeRecord(180, 50);
  for (auto _ : state) {
    CalcAllStatistics();
    benchmark::DoNotOptimize(SummaryStats.SDNN[0]);
  }
  state.counters["segments"] = SegmentCount;
}
BENCHMARK(BM_CalcAllStatisticsShortSegments)->Unit(benchmark::kMillisecond);

}  // namespace
