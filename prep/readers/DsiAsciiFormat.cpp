/*
 * Reads a text export in which a marker line containing "Conversion:" is followed by three skipped
 * lines and then by data lines, each a time and one value per channel. Open finds the marker
 * within the first 100 lines and the first three data lines. It takes the rate from the time step
 * between the second and third lines, and the last time from the file's final 100 bytes; the
 * sample count follows from the time span and the rate. The preview and the stream both read
 * through DataLines, which start at the remembered first data line and parse each line with
 * DsiDataLine. The preview also sets the peaks used for scaling.
 */
#include "prep/readers/DsiAsciiFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/TextLines.h"
#include "prep/readers/SampleLines.h"
#include "prep/readers/TextFormat.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace prep {

namespace {

// Both Check and Open give up on the marker after this many lines.
constexpr int kMarkerSearchLines = 100;
constexpr int kPreviewFrames = 4001;

// Reads a number with '.' or ',' as decimal point; false when it is none.
bool Number(std::string_view text, double& value) {
  // The text is copied so that a decimal ',' can become '.', which turns "1,5" into 1.5.
  // from_chars must use up the whole field, so "1.5x" fails, and infinities or NaN are refused.
  std::string s(text);
  std::replace(s.begin(), s.end(), ',', '.');
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, value);
  return ec == std::errc() && p == end && std::isfinite(value);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Runs of blanks and TABs separate fields, and runs at either end are ignored: " 1\t 2 " gives "1"
// and "2".
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

bool DsiDataLine(const std::string& line, std::vector<double>& columns) {
  columns.clear();
  // A line holding a NUL is never a data line.
  if (line.find('\0') != std::string::npos) return false;
  std::string digits;
  // After blanks, ',', '-', '.' and CR are dropped, only digits may remain, so any letter rejects
  // a header line while "0.5 -1,2" passes.
  for (char c : line)
    if (!IsBlank(c) && c != ',' && c != '-' && c != '.' && c != '\r') digits += c;
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  for (std::string_view f : Fields(line)) {
    // A field of a lone CR is left out.
    if (f == "\r") continue;
    double v = 0;
    if (!Number(f, v)) return false;
    columns.push_back(v);
  }
  // A data line needs a time plus at least one channel value.
  return columns.size() >= 2;
}

TReaderCheck TDsiAsciiReader::Check(const fs::path& file) const {
  TReaderCheck c;
  std::error_code ec;
  // The last time is read from the file's last 100 bytes.
  if (fs::file_size(file, ec) < 100 || ec) return c;
  int n = 0;
  std::string error;
  if (!ForEachRecordingLine(
          file,
          [&](const std::string& line) {
            // The walk stops at the first line holding the marker or after 100 lines, and c.ok
            // keeps the result for the last line seen.
            c.ok = ContainsWord("Conversion:", line);
            return !c.ok && ++n < kMarkerSearchLines;
          },
          error))
    return {false, {}, 0, {}, error};
  return c;
}

bool TDsiAsciiReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  channels_.clear();
  peaks_.clear();
  repeated_ = 0;
  const std::string name = file.filename().string();
  platform::TextLineReader in;
  if (!in.Open(file.string(), error)) return false;
  in.SetMaxLineLength(kRecordingLineLength);
  std::string line;
  std::string_view view;
  auto next = [&] {
    if (!in.Next(view)) return false;
    line.assign(view);
    return true;
  };
  std::int64_t n = 0;
  bool marker = false;
  while (!marker && n < kMarkerSearchLines && next()) {
    ++n;
    marker = ContainsWord("Conversion:", line);
  }
  // The three lines after the marker are skipped and still counted in n.
  for (int skip = 0; marker && skip < 3 && next(); ++skip) ++n;
  std::vector<double> first, c2, c3;
  bool found = false;
  while (marker && !found && next()) {
    found = DsiDataLine(line, first);
    ++n;
  }
  auto nextData = [&](std::vector<double>& cols) {
    while (next())
      if (DsiDataLine(line, cols)) return true;
    return false;
  };
  // The second and third data lines may come after non-data lines, which are passed over.
  const bool three = found && nextData(c2) && nextData(c3);
  // A read error takes precedence over the missing-data messages.
  if (in.Failed()) {
    error = in.ErrorText();
    return false;
  }
  if (!found) {
    error = "The file " + name + " holds no data lines after its \"Conversion:\" line.";
    return false;
  }
  firstDataLine_ = n - 1;
  if (!three) {
    error = "The file " + name + " holds fewer than three data lines.";
    return false;
  }
  // The time column is not a channel.
  const int nc = static_cast<int>(first.size()) - 1;
  if (nc > kMaxChannels) {
    error = "The file " + name + " has more than 129 channel columns.";
    return false;
  }
  if (c3[0] == c2[0]) {
    error = "The file " + name + " gives two samples the same time; its sampling rate is unknown.";
    return false;
  }
  // The rate is the reciprocal of the time step: times 0.002 and 0.004 give 500 Hz. Falling times
  // give a negative rate, which the count takes by magnitude.
  rate_ = 1.0 / (c3[0] - c2[0]);
  firstTime_ = first[0];
  // The last time: the first field of the last line of the file's end that
  // holds a number character.
  lastTime_ = firstTime_;
  std::string tail(100, '\0');
  {
    std::ifstream end(file, std::ios::binary);
    end.seekg(-100, std::ios::end);
    end.read(tail.data(), 100);
    // The tail shrinks to the bytes actually read.
    tail.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, end.gcount())));
  }
  std::size_t start = 0;
  while (start < tail.size()) {
    std::size_t end = tail.find('\n', start);
    if (end == std::string::npos) end = tail.size();
    const std::string_view l(tail.data() + start, end - start);
    // Later qualifying lines overwrite earlier ones, so the last line in the tail with a parseable
    // first field wins.
    if (l.find_first_of(" 0123456789,-.") != std::string_view::npos) {
      const auto f = Fields(l);
      std::string kept;
      if (!f.empty())
        for (char ch : f[0])
          if ((ch >= '0' && ch <= '9') || ch == ',' || ch == '.') kept += ch;
      double t = 0;
      if (Number(kept, t)) lastTime_ = t;
    }
    start = end + 1;
  }
  // First time 0, last time 10 and rate 500 give 5001 samples; the count is never below 1.
  const auto count =
      std::max<std::int64_t>(1, Round((lastTime_ - firstTime_) * std::abs(rate_)) + 1);
  channels_ = NumberedChannels(nc, rate_, count);
  return true;
}

