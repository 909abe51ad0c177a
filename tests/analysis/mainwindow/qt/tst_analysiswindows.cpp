// The analysis windows inside the main window, as the user moves between
// them: function keys, menu commands and the data editor. One window at a
// time, maximised, its menus in the main window's one menu bar.
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include "analysis/core/OpenFile.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/DataEditorForm.h"
#include "analysis/mainwindow/qt/Desktops.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "analysis/mainwindow/qt/Screenshot.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "platform/Prompt.h"

using namespace belvaro;

namespace {

QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void KeepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg) warnings << text;
  if (previousHandler) previousHandler(type, context, text);
}

// The analysis windows still standing once released ones are gone.
QList<QMdiSubWindow*> Standing(TMainForm& form) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  QList<QMdiSubWindow*> subs;
  for (QMdiSubWindow* sub : form.findChild<QMdiArea*>()->subWindowList())
    if (sub->isVisible()) subs << sub;
  return subs;
}

QString ShownClass(TMainForm& form) {
  const auto subs = Standing(form);
  if (subs.size() != 1) return QString("%1 windows").arg(subs.size());
  return subs[0]->widget()->metaObject()->className();
}

// The titles of the menus the main window's bar shows.
QStringList BarMenus(TMainForm& form) {
  QStringList titles;
  for (QAction* a : form.menuBar()->actions())
    if (a->isVisible()) titles << a->text();
  return titles;
}

}  // namespace

