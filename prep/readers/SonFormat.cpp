/*
 * Reads recordings in the SON format, showing and converting only their waveform channels. Check
 * tests the identification text. Open parses the file header and up to 32 channel headers into
 * headers_, which keeps the raw fields, and channels_, which gives the generic view with rate,
 * sample count and calibration. Open fails when no channel is a waveform. ReadPreview and
 * StreamChannel both read through Walk, which follows one channel's chain of blocks and reports a
 * damaged chain in `fault` instead of failing. Scale, Range and OutputValue derive everything from
 * offset ± 5 × scale. Open must succeed first, since the other members read the headers it stores.
 */
#include "prep/readers/SonFormat.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace prep {

namespace {

// The ten characters Check requires at byte 2; bytes 0 and 1 are not tested.
constexpr std::string_view kIdentification = "(C) CED 87";
// The most samples the preview keeps for one channel.
constexpr int kPreviewFrames = 4000;

// Little-endian fields of a byte string the caller has checked the size of.
std::uint32_t U(const std::string& s, std::size_t at, int n) {
  std::uint32_t v = 0;
  // Bytes are taken from the highest address down, so the first byte ends lowest: bytes 0x34 0x12
  // at `at` with n = 2 give 0x1234.
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}
std::int16_t I16(const std::string& s, std::size_t at) {
  // The 16-bit pattern is taken as signed, so 0xFFFF reads as -1.
  return static_cast<std::int16_t>(U(s, at, 2));
}
std::int32_t I32(const std::string& s, std::size_t at) {
  // Likewise for 32 bits, so an all-ones block position reads as -1, the "no block" value Walk
  // tests for.
  return static_cast<std::int32_t>(U(s, at, 4));
}
// The four bytes are reinterpreted as a float bit pattern; no numeric conversion takes place.
float F32(const std::string& s, std::size_t at) { return std::bit_cast<float>(U(s, at, 4)); }

// A text field: a length byte and `size` characters. The whole field is
// taken, its NULs squeezed out, and the text cut to the length byte.
std::string Text(const std::string& s, std::size_t at, std::size_t size) {
  const auto length = static_cast<unsigned char>(s[at]);
  // The NULs go before the cut, so with a length byte of 3 the bytes "a\0bcd" give "abcd" and then
  // "abc"; a length beyond the text never pads it.
  std::string text = CompactChar(std::string_view(s).substr(at + 1, size), '\0');
  if (text.size() > length) text.resize(length);
  return text;
}

// Seven significant digits, as the information window shows scale and offset.
std::string General7(double v) {
  std::string text = GeneralStr(v, 7);  // printf's "%.7G"
  // Letters that GeneralStr gives in lower case, such as an exponent 'e', are raised to upper
  // case.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Owns a C stream opened for binary reading and closes it once on destruction, which is why
// copying is deleted.
class TFile {
 public:
  // A failed open leaves f_ null; callers test operator bool before using ReadAt.
  explicit TFile(const fs::path& p) : f_(std::fopen(p.c_str(), "rb")) {}
  ~TFile() {
    if (f_) std::fclose(f_);
  }
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  explicit operator bool() const { return f_ != nullptr; }
  bool ReadAt(std::int64_t pos, void* out, std::size_t count) {
    // Succeeds only when the seek works and all `count` bytes arrive; a short read counts as
    // failure.
    return std::fseek(f_, static_cast<long>(pos), SEEK_SET) == 0 &&
           std::fread(out, 1, count, f_) == count;
  }

 private:
  std::FILE* f_;
};

}  // namespace

std::string SonKindName(int kind) {
  static const char* const names[] = {"ChanOff", "Waveform", "EventFall", "EventRise", "EventBoth",
                                      "Marker",  "AdcMark",  "RealMark",  "TextMark"};
  // Kinds 0 to 8 index the table; any other kind shows as its number, so 12 gives "12".
  return kind >= 0 && kind <= 8 ? names[kind] : std::to_string(kind);
}

TReaderCheck TSonReader::Check(const fs::path& file) const {
  const std::string start = ReadFileStart(file, 12);
  TReaderCheck r;
  // A file shorter than 12 bytes fails the size test before the compare, so the compare never
  // reads past the string.
  r.ok = start.size() == 12 && start.compare(2, 10, kIdentification) == 0;
  return r;
}

bool TSonReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  // Earlier channels are cleared first, so a failed Open leaves none from a previous file.
  channels_.clear();
  headers_.clear();
  std::error_code ec;
  // The size is kept for Walk's bounds tests on block positions.
  fileSize_ = static_cast<std::int64_t>(fs::file_size(file, ec));
  if (ec) {
    error = "Cannot read " + file.string() + ".";
    return false;
  }
  // Reads as many bytes as the largest possible header table; a shorter file yields fewer bytes,
  // and the tests below check for that.
  const std::string h = ReadFileStart(file, kFileHeaderBytes + kMaxChannels * kChannelHeaderBytes);
  if (static_cast<std::int64_t>(h.size()) < kFileHeaderBytes) {
    error = "The SON file ends inside its file header.";
    return false;
  }
  // The channel count sits at byte 30; as a signed value, a corrupt count can be negative.
  const int count = I16(h, 30);
  if (count < 1 || count > kMaxChannels) {
    error = "The SON file header names " + std::to_string(count) +
            " channels; a SON file holds 1 to 32.";
    return false;
  }
  // Every channel header that is read below must lie inside the file.
  if (fileSize_ < kFileHeaderBytes + count * kChannelHeaderBytes) {
    error = "The SON file ends inside its channel headers.";
    return false;
  }
  timeUnits_ = static_cast<int>(U(h, 20, 2));
  timePerAdc_ = static_cast<int>(U(h, 22, 2));
  auto byte = [&h](std::size_t at) { return std::to_string(static_cast<unsigned char>(h[at])); };
  // Month from byte 57, day from byte 56, year from the 16-bit field at byte 58, without leading
  // zeros.
  date_ = byte(57) + "-" + byte(56) + "-" + std::to_string(U(h, 58, 2));
  // Hour from byte 55, minute from byte 54, second from byte 53.
  time_ = byte(55) + ":" + byte(54) + ":" + byte(53);
  comment_ = Text(h, 112, 79);

