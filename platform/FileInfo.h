#pragma once
// File routines both programs' state units offer.
#include <string>

namespace platform {

// True when fileName is not empty and the file opens for reading.
bool FileCanBeOpened(const std::string& fileName);

// Line count, modification date ("dd.mm.yyyy") and time ("hh:mm:ss") of a
// file as texts. The date comes from stat; the file is only ever opened for
// reading. False (texts unchanged) when the file cannot be read.
bool GetFileInfo(const std::string& fileName, std::string& linesText, std::string& dateText,
                 std::string& timeText);
// The date and time texts alone (unchanged when the file has no
// modification time), for a reader that has counted the lines itself.
void GetFileDateTime(const std::string& fileName, std::string& dateText, std::string& timeText);

}  // namespace platform
