/*
 * Parses CODAS recordings and serves them to the reader frame. ReadCodasHeader reads the fixed
 * fields, checks them against the file size and the header's end mark, and decodes each channel's
 * units and range byte. It then reads the marker trailer, the annotation block and the marker
 * comments. TCodasReader::Open turns the parsed header into its channel list and start time.
 * Preview and streaming both go through Frames, which reads interleaved frames from the data
 * start. WriteMarkers converts the markers into the hand-over marker file.
 */
#include "prep/readers/CodasFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "prep/core/Variable.h"
#include "prep/handover/HandOverFiles.h"
#include "shared/Numbers.h"

namespace prep {

namespace {

// Enough bytes to cover the last fixed field read, the 4-byte opening time at offset 36.
constexpr std::int64_t kFixedFields = 40;  // up to the opening time
constexpr std::int64_t kFirstEntry = 110;
constexpr int kEntryBytesUsed = 36;
// Matches the 5-bit mask applied to the channel count.
constexpr int kMaxChannels = 31;
constexpr std::uint16_t kEndMark = 0x8001;
// Indexed by the range byte's high nibble; kGains is indexed by its low nibble.
constexpr double kFullScales[] = {5000, 10000, 2500, 2048, 1280, 500000, 1000000};
constexpr double kGains[] = {1, 2, 5, 10, 50, 100, 500, 1000, 4, 8, 20, 200, 10000, 100000};

template <typename T>
T Get(const std::string& b, std::size_t at) {
  T v{};
  // Reads in the host's byte order; a field that would run past the buffer stays zero instead of
  // being read.
  if (at + sizeof(T) <= b.size()) std::memcpy(&v, b.data() + at, sizeof(T));
  return v;
}

// A text as the window and the marker file take it: a control character
// (a TAB or line break would split the marker file's lines) becomes a blank.
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return text;
}

// Splits a block into NUL-terminated texts; a last text without its NUL
// ends with the block.
std::vector<std::string> SplitTexts(const std::string& block) {
  std::vector<std::string> texts;
  std::size_t start = 0;
  // Example: "a\0\0b" gives "a", "" and "b"; a trailing NUL adds no empty text, because start then
  // equals the size.
  while (start < block.size()) {
    std::size_t end = block.find('\0', start);
    if (end == std::string::npos) end = block.size();
    texts.push_back(Printable(block.substr(start, end - start)));
    start = end + 1;
  }
  return texts;
}

// The first `count` NUL-terminated texts from `position` to the end of the
// file, read in blocks so that a long tail is read only as far as needed.
std::vector<std::string> ReadTexts(const fs::path& file, std::int64_t position, std::size_t count) {
  std::vector<std::string> texts;
  TBlockReader in;
  // A request for zero texts returns without opening the file.
  if (count == 0 || !in.Open(file) || !in.Seek(position)) return texts;
  std::string current;
  char c = 0;
  while (texts.size() < count && in.Read(&c, 1)) {
    if (c == '\0') {
      texts.push_back(Printable(std::move(current)));
      current.clear();
    } else {
      current += c;
    }
  }
  // An unterminated text at the end of the file still counts, but an empty tail does not.
  if (texts.size() < count && !current.empty()) texts.push_back(Printable(std::move(current)));
  return texts;
}

}  // namespace

// The codes are range-checked in ReadCodasHeader before a channel is stored, so channels it
// produced always index inside the tables.
double CodasChannel::FullScale() const { return kFullScales[fullScaleCode]; }
double CodasChannel::Gain() const { return kGains[gainCode]; }

bool CheckCodasEndMark(const fs::path& file) {
  const std::string head = ReadFileStart(file, 8);
  // Bytes 6..7 give the header size H; H must be at least 2 because the end mark occupies its last
  // two bytes.
  if (head.size() < 8) return false;
  const auto h = Get<std::uint16_t>(head, 6);
  if (h < 2) return false;
  const std::string mark = ReadFileStart(file, h);
  return mark.size() == h && Get<std::uint16_t>(mark, h - 2u) == kEndMark;
}

std::string CodasStartTime(std::uint32_t openingTime) {
  // Only the time of day is kept, with no time-zone shift: 90061 s gives 3661 s, shown as "1:1:1".
  const std::uint32_t t = openingTime % 86400;
  return std::to_string(t / 3600) + ":" + std::to_string(t / 60 % 60) + ":" +
         std::to_string(t % 60);
}

