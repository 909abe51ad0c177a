// An exception that escapes an event handler stops that action only: an
// error box names what went wrong, and the next event is handled as usual.
#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <map>
#include <stdexcept>

#include "platform/Prompt.h"
#include "platform/qt/GuardedApplication.h"
#include "platform/qt/NamedLookup.h"
#include "platform/qt/UnwoundEventLeaks.h"

class TestGuardedApplication : public QObject {
  Q_OBJECT

 private slots:
  void escapedExceptionsAreShownAndTheProgramGoesOn() {
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scope(prompt);
    QMainWindow window;
    auto* button = new QPushButton("Results", &window);
    window.setCentralWidget(button);
    const std::map<QString, QAction*> commands;
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] {
      if (++clicks == 1) platform::Named(commands, QString("Reslts1"), "command");
    });
    QAction* open = window.menuBar()->addMenu("File")->addAction("Open");
    open->setShortcut(QKeySequence("Ctrl+O"));
    QObject::connect(open, &QAction::triggered, [] { throw std::runtime_error("disk gone"); });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // A click, a shortcut and a queued call: each reaches its handler as an event.
    const std::vector<std::pair<const char*, std::function<void()>>> events{
        {"no command named \"Reslts1\"", [&] { QTest::mouseClick(button, Qt::LeftButton); }},
        {"disk gone", [&] { QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier); }},
        {"an exception of unknown kind",
         [] {
           QTimer::singleShot(0, [] { throw 42; });
           QTest::qWait(20);
         }},
    };
    for (const auto& [what, send] : events) {
      const std::size_t shown = prompt.Messages().size();
      send();
      QCOMPARE(prompt.Messages().size(), shown + 1);
      QVERIFY(prompt.Messages().back().kind == platform::PromptKind::Error);
      QCOMPARE(QString::fromStdString(prompt.LastText()),
               QString::fromStdString(platform::EscapedExceptionMessage(what)));
    }
    // The window still answers: the second click runs its handler to the end.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(prompt.Messages().size(), std::size_t(3));
    QVERIFY(window.isVisible());
  }
};

int main(int argc, char** argv) {
  platform::TGuardedApplication app(argc, argv);
  TestGuardedApplication test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_guardedapplication.moc"
