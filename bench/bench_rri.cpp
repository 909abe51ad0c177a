// Reading a 1,000,000-beat RRI file, against `wc -l` on the same file (the
// floor any line-by-line reader is measured by). Goal: within 10x of wc -l.
// The counter "x_wc" of BM_ReadRRIFile is the ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/core/RRIFile.h"
#include "analysis/core/Variable.h"
#include "bench/SyntheticRRI.h"

extern char** environ;

namespace {

constexpr int Beats = 1000000;

// Elapsed form with a TAB, as the preparation program and importers write it.
const std::string& BenchFile() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() /
                     ("bench_rri_" + std::to_string(getpid()) + ".RRI"))
                        .string();
    bench::WriteSyntheticRRI(p, Beats, 800, 120);
    std::atexit([] { std::filesystem::remove(BenchFile()); });
    return p;
  }();
  return path;
}

// Runs `wc -l file` (argument list, no shell) and returns its wall time in s.
double TimeWc(const std::string& file) {
  const char* argv[] = {"wc", "-l", file.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "wc", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
    throw std::runtime_error("cannot start wc");
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double>(end - start).count();
}

double MedianWc(const std::string& file) {
  std::vector<double> t;
  for (int i = 0; i < 15; ++i) t.push_back(TimeWc(file));
  std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
  return t[t.size() / 2];
}

void BM_WcLines(benchmark::State& state) {
  const std::string& file = BenchFile();
  for (auto _ : state) state.SetIterationTime(TimeWc(file));
  state.counters["MB"] = double(std::filesystem::file_size(file)) / 1e6;
}
BENCHMARK(BM_WcLines)->UseManualTime()->Unit(benchmark::kMillisecond);

// Arg 1: into a recording kept between reads, as the load does; arg 0: into
// fresh memory each time (the first load of a session, which also pays for
// mapping the pages).
void BM_ReadRRIFile(benchmark::State& state) {
  const std::string& file = BenchFile();
  const bool reuse = state.range(0) == 1;
  const double wc = MedianWc(file);
  std::vector<double> times;
  belvaro::RRIRecording kept;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    belvaro::RRIRecording fresh;
    belvaro::RRIRecording& rec = reuse ? kept : fresh;
    belvaro::FileStatus status = belvaro::ReadRRIFile(file, rec);
    benchmark::DoNotOptimize(rec);
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!status.ok || rec.rrIntervals.size() != std::size_t(Beats))
      state.SkipWithError("file not read whole");
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  state.counters["wc_ms"] = wc * 1e3;
  state.counters["x_wc"] = times[times.size() / 2] / wc;
}
BENCHMARK(BM_ReadRRIFile)
    ->Arg(1)
    ->Arg(0)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Files of a day (145,000 beats, about 2.9 MB), of three days and of
// 1,000,000 beats read into a recording kept between reads, as a reload reads
// them. Args: beats; -1: line by line on the caller's thread, 0: as the reader
// chooses for the file's size. The break-even of reading in parallel: where
// the chunks gain no wall time, they only cost CPU.
void BM_ReadRRIFileBy(benchmark::State& state) {
  const int beats = static_cast<int>(state.range(0));
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("bench_rri_" + std::to_string(beats) + "_" + std::to_string(getpid()) + ".RRI"))
          .string();
  bench::WriteSyntheticRRI(path, beats, 600, 60);
  const int workers = static_cast<int>(state.range(1));
  belvaro::RRIRecording kept;
  for (auto _ : state) {
    if (!belvaro::ReadRRIFile(path, kept, workers, 0).ok) state.SkipWithError("file not read");
    benchmark::DoNotOptimize(kept);
  }
  state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadRRIFileBy)
    ->ArgsProduct({{145000, 435000, 1000000}, {-1, 0}})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Load into the recording (read plus the copy into the fixed arrays).
void BM_LoadRRIFile(benchmark::State& state) {
  belvaro::CurrentFileName = BenchFile();
  for (auto _ : state) benchmark::DoNotOptimize(belvaro::LoadRRIFile());
}
BENCHMARK(BM_LoadRRIFile)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SaveRRIFile(benchmark::State& state) {
  belvaro::CurrentFileName = BenchFile();
  belvaro::LoadRRIFile();
  const std::string out = BenchFile() + ".out";
  for (auto _ : state) benchmark::DoNotOptimize(belvaro::SaveRRIFile(out));
  std::filesystem::remove(out);
}
BENCHMARK(BM_SaveRRIFile)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
