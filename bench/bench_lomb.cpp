// Speed of the Lomb program on a 24-hour recording (about 100,000 beats).
// bench_lomb_scipy.py times the direct sums of scipy on the same series and grid.
// The in-process figures are taken with the FFT plan already made (one
// untimed run first), whatever the order the benchmarks run in; the plan and
// the first touch of memory are paid by BM_Lomb24hProcess, which starts the
// add1 program beside this benchmark the way the Lomb window does.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ProcessCpu.h"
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

// The beat file of DaySeries in a folder of its own, removed at exit.
struct TempFolder {
  std::filesystem::path dir;
  ~TempFolder() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

std::filesystem::path MakeDayFolder() {
  char pattern[] = "/tmp/bench_lomb_XXXXXX";
  if (!::mkdtemp(pattern)) return {};
  const std::filesystem::path dir = pattern;
  const lomb::LombSeries& s = DaySeries();
  std::ofstream beats(dir / "templ.$$$", std::ios::binary);
  for (std::size_t i = 0; i < s.timeMs.size(); ++i)
    beats << static_cast<long long>(s.timeMs[i]) << ' ' << static_cast<long long>(s.rrMs[i])
          << "\r\n";
  return dir;
}

const std::filesystem::path& DayFolder() {
  static const TempFolder folder{MakeDayFolder()};
  return folder.dir;
}

// The options of BM_Lomb24h: power, not smoothed.
std::vector<std::string> Add1Args() { return {"-P", (DayFolder() / "templ.$$$").string()}; }

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// One periodogram, untimed, so that the plan of its length exists.
void Warm() { benchmark::DoNotOptimize(lomb::ComputeLomb(DaySeries(), {true, false}).valid); }

// The periodogram alone, plan made: what scipy is compared with.
void BM_Lomb24h(benchmark::State& state) {
  const lomb::LombSeries& s = DaySeries();
  Warm();
  for (auto _ : state) {
    lomb::LombSpectrum spectrum = lomb::ComputeLomb(s, {true, false});
    benchmark::DoNotOptimize(spectrum.value.data());
  }
  SetCounters(state);
}
BENCHMARK(BM_Lomb24h)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The program's whole work after reading: periodogram, smoothing, output text.
void BM_Lomb24hWithOutputText(benchmark::State& state) {
  const lomb::LombSeries& s = DaySeries();
  Warm();
  for (auto _ : state) {
    std::string text = lomb::FormatLombOutput(lomb::ComputeLomb(s, {true, true}));
    benchmark::DoNotOptimize(text.data());
  }
  SetCounters(state);
}
BENCHMARK(BM_Lomb24hWithOutputText)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The program's work inside this process, plan made: read the beat file,
// compute, write templ.tmp.
void BM_Lomb24hWholeRun(benchmark::State& state) {
  if (DayFolder().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  Warm();
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(DayFolder());
  const std::vector<std::string> args = Add1Args();
  for (auto _ : state) {
    std::string out, err;
    if (lomb::RunAdd1(args, &out, &err) != lomb::kExitOk) state.SkipWithError(err.c_str());
  }
  std::filesystem::current_path(before);
  SetCounters(state);
}
BENCHMARK(BM_Lomb24hWholeRun)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The add1 program as a process of its own, started as the Lomb window starts
// it (working directory the beat file's folder), against the periodogram in
// this process in the same iterations. One untimed run comes first: it leaves
// the planner's wisdom in the user's cache folder, as every run but a
// machine's first finds it. The counter "x_periodogram" is the
// ratio of the medians; the goal is at most 1.3. add1_cpu_ms and
// periodogram_cpu_ms are the medians of their CPU times (user + system, every
// thread of the process).
void BM_Lomb24hProcess(benchmark::State& state) {
  const std::filesystem::path program =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "add1";
  if (DayFolder().empty() || !std::filesystem::exists(program)) {
    state.SkipWithError("no temporary folder or no add1 beside the benchmark");
    return;
  }
  Warm();
  std::vector<std::string> args = Add1Args();
  args.insert(args.begin(), program.string());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, DayFolder().c_str());
  std::vector<double> runs, periodograms, runCpu, periodogramCpu;
  const auto run = [&](rusage* usage) {
    pid_t pid = 0;
    int status = 0;
    return posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
           wait4(pid, &status, 0, usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  rusage usage{};
  if (!run(&usage)) state.SkipWithError("add1 failed");
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!run(&usage)) {
      state.SkipWithError("add1 failed");
      break;
    }
    runs.push_back(Seconds(start));
    runCpu.push_back(bench::CpuSeconds(usage));
    state.SetIterationTime(runs.back());
    state.PauseTiming();
    // The second of two, as in the loop of BM_Lomb24h: the process has just
    // taken the caches.
    double cpu = 0;
    for (int k = 0; k < 2; ++k) {
      cpu = bench::ProcessCpuSeconds();
      start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(lomb::ComputeLomb(DaySeries(), {true, false}).value.data());
    }
    periodograms.push_back(Seconds(start));
    periodogramCpu.push_back(bench::ProcessCpuSeconds() - cpu);
    state.ResumeTiming();
  }
  posix_spawn_file_actions_destroy(&actions);
  if (runs.empty()) return;
  state.counters["periodogram_ms"] = Median(periodograms) * 1e3;
  state.counters["x_periodogram"] = Median(runs) / Median(periodograms);
  state.counters["add1_cpu_ms"] = Median(runCpu) * 1e3;
  state.counters["periodogram_cpu_ms"] = Median(periodogramCpu) * 1e3;
  SetCounters(state);
}
BENCHMARK(BM_Lomb24hProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
