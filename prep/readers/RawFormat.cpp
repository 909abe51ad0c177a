/*
 * Reads recordings of interleaved 16-bit little-endian samples whose header size, channel count
 * and rate come from the public fields, not from the file. Check accepts files of at least 8000
 * bytes that do not start with one of the identifier words. Open must run before the other
 * methods, since it builds the channel table from the file size and sets every preview peak to
 * 2048. ReadPreview replaces those peaks with each channel's largest magnitude, which Scale turns
 * into a symmetric axis, and StreamChannel reads the same frames again and hands one column to the
 * sink.
 */
#include "prep/readers/RawFormat.h"

#include <algorithm>
#include <cmath>

namespace prep {

namespace {
// Builds a signed sample from two bytes, low byte first: bytes 0x34, 0x12 give 0x1234, and bytes
// 0xFF, 0xFF give 0xFFFF, which the int16 cast turns into -1.
std::int16_t Word(const unsigned char* b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
}
}  // namespace

bool HasPonemahIdentifier(const fs::path& file) {
  const std::string s = ReadFileStart(file, 4);
  if (s.size() < 4) return false;
  std::uint32_t w = 0;
  // Bytes 3 down to 0 are shifted in, so byte 0 ends up lowest and the first four bytes are read
  // as one little-endian 32-bit word.
  for (int i = 3; i >= 0; --i)
    w = (w << 8) | static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
  return w == 0xAA5555A5u || w == 0x51AAAA55u || w == 0xAA5555AAu;
}

TReaderCheck TRawReader::Check(const fs::path& file) const {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // A file that cannot be sized, holds under 8000 bytes or starts with an identifier word is
  // refused; the other fields keep their defaults, so boxKind -1 names the handler's own kind.
  return {!ec && size >= 8000 && !HasPonemahIdentifier(file), {}, -1, {}, {}};
}

bool TRawReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  channels_.clear();
  peak_.clear();
  std::error_code ec;
  const auto size = static_cast<std::int64_t>(fs::file_size(file, ec));
  if (ec) {
    error = "The file " + file.filename().string() + " cannot be read.";
    return false;
  }
  // channelCount sizes every frame buffer and the frame divisor, so values outside 1..16 and a
  // negative header are refused before any frame count is derived.
  if (channelCount < 1 || channelCount > 16 || headerBytes < 0) {
    error = "The number of channels must be 2 to 16.";
    return false;
  }
  // Whole frames after the header words; a partial last frame is left out.
  const std::int64_t header = headerBytes / 2 * 2;
  // Example: 10006 bytes, headerBytes 7 (rounded down to 6), 2 channels give (10006 - 6) / 4 =
  // 2500 frames; a header longer than the file gives 0 frames, not a negative count.
  const std::int64_t frames = std::max<std::int64_t>(0, size - header) / (2 * channelCount);
  channels_ = NumberedChannels(channelCount, rateHz, frames);
  peak_.assign(channels_.size(), 2048);
  return true;
}

TPreviewScale TRawReader::Scale(int channel) const {
  TPreviewScale s;
  const auto i = Index(channel);
  if (i < peak_.size()) {
    // The axis top is the preview peak times the display gain, with the gain held to at least 1e-4
    // so the axis never collapses or flips; peak 1500 with gain 2 gives -3000..3000.
    s.axisMax = peak_[i] * std::max(displayGain, 1e-4);
    s.axisMin = -s.axisMax;
  }
  return s;
}

bool TRawReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  preview.assign(channels_.size(), {});
  TBlockReader in;
  // The header is skipped in whole 16-bit words, the same rounding Open used for the frame count.
  if (!in.Open(file_) || !in.Seek(headerBytes / 2 * 2)) {
    error = "The file " + file_.filename().string() + " cannot be read.";
    return false;
  }
  // At most PreviewLength frames and no more than the file holds; a short read ends the loop,
  // leaving every channel with the same smaller count.
  const std::int64_t frames = std::min<std::int64_t>(PreviewLength(), Channel(1).sampleCount);
  std::vector<unsigned char> frame(static_cast<std::size_t>(2 * channelCount));
  for (std::int64_t k = 0; k < frames && in.Read(frame.data(), frame.size()); ++k)
    for (int c = 0; c < channelCount; ++c)
      preview[static_cast<std::size_t>(c)].push_back(Word(&frame[static_cast<std::size_t>(2 * c)]));
  for (std::size_t c = 0; c < preview.size(); ++c)
    if (!preview[c].empty()) {
      // Starting at 1 keeps the peak, and so the axis, above zero for an all-zero channel.
      double peak = 1;
      for (double v : preview[c]) peak = std::max(peak, std::abs(v));
      peak_[c] = peak;
    }
  return true;
}

bool TRawReader::StreamChannel(int channel, std::int64_t& total,
                               const std::function<void(double)>& sink, std::string& error) {
  // total is set before the file is opened, so the caller learns the expected count even when
  // opening fails.
  total = Channel(channel).sampleCount;
  const auto c = Index(channel);
  TBlockReader in;
  if (!in.Open(file_) || !in.Seek(headerBytes / 2 * 2)) {
    error = "The file " + file_.filename().string() + " cannot be read.";
    return false;
  }
  std::vector<unsigned char> frame(static_cast<std::size_t>(2 * channelCount));
  // Every frame is read whole and one column taken; a file cut short simply ends the loop without
  // a stream warning.
  for (std::int64_t k = 0; k < total && in.Read(frame.data(), frame.size()); ++k)
    sink(Word(&frame[2 * c]));
  return true;
}

}  // namespace prep
