/*
 * Answers the state units' questions about a file: whether it opens, its modification date and
 * time as local-time texts, and its line count counted through TextLineReader.
 */
#include "platform/FileInfo.h"

#include <ctime>
#include <fstream>

#include "platform/ProgramFolder.h"
#include "platform/TextLines.h"

namespace platform {

bool FileCanBeOpened(const std::string& fileName) {
  if (fileName.empty()) return false;
  std::ifstream f(fileName, std::ios::binary);
  return f.is_open();
}

void GetFileDateTime(const std::string& fileName, std::string& dateText, std::string& timeText) {
  if (const auto t = FileModificationTime(fileName)) {
    std::tm tm{};
    // localtime_r fills the caller's tm, so threads calling this at once do not share a result
    // buffer.
    localtime_r(&*t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d.%m.%Y", &tm);
    dateText = buf;
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    timeText = buf;
  }
}

bool GetFileInfo(const std::string& fileName, std::string& linesText, std::string& dateText,
                 std::string& timeText) {
  TextLineReader reader;
  std::string error;
  // Opened before any text is touched, so a failure leaves all three texts unchanged.
  if (!reader.Open(fileName, error)) return false;
  GetFileDateTime(fileName, dateText, timeText);
  std::size_t lines = 0;
  reader.CountToEnd(lines);  // a read error ends the count where it happened
  linesText = std::to_string(lines);
  return true;
}

}  // namespace platform
