/*
 * Checks that a packed colour, with red in its low byte and blue in the third, converts to QColor
 * and back unchanged, and that system colour indexes read the application's active palette.
 */
#include <QApplication>
#include <QPalette>
#include <QtTest>

#include "platform/Colors.h"
#include "platform/qt/QtColors.h"

using namespace platform;

class TestQtColors : public QObject {
  Q_OBJECT
 private slots:
  void plainColorsRoundTrip() {
    for (std::uint32_t c : {0x00000000u, 0x00FFFFFFu, 0x000000FFu, 0x00563412u}) {
      const QColor q = ColorToQColor(c);
      QCOMPARE(QColorToColor(q), c);
    }
    QCOMPARE(ColorToQColor(0x000000FFu), QColor(255, 0, 0));
    QCOMPARE(QColorToColor(QColor(0x12, 0x34, 0x56)), 0x00563412u);
    // An invalid QColor converts to 0.
    QCOMPARE(QColorToColor(QColor()), 0u);
  }

  void systemColorsFollowThePalette() {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(4, 5, 6));
    QApplication::setPalette(palette);
    // Each index reads its own role: COLOR_BTNFACE the Button colour and COLOR_INFOBK the
    // ToolTipBase colour.
    QCOMPARE(ColorToQColor(SystemColor(COLOR_BTNFACE)), QColor(1, 2, 3));
    QCOMPARE(ColorToQColor(SystemColor(COLOR_INFOBK)), QColor(4, 5, 6));
    // Every known index has a role or falls back to its classic colour.
    for (int i = 0; i < SystemColorCount; ++i) QVERIFY(ColorToQColor(SystemColor(i)).isValid());
  }
};

QTEST_MAIN(TestQtColors)
#include "tst_qtcolors.moc"
