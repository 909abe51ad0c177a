#pragma once
// The file-preparation main window in a test: a work folder with the shipped
// settings of the edition and a memory registry.
#include <QString>
#include <QWidget>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Prompt.h"
#include "platform/Registry.h"
#include "prep/core/Settings.h"
#include "prep/core/TestFolder.h"
#include "prep/core/Variable.h"
#include "prep/core/qt/MainForm.h"

namespace prep::test {

// The shipped settings files (data/ of the project).
inline std::filesystem::path ShippedDataFolder() {
  return std::filesystem::path(FIXTURE_DIR) / "../../../../data";
}

struct TessinaStart {
  TestFolder dir;
  std::map<std::string, platform::MemoryRegistry*> stores;
  std::unique_ptr<TMainForm> form;

  explicit TessinaStart(char edition, std::vector<std::string> args = {}) {
    namespace fs = std::filesystem;
    ResetVariables();
    SetEdition(edition);
    for (const auto& name :
         {SystemSettingsFileName(SmallAnimalEdition), CustomPresetFileName(SmallAnimalEdition),
          StandardPresetFileName(SmallAnimalEdition)})
      fs::copy_file(ShippedDataFolder() / name, dir / name);
    fs::create_directories(dir / "RRIsamples");
    TTessinaStartup in;
    in.Edition = edition;
    in.Arguments = std::move(args);
    in.FileVersion = "1.2.3";
    in.DefaultWorkFolder = dir.path().string();
    in.ExecutableFolder = (dir / "bin").string();
    in.OpenRegistryKey = [this](const std::string& key) {
      auto r = std::make_unique<platform::MemoryRegistry>();
      stores[key] = r.get();
      return r;
    };
    form = std::make_unique<TMainForm>(in);
    form->resize(1200, 800);
  }
};

// The scripted prompt of one test function: Begin in init(), End in
// cleanup(), which returns the first question that found no answer.
struct PromptScope {
  std::unique_ptr<platform::ScriptedPrompt> prompt;
  std::unique_ptr<platform::ScopedPrompt> scope;
  platform::ScriptedPrompt* Begin() {
    prompt = std::make_unique<platform::ScriptedPrompt>();
    scope = std::make_unique<platform::ScopedPrompt>(*prompt);
    return prompt.get();
  }
  std::string End() {
    const std::string failure = prompt->Failures().empty() ? "" : prompt->Failures().front();
    scope.reset();
    prompt.reset();
    return failure;
  }
};

// Saves the window as a PNG in `folder`.
inline void Shot(QWidget& w, const QString& folder, const QString& name) {
  std::filesystem::create_directories(folder.toStdString());
  w.grab().save(folder + "/" + name);
}

}  // namespace prep::test
