// The analysis program. Each edition is its own executable: the letter is
// fixed at compile time (BELVARO_EDITION).
#include <QApplication>
#include <string>

#include "analysis/app/RegisterWindows.h"
#include "analysis/core/Editions.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemInfo.h"
#include "platform/qt/GuardedApplication.h"
#include "platform/qt/QtPaths.h"
#include "platform/qt/QtPrompt.h"
#include "platform/qt/QtRegistry.h"

// Sets process-wide limits and decodes the edition, lets EndBeforeStart end the run early with its
// own exit code, then builds the application and hands Run a factory for the main window.
int main(int argc, char** argv) {
  platform::MaskOthersWriteForRoot();
  platform::FailWritesPastFileSizeLimit();
  // Decoded first so that CurrentEdition() can give the description in the text passed to
  // EndBeforeStart below.
  belvaro::DecodeEdition(BELVARO_EDITION);
  // A returned value ends main with that code before any application object exists.
  if (const auto end = platform::EndBeforeStart(
          argc, argv,
          std::string("Belvaro ") + platform::ProgramVersion() + ", edition " + BELVARO_EDITION +
              " (" + belvaro::CurrentEdition().Description + ")"))
    return *end;
  platform::TGuardedApplication app(argc, argv, ":/icons/belvaro.svg");
  QApplication::setApplicationName("Long-term Small Animal HRV Analysis");
  QApplication::setOrganizationName("Veltrasin");

  belvaro::RegisterWindows();
  platform::QtPrompt prompt;
  // The prompt lives until main returns, so the pointer handed over stays valid throughout
  // app.Run.
  platform::SetCurrentPrompt(&prompt);

  return app.Run([argc, argv]() -> std::unique_ptr<QWidget> {
    belvaro::TStartupInput input;
    input.Edition = BELVARO_EDITION;
    belvaro::DecodeEdition(input.Edition);
    const std::string key = belvaro::CurrentEdition().Key;
    auto registry = std::make_unique<platform::QtRegistry>(QString::fromStdString(key));
    // Replaces the application name set above with the edition's key.
    QApplication::setApplicationName(QString::fromStdString(key));
    const auto folders = platform::StandardProgramFolderInputs(*registry);
    // Returns a null window when RootMayNotStart says so, before any folder is copied into the
    // input.
    if (platform::RootMayNotStart(folders, registry->FileName())) return nullptr;
    input.RegistryFile = registry->FileName().string();
    input.ExecutableFolder = folders.executableFolder.string();
    input.ShippedDefaultsFolder = folders.defaultsFolder.string();
    input.PerUserFolder = folders.perUserFolder.string();
    // Skips argv[0] and keeps every later argument in order.
    for (int i = 1; i < argc; ++i) input.Arguments.emplace_back(argv[i]);
    input.FileVersion = platform::ProgramVersion();
    // The main form takes ownership of the registry.
    return std::make_unique<belvaro::TMainForm>(input, std::move(registry));
  });
}
