/*
 * Holds the peak scaling shared by readers derived from TPeakScaledReader, and the reader for
 * binary recordings with three header kinds told apart by a four-byte signature. SetPeaks stores
 * each channel's largest scaled preview magnitude; Scale and OutputFactor derive the preview range
 * and output factor from it, falling back on FlatPeak. TDsiReader::Open parses the header, builds
 * one channel per enabled record, and counts frames by walking the data with Frames. ReadPreview
 * and StreamChannel reuse that walk, so Open must come first. Kind 1 is big-endian and its data
 * runs to the file's end; kinds 2 and 3 are little-endian, with a stored data end followed by
 * trailer records.
 */
#include "prep/readers/DsiFormat.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "prep/core/InputKinds.h"
#include "shared/Numbers.h"

namespace prep {

// ---- Peak scaling ----

void TPeakScaledReader::SetPeaks(const std::vector<std::vector<double>>& preview) {
  // Peaks are reset so that a channel missing from the preview keeps 0 and later falls back on
  // FlatPeak.
  peaks_.assign(channels_.size(), 0);
  for (std::size_t ch = 0; ch < preview.size() && ch < channels_.size(); ++ch)
    for (double raw : preview[ch]) {
      // Raw values are turned into physical ones with scale and offset; CountsForPeak lets a
      // derived reader exclude some of them.
      const double v = std::abs(raw * channels_[ch].scale + channels_[ch].offset);
      if (v > peaks_[ch] && CountsForPeak(v)) peaks_[ch] = v;
    }
}

TPreviewScale TPeakScaledReader::Scale(int channel) const {
  const std::size_t i = Index(channel);
  double r = i < peaks_.size() ? peaks_[i] : 0;
  // The negated test also sends NaN to FlatPeak.
  if (!(r > 0)) r = FlatPeak(channel);
  // A peak of 5 gives a range of -10..10 and a full scale of 20.
  return {-2 * r, 2 * r, 4 * r};
}

double TPeakScaledReader::OutputFactor(int channel) const {
  // The preview's peak becomes 1024 counts.
  return 4096.0 / Scale(channel).fullScale;
}

// ---- DSI binary ----

namespace {

constexpr const char* kFormatTexts[] = {"", "8 ch. format (55AAAA51)",
                                        "extended, V4.10 and on (AA5555A5)",
                                        "extended, V3.30 and on (AA5555AA)"};
constexpr std::string_view kIdChars =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,-.:;";

struct TBytes {
  const std::string& s;
  bool big;
  // Has checks bounds; U reads without checking them, so callers test Has first.
  bool Has(std::size_t at, std::size_t n) const { return at + n <= s.size(); }
  // big chooses the byte order: bytes 01 02 read as 258 when big and 513 otherwise.
  std::uint64_t U(std::size_t at, int n) const {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(s[at + (big ? i : n - 1 - i)]);
      v = (v << 8) | b;
    }
    return v;
  }
  float Single(std::size_t at) const {
    // The four bytes' bit pattern becomes the float.
    return std::bit_cast<float>(static_cast<std::uint32_t>(U(at, 4)));
  }
  std::string Text(std::size_t at, std::size_t n) const { return s.substr(at, n); }
};

// 7 gives "07"; values of 10 and up stay as they are.
std::string Two(int v) {
  std::string text = v < 10 ? "0" : "";
  text += std::to_string(v);
  return text;
}

}  // namespace

int DsiHeaderKind(const std::string& b) {
  // Fewer than 4 bytes yield kind 0, which means no known signature.
  if (b.size() < 4) return 0;
  const auto* u = reinterpret_cast<const unsigned char*>(b.data());
  if (u[0] == 0x55 && u[1] == 0xAA && u[2] == 0xAA && u[3] == 0x51) return 1;
  if (u[0] == 0xA5 && u[1] == 0x55 && u[2] == 0x55 && u[3] == 0xAA) return 2;
  if (u[0] == 0xAA && u[1] == 0x55 && u[2] == 0x55 && u[3] == 0xAA) return 3;
  return 0;
}

