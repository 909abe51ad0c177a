// The one-channel binary and text readers on 24 h at 500 Hz, each against
// one plain read of the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "prep/readers/BinFormat.h"
#include "prep/readers/TextFormat.h"

namespace {

namespace fs = std::filesystem;
constexpr std::int64_t kSamples = 24LL * 3600 * 500;

const fs::path& BinFile() {
  static const fs::path p = [] {
    fs::path f = fs::temp_directory_path() / "bench_readers_24h.bfd";
    std::ofstream out(f, std::ios::binary);
    std::vector<std::int16_t> block(500);
    for (std::int64_t s = 0; s < kSamples; s += 500) {
      for (int i = 0; i < 500; ++i)
        block[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((s + i) % 2000 - 1000);
      out.write(reinterpret_cast<const char*>(block.data()), 1000);
    }
    return f;
  }();
  return p;
}

const fs::path& TextFile() {
  static const fs::path p = [] {
    fs::path f = fs::temp_directory_path() / "bench_readers_24h.txt";
    std::ofstream out(f, std::ios::binary);
    for (std::int64_t s = 0; s < kSamples; ++s)
      out << s % 500 << '\t' << (s % 2000 - 1000) << "\r\n";
    return f;
  }();
  return p;
}

void PlainRead(benchmark::State& state, const fs::path& file) {
  std::vector<char> buf(1 << 16);
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.string().c_str(), "rb");
    std::size_t total = 0, n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) total += n;
    std::fclose(f);
    benchmark::DoNotOptimize(total);
  }
}

template <typename R>
void Stream(benchmark::State& state, R& reader, const fs::path& file, int channel) {
  std::string error;
  reader.Open(file, error);
  for (auto _ : state) {
    std::int64_t total = 0;
    double sum = 0;
    reader.StreamChannel(
        channel, total, [&](double v) { sum += v; }, error);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_BinPlainRead(benchmark::State& s) { PlainRead(s, BinFile()); }
void BM_BinReader(benchmark::State& s) {
  prep::TBinReader r;
  r.rateHz = 500;
  Stream(s, r, BinFile(), 1);
}
void BM_TextPlainRead(benchmark::State& s) { PlainRead(s, TextFile()); }
void BM_TextReader(benchmark::State& s) {
  prep::TTextReader r;
  r.rateHz = 500;
  Stream(s, r, TextFile(), 2);
}

}  // namespace

BENCHMARK(BM_BinPlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BinReader)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TextPlainRead)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TextReader)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
