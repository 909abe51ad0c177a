#pragma once
// The busy cursor for the life of a scope, however the scope ends.
#include <QApplication>

namespace platform {

class BusyCursor {
 public:
  // Another shape where a window has always shown it (the hourglass of the
  // text-file saves).
  explicit BusyCursor(Qt::CursorShape shape = Qt::BusyCursor) {
    QApplication::setOverrideCursor(shape);
  }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace platform