TReaderCheck TDsiReader::Check(const fs::path& file) const {
  TReaderCheck c;
  // The bytes read cover the fixed header and 12-byte records for the largest channel count.
  const std::string head = ReadFileStart(file, 203 + kMaxChannels * 12);
  const int kind = DsiHeaderKind(head);
  if (kind == 0) return c;
  if (kind >= 2) {
    const TBytes b{head, false};
    // The channel count sits at 193 for kind 2 and 201 for kind 3, and the 12-byte records follow
    // it.
    const std::size_t at = kind == 2 ? 193 : 201;
    if (b.Has(at, 2)) {
      const auto n = static_cast<std::size_t>(b.U(at, 2));
      for (std::size_t ch = 0; ch < n && b.Has(at + 2 + ch * 12, 12); ++ch) {
        const std::size_t r = at + 2 + ch * 12;
        // A record whose first byte is nonzero and whose 16-bit field at offset 2 is not 1 refuses
        // the file with this detail.
        if (b.U(r, 1) != 0 && b.U(r + 2, 2) != 1) {
          c.detail = "Sampling rate MUST be the same in all channels.";
          return c;
        }
      }
    }
  }
  c.ok = true;
  return c;
}

bool TDsiReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  channels_.clear();
  peaks_.clear();
  const std::string name = file.filename().string();
  std::error_code ec;
  const auto size = static_cast<std::int64_t>(fs::file_size(file, ec));
  const std::string head = ReadFileStart(file, 203 + kMaxChannels * 29 + 64);
  kind_ = DsiHeaderKind(head);
  // Only kind 1 is read big-endian.
  const TBytes b{head, kind_ == 1};
  auto cut = [&] {
    error = "The header of " + name + " is incomplete or damaged.";
    return false;
  };
  if (ec || kind_ == 0) return cut();
  std::size_t records = 0;
  if (kind_ == 1) {
    if (!b.Has(0, 423)) return cut();
    // stamp_ holds year, month, day, hour, minute, second, as StartDate and StartTime use them;
    // kind 1 stores them in that order from byte 4.
    stamp_ = {static_cast<int>(b.U(4, 2)), static_cast<int>(b.U(6, 1)),
              static_cast<int>(b.U(7, 1)), static_cast<int>(b.U(8, 1)),
              static_cast<int>(b.U(9, 1)), static_cast<int>(b.U(10, 1))};
    softwareKey_ = b.Text(56, 128);
    const auto v = b.U(184, 2);
    if (v == 0) return cut();
    // v = 20 gives 500 Hz; v = 0 is refused above.
    rate_ = static_cast<float>(10000.0f / static_cast<float>(v));
    physical_ = 8;
    records = 191;
  } else {
    // Kind 3 places its later fields 8 bytes further on than kind 2.
    const std::size_t shift = kind_ == 2 ? 0 : 8;
    if (!b.Has(0, 195 + shift)) return cut();
    // Kinds 2 and 3 store the day before the month and the seconds before the hours, so the bytes
    // are read in reverse.
    stamp_ = {static_cast<int>(b.U(6, 2)),  static_cast<int>(b.U(5, 1)),
              static_cast<int>(b.U(4, 1)),  static_cast<int>(b.U(11, 1)),
              static_cast<int>(b.U(10, 1)), static_cast<int>(b.U(9, 1))};
    dataEnd_ = static_cast<std::int64_t>(b.U(56, 8));
    // Only the first 116 characters of the key are used.
    softwareKey_ = b.Text(64, 116);
    rate_ = b.Single(180 + shift);
    physical_ = static_cast<int>(b.U(193 + shift, 2));
    if (physical_ < 1 || physical_ > kMaxChannels) {
      error = "The file " + name + " gives " + std::to_string(physical_) +
              " channels; 1 to 129 can be read.";
      return false;
    }
    records = 195 + shift;
  }
  userId_ = KeepCharsInSet(b.Text(16, 40), kIdChars);
  softwareKey_ = KeepCharsInSet(softwareKey_, std::string(kIdChars) + "()");
  // The 12-byte channel records come first, then the 17-byte scale entries, then the data. Kind 2
  // with 4 channels: records at 195, scales at 243, data at 311.
  const std::size_t scales = records + static_cast<std::size_t>(physical_) * 12;
  dataStart_ = static_cast<std::int64_t>(scales + static_cast<std::size_t>(physical_) * 17);
  // The whole header must lie within the bytes read.
  if (!b.Has(0, static_cast<std::size_t>(dataStart_))) return cut();
  // The negated range test also refuses a NaN rate.
  if (!(rate_ >= 1 && rate_ <= 32767)) {
    error = "The sampling rate of " + name + " is outside 1 to 32767 Hz.";
    return false;
  }
  for (int ch = 0; ch < physical_; ++ch) {
    const std::size_t r = records + static_cast<std::size_t>(ch) * 12;
    // A record with a first byte of 0 is skipped, but the 1-based physical number still counts it,
    // so channel numbers can have gaps.
    if (b.U(r, 1) == 0) continue;
    // The signed exponent divides the scale: a stored 2.5 with e = 3 gives 0.0025.
    const auto e = static_cast<int>(static_cast<std::int8_t>(b.U(r + 1, 1)));
    const std::size_t s = scales + static_cast<std::size_t>(ch) * 17;
    TReaderChannel c;
    c.id = KeepCharsInSet(b.Text(s + 8, 9), std::string(kIdChars) + "()");
    c.comment = std::to_string(ch + 1);
    c.rateHz = rate_;
    c.scale = static_cast<double>(b.Single(s + 4)) / std::pow(10.0, e);
    // A scale that is not finite becomes 0, which FlatPeak then replaces with 32768.
    if (!std::isfinite(c.scale)) c.scale = 0;
    channels_.push_back(c);
  }
  if (channels_.empty()) {
    error = "The file " + name + " has no enabled channel.";
    return false;
  }
  if (kind_ == 1) {
    dataEnd_ = size;
  } else {
    if (dataEnd_ < dataStart_ || dataEnd_ > size) {
      error = "The data end of " + name + " lies outside the file.";
      return false;
    }
    // The last whole 25-byte trailer record holds the duration in ns.
    const std::int64_t whole = (size - dataEnd_) / 25;
    duration_.clear();
    if (whole > 0) {
      TBlockReader in;
      unsigned char rec[25];
      if (in.Open(file) && in.Seek(dataEnd_ + (whole - 1) * 25) && in.Read(rec, 25)) {
        const std::string s(reinterpret_cast<char*>(rec), 25);
        const auto ns = static_cast<std::int64_t>(TBytes{s, false}.U(9, 8));
        const std::int64_t t = (ns / 1000000000) % 86400;
        duration_ = std::to_string(t / 3600) + ":" + std::to_string(t / 60 % 60) + ":" +
                    std::to_string(t % 60);
      }
    }
  }
  // The frame count is known only after walking the blocks.
  std::int64_t frames = 0;
  std::string walkError;
  // Every enabled channel gets the same frame count from this walk.
  Frames([&](const std::vector<std::int16_t>&) { return ++frames, true; }, walkError);
  for (auto& c : channels_) c.sampleCount = frames;
  return true;
}

