// A document handed to the desktop whose viewer fails once it has started
// (xdg-open finding no program for it, say) is reported with its path; the
// viewer is the test's, never the desktop's.
#include <QDesktopServices>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <optional>
#include <string>

#include "platform/ProgramDocument.h"
#include "platform/Prompt.h"
#include "platform/qt/DocumentViewer.h"

class TestDocumentViewer : public QObject {
  Q_OBJECT

 private slots:
  void aViewerThatFailsSaysWhereTheDocumentIs() {
    QTemporaryDir dir;
    const std::string help = (dir.path() + "/Korvhelp_Help.html").toStdString();
    std::ofstream(help) << "<h3 id=\"kind-3\">Polar</h3>";
    struct Case {
      const char* name;
      QUrl url;
      QString target;  // what the viewer is given
      bool shown;
    };
    const QUrl whole = QUrl::fromLocalFile(QString::fromStdString(help));
    QUrl section = whole;
    section.setFragment("kind-3");
    const Case cases[] = {
        {"shown", whole, QString::fromStdString(help), true},
        {"not shown", whole, QString::fromStdString(help), false},
        {"section not shown", section, section.toString(QUrl::FullyEncoded), false},
    };
    for (const Case& c : cases) {
      platform::ScriptedPrompt prompt;
      platform::ScopedPrompt scope(prompt);
      QString given;
      platform::TDocumentViewer viewer([&](const QString& target, std::function<void(bool)> done) {
        given = target;
        done(c.shown);
      });
      platform::OpenProgramDocument(
          help, "missing", platform::HelpNotOpenedText(help),
          [&](const std::string&) { return QDesktopServices::openUrl(c.url); });
      QCOMPARE(given, c.target);
      if (c.shown) {
        QVERIFY2(prompt.Messages().empty(), c.name);
        continue;
      }
      QCOMPARE(prompt.Messages().size(), std::size_t(1));
      QCOMPARE(QString::fromStdString(prompt.LastText()),
               QString::fromStdString(platform::HelpNotOpenedText(help)));
      QVERIFY(prompt.LastText().find(help) != std::string::npos);
      QCOMPARE(prompt.Beeps(), 1);
    }
  }

  // The desktop's opener is a program whose end tells whether it showed the
  // document; one that cannot be started did not.
  void theOpenerEndsAndTells() {
    struct Case {
      const char* program;
      bool shown;
    };
    for (const Case& c :
         {Case{"true", true}, Case{"false", false}, Case{"/nonexistent/belvaro-opener", false}}) {
      std::optional<bool> told;
      int tellings = 0;
      platform::DesktopOpener(c.program)("/nonexistent/document.pdf", [&](bool shown) {
        told = shown;
        ++tellings;
      });
      QTRY_VERIFY_WITH_TIMEOUT(told.has_value(), 60000);
      QCOMPARE(*told, c.shown);
      QCoreApplication::processEvents();
      QCOMPARE(tellings, 1);
    }
  }
};

QTEST_MAIN(TestDocumentViewer)
#include "tst_documentviewer.moc"
