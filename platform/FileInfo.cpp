#include "platform/FileInfo.h"

#include <algorithm>
#include <ctime>
#include <fstream>

#include "platform/ProgramFolder.h"

namespace platform {

bool FileCanBeOpened(const std::string& fileName) {
  if (fileName.empty()) return false;
  std::ifstream f(fileName, std::ios::binary);
  return f.is_open();
}

namespace {

// Line ends in a block of text. Counted in runs of 255 bytes into a byte-wide
// sum, which cannot overflow within a run, so the loop runs on whole vector
// registers.
std::size_t CountLineEnds(const char* p, std::size_t n) {
  std::size_t count = 0;
  while (n > 0) {
    const std::size_t run = std::min<std::size_t>(n, 255);
    unsigned char inRun = 0;
    for (std::size_t k = 0; k < run; ++k) inRun += p[k] == '\n' ? 1 : 0;
    count += inRun;
    p += run;
    n -= run;
  }
  return count;
}

}  // namespace

bool GetFileInfo(const std::string& fileName, std::string& linesText, std::string& dateText,
                 std::string& timeText) {
  std::ifstream f(fileName, std::ios::binary);
  if (!f.is_open()) return false;
  if (const auto t = FileModificationTime(fileName)) {
    std::tm tm{};
    localtime_r(&*t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d.%m.%Y", &tm);
    dateText = buf;
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    timeText = buf;
  }
  long long lines = 0;
  char last = '\n';
  char chunk[1 << 16];
  while (f.read(chunk, sizeof chunk) || f.gcount() > 0) {
    const std::streamsize n = f.gcount();
    lines += static_cast<long long>(CountLineEnds(chunk, static_cast<std::size_t>(n)));
    last = chunk[n - 1];
  }
  if (last != '\n') ++lines;  // a last line without its line end still counts
  linesText = std::to_string(lines);
  return true;
}

}  // namespace platform
