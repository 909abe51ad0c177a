#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>

#include "platform/qt/BoxOnScreen.h"
#include "platform/qt/FileDialogDriver.h"
#include "platform/qt/QtPrompt.h"

using namespace platform;
using platform::test::ChooseInFileDialog;
using platform::test::FileDialogSeen;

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

  // A question whose Yes gives up work: Enter and Esc both answer No, while a
  // plain Yes/No box takes Yes on Enter; so too when the text is too tall
  // for a box and scrolls.
  void aQuestionWhoseYesGivesUpWorkDefaultsToNo() {
    QtPrompt prompt;
    std::string tall = "Close without saving?";
    for (int k = 0; k < 200; ++k) tall += "\r\nUnsaved line " + std::to_string(k);
    const struct {
      PromptButtons buttons;
      int key;
      PromptAnswer expected;
    } cases[] = {
        {PromptButtons::YesNoDefaultNo, Qt::Key_Return, PromptAnswer::No},
        {PromptButtons::YesNoDefaultNo, Qt::Key_Escape, PromptAnswer::No},
        {PromptButtons::YesNo, Qt::Key_Return, PromptAnswer::Yes},
    };
    for (const std::string& text : {std::string("Close without saving?"), tall}) {
      for (const auto& c : cases) {
        shownButtons_ = {};
        QTimer::singleShot(0, this, [this, key = c.key] {
          auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
          if (!box) return;
          if (auto* buttons = box->findChild<QDialogButtonBox*>())
            shownButtons_ = QMessageBox::StandardButtons(int(buttons->standardButtons()));
          QTest::keyClick(box, static_cast<Qt::Key>(key));
        });
        QCOMPARE(int(prompt.Message(PromptKind::Warning, text, c.buttons)), int(c.expected));
        QCOMPARE(shownButtons_, QMessageBox::Yes | QMessageBox::No);
      }
    }
  }

  // Whatever its text, a box stands whole on the screen with its OK button:
  // a text taller than the screen scrolls in it. The text is shown whole and
  // as plain text either way.
  void boxesFitTheScreen() {
    const std::string folder = "/home/lab/" + std::string(223, 'p');
    QCOMPARE(folder.size(), std::size_t(233));
    std::string bands, list = "Updating the folder passed over 62 files:";
    for (int k = 0; k < 10; ++k)
      bands += (k > 0 ? "\r\n\r\n" : "") + std::string("Invalid value \"x\" of [Freq. Limits] ") +
               "\"f-hf-min\" in the default settings file \"" + folder +
               "/DUDAraziv.dfl\"; 0.15 is used.";
    for (int k = 1; k <= 62; ++k)
      list += "\r\n" + folder + "/file" + std::to_string(k) + ".dfl: another user's file";
    const struct {
      const char* name;
      std::string text;
      int scrolls;  // -1: as the screen allows
    } cases[] = {
        {"box-short", "Bad <b>entry</b>\r\nagain", 0},
        {"box-ten-paths", bands, -1},
        {"box-long-list", list, 1},
        {"box-one-long-line", std::string(20000, 'w'), 1},
    };
    for (const auto& c : cases) {
      const test::BoxSeen seen = test::ShowBox(c.text, c.name);
      QVERIFY2(seen.Fits(), c.name);
      QCOMPARE(seen.text, QString::fromStdString(DisplayText(c.text)));
      if (c.scrolls >= 0) QCOMPARE(seen.scrolls, c.scrolls == 1);
    }
    // Texts on either side of the height where a text begins to scroll.
    std::string lines;
    for (int k = 1; k <= 72; ++k) {
      lines += (k > 1 ? "\r\n" : "") +
               std::string("Value \"7\" of [System] \"screen\" is out of range (1..3); 1 is used.");
      if (k % 3 > 0) continue;
      const QString name = QString("box-lines-%1").arg(k);
      QVERIFY2(test::ShowBox(lines, name).Fits(), qPrintable(name));
    }
  }

  void initTestCase() {
    // Qt's own dialog, whatever the desktop offers: the test drives its widgets.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  }

  // The "Files of type" row the user picks comes back as its index, whatever
  // text Qt reports for it (with the details hidden, some versions report
  // only the shown description); rows that share a mask stay apart.
  void chosenFileTypeRowComesBack_data() {
    QTest::addColumn<int>("shownFirst");
    QTest::addColumn<int>("picked");
    QTest::addColumn<QString>("file");
    QTest::newRow("second row of a shared mask") << 1 << 2 << "rec.RAW";
    QTest::newRow("first row of a shared mask") << 3 << 1 << "rec.raw";
    QTest::newRow("kind differs from the extension") << 1 << 4 << "100.hea";
    QTest::newRow("mask list in the description") << 4 << 5 << "rec.S00";
    QTest::newRow("row without parentheses") << 2 << 6 << "100.hea";
    QTest::newRow("row kept") << 4 << 4 << "100.hea";
  }
  void chosenFileTypeRowComesBack() {
    QFETCH(int, shownFirst);
    QFETCH(int, picked);
    QFETCH(QString, file);
    QTemporaryDir dir;
    for (const char* name : {"rec.RAW", "rec.raw", "100.hea", "rec.S00"})
      std::ofstream((dir.path() + "/" + name).toStdString()) << "x";
    const std::string filter =
        "Data Translation\u2122 format (*.RAW)|*.RAW|"
        "DSI-Ponemah\u2122 format (*.RAW)|*.RAW|"
        "AcqKnowledge\u2122 format (*.ACQ)|*.ACQ|"
        "MIT format (*.HEA/*.DAT)|*.HEA|"
        "Poly5/TMS32\u2122 format (*.S0*, *.POLY5)|*.S0*; *.POLY5|"
        "All files|*.*";
    QtPrompt prompt;
    FileDialogSeen seen;
    ChooseInFileDialog(picked, dir.path() + "/" + file, &seen);
    int index = shownFirst;
    const auto chosen = prompt.OpenFileName("Open", dir.path().toStdString(), filter, &index);
    QVERIFY(seen.shown);
    QVERIFY(chosen.has_value());
    QCOMPARE(QString::fromStdString(*chosen), dir.path() + "/" + file);
    QCOMPARE(index, picked);

    // The save dialog reports its row the same way.
    ChooseInFileDialog(picked, dir.path() + "/out", &seen);
    index = shownFirst;
    QVERIFY(prompt.SaveFileName("Save", dir.path().toStdString(), filter, &index).has_value());
    QCOMPARE(index, picked);
  }

  // The dialog opens at the row asked for; a cancelled dialog keeps the index.
  void dialogOpensAtItsRowAndCancelKeepsIt() {
    QTemporaryDir dir;
    QtPrompt prompt;
    FileDialogSeen seen;
    ChooseInFileDialog(1, {}, &seen);
    int index = 2;
    QVERIFY(!prompt.OpenFileName("Open", dir.path().toStdString(),
                                 "Text (*.txt)|*.txt|MIT format (*.HEA/*.DAT)|*.HEA", &index));
    QVERIFY(seen.shown);
    QCOMPARE(seen.row, QString("MIT format (*.HEA/*.DAT)"));
    QCOMPARE(index, 2);
  }

  // A start folder that does not exist: the dialog opens in the nearest one
  // that does, and offers no file name.
  void missingStartFolderGivesNoFileName() {
    QTemporaryDir dir;
    QtPrompt prompt;
    FileDialogSeen seen;
    ChooseInFileDialog(1, {}, &seen);
    const QString missing = dir.path() + "/ECGsamples/deeper";
    QVERIFY(!prompt.OpenFileName("Open", missing.toStdString(), "Text (*.txt)|*.txt"));
    QVERIFY(seen.shown);
    QCOMPARE(seen.fileName, QString());
    QCOMPARE(seen.folder, QDir(dir.path()).absolutePath());

    ChooseInFileDialog(1, {}, &seen);
    QVERIFY(!prompt.SaveFileName("Save", missing.toStdString(), "Text (*.txt)|*.txt", nullptr,
                                 "out.txt"));
    QCOMPARE(seen.fileName, QString("out.txt"));
    QCOMPARE(seen.folder, QDir(dir.path()).absolutePath());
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
