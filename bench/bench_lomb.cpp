// Speed of the Lomb program on a 24-hour recording (about 100,000 beats).
// bench_lomb_scipy.py times the direct sums of scipy on the same series and grid.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "programs/lomb/Lomb.h"

namespace {

// 24 hours of beats around 860 ms with respiratory and slower waves, whole ms,
// as the analysis program writes them. bench_lomb_scipy.py builds the same.
const lomb::LombSeries& DaySeries() {
  static const lomb::LombSeries series = [] {
    lomb::LombSeries s;
    double t = 0;
    for (int i = 0; t < 86400000.0; ++i) {
      const double ts = t / 1000;
      const double rr = 860 + 45 * std::sin(2 * M_PI * 0.25 * ts) +
                        30 * std::sin(2 * M_PI * 0.09 * ts) + 60 * std::sin(2 * M_PI * ts / 5400) +
                        15 * std::sin(0.7 * i);
      t += rr;
      s.timeMs.push_back(std::round(t));
      s.rrMs.push_back(std::round(rr));
    }
    return s;
  }();
  return series;
}

void SetCounters(benchmark::State& state) {
  const lomb::LombSeries& s = DaySeries();
  const double span = (s.timeMs.back() - s.timeMs.front()) / 1000;
  const lomb::LombGrid grid = lomb::ChooseLombGrid(s.timeMs.size(), span);
  state.counters["beats"] = static_cast<double>(s.timeMs.size());
  state.counters["frequencies"] = static_cast<double>(grid.count);
}

// The periodogram alone: what scipy is compared with.
void BM_Lomb24h(benchmark::State& state) {
  const lomb::LombSeries& s = DaySeries();
  for (auto _ : state) {
    lomb::LombSpectrum spectrum = lomb::ComputeLomb(s, {true, false});
    benchmark::DoNotOptimize(spectrum.value.data());
  }
  SetCounters(state);
}
BENCHMARK(BM_Lomb24h)->Unit(benchmark::kMillisecond);

// The program's whole work after reading: periodogram, smoothing, output text.
void BM_Lomb24hWithOutputText(benchmark::State& state) {
  const lomb::LombSeries& s = DaySeries();
  for (auto _ : state) {
    std::string text = lomb::FormatLombOutput(lomb::ComputeLomb(s, {true, true}));
    benchmark::DoNotOptimize(text.data());
  }
  SetCounters(state);
}
BENCHMARK(BM_Lomb24hWithOutputText)->Unit(benchmark::kMillisecond);

// The whole program as the Lomb window starts it: read the beat file, compute,
// write templ.tmp. The goal is at most 1.3 times BM_Lomb24h.
void BM_Lomb24hWholeRun(benchmark::State& state) {
  const lomb::LombSeries& s = DaySeries();
  char pattern[] = "/tmp/bench_lomb_XXXXXX";
  if (!::mkdtemp(pattern)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path dir = pattern;
  {
    std::ofstream beats(dir / "templ.$$$", std::ios::binary);
    for (std::size_t i = 0; i < s.timeMs.size(); ++i)
      beats << static_cast<long long>(s.timeMs[i]) << ' ' << static_cast<long long>(s.rrMs[i])
            << "\r\n";
  }
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // The options of BM_Lomb24h: only reading and writing differ.
  const std::vector<std::string> args = {"-P", (dir / "templ.$$$").string()};
  for (auto _ : state) {
    std::string out, err;
    if (lomb::RunAdd1(args, &out, &err) != lomb::kExitOk) state.SkipWithError(err.c_str());
  }
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
  SetCounters(state);
}
BENCHMARK(BM_Lomb24hWholeRun)->Unit(benchmark::kMillisecond);

}  // namespace
