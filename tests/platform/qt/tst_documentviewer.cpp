// A document handed to the desktop whose opener finds no program for it once
// it has started is reported with its path; the viewer is the test's, never
// the desktop's. A viewer still showing the document when the program ends
// is left running, and the program ends cleanly.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "platform/ProgramDocument.h"
#include "platform/Prompt.h"
#include "platform/qt/DocumentViewer.h"

namespace {

// Writes the shell script `name` with `body` into `dir`, runnable.
QString WriteScript(const QTemporaryDir& dir, const QString& name, const std::string& body) {
  const QString path = dir.filePath(name);
  std::ofstream(path.toStdString()) << "#!/bin/sh\n" << body;
  ::chmod(path.toLocal8Bit().constData(), 0755);
  return path;
}

// The program of exitLeavesARunningViewerRunning, in a process of its own:
// opens the document in `folder` with the viewer there, waits until the
// viewer shows it, then closes its window and ends. 0 when nothing was said.
int ExitWhileViewing(int argc, char** argv, const QString& folder) {
  platform::ScriptedPrompt prompt;
  platform::ScopedPrompt scope(prompt);
  {
    QApplication app(argc, argv);
    platform::TDocumentViewer viewer(platform::DesktopOpener(folder + "/viewer"));
    QWidget window;
    window.show();
    platform::OpenProgramDocument(
        (folder + "/help.html").toStdString(), "missing", "not shown", [](const std::string& path) {
          return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
        });
    std::string shown;
    std::ifstream((folder + "/shown").toStdString()) >> shown;
    QTimer::singleShot(0, &window, &QWidget::close);
    app.exec();
  }
  for (const auto& message : prompt.Messages()) std::cerr << "said: " << message.text << std::endl;
  return prompt.Messages().empty() ? 0 : 1;
}

}  // namespace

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

  // The desktop's opener is a program whose end tells whether it found a
  // viewer; one that cannot be started did not. xdg-open's 4 is the end of
  // a desktop's opener that found no program, at once, and of a viewer the
  // user closed, once it has shown the document: the time it ran tells them
  // apart, here set so that any run is short or long.
  void theOpenerEndsAndTells() {
    QTemporaryDir dir;
    using std::chrono::milliseconds;
    constexpr milliseconds anyRunIsLong{0}, anyRunIsShort = std::chrono::hours(1);
    struct Case {
      QString program;
      milliseconds shortestViewing;
      bool shown;
    };
    const QString failed = WriteScript(dir, "failed", "exit 4\n");
    const QString noViewer = WriteScript(dir, "no-viewer", "exit 3\n");
    const Case cases[] = {
        {"true", anyRunIsShort, true},
        // The viewer was shown, then closed by the user.
        {failed, anyRunIsLong, true},
        // gio open or exo-open found no program for the document.
        {failed, anyRunIsShort, false},
        {noViewer, anyRunIsLong, false},
        {"/nonexistent/belvaro-opener", anyRunIsLong, false},
    };
    for (const Case& c : cases) {
      std::optional<bool> told;
      int tellings = 0;
      platform::DesktopOpener(c.program, c.shortestViewing)("/nonexistent/document.pdf",
                                                            [&](bool shown) {
                                                              told = shown;
                                                              ++tellings;
                                                            });
      QTRY_VERIFY_WITH_TIMEOUT(told.has_value(), 60000);
      QVERIFY2(*told == c.shown, qPrintable(c.program));
      QCoreApplication::processEvents();
      QCOMPARE(tellings, 1);
    }
  }

  // Exit while the viewer (an opener that waits for it) still shows the
  // document: the program ends with 0 and says nothing, and the viewer goes
  // on until it is closed.
  void exitLeavesARunningViewerRunning() {
    QTemporaryDir dir;
    const std::string shown = dir.filePath("shown").toStdString();
    const std::string release = dir.filePath("release").toStdString();
    QCOMPARE(::mkfifo(shown.c_str(), 0600), 0);
    QCOMPARE(::mkfifo(release.c_str(), 0600), 0);
    std::ofstream(dir.filePath("help.html").toStdString()) << "<h3>Help</h3>";
    // Holds `release` open for reading from before it says it shows the
    // document until a line comes; its output is not the test's, so that
    // one left behind keeps no one waiting for it.
    WriteScript(
        dir, "viewer",
        "exec 3<>'" + release + "' >/dev/null 2>&1\necho yes > '" + shown + "'\nread line <&3\n");
    // Closes the viewer, when it runs, and tells whether it did.
    const auto closeViewer = [&release] {
      const int gate = ::open(release.c_str(), O_WRONLY | O_NONBLOCK);
      if (gate < 0) return false;
      const bool written = ::write(gate, "\n", 1) == 1;
      ::close(gate);
      return written;
    };
    const auto atEnd = qScopeGuard([&closeViewer] { closeViewer(); });
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(), {"--exit-while-viewing", dir.path()});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Only a viewer still running holds the other end.
    QVERIFY2(closeViewer(), "the viewer ended with the program");
  }
};

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--exit-while-viewing")
    return ExitWhileViewing(argc, argv, QString::fromLocal8Bit(argv[2]));
  QApplication app(argc, argv);
  TestDocumentViewer test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "tst_documentviewer.moc"
