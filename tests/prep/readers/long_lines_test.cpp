// Every text the file-preparation program reads line by line keeps its lines
// bounded: a file without line ends is refused quickly, in little memory, with
// a message that says the line is too long.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "prep/core/TestFolder.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/CsvFormat.h"
#include "prep/readers/DsiAsciiFormat.h"
#include "prep/readers/TextFormat.h"

namespace prep {
namespace {

// One way of reading a file; returns the message it gave (empty: it read the
// file without complaint).
struct ReadPath {
  const char* name;
  std::function<std::string(const fs::path&)> read;
};

std::string TextFirstLines(const fs::path& f) {
  std::vector<std::string> lines;
  std::string error;
  return ProposedTextHeaderLines(f, lines, error) < 0 ? error : "";
}
std::string TextCheck(const fs::path& f) {
  int channel = 1;
  TTextLayout layout;
  std::string error;
  const prep::TextCheck c = CheckTextFile(f, 0, channel, layout, &error);
  if (c == prep::TextCheck::TooSmall || c == prep::TextCheck::TooFewLines)
    return "Selected file is too short!";
  return error;
}
template <typename R>
std::string ReaderOpen(const fs::path& f) {
  R r;
  std::string error;
  if constexpr (std::is_same_v<R, TCsvReader> || std::is_same_v<R, TTextReader>) r.rateHz = 500;
  return r.Open(f, error) ? "" : error;
}
template <typename R>
std::string ReaderCheck(const fs::path& f) {
  R r;
  if constexpr (std::is_same_v<R, TCsvReader>) r.rateHz = 500;
  const TReaderCheck c = r.Check(f);
  return c.ok ? "" : c.message;
}
std::string RRTemp(const fs::path& f) {
  RRFileContent content;
  std::string error;
  return ReadRRTempFile(f, false, content, error) ? "" : error;
}
std::string Markers(const fs::path& f) {
  TMarkerList list;
  std::string warning;
  ReadMarkerFile(f, list, warning);
  return list.MarkerCount == 0 && !list.MarkersPresent ? warning : "";
}

const ReadPath kPaths[] = {
    {"text first lines", TextFirstLines},
    {"text check", TextCheck},
    {"text open", ReaderOpen<TTextReader>},
    {"CSV check", ReaderCheck<TCsvReader>},
    {"CSV open", ReaderOpen<TCsvReader>},
    {"DSI ASCII check", ReaderCheck<TDsiAsciiReader>},
    {"DSI ASCII open", ReaderOpen<TDsiAsciiReader>},
    {"RR temp file", RRTemp},
    {"marker file", Markers},
};

// Bytes this process has read so far (all threads), from /proc/self/io.
long long BytesRead() {
  std::ifstream in("/proc/self/io");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("rchar:")) return std::stoll(line.substr(6));
  return -1;
}

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(key)) return std::stol(line.substr(std::string(key).size()));
  return -1;
}

// A file of 2 GB of zero bytes without a line end, taking no disk space: each
// path refuses it after reading at most 64 MB of it, within 100 MB more than
// it held before. Bytes read, not seconds, so a busy machine cannot fail it.
TEST(LongLines, FileWithoutLineEndsIsRefusedQuicklyInLittleMemory) {
  test::TestFolder dir;
  const fs::path file = dir / "endless.txt";
  std::ofstream(file, std::ios::binary).put('\0');
  fs::resize_file(file, std::uintmax_t{2} << 30);
  // The peak resident memory can be reset to the present one (Linux 4.0+).
  const bool peakResets = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
  for (const auto& p : kPaths) {
    SCOPED_TRACE(p.name);
    if (peakResets) std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKb("VmRSS:");
    const long long readBefore = BytesRead();
    const auto start = std::chrono::steady_clock::now();
    const std::string message = p.read(file);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double readMb = static_cast<double>(BytesRead() - readBefore) / (1024 * 1024);
    const double grownMb = static_cast<double>(StatusKb("VmHWM:") - before) / 1024;
    EXPECT_NE(message.find("is longer than"), std::string::npos) << message;
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    if (readBefore >= 0) {
      EXPECT_LE(readMb, 64);
    }
    if (peakResets) {
      EXPECT_LE(grownMb, 100);
    }
    std::printf("%-18s %7.3f s  read %7.1f MB  peak +%6.1f MB\n", p.name, seconds, readMb,
                peakResets ? grownMb : -1.0);
  }
}

// The recording readers keep their lines to 1 MiB: a line of exactly that
// length is read; one byte more ends the reading with a message naming the
// line.
TEST(LongLines, RecordingReadersTakeLinesUpTo1MiB) {
  test::TestFolder dir;
  // 10,000 lines of one number with three more in front of the long one.
  auto write = [&](const fs::path& f, std::size_t longLength) {
    std::string text = "1,2\r\n2,3\r\n3,4\r\n";
    text += std::string(longLength - 2, '5') + ",6\r\n";
    for (int i = 0; i < 10000; ++i) text += std::to_string(i % 100) + ",1\r\n";
    std::ofstream(f, std::ios::binary) << text;
  };
  const fs::path fits = dir / "fits.csv", over = dir / "over.csv";
  write(fits, kRecordingLineLength);
  write(over, kRecordingLineLength + 1);
  // The paths that read this far into a text or CSV recording.
  const std::set<std::string> readers{"text first lines", "text check", "text open", "CSV open"};
  for (const auto& p : kPaths) {
    if (!readers.contains(p.name)) continue;
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.read(fits).find("longer than"), std::string::npos) << p.read(fits);
    EXPECT_NE(p.read(over).find("line 4 is longer than 1048576 characters"), std::string::npos)
        << p.read(over);
  }
}

}  // namespace
}  // namespace prep
