/*
 * Reads European Data Format recordings. Open parses the whole text header through ReadEdfHeader
 * and derives each signal's linear digital-to-physical mapping, its preview scale and its span
 * factor. These per-signal tables, the header and the file size then back every later call, so
 * Open must succeed first. The number of records comes from the file size, not from the header's
 * declared count. ReadPreview walks records in order and keeps the first samples of every signal.
 * StreamChannel seeks past the skipped records and then alternates a skip and a read of one
 * signal's block in each record.
 */
#include "prep/readers/EdfFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace prep {

namespace {

// Blanks and NULs off both ends: the header's fields are padded with either.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return std::string(s);
}

// Runs of blanks as one, none at either end.
std::string Compacted(std::string_view s) { return CompactChar(Trimmed(s), ' '); }

// value changes only on success; a field that does not parse as a 32-bit integer returns false and
// leaves it as it was.
bool IntField(std::string_view text, std::int64_t& value) {
  std::int32_t v = 0;
  if (!TryStrToInt(StripChar(text, ' '), v)) return false;
  value = v;
  return true;
}

// Sequential reading of the header's fixed-width text fields.
struct FieldReader {
  const std::string& bytes;
  std::size_t pos = 0;
  // Past the end of the bytes a field comes back empty instead of making substr throw. pos still
  // advances, so later fields stay empty too, and a field cut by the end comes back short.
  std::string Next(std::size_t width) {
    std::string s = pos < bytes.size() ? bytes.substr(pos, width) : std::string();
    pos += width;
    return s;
  }
};

// The three numbers of the first 256 bytes that the handler check and the full parse both need.
struct FixedPart {
  int version = 0;
  int signals = 0;
  std::int64_t headerBytes = 0;
};

// Version is the first 8 characters, the header size is the 8 at offset 184 and the signal count
// is the 4 at offset 252.
bool ReadFixedPart(const std::string& bytes, FixedPart& f) {
  if (bytes.size() < 256) return false;
  std::int32_t version = 0, signals = 0;
  if (!TryStrToInt(Trimmed(bytes.substr(0, 8)), version)) return false;
  if (!TryStrToInt(Trimmed(bytes.substr(252, 4)), signals)) return false;
  f.version = version;
  f.signals = signals;
  return IntField(bytes.substr(184, 8), f.headerBytes);
}

}  // namespace

// 12-bit offset binary, high byte first: 0x0F,0xFF gives 4095 - 2048 = 2047 and 0x00,0x00 gives
// -2048. A byte pair beyond 12 bits, such as 0x90,0x00 (36864 - 2048 = 34816), is clipped to
// 32760.
int EdfBigSample(unsigned char b1, unsigned char b2) {
  const int v = std::clamp(b1 * 256 + b2 - 2048, -32768, 32767);
  return std::clamp(v, -32760, 32760);
}

int EdfLittleSample(unsigned char b1, unsigned char b2) {
  // Two's complement, low byte first: 0x00,0x80 is -32768 and ends as -32760.
  const int v = static_cast<std::int16_t>(static_cast<std::uint16_t>(b1 | (b2 << 8)));
  return std::clamp(v, -32760, 32760);
}

bool CheckEdfHeader(const fs::path& file) {
  FixedPart f;
  if (!ReadFixedPart(ReadFileStart(file, 256), f)) return false;
  // Example: 3 signals need a header of 256 × 4 = 1024 bytes.
  return f.version >= 0 && f.version <= 50 && f.signals >= 1 && f.signals <= EdfMaxSignals &&
         f.headerBytes == 256LL * (f.signals + 1);
}

