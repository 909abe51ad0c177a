#include "platform/TextLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/TempFolder.h"

namespace {

using platform::TextLineReader;

std::string WriteFile(const TempFolder& folder, const std::string& name, const std::string& text) {
  const auto path = folder.Path() / name;
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// Lines up to the bound are read (a CR of CR LF not counted); the first line
// beyond it ends reading with a message naming the file and the line.
TEST(TextLines, LinesBeyondTheBoundEndReading) {
  TempFolder folder;
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;  // read before the end
    std::size_t failedLine;          // 0: no failure
  } cases[] = {
      {"fits.txt", "abcd\r\n1234\n", {"abcd", "1234"}, 0},
      {"last.txt", "ab\r\nabcd", {"ab", "abcd"}, 0},
      {"over.txt", "ab\nabcde\r\nxy\n", {"ab"}, 2},
      {"overlast.txt", "ab\nab\nabcde", {"ab", "ab"}, 3},
      {"first.txt", "abcdefgh\nab\n", {}, 1},
  };
  for (const auto& c : cases) {
    TextLineReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(WriteFile(folder, c.name, c.text), error)) << error;
    reader.SetMaxLineLength(4);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(reader.Failed(), c.failedLine != 0) << c.name;
    if (c.failedLine != 0) {
      EXPECT_EQ(reader.ErrorText(), "Cannot read file " + (folder.Path() / c.name).string() +
                                        ": line " + std::to_string(c.failedLine) +
                                        " is longer than 4 characters.");
      EXPECT_FALSE(reader.Next(line)) << "reading stays ended";
    }
  }
}

// Lines of every length from empty to past the short-line search, ending in
// LF or CR LF, across many refills of the buffer: each comes out whole, the
// last one also without its LF.
TEST(TextLines, LinesOfEveryLengthAcrossBufferRefills) {
  TempFolder folder;
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; text.size() < (300u << 10); ++i) {
    std::string line;
    for (int k = 0; k < i % 71; ++k) line += static_cast<char>('0' + (i + k) % 10);
    if (i % 5 == 0 && line.size() >= 3) line[line.size() / 2] = '\r';  // a CR inside a line stays
    expected.push_back(line);
    text += line + (i % 3 == 0 ? "\r\n" : "\n");
  }
  for (bool lastEnded : {true, false}) {
    SCOPED_TRACE(lastEnded);
    if (!lastEnded) text.pop_back();  // a CR left at the very end is no part of the line
    TextLineReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(WriteFile(folder, "lines.txt", text), error)) << error;
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
    EXPECT_FALSE(reader.Failed());
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
      ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;
  }
}

// A line without end far beyond the bound (a sparse file of 2 GB) is refused
// after reading little more than the bound.
TEST(TextLines, EndlessLineIsRefusedInBoundedMemory) {
  TempFolder folder;
  const std::string path = WriteFile(folder, "endless.txt", "first\n");
  std::filesystem::resize_file(path, std::uintmax_t{2} << 30);
  std::string text, error;
  EXPECT_FALSE(platform::ReadTextFile(path, text, error));
  EXPECT_NE(error.find("line 2 is longer than 4194304 characters"), std::string::npos) << error;
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(platform::ReadTextFile(WriteFile(folder, "two.txt", "a\r\nb"), text, error));
  EXPECT_EQ(text, "a\nb\n");
}

}  // namespace
