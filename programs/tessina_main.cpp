// The file-preparation program. Each edition is its own executable: the
// letter is fixed at compile time (TESSINA_EDITION).
#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <filesystem>
#include <iostream>

#include "platform/Prompt.h"
#include "platform/SystemInfo.h"
#include "platform/TextLines.h"
#include "platform/qt/GuardedApplication.h"
#include "platform/qt/QtPaths.h"
#include "platform/qt/QtPrompt.h"
#include "platform/qt/QtRegistry.h"
#include "prep/core/Startup.h"
#include "prep/core/Variable.h"
#include "prep/core/qt/MainForm.h"
#include "prep/readers/qt/RegisterReaders.h"

namespace {

// Takes the work folder for this copy. False, after saying so, when another
// running copy holds it; a folder where no lock can be made (one that cannot
// be written) is used as before. A lock left by a copy that died is taken
// over by QLockFile's rules: its process no longer runs.
bool HoldWorkFolder(QLockFile& lock, const std::filesystem::path& lockFile,
                    const std::string& folder) {
  // QLockFile reads what stands at its name; anything but a small file of its
  // own is no lock of ours, and goes unread.
  std::error_code ec;
  if (std::filesystem::symlink_status(lockFile, ec).type() !=
      std::filesystem::file_type::not_found) {
    std::string bytes, error;
    if (!platform::ReadOwnFile(lockFile.string(), prep::MaxWorkFolderLockBytes, bytes, error))
      std::filesystem::remove(lockFile, ec);
  }
  // Held for the program's life: only a holder that no longer runs is stale.
  lock.setStaleLockTime(0);
  if (lock.tryLock(0) || lock.error() != QLockFile::LockFailedError) return true;
  qint64 pid = 0;
  if (!lock.getLockInfo(&pid, nullptr, nullptr)) pid = 0;
  const std::string message = prep::FolderInUseMessage(folder, pid);
  // Started from a terminal or a script, the copy says there too why it ended.
  std::cerr << platform::DisplayText(message) << std::endl;
  platform::CurrentPrompt().Error(message);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  platform::TGuardedApplication app(argc, argv);
  QApplication::setOrganizationName("Veltrasin");
  prep::SetEdition(TESSINA_EDITION);
  const std::string key = prep::EditionKey(prep::LongTermEdition, prep::SmallAnimalEdition);
  QApplication::setApplicationName(QString::fromStdString(key));
  QApplication::setApplicationDisplayName(prep::ApplicationTitle);
  platform::QtPrompt prompt;
  platform::SetCurrentPrompt(&prompt);

  // Held for the program's life, once the start has taken it.
  std::unique_ptr<QLockFile> lock;
  return app.Run([argc, argv, key, &lock]() -> std::unique_ptr<QWidget> {
    platform::QtRegistry editionKey(QString::fromStdString(key));
    const auto folders = platform::StandardProgramFolderInputs(editionKey);
    const std::string defaultWorkFolder = platform::ChooseProgramFolder(folders).folder.string();
    // The folder the main window will work in, decided as it decides it, and
    // taken before anything there is read or written.
    const std::string workFolder =
        prep::WorkFolderOf(platform::QtRegistry(QString::fromStdString(prep::EditionRegistryKey()))
                               .ReadString("ProgramDir"),
                           defaultWorkFolder);
    const std::filesystem::path lockFile =
        std::filesystem::path(workFolder) / prep::WorkFolderLockName;
    lock = std::make_unique<QLockFile>(QString::fromStdString(lockFile.string()));
    if (!HoldWorkFolder(*lock, lockFile, workFolder)) return nullptr;

    prep::TTessinaStartup input;
    input.Edition = TESSINA_EDITION;
    for (int i = 1; i < argc; ++i) input.Arguments.emplace_back(argv[i]);
    input.FileVersion = platform::ProgramVersion();
    input.DefaultWorkFolder = defaultWorkFolder;
    input.ExecutableFolder = QCoreApplication::applicationDirPath().toStdString();
    input.OpenRegistryKey = [](const std::string& k) -> std::unique_ptr<platform::TRegistry> {
      return std::make_unique<platform::QtRegistry>(QString::fromStdString(k));
    };
    prep::RegisterReaders();
    return std::make_unique<prep::TMainForm>(input);
  });
}
