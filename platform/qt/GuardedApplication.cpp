#include "platform/qt/GuardedApplication.h"

#include <exception>

#include "platform/Prompt.h"

namespace platform {

std::string EscapedExceptionMessage(const std::string& what) {
  return "The action was stopped by an internal error:\r\n" + what +
         "\r\nThe program goes on; please report this error.";
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    CurrentPrompt().Error(EscapedExceptionMessage(e.what()));
  } catch (...) {
    CurrentPrompt().Error(EscapedExceptionMessage("an exception of unknown kind"));
  }
  return false;
}

}  // namespace platform
