#pragma once
// The file-preparation main window started offscreen in a fresh work folder.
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

// A work folder with the shipped settings of the edition and a memory registry.
struct Start {
  TestFolder dir;
  std::map<std::string, platform::MemoryRegistry*> stores;
  std::unique_ptr<TMainForm> form;

  explicit Start(char edition, std::vector<std::string> args = {}) {
    const std::filesystem::path data = std::filesystem::path(FIXTURE_DIR) / "../../../../data";
    ResetVariables();
    SetEdition(edition);
    for (const auto& name :
         {SystemSettingsFileName(SmallAnimalEdition), CustomPresetFileName(SmallAnimalEdition),
          StandardPresetFileName(SmallAnimalEdition)})
      std::filesystem::copy_file(data / name, dir / name);
    std::filesystem::create_directories(dir / "RRIsamples");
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

// A scripted prompt installed for one test function.
class TestPrompt {
 public:
  void Install() {
    prompt_ = std::make_unique<platform::ScriptedPrompt>();
    scope_ = std::make_unique<platform::ScopedPrompt>(*prompt_);
  }
  // Removes the prompt; returns its first scripting failure, empty when none.
  std::string Remove() {
    const auto& failures = prompt_->Failures();
    std::string first = failures.empty() ? std::string() : failures.front();
    if (first.empty() && prompt_->Unused() > 0) first = "answers scripted but never asked for";
    scope_.reset();
    prompt_.reset();
    return first;
  }
  platform::ScriptedPrompt* operator->() const { return prompt_.get(); }

 private:
  std::unique_ptr<platform::ScriptedPrompt> prompt_;
  std::unique_ptr<platform::ScopedPrompt> scope_;
};

// Saves a picture of `w` as /tmp/<folder>/<name>.
inline void Shot(QWidget& w, const QString& folder, const QString& name) {
  const QString dir = "/tmp/" + folder;
  std::filesystem::create_directories(dir.toStdString());
  w.grab().save(dir + "/" + name);
}

}  // namespace prep::test
