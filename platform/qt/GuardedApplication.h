#pragma once
// The application object of both programs. An exception that escapes an
// event handler (a lookup of a name the window never gave, say) would end
// the program and take unsaved work with it; here it stops only the action
// that raised it: an error box names what went wrong and the program goes on.
#include <QApplication>
#include <string>

namespace platform {

// The error box's text for an exception's own text.
std::string EscapedExceptionMessage(const std::string& what);

class TGuardedApplication : public QApplication {
 public:
  TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace platform