class TestAnalysisWindows : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<TMainForm> form_;
  platform::ScriptedPrompt prompt_;
  std::unique_ptr<platform::ScopedPrompt> scoped_;

  void Key(Qt::Key key) {
    QWidget* active = QApplication::activeWindow();
    QVERIFY(active == form_.get());
    QTest::keyClick(active, key);
  }

 private slots:
  void initTestCase() { previousHandler = qInstallMessageHandler(KeepWarnings); }
  void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

  void init() {
    warnings.clear();
    scoped_ = std::make_unique<platform::ScopedPrompt>(prompt_);
    dir_ = std::make_unique<QTemporaryDir>();
    const std::string sample = (testing::ShippedDataFolder / "RRIsamples" / "100.RRI").string();
    form_ = testing::StartMainForm('a', testing::InstalledFolder(*dir_), {sample});
    form_->resize(1280, 800);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }
  void cleanup() {
    form_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scoped_.reset();
    dir_.reset();
  }

  // A series with three intervals of 0 ms after beat 900 (thirty minutes of
  // a sine around 1 s): opening it says so once, and every window of both
  // kinds of edition carries the same line in a row under all its tool bars.
  void intervalsOfZeroOrLessAreNamedOnOpeningAndInEveryWindow() {
    const std::string file = dir_->filePath("zeros.RRI").toStdString();
    testing::WriteSeriesWithZeroIntervals(file);
    struct Edition {
      char letter;
      std::vector<std::function<void(TMainForm&)>> opens;
    };
    auto key = [this](Qt::Key k) { return [this, k](TMainForm&) { Key(k); }; };
    const Edition editions[] = {
        {'a',
         {key(Qt::Key_F2), key(Qt::Key_F3), key(Qt::Key_F4), key(Qt::Key_F5), key(Qt::Key_F6),
          key(Qt::Key_F7), key(Qt::Key_F9), key(Qt::Key_F10), key(Qt::Key_F11)}},
        {'b',
         {[](TMainForm& f) {
            SequentialDisplayKind = 1;
            f.sbFFTseqClick();
          },
          [](TMainForm& f) { f.sbResClick(); }}},
    };
    QTemporaryDir longTermFolder;
    for (const Edition& e : editions) {
      if (e.letter != 'a') {
        form_.reset();
        form_ = testing::StartMainForm(e.letter, testing::InstalledFolder(longTermFolder), {});
        form_->resize(1280, 800);
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
      }
      const size_t before = prompt_.Messages().size();
      form_->HistoryListClick(QString::fromStdString(file));
      QCOMPARE(LastBeatIndex, 1802);
      const TNonPositiveIntervals found = CurrentNonPositiveIntervals();
      QCOMPARE(found.Count, int64_t{3});
      QCOMPARE(found.FirstBeat, int64_t{900});
      QCOMPARE(prompt_.Messages().size(), before + 1);
      const auto& shown = prompt_.Messages().back();
      QCOMPARE(int(shown.kind), int(platform::PromptKind::Warning));
      QCOMPARE(shown.text, NonPositiveIntervalsMessage(found));
      QVERIFY2(shown.text.rfind("The series holds 3 RR intervals of 0 ms or less; the first is at "
                                "beat 901, ",
                                0) == 0,
               shown.text.c_str());
      const QString line = QString::fromStdString(NonPositiveIntervalsLine(found));
      for (const auto& open : e.opens) {
        open(*form_);
        const auto subs = Standing(*form_);
        QCOMPARE(subs.size(), 1);
        auto* window = qobject_cast<QMainWindow*>(subs[0]->widget());
        QVERIFY(window);
        const QString name = window->metaObject()->className();
        auto* row = window->findChild<QToolBar*>("SeriesWarning");
        QVERIFY2(row && row->isVisible(), qPrintable(name));
        auto* label = row->findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->text(), line);
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(name));
        // The whole line within the window, not cut at its right edge.
        QVERIFY2(label->mapTo(window, QPoint(label->width(), 0)).x() <= window->width(),
                 qPrintable(name));
        for (QToolBar* other : window->findChildren<QToolBar*>())
          if (other != row && other->isVisible() &&
              window->toolBarArea(other) == Qt::TopToolBarArea)
            QVERIFY2(row->geometry().top() >= other->geometry().bottom(),
                     qPrintable(name + " " + other->objectName()));
        testing::Shot(*form_, "zero-intervals-" + name.section("::", 1));
        QVERIFY(window->findChild<TAnalysisShell*>()->Navigate(AnalysisTarget::Tachogram));
        QCOMPARE(Standing(*form_).size(), 0);
      }
    }
  }

  // Every function key reaches its window, from the tachogram and from
  // every other window; the window stands alone and maximised, and no key
  // is claimed twice.
  void functionKeysOpenTheirWindowFromEveryWindow() {
    struct Step {
      Qt::Key key;
      const char* window;
    } steps[] = {
        {Qt::Key_F2, "belvaro::TStatForm"},  {Qt::Key_F5, "belvaro::THistForm"},
        {Qt::Key_F6, "belvaro::TScatForm"},  {Qt::Key_F3, "belvaro::TSegStatForm"},
        {Qt::Key_F4, "belvaro::TTrendForm"}, {Qt::Key_F7, "belvaro::TCZFanForm"},
        {Qt::Key_F9, "belvaro::TARAnForm"},  {Qt::Key_F10, "belvaro::TFFTAnForm"},
        {Qt::Key_F2, "belvaro::TStatForm"},  {Qt::Key_F6, "belvaro::TScatForm"},
        {Qt::Key_F5, "belvaro::THistForm"},  {Qt::Key_F10, "belvaro::TFFTAnForm"},
        {Qt::Key_F7, "belvaro::TCZFanForm"}, {Qt::Key_F2, "belvaro::TStatForm"},
    };
    for (const auto& s : steps) {
      Key(s.key);
      QCOMPARE(ShownClass(*form_), QString(s.window));
      QVERIFY(Standing(*form_)[0]->isMaximized());
    }
    Key(Qt::Key_Insert);  // back to the tachogram
    QCOMPARE(Standing(*form_).size(), 0);
    Key(Qt::Key_F5);  // and from there
    QCOMPARE(ShownClass(*form_), QString("belvaro::THistForm"));
    QVERIFY2(!warnings.join('\n').contains("Ambiguous shortcut"), qPrintable(warnings.join('\n')));
  }

  // A window is never opened beside another: not by the main window's own
  // command, nor after the data editor's Cancel.
  void eachAnalysisWindowExistsOnce() {
    Key(Qt::Key_F2);
    QCOMPARE(ShownClass(*form_), QString("belvaro::TStatForm"));
    form_->Command("Histogram1")->trigger();
    QCOMPARE(ShownClass(*form_), QString("belvaro::THistForm"));
    form_->Histogram1Click();
    QCOMPARE(ShownClass(*form_), QString("belvaro::THistForm"));
    form_->sbScatClick();
    QCOMPARE(ShownClass(*form_), QString("belvaro::TScatForm"));

    Key(Qt::Key_Insert);
    form_->Command("DataEditor1")->trigger();
    QCOMPARE(ShownClass(*form_), QString("belvaro::TDataEditorForm"));
    form_->findChild<TDataEditorForm*>()->btCancelClick();
    QCOMPARE(Standing(*form_).size(), 0);
    Key(Qt::Key_F2);
    QCOMPARE(ShownClass(*form_), QString("belvaro::TStatForm"));
    Key(Qt::Key_F5);
    QCOMPARE(ShownClass(*form_), QString("belvaro::THistForm"));
    QVERIFY(Standing(*form_)[0]->isMaximized());
  }

  // The shown window's menus stand in the main window's bar, once; its own
  // bar is hidden; the main window's menus come back with the tachogram.
  void windowMenusMergeIntoTheMainMenuBar() {
    const QStringList own = BarMenus(*form_);
    QCOMPARE(own.count("&File"), 1);
    Key(Qt::Key_F10);
    QCOMPARE(ShownClass(*form_), QString("belvaro::TFFTAnForm"));
    auto* window = qobject_cast<QMainWindow*>(Standing(*form_)[0]->widget());
    QVERIFY(window->menuWidget() && !window->menuWidget()->isVisible());
    const QStringList merged = BarMenus(*form_);
    QCOMPARE(merged.count("&File"), 1);
    QVERIFY(merged.contains("Analyse"));
    QVERIFY(!merged.contains("&Plot"));
    QList<QMenuBar*> shownBars;
    for (QMenuBar* bar : form_->findChildren<QMenuBar*>())
      if (bar->isVisible()) shownBars << bar;
    QCOMPARE(shownBars.size(), 1);
    testing::Shot(*form_, "analysis-window-menus-fft");
    // The merged bar's commands are the window's: its File menu has "Close".
    QAction* close = nullptr;
    for (QAction* a : form_->menuBar()->actions())
      if (a->text() == "&File" && a->menu())
        for (QAction* item : a->menu()->actions())
          if (item->objectName() == "Close1") close = item;
    QVERIFY(close);
    Key(Qt::Key_Insert);
    QCOMPARE(Standing(*form_).size(), 0);
    QCOMPARE(BarMenus(*form_), own);
  }

  // "Export Results" stays the main window's command in every analysis
  // window: in the File menu the bar shows, and on Ctrl+E, once per press.
  // (The data editor shows no File menu.)
  void exportResultsReachableFromEveryWindow() {
    int exports = 0;
    TMainForm::RegisterResultsExport(nullptr, [&exports](TMainForm&) { ++exports; });
    QAction* command = form_->Command("ExportResults2");
    QVERIFY(command->isVisible() && command->isEnabled());
    const struct {
      Qt::Key key;
      const char* window;
    } steps[] = {{Qt::Key_F2, "belvaro::TStatForm"},  {Qt::Key_F3, "belvaro::TSegStatForm"},
                 {Qt::Key_F4, "belvaro::TTrendForm"}, {Qt::Key_F5, "belvaro::THistForm"},
                 {Qt::Key_F6, "belvaro::TScatForm"},  {Qt::Key_F7, "belvaro::TCZFanForm"},
                 {Qt::Key_F9, "belvaro::TARAnForm"},  {Qt::Key_F10, "belvaro::TFFTAnForm"}};
    for (const auto& s : steps) {
      Key(s.key);
      QCOMPARE(ShownClass(*form_), QString(s.window));
      QMenu* file = nullptr;
      for (QAction* a : form_->menuBar()->actions())
        if (a->isVisible() && a->text() == "&File") file = a->menu();
      QVERIFY2(file, qPrintable(QString(s.window) + ": " + BarMenus(*form_).join(",")));
      QVERIFY2(file->actions().contains(command), s.window);
      QCOMPARE(command->text(), QString("Export Results"));
      const int before = exports;
      QTest::keyClick(QApplication::activeWindow(), Qt::Key_E, Qt::ControlModifier);
      QCOMPARE(exports, before + 1);
      QCOMPARE(ShownClass(*form_), QString(s.window));
      if (s.key == Qt::Key_F10) testing::Shot(*form_, "analysis-window-export-results");
      Key(Qt::Key_Insert);
      QCOMPARE(Standing(*form_).size(), 0);
    }
    // On the tachogram it is the File menu's command as before.
    QTest::keyClick(form_.get(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(exports, int(std::size(steps)) + 1);
    QVERIFY2(!warnings.join('\n').contains("Ambiguous shortcut"), qPrintable(warnings.join('\n')));
    RegisterWindows();
  }

  // The Lomb launch holds the main window's commands while its program runs;
  // "Export Results" is not among them: enabled in the Lomb window once it has
  // computed, and in the windows opened from there without the tachogram.
  void exportResultsEnabledInAndAfterTheLombWindow() {
    int exports = 0;
    TMainForm::RegisterResultsExport(nullptr, [&exports](TMainForm&) { ++exports; });
    QAction* command = form_->Command("ExportResults2");
    const struct {
      Qt::Key key;
      const char* window;
    } steps[] = {{Qt::Key_F8, "belvaro::TLombAnForm"},
                 {Qt::Key_F2, "belvaro::TStatForm"},
                 {Qt::Key_F8, "belvaro::TLombAnForm"},
                 {Qt::Key_F10, "belvaro::TFFTAnForm"}};
    for (const auto& s : steps) {
      Key(s.key);
      // A run slower than the moment after which the Lomb window offers to
      // stop it (a loaded machine) shows its progress box, which takes the
      // activation for a while: the keys go to the main window once it has
      // it back.
      form_->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(form_.get()));
      QCOMPARE(ShownClass(*form_), QString(s.window));
      QVERIFY2(command->isEnabled(), s.window);
      if (s.key == Qt::Key_F8)
        for (QAction* a : form_->menuBar()->actions())
          if (a->isVisible() && a->text() == "&File") testing::Shot(*a->menu(), "lomb-file-menu");
      const int before = exports;
      QTest::keyClick(form_.get(), Qt::Key_E, Qt::ControlModifier);
      QCOMPARE(exports, before + 1);
    }
    QVERIFY(AnalysisDone[Analysis::Lomb]);
    RegisterWindows();
  }

  // The data editor's F9 is its Preferences; its hidden navigation claims
  // no key.
  void dataEditorKeysHaveOneOwner() {
    form_->Command("DataEditor1")->trigger();
    QCOMPARE(ShownClass(*form_), QString("belvaro::TDataEditorForm"));
    CurrentPreferenceSet = 3;
    form_->findChild<TDataEditorForm*>()->Shell()->Opcija();
    int shown = 0;
    form_->DesktopForm()->RunModal = [&shown](TDesktopForm& f) {
      ++shown;
      f.reject();
      return f.result();
    };
    Key(Qt::Key_F9);
    QCOMPARE(shown, 1);
    QCOMPARE(ShownClass(*form_), QString("belvaro::TDataEditorForm"));
    QVERIFY2(!warnings.join('\n').contains("Ambiguous shortcut"), qPrintable(warnings.join('\n')));
  }
};

QTEST_MAIN(TestAnalysisWindows)
#include "tst_analysiswindows.moc"
