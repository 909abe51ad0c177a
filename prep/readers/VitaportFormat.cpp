/*
 * Reads a single-channel raw recording as Vitaport or Embla, chosen at construction. The public
 * offset, gain, rateHz and bitDivisor must be set before Open, which derives the channel's rate
 * and sample count from the file size. ForEachValue decodes 2-byte words after the offset, and
 * At512Hz brings Vitaport rates to 512 Hz. Preview and streaming stop early when their emit
 * callback returns false.
 */
#include "prep/readers/VitaportFormat.h"

#include <cmath>
#include <optional>

namespace prep {

TReaderCheck TVitaportReader::Check(const fs::path& file) const {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // Any file of at least 8000 bytes passes; its content is not inspected.
  return {!ec && size >= 8000, {}, -1, {}, {}};
}

bool TVitaportReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  channels_.clear();
  std::error_code ec;
  const auto size = static_cast<std::int64_t>(fs::file_size(file, ec));
  if (ec) {
    error = "The file " + file.filename().string() + " cannot be read.";
    return false;
  }
  // Embla offsets count samples, so offset 100 starts at byte 200.
  const std::int64_t start = embla_ ? offset * 2 : offset;
  if (offset < 0 || start >= size) {
    error = "The offset lies beyond the end of the file.";
    return false;
  }
  TReaderChannel ch;
  ch.id = "1";
  const std::int64_t samples = (size - start) / 2;
  if (embla_) {
    ch.rateHz = rateHz;
    ch.sampleCount = samples;
  } else {
    // Every Vitaport output runs at 512 Hz: 256 Hz gains midpoints, 1024 Hz
    // drops every second sample.
    ch.rateHz = 512;
    // 1000 samples at 256 Hz give 1999 (one midpoint between each pair); 1001 samples at 1024 Hz
    // give 501 (indices 0, 2, …, 1000).
    ch.sampleCount = rateHz == 256 ? 2 * samples - 1 : rateHz == 1024 ? (samples + 1) / 2 : samples;
  }
  ch.scale = 1.0 / (embla_ ? 1 : bitDivisor);
  channels_.push_back(ch);
  return true;
}

double TVitaportReader::Scaled(int value) const {
  // Vitaport values are then divided with integer truncation: value 100, gain 1.5 and divisor 16
  // give 150 / 16 = 9.
  const long v = std::lround(value * gain);
  return static_cast<double>(embla_ ? v : v / bitDivisor);
}

bool TVitaportReader::ForEachValue(const std::function<bool(int)>& visit,
                                   std::string& error) const {
  TBlockReader in;
  if (!in.Open(file_) || !in.Seek(embla_ ? offset * 2 : offset)) {
    error = "The file " + file_.filename().string() + " cannot be read.";
    return false;
  }
  unsigned char b[2];
  while (in.Read(b, 2)) {
    // Vitaport words are big-endian and centred: with divisor 1, bytes 0x08 0x00 give 2048 − 2048
    // = 0.
    const int v = embla_ ? static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)))
                         : b[0] * 256 + b[1] - bitDivisor * 2048;
    if (!visit(v)) break;
  }
  return true;
}

namespace {
// The 512 Hz stream of a Vitaport file: midpoints between 256 Hz samples,
// every second sample of 1024 Hz.
template <typename Emit>
auto At512Hz(int rateHz, Emit emit) {
  return [rateHz, emit, k = std::int64_t{0}, previous = 0.0](double v) mutable {
    const std::int64_t i = k++;
    // Dropped samples still call emit, so the callback can stop the read on them too.
    if (rateHz == 1024 && i % 2 == 1) return emit(std::nullopt);
    // (current - previous) div 2 + previous, the division toward zero.
    if (rateHz == 256 && i > 0 && !emit(std::trunc((v - previous) / 2) + previous)) return false;
    previous = v;
    return emit(v);
  };
}
}  // namespace

bool TVitaportReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  preview.assign(1, {});
  auto& p = preview[0];
  const std::size_t want = static_cast<std::size_t>(PreviewLength());
  // Unscaled values in the 12-bit range; the window applies the gain.
  auto to512 = At512Hz(embla_ ? 512 : rateHz, [&](std::optional<double> v) {
    if (v) p.push_back(*v);
    return p.size() < want;
  });
  return ForEachValue([&](int v) { return to512(v); }, error);
}

bool TVitaportReader::StreamChannel(int, std::int64_t& total,
                                    const std::function<void(double)>& sink, std::string& error) {
  // total first holds the count Open derived, so emit stops the read there; it is then replaced
  // with the count actually written.
  total = Channel(1).sampleCount;
  std::int64_t written = 0;
  auto to512 = At512Hz(embla_ ? 512 : rateHz, [&](std::optional<double> v) {
    if (v) {
      sink(*v);
      ++written;
    }
    return written < total;
  });
  const bool ok = ForEachValue([&](int v) { return to512(Scaled(v)); }, error);
  total = written;
  return ok;
}

}  // namespace prep
