/*
 * Parses the text of a WFDB header and decodes the samples of its signal file. Lines splits the
 * text; RecordLineIndex and SignalLineIndices locate the record line and the signal lines, and
 * NextField and LeadingInt take fields apart. CheckMitHeader runs a quick accept-or-refuse test,
 * and ParseMitHeader fills a MitHeader. OpenMitRecord runs both on one read of the file and takes
 * the data file and format from the first signal. MitSignalFile then reads frames through a 64 KiB
 * buffer after Open, keeping a running value per signal for format 8 and a held-back sample for
 * format 212; ShortFileMessage is meant for after the last ReadFrame.
 */
#include "prep/readers/MitFormat.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/TextLines.h"
#include "shared/Numbers.h"

namespace prep {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits on LF and strips trailing CRs, so "a\r\nb\n" gives "a" and "b"; a final LF adds no empty
// line because the loop stops once the text is used up.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// Next blank-separated field; `rest` keeps what follows it.
std::string_view NextField(std::string_view& rest) {
  std::size_t i = 0;
  while (i < rest.size() && IsBlank(rest[i])) ++i;
  std::size_t j = i;
  while (j < rest.size() && !IsBlank(rest[j])) ++j;
  auto field = rest.substr(i, j - i);
  rest.remove_prefix(j);
  return field;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

template <typename T>
bool ParseInt(std::string_view s, T& value) {
  // from_chars takes no leading '+', so it is removed first; the whole text must be consumed, and
  // an empty text fails.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && p == s.data() + s.size();
}

// Leading integer of a field such as "212" or "200(1024)/mV"; false when none.
bool LeadingInt(std::string_view s, int& value) {
  // Takes an optional sign followed by digits and parses only that prefix: "200(1024)/mV" gives
  // 200. A bare sign or a text with no leading digit leaves nothing to parse and returns false.
  std::size_t n = 0;
  if (n < s.size() && (s[n] == '-' || s[n] == '+')) ++n;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
  return ParseInt(s.substr(0, n), value);
}

// Index of the record line: the first line that is not empty and starts with
// neither '#' nor a blank.
std::size_t RecordLineIndex(const std::vector<std::string_view>& lines) {
  // Returns lines.size() when there is no such line; callers test for that.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].empty() && lines[i][0] != '#' && !IsBlank(lines[i][0])) return i;
  return lines.size();
}

// Indices of up to `count` signal lines after the record line; empty lines and
// comment lines between them are passed over, as the WFDB tools do.
std::vector<std::size_t> SignalLineIndices(const std::vector<std::string_view>& lines,
                                           std::size_t recordLine, int count) {
  std::vector<std::size_t> found;
  // Stops once `count` lines are found, so later lines stay outside the signal lines;
  // ParseMitHeader reads them as comment lines.
  for (std::size_t i = recordLine + 1; i < lines.size() && static_cast<int>(found.size()) < count;
       ++i) {
    const auto t = Trim(lines[i]);
    if (t.empty() || t[0] == '#') continue;
    found.push_back(i);
  }
  return found;
}

// The sampling frequency must be a whole number of Hz ("360" or "360.0").
bool ParseFrequency(std::string_view field, double& hz) {
  // Text from the first '/' or '(' onward is dropped, so "360(0)" is read as 360. The upper bound
  // keeps the value within int.
  const auto counter = field.find_first_of("/(");
  field = field.substr(0, counter);
  double v = 0;
  if (!TryStrToFloat(field, v) || v <= 0 || v != std::floor(v) || v > 2147483647.0) return false;
  hz = v;
  return true;
}

// Read line by line: a line without end cannot take memory without bound.
bool ReadText(const std::filesystem::path& path, std::string& text, std::string* error = nullptr) {
  std::string reason;
  const bool ok = platform::ReadTextFile(path.string(), text, reason);
  if (!ok && error) *error = reason;
  return ok;
}

std::string TooManySignalsText() {
  return "The record has more than " + std::to_string(MaxMitSignals) + " signals";
}

// Trims the text and turns each inner run of blanks into one space: " a\t\tb " gives "a b".
std::string CompactBlanks(std::string_view s) {
  std::string out;
  bool blank = false;
  for (char c : Trim(s)) {
    if (IsBlank(c)) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace

// The text must match exactly, so "0212" or "212x" is refused. MitSignalFile::Open passes
// std::to_string of its number.
bool IsSupportedMitFormat(std::string_view formatText) {
  return formatText == "8" || formatText == "16" || formatText == "61" || formatText == "80" ||
         formatText == "212";
}

int MitFormatScale(int format) { return format == 8 || format == 80 ? 16 : 1; }

MitValueRange MitFormatRange(int format) {
  // 212 holds 12-bit samples; every other format gets the 16-bit range.
  return format == 212 ? MitValueRange{-2048, 2047} : MitValueRange{-32768, 32767};
}

// Returns ok false with an empty detail when there is no record line or the frequency is not a
// whole positive number. The other tests run in this order: a '/' in the name, too many signals,
// no signals, a missing first data file, an unsupported format, too few signal lines, and signals
// in differing files or formats.
MitCheckResult CheckMitHeader(std::string_view headerText, const std::filesystem::path& folder) {
  MitCheckResult r;
  const auto lines = Lines(headerText);
  const std::size_t at = RecordLineIndex(lines);
  if (at >= lines.size()) return r;
  std::string_view rest = lines[at];
  const auto name = NextField(rest);
  if (name.find('/') != std::string_view::npos) {
    r.detail = "The file is a multi-segment record!";
    return r;
  }
  int signals = 0;
  // A count that is not a number leaves signals at 0, which is then refused as "no signals".
  LeadingInt(NextField(rest), signals);
  double hz = 0;
  if (!ParseFrequency(NextField(rest), hz)) return r;
  if (signals > MaxMitSignals) {
    r.detail = TooManySignalsText() + "!";
    return r;
  }
  // std::max turns a negative count into 0, so SignalLineIndices finds nothing and the header is
  // refused as having no signals.
  const auto signalLines = SignalLineIndices(lines, at, std::max(signals, 0));
  if (signals < 1 || signalLines.empty()) {
    r.detail = "The record has no signals!";
    return r;
  }
  std::string_view first = lines[signalLines[0]];
  const auto fileName = NextField(first);
  const auto format = NextField(first);
  const std::filesystem::path dataPath = folder / std::string(fileName);
  // Opened only to prove that the first signal's data file can be read; it is closed when the
  // function returns.
  std::ifstream probe(dataPath, std::ios::binary);
  if (fileName.empty() || !probe) {
    r.detail = "File " + dataPath.string() + " is missing.";
    return r;
  }
  if (!IsSupportedMitFormat(format)) {
    r.detail = "Format" + std::string(format) + " is not supported.";
    return r;
  }
  // One data file and one storage format serve every signal of the record.
  if (static_cast<int>(signalLines.size()) < signals) {
    r.detail = "The header lists fewer signal lines than signals!";
    return r;
  }
  for (std::size_t i = 1; i < signalLines.size(); ++i) {
    std::string_view line = lines[signalLines[i]];
    const auto otherFile = NextField(line);
    const auto otherFormat = NextField(line);
    if (otherFile != fileName || otherFormat != format) {
      r.detail = "The signals of the record are stored in different files or formats!";
      return r;
    }
  }
  r.ok = true;
  return r;
}

MitCheckResult CheckMitHeaderFile(const std::filesystem::path& headerPath) {
  std::string text;
  if (!ReadText(headerPath, text)) return {};
  return CheckMitHeader(text, headerPath.parent_path());
}

// Resets the header first, so a failed parse leaves only the fields set before the failure.
bool ParseMitHeader(std::string_view headerText, MitHeader& header, std::string& error) {
  header = {};
  const auto lines = Lines(headerText);
  const std::size_t at = RecordLineIndex(lines);
  if (at >= lines.size()) {
    error = "The header has no record line.";
    return false;
  }
  std::string_view rest = lines[at];
  header.recordName = std::string(NextField(rest));
  if (!LeadingInt(NextField(rest), header.signalCount) || header.signalCount < 0) {
    error = "The number of signals in the record line is not a number.";
    return false;
  }
  if (header.signalCount > MaxMitSignals) {
    error = TooManySignalsText() + ".";
    return false;
  }
  if (!ParseFrequency(NextField(rest), header.samplingFrequency)) {
    error = "The sampling frequency in the record line is not a whole number.";
    return false;
  }
  // What follows the frequency begins with the sample count; the base time and
  // date are its last two fields, the date last.
  std::string_view tail = Trim(rest);
  {
    std::string_view t = tail;
    const auto count = NextField(t);
    // The sample count is optional: an empty field keeps 0, which later means the count is absent.
    if (!count.empty() && !ParseInt(count, header.sampleCount)) {
      error = "The number of samples in the record line is not a number.";
      return false;
    }
    if (header.sampleCount < 0 || header.sampleCount > 2147483647) {
      error = "The number of samples in the record line is out of range.";
      return false;
    }
  }
  // The last blank-separated field is taken as the date and the one before it as the time. With
  // only a time, "650000 10:00:00" first puts "10:00:00" in baseDate; the ':' test swaps it into
  // baseTime and leaves baseDate empty.
  const auto lastBlank = tail.find_last_of(" \t");
  if (lastBlank != std::string_view::npos) {
    header.baseDate = std::string(tail.substr(lastBlank + 1));
    std::string_view before = Trim(tail.substr(0, lastBlank));
    const auto blank2 = before.find_last_of(" \t");
    if (blank2 != std::string_view::npos) header.baseTime = std::string(before.substr(blank2 + 1));
    if (header.baseDate.find(':') != std::string::npos) std::swap(header.baseDate, header.baseTime);
  }

  const auto signalLines = SignalLineIndices(lines, at, header.signalCount);
  if (static_cast<int>(signalLines.size()) < header.signalCount) {
    error = "The header lists fewer signal lines than signals.";
    return false;
  }
  // Only the first signalCount signal lines are read, and each one yields one MitSignalInfo in
  // signal order.
  for (int i = 0; i < header.signalCount; ++i) {
    std::string_view f = lines[signalLines[i]];
    MitSignalInfo s;
    s.fileName = std::string(NextField(f));
    s.formatText = std::string(NextField(f));
    LeadingInt(s.formatText, s.format);
    s.adcGain = std::string(NextField(f));
    s.resolution = std::string(NextField(f));
    const auto zero = NextField(f);
    if (!zero.empty() && !LeadingInt(zero, s.adcZero)) {
      error = "The ADC zero of signal " + std::to_string(i + 1) + " is not a number.";
      return false;
    }
    const auto initial = NextField(f);
    // An absent initial value defaults to the ADC zero.
    s.initialValue = s.adcZero;
    if (!initial.empty() && !LeadingInt(initial, s.initialValue)) {
      error = "The initial value of signal " + std::to_string(i + 1) + " is not a number.";
      return false;
    }
    const MitValueRange range = MitFormatRange(s.format);
    // Formats not read here are refused when the record is opened.
    for (const auto& [value, what] :
         {std::pair{s.adcZero, "ADC zero"}, std::pair{s.initialValue, "initial value"}}) {
      // Under format 212, for example, an ADC zero of 3000 is refused because the range ends at
      // 2047.
      if (IsSupportedMitFormat(s.formatText) && (value < range.low || value > range.high)) {
        error = std::string("The ") + what + " " + std::to_string(value) + " of signal " +
                std::to_string(i + 1) + " is outside what format " + s.formatText + " can hold (" +
                std::to_string(range.low) + ".." + std::to_string(range.high) + ").";
        return false;
      }
    }
    NextField(f);  // checksum
    NextField(f);  // block size
    // The rest of the line keeps its inner blanks.
    s.description = std::string(Trim(f));
    header.signalHeaders.push_back(std::move(s));
  }
  // Every line after the last signal line adds one entry, empty when the line has no '#', so the
  // entries follow the lines one for one. Comments placed before the record line or between signal
  // lines are not collected.
  for (std::size_t line = signalLines.empty() ? at + 1 : signalLines.back() + 1;
       line < lines.size(); ++line) {
    const auto hash = lines[line].find('#');
    header.comments.push_back(hash == std::string_view::npos
                                  ? std::string()
                                  : CompactBlanks(lines[line].substr(hash + 1)));
  }
  return true;
}

bool ReadMitHeaderFile(const std::filesystem::path& headerPath, MitHeader& header,
                       std::string& error) {
  std::string text;
  if (!ReadText(headerPath, text, &error)) return false;
  return ParseMitHeader(text, header, error);
}

MitSignalFile::~MitSignalFile() {
  if (file_) std::fclose(file_);
}

// Refuses an unsupported format, fewer than one signal, or a file that cannot be opened. Only
// after the file opens are path, format and counters set. Signals given no initial value start
// their running value at 0.
bool MitSignalFile::Open(const std::filesystem::path& path, int format, int signalCount,
                         std::span<const int> initialValues, std::string& error,
                         std::int64_t declaredFrames) {
  if (!IsSupportedMitFormat(std::to_string(format))) {
    error = "Format" + std::to_string(format) + " is not supported.";
    return false;
  }
  if (signalCount < 1) {
    error = "The record has no signals.";
    return false;
  }
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) {
    error = "File " + path.string() + " is missing.";
    return false;
  }
  path_ = path;
  format_ = format;
  signalCount_ = signalCount;
  declaredFrames_ = declaredFrames;
  framesRead_ = 0;
  running_.assign(static_cast<std::size_t>(signalCount), 0);
  for (int i = 0; i < signalCount && i < static_cast<int>(initialValues.size()); ++i)
    running_[i] = initialValues[i];
  buffer_.resize(65536);
  return true;
}

// Refills the buffer when it is exhausted; returns false at the end of the file or when no file is
// open.
bool MitSignalFile::NextByte(std::uint8_t& b) {
  if (pos_ == end_) {
    if (!file_) return false;
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    pos_ = 0;
    if (end_ == 0) return false;
  }
  b = buffer_[pos_++];
  return true;
}

// Format 8 adds the byte as a signed difference: with a running value of 100, byte 0xFE (-2) gives
// 98. Format 80 gives 0x80 as 0 and 0x00 as -128. Format 16 is little-endian, so 0x34 0x12 gives
// 4660, and format 61 is big-endian.
bool MitSignalFile::NextSample(int signal, int& value) {
  std::uint8_t b0, b1, b2;
  switch (format_) {
    case 8:
      if (!NextByte(b0)) return false;
      running_[signal] += static_cast<std::int8_t>(b0);
      value = static_cast<int>(std::clamp<std::int64_t>(running_[signal], INT_MIN, INT_MAX));
      return true;
    case 80:
      if (!NextByte(b0)) return false;
      value = static_cast<int>(b0) - 128;
      return true;
    case 16:
      if (!NextByte(b0) || !NextByte(b1)) return false;
      value = static_cast<std::int16_t>(static_cast<std::uint16_t>(b0 | (b1 << 8)));
      return true;
    case 61:
      if (!NextByte(b0) || !NextByte(b1)) return false;
      value = static_cast<std::int16_t>(static_cast<std::uint16_t>((b0 << 8) | b1));
      return true;
    // Three bytes carry two 12-bit samples: the first is b0 with the low nibble of b1 above it,
    // and the second is b2 with the high nibble of b1 above it. For example, b0 0xFF with b1 0x0F
    // gives 0xFFF, which sign-extends to -1. The second sample is held back and returned by the
    // next call whatever the signal, so pairs run across frame boundaries. When no third byte
    // exists, the lone sample is still returned.
    case 212: {
      if (havePending_) {
        havePending_ = false;
        value = pending_;
        return true;
      }
      if (!NextByte(b0) || !NextByte(b1)) return false;
      int a = ((b1 & 0x0F) << 8) | b0;
      if (a & 0x800) a -= 4096;
      value = a;
      if (NextByte(b2)) {
        int second = ((b1 >> 4) << 8) | b2;
        if (second & 0x800) second -= 4096;
        pending_ = second;
        havePending_ = true;
      }
      return true;
    }
    default:
      return false;
  }
}

// Fails when no file is open or the frame is too small. A frame cut off partway returns false
// without being counted, though its earlier entries and format-8 running values have already been
// written.
bool MitSignalFile::ReadFrame(std::span<int> frame) {
  if (!file_ || frame.size() < static_cast<std::size_t>(signalCount_)) return false;
  for (int s = 0; s < signalCount_; ++s)
    if (!NextSample(s, frame[s])) return false;
  ++framesRead_;
  return true;
}

// An absent header count (0) never produces a message.
std::string MitSignalFile::ShortFileMessage() const {
  if (framesRead_ >= declaredFrames_) return {};
  return "The file " + path_.string() + " is shorter than its header: it holds " +
         std::to_string(framesRead_) + " samples per signal, the header declares " +
         std::to_string(declaredFrames_) + ".";
}

// Reads the text once for both the check and the parse, and replaces an empty check detail with a
// general message. A passed check means at least one signal line exists, so front() has an
// element, and all signals share its file and format.
bool OpenMitRecord(const std::filesystem::path& headerPath, MitRecord& record, std::string& error) {
  record = {};
  std::string text;
  if (!ReadText(headerPath, text, &error)) return false;
  const auto check = CheckMitHeader(text, headerPath.parent_path());
  if (!check.ok) {
    error = check.detail.empty() ? "The file is not an MIT format record." : check.detail;
    return false;
  }
  if (!ParseMitHeader(text, record.header, error)) return false;
  record.dataFile = headerPath.parent_path() / record.header.signalHeaders.front().fileName;
  record.format = record.header.signalHeaders.front().format;
  return true;
}

}  // namespace prep
