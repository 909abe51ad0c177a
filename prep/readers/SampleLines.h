#pragma once
// The sample lines of a text recording: one line per sampling instant, its
// values in columns. The readers of text recordings share the loop over
// them: header lines and lines without samples passed over, the values of
// the others visited with their line number, counted or shown as a preview.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace prep {

namespace fs = std::filesystem;

// The longest line the text-based recording readers take, in bytes: far
// beyond any real recording's line, and a file without line ends is refused
// after reading this much.
inline constexpr std::size_t kRecordingLineLength = std::size_t{1} << 20;

// Calls `visit` with each line of a recording (without its line end, LF or
// CR LF) until it returns false. False with a message naming the file when it
// cannot be read or holds a line beyond kRecordingLineLength.
bool ForEachRecordingLine(const fs::path& file,
                          const std::function<bool(const std::string&)>& visit, std::string& error);

// Turns a line into its values; false when the line holds no samples.
using TSampleLineParser = std::function<bool(const std::string& line, std::vector<double>& values)>;

class TSampleLines {
 public:
  TSampleLines(fs::path file, std::int64_t headerLines, TSampleLineParser parse)
      : file_(std::move(file)), headerLines_(headerLines), parse_(std::move(parse)) {}

  // Each sample line's number in the file (from 1) and its values, until
  // `visit` returns false. False with a message naming the file when it
  // cannot be read or holds an overlong line.
  bool ForEach(
      const std::function<bool(std::int64_t line, const std::vector<double>& values)>& visit,
      std::string& error) const;
  // How many sample lines the file holds.
  bool Count(std::int64_t& count, std::string& error) const;
  // The first `frames` instants of `channels` channels, channel c (from 0)
  // in column firstColumn + c; each value (0 where a line has no such
  // column) as `shown` makes it.
  bool Preview(std::size_t channels, std::size_t firstColumn, int frames,
               const std::function<double(double)>& shown,
               std::vector<std::vector<double>>& preview, std::string& error) const;

 private:
  fs::path file_;
  std::int64_t headerLines_;
  TSampleLineParser parse_;
};

}  // namespace prep
