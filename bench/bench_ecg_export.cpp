// The ECG text export of a 24-hour, 500 Hz recording (43.2 million lines),
// against writing as many bytes without formatting them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "prep/core/ECGTextExport.h"
#include "prep/handover/HandOverFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSamples = 24 * 3600 * 500;

const fs::path& Folder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / "bench_ecg_export";
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Samples of a few hundred units around a wandering baseline, with the
// trailer of 500 Hz.
const fs::path& Recording() {
  static const fs::path path = [] {
    const fs::path p = Folder() / "Temp1.tmp";
    std::vector<std::int16_t> x(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i)
      x[i] = static_cast<std::int16_t>(static_cast<int>((i * 37) % 1400) - 300);
    std::string error;
    if (!prep::WriteSampleFile(p, x, 500, error)) std::abort();
    return p;
  }();
  return path;
}

std::uintmax_t exportedBytes = 0;

void BM_ExportECGText(benchmark::State& state) {
  const fs::path target = Folder() / "ecg.TXT";
  for (auto _ : state) {
    std::string error;
    if (!prep::ExportECGText(Recording(), target, 1.0, error)) state.SkipWithError(error.c_str());
  }
  exportedBytes = fs::file_size(target);
  fs::remove(target);
  state.SetItemsProcessed(state.iterations() * kSamples);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(exportedBytes));
}

// The same number of bytes, written in the same blocks through the same
// whole-or-nothing writer.
void BM_WriteSameBytes(benchmark::State& state) {
  if (exportedBytes == 0) {
    state.SkipWithError("run BM_ExportECGText first");
    return;
  }
  const fs::path target = Folder() / "bytes.TXT";
  const std::string block(65536 * 12, '7');
  for (auto _ : state) {
    platform::AtomicFileWriter out;
    std::string error;
    out.Open(target, &error);
    for (std::uintmax_t left = exportedBytes; left > 0;) {
      const auto n = static_cast<std::size_t>(std::min<std::uintmax_t>(left, block.size()));
      out.Write(std::string_view(block.data(), n));
      left -= n;
    }
    if (!out.Commit(&error)) state.SkipWithError(error.c_str());
  }
  fs::remove(target);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(exportedBytes));
}

BENCHMARK(BM_ExportECGText)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WriteSameBytes)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