  for (int i = 0; i < count; ++i) {
    // Channel headers follow the 512-byte file header at 140-byte steps, so the third channel (i =
    // 2) starts at byte 792.
    const std::size_t at = static_cast<std::size_t>(kFileHeaderBytes + i * kChannelHeaderBytes);
    TSonChannel c;
    c.firstBlock = I32(h, at + 6);
    c.lastBlock = I32(h, at + 10);
    c.blocks = I16(h, at + 14);
    c.maxItems = I16(h, at + 24);
    c.comment = Text(h, at + 26, 71);
    c.title = Text(h, at + 108, 9);
    c.idealRate = F32(h, at + 118);
    c.kind = static_cast<int>(U(h, at + 122, 2));
    c.scale = F32(h, at + 124);
    c.offset = F32(h, at + 128);
    c.units = Text(h, at + 132, 5);
    c.divide = I16(h, at + 138);
    if (c.divide != 0) {
      // For example, divide 10 × timeUnits 1 × timePerAdc 100 gives a step of 1000, and 1e6 / 1000
      // gives 1000 Hz.
      const double step = static_cast<double>(c.divide) * timeUnits_ * timePerAdc_;
      // A zero time unit leaves the rate unknown; the conversion refuses it.
      c.rateHz = step > 0 ? 1e6 / step : 0;
    } else {
      // Without a divider, the stored ideal rate is used, but only if it is finite and positive.
      c.rateHz = std::isfinite(c.idealRate) && c.idealRate > 0 ? c.idealRate : 0;
    }
    TReaderChannel rc;
    rc.id = c.title;
    rc.comment = c.comment;
    rc.units = c.units;
    rc.rateHz = c.rateHz;
    // Negative counts clamp to 0; 50 blocks of at most 1000 items give 50000, an upper bound
    // because a block can be partly filled.
    rc.sampleCount = static_cast<std::int64_t>(std::max(0, c.blocks)) * std::max(0, c.maxItems);
    // Calibrated value: sample × scale × 10 / 65535 + offset.
    rc.scale = c.scale * 10.0 / 65535.0;
    rc.offset = c.offset;
    headers_.push_back(c);
    channels_.push_back(rc);
  }
  // Selectable is IsWaveform, so 0 from FirstSelectable means no channel is a waveform.
  if (FirstSelectable() == 0) {
    error = "The SON file holds no waveform channel to show or convert.";
    return false;
  }
  return true;
}

bool TSonReader::IsWaveform(int channel) const {
  // Channels are numbered from 1; an out-of-range number gives false instead of throwing.
  return channel >= 1 && channel <= ChannelCount() &&
         headers_[static_cast<std::size_t>(channel - 1)].kind == 1;
}

std::vector<TInfoRow> TSonReader::HeaderFacts(int channel) const {
  std::vector<TInfoRow> rows = TRecordingReader::HeaderFacts(channel);
  // The first base row is overwritten with the number of waveform channels instead of the number
  // of all channel headers.
  if (ChannelCount() > 0) rows[0].value = std::to_string(WaveformCount());
  return rows;
}

int TSonReader::WaveformCount() const {
  int n = 0;
  for (int ch = 1; ch <= ChannelCount(); ++ch) n += IsWaveform(ch) ? 1 : 0;
  return n;
}

