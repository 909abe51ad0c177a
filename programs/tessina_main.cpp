// The file-preparation program. Each edition is its own executable: the
// letter is fixed at compile time (TESSINA_EDITION).
#include <QApplication>
#include <QDir>
#include <QSysInfo>
#include <iostream>
#include <string>

#include "platform/ProgramFolder.h"
#include "platform/Prompt.h"
#include "platform/SystemInfo.h"
#include "platform/qt/GuardedApplication.h"
#include "platform/qt/QtPaths.h"
#include "platform/qt/QtPrompt.h"
#include "platform/qt/QtRegistry.h"
#include "prep/core/Startup.h"
#include "prep/core/Variable.h"
#include "prep/core/WorkFolderLock.h"
#include "prep/core/qt/MainForm.h"
#include "prep/readers/qt/RegisterReaders.h"

namespace {

// This copy as its lock file names it: the lines QLockFile writes, with the
// host name, machine id and boot id as Qt tells them, so that a copy of an
// earlier version, which held the folder with QLockFile, reads it as its own.
prep::TLockHolder ThisCopy() {
  return prep::ThisProcessHolder(QSysInfo::machineHostName().toStdString(),
                                 QSysInfo::machineUniqueId().toStdString(),
                                 QSysInfo::bootUniqueId().toStdString());
}

// Takes the work folder for this copy. What was set aside at the lock's name
// joins the start's messages. False when another copy holds the folder,
// after saying so in the start's only box.
bool HoldWorkFolder(prep::TWorkFolderLock& lock, const std::string& folder,
                    prep::TTessinaStartup& start) {
  const prep::TWorkFolderLockStart taken = lock.Take(folder, ThisCopy());
  // Started from a terminal or a script, the copy says there too what it did
  // and why it ended.
  if (!taken.Notice.empty()) {
    std::cerr << platform::DisplayText(taken.Notice) << std::endl;
    start.Messages.push_back(taken.Notice);
    start.MessagesKind = taken.NoticeKind;
  }
  if (taken.Start) return true;
  std::cerr << platform::DisplayText(taken.Refusal) << std::endl;
  start.Messages.push_back(taken.Refusal);
  platform::CurrentPrompt().Error(platform::MessageListText(start.Messages));
  return false;
}

// What the choice of the folder (`absent`: the one "ProgramDir" names is not
// there) and its update have to tell: on standard error now, and with the
// start's other messages once the window is made.
void SayFolderChoice(const std::string& absent, const platform::ProgramFolderChoice& choice,
                     prep::TTessinaStartup& start) {
  for (const std::string* text : {&absent, &choice.error, &choice.notice}) {
    if (text->empty()) continue;
    std::cerr << platform::DisplayText(*text) << std::endl;
    start.Messages.push_back(*text);
    start.MessagesKind = platform::PromptKind::Warning;
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::MaskOthersWriteForRoot();
  platform::FailWritesPastFileSizeLimit();
  prep::SetEdition(TESSINA_EDITION);
  if (const auto end = platform::EndBeforeStart(
          argc, argv,
          std::string("Tessina ") + platform::ProgramVersion() + ", edition " + TESSINA_EDITION +
              " (" + prep::EditionCaption() + ")"))
    return *end;
  platform::TGuardedApplication app(argc, argv, ":/icons/tessina.svg");
  QApplication::setOrganizationName("Veltrasin");
  const std::string key = prep::EditionKey(prep::LongTermEdition, prep::SmallAnimalEdition);
  QApplication::setApplicationName(QString::fromStdString(key));
  QApplication::setApplicationDisplayName(prep::ApplicationTitle);
  platform::QtPrompt prompt;
  platform::SetCurrentPrompt(&prompt);

  // Held for the program's life, once the start has taken it.
  prep::TWorkFolderLock lock;
  return app.Run([argc, argv, key, &lock]() -> std::unique_ptr<QWidget> {
    platform::QtRegistry editionKey(QString::fromStdString(key));
    const auto folders = platform::StandardProgramFolderInputs(editionKey);
    // The folder the main window will work in, decided here once and taken
    // before anything there is read or written.
    const platform::QtRegistry workKey(QString::fromStdString(prep::EditionRegistryKey()));
    const std::string programDir = workKey.ReadString("ProgramDir");
    const std::string namedWorkFolder = prep::WorkFolderOf(programDir, "");
    if (platform::RootMayNotStart(folders, editionKey.FileName(), namedWorkFolder)) return nullptr;
    auto choice = platform::ChooseProgramFolder(folders);
    const std::string defaultWorkFolder = choice.folder.string();
    const std::string workFolder = namedWorkFolder.empty() ? defaultWorkFolder : namedWorkFolder;
    prep::TTessinaStartup input;
    if (!HoldWorkFolder(lock, workFolder, input)) return nullptr;
    platform::BringProgramFolderUpToDate(choice, folders);
    // Said only where the decision above passed "ProgramDir" over.
    const std::string absent =
        namedWorkFolder.empty()
            ? platform::ProgramDirAbsentMessage(programDir, workKey.FileName(), workFolder)
            : "";
    SayFolderChoice(absent, choice, input);

    input.Edition = TESSINA_EDITION;
    for (int i = 1; i < argc; ++i) input.Arguments.emplace_back(argv[i]);
    input.FileVersion = platform::ProgramVersion();
    input.HeldWorkFolder = workFolder;
    input.ExecutableFolder = QCoreApplication::applicationDirPath().toStdString();
    input.OpenRegistryKey = [](const std::string& k) -> std::unique_ptr<platform::TRegistry> {
      return std::make_unique<platform::QtRegistry>(QString::fromStdString(k));
    };
    prep::RegisterReaders();
    return std::make_unique<prep::TMainForm>(input);
  });
}
