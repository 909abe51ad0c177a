/*
 * Reads recording files in the Acq format, in either byte order. ReadAcqHeader walks the graph
 * header, the chained channel headers, the foreign-data block and the per-channel sample types to
 * find where the interleaved data starts and ends; ReadAcqMarkers reads the marker block that
 * follows the data. TAcqReader::Open must run first: it stores the header, and every later call
 * (preview, streaming one channel, markers, info rows) rereads the file from that header's
 * dataStart. ForEachSample is the one routine that undoes the interleaving, which depends on each
 * channel's rate divider.
 */
#include "prep/readers/AcqFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <numeric>

#include "prep/core/InputKinds.h"
#include "prep/handover/HandOverFiles.h"
#include "shared/Numbers.h"

namespace prep {

namespace {

// From this version on, channel headers may carry a rate divider at kDividerOffset.
constexpr std::int32_t kFirstDividerVersion = 38;  // "3.7.x"
// The last channel field read is an 8-byte double at offset 100, so a channel header needs at
// least 108 bytes.
constexpr std::int32_t kChannelFieldsBytes = 108;
// The divider is a 2-byte value at 250, so a header must be at least 252 bytes long to carry it.
constexpr std::int32_t kDividerOffset = 250;
// The dividers' common cycle in ticks of the base rate; a longer one is
// taken for a damaged header.
constexpr std::int64_t kMaxCycle = 1 << 20;
// Caps how many bytes of each marker text are kept.
constexpr std::size_t kMaxMarkerText = 256;

// The characters a comment or units text keeps.
constexpr std::string_view kTextChars =
    " +,-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

template <typename T>
T Get(const std::string& b, std::size_t at) {
  T v{};
  // A field that would run past the buffer reads as zero, so a truncated header gives zeros that
  // later range checks reject; memcpy also avoids any alignment requirement.
  if (at + sizeof(T) <= b.size()) std::memcpy(&v, b.data() + at, sizeof(T));
  return v;
}

}  // namespace

namespace {
bool PassesAcqCheck(std::int32_t version, std::uint16_t channels) {
  return version >= 30 && version <= 50 && channels >= 1 && channels <= 128;
}
}  // namespace

bool CheckAcqHeader(const fs::path& file) {
  // The version is the 4 bytes at offset 2 and the channel count the 2 bytes at offset 10, so 12
  // bytes are enough.
  const std::string b = ReadFileStart(file, 12);
  if (b.size() < 12) return false;
  return PassesAcqCheck(Get<std::int32_t>(b, 2), Get<std::uint16_t>(b, 10));
}

bool IsBigEndianAcq(const fs::path& file) {
  const std::string b = ReadFileStart(file, 12);
  if (b.size() < 12) return false;
  auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i]));
  };
  // The same two fields are read most-significant byte first.
  const auto version =
      static_cast<std::int32_t>(byte(2) << 24 | byte(3) << 16 | byte(4) << 8 | byte(5));
  const auto channels = static_cast<std::uint16_t>(byte(10) << 8 | byte(11));
  // True only when the host-order reading fails and the big-endian reading passes, so a file that
  // passes both is not taken as big-endian.
  return !CheckAcqHeader(file) && PassesAcqCheck(version, channels);
}

