#include "prep/readers/MedNaticFormat.h"

#include <algorithm>
#include <cstdio>

#include "prep/core/Variable.h"
#include "prep/handover/TextNumbers.h"
#include "shared/Numbers.h"

namespace prep {

namespace {

// Characters kept of a field: far more than any number needs, so a line of
// any length is read without holding it.
constexpr std::size_t kFieldKeep = 256;

// Reads a text file character by character through a buffer; lines end in
// CR, LF or CR LF.
class TTextStream {
 public:
  explicit TTextStream(const fs::path& file) : file_(std::fopen(file.c_str(), "rb")) {}
  ~TTextStream() {
    if (file_) std::fclose(file_);
  }
  TTextStream(const TTextStream&) = delete;
  TTextStream& operator=(const TTextStream&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  int Get() {
    if (pos_ == end_) {
      end_ = file_ ? std::fread(buffer_.data(), 1, buffer_.size(), file_) : 0;
      pos_ = 0;
      if (end_ == 0) return EOF;
    }
    return static_cast<unsigned char>(buffer_[pos_++]);
  }
  // After a CR: takes the LF of a CR LF.
  void EndLine(int c) {
    if (c != '\r') return;
    const int next = Get();
    if (next != '\n' && next != EOF) --pos_;
  }
  // The next line's first `keep` fields (TAB separated, each cut to
  // kFieldKeep characters); false at the end of the file.
  bool NextLine(std::size_t keep, std::vector<std::string>& fields, std::int64_t& length) {
    fields.clear();
    length = 0;
    int c = Get();
    if (c == EOF) return false;
    fields.emplace_back();
    std::size_t index = 0;
    for (; c != EOF && c != '\n' && c != '\r'; c = Get()) {
      ++length;
      if (c == '\t') {
        if (++index < keep) fields.emplace_back();
      } else if (index < keep && fields.back().size() < kFieldKeep) {
        fields.back() += static_cast<char>(c);
      }
    }
    EndLine(c);
    return true;
  }

 private:
  std::FILE* file_;
  std::vector<char> buffer_ = std::vector<char>(1 << 16);
  std::size_t pos_ = 0, end_ = 0;
};

// A line of nothing but blanks is no data line.
bool IsBlankLine(const std::vector<std::string>& fields, std::int64_t length) {
  return fields.size() == 1 && length == static_cast<std::int64_t>(fields[0].size()) &&
         fields[0].find_first_not_of(' ') == std::string::npos;
}

}  // namespace

bool ReadMedNaticFirstLine(const fs::path& file, MedNaticFirstLine& line) {
  line = {};
  TTextStream in(file);
  if (!in.IsOpen()) return false;
  int c = in.Get();
  line.present = c != EOF;
  for (; c != EOF && c != '\n' && c != '\r'; c = in.Get()) {
    ++line.length;
    if (c == '\t') {
      ++line.tabs;
    } else if (line.tabs == 0 && line.beforeTab.size() < kFieldKeep) {
      line.beforeTab += static_cast<char>(c);
    }
    if (c >= '0' && c <= '9' && ++line.digits <= 4) line.firstDigits += static_cast<char>(c);
  }
  return true;
}

bool MedNaticFirstLineFits(const MedNaticFirstLine& line) {
  std::int32_t integer = 0;
  if (!line.present || TryStrToInt(line.beforeTab, integer)) return false;
  if (line.digits != 6) return false;
  const int first = std::stoi(line.firstDigits.substr(0, 2));
  const int second = std::stoi(line.firstDigits.substr(2, 2));
  return first <= 24 && second <= 60;
}

namespace {

// The sampling rate the first line gives, or why it gives none.
bool RateOfFirstLine(const MedNaticFirstLine& line, std::string& why) {
  if (line.tabs < 1) {
    why = "Its first line holds no TAB, so it names no sampling rate.";
    return false;
  }
  if (line.tabs > 32767) {
    why = "Its first line's " + std::to_string(line.tabs) +
          " TABs give a sampling rate above 32767 Hz.";
    return false;
  }
  return true;
}

}  // namespace

TReaderCheck TMedNaticReader::Check(const fs::path& file) const {
  TReaderCheck c;
  MedNaticFirstLine line;
  c.ok = ReadMedNaticFirstLine(file, line) && MedNaticFirstLineFits(line) &&
         RateOfFirstLine(line, c.detail);
  return c;
}

bool TMedNaticReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  channels_.clear();
  rate_ = 0;
  hasData_ = false;
  MedNaticFirstLine first;
  if (!ReadMedNaticFirstLine(file, first)) {
    error = "Cannot open file " + QuotedName(file) + ".";
    return false;
  }
  std::string why;
  if (!RateOfFirstLine(first, why)) {
    error = "The file " + QuotedName(file) + " cannot be read. " + why;
    return false;
  }
  rate_ = static_cast<int>(first.tabs);
  firstLineLength_ = std::max<std::int64_t>(1, first.length);
  // The recording's start: the first data line's first field; no date.
  TTextStream in(file);
  std::vector<std::string> fields;
  std::int64_t length = 0;
  in.NextLine(1, fields, length);
  RecordingDate = "00-00-0000";
  RecordingStartTime.clear();
  while (in.NextLine(1, fields, length)) {
    if (IsBlankLine(fields, length)) continue;
    RecordingStartTime = fields[0];
    hasData_ = true;
    break;
  }
  std::error_code ec;
  const auto size = static_cast<std::int64_t>(fs::file_size(file, ec));
  TReaderChannel ch;
  ch.rateHz = rate_;
  // An estimate from the first line's length, as the progress needs it.
  ch.sampleCount = ec ? 0 : size / firstLineLength_ * rate_;
  ch.scale = kMicrovoltsPerVolt;
  channels_.push_back(ch);
  return true;
}

int TMedNaticReader::PreviewLength() const {
  return rate_ > kPreviewSamples ? rate_ : kPreviewSamples;
}

bool TMedNaticReader::ForEachValue(std::int64_t lines, const std::function<bool(double)>& visit,
                                   std::string& error) {
  shortLines_ = 0;
  TTextStream in(file_);
  if (!in.IsOpen()) {
    error = "Cannot open file " + QuotedName(file_) + ".";
    return false;
  }
  const auto r = static_cast<std::size_t>(rate_);
  std::vector<std::string> fields;
  std::int64_t length = 0;
  in.NextLine(1, fields, length);
  double last = 0;
  for (std::int64_t done = 0; (lines == 0 || done < lines) && in.NextLine(r + 1, fields, length);) {
    if (IsBlankLine(fields, length)) continue;
    ++done;
    const std::size_t values = fields.size() - 1;
    if (values < r) ++shortLines_;
    for (std::size_t i = 1; i <= r; ++i) {
      // A short line is completed with its last value, so it still spans a second.
      if (i <= values) last = StrToFloatAnyDecimal(fields[i]);
      if (!visit(last)) return true;
    }
  }
  return true;
}

bool TMedNaticReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  preview.assign(1, {});
  auto& p = preview[0];
  // 1000 div R lines; one line where R exceeds 1000.
  const std::int64_t lines = std::max(1, kPreviewSamples / std::max(1, rate_));
  return ForEachValue(
      lines,
      [&](double v) {
        p.push_back(v);
        return true;
      },
      error);
}

bool TMedNaticReader::StreamChannel(int, std::int64_t& total,
                                    const std::function<void(double)>& sink, std::string& error) {
  total = ChannelCount() > 0 ? Channel(1).sampleCount : 0;
  if (!ForEachValue(
          0,
          [&](double v) {
            sink(v);
            return true;
          },
          error))
    return false;
  if (shortLines_ > 0)
    streamWarning_ = std::to_string(shortLines_) + (shortLines_ == 1 ? " line" : " lines") +
                     " of " + QuotedName(file_) + " held fewer than " + std::to_string(rate_) +
                     " values; each was completed with its last value to fill its second.";
  return true;
}

std::vector<TInfoRow> TMedNaticReader::HeaderFacts(int) const {
  return {{"Smpl. rate:", rate_ > 0 ? std::to_string(rate_) + " Hz" : std::string()}};
}

}  // namespace prep
