#include "platform/TextLines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/TempFolder.h"
#include "shared/XorShift.h"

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

// The lines of `text` under `rules`, each with the bytes taken after it, as
// the rules describe them, one byte at a time; `failed` when reading ends at
// a line beyond the bound.
struct SplitText {
  std::vector<std::string> lines;
  std::vector<std::uint64_t> positions;
  bool failed = false;
};
SplitText Split(const std::string& text, const platform::TextLineRules& rules) {
  SplitText r;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && text[j] != '\n' && !(rules.loneCr && text[j] == '\r')) ++j;
    std::string line = text.substr(i, j - i);
    if (!rules.loneCr && !line.empty() && line.back() == '\r') line.pop_back();
    std::size_t next = j < text.size() ? j + 1 : j;
    if (j + 1 < text.size() && text[j] == '\r' && text[j + 1] == '\n') ++next;
    if (line.size() > rules.maxLine) {
      if (!rules.cutLongLines) {
        r.failed = true;
        break;
      }
      line.resize(rules.maxLine);
    }
    r.lines.push_back(line);
    r.positions.push_back(next);
    i = next;
  }
  return r;
}

// Every combination of the line-end and long-line rules, on texts of random
// line ends (LF, CR LF, a lone CR, CR CR LF) and lines from empty to several
// blocks long: the reader gives the lines and positions that the rules
// describe, and fails exactly where they say.
TEST(TextLines, EveryRuleGivesTheLinesItDescribes) {
  TempFolder folder;
  belvaro::testing::XorShift64 random(5454);
  const char* ends[] = {"\n", "\r\n", "\r", "\r\r\n"};
  for (int file = 0; file < 6; ++file) {
    std::string text;
    while (text.size() < 300000) {
      const std::size_t length =
          random.Next() % 9 == 0 ? random.Next() % 150000 : random.Next() % 50;
      text.append(length, static_cast<char>('a' + random.Next() % 26));
      text += ends[random.Next() % 4];
    }
    if (file % 2 == 1) text += "last\r";
    if (file == 4) text += std::string(200000, 'q');  // a long last line without an end
    const std::string path = WriteFile(folder, "rules" + std::to_string(file) + ".txt", text);
    for (const std::size_t maxLine :
         {std::size_t{16}, std::size_t{100000}, platform::kMaxTextLineLength})
      for (const bool loneCr : {false, true})
        for (const bool cut : {false, true}) {
          const platform::TextLineRules rules{loneCr, cut, maxLine};
          const SplitText expected = Split(text, rules);
          TextLineReader reader;
          reader.SetRules(rules);
          std::string error;
          ASSERT_TRUE(reader.Open(path, error)) << error;
          SplitText got;
          std::string_view line;
          while (reader.Next(line)) {
            got.lines.emplace_back(line);
            got.positions.push_back(reader.Position());
          }
          const std::string what = "file " + std::to_string(file) + " maxLine " +
                                   std::to_string(maxLine) + (loneCr ? " loneCr" : "") +
                                   (cut ? " cut" : "");
          ASSERT_EQ(got.lines.size(), expected.lines.size()) << what;
          EXPECT_TRUE(got.lines == expected.lines) << what;
          EXPECT_TRUE(got.positions == expected.positions) << what;
          EXPECT_EQ(reader.Failed(), expected.failed) << what;
          if (!expected.failed) {
            EXPECT_EQ(reader.Position(), text.size()) << what;
            EXPECT_EQ(reader.Percent(), 100) << what;
          }
        }
  }
}

