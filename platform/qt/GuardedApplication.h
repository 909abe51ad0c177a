#pragma once
// The application object of both programs. An exception that escapes an
// event handler (a lookup of a name the window never gave, say) would end
// the program and take unsaved work with it; here it stops only the action
// that raised it: an error box names what went wrong and the program goes on.
#include <QApplication>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/qt/DocumentViewer.h"

namespace platform {

// The error box's text for an exception's own text.
std::string EscapedExceptionMessage(const std::string& what);
// The same for an exception that stopped the program while it started.
std::string StartFailedMessage(const std::string& what);

// What a program settles from its command line and surroundings before its
// application object exists (Qt ends a program without a display by
// aborting): "--version" as the only argument prints `versionLine` on
// standard output and gives 0; without a graphical display (neither DISPLAY
// nor WAYLAND_DISPLAY set, and no other platform named by QT_QPA_PLATFORM)
// one line on standard error says that one is needed and gives 1. Nothing
// when the program is to start. A display that is set but cannot be used
// ends the start when the application object is made: a line that names what
// is set, then Qt's messages that say why, and 1.
std::optional<int> EndBeforeStart(int argc, char** argv, const std::string& versionLine);

// The line without a display, for the program `name`.
std::string NoDisplayText(const std::string& name);

class TGuardedApplication : public QApplication {
 public:
  // `icon`: the program's icon (an SVG among the program's resources), which
  // every window of the program carries; none when empty. Documents the
  // program opens go through TDocumentViewer.
  TGuardedApplication(int& argc, char** argv, const QString& icon = QString());
  bool notify(QObject* receiver, QEvent* event) override;
  // Builds the main window with `start`, shows it and runs the event loop.
  // The window is built outside any event, so an exception that escapes the
  // building is caught here and reported the same way; without a main window
  // there is nothing to go on with, so the program then ends with 1. A start
  // that returns no window (having said why) ends it with 1 too.
  int Run(const std::function<std::unique_ptr<QWidget>()>& start);

 private:
  TDocumentViewer viewer_;
};

}  // namespace platform