bool ReadAcqHeader(const fs::path& file, AcqHeader& h, std::string& error) {
  h = {};
  std::error_code ec;
  const auto fileSize = static_cast<std::int64_t>(fs::file_size(file, ec));
  if (ec) {
    error = "Cannot open " + file.string() + ".";
    return false;
  }
  // The headers lie before the data; read up to where they can reach.
  const std::string b = ReadFileStart(
      file, static_cast<std::size_t>(std::min<std::int64_t>(fileSize, 16 * 1024 * 1024)));
  const auto size = static_cast<std::int64_t>(b.size());
  auto damaged = [&](const std::string& what) {
    error = "The AcqKnowledge file is damaged: " + what;
    return false;
  };
  // The graph header fields end with the 8-byte interval at offset 16, which is 24 bytes.
  if (size < 24) return damaged("it ends inside its graph header.");
  h.version = Get<std::int32_t>(b, 2);
  h.extendedHeaderLength = Get<std::int32_t>(b, 6);
  h.channelCount = Get<std::uint16_t>(b, 10);
  h.sampleIntervalMs = Get<double>(b, 16);
  if (h.channelCount < 1 || h.channelCount > 128) return damaged("its channel count is wrong.");
  if (!(h.sampleIntervalMs > 0) || !std::isfinite(h.sampleIntervalMs))
    return damaged("its sample interval is not a positive number.");
  // An interval of 0.5 ms gives 2000 Hz.
  h.rateHz = 1000.0 / h.sampleIntervalMs;
  // The channel headers start at the extended header length, so that offset must lie inside the
  // buffer.
  if (h.extendedHeaderLength < 24 || h.extendedHeaderLength >= size)
    return damaged("its graph header length lies outside the file.");
  h.dividers = h.version >= kFirstDividerVersion;
  std::int64_t p = h.extendedHeaderLength;
  for (int i = 0; i < h.channelCount; ++i) {
    const auto length = Get<std::int32_t>(b, static_cast<std::size_t>(p));
    // Each channel header begins with its own length, and p moves from one header to the next by
    // that length.
    if (length < kChannelFieldsBytes || p + length > size)
      return damaged("the header of channel " + std::to_string(i + 1) + " has a wrong length.");
    const auto at = static_cast<std::size_t>(p);
    AcqChannel c;
    c.number = Get<std::int16_t>(b, at + 4);
    // The 40-byte comment and the 20-byte units keep only kTextChars, which drops zero padding and
    // any other bytes.
    c.comment = KeepCharsInSet(std::string_view(b).substr(at + 6, 40), kTextChars);
    c.voltOffset = Get<double>(b, at + 52);
    c.voltScale = Get<double>(b, at + 60);
    c.units = KeepCharsInSet(std::string_view(b).substr(at + 68, 20), kTextChars);
    c.bufferLength = Get<std::int32_t>(b, at + 88);
    c.amplitudeScale = Get<double>(b, at + 92);
    c.amplitudeOffset = Get<double>(b, at + 100);
    if (c.bufferLength < 0)
      return damaged("channel " + std::to_string(i + 1) + " has a negative sample count.");
    if (h.dividers && length >= kDividerOffset + 2)
      c.divider = std::max<int>(1, Get<std::int16_t>(b, at + kDividerOffset));
    else
      h.dividers = false;
    h.channels.push_back(c);
    p += length;
  }
  if (p + 4 > size) return damaged("it ends before its data.");
  // The foreign-data block starts with its 2-byte length, and p skips the whole block.
  const auto foreign = Get<std::int16_t>(b, static_cast<std::size_t>(p));
  if (foreign < 4 || p + foreign > size)
    return damaged("its foreign-data block has a wrong length.");
  p += foreign;
  if (p + 4 * h.channelCount > size) return damaged("it ends before its data.");
  for (auto& c : h.channels) {
    c.sampleSize = Get<std::int16_t>(b, static_cast<std::size_t>(p));
    c.sampleType = Get<std::int16_t>(b, static_cast<std::size_t>(p + 2));
    p += 4;
    // Two pairs are accepted: 2-byte integers (type 2) and 8-byte doubles (type 1), the two
    // ForEachSample can read.
    if (!((c.sampleSize == 2 && c.sampleType == 2) || (c.sampleSize == 8 && c.sampleType == 1)))
      return damaged("a channel has an unknown sample size or type.");
  }
  if (!h.dividers)
    for (auto& c : h.channels) c.divider = 1;
  // The common cycle is the lcm of all dividers: dividers 1, 2 and 3 give 6. A cycle above 2^20 is
  // refused.
  std::int64_t cycle = 1;
  for (const auto& c : h.channels) {
    cycle = std::lcm(cycle, static_cast<std::int64_t>(c.divider));
    if (cycle > kMaxCycle) return damaged("its channels' rate dividers are out of range.");
  }
  h.dataStart = p;
  h.dataEnd = p;
  // Two channels of 1000 two-byte samples and one of 500 doubles give dataEnd = dataStart + 2000 +
  // 2000 + 4000.
  for (const auto& c : h.channels)
    h.dataEnd += static_cast<std::int64_t>(c.bufferLength) * c.sampleSize;
  // This is compared with the real file size, not the at most 16 MiB read above.
  if (h.dataEnd > fileSize) {
    error = "The AcqKnowledge file is shorter than its headers say: it may be truncated.";
    return false;
  }
  return true;
}

std::string AcqVersionName(std::int32_t version) {
  static const char* const names[] = {
      "2.0",  "2.0 Beta 1", "2.0 release",   "2.0.7 (Mac)", " 3.0 Release 1",
      "3.03", "3.5x",       "BSL/Pro 3.6.x", "3.7.x",       ">3.7"};
  // Version 38 maps to "3.7.x", matching kFirstDividerVersion; any version outside 30 to 39 gives
  // an empty text.
  return version >= 30 && version <= 39 ? names[version - 30] : "";
}