// A reader opened again starts afresh at the new file's first line, with its
// rules kept; a file that cannot be opened leaves it failed, reading nothing.
TEST(TextLines, OpenedAgainReadsFromTheStart) {
  TempFolder folder;
  TextLineReader reader;
  reader.SetRules({true, true, 3});
  std::string error;
  std::string line;
  ASSERT_TRUE(reader.Open(WriteFile(folder, "one.txt", "abcdef\rb\r\nc"), error));
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "abc");
  EXPECT_EQ(reader.Percent(), 7 * 100 / 11);
  ASSERT_TRUE(reader.Open(WriteFile(folder, "two.txt", "xy\rz"), error));
  std::vector<std::string> lines;
  while (reader.Next(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"xy", "z"}));
  EXPECT_EQ(reader.LineNumber(), 2u);
  EXPECT_FALSE(reader.Open((folder.Path() / "none.txt").string(), error));
  EXPECT_TRUE(reader.Failed());
  EXPECT_FALSE(reader.Next(line));
  EXPECT_TRUE(line.empty());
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
  EXPECT_NE(error.find("line 2 is longer than 1048576 characters"), std::string::npos) << error;
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(platform::ReadTextFile(WriteFile(folder, "two.txt", "a\r\nb"), text, error));
  EXPECT_EQ(text, "a\nb\n");
}

// What the reader delivers line by line from where it stands: the lines (at
// most `limit` of them, the others only counted), the number of lines and how
// reading ended.
struct RestRead {
  std::vector<std::string> lines;
  std::size_t count = 0;
  bool failed = false;
  std::string error;
  bool operator==(const RestRead&) const = default;
};

// Opens the file and reads up to `skip` lines; false (r tells the failure)
// when reading fails on them.
bool Skip(TextLineReader& reader, const std::string& path, std::size_t bound, std::size_t skip,
          std::size_t& skipped, RestRead& r) {
  std::string error;
  EXPECT_TRUE(reader.Open(path, error));
  reader.SetMaxLineLength(bound);
  std::string_view line;
  while (skipped < skip && reader.Next(line)) ++skipped;
  r.failed = reader.Failed();
  r.error = reader.ErrorText();
  return !r.failed;
}

RestRead OneByOne(const std::string& path, std::size_t skip, std::size_t limit, std::size_t bound) {
  TextLineReader reader;
  RestRead r;
  std::size_t skipped = 0;
  if (!Skip(reader, path, bound, skip, skipped, r)) return r;
  std::string_view line;
  while (r.lines.size() < limit && reader.Next(line)) r.lines.emplace_back(line);
  std::size_t total = 0;
  if (!reader.Failed() && reader.CountToEnd(total)) r.count = total - skipped;
  r.failed = reader.Failed();
  r.error = reader.ErrorText();
  if (r.failed) {
    r.lines.clear();
    r.count = 0;
  }
  return r;
}

RestRead InChunks(const std::string& path, std::size_t skip, std::size_t limit, std::size_t bound,
                  int workers, std::size_t chunk) {
  TextLineReader reader;
  RestRead r;
  std::size_t skipped = 0;
  if (!Skip(reader, path, bound, skip, skipped, r)) return r;
  EXPECT_GE(reader.RestSize(), 0);
  std::string_view line;
  std::size_t counted = 0, lines = 0;
  std::vector<std::vector<std::string>> byLine;  // each index filled once
  const bool ok = reader.ReadRestInChunks(
      limit, workers, chunk,
      [&](std::size_t n) {
        counted = n;
        byLine.assign(std::min(n, limit), {});
      },
      [&](std::size_t firstLine, std::string_view text) {
        std::string_view cut;
        for (std::size_t i = firstLine; platform::CutLine(text, cut); ++i)
          byLine.at(i).emplace_back(cut);
      },
      lines);
  if (ok) {
    EXPECT_EQ(counted, lines);
    for (auto& at : byLine) {
      EXPECT_EQ(at.size(), 1u) << "a line handed out " << at.size() << " times";
      r.lines.push_back(at.empty() ? "<none>" : at[0]);
    }
    r.count = lines;
    EXPECT_FALSE(reader.Next(line)) << "the reader stands at the end";
  }
  r.failed = reader.Failed();
  r.error = reader.ErrorText();
  return r;
}

