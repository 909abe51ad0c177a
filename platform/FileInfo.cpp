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
    lines += std::count(chunk, chunk + n, '\n');
    last = chunk[n - 1];
  }
  if (last != '\n') ++lines;  // a last line without its line end still counts
  linesText = std::to_string(lines);
  return true;
}

}  // namespace platform
