// The one-channel binary and text readers on 24 h at 500 Hz, each against
// one plain read of the same file; the preview and the conversion of one
// channel of a 24-h EDF recording, in one-second records and in one record
// of the whole day, with the growth of the peak memory; an AcqKnowledge
// recording whose channels run at different rates; and the preview and the
// conversion (envelope and beats) of a day of heart sounds at 500 Hz and at
// 4 kHz, with the growth of the peak memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "prep/readers/AcqFormat.h"
#include "prep/readers/BinFormat.h"
#include "prep/readers/EdfFormat.h"
#include "prep/readers/ReaderFrame.h"
#include "prep/readers/TextFormat.h"
#include "prep/readers/WavFormat.h"
#include "tests/PeakMemory.h"

namespace {

namespace fs = std::filesystem;
// A day at 500 Hz: 24 × 3600 × 500 = 43,200,000 samples, shared by the binary, text and EDF files
// below.
constexpr std::int64_t kSamples = 24LL * 3600 * 500;

// Written once per process on first call through the static's initializer: raw 16-bit samples in
// host byte order with no header, 86.4 MB, repeating a ramp from -1000 to 999 every 2000 samples.
const fs::path& BinFile() {
  static const fs::path p = [] {
    fs::path f = fs::temp_directory_path() / "bench_readers_24h.bfd";
    std::ofstream out(f, std::ios::binary);
    std::vector<std::int16_t> block(500);
    // kSamples is a multiple of 500, so every block written is whole.
    for (std::int64_t s = 0; s < kSamples; s += 500) {
      for (int i = 0; i < 500; ++i)
        block[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((s + i) % 2000 - 1000);
      // 1000 bytes is the 500 samples of the block at 2 bytes each.
      out.write(reinterpret_cast<const char*>(block.data()), 1000);
    }
    return f;
  }();
  return p;
}

// Two tab-separated columns per line with CRLF endings: a counter 0..499 and the same ramp as
// BinFile; BM_TextReader streams channel 2 of it.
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

// An EDF header of `signals` signals of `perRecord` samples per record each.
void WriteEdfHeader(std::ofstream& out, int signals, std::int64_t perRecord, std::int64_t records,
                    std::int64_t recordS) {
  // EDF header fields are fixed-width ASCII, so each text is cut or space-padded to exactly
  // `width` bytes.
  auto field = [&](const std::string& text, std::size_t width) {
    std::string t = text.substr(0, width);
    t.resize(width, ' ');
    out << t;
  };
  field("0", 8);
  field("X X X X", 80);
  field("Startdate 12-MAR-2005 X X X", 80);
  field("12.03.05", 8);
  field("10.30.15", 8);
  // Header size in bytes is 256 plus 256 per signal, e.g. 768 for two signals and 2304 for eight.
  field(std::to_string(256 * (signals + 1)), 8);
  field("", 44);
  field(std::to_string(records), 8);
  field(std::to_string(recordS), 8);
  field(std::to_string(signals), 4);
  for (int s = 0; s < signals; ++s) field(s == 0 ? "ECG" : "Resp", 16);
  for (int s = 0; s < signals; ++s) field("AgAgCl electrode", 80);
  for (int s = 0; s < signals; ++s) field("uV", 8);
  // Physical range -3200..3200 uV against the digital range -32768..32767 on the next lines, for
  // every signal alike.
  for (int s = 0; s < signals; ++s) field("-3200", 8);
  for (int s = 0; s < signals; ++s) field("3200", 8);
  for (int s = 0; s < signals; ++s) field("-32768", 8);
  for (int s = 0; s < signals; ++s) field("32767", 8);
  for (int s = 0; s < signals; ++s) field("HP:0.1Hz LP:75Hz", 80);
  // Every signal has the same samples per record, so all run at 500 Hz whatever the record length.
  for (int s = 0; s < signals; ++s) field(std::to_string(perRecord), 8);
  for (int s = 0; s < signals; ++s) field("", 32);
}

// Sample n of signal s: an ECG-like ramp in the first, slower ones after it.
std::int16_t EdfValue(int s, std::int64_t n) {
  // Signal 0 steps by 37 and wraps in -12000..11999; signal s > 0 holds each value for 7·s samples
  // and wraps in -1000..999; n·37 stays far inside int64 for a day.
  return static_cast<std::int16_t>(s == 0 ? (n * 37) % 24000 - 12000 : (n / (7 * s)) % 2000 - 1000);
}

// 24 h of `signals` signals at 500 Hz, in records of `recordS` seconds.
fs::path WriteEdfDay(const std::string& name, int signals, std::int64_t recordS) {
  fs::path f = fs::temp_directory_path() / name;
  std::ofstream out(f, std::ios::binary);
  // One-second records give 500 samples per record and 86,400 records; 86,400-s records give
  // 43,200,000 samples in a single record.
  const std::int64_t perRecord = 500 * recordS, records = kSamples / perRecord;
  WriteEdfHeader(out, signals, perRecord, records, recordS);
  // Scratch for up to 65536 samples as bytes, so a signal's part of a huge record is written in
  // bounded chunks.
  std::vector<unsigned char> block(2 * 65536);
  // EDF data order: within each record, all samples of signal 0, then all of signal 1, and so on.
  for (std::int64_t r = 0; r < records; ++r)
    for (int s = 0; s < signals; ++s)
      for (std::int64_t i = 0; i < perRecord; i += 65536) {
        // For 43,200,000 samples per record this gives 659 chunks of 65536 and a last one of
        // 11,776; for 500 it gives one chunk of 500.
        const std::int64_t n = std::min<std::int64_t>(65536, perRecord - i);
        for (std::int64_t k = 0; k < n; ++k) {
          const std::int16_t v = EdfValue(s, r * perRecord + i + k);
          // Low byte first, written explicitly so the file is little-endian whatever the host.
          block[static_cast<std::size_t>(2 * k)] = static_cast<unsigned char>(v & 0xff);
          block[static_cast<std::size_t>(2 * k + 1)] = static_cast<unsigned char>((v >> 8) & 0xff);
        }
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(2 * n));
      }
  return f;
}

// 24 h of two signals in one-second records (so the channel is picked out of
// each record).
const fs::path& EdfFile() {
  // Two signals in one-second records: the reader must take signal 0's 500 samples out of each
  // 2000-byte record.
  static const fs::path p = WriteEdfDay("bench_readers_24h.edf", 2, 1);
  return p;
}

// 24 h of eight signals in one record of 86,400 s (691 MB).
const fs::path& EdfLongRecordFile() {
  // 8 signals × 43,200,000 samples × 2 bytes = 691.2 MB of data after a 2304-byte header.
  static const fs::path p = WriteEdfDay("bench_readers_24h_one_record.edf", 8, 86400);
  return p;
}

// 4 h of an AcqKnowledge file (version 3.8: rate dividers) with an ECG at
// 500 Hz and two channels at a half and a quarter of it.
const fs::path& AcqFile() {
  // `put` appends each value's bytes in host order; the header, three channel headers and a
  // trailing block are assembled in `b` before anything is written.
  static const fs::path p = [] {
    fs::path f = fs::temp_directory_path() / "bench_readers_4h.acq";
    std::string b;
    auto put = [&b](auto v) { b.append(reinterpret_cast<const char*>(&v), sizeof v); };
    constexpr std::int32_t headerLength = 256, channelLength = 260;
    // Four hours at 2 ms per tick: 7,200,000 ticks; channels with dividers 1, 2 and 4 hold 7.2,
    // 3.6 and 1.8 million samples.
    constexpr std::int64_t ticks = 4LL * 3600 * 500;
    const int dividers[] = {1, 2, 4};
    put(std::int16_t{0});
    put(std::int32_t{38});
    put(headerLength);
    put(std::int16_t{3});
    put(std::int32_t{0});
    put(2.0);  // ms
    // Zero-pads the header to headerLength so the channel headers start at byte 256.
    b.resize(headerLength, '\0');
    for (int c = 0; c < 3; ++c) {
      // Each channel header is channelLength bytes from `start`: its divider is placed at offset
      // 250 and the rest zero-padded to 260.
      const std::size_t start = b.size();
      put(channelLength);
      put(static_cast<std::int16_t>(c + 1));
      b.append(40 + 6, '\0');
      put(0.0);
      put(100.0);
      b.append(20, '\0');
      put(static_cast<std::int32_t>(ticks / dividers[c]));
      put(0.5);
      put(0.0);
      b.resize(start + 250, '\0');
      put(static_cast<std::int16_t>(dividers[c]));
      b.resize(start + channelLength, '\0');
    }
    put(std::int16_t{4});
    put(std::int16_t{0});
    for (int c = 0; c < 3; ++c) {
      put(std::int16_t{2});
      put(std::int16_t{2});
    }
    std::ofstream out(f, std::ios::binary);
    // The header goes out first; `b` is then reused as the buffer for the sample data.
    out << b;
    b.clear();
    // Samples are interleaved per tick: a channel contributes only on ticks divisible by its
    // divider, so ticks 0, 1, 2, 3 carry 3, 1, 2, 1 samples, 7 per 4 ticks, 12.6 million in all.
    for (std::int64_t t = 0; t < ticks; ++t) {
      for (int c = 0; c < 3; ++c)
        if (t % dividers[c] == 0) put(EdfValue(c, t / dividers[c]));
      // Flushing at 1 MiB keeps the buffer bounded instead of holding all 25.2 MB.
      if (b.size() >= (1 << 20)) {
        out << b;
        b.clear();
      }
    }
    out << b;
    return f;
  }();
  return p;
}

// 24 h of heart sounds at `rateHz`: a 60-Hz burst of 50 ms every 0.8 s.
fs::path WriteWavDay(const std::string& name, int rateHz) {
  fs::path f = fs::temp_directory_path() / name;
  std::ofstream out(f, std::ios::binary);
  const std::int64_t samples = 24LL * 3600 * rateHz;
  const auto u32 = [&out](std::uint32_t v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                       char(v >> 24)};
    out.write(b, 4);
  };
  const auto u16 = [&out](std::uint16_t v) {
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    out.write(b, 2);
  };
  out.write("RIFF", 4);
  // RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
  u32(static_cast<std::uint32_t>(36 + 2 * samples));
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<std::uint32_t>(rateHz));
  u32(static_cast<std::uint32_t>(2 * rateHz));
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(static_cast<std::uint32_t>(2 * samples));
  // Integer arithmetic: a period of 400 samples and a burst of 25 at 500 Hz, 3200 and 200 at 4000
  // Hz.
  const std::int64_t period = rateHz * 8 / 10, burst = rateHz / 20;
  // One period of output: a 60-Hz sine burst of amplitude 16000 followed by silence, repeated for
  // the whole day.
  std::vector<std::int16_t> beat(static_cast<std::size_t>(period), 0);
  for (std::int64_t i = 0; i < burst; ++i)
    beat[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
        std::lround(16000 * std::sin(2 * std::numbers::pi * 60.0 * i / rateHz)));
  // 43,200,000 / 400 and 345,600,000 / 3200 are both 108,000, so no period is cut here, though the
  // min would shorten the last one.
  for (std::int64_t s = 0; s < samples; s += period)
    out.write(reinterpret_cast<const char*>(beat.data()),
              std::streamsize(2 * std::min(period, samples - s)));
  return f;
}