// Reading the rest of a file in chunks, side by side, hands out every line
// once, cut as the line reader cuts it, counts the lines as it counts them and
// fails where it fails, whatever the chunk size, the workers, where reading
// starts and how many lines are wanted.
TEST(TextLines, ChunksGiveTheLinesOfTheReader) {
  TempFolder folder;
  const std::string texts[] = {
      "",
      "a",
      "\n",
      "\r\n\r\n",
      "ab\r\ncd\r\nef\r\n",
      "ab\ncd\nef",
      "ab\r\ncd\r\nef\r",
      "x\r\r\n\ny\r\n\n\nz",
      "12\t34\r\n5 6\n\n789\r\n0\t0\r\n",
      "abcdefg\nab\n",               // beyond the bound of 6
      "ab\nabcdef\r\nab",            // a CR does not count
      "ab\nabcdefgh",                // the last line beyond it
      "ab\nab\nabcdefghijklmn\nab",  // beyond it by more than a chunk
  };
  int n = 0;
  for (const std::string& text : texts) {
    const std::string path = WriteFile(folder, std::to_string(n++) + ".txt", text);
    for (std::size_t skip : {0, 1, 2}) {
      for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t(-1)}) {
        const RestRead expected = OneByOne(path, skip, limit, 6);
        for (int workers : {1, 3}) {
          for (std::size_t chunk : {1, 2, 3, 5, 64}) {
            const RestRead got = InChunks(path, skip, limit, 6, workers, chunk);
            EXPECT_EQ(got, expected)
                << "text " << n - 1 << " skip " << skip << " limit " << limit << " workers "
                << workers << " chunk " << chunk << ": " << got.error << " / " << expected.error;
          }
        }
      }
    }
  }
}

// A long file: many chunks on several workers.
TEST(TextLines, ChunksOfALongFile) {
  TempFolder folder;
  std::string text;
  for (int i = 0; i < 50000; ++i) {
    text += std::to_string(i * 37 % 1001);
    text += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\t\t\n";
  }
  const std::string path = WriteFile(folder, "long.txt", text);
  const RestRead expected = OneByOne(path, 1, std::size_t(-1), 100);
  EXPECT_EQ(InChunks(path, 1, std::size_t(-1), 100, 8, 4096), expected);
  EXPECT_EQ(InChunks(path, 1, std::size_t(-1), 100, 5, 97), expected);

  // Lines of up to 18,600 characters, many longer than a chunk and the room
  // a worker has past it: its buffer grows and keeps what it holds.
  std::string longLines;
  for (int i = 0; i < 40; ++i) {
    longLines += std::string(3000 + 400 * i, static_cast<char>('a' + i % 26));
    longLines += i % 2 ? "\n" : "\r\n";
  }
  const std::string longPath = WriteFile(folder, "long-lines.txt", longLines);
  const RestRead longExpected = OneByOne(longPath, 0, std::size_t(-1), 20000);
  EXPECT_EQ(longExpected.lines.size(), 40u);
  EXPECT_EQ(InChunks(longPath, 0, std::size_t(-1), 20000, 3, 1000), longExpected);
}

// Counting and chunked reading cut lines at LF only: a reader whose rules
// they cannot follow fails at once, the error naming the call and the rule,
// instead of giving lines or a count the rules do not give. Counting follows
// the cutting of overlong lines (a cut line is one line).
TEST(TextLines, CountingAndChunksRefuseRulesTheyCannotFollow) {
  TempFolder folder;
  // With a lone CR as a line end: "ab", "cd", "efghij" (cut to "efgh"), "x".
  const std::string path = WriteFile(folder, "rules.txt", "ab\rcd\r\nefghij\nx");
  struct Case {
    bool loneCr, cut, chunks;
    const char* refused;  // the rule the error names; null: read
    std::size_t lines;    // the lines counted (refused: those read before)
  };
  const Case cases[] = {
      {true, false, false, "loneCr", 1},      {false, true, false, nullptr, 3},
      {true, true, false, "loneCr", 1},       {true, false, true, "loneCr", 0},
      {false, true, true, "cutLongLines", 0}, {true, true, true, "loneCr", 0},
  };
  for (const Case& c : cases) {
    const char* call = c.chunks ? "ReadRestInChunks" : "CountToEnd";
    SCOPED_TRACE(std::string(call) + (c.loneCr ? " loneCr" : "") + (c.cut ? " cut" : ""));
    TextLineReader reader;
    reader.SetRules({c.loneCr, c.cut, 4});
    std::string error;
    ASSERT_TRUE(reader.Open(path, error)) << error;
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));
    std::size_t lines = 99;
    bool visited = false;
    const bool read = c.chunks ? reader.ReadRestInChunks(
                                     std::size_t(-1), 2, 2, nullptr,
                                     [&](std::size_t, std::string_view) { visited = true; }, lines)
                               : reader.CountToEnd(lines);
    EXPECT_EQ(read, c.refused == nullptr);
    EXPECT_EQ(reader.Failed(), c.refused != nullptr);
    EXPECT_EQ(lines, c.lines);
    EXPECT_FALSE(visited);
    if (c.refused) {
      const std::string text = reader.ErrorText();
      EXPECT_NE(text.find(path), std::string::npos) << text;
      EXPECT_NE(text.find(std::string("TextLineReader::") + call), std::string::npos) << text;
      EXPECT_NE(text.find(std::string("rule ") + c.refused), std::string::npos) << text;
      EXPECT_FALSE(reader.Next(line)) << "reading ends with the refusal";
    }
  }
}

