#include "platform/qt/GuardedApplication.h"

#include <QIcon>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Prompt.h"
#include "platform/qt/QtMadeFiles.h"

namespace platform {

namespace {

// Runs `action`; an exception that escapes it is shown in an error box with
// the text `message` makes of it, and the result is false.
template <typename Action>
bool RunReporting(Action&& action, std::string (*message)(const std::string&)) {
  try {
    action();
    return true;
  } catch (const std::exception& e) {
    CurrentPrompt().Error(message(e.what()));
  } catch (...) {
    CurrentPrompt().Error(message("an exception of unknown kind"));
  }
  return false;
}

// The value of the environment variable `name`, or null when it is unset or empty.
const char* SetValue(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Until the application stands, Qt's messages wait here: a display that is
// set but cannot be opened ends the start with one line of the program's own,
// followed by Qt's messages that say why, instead of Qt's abort.
std::string gProgramName;
std::vector<QString> gHeldMessages;
QtMessageHandler gQtHandler = nullptr;
bool gHolding = false;

void PrintHeldMessages() {
  for (const QString& text : std::exchange(gHeldMessages, {}))
    std::cerr << text.toStdString() << std::endl;
}

void BeforeStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    gHeldMessages.push_back(qFormatLogMessage(type, context, text));
    return;
  }
  std::string set;
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = SetValue(name))
      set += (set.empty() ? "" : ", ") + std::string(name) + " \"" + value + "\"";
  }
  std::cerr << gProgramName
            << ": a graphical display (X11 or Wayland) is needed, and the one set cannot be used ("
            << set << ")." << std::endl;
  PrintHeldMessages();
  std::_Exit(1);
}

}  // namespace

std::string EscapedExceptionMessage(const std::string& what) {
  return "The action was stopped by an internal error:\r\n" + what +
         "\r\nThe program goes on; please report this error.";
}

std::string StartFailedMessage(const std::string& what) {
  return "The program could not start because of an internal error:\r\n" + what +
         "\r\nPlease report this error.";
}

std::string NoDisplayText(const std::string& name) {
  return name +
         ": a graphical display (X11 or Wayland) is needed, and none is set (DISPLAY and "
         "WAYLAND_DISPLAY are empty).";
}

std::optional<int> EndBeforeStart(int argc, char** argv, const std::string& versionLine) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << versionLine << std::endl;
    return 0;
  }
  if (!SetValue("QT_QPA_PLATFORM") && !SetValue("DISPLAY") && !SetValue("WAYLAND_DISPLAY")) {
    std::cerr << NoDisplayText(std::filesystem::path(argc > 0 ? argv[0] : "").filename().string())
              << std::endl;
    return 1;
  }
  gProgramName = std::filesystem::path(argc > 0 ? argv[0] : "").filename().string();
  gQtHandler = qInstallMessageHandler(BeforeStartMessage);
  gHolding = true;
  return std::nullopt;
}

TGuardedApplication::TGuardedApplication(int& argc, char** argv, const QString& icon)
    : QApplication(argc, argv) {
  if (std::exchange(gHolding, false)) {
    qInstallMessageHandler(gQtHandler);
    PrintHeldMessages();
  }
  if (!icon.isEmpty()) setWindowIcon(QIcon(icon));
  ShareFoldersMadeInFileDialogs();
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  RunReporting([&] { handled = QApplication::notify(receiver, event); }, EscapedExceptionMessage);
  return handled;
}

int TGuardedApplication::Run(const std::function<std::unique_ptr<QWidget>()>& start) {
  std::unique_ptr<QWidget> mainWindow;
  if (!RunReporting(
          [&] {
            mainWindow = start();
            if (mainWindow) mainWindow->show();
          },
          StartFailedMessage))
    return 1;
  // A start that declined has said why.
  if (!mainWindow) return 1;
  return exec();
}

}  // namespace platform