const fs::path& Wav500File() {
  static const fs::path p = WriteWavDay("bench_readers_24h_500.wav", 500);
  return p;
}

const fs::path& Wav4000File() {
  static const fs::path p = WriteWavDay("bench_readers_24h_4000.wav", 4000);
  return p;
}

// Baseline for each reader: opens the file anew each iteration and reads it whole in 64 KiB
// chunks, keeping only the byte count so the reads are not optimized away.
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

// The reader is opened once outside the timed loop; each iteration streams the whole channel
// through a callback that sums the values.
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

// The peak memory's growth over the state's iterations, in MB.
class PeakCounter {
 public:
  // Writing "5" to /proc/self/clear_refs resets the process's peak RSS on Linux; resets_ is
  // declared first, so the reset happens before VmRSS is read as the baseline.
  PeakCounter()
      : resets_(static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5")),
        before_(test_support::StatusKb("VmRSS:")) {}
  // Without a successful reset VmHWM could still hold an earlier benchmark's peak, so no counter
  // is reported; kB are divided by 1024 for MB.
  void Report(benchmark::State& state) const {
    if (resets_)
      state.counters["peak_MB"] =
          static_cast<double>(test_support::StatusKb("VmHWM:") - before_) / 1024;
  }

 private:
  bool resets_;
  long before_;
};

// The preview the reader window reads when it opens.
template <typename R>
void Preview(benchmark::State& state, R& reader, const fs::path& file) {
  // The counter is built after Open, so the memory Open keeps resident is in the baseline and only
  // the previews' growth is reported.
  std::string error;
  if (!reader.Open(file, error)) state.SkipWithError(error.c_str());
  const PeakCounter peak;
  for (auto _ : state) {
    std::vector<std::vector<double>> preview;
    if (!reader.ReadPreview(preview, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(preview.data());
  }
  peak.Report(state);
}

// The conversion the reader window runs: one channel into the sample file,
// whole, through its temporary.
template <typename R>
void Convert(benchmark::State& state, R& reader, const fs::path& file, int channel) {
  // Every iteration converts into the same target, overwriting the previous one; it is removed
  // after the loop.
  const fs::path target = fs::temp_directory_path() / "bench_readers.tmp";
  std::string error;
  if (!reader.Open(file, error)) state.SkipWithError(error.c_str());
  const PeakCounter peak;
  std::int64_t samples = 0;
  for (auto _ : state) {
    const prep::TConversionResult r = prep::ConvertChannel(reader, channel, {}, target, nullptr);
    if (!r.ok) state.SkipWithError(r.message.c_str());
    // Samples summed over all iterations, so items per second reflect every conversion.
    samples += r.samples;
  }
  peak.Report(state);
  state.SetItemsProcessed(samples);
  fs::remove(target);
}

void BM_EdfPreview(benchmark::State& s) {
  prep::TEdfReader r;
  Preview(s, r, EdfFile());
}
void BM_EdfConvertChannel(benchmark::State& s) {
  prep::TEdfReader r;
  Convert(s, r, EdfFile(), 1);
}
void BM_EdfOneRecordPlainRead(benchmark::State& s) { PlainRead(s, EdfLongRecordFile()); }
void BM_EdfOneRecordPreview(benchmark::State& s) {
  prep::TEdfReader r;
  Preview(s, r, EdfLongRecordFile());
}
void BM_EdfOneRecordConvertChannel(benchmark::State& s) {
  prep::TEdfReader r;
  Convert(s, r, EdfLongRecordFile(), 2);
}
void BM_AcqPreview(benchmark::State& s) {
  prep::TAcqReader r;
  Preview(s, r, AcqFile());
}
void BM_AcqConvertChannel(benchmark::State& s) {
  prep::TAcqReader r;
  Convert(s, r, AcqFile(), 1);
}

// The WAV window's preview, and its conversion into the envelope and the
// beat list.
void WavPreview(benchmark::State& state, const fs::path& file) {
  prep::TWavHeader header;
  // A nonzero return from ReadWavHeader marks the header as refused and skips the benchmark.
  if (prep::ReadWavHeader(file, header) != 0) state.SkipWithError("WAV header refused");
  const PeakCounter peak;
  for (auto _ : state) {
    prep::TWavPreview preview;
    std::string error;
    if (!prep::ReadWavPreview(file, header, {}, preview, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(preview.envelope.data());
  }
  peak.Report(state);
}

void WavConvert(benchmark::State& state, const fs::path& file) {
  const fs::path samples = fs::temp_directory_path() / "bench_readers_wav.tmp";
  const fs::path beats = fs::temp_directory_path() / "bench_readers_wav_beats.tmp";
  prep::TWavHeader header;
  if (prep::ReadWavHeader(file, header) != 0) state.SkipWithError("WAV header refused");
  const PeakCounter peak;
  std::int64_t envelope = 0;
  for (auto _ : state) {
    // Envelope samples are the item count here, since the envelope is what each conversion
    // produces for its input.
    const prep::TWavConversion r = prep::ConvertWav(file, header, {}, samples, beats, {});
    if (!r.ok) state.SkipWithError(r.message.c_str());
    envelope += r.envelopeSamples;
  }
  peak.Report(state);
  state.SetItemsProcessed(envelope);
  fs::remove(samples);
  fs::remove(beats);
}

void BM_Wav500PlainRead(benchmark::State& s) { PlainRead(s, Wav500File()); }
void BM_Wav500Preview(benchmark::State& s) { WavPreview(s, Wav500File()); }
void BM_Wav500Convert(benchmark::State& s) { WavConvert(s, Wav500File()); }
void BM_Wav4000PlainRead(benchmark::State& s) { PlainRead(s, Wav4000File()); }
void BM_Wav4000Convert(benchmark::State& s) { WavConvert(s, Wav4000File()); }

}  // namespace

// Wall time is the reported time, while the CPU time covers every thread of the process; iteration
// counts are fixed rather than chosen by the library.
BENCHMARK(BM_EdfPlainRead)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_EdfPreview)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(20);
BENCHMARK(BM_EdfConvertChannel)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_EdfOneRecordPlainRead)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_EdfOneRecordPreview)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_EdfOneRecordConvertChannel)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_AcqPreview)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(20);
BENCHMARK(BM_AcqConvertChannel)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_Wav500PlainRead)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_Wav500Preview)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(20);
BENCHMARK(BM_Wav500Convert)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_Wav4000PlainRead)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_Wav4000Convert)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_BinPlainRead)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_BinReader)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
// One iteration only for the text reader and its plain read, the largest of the day files.
BENCHMARK(BM_TextPlainRead)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1);
BENCHMARK(BM_TextReader)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1);
// Defines main, which runs the benchmarks registered above.
BENCHMARK_MAIN();
