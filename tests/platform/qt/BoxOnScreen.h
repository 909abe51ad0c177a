#pragma once
// A box of the programs as the user meets it: shown by the Qt prompt on the
// test's screen, looked at (a PNG in BELVARO_SCREENSHOT_DIR when set), then
// closed by its OK button.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "platform/qt/QtPrompt.h"

namespace platform::test {

struct BoxSeen {
  QRect box;             // where the box stood, its frame included
  QRect ok;              // where its OK button stood; empty when it had none
  QRect screen;          // the screen's available geometry
  QString text;          // the text it showed
  bool scrolls = false;  // the text stood in a scrolling field

  // The box's height within the screen's, its OK button inside it and on
  // the screen. (On a screen at most 1024 wide, a box whose text holds a
  // long path takes the screen's width, its frame a little more.)
  bool Fits() const {
    return !box.isEmpty() && box.top() >= screen.top() && box.bottom() <= screen.bottom() &&
           !ok.isEmpty() && box.contains(ok) && screen.contains(ok);
  }
};

inline BoxSeen ShowBox(const std::string& text, const QString& name,
                       PromptKind kind = PromptKind::Warning) {
  BoxSeen seen;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box) return;
    timer.stop();
    QTest::qWait(50);
    if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR"))
      box->grab().save(QString("%1/%2.png").arg(shots, name));
    seen.box = box->frameGeometry();
    seen.screen = box->screen()->availableGeometry();
    if (auto* message = qobject_cast<QMessageBox*>(box)) seen.text = message->text();
    if (auto* field = box->findChild<QPlainTextEdit*>()) {
      seen.text = field->toPlainText();
      seen.scrolls = true;
    }
    auto* buttons = box->findChild<QDialogButtonBox*>();
    QAbstractButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    if (!ok) return box->reject();
    seen.ok = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    ok->click();
  });
  timer.start(10);
  QtPrompt().Message(kind, text);
  qInfo("%s: a box of %dx%d at %d,%d, OK ends at %d; screen %dx%d%s", qPrintable(name),
        seen.box.width(), seen.box.height(), seen.box.x(), seen.box.y(), seen.ok.bottom(),
        seen.screen.width(), seen.screen.height(), seen.scrolls ? ", text scrolls" : "");
  return seen;
}

}  // namespace platform::test