bool ReadAcqMarkers(const fs::path& file, const AcqHeader& h, std::vector<AcqMarker>& markers,
                    std::string& error) {
  markers.clear();
  TBlockReader in;
  if (!in.Open(file)) {
    error = "Cannot open " + file.string() + ".";
    return false;
  }
  std::int32_t length = 0, count = 0;
  // A file that ends at the data, with no marker block, is not an error: the call succeeds with no
  // markers.
  if (!in.Seek(h.dataEnd) || !in.Read(&length, 4) || !in.Read(&count, 4)) return true;
  // Each marker takes at least 13 bytes.
  if (count < 0 || h.dataEnd + 8 + static_cast<std::int64_t>(count) * 13 > in.Size()) {
    error = "The event markers of the AcqKnowledge file are damaged.";
    return false;
  }
  for (std::int32_t m = 0; m < count; ++m) {
    AcqMarker marker;
    std::int16_t flags[3];
    std::uint16_t n = 0;
    if (!in.Read(&marker.sample, 4) || !in.Read(flags, sizeof flags) || !in.Read(&n, 2)) {
      error = "The event markers of the AcqKnowledge file are damaged.";
      return false;
    }
    std::string text(std::min<std::size_t>(n, kMaxMarkerText), '\0');
    // A longer text is skipped to its end, so the next marker stays in step.
    if (!in.Read(text.data(), text.size()) ||
        !in.Skip(static_cast<std::int64_t>(n) - static_cast<std::int64_t>(text.size()) + 1)) {
      error = "The event markers of the AcqKnowledge file are damaged.";
      return false;
    }
    // The text is cut at its first zero byte.
    text.resize(std::strlen(text.c_str()));
    // A line break or TAB in a text would break the marker file's lines.
    for (char& c : text)
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    marker.text = std::move(text);
    markers.push_back(std::move(marker));
  }
  return true;
}

// ---- Reader ----

TReaderCheck TAcqReader::Check(const fs::path& file) const {
  TReaderCheck c;
  c.ok = CheckAcqHeader(file);
  // Exporting as an older version would not help such a file: the box with
  // that advice is replaced by what is wrong.
  if (!c.ok && IsBigEndianAcq(file)) {
    c.boxKind = 0;
    c.message = AcqBigEndianMessage;
  }
  return c;
}

bool TAcqReader::Open(const fs::path& file, std::string& error) {
  // file_ and channels_ are reset before parsing, so a failed Open leaves no channels.
  file_ = file;
  channels_.clear();
  if (!ReadAcqHeader(file, header_, error)) return false;
  for (const auto& a : header_.channels) {
    TReaderChannel c;
    c.id = std::to_string(a.number);
    c.comment = a.comment;
    c.units = a.units;
    // A base rate of 1000 Hz with divider 4 gives a channel rate of 250 Hz.
    c.rateHz = header_.rateHz / a.divider;
    c.sampleCount = a.bufferLength;
    // Scale and offset apply only to 16-bit integer channels; double samples are used as they are.
    c.scale = a.sampleType == 2 ? a.amplitudeScale : 1.0;
    c.offset = a.sampleType == 2 ? a.amplitudeOffset : 0.0;
    channels_.push_back(c);
  }
  return true;
}

TPreviewScale TAcqReader::Scale(int channel) const {
  const AcqChannel& a = header_.channels.at(Index(channel));
  // A negative volt offset may outweigh the scale: the span is its size, so
  // the conversion never turns the signal over.
  double f = std::abs(2 * a.voltScale + a.voltOffset);
  if (!(f > 0) || !std::isfinite(f)) f = 1;
  TPreviewScale s;
  s.axisMin = -f;
  s.axisMax = f;
  s.fullScale = f;
  return s;
}

bool TAcqReader::ForEachSample(const std::function<bool(int, double)>& visit,
                               std::string& error) const {
  TBlockReader in;
  if (!in.Open(file_) || !in.Seek(header_.dataStart)) {
    error = "Cannot read " + file_.string() + ".";
    return false;
  }
  // At each tick of the base rate every channel whose divider divides the
  // tick gives one sample, in channel order. The ticks are counted, never
  // laid out: one cycle of the dividers can span a million ticks of 128
  // channels. `next` holds the tick of each channel's next sample.
  const std::size_t n = header_.channels.size();
  // left counts each channel's unread samples, next holds its next tick and step is its divider.
  std::vector<std::int64_t> left(n), next(n, 0), step(n);
  std::int64_t remaining = 0;
  for (std::size_t c = 0; c < n; ++c) {
    left[c] = header_.channels[c].bufferLength;
    step[c] = header_.channels[c].divider;
    remaining += left[c];
  }
  bool failed = false;
  // tick jumps to the smallest next among channels that still have samples. With dividers 1 and 2
  // and 4 and 2 samples, the order is ch1 ch2 at tick 0, ch1 at tick 1, ch1 ch2 at tick 2 and ch1
  // at tick 3.
  for (std::int64_t tick = 0; remaining > 0 && !failed;) {
    std::int64_t following = std::numeric_limits<std::int64_t>::max();
    for (std::size_t c = 0; c < n; ++c) {
      if (left[c] == 0) continue;
      if (next[c] == tick) {
        next[c] += step[c];
        double v = 0;
        if (header_.channels[c].sampleSize == 2) {
          std::int16_t s = 0;
          failed = !in.Read(&s, 2);
          v = s;
        } else {
          failed = !in.Read(&v, 8);
          // A double that is not finite is passed on as 0.
          if (!std::isfinite(v)) v = 0;
        }
        if (failed) break;
        --remaining;
        // Channels are numbered from 1; a false result from visit ends the walk with success.
        if (!visit(static_cast<int>(c) + 1, v)) return true;
        // A channel with no samples left is kept out of the next tick's minimum.
        if (--left[c] == 0) continue;
      }
      following = std::min(following, next[c]);
    }
    tick = following;
  }
  // The file ended before every counted sample could be read.
  if (failed) {
    error = "The AcqKnowledge file ends inside its data.";
    return false;
  }
  return true;
}

