// The one-channel binary and text readers on 24 h at 500 Hz, each against
// one plain read of the same file; and the conversion of one channel of a
// 24-h EDF recording into the sample file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "prep/readers/BinFormat.h"
#include "prep/readers/EdfFormat.h"
#include "prep/readers/ReaderFrame.h"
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

// 24 h of two signals at 500 Hz in one-second records: an ECG-like ramp in
// the first, a slower one in the second (so the channel is picked out of
// each record).
const fs::path& EdfFile() {
  static const fs::path p = [] {
    fs::path f = fs::temp_directory_path() / "bench_readers_24h.edf";
    std::ofstream out(f, std::ios::binary);
    auto field = [&](const std::string& text, std::size_t width) {
      std::string t = text.substr(0, width);
      t.resize(width, ' ');
      out << t;
    };
    constexpr int signals = 2, perRecord = 500;
    const std::int64_t records = kSamples / perRecord;
    field("0", 8);
    field("X X X X", 80);
    field("Startdate 12-MAR-2005 X X X", 80);
    field("12.03.05", 8);
    field("10.30.15", 8);
    field(std::to_string(256 * (signals + 1)), 8);
    field("", 44);
    field(std::to_string(records), 8);
    field("1", 8);
    field(std::to_string(signals), 4);
    for (int s = 0; s < signals; ++s) field(s == 0 ? "ECG" : "Resp", 16);
    for (int s = 0; s < signals; ++s) field("AgAgCl electrode", 80);
    for (int s = 0; s < signals; ++s) field("uV", 8);
    for (int s = 0; s < signals; ++s) field("-3200", 8);
    for (int s = 0; s < signals; ++s) field("3200", 8);
    for (int s = 0; s < signals; ++s) field("-32768", 8);
    for (int s = 0; s < signals; ++s) field("32767", 8);
    for (int s = 0; s < signals; ++s) field("HP:0.1Hz LP:75Hz", 80);
    for (int s = 0; s < signals; ++s) field(std::to_string(perRecord), 8);
    for (int s = 0; s < signals; ++s) field("", 32);
    std::vector<unsigned char> record(2 * perRecord * signals);
    for (std::int64_t r = 0; r < records; ++r) {
      for (int i = 0; i < perRecord; ++i) {
        const std::int64_t n = r * perRecord + i;
        const auto ecg = static_cast<std::int16_t>((n * 37) % 24000 - 12000);
        const auto resp = static_cast<std::int16_t>((n / 7) % 2000 - 1000);
        record[2 * i] = static_cast<unsigned char>(ecg & 0xff);
        record[2 * i + 1] = static_cast<unsigned char>((ecg >> 8) & 0xff);
        record[2 * (perRecord + i)] = static_cast<unsigned char>(resp & 0xff);
        record[2 * (perRecord + i) + 1] = static_cast<unsigned char>((resp >> 8) & 0xff);
      }
      out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
    }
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

void BM_EdfPlainRead(benchmark::State& s) { PlainRead(s, EdfFile()); }

// The conversion the reader window runs: one channel of 24 h into the
// sample file, whole, through its temporary.
void BM_EdfConvertChannel(benchmark::State& state) {
  const fs::path target = fs::temp_directory_path() / "bench_readers_24h.tmp";
  prep::TEdfReader reader;
  std::string error;
  if (!reader.Open(EdfFile(), error)) state.SkipWithError(error.c_str());
  for (auto _ : state) {
    const prep::TConversionResult r = prep::ConvertChannel(reader, 1, {}, target, nullptr);
    if (!r.ok) state.SkipWithError(r.message.c_str());
    benchmark::DoNotOptimize(r.samples);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

}  // namespace

BENCHMARK(BM_EdfPlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EdfConvertChannel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BinPlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BinReader)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TextPlainRead)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TextReader)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
