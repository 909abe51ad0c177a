// The box that refuses a file: its "click here." link opens the format's
// section of the help document; where that cannot be done the user gets the
// help command's own messages, never nothing. The offscreen platform has no
// program that shows a document, as a desktop without a viewer.
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ProgramDocument.h"
#include "platform/Prompt.h"
#include "platform/qt/ExForm.h"
#include "shared/ExMessage.h"

class TestExForm : public QObject {
  Q_OBJECT

 private slots:
  void linkWithoutAViewerSaysWhatToDo() {
    QTemporaryDir dir;
    const std::string help = (dir.path() + "/SA-KorvFPhelp_Help.html").toStdString();
    std::ofstream(help) << "<h3 id=\"format-12\">MIT format</h3>";
    const shared::TExampleFiles examples{"100.hea", "100.hea", "100.hea",
                                         "100.hea", "",        "format-12"};
    struct Case {
      const char* name;
      bool helpThere;
      std::string told;
    };
    const std::string missing = "Veltrasin SA-LTKorv Help file is NOT installed on this computer!";
    const std::vector<Case> cases{
        {"no viewer", true, platform::HelpNotOpenedText(help)},
        {"no help document", false, missing},
    };
    for (const Case& c : cases) {
      platform::ScriptedPrompt prompt;
      platform::ScopedPrompt scope(prompt);
      if (!c.helpThere) std::remove(help.c_str());
      platform::TExForm box;
      box.HelpMissingText = missing;
      box.Fill(shared::ExMessageLines(false, "a MIT format", "", examples, 'g',
                                      dir.path().toStdString(), help,
                                      [](const std::string&) { return false; }));
      box.show();
      QVERIFY(QTest::qWaitForWindowExposed(&box));
      QVERIFY(box.Link()->isVisible());
      // What the line and its link say: where the link leads, not a download.
      const QString line = box.Line(5)->text() + box.Link()->text();
      QVERIFY2(!line.contains("download", Qt::CaseInsensitive), qPrintable(line));
      QVERIFY(box.Link()->text().contains("#format-12"));
      // A click on the link's words, as the user does.
      const QPoint words(box.Link()->fontMetrics().horizontalAdvance("click") / 2,
                         box.Link()->height() / 2);
      QTest::mouseClick(box.Link(), Qt::LeftButton, {}, words);
      QTRY_COMPARE(prompt.Messages().size(), std::size_t(1));
      QCOMPARE(QString::fromStdString(prompt.LastText()), QString::fromStdString(c.told));
      QVERIFY(prompt.Messages().back().kind == platform::PromptKind::Information);
      QCOMPARE(prompt.Beeps(), 1);
      QVERIFY2(box.isVisible(), c.name);
    }
  }
};

QTEST_MAIN(TestExForm)
#include "tst_exform.moc"