bool ReadCodasHeader(const fs::path& file, CodasHeader& h, std::string& error) {
  h = {};
  const std::string name = file.filename().string();
  std::error_code ec;
  const auto size = static_cast<std::int64_t>(fs::file_size(file, ec));
  if (ec) {
    error = "Cannot open " + file.string() + ".";
    return false;
  }
  // Returns false, so each check below can report and return in one statement.
  auto damaged = [&](const std::string& what) {
    error = "The CODAS file " + name + " is damaged: " + what;
    return false;
  };
  const std::string fixed = ReadFileStart(file, kFixedFields);
  if (static_cast<std::int64_t>(fixed.size()) < kFixedFields)
    return damaged("it ends inside its header.");
  h.channelCount = Get<std::uint16_t>(fixed, 0) & 0x1F;
  h.entrySize = static_cast<unsigned char>(fixed[5]);
  h.headerSize = Get<std::uint16_t>(fixed, 6);
  h.dataSize = Get<std::uint32_t>(fixed, 8);
  h.trailerSize = Get<std::uint32_t>(fixed, 12);
  h.annotationSize = Get<std::uint16_t>(fixed, 16);
  h.intervalS = Get<double>(fixed, 28);
  h.openingTime = Get<std::uint32_t>(fixed, 36);
  if (h.channelCount < 1 || h.channelCount > kMaxChannels)
    return damaged("its header gives no channel.");
  if (h.entrySize < kEntryBytesUsed) return damaged("its channel entries are too short.");
  // Example: 2 channels with 36-byte entries need H ≥ 110 + 72 + 2 = 184; the 2 bytes are the end
  // mark.
  if (h.headerSize < kFirstEntry + h.channelCount * h.entrySize + 2)
    return damaged("its channel entries do not fit in its header.");
  if (h.headerSize > size) return damaged("it ends inside its header.");
  const std::string head = ReadFileStart(file, static_cast<std::size_t>(h.headerSize));
  if (static_cast<std::int64_t>(head.size()) < h.headerSize)
    return damaged("it ends inside its header.");
  if (Get<std::uint16_t>(head, static_cast<std::size_t>(h.headerSize - 2)) != kEndMark)
    return damaged("its header has no end mark.");
  // Rejects zero, negative, NaN (the negated comparison catches it), infinite, and intervals so
  // small that the rate 1 / interval overflows.
  if (!(h.intervalS > 0) || !std::isfinite(h.intervalS) || !std::isfinite(1 / h.intervalS))
    return damaged("its sample interval is not a positive number.");
  for (int k = 0; k < h.channelCount; ++k) {
    const auto at = static_cast<std::size_t>(kFirstEntry + k * h.entrySize);
    CodasChannel c;
    // The entries end at least 2 bytes before H and are at least 36 bytes long, so the 6 units
    // bytes at offset 24 lie inside the header; the text stops at the first NUL.
    const std::string units = head.substr(at + 24, 6);
    c.units = Printable(units.substr(0, units.find('\0')));
    // Both nibbles can reach 15, but only 14 gains and 7 full scales exist, hence the check.
    const auto range = static_cast<unsigned char>(head[at + 33]);
    c.gainCode = range & 0x0F;
    c.fullScaleCode = range >> 4;
    if (c.gainCode >= static_cast<int>(std::size(kGains)) ||
        c.fullScaleCode >= static_cast<int>(std::size(kFullScales)))
      return damaged("the range of channel " + std::to_string(k + 1) + " is unknown.");
    h.channels.push_back(c);
  }
  const std::int64_t frameBytes = 2 * h.channelCount;
  // Example: D = 1000 with 3 channels gives 166 frames; the leftover bytes are ignored.
  h.samplesPerChannel = h.dataSize / frameBytes;
  if (h.samplesPerChannel == 0) return damaged("it holds no samples.");
  h.framesPresent = std::min(h.samplesPerChannel, (size - h.headerSize) / frameBytes);
  if (h.framesPresent == 0) return damaged("it ends before its first samples.");
  // A file cut inside its data has lost the blocks after it.
  if (h.headerSize + h.dataSize > size) return true;
  const std::int64_t trailerStart = h.headerSize + h.dataSize;
  if (trailerStart + h.trailerSize + h.annotationSize > size)
    return damaged("its event markers or annotations reach past its end.");

  TBlockReader in;
  if (!in.Open(file) || !in.Seek(trailerStart)) {
    error = "Cannot read " + file.string() + ".";
    return false;
  }
  // Each marker is a 4-byte int32 in host order. With a 0.001 s interval, v = −2500 gives a marker
  // at 2.5 s, while 0 is skipped.
  for (std::int64_t i = 0; i < h.trailerSize / 4; ++i) {
    std::int32_t v = 0;
    if (!in.Read(&v, 4)) return damaged("its event markers reach past its end.");
    // Values at or below minus the samples per channel mark no event.
    if (v != 0 && v > -h.samplesPerChannel)
      h.markers.push_back({std::abs(static_cast<double>(v)) * h.intervalS, {}});
  }
  std::string annotations(static_cast<std::size_t>(h.annotationSize), '\0');
  if (!in.Seek(trailerStart + h.trailerSize) || !in.Read(annotations.data(), annotations.size()))
    return damaged("its annotations reach past its end.");
  const std::vector<std::string> texts = SplitTexts(annotations);
  // Annotations go to the channels in order; channels beyond the texts found keep an empty id.
  for (std::size_t k = 0; k < h.channels.size() && k < texts.size(); ++k)
    h.channels[k].annotation = texts[k];
  // Comments follow the annotations, one per kept marker in order; markers without one keep an
  // empty comment.
  const std::vector<std::string> comments =
      ReadTexts(file, trailerStart + h.trailerSize + h.annotationSize, h.markers.size());
  for (std::size_t m = 0; m < h.markers.size() && m < comments.size(); ++m)
    h.markers[m].comment = comments[m];
  return true;
}

