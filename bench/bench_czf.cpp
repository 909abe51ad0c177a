// The CZF variogram (N beats x L lags multiply-adds, the slowest step of the
// CZF window) on long recordings. Run by hand: build/rel/bin/bench_czf.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/spectral/CZFVariogram.h"

using namespace belvaro;

namespace {

void Variogram(benchmark::State& state) {
  const auto beats = static_cast<int32_t>(state.range(0));
  std::mt19937 random(12345);
  std::normal_distribution<double> noise(0, 25);
  std::vector<float> rr(static_cast<std::size_t>(beats));
  double sum = 0;
  for (int32_t i = 0; i < beats; ++i) {
    rr[static_cast<std::size_t>(i)] =
        static_cast<float>(800 * (1 + 0.08 * std::sin(i / 90.0)) + noise(random));
    sum += rr[static_cast<std::size_t>(i)];
  }
  const double mean = sum / beats;
  for (auto _ : state) {
    const TCZFVariogram v = ComputeCZFVariogram(rr.data(), beats, mean, 0.5);
    benchmark::DoNotOptimize(v.CZFVariogram.data());
  }
  state.SetItemsProcessed(state.iterations() * beats);
}

}  // namespace

// A 24-hour recording (about 100,000 beats) and the full beat store.
BENCHMARK(Variogram)->Arg(2000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
