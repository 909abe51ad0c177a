// An exception that escapes an event handler stops that action only: an
// error box names what went wrong, and the next event is handled as usual.
// One that escapes while the main window is built is shown the same way, and
// the program ends in order.
#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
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

  // A handler that holds the busy cursor shows the shape it asked for, and
  // the cursor is gone once an exception out of it has been reported.
  void theBusyCursorEndsWithAHandlerThatThrows() {
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scope(prompt);
    QPushButton button("Save");
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    std::optional<Qt::CursorShape> shown;
    const auto seeAndThrow = [&shown] {
      shown = QApplication::overrideCursor()->shape();
      throw std::runtime_error("disk gone");
    };
    const std::vector<std::pair<Qt::CursorShape, std::function<void()>>> handlers{
        {Qt::BusyCursor,
         [&] {
           const platform::BusyCursor busy;
           seeAndThrow();
         }},
        {Qt::WaitCursor,
         [&] {
           const platform::BusyCursor busy(Qt::WaitCursor);
           seeAndThrow();
         }},
    };
    for (const auto& [shape, handler] : handlers) {
      shown.reset();
      const auto connection = QObject::connect(&button, &QPushButton::clicked, handler);
      QTest::mouseClick(&button, Qt::LeftButton);
      QObject::disconnect(connection);
      QCOMPARE(shown, std::optional(shape));
      QCOMPARE(QString::fromStdString(prompt.LastText()),
               QString::fromStdString(platform::EscapedExceptionMessage("disk gone")));
      QVERIFY(QApplication::overrideCursor() == nullptr);
    }
    QCOMPARE(prompt.Messages().size(), handlers.size());
  }

  // The main window is built before the event loop runs, outside any event.
  void anExceptionWhileStartingIsShownAndTheProgramEnds() {
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scope(prompt);
    auto* app = static_cast<platform::TGuardedApplication*>(QCoreApplication::instance());
    using Start = std::function<std::unique_ptr<QWidget>()>;
    const std::vector<std::pair<const char*, Start>> failing{
        {"settings gone",
         []() -> std::unique_ptr<QWidget> { throw std::runtime_error("settings gone"); }},
        // Half built, as a window whose constructor asks for a name it never gave.
        {"no control named \"Panel55\"",
         [] {
           auto window = std::make_unique<QMainWindow>();
           const std::map<QString, QWidget*> controls{
               {"Panel5", new QPushButton("OK", window.get())}};
           platform::Named(controls, QString("Panel55"), "control");
           return std::unique_ptr<QWidget>(std::move(window));
         }},
        {"an exception of unknown kind", []() -> std::unique_ptr<QWidget> { throw 42; }},
    };
    for (const auto& [what, start] : failing) {
      const std::size_t shown = prompt.Messages().size();
      QCOMPARE(app->Run(start), 1);
      QCOMPARE(prompt.Messages().size(), shown + 1);
      QVERIFY(prompt.Messages().back().kind == platform::PromptKind::Error);
      QCOMPARE(QString::fromStdString(prompt.LastText()),
               QString::fromStdString(platform::StartFailedMessage(what)));
      QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }
    // A start that declines (having said why itself) ends the program with no
    // second box and no event loop.
    QCOMPARE(app->Run([]() -> std::unique_ptr<QWidget> { return nullptr; }), 1);
    QCOMPARE(prompt.Messages().size(), failing.size());
    // A window that is built is shown, and the event loop runs until it ends.
    QWidget* built = nullptr;
    bool visible = false;
    QTimer::singleShot(0, [&] {
      visible = built && built->isVisible();
      QCoreApplication::exit(7);
    });
    QCOMPARE(app->Run([&] {
      auto window = std::make_unique<QMainWindow>();
      built = window.get();
      return std::unique_ptr<QWidget>(std::move(window));
    }),
             7);
    QVERIFY(visible);
    QCOMPARE(prompt.Messages().size(), std::size_t(3));
  }
};

int main(int argc, char** argv) {
  platform::TGuardedApplication app(argc, argv);
  TestGuardedApplication test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_guardedapplication.moc"
