#pragma once
// Runs an importer headless on a fixture file, the way the open command runs
// it, and loads what it wrote through the RRI reader. Every importer's test
// uses it: the options come from a function instead of the dialog.
#include <functional>
#include <string>
#include <vector>

#include "analysis/core/RRIFile.h"
#include "analysis/core/TempFiles.h"
#include "analysis/core/Variable.h"
#include "analysis/interchange/ImportFrame.h"
#include "platform/IniFile.h"
#include "platform/Prompt.h"

namespace belvaro::testing {

// The lines of a text file, each ended by CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

struct ImportOutcome {
  bool openAgain = true;
  std::string output;              // CurrentFileName after the import
  std::vector<std::string> boxes;  // information boxes: format name + "|" + remark
  std::vector<float> rr;           // the written file read back (ms)
  RRIRecording recording;
  int percentShown = -1;  // the last progress shown
};

class ImportTest : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    ResetVariables();
    EditionCode = 'a';
    ResultsFolder = PathOf("results");
  }

  // Imports `source` with `importer`; `options` stands in for the dialog
  // (false = Back). The prompt records messages and answers questions.
  ImportOutcome Import(const TImporter& importer, const std::string& source,
                       std::function<bool(const std::string&)> options = {},
                       std::function<bool(const std::filesystem::path&)> readOnly = {}) {
    ImportOutcome out;
    CurrentFileName = source;
    TImportHost host;
    host.ShowExMessage = [&](bool, const std::string& format, const std::string& remark,
                             const TExampleFiles&) { out.boxes.push_back(format + "|" + remark); };
    host.AskOptions = std::move(options);
    host.Progress = [&](int p) { out.percentShown = p; };
    host.Settings = &settings;
    host.ReadOnlyFolder = readOnly ? readOnly : [](const std::filesystem::path&) { return false; };
    out.openAgain = RunImport(importer, host);
    out.output = CurrentFileName;
    if (!out.openAgain) {
      const FileStatus s = ReadRRIFile(out.output, out.recording);
      EXPECT_TRUE(s.ok) << s.message;
      out.rr = out.recording.rrIntervals;
    }
    return out;
  }

  platform::ScriptedPrompt prompt;
  platform::ScopedPrompt scoped{prompt};
  platform::TBiggerIniFile settings;
};

}  // namespace belvaro::testing
