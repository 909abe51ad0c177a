// The file-preparation program. Each edition is its own executable: the
// letter is fixed at compile time (TESSINA_EDITION).
#include <QApplication>
#include <QDir>

#include "platform/SystemInfo.h"
#include "platform/qt/GuardedApplication.h"
#include "platform/qt/QtPaths.h"
#include "platform/qt/QtPrompt.h"
#include "platform/qt/QtRegistry.h"
#include "prep/core/Startup.h"
#include "prep/core/Variable.h"
#include "prep/core/qt/MainForm.h"
#include "prep/readers/qt/RegisterReaders.h"

int main(int argc, char** argv) {
  platform::TGuardedApplication app(argc, argv);
  QApplication::setOrganizationName("Veltrasin");
  prep::SetEdition(TESSINA_EDITION);
  const std::string key = prep::EditionKey(prep::LongTermEdition, prep::SmallAnimalEdition);
  QApplication::setApplicationName(QString::fromStdString(key));
  platform::QtPrompt prompt;
  platform::SetCurrentPrompt(&prompt);

  return app.Run([argc, argv, key]() -> std::unique_ptr<QWidget> {
    prep::TTessinaStartup input;
    input.Edition = TESSINA_EDITION;
    for (int i = 1; i < argc; ++i) input.Arguments.emplace_back(argv[i]);
    input.FileVersion = platform::ProgramVersion();
    platform::QtRegistry editionKey(QString::fromStdString(key));
    const auto folders = platform::StandardProgramFolderInputs(editionKey);
    input.DefaultWorkFolder = platform::ChooseProgramFolder(folders).folder.string();
    input.ExecutableFolder = QCoreApplication::applicationDirPath().toStdString();
    input.OpenRegistryKey = [](const std::string& k) -> std::unique_ptr<platform::TRegistry> {
      return std::make_unique<platform::QtRegistry>(QString::fromStdString(k));
    };
    QApplication::setApplicationDisplayName(prep::ApplicationTitle);
    prep::RegisterReaders();
    return std::make_unique<prep::TMainForm>(input);
  });
}
