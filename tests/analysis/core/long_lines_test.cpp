#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "analysis/core/RRIFile.h"
#include "analysis/core/Settings.h"
#include "analysis/core/SideFiles.h"
#include "analysis/core/TempFiles.h"
#include "analysis/core/Variable.h"
#include "platform/IniFile.h"

using namespace belvaro;

class LongLines : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    ResetVariables();
  }
  // A first line, then a line of 2 GB without end (a sparse file).
  std::string Endless(const std::string& name, const std::string& firstLine) {
    const std::string path = Write(name, firstLine + "\n");
    std::filesystem::resize_file(path, std::uintmax_t{2} << 30);
    return path;
  }
};

// Every text reader refuses a line without end with a message naming the file
// and the line, after reading little more than the line bound.
TEST_F(LongLines, EveryReaderRefusesALineWithoutEnd) {
  const struct {
    const char* name;
    const char* firstLine;
    std::function<std::string(const std::string&)> read;  // the message
  } cases[] = {
      {"a.rri", "800", [](const std::string& path) { return ReadRRIFile(path).status.message; }},
      {"a.ema", "125000 start",
       [](const std::string& path) { return LoadMarkerFile(path).message; }},
      {"a.pat", "Name", [](const std::string& path) { return LoadPatientRecord(path).message; }},
      {"a.cfg", "[settings]",
       [](const std::string& path) {
         SettingsMessages messages;
         EXPECT_FALSE(ReadSettingsLines(path, messages));
         return messages.empty() ? std::string() : messages.back();
       }},
      {"b.cfg", "[settings]",
       [](const std::string& path) {
         platform::TBiggerIniFile ini(path);
         EXPECT_TRUE(ini.ReadSections().empty());
         return ini.LoadError();
       }},
  };
  for (const auto& c : cases) {
    const std::string path = Endless(c.name, c.firstLine);
    const std::string message = c.read(path);
    EXPECT_NE(message.find(path), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find("line 2 is longer than"), std::string::npos)
        << c.name << ": " << message;
  }
}