std::int64_t TDsiAsciiReader::DurationS() const { return Round(lastTime_ - firstTime_); }

bool TDsiAsciiReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  // Column 0 is the time.
  if (!DataLines().Preview(
          channels_.size(), 1, kPreviewFrames, [](double v) { return v; }, preview, error))
    return false;
  SetPeaks(preview);
  return true;
}

TSampleLines TDsiAsciiReader::DataLines() const {
  // Samples start at the first data line: numeric header lines are none.
  return TSampleLines(file_, firstDataLine_, DsiDataLine);
}

bool TDsiAsciiReader::StreamChannel(int channel, std::int64_t& total,
                                    const std::function<void(double)>& sink, std::string& error) {
  // Adding 1 skips the time column.
  const std::size_t column = Index(channel) + 1;
  total = channels_.empty() ? 0 : channels_[0].sampleCount;
  repeated_ = 0;
  double previous = 0;
  const bool ok = DataLines().ForEach(
      [&](std::int64_t, const std::vector<double>& cols) {
        // A line lacking this channel's column repeats the previous sample.
        double x = column < cols.size() ? cols[column] : previous;
        // An out-of-range value repeats the previous sample so that later beats
        // keep their times.
        if (!(std::abs(x) < kValueLimit)) {
          ++repeated_;
          x = previous;
        }
        sink(x);
        previous = x;
        return true;
      },
      error);
  // The warning appears only when at least one value was replaced.
  if (repeated_ > 0)
    streamWarning_ = std::to_string(repeated_) +
                     (repeated_ == 1 ? " value at or beyond +/-10000 was"
                                     : " values at or beyond +/-10000 were") +
                     " replaced by the previous sample.";
  return ok;
}

std::vector<TInfoRow> TDsiAsciiReader::FileInfoRows() const {
  return {{"Num. of channels", std::to_string(ChannelCount())},
          {"Sampling Rate", NumberText(rate_) + " Hz"},
          {"Duration", std::to_string(DurationS()) + " s"}};
}

std::vector<TInfoRow> TDsiAsciiReader::ChannelInfoRows(int channel) const {
  // CheckedChannel turns the argument into the 1-based channel number shown.
  return {{"Channel", std::to_string(CheckedChannel(channel, ChannelCount()))}};
}

}  // namespace prep