bool TAcqReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  // wanted is the total the preview can hold: with a preview length of 1000 and channels of 5000
  // and 200 samples it is 1200, and reading stops once it is reached.
  const auto n = static_cast<std::size_t>(PreviewLength());
  preview.assign(static_cast<std::size_t>(ChannelCount()), {});
  std::size_t wanted = 0;
  for (const auto& c : header_.channels)
    wanted += std::min<std::size_t>(n, static_cast<std::size_t>(c.bufferLength));
  std::size_t got = 0;
  return ForEachSample(
      [&](int channel, double raw) {
        auto& p = preview[static_cast<std::size_t>(channel - 1)];
        // Samples beyond the preview length of a full channel are read from the file but not kept.
        if (p.size() < n) {
          p.push_back(raw);
          ++got;
        }
        return got < wanted;
      },
      error);
}

bool TAcqReader::StreamChannel(int channel, std::int64_t& total,
                               const std::function<void(double)>& sink, std::string& error) {
  channel = CheckedChannel(channel, ChannelCount());
  total = Channel(channel).sampleCount;
  std::int64_t done = 0;
  return ForEachSample(
      [&](int c, double raw) {
        if (c != channel) return true;
        sink(raw);
        // Samples of other channels are read and dropped; the walk stops after this channel's last
        // sample.
        return ++done < total;
      },
      error);
}

std::string TAcqReader::WriteMarkers(const fs::path& workFolder, int) {
  const fs::path target = EventMarkerFile(workFolder);
  // Any old marker file is removed first, so stale markers never remain; a failed removal becomes
  // the warning.
  std::string warning = DeleteHandOverFile(target);
  bool equal = true;
  for (const auto& c : header_.channels)
    equal = equal && c.bufferLength == header_.channels.front().bufferLength;
  // Without the dividers in the headers, unequal channels leave the data's
  // end unknown, and with it the markers.
  if (!equal && !header_.dividers) return warning;
  std::vector<AcqMarker> markers;
  std::string error;
  // A marker read error replaces the warning as the result.
  if (!ReadAcqMarkers(file_, header_, markers, error)) return error;
  if (markers.empty()) return warning;
  // The rate is rounded before the conversion: at 1000 Hz, sample 2500 becomes the text "2500" ms.
  const double rate = static_cast<double>(Round(header_.rateHz));
  std::vector<MarkerLine> lines;
  for (const auto& m : markers)
    lines.push_back({std::to_string(Round(m.sample / rate * 1000.0)), m.text});
  if (!WriteMarkerFile(target, lines, error)) return error;
  return warning;
}

std::vector<TInfoRow> TAcqReader::FileInfoRows() const {
  std::string date, time;
  FileStampText(file_, date, time);
  return {{"Created (date)", date},
          {"Created (time)", time},
          {"File version", AcqVersionName(header_.version)},
          {"Number of channels", std::to_string(header_.channelCount)},
          {"Sampling frequency", NumberText(header_.rateHz) + " Hz"}};
}

std::vector<TInfoRow> TAcqReader::ChannelInfoRows(int channel) const {
  const TReaderChannel& c = Channel(channel);
  const AcqChannel& a = header_.channels.at(Index(channel));
  return {{"Channel ID", c.id},
          {"Comment text", c.comment},
          {"Units text", c.units},
          {"Number of samples", std::to_string(c.sampleCount)},
          {"Data type", a.sampleType == 1 ? "floating point" : "binary"},
          {"Duration (h:m:s)", DurationText(c.rateHz > 0 ? c.sampleCount / c.rateHz : 0)}};
}

}  // namespace prep
