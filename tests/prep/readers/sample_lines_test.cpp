// The loop over a text recording's sample lines that the CSV, text and DSI
// ASCII readers share: header lines, lines without samples, line numbers,
// counting, the preview's columns and an unreadable file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prep/core/TestFolder.h"
#include "prep/readers/ReaderTestFiles.h"
#include "prep/readers/SampleLines.h"
#include "prep/readers/TextFormat.h"

namespace {

namespace fs = std::filesystem;
using prep::test::WriteFile;

// Blank-separated numbers; a line starting with '#' holds no samples.
bool Numbers(const std::string& line, std::vector<double>& values) {
  values.clear();
  if (line.empty() || line[0] == '#') return false;
  std::size_t pos = 0;
  while (pos < line.size()) {
    std::size_t used = 0;
    values.push_back(std::stod(line.substr(pos), &used));
    pos += used;
  }
  return true;
}

TEST(SampleLines, HeaderAndLinesWithoutSamplesArePassedOver) {
  prep::test::TestFolder dir;
  const fs::path file = dir / "rec.txt";
  WriteFile(file, "1 2 3\r\nheader 2\r\n10 11\r\n# note\r\n\r\n20\r\n30 31 32\r\n");
  const prep::TSampleLines lines(file, 2, Numbers);

  std::vector<std::int64_t> numbers;
  std::vector<std::vector<double>> seen;
  std::string error;
  ASSERT_TRUE(lines.ForEach(
      [&](std::int64_t n, const std::vector<double>& v) {
        numbers.push_back(n);
        seen.push_back(v);
        return true;
      },
      error))
      << error;
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{3, 6, 7}));  // numbered as lines of the file
  EXPECT_EQ(seen, (std::vector<std::vector<double>>{{10, 11}, {20}, {30, 31, 32}}));

  std::int64_t count = 0;
  ASSERT_TRUE(lines.Count(count, error));
  EXPECT_EQ(count, 3);

  // A false from the visitor stops at that line.
  numbers.clear();
  ASSERT_TRUE(lines.ForEach(
      [&](std::int64_t n, const std::vector<double>&) {
        numbers.push_back(n);
        return false;
      },
      error));
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{3}));
}

TEST(SampleLines, PreviewTakesItsColumnsAndStopsAfterItsFrames) {
  prep::test::TestFolder dir;
  const fs::path file = dir / "rec.txt";
  WriteFile(file, "0.5 10 -20\n1.0 11\n1.5 12 -22\n2.0 13 -23\n");
  const prep::TSampleLines lines(file, 0, Numbers);
  std::vector<std::vector<double>> preview;
  std::string error;
  struct Case {
    std::size_t channels, first;
    int frames;
    std::vector<std::vector<double>> expected;
  } cases[] = {
      // From column 1 (column 0 a time): a line without a column shows 0.
      {2, 1, 3, {{10, 11, 12}, {-20, 0, -22}}},
      {1, 0, 10, {{0.5, 1.0, 1.5, 2.0}}},  // the end of the file ends it too
      {2, 2, 1, {{-20}, {0}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(lines.Preview(
        c.channels, c.first, c.frames, [](double v) { return v; }, preview, error));
    EXPECT_EQ(preview, c.expected) << c.channels << " " << c.first << " " << c.frames;
  }
  ASSERT_TRUE(lines.Preview(
      1, 1, 2, [](double v) { return v * 2; }, preview, error));
  EXPECT_EQ(preview, (std::vector<std::vector<double>>{{20, 22}}));
}

TEST(SampleLines, AnUnreadableFileOrOverlongLineIsAnError) {
  prep::test::TestFolder dir;
  std::string error;
  std::int64_t count = -1;
  EXPECT_FALSE(prep::TSampleLines(dir / "none.txt", 0, Numbers).Count(count, error));
  EXPECT_NE(error.find("none.txt"), std::string::npos) << error;

  const fs::path file = dir / "long.txt";
  WriteFile(file, "1 2\n" + std::string(prep::kRecordingLineLength + 1, '7') + "\n3 4\n");
  std::vector<std::int64_t> numbers;
  error.clear();
  EXPECT_FALSE(prep::TSampleLines(file, 0, Numbers)
                   .ForEach(
                       [&](std::int64_t n, const std::vector<double>&) {
                         numbers.push_back(n);
                         return true;
                       },
                       error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{1}));  // the lines before it were visited
}

}  // namespace
