// Resampling and the statistics engine on long recordings (up to 1,000,000
// beats). Run by hand: build/rel/bin/bench_stats (or wherever the build puts it).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/core/RRIFile.h"
#include "analysis/core/Resample.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "bench/SyntheticRRI.h"
#include "bench/WholeRecord.h"

using namespace belvaro;

extern char** environ;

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

using bench::PrepareWholeRecord;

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

// The same on one thread: what the statistics cost in processor time.
void BM_CalcAllStatisticsOnePart(benchmark::State& state) {
  LoadSynthetic(1000000, 800);
  PrepareWholeRecord(300, 50);
  for (auto _ : state) {
    CalcAllStatistics(1);
    benchmark::DoNotOptimize(SummaryStats.SDNN[0]);
  }
}
BENCHMARK(BM_CalcAllStatisticsOnePart)->Unit(benchmark::kMillisecond);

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

// A 24-h recording of 100,000 beats (about 864 ms each) as an elapsed-form
// RRI file with a header line, written once per run.
const std::string& DayFile() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() /
                     ("bench_stats_day_" + std::to_string(getpid()) + ".RRI"))
                        .string();
    bench::WriteSyntheticRRI(p, 100000, 820, 90);
    std::atexit([] { std::filesystem::remove(DayFile()); });
    return p;
  }();
  return path;
}

struct ChildRun {
  double seconds = 0;
  long maxRssKB = 0;
};

// Runs a program on the file as a process of its own, so that the figure
// includes what a fresh process pays: mapping and first touch of its memory.
// Argument lists, no shell.
ChildRun RunChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
  return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// A file of two beats: what every process pays whatever it reads (start-up,
// libraries, static data), written once per run.
const std::string& TwoLineFile() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() /
                     ("bench_stats_two_" + std::to_string(getpid()) + ".RRI"))
                        .string();
    std::FILE* f = std::fopen(p.c_str(), "w");
    if (!f || std::fputs("0.00\t820.00\n830.00\t830.00\n", f) < 0 || std::fclose(f) != 0)
      throw std::runtime_error("cannot write " + p);
    std::atexit([] { std::filesystem::remove(TwoLineFile()); });
    return p;
  }();
  return path;
}

// Whole process: open, resample and all statistics of `file`, against `wc -l`
// of the same file (counter x_wc). Peak memory of the process in MB.
void RunOpenResampleStatistics(benchmark::State& state, const std::string& file) {
  // The child (bench_stats_child) lies beside this program.
  const std::string child =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bench_stats_child")
          .string();
  std::vector<double> wc, times;
  long rss = 0;
  for (int i = 0; i < 15; ++i) wc.push_back(RunChild({"wc", "-l", file}).seconds);
  for (auto _ : state) {
    const ChildRun run = RunChild({child, file});
    state.SetIterationTime(run.seconds);
    times.push_back(run.seconds);
    rss = std::max(rss, run.maxRssKB);
  }
  state.counters["wc_ms"] = Median(wc) * 1e3;
  state.counters["x_wc"] = Median(times) / Median(wc);
  state.counters["peak_MB"] = double(rss) / 1024;
}

// A 24-h file.
void BM_OpenResampleStatisticsDay(benchmark::State& state) {
  RunOpenResampleStatistics(state, DayFile());
}
BENCHMARK(BM_OpenResampleStatisticsDay)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

// The fixed cost of the same process.
void BM_OpenResampleStatisticsTwoLines(benchmark::State& state) {
  RunOpenResampleStatistics(state, TwoLineFile());
}
BENCHMARK(BM_OpenResampleStatisticsTwoLines)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
