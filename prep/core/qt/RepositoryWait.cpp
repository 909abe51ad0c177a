#include "prep/core/qt/RepositoryWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <thread>

#include "prep/core/Repository.h"

namespace prep {

namespace {

// While a command waits, only the windows' own work runs (drawing, geometry,
// timers); the user's input stays queued until the command has ended, so
// nothing the user does starts a second command meanwhile. Input that does
// not come through that queue is dropped, and a window asked to close stays
// open (the user asks again once the command has ended).
class WaitFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Close:
        // A tool tip or a popup closes as ever; a window stays.
        if (const auto* w = qobject_cast<QWidget*>(watched);
            w && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog)) {
          event->ignore();
          return true;
        }
        return false;
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      default:
        return event->isInputEvent() || QObject::eventFilter(watched, event);
    }
  }
};

bool waiting = false;

void DrawWhileWaiting(std::chrono::milliseconds pause) {
  const auto until = std::chrono::steady_clock::now() + pause;
  QCoreApplication* app = QCoreApplication::instance();
  // Once: a wait inside the drawing (which nothing here starts) only sleeps.
  if (app && !waiting && QThread::currentThread() == app->thread()) {
    waiting = true;
    WaitFilter filter;
    app->installEventFilter(&filter);
    QCoreApplication::processEvents(
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers,
        static_cast<int>(pause.count()));
    app->removeEventFilter(&filter);
    waiting = false;
  }
  std::this_thread::sleep_until(until);
}

}  // namespace

RepositoryWaitScope::RepositoryWaitScope() : previous_(RepositoryLockPause) {
  RepositoryLockPause = DrawWhileWaiting;
}

RepositoryWaitScope::~RepositoryWaitScope() { RepositoryLockPause = previous_; }

}  // namespace prep
