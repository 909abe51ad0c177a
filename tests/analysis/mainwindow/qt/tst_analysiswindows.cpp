// The analysis windows inside the main window, as the user moves between
// them: function keys, menu commands and the data editor. One window at a
// time, maximised, its menus in the main window's one menu bar.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/DataEditorForm.h"
#include "analysis/mainwindow/qt/Desktops.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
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
