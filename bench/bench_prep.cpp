// Filtering and R-wave detection of a 24-hour, 500 Hz, one-channel recording
// (43.2 million samples), against the time it takes just to read the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <vector>

#include "prep/core/DetectionRun.h"
#include "prep/detect/IIRFILDelf.h"
#include "prep/detect/RWaveDetector.h"
#include "prep/handover/HandOverFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr double kRate = 500;
constexpr std::size_t kSamples = 24 * 3600 * 500;

// A synthetic ECG: QRS complexes of varying RR with a T wave, baseline wander
// and noise, in the 12-bit range the readers produce.
const fs::path& Recording() {
  static const fs::path path = [] {
    const fs::path dir = fs::temp_directory_path() / "bench_prep";
    fs::create_directories(dir);
    const fs::path p = dir / "Temp4.tmp";
    std::vector<std::int16_t> x(kSamples);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0, 8);
    std::uniform_real_distribution<double> rr(0.7, 1.0);
    double nextBeat = 0.5;
    double beat = -10;
    for (std::size_t i = 0; i < kSamples; ++i) {
      const double t = i / kRate;
      if (t >= nextBeat) {
        beat = nextBeat;
        nextBeat += rr(rng);
      }
      const double d = t - beat;
      const double qrs = 900 * std::exp(-d * d / (2 * 0.012 * 0.012));
      const double tw = 150 * std::exp(-(d - 0.3) * (d - 0.3) / (2 * 0.04 * 0.04));
      const double wander = 100 * std::sin(2 * std::numbers::pi * 0.2 * t);
      x[i] = static_cast<std::int16_t>(std::nearbyint(qrs + tw + wander + noise(rng)));
    }
    std::string error;
    if (!prep::WriteSampleFile(p, x, kRate, error)) std::abort();
    return p;
  }();
  return path;
}

void BM_ReadSampleFile(benchmark::State& state) {
  const auto& path = Recording();
  std::vector<std::int16_t> block(65536);
  for (auto _ : state) {
    prep::SampleFileReader reader;
    std::string error;
    reader.Open(path, error);
    long long sum = 0;
    for (std::size_t got; (got = reader.Read(block)) > 0;)
      for (std::size_t i = 0; i < got; ++i) sum += block[i];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

// The same read with the file's pages dropped from the page cache first, as
// after a conversion of a recording larger than memory or on a fresh start.
void DropFromCache(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

void BM_ReadSampleFileCold(benchmark::State& state) {
  const auto& path = Recording();
  std::vector<std::int16_t> block(65536);
  for (auto _ : state) {
    state.PauseTiming();
    DropFromCache(path);
    state.ResumeTiming();
    prep::SampleFileReader reader;
    std::string error;
    reader.Open(path, error);
    long long sum = 0;
    for (std::size_t got; (got = reader.Read(block)) > 0;)
      for (std::size_t i = 0; i < got; ++i) sum += block[i];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_FilterTempFile(benchmark::State& state) {
  const auto& path = Recording();
  const fs::path out = path.parent_path() / "Temp1.tmp";
  for (auto _ : state) {
    auto st = prep::FilterTempFile(prep::FilterType::BandPass, 0, 0.5, 40, path, out, 500);
    if (!st.Filtered) state.SkipWithError(st.Message.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_Data2RR(benchmark::State& state) {
  const auto& path = Recording();
  const fs::path ecg = path.parent_path() / "Temp1.tmp";
  prep::FilterTempFile(prep::FilterType::BandPass, 0, 0.5, 40, path, ecg, 500);
  prep::DetectionOptions opt;
  opt.settings = prep::DefaultStandardDetector(false);
  std::size_t lines = 0;
  for (auto _ : state) {
    auto r = prep::Data2RR(ecg, path.parent_path() / "Temp.tmp", opt);
    if (!r.ok) state.SkipWithError(r.message.c_str());
    lines = r.lines;
  }
  state.counters["beats"] = static_cast<double>(lines);
  state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_FilterAndDetect(benchmark::State& state) {
  const auto& path = Recording();
  const fs::path ecg = path.parent_path() / "Temp1.tmp";
  prep::DetectionOptions opt;
  opt.settings = prep::DefaultStandardDetector(false);
  for (auto _ : state) {
    prep::FilterTempFile(prep::FilterType::BandPass, 0, 0.5, 40, path, ecg, 500);
    auto r = prep::Data2RR(ecg, path.parent_path() / "Temp.tmp", opt);
    benchmark::DoNotOptimize(r.lines);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

// The run as the program makes it: the sample file is moved aside as the work
// copy, filtered into a file of its own name and the work copy deleted, then
// the detector reads the result. The benchmarks above write over the files of
// their previous iteration, which the program never does: the file system
// then starts writing the replaced file's successor out at the rename.
void BM_FilterSampleFileAndDetect(benchmark::State& state) {
  const auto& path = Recording();
  const fs::path dir = path.parent_path() / "run";
  fs::create_directories(dir);
  const fs::path sample = prep::ECGTempFile(dir);
  prep::DetectionOptions opt;
  opt.settings = prep::DefaultStandardDetector(false);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(sample);
    fs::create_hard_link(path, sample);  // the recording stays as it is
    state.ResumeTiming();
    auto st = prep::FilterSampleFile(dir, 0.5, 40, 500);
    if (!st.Filtered) state.SkipWithError(st.Message.c_str());
    auto r = prep::Data2RR(sample, prep::RRTempFile(dir), opt);
    benchmark::DoNotOptimize(r.lines);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

BENCHMARK(BM_ReadSampleFile)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ReadSampleFileCold)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_FilterTempFile)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_Data2RR)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_FilterAndDetect)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_FilterSampleFileAndDetect)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