double TSonReader::Range(int channel) const {
  const TSonChannel& c = Header(channel);
  // With offset 0 and scale 2 the sum is 10 + 10 = 20; with offset 10 and scale 1 it is 15 + 5 =
  // 20, twice the offset.
  return std::abs(c.offset + 5.0 * c.scale) + std::abs(c.offset - 5.0 * c.scale);
}

TPreviewScale TSonReader::Scale(int channel) const {
  const TSonChannel& c = Header(channel);
  TPreviewScale s;
  s.axisMin = c.offset - 5.0 * c.scale;
  s.axisMax = c.offset + 5.0 * c.scale;
  // A negative scale puts the axis ends in reverse order, so they are swapped.
  if (!(s.axisMin < s.axisMax)) std::swap(s.axisMin, s.axisMax);
  if (!(s.axisMin < s.axisMax) || !std::isfinite(s.axisMax - s.axisMin)) {
    // A scale of 0 has no range to draw in; the conversion refuses it.
    s.axisMin = (std::isfinite(c.offset) ? c.offset : 0) - 1;
    s.axisMax = s.axisMin + 2;
  }
  s.fullScale = Range(channel);
  return s;
}

double TSonReader::OutputValue(double raw, int channel, const TViewSettings& view) const {
  const TSonChannel& c = Header(channel);
  const double r = Range(channel);
  const double v = view.invert ? -raw : raw;
  // The sample is calibrated with the view's gain and sign, and then zeroAdjust shifts it by that
  // percentage of R.
  const double y = view.gain * v * c.scale * 10.0 / 65535.0 + c.offset + view.zeroAdjust * r / 100;
  // Maps the calibrated value so that R corresponds to 4096. With scale 1, offset 0 and gain 1,
  // raw 32767 gives y ≈ 5, R = 10, and the result is about 2048.
  return 4096.0 * y / r;
}

bool TSonReader::Walk(int channel,
                      const std::function<bool(const std::vector<std::int16_t>&)>& block,
                      std::string& fault, std::string& error) const {
  // Each walk opens its own stream, so Walk keeps no state between calls.
  TFile f(file_);
  if (!f) {
    error = "Cannot read " + file_.string() + ".";
    return false;
  }
  const TSonChannel& c = Header(channel);
  // Blocks must lie after the channel header table.
  const std::int64_t headersEnd = kFileHeaderBytes + ChannelCount() * kChannelHeaderBytes;
  const std::string name = "channel " + std::to_string(channel);
  // Positions already read; a repeat means the chain loops.
  std::unordered_set<std::int64_t> visited;
  std::vector<std::int16_t> samples;
  std::int64_t pos = c.firstBlock;
  // A channel that never stored a block.
  if (pos == -1) return true;
  for (;;) {
    // The whole 20-byte block header must fit inside the file.
    if (pos < headersEnd || pos + kBlockHeaderBytes > fileSize_) {
      fault = "The chain of data blocks of " + name + " leads to byte " + std::to_string(pos) +
              ", outside the data of the file.";
      // Damage ends the walk with true, so samples already passed to `block` stay valid. Only read
      // errors return false.
      return true;
    }
    if (!visited.insert(pos).second) {
      fault = "The chain of data blocks of " + name + " returns to the block at byte " +
              std::to_string(pos) + ", which was read before.";
      return true;
    }
    unsigned char head[kBlockHeaderBytes];
    if (!f.ReadAt(pos, head, sizeof head)) {
      error = "Cannot read " + file_.string() + ".";
      return false;
    }
    const std::string hs(reinterpret_cast<const char*>(head), sizeof head);
    // The successor position is at offset 4 of the block header, and the item count at offset 18.
    const std::int32_t successor = I32(hs, 4);
    const int items = I16(hs, 18);
    // A channel maximum of 0 or less turns off the upper-limit test.
    if (items < 0 || (c.maxItems > 0 && items > c.maxItems)) {
      fault = "The data block of " + name + " at byte " + std::to_string(pos) + " claims " +
              std::to_string(items) + " samples; the channel holds at most " +
              std::to_string(std::max(0, c.maxItems)) + " in a block.";
      return true;
    }
    // Counts only whole 2-byte samples: 25 bytes after the header give 12, and n is then at most
    // 12.
    const std::int64_t present = (fileSize_ - pos - kBlockHeaderBytes) / 2;
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(items, present));
    std::vector<unsigned char> raw(2 * n);
    if (n > 0 && !f.ReadAt(pos + kBlockHeaderBytes, raw.data(), raw.size())) {
      error = "Cannot read " + file_.string() + ".";
      return false;
    }
    samples.resize(n);
    for (std::size_t k = 0; k < n; ++k)
      samples[k] = static_cast<std::int16_t>(raw[2 * k] | (raw[2 * k + 1] << 8));
    // A truncated block still reaches the callback before the truncation fault is set.
    const bool more = block(samples);
    if (static_cast<std::int64_t>(n) < items) {
      fault = "The file ends inside a data block of " + name + ".";
      return true;
    }
    // A false from the callback stops the walk without any fault.
    if (!more || successor == -1) return true;
    pos = successor;
  }
}

