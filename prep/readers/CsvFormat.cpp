/*
 * Reads separated-value recordings. The first line decides the separator (';' wins over ','), and
 * its field count gives the channel count. The rate comes from the settings, and a count of the
 * data lines gives each channel's sample count. Check looks only at the first line. Open must run
 * before Lines, ReadPreview and StreamChannel, because it sets file_, separator_ and channels_.
 * Every read goes through the TSampleLines that Lines builds, which split each line with
 * FieldValues, so the preview and the stream see the same fields.
 */
#include "prep/readers/CsvFormat.h"

#include <algorithm>
#include <cmath>

#include "prep/handover/TextNumbers.h"
#include "prep/readers/SampleLines.h"
#include "prep/readers/TextFormat.h"

namespace prep {

namespace {

// Blanks on both sides and one leading sign are dropped: " -12 " passes, while "1.5", "", or a
// lone "+" fail.
bool IsWholeNumber(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A ';' is looked for first, so "1,5;2,5" splits on ';' and leaves the ',' inside each field for
// StrToFloatAnyDecimal; 'x' marks a line with neither.
char SeparatorOf(const std::string& line) {
  if (line.find(';') != std::string::npos) return ';';
  if (line.find(',') != std::string::npos) return ',';
  return 'x';
}

// The values of a line's fields; empty lines (a last line end, for
// instance) hold no instant.
bool FieldValues(const std::string& line, char sep, std::vector<double>& values) {
  values.clear();
  if (line.find_first_not_of(" \t") == std::string::npos) return false;
  // Each separator starts a new field, so "3;4;" gives three values, the last one from an empty
  // text.
  for (std::size_t pos = 0;;) {
    const std::size_t end = line.find(sep, pos);
    values.push_back(StrToFloatAnyDecimal(std::string_view(line).substr(
        pos, end == std::string::npos ? std::string::npos : end - pos)));
    if (end == std::string::npos) return true;
    pos = end + 1;
  }
}

// The first line of the file; false with `error` when it cannot be read.
bool FirstLine(const fs::path& file, std::string& line, std::string& error) {
  line.clear();
  return ForEachRecordingLine(
      file,
      [&](const std::string& l) {
        line = l;
        // Returning false stops ForEachRecordingLine after it has delivered the first line.
        return false;
      },
      error);
}

}  // namespace

TReaderCheck TCsvReader::Check(const fs::path& file) const {
  std::string line, error;
  // A read failure carries its message in the last field of the result.
  if (!FirstLine(file, line, error)) return {false, {}, 0, {}, error};
  const char sep = SeparatorOf(line);
  // The first field must be a whole number, so a header line such as "time;ch1" refuses the file.
  if (!IsWholeNumber(line.substr(0, sep == 'x' ? std::string::npos : line.find(sep))) || sep == 'x')
    return {false, {}, -1, {}, {}};
  // The channel count is one more than the number of separators: "1;2;3" gives 3.
  const auto channels = 1 + std::count(line.begin(), line.end(), sep);
  if (channels > kCsvMaxChannels)
    return {false,
            "The file has " + std::to_string(channels) + " columns; at most " +
                std::to_string(kCsvMaxChannels) + " channels can be read.",
            -1,
            {},
            {}};
  // The rate is checked last, so a file that passes the other checks is refused only with the
  // message about the settings.
  if (rateHz <= 0)
    return {false, "The sampling rate of CSV files is not set in the settings file.", -1, {}, {}};
  return {true, {}, -1, {}, {}};
}

TSampleLines TCsvReader::Lines() const {
  return TSampleLines(file_, 0,
                      [sep = separator_](const std::string& line, std::vector<double>& values) {
                        return FieldValues(line, sep, values);
                      });
}

bool TCsvReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  channels_.clear();
  std::string first;
  if (!FirstLine(file, first, error)) return false;
  separator_ = SeparatorOf(first);
  if (separator_ == 'x') {
    error = "The first line of the file holds no ',' or ';'.";
    return false;
  }
  const int count = 1 + static_cast<int>(std::count(first.begin(), first.end(), separator_));
  if (count > kCsvMaxChannels) {
    error = "At most " + std::to_string(kCsvMaxChannels) + " channels can be read.";
    return false;
  }
  std::int64_t lines = 0;
  // The line count from TSampleLines becomes every channel's sample count; a failed count leaves
  // channels_ empty.
  if (!Lines().Count(lines, error)) return false;
  channels_ = NumberedChannels(count, rateHz, lines);
  return true;
}

bool TCsvReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  // Preview starts at column 0 and rounds every value to a whole number.
  return Lines().Preview(
      channels_.size(), 0, PreviewLength(), [](double v) { return std::round(v); }, preview, error);
}

bool TCsvReader::StreamChannel(int channel, std::int64_t& total,
                               const std::function<void(double)>& sink, std::string& error) {
  total = Channel(channel).sampleCount;
  // CheckedChannel yields the 1-based channel number k, and field k sits at index k - 1.
  const int k = CheckedChannel(channel, ChannelCount());
  const auto column = static_cast<std::size_t>(k - 1);
  bool ok = true;
  if (!Lines().ForEach(
          [&](std::int64_t n, const std::vector<double>& values) {
            // A line with too few fields stops the walk with an error naming that line's number n.
            if (column >= values.size()) {
              error = "Line " + std::to_string(n) + " holds no field " + std::to_string(k) + ".";
              // Setting ok to false records the failure, because ForEach itself can still report
              // success after the callback stops it.
              return ok = false;
            }
            sink(values[column]);
            return true;
          },
          error))
    return false;
  return ok;
}

}  // namespace prep
