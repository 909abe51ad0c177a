#pragma once
// A look at a window, when asked for: BELVARO_SCREENSHOT_DIR=folder saves
// the widget as folder/name.png.
#include <QImage>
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

// The share of the middle of `plot` (from 30 % of its width and 20 % of its
// height, half of each) that `image` paints close to `colour`: how much of a
// plot a series of bars covers.
inline double ColourShare(const QImage& image, const QRectF& plot, const QColor& colour) {
  const QRect middle(static_cast<int>(plot.left() + plot.width() * 0.3),
                     static_cast<int>(plot.top() + plot.height() * 0.2),
                     static_cast<int>(plot.width() * 0.5), static_cast<int>(plot.height() * 0.5));
  int near = 0;
  for (int y = middle.top(); y <= middle.bottom(); ++y)
    for (int x = middle.left(); x <= middle.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
              std::abs(c.blue() - colour.blue()) <
          60)
        ++near;
    }
  return double(near) / (middle.width() * middle.height());
}

}  // namespace belvaro::testing
