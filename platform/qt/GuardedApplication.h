#pragma once
// The application object of both programs. An exception that escapes an
// event handler (a lookup of a name the window never gave, say) would end
// the program and take unsaved work with it; here it stops only the action
// that raised it: an error box names what went wrong and the program goes on.
#include <QApplication>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// The error box's text for an exception's own text.
std::string EscapedExceptionMessage(const std::string& what);
// The same for an exception that stopped the program while it started.
std::string StartFailedMessage(const std::string& what);

class TGuardedApplication : public QApplication {
 public:
  TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
  // Builds the main window with `start`, shows it and runs the event loop.
  // The window is built outside any event, so an exception that escapes the
  // building is caught here and reported the same way; without a main window
  // there is nothing to go on with, so the program then ends with 1. A start
  // that returns no window (having said why) ends it with 1 too.
  int Run(const std::function<std::unique_ptr<QWidget>()>& start);
};

}  // namespace platform