bool TDsiReader::Frames(const std::function<bool(const std::vector<std::int16_t>&)>& frame,
                        std::string& error, std::int64_t* promised) const {
  TBlockReader in;
  if (!in.Open(file_) || !in.Seek(dataStart_)) {
    error = "The file " + file_.filename().string() + " cannot be read.";
    return false;
  }
  const bool big = kind_ == 1;
  // A block header is 30 bytes for kind 1 and 22 + 2 × physical otherwise, so 4 physical channels
  // also give 30.
  const std::size_t headerSize = kind_ == 1 ? 30 : 22 + 2 * static_cast<std::size_t>(physical_);
  const std::size_t countAt = kind_ == 1 ? 8 : 16;
  const std::size_t e = channels_.size();
  std::string header(headerSize, '\0');
  // A frame holds one 16-bit value per enabled channel, in channels_ order.
  std::vector<std::int16_t> values(e);
  std::string raw(2 * e, '\0');
  // The frames the block headers promise; more than were read when the data
  // ends inside a block.
  std::int64_t whole = 0, read = 0;
  bool cut = false;
  // Blocks are read while a whole block header still fits before dataEnd_.
  while (in.Position() + static_cast<std::int64_t>(headerSize) <= dataEnd_) {
    if (!in.Read(header.data(), headerSize)) break;
    const auto n = static_cast<std::int64_t>(TBytes{header, big}.U(countAt, 4));
    // n is a byte count: n = 4000 with 2 enabled channels promises 1000 frames.
    whole += n / static_cast<std::int64_t>(2 * e);
    // A block reaching past the data holds only the frames present.
    const std::int64_t available = std::min(n, dataEnd_ - in.Position());
    const std::int64_t frames = available / static_cast<std::int64_t>(2 * e);
    for (std::int64_t f = 0; f < frames; ++f) {
      if (!in.Read(raw.data(), raw.size())) return true;
      const TBytes b{raw, big};
      for (std::size_t c = 0; c < e; ++c) values[c] = static_cast<std::int16_t>(b.U(2 * c, 2));
      ++read;
      if (!frame(values)) return true;
    }
    cut = n > available;
    if (cut) break;
    // Bytes left after the last whole frame are skipped to reach the next block header.
    if (!in.Skip(n - frames * static_cast<std::int64_t>(2 * e))) break;
  }
  // promised is set only when the data ended early, and never below the frames actually read.
  if (promised && (cut || in.Position() < dataEnd_)) *promised = std::max(whole, read);
  return true;
}