bool ReadEdfHeader(const fs::path& file, EdfHeader& h, std::string& error) {
  // Resetting first means a failed parse never leaves fields from an earlier file.
  h = {};
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) {
    error = "Cannot open " + file.string() + ".";
    return false;
  }
  const std::string fixed = ReadFileStart(file, 256);
  FixedPart f;
  if (!ReadFixedPart(fixed, f) || f.signals < 1 || f.signals > EdfMaxSignals ||
      f.headerBytes != 256LL * (f.signals + 1)) {
    error = "The EDF header is damaged: its signal count or header size is wrong.";
    return false;
  }
  const std::string bytes = ReadFileStart(file, static_cast<std::size_t>(f.headerBytes));
  if (static_cast<std::int64_t>(bytes.size()) < f.headerBytes) {
    error = "The file ends inside its EDF header.";
    return false;
  }
  FieldReader r{bytes};
  h.version = f.version;
  // Passes over the version field, which was already parsed from the fixed part.
  r.Next(8);
  h.patient = r.Next(80);
  h.recording = r.Next(80);
  h.startDate = ReplaceChars(Trimmed(r.Next(8)), CharSet{'.'}, '/');
  h.startTime = ReplaceChars(Trimmed(r.Next(8)), CharSet{'.'}, ':');
  // Passes over the header-size field; f.headerBytes already holds it.
  r.Next(8);
  h.headerBytes = f.headerBytes;
  h.reserved = r.Next(44);
  h.recordCountText = r.Next(8);
  const std::string duration = Trimmed(r.Next(8));
  h.signalCountText = r.Next(4);
  h.signalCount = f.signals;
  // Fractional record durations are EDF+; a comma is read as well.
  h.recordDuration = StrToFloatAnyDecimal(duration);
  // The negated comparison also rejects NaN.
  if (!(h.recordDuration > 0) || !std::isfinite(h.recordDuration)) {
    error = "The duration of a data record (\"" + duration + "\") is not a positive number.";
    return false;
  }
  // Each signal field is laid out for all signals in turn: every label, then every transducer, and
  // so on. That is why `each` fills one member across all signals before moving on.
  h.signalHeaders.resize(static_cast<std::size_t>(h.signalCount));
  auto each = [&](std::size_t width, std::string EdfSignal::*field) {
    for (auto& s : h.signalHeaders) s.*field = r.Next(width);
  };
  each(16, &EdfSignal::label);
  each(80, &EdfSignal::transducer);
  each(8, &EdfSignal::dimension);
  each(8, &EdfSignal::physicalMin);
  each(8, &EdfSignal::physicalMax);
  each(8, &EdfSignal::digitalMin);
  each(8, &EdfSignal::digitalMax);
  each(80, &EdfSignal::prefiltering);
  // recordSamples sums every signal's block. For blocks of 256, 256 and 1 samples it is 513, so
  // one record takes 1026 bytes.
  for (std::size_t i = 0; i < h.signalHeaders.size(); ++i) {
    std::int64_t n = 0;
    const std::string text = r.Next(8);
    if (!IntField(text, n) || n < 1) {
      error = "Signal " + std::to_string(i + 1) + " has no valid number of samples per record (\"" +
              Trimmed(text) + "\").";
      return false;
    }
    h.signalHeaders[i].samplesPerRecord = static_cast<int>(n);
    h.recordSamples += n;
  }
  for (std::size_t i = 0; i < h.signalHeaders.size(); ++i) {
    const double dmin = StrToFloatAnyDecimal(h.signalHeaders[i].digitalMin);
    const double dmax = StrToFloatAnyDecimal(h.signalHeaders[i].digitalMax);
    // Equal nonzero limits would divide by zero in Open. Both limits at zero are allowed; Open and
    // HeaderScale then treat the samples as unscaled.
    if (dmin == dmax && dmin != 0) {
      error = "Signal " + std::to_string(i + 1) +
              " has the same digital minimum and maximum; it cannot be scaled.";
      return false;
    }
  }
  if (static_cast<std::int64_t>(size) < h.headerBytes) {
    error = "The file ends inside its EDF header.";
    return false;
  }
  return true;
}

TReaderCheck TEdfReader::Check(const fs::path& file) const {
  TReaderCheck c;
  c.ok = CheckEdfHeader(file);
  std::string ext = file.extension().string();
  // The extension is upper-cased so ".edf" and ".EDF" are treated alike.
  for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  c.boxKind = ext == ".EDF" ? 4 : ext == ".REC" ? 10 : 0;
  return c;
}

namespace {

// The span of the preview axis becomes 4096 in the sample file.
double SpanFactor(double fullScale) { return fullScale != 0 ? 4096.0 / fullScale : 1.0; }

}  // namespace

