#pragma once
// The main window started in a fresh program folder with a scripted prompt,
// for the window tests of the importers.
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "analysis/core/qt/MainForm.h"
#include "analysis/core/qt/MainFormFixture.h"
#include "platform/Prompt.h"

namespace belvaro::testing {

struct RunningForm {
  RunningForm() : folder(InstalledFolder(dir)), scoped(prompt) {
    form = StartMainForm('a', folder);
  }
  QTemporaryDir dir;
  std::string folder;
  platform::ScriptedPrompt prompt;
  platform::ScopedPrompt scoped;
  std::unique_ptr<TMainForm> form;
};

}  // namespace belvaro::testing
