/*
 * Walks a text recording line by line through the platform's line reader, capped at
 * kRecordingLineLength, and adds the sample-line rules on top. ForEach skips the header lines and
 * the lines the parser rejects, and Count and Preview are both built on it. Any callback that
 * returns false stops the walk.
 */
#include "prep/readers/SampleLines.h"

#include "platform/TextLines.h"

namespace prep {

bool ForEachRecordingLine(const fs::path& file,
                          const std::function<bool(const std::string&)>& visit,
                          std::string& error) {
  std::string line;
  return platform::ForEachTextLine(
      file.string(), kRecordingLineLength,
      [&](std::string_view l) {
        // Each line is copied into one reused string, so visitors receive a std::string.
        line.assign(l);
        return visit(line);
      },
      error);
}

bool TSampleLines::ForEach(
    const std::function<bool(std::int64_t line, const std::vector<double>& values)>& visit,
    std::string& error) const {
  std::int64_t n = 0;
  std::vector<double> values;
  return ForEachRecordingLine(
      file_,
      [&](const std::string& line) {
        // n counts every line, header included, so the number passed to visit is the line's place
        // in the file.
        if (++n <= headerLines_) return true;
        // A line the parser rejects returns true and is skipped without stopping the walk; values
        // is reused across lines.
        return !parse_(line, values) || visit(n, values);
      },
      error);
}

bool TSampleLines::Count(std::int64_t& count, std::string& error) const {
  count = 0;
  return ForEach([&](std::int64_t, const std::vector<double>&) { return ++count, true; }, error);
}

bool TSampleLines::Preview(std::size_t channels, std::size_t firstColumn, int frames,
                           const std::function<double(double)>& shown,
                           std::vector<std::vector<double>>& preview, std::string& error) const {
  preview.assign(channels, {});
  int n = 0;
  return ForEach(
      [&](std::int64_t, const std::vector<double>& values) {
        for (std::size_t c = 0; c < channels; ++c) {
          const std::size_t column = firstColumn + c;
          // A missing column adds 0, so every channel grows by one value per line and all stay the
          // same length.
          preview[c].push_back(shown(column < values.size() ? values[column] : 0.0));
        }
        // Stops after frames lines; a frames of 0 or below still takes the first line, since the
        // check follows the push.
        return ++n < frames;
      },
      error);
}

}  // namespace prep
