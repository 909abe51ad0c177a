/*
 * Gathers the desktop folders the program-folder rule works from, refuses a start as root with the
 * reason given twice, and picks a per-user folder for temporary files. The refusal itself is
 * decided by RootStartRefusal; this code only reports it.
 */
#include "platform/qt/QtPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <iostream>

#include "platform/Prompt.h"
#include "platform/SystemInfo.h"

namespace platform {
namespace {

std::filesystem::path P(const QString& s) { return std::filesystem::path(s.toStdString()); }

}  // namespace

ProgramFolderInputs StandardProgramFolderInputs(const TRegistry& registry) {
  ProgramFolderInputs inputs;
  inputs.registryProgramDir = registry.ReadString("ProgramDir");
  inputs.executableFolder = P(QCoreApplication::applicationDirPath());
  inputs.perUserFolder = P(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  // The shipped defaults are looked for beside the executable, so both inputs name the same
  // folder.
  inputs.defaultsFolder = inputs.executableFolder;
  inputs.productVersion = ProgramVersion();
  return inputs;
}

bool RootMayNotStart(const ProgramFolderInputs& inputs, const std::filesystem::path& registryFile,
                     const std::filesystem::path& workFolder) {
  const std::string refusal = RootStartRefusal(inputs, registryFile, workFolder);
  // An empty refusal means the start may go on, and nothing is shown.
  if (refusal.empty()) return false;
  // The reason goes to standard error and also to the current prompt's error box.
  std::cerr << DisplayText(refusal) << std::endl;
  CurrentPrompt().Error(refusal);
  return true;
}

std::filesystem::path StandardRuntimeFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  // Where Qt has no runtime location it returns an empty string, so the temporary folder is used
  // instead.
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
  const QString app = QCoreApplication::applicationName();
  // With no application name set, the folder is used as it stands; otherwise the name is appended
  // as a subfolder.
  return P(app.isEmpty() ? folder : folder + "/" + app);
}

}  // namespace platform
