#pragma once
// A look at a window, when asked for: BELVARO_SCREENSHOT_DIR=folder saves
// the widget as folder/name.png.
#include <QWidget>
#include <QtTest>
#include <cstdlib>

namespace belvaro::testing {

inline void Shot(QWidget& w, const char* name) {
  if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR")) {
    w.show();
    QTest::qWait(30);
    w.grab().save(QString("%1/%2.png").arg(shots, name));
    w.hide();
  }
}

}  // namespace belvaro::testing