// ---- Reader ----

TReaderCheck TCodasReader::Check(const fs::path& file) const {
  TReaderCheck c;
  c.ok = CheckCodasEndMark(file);
  return c;
}

bool TCodasReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  channels_.clear();
  header_ = {};
  CodasHeader h;
  if (!ReadCodasHeader(file, h, error)) return false;
  header_ = std::move(h);
  for (const CodasChannel& k : header_.channels) {
    TReaderChannel c;
    c.id = k.annotation;
    c.units = k.units;
    // Example: a 0.002 s interval gives 500 Hz.
    c.rateHz = 1 / header_.intervalS;
    c.sampleCount = header_.samplesPerChannel;
    // One count of the ±32768 range is the axis maximum / 32768.
    c.scale = k.AxisMax() / 32768;
    channels_.push_back(c);
  }
  RecordingStartTime = CodasStartTime(header_.openingTime);
  return true;
}

TPreviewScale TCodasReader::Scale(int channel) const {
  const double m = header_.channels.at(Index(channel)).AxisMax();
  // The axis is symmetric around zero; the third value is its span: m = 5 gives −5, 5 and 10.
  return {-m, m, 2 * m};
}

// Example: an axis maximum of 5 gives a span of 10 and a factor of 409.6.
double TCodasReader::OutputFactor(int channel) const { return 4096.0 / Scale(channel).fullScale; }

bool TCodasReader::Frames(std::int64_t frames,
                          const std::function<bool(const std::int16_t*)>& visit,
                          std::string& error) const {
  TBlockReader in;
  if (!in.Open(file_) || !in.Seek(header_.headerSize)) {
    error = "Cannot read " + file_.string() + ".";
    return false;
  }
  std::vector<std::int16_t> frame(static_cast<std::size_t>(header_.channelCount));
  for (std::int64_t f = 0; f < frames; ++f) {
    // Each frame is one int16 per channel, read in host order; a short read fails the whole pass.
    if (!in.Read(frame.data(), frame.size() * 2)) {
      error = "The file " + file_.filename().string() + " cannot be read to its end.";
      return false;
    }
    // Ending early through visit still counts as success.
    if (!visit(frame.data())) break;
  }
  return true;
}

bool TCodasReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  preview.assign(channels_.size(), {});
  return Frames(
      std::min<std::int64_t>(PreviewLength(), header_.framesPresent),
      [&](const std::int16_t* f) {
        for (std::size_t c = 0; c < preview.size(); ++c) preview[c].push_back(f[c]);
        return true;
      },
      error);
}

bool TCodasReader::StreamChannel(int channel, std::int64_t& total,
                                 const std::function<void(double)>& sink, std::string& error) {
  const std::size_t c = Index(channel);
  // total reports the count that D promises, even when the file is cut; only framesPresent samples
  // reach sink, and the warning records the difference.
  total = header_.samplesPerChannel;
  if (header_.DataCut())
    streamWarning_ = CutDataWarning(file_, header_.framesPresent, header_.samplesPerChannel);
  return Frames(
      header_.framesPresent,
      [&](const std::int16_t* f) {
        sink(f[c]);
        return true;
      },
      error);
}

std::string TCodasReader::WriteMarkers(const fs::path& workFolder, int) {
  // The marker file of an earlier recording must not outlive this one.
  const fs::path target = EventMarkerFile(workFolder);
  // The old marker file is deleted even when this recording has no markers.
  const std::string warning = DeleteHandOverFile(target);
  if (header_.markers.empty()) return warning;
  std::vector<MarkerLine> lines;
  for (const CodasMarker& m : header_.markers)
    lines.push_back({FloatToStrDot(m.timeS * 1000), m.comment});
  std::string error;
  // A write failure returns its own error in place of any deletion warning.
  if (!WriteMarkerFile(target, lines, error)) return error;
  return warning;
}

std::vector<TInfoRow> TCodasReader::HeaderFacts(int channel) const {
  // The id is the channel's user annotation; the format has no comment.
  std::vector<TInfoRow> rows = TRecordingReader::HeaderFacts(channel);
  // Retitles the third row of the base list and drops its last row.
  rows[2].title = "User Annotation:";
  rows.pop_back();
  return rows;
}

std::vector<TInfoRow> TCodasReader::FileInfoRows() const {
  std::string date, time;
  FileStampText(file_, date, time);
  return {{"Created (date)", date},
          {"Created (time)", time},
          {"Num. of Channels", std::to_string(header_.channelCount)},
          {"Sampling Frequency", NumberText(1 / header_.intervalS) + " Hz"},
          {"Num. of Event Markers", std::to_string(header_.markers.size())}};
}

std::vector<TInfoRow> TCodasReader::ChannelInfoRows(int channel) const {
  const TReaderChannel& c = Channel(channel);
  return {{"User Annotation", c.id},
          {"Units text", c.units},
          {"Number of samples", std::to_string(c.sampleCount)},
          {"Duration (h:m:s)", DurationText(c.sampleCount * header_.intervalS)}};
}

}  // namespace prep
