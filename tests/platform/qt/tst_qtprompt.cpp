#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include "platform/qt/QtPrompt.h"

using namespace platform;

class TestQtPrompt : public QObject {
  Q_OBJECT

  // Presses `button` of the message box once it is shown, and notes its text.
  void PressWhenShown(QMessageBox::StandardButton button) {
    QTimer::singleShot(0, this, [this, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      shownText_ = box->text();
      shownTitle_ = box->windowTitle();
      shownButtons_ = box->standardButtons();
      box->button(button)->click();
    });
  }

  QString shownText_, shownTitle_;
  QMessageBox::StandardButtons shownButtons_;

 private slots:
  void messageShowsTextAndReturnsTheButton() {
    QtPrompt prompt;
    PressWhenShown(QMessageBox::No);
    const auto answer = prompt.Message(PromptKind::Confirmation, "Save changes?\r\nNow?",
                                       PromptButtons::YesNoCancel, "Data Editor");
    QCOMPARE(int(answer), int(PromptAnswer::No));
    QCOMPARE(shownText_, QString("Save changes?\nNow?"));
    QCOMPARE(shownTitle_, QString("Data Editor"));
    QCOMPARE(shownButtons_, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

    PressWhenShown(QMessageBox::Ok);
    QCOMPARE(int(prompt.Message(PromptKind::Error, "Bad entry")), int(PromptAnswer::Ok));
  }

  void filtersInQtForm() {
    // The description stays as written; the last parentheses hold the
    // patterns in either case, which the dialog applies and does not show.
    QCOMPARE(QtFilterText("RRI files (*.rri)|*.rri;*.RRI|All|*.*"),
             QString("RRI files (*.rri) (*.[rR][rR][iI]);;All (*.*) (*.*)"));
    QCOMPARE(QtFilterText("MIT format (*.HEA/*.DAT)|*.HEA"),
             QString("MIT format (*.HEA/*.DAT) (*.[hH][eE][aA])"));
    QCOMPARE(QtFilterText("Poly5 (*.S0*, *.POLY5)|*.S0*; *.POLY5"),
             QString("Poly5 (*.S0*, *.POLY5) (*.[sS]0* *.[pP][oO][lL][yY]5)"));
    // The dialog's file list matches names with these wildcards.
    const auto re =
        QRegularExpression(QRegularExpression::wildcardToRegularExpression("*.[aA][cC][qQ]"));
    for (const char* name : {"rec.ACQ", "rec.acq", "rec.Acq"}) QVERIFY(re.match(name).hasMatch());
    QVERIFY(!re.match("rec.acx").hasMatch());
  }
};

QTEST_MAIN(TestQtPrompt)
#include "tst_qtprompt.moc"
