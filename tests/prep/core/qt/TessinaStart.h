#pragma once
// The file-preparation main window started offscreen in a fresh work folder.
#include <QString>
#include <QWidget>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// Saves a picture of `w` as /tmp/<folder>/<name>.
inline void Shot(QWidget& w, const QString& folder, const QString& name) {
  const QString dir = "/tmp/" + folder;
  std::filesystem::create_directories(dir.toStdString());
  w.grab().save(dir + "/" + name);
}

}  // namespace prep::test