bool TEdfReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  // Cleared before parsing so that a failed Open leaves no channels from a previous file.
  channels_.clear();
  scales_.clear();
  spanFactors_.clear();
  if (!ReadEdfHeader(file, header_, error)) return false;
  std::error_code ec;
  fileSize_ = static_cast<std::int64_t>(fs::file_size(file, ec));
  for (const auto& s : header_.signalHeaders) {
    TReaderChannel c;
    c.id = Compacted(s.label);
    c.comment = Compacted(s.transducer);
    c.units = Trimmed(s.dimension);
    // Example: 256 samples per record of 1 s gives 256 Hz.
    c.rateHz = s.samplesPerRecord / header_.recordDuration;
    c.sampleCount = RecordCount() * s.samplesPerRecord;
    const double pmin = StrToFloatAnyDecimal(s.physicalMin);
    const double pmax = StrToFloatAnyDecimal(s.physicalMax);
    const double dmin = StrToFloatAnyDecimal(s.digitalMin);
    const double dmax = StrToFloatAnyDecimal(s.digitalMax);
    if (dmin == 0 && dmax == 0) {
      c.scale = 1;
      c.offset = 0;
    } else {
      // The physical value of a digital one, as EDF defines it.
      c.scale = (pmax - pmin) / (dmax - dmin);
      c.offset = pmin - dmin * c.scale;
    }
    channels_.push_back(c);
    // Parsed once: the conversion asks for the scale of every sample.
    scales_.push_back(HeaderScale(s));
    spanFactors_.push_back(SpanFactor(scales_.back().fullScale));
  }
  // Open fails when FirstSelectable finds no signal other than annotations.
  if (FirstSelectable() == 0) {
    error = "The file holds only EDF+ annotation signals: there is no signal to convert.";
    return false;
  }
  return true;
}

// Labels are compacted before the comparison, so padding or doubled blanks still match "EDF
// Annotations".
bool TEdfReader::IsAnnotation(int channel) const {
  return channel >= 1 && channel <= ChannelCount() &&
         Compacted(header_.signalHeaders[static_cast<std::size_t>(channel - 1)].label) ==
             "EDF Annotations";
}

bool TEdfReader::Selectable(int channel) const {
  return channel >= 1 && channel <= ChannelCount() && !IsAnnotation(channel);
}

TPreviewScale TEdfReader::Scale(int channel) const { return scales_.at(Index(channel)); }

// fullScale is the sum of both ends' magnitudes: -500..500 gives 1000 and a span factor of 4.096.
// Unscaled signals get the axis -32760..32760 and a full scale of 65520.
TPreviewScale TEdfReader::HeaderScale(const EdfSignal& s) {
  TPreviewScale p;
  if (StrToFloatAnyDecimal(s.digitalMin) == 0 && StrToFloatAnyDecimal(s.digitalMax) == 0) {
    p.axisMin = -32760;
    p.axisMax = 32760;
  } else {
    p.axisMin = StrToFloatAnyDecimal(s.physicalMin);
    p.axisMax = StrToFloatAnyDecimal(s.physicalMax);
  }
  p.fullScale = std::abs(p.axisMin) + std::abs(p.axisMax);
  return p;
}

double TEdfReader::OutputFactor(int channel) const { return spanFactors_.at(Index(channel)); }

// The common mapping with the same operations in the same order, the
// channel's values taken once a block (a single value needs no override).
void TEdfReader::OutputValues(const double* raw, std::size_t n, int channel,
                              const TViewSettings& view, double* out) const {
  const std::size_t c = Index(channel);
  const double scale = channels_.at(c).scale, offset = channels_.at(c).offset;
  const double zero = view.zeroAdjust * scales_.at(c).fullScale / 100.0;
  const double gain = view.gain, span = spanFactors_.at(c);
  const bool invert = view.invert;
  for (std::size_t i = 0; i < n; ++i) {
    const double v = (invert ? -raw[i] : raw[i]) * scale + offset;
    out[i] = (v * gain + zero) * span;
  }
}

std::int64_t TEdfReader::RecordCount() const {
  if (header_.recordSamples <= 0) return 0;
  // Only whole records count. Example: header 1024 bytes, recordSamples 513 and file size 11384
  // give 10360 / 2 / 513 = 10 records, and the 100 extra bytes are ignored.
  return std::max<std::int64_t>(0, fileSize_ - header_.headerBytes) / 2 / header_.recordSamples;
}