bool TSonReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  // One row per channel; rows of channels that are not waveforms stay empty.
  preview.assign(channels_.size(), {});
  for (int ch = 1; ch <= ChannelCount(); ++ch) {
    if (!IsWaveform(ch)) continue;
    auto& row = preview[static_cast<std::size_t>(ch - 1)];
    // Preview faults are discarded; only a read error stops the preview.
    std::string fault;
    if (!Walk(
            ch,
            [&row](const std::vector<std::int16_t>& samples) {
              for (std::int16_t s : samples) {
                // The cap can fall inside a block: with 3900 kept, a 200-sample block adds 100 and
                // then stops the walk.
                if (row.size() >= static_cast<std::size_t>(kPreviewFrames)) return false;
                row.push_back(s);
              }
              return row.size() < static_cast<std::size_t>(kPreviewFrames);
            },
            fault, error))
      return false;
  }
  return true;
}

bool TSonReader::StreamChannel(int channel, std::int64_t& total,
                               const std::function<void(double)>& sink, std::string& error) {
  if (!IsWaveform(channel)) {
    error = "Channel " + std::to_string(channel) + " is not a waveform channel.";
    return false;
  }
  const TSonChannel& c = Header(channel);
  // Refuses a zero, infinite or NaN scale and a non-finite offset.
  if (!(c.scale != 0) || !std::isfinite(c.scale) || !std::isfinite(c.offset)) {
    error = "The scale of channel " + std::to_string(channel) +
            " is 0 or no number: its samples cannot be converted.";
    return false;
  }
  // The progress counts on full blocks.
  total = static_cast<std::int64_t>(std::max(0, c.blocks)) * std::max(0, c.maxItems);
  std::int64_t written = 0;
  std::string fault;
  if (!Walk(
          channel,
          [&](const std::vector<std::int16_t>& samples) {
            // Raw samples reach the sink uncalibrated.
            for (std::int16_t s : samples) sink(s);
            written += static_cast<std::int64_t>(samples.size());
            return true;
          },
          fault, error))
    return false;
  // A damaged chain still lets the conversion succeed; the warning reports how many samples got
  // through, for example 48000.
  if (!fault.empty())
    streamWarning_ = fault + "\r\nThe conversion ended there; the " + std::to_string(written) +
                     " samples before it were converted.";
  return true;
}

std::vector<TInfoRow> TSonReader::FileInfoRows() const {
  std::string date, time;
  // Date and time come from FileStampText for the file, not from the header fields parsed in Open.
  FileStampText(file_, date, time);
  int used = 0;
  // Counts every channel whose kind is not 0, so this can exceed WaveformCount.
  for (const TSonChannel& c : headers_) used += c.kind != 0 ? 1 : 0;
  return {{"Created (Date/Time)", date + "       " + time},
          {"Comment", comment_},
          {"Number of Channels", std::to_string(used)}};
}

// The channel details go into InfoComments instead.
std::vector<TInfoRow> TSonReader::ChannelInfoRows(int) const { return {}; }

std::vector<std::string> TSonReader::InfoComments() const {
  std::vector<std::string> lines;
  for (int ch = 1; ch <= ChannelCount(); ++ch) {
    const TSonChannel& c = headers_[static_cast<std::size_t>(ch - 1)];
    if (c.kind == 0) continue;
    // Not swapped: with a negative scale, `low` is above `high`.
    const double low = c.offset - 5.0 * c.scale, high = c.offset + 5.0 * c.scale;
    lines.push_back("Channel: \t\t" + std::to_string(ch));
    lines.push_back("Title: \t\t" + c.title);
    lines.push_back("Comment: \t" + c.comment);
    lines.push_back("Data Type: \t" + SonKindName(c.kind));
    lines.push_back("Sampling rate: \t" + FloatStr(c.rateHz, 0, 2) + " Hz");
    lines.push_back("Units: \t\t" + c.units);
    lines.push_back("Scale: \t\t" + General7(c.scale));
    lines.push_back("Offset: \t\t" + General7(c.offset));
    lines.push_back("Range: \t\t" + General7(low) + " to " + General7(high) + " " + c.units);
    // A blank line separates the channels' blocks of text.
    lines.push_back("");
  }
  return lines;
}

}  // namespace prep
