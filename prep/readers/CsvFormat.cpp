#include "prep/readers/CsvFormat.h"

#include <algorithm>
#include <cmath>

#include "prep/handover/TextNumbers.h"
#include "prep/readers/TextFormat.h"

namespace prep {

namespace {

bool IsWholeNumber(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

char SeparatorOf(const std::string& line) {
  if (line.find(';') != std::string::npos) return ';';
  if (line.find(',') != std::string::npos) return ',';
  return 'x';
}

// Field k (1-based) of a line; false when the line has fewer fields.
bool Field(const std::string& line, char sep, int k, std::string& out) {
  std::size_t pos = 0;
  for (int i = 1; i < k; ++i) {
    pos = line.find(sep, pos);
    if (pos == std::string::npos) return false;
    ++pos;
  }
  const std::size_t end = line.find(sep, pos);
  out = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
  return true;
}

// The first line of the file; false with `error` when it cannot be read.
bool FirstLine(const fs::path& file, std::string& line, std::string& error) {
  line.clear();
  return ForEachRecordingLine(
      file,
      [&](const std::string& l) {
        line = l;
        return false;
      },
      error);
}

}  // namespace

TReaderCheck TCsvReader::Check(const fs::path& file) const {
  std::string line, error;
  if (!FirstLine(file, line, error)) return {false, {}, 0, {}, error};
  const char sep = SeparatorOf(line);
  if (!IsWholeNumber(line.substr(0, sep == 'x' ? std::string::npos : line.find(sep))) || sep == 'x')
    return {false, {}, -1, {}, {}};
  const auto channels = 1 + std::count(line.begin(), line.end(), sep);
  if (channels > kCsvMaxChannels)
    return {false,
            "The file has " + std::to_string(channels) + " columns; at most " +
                std::to_string(kCsvMaxChannels) + " channels can be read.",
            -1,
            {},
            {}};
  if (rateHz <= 0)
    return {false, "The sampling rate of CSV files is not set in the settings file.", -1, {}, {}};
  return {true, {}, -1, {}, {}};
}

bool TCsvReader::ForEachLine(const std::function<bool(std::int64_t, const std::string&)>& visit,
                             std::string& error) const {
  std::int64_t n = 0;
  return ForEachRecordingLine(
      file_,
      [&](const std::string& line) {
        ++n;
        // Empty lines (a last line end, for instance) hold no instant.
        if (line.find_first_not_of(" \t") == std::string::npos) return true;
        return visit(n, line);
      },
      error);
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
  if (!ForEachLine([&](std::int64_t, const std::string&) { return ++lines, true; }, error))
    return false;
  for (int c = 1; c <= count; ++c) {
    TReaderChannel ch;
    ch.id = std::to_string(c);
    ch.rateHz = rateHz;
    ch.sampleCount = lines;
    channels_.push_back(ch);
  }
  return true;
}

bool TCsvReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  preview.assign(channels_.size(), {});
  std::string field;
  return ForEachLine(
      [&](std::int64_t, const std::string& line) {
        for (int c = 1; c <= ChannelCount(); ++c)
          preview[static_cast<std::size_t>(c - 1)].push_back(
              Field(line, separator_, c, field) ? std::round(StrToFloatAnyDecimal(field)) : 0.0);
        return static_cast<int>(preview[0].size()) < PreviewLength();
      },
      error);
}

bool TCsvReader::StreamChannel(int channel, std::int64_t& total,
                               const std::function<void(double)>& sink, std::string& error) {
  total = Channel(channel).sampleCount;
  const int k = CheckedChannel(channel, ChannelCount());
  std::string field;
  bool ok = true;
  if (!ForEachLine(
          [&](std::int64_t n, const std::string& line) {
            if (!Field(line, separator_, k, field)) {
              error = "Line " + std::to_string(n) + " holds no field " + std::to_string(k) + ".";
              return ok = false;
            }
            sink(StrToFloatAnyDecimal(field));
            return true;
          },
          error))
    return false;
  return ok;
}

}  // namespace prep