std::int64_t TEdfReader::DeclaredRecords() const {
  std::int64_t n = -1;
  // A field that is not a whole number, or one below zero, reads as -1.
  if (!IntField(header_.recordCountText, n) || n < 0) return -1;
  return n;
}

std::int64_t TEdfReader::SkippedRecords() const {
  // Example: offsetS 100 with 30 s records rounds 3.33 to 3 records (90 s). The result never
  // exceeds the records present.
  if (!(offsetS > 0) || header_.recordDuration <= 0) return 0;
  // The skip covers whole records, so every signal starts at its own offset.
  return std::min(RecordCount(),
                  static_cast<std::int64_t>(Round(offsetS / header_.recordDuration)));
}

std::string TEdfReader::RecordingDateText() const { return header_.startDate; }
std::string TEdfReader::RecordingTimeText() const { return header_.startTime; }

std::string TEdfReader::ShiftedStartTime() const {
  int h = 0, m = 0, s = 0;
  // At least hours and minutes must parse; otherwise the header text is returned unshifted.
  if (std::sscanf(header_.startTime.c_str(), "%d:%d:%d", &h, &m, &s) < 2) return header_.startTime;
  const std::int64_t shift = Round(SkippedSeconds());
  // The result wraps around midnight: 23:59:30 shifted by 60 s gives 86430 % 86400 = 30, written
  // "0:00:30".
  std::int64_t t = (h * 3600LL + m * 60LL + s + shift) % 86400;
  if (t < 0) t += 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(t / 3600),
                static_cast<long long>(t / 60 % 60), static_cast<long long>(t % 60));
  return text;
}

namespace {

// A record holds every signal's block and its size comes from the header (a
// day in one record is hundreds of MB): the reader takes only the chosen
// signal's samples, this many at a time, and passes over the other blocks.
constexpr std::int64_t kPieceSamples = 32768;

// Reads `count` samples from where `in` stands, a piece at a time, and hands
// each to `take` decoded; false when the file ends first.
template <typename Take>
bool ReadSamples(TBlockReader& in, std::int64_t count, bool littleEndian,
                 std::vector<unsigned char>& piece, Take&& take) {
  while (count > 0) {
    // A block is read in pieces of at most kPieceSamples, so the buffer stays bounded however long
    // the block is.
    const auto n = static_cast<std::size_t>(std::min(count, kPieceSamples));
    piece.resize(2 * n);
    if (!in.Read(piece.data(), piece.size())) return false;
    for (const unsigned char* b = piece.data(); b != piece.data() + piece.size(); b += 2)
      take(littleEndian ? EdfLittleSample(b[0], b[1]) : EdfBigSample(b[0], b[1]));
    count -= static_cast<std::int64_t>(n);
  }
  return true;
}

}  // namespace

bool TEdfReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  const int n = PreviewLength();
  preview.assign(static_cast<std::size_t>(ChannelCount()), {});
  TBlockReader in;
  if (!in.Open(file_)) {
    error = "Cannot open " + file_.string() + ".";
    return false;
  }
  const std::int64_t recordBytes = header_.recordSamples * 2;
  // If the data ends before or inside the preview, the samples read so far are kept and the call
  // still returns true.
  if (!in.Seek(header_.headerBytes + SkippedRecords() * recordBytes)) return true;
  // Only whole records are read.
  const std::int64_t records = RecordCount() - SkippedRecords();
  auto full = [&] {
    for (const auto& p : preview)
      if (static_cast<int>(p.size()) < n) return false;
    return true;
  };
  std::vector<unsigned char> piece;
  // The unread bytes of consecutive blocks build up here and are passed over with one Skip, right
  // before the next read.
  std::int64_t pass = 0;  // bytes to pass over before the next read
  for (std::int64_t r = 0; r < records && !full(); ++r) {
    for (int s = 0; s < ChannelCount(); ++s) {
      auto& out = preview[static_cast<std::size_t>(s)];
      const int count = header_.signalHeaders[static_cast<std::size_t>(s)].samplesPerRecord;
      // A block longer than the preview is skipped to its end.
      const std::int64_t take = std::min<std::int64_t>(count, n - static_cast<int>(out.size()));
      if (take > 0) {
        if (pass > 0 && !in.Skip(pass)) return true;
        pass = 0;
        if (!ReadSamples(in, take, littleEndian, piece, [&](int v) { out.push_back(v); }))
          return true;
      }
      pass += 2 * (count - take);
    }
  }
  return true;
}