bool TDsiReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  preview.assign(channels_.size(), {});
  const std::size_t length = static_cast<std::size_t>(PreviewLength());
  const bool ok = Frames(
      [&](const std::vector<std::int16_t>& v) {
        for (std::size_t c = 0; c < v.size(); ++c) preview[c].push_back(v[c]);
        // The walk stops once channel 0 holds the preview length.
        return preview[0].size() < length;
      },
      error);
  // Peaks are taken from whatever frames the walk gathered.
  SetPeaks(preview);
  return ok;
}

bool TDsiReader::StreamChannel(int channel, std::int64_t& total,
                               const std::function<void(double)>& sink, std::string& error) {
  const std::size_t c = Index(channel);
  total = channels_[c].sampleCount;
  std::int64_t promised = -1, done = 0;
  const bool ok = Frames(
      [&](const std::vector<std::int16_t>& v) {
        sink(v[c]);
        ++done;
        return true;
      },
      error, &promised);
  // The cut warning is built only when Frames reported a promised count.
  if (promised >= 0) streamWarning_ = CutDataWarning(file_, done, promised);
  return ok;
}

double TDsiReader::FlatPeak(int channel) const {
  // The raw full scale of the channel.
  return 32768 * std::abs(Channel(channel).scale) > 0 ? 32768 * std::abs(Channel(channel).scale)
                                                      : 32768;
}

std::string TDsiReader::StartDate() const {
  // Day and month are padded to two digits, and the year is shown as stored.
  return Two(stamp_[2]) + "." + Two(stamp_[1]) + "." + std::to_string(stamp_[0]);
}
std::string TDsiReader::StartTime() const {
  return Two(stamp_[3]) + ":" + Two(stamp_[4]) + ":" + Two(stamp_[5]);
}

std::vector<TInfoRow> TDsiReader::FileInfoRows() const {
  std::vector<TInfoRow> rows = {{"Record started (date   time)", StartDate() + "   " + StartTime()},
                                {"File format (header ID)", kFormatTexts[kind_]},
                                {"Num. of physical channels", std::to_string(physical_)},
                                {"Num. of enabled channels", std::to_string(ChannelCount())},
                                {"Sampling frequency", NumberText(rate_) + " Hz"}};
  // Only kinds 2 and 3 have a trailer holding the duration.
  if (kind_ != 1) rows.push_back({"Record duration (h:m:s)", duration_});
  return rows;
}

std::vector<TInfoRow> TDsiReader::ChannelInfoRows(int channel) const {
  const auto& c = Channel(channel);
  return {{"Channel", c.comment}, {"Label", c.id}, {"Scale", NumberText(c.scale)}};
}

std::vector<std::string> TDsiReader::InfoComments() const {
  return {"User ID: ", userId_, " ", "Software key content:", softwareKey_};
}

}  // namespace prep
