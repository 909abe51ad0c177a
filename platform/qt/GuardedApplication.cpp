#include "platform/qt/GuardedApplication.h"

#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/Prompt.h"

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

}  // namespace

std::string EscapedExceptionMessage(const std::string& what) {
  return "The action was stopped by an internal error:\r\n" + what +
         "\r\nThe program goes on; please report this error.";
}

std::string StartFailedMessage(const std::string& what) {
  return "The program could not start because of an internal error:\r\n" + what +
         "\r\nPlease report this error.";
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
  // For the install test: a copy started from its launcher closes its main
  // window as the user would once it is up (a value ending in ".png" first
  // saves the window there), so that the whole start and end are seen to run.
  if (const char* close = std::getenv("BELVARO_CLOSE_WHEN_SHOWN"); close && *close) {
    const std::string picture = close;
    QTimer::singleShot(0, mainWindow.get(), [this, window = mainWindow.get(), picture] {
      if (picture.size() > 4 && picture.compare(picture.size() - 4, 4, ".png") == 0)
        window->grab().save(QString::fromStdString(picture));
      window->close();
      quit();
    });
  }
  return exec();
}

}  // namespace platform