bool TEdfReader::StreamChannel(int channel, std::int64_t& total,
                               const std::function<void(double)>& sink, std::string& error) {
  channel = CheckedChannel(channel, ChannelCount());
  TBlockReader in;
  if (!in.Open(file_)) {
    error = "Cannot open " + file_.string() + ".";
    return false;
  }
  const std::int64_t recordBytes = header_.recordSamples * 2;
  const std::int64_t records = RecordCount() - SkippedRecords();
  const auto s = static_cast<std::size_t>(channel - 1);
  const int count = header_.signalHeaders[s].samplesPerRecord;
  std::int64_t first = 0;
  for (std::size_t i = 0; i < s; ++i)
    first += 2 * std::int64_t{header_.signalHeaders[i].samplesPerRecord};
  // total is set before any reading, so callers get the expected count even when a read then
  // fails.
  total = records * count;
  if (!in.Seek(header_.headerBytes + SkippedRecords() * recordBytes)) {
    error = "Cannot read " + file_.string() + ".";
    return false;
  }
  // With no records left after the skip, nothing is read and no warning is set.
  if (records <= 0) return true;
  std::vector<unsigned char> piece;
  // From the channel's block in one record to its block in the next.
  const std::int64_t between = recordBytes - 2 * std::int64_t{count};
  for (std::int64_t r = 0; r < records; ++r) {
    if (!in.Skip(r == 0 ? first : between) || !ReadSamples(in, count, littleEndian, piece, sink)) {
      error = "Cannot read " + file_.string() + ".";
      return false;
    }
  }
  // A file cut while it was copied or recorded: what the header promised
  // against what was converted.
  const std::int64_t declared = DeclaredRecords() - SkippedRecords();
  // The header promising more records than the file holds is reported first. Otherwise the warning
  // reports bytes after the last whole record.
  if (DeclaredRecords() > RecordCount())
    streamWarning_ = CutDataWarning(file_, total, declared * count);
  else if ((fileSize_ - header_.headerBytes) % recordBytes != 0)
    streamWarning_ = "The file " + file_.filename().string() + " ends inside a data record: the " +
                     std::to_string(RecordCount()) + " whole records before it were converted.";
  return true;
}

// The creation stamp comes from the file system; the start date and time come from the header.
std::vector<TInfoRow> TEdfReader::FileInfoRows() const {
  std::string date, time;
  FileStampText(file_, date, time);
  std::vector<TInfoRow> rows{
      {"Patient ID", Compacted(header_.patient)},
      {"Comment text", Compacted(header_.recording)},
      {"Created (Date/Time)", date + "       " + time},
      {"Start (Date/Time)", header_.startDate + "       " + header_.startTime},
      {"File version (EDF)", std::to_string(header_.version)},
      {"Number of channels", header_.signalCountText}};
  // The annotation signals are left out of the channel choice; this row says where they are.
  std::vector<std::string> annotations;
  for (int ch = 1; ch <= ChannelCount(); ++ch)
    if (IsAnnotation(ch)) annotations.push_back(std::to_string(ch));
  if (!annotations.empty()) {
    // Example: annotation signals 3 and 5 give "channels 3, 5 (not converted)".
    std::string list = annotations.size() == 1 ? "channel " : "channels ";
    for (std::size_t i = 0; i < annotations.size(); ++i) list += (i ? ", " : "") + annotations[i];
    rows.push_back({"Annotation signals", list + " (not converted)"});
  }
  return rows;
}

std::vector<TInfoRow> TEdfReader::ChannelInfoRows(int channel) const {
  const TReaderChannel& c = Channel(channel);
  const EdfSignal& s = header_.signalHeaders.at(Index(channel));
  return {{"Channel ID", c.id},
          {"Comment text", c.comment},
          {"Units text", c.units},
          {"Filter", Compacted(s.prefiltering)},
          {"Number of samples", std::to_string(c.sampleCount)},
          {"Sampling frequency", NumberText(c.rateHz) + " Hz"},
          {"Duration (h:m:s)", DurationText(c.rateHz > 0 ? c.sampleCount / c.rateHz : 0)}};
}

}  // namespace prep
