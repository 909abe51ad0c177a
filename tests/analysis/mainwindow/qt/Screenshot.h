#pragma once
// A look at a window, when asked for: BELVARO_SCREENSHOT_DIR=folder saves
// the widget as folder/name.png.
#include <QWidget>
#include <QtTest>
#include <cstdlib>

namespace belvaro::testing {

// A widget that is not on screen is shown for the picture, then hidden again.
inline void Shot(QWidget& w, const QString& name) {
  if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR")) {
    const bool wasHidden = !w.isVisible();
    if (wasHidden) w.show();
    QTest::qWait(50);
    w.grab().save(QString("%1/%2.png").arg(shots, name));
    if (wasHidden) w.hide();
  }
}

}  // namespace belvaro::testing