// A file the program finds by itself is read only when it is a regular file
// of its own: a link, a folder or a FIFO at its place is refused at once
// (a FIFO with no writer would hold an ordinary open for ever), and a file
// beyond the bound is refused whole.
TEST(TextLines, OwnFilesAreReadOnlyWhenRegularAndWithinTheBound) {
  TempFolder folder;
  TempFolder::Write(folder / "own.cfg", "a=1\r\nb=2");
  TempFolder::Write(folder / "elsewhere.txt", "not ours\n");
  std::filesystem::create_symlink(folder / "elsewhere.txt", folder / "link.cfg");
  std::filesystem::create_directory(folder / "dir.cfg");
  ASSERT_EQ(::mkfifo((folder / "fifo.cfg").c_str(), 0600), 0);
  struct Case {
    const char* name;
    const char* reason;  // empty: read
  };
  const Case cases[] = {
      {"own.cfg", ""},
      {"link.cfg", "it is a symbolic link, not a file of its own"},
      {"dir.cfg", "it is a folder"},
      {"fifo.cfg", "it is not a regular file"},
      {"missing.cfg", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder / c.name).string();
    std::string text, bytes, error;
    const bool asText = platform::ReadOwnTextFile(path, text, error);
    EXPECT_EQ(asText, *c.reason == 0);
    if (*c.reason) {
      EXPECT_EQ(error, "Cannot open file " + path + ": " + c.reason);
    }
    error.clear();
    EXPECT_EQ(platform::ReadOwnFile(path, 100, bytes, error), *c.reason == 0);
    if (*c.reason) {
      EXPECT_EQ(error, "Cannot open file " + path + ": " + c.reason);
    } else {
      EXPECT_EQ(text, "a=1\nb=2\n");
      EXPECT_EQ(bytes, "a=1\r\nb=2");
    }
  }
  std::string bytes, error;
  const std::string own = (folder / "own.cfg").string();
  EXPECT_TRUE(platform::ReadOwnFile(own, 8, bytes, error)) << error;
  EXPECT_FALSE(platform::ReadOwnFile(own, 7, bytes, error));
  EXPECT_EQ(error, "Cannot read file " + own + ": it is longer than 7 bytes.");
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(platform::ReadOwnTextFile(own, bytes, error, 7));

  // The refusal's errno is its own, never one an earlier call left behind
  // (the EEXIST of a lock file's exclusive creation, say), so that a caller
  // that looks at it tells a FIFO from a file that exists.
  const struct {
    const char* name;
    int err;
  } refusals[] = {{"fifo.cfg", EINVAL}, {"dir.cfg", EISDIR}, {"link.cfg", ELOOP}};
  for (const auto& r : refusals) {
    errno = EEXIST;
    EXPECT_LT(platform::OpenOwnFile((folder / r.name).string(), error, O_RDONLY), 0) << r.name;
    EXPECT_EQ(errno, r.err) << r.name;
  }
}

}  // namespace
