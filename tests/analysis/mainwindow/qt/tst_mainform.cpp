// Starts the main window of every edition offscreen and closes it again.
#include <QAction>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "analysis/core/Editions.h"
#include "analysis/core/Help.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "platform/Prompt.h"
#include "platform/Registry.h"

using namespace belvaro;
namespace fs = std::filesystem;

class TestMainForm : public QObject {
  Q_OBJECT

 private:
  std::string InstalledFolder(const QTemporaryDir& dir) { return testing::InstalledFolder(dir); }
  std::unique_ptr<TMainForm> Start(char edition, const std::string& folder,
                                   std::vector<std::string> args = {}) {
    return testing::StartMainForm(edition, folder, std::move(args));
  }

  // A tool-bar button is shown through its tool-bar action (an overflowing
  // bar may still hide the widget itself).
  static bool ButtonShown(TMainForm& form, const char* name) {
    QWidget* button = form.Control(name);
    for (auto* bar : form.findChildren<QToolBar*>())
      for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == button) return a->isVisible();
    return false;
  }

 private slots:
  void everyEditionStartsAndCloses_data() {
    QTest::addColumn<char>("edition");
    QTest::addColumn<bool>("longTerm");
    QTest::addColumn<bool>("smallAnimal");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("settingsFile");
    QTest::newRow("a") << 'a' << false << false << "Korv"
                       << "DUDAraziv.cfg";
    QTest::newRow("b") << 'b' << true << false << "LT-Korv"
                       << "DUDAraziv.cfg";
    QTest::newRow("f") << 'f' << false << true << "SA-Korv"
                       << "sKorvSys.cfg";
    QTest::newRow("g") << 'g' << true << true << "SA-LTKorv"
                       << "sKorvSys.cfg";
  }

  void everyEditionStartsAndCloses() {
    QFETCH(char, edition);
    QFETCH(bool, longTerm);
    QFETCH(bool, smallAnimal);
    QFETCH(QString, title);
    QFETCH(QString, settingsFile);
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto form = Start(edition, folder);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    QCOMPARE(LongTermEdition, longTerm);
    QCOMPARE(SmallAnimalEdition, smallAnimal);
    QCOMPARE(QString::fromStdString(ProgramTitle), title);
    QCOMPARE(SamplingInterval, smallAnimal ? 0.1 : 0.5);
    QCOMPARE(
        QString::fromStdString(fs::path(form->StartupState().SettingsPath).filename().string()),
        settingsFile);
    QCOMPARE(form->windowTitle(), QString::fromStdString(CurrentEdition().Description));
    QCOMPARE(form->Command("Analyse1")->isVisible(), !longTerm);
    QCOMPARE(form->Command("Analyse2")->isVisible(), longTerm);
    QCOMPARE(form->Command("Paging1")->isVisible(), !longTerm);
    QCOMPARE(form->findChild<QToolBar*>("SpeedLT")->isVisibleTo(form.get()), longTerm);
    QCOMPARE(ButtonShown(*form, "sbFFT"), !longTerm);
    QCOMPARE(ButtonShown(*form, "sbPatient"), !smallAnimal);
    QCOMPARE(ButtonShown(*form, "sbHRVres"), false);
    QCOMPARE(form->Command("FFT1")->shortcut() == QKeySequence(Qt::Key_F10), !longTerm);
    // Shipped defaults start cleanly, and nothing that needs a file is enabled.
    QVERIFY2(prompt.Messages().empty(), prompt.LastText().c_str());
    QVERIFY(!form->Command("FFT1")->isEnabled());
    QVERIFY(form->Command("w0")->isChecked());
    // Every edition ships its help document.
    QVERIFY2(FileCanBeOpened(HelpDocumentPath()), HelpDocumentPath().c_str());

    // A look at the window, when asked for: BELVARO_SCREENSHOT_DIR=folder.
    if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR")) {
      form->resize(1280, 800);
      QTest::qWait(50);
      form->grab().save(QString("%1/mainform-%2.png").arg(shots).arg(QChar(edition)));
    }

    prompt.Answer(platform::PromptAnswer::No);
    form->FileExit();
    QVERIFY(form->isVisible());
    prompt.Answer(platform::PromptAnswer::Yes);
    form->FileExit();
    QVERIFY(!form->isVisible());
    QVERIFY(prompt.Failures().empty());
    QVERIFY(fs::exists(form->StartupState().SettingsPath));
  }

  void startsOnDefaultsWhenEveryFileIsMissing() {
    QTemporaryDir dir;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto form = Start('a', dir.path().toStdString());
    // One message per unreadable file, then a working program.
    QVERIFY(prompt.Messages().size() >= 5);
    QCOMPARE(ViewMode, uint8_t(1));
    QVERIFY(SegmentLength > 0);
    QVERIFY(ARResolution > 0);
    form->close();
    QVERIFY(prompt.Failures().empty());
  }

  // A bad file on the command line is reported over the main window, once
  // the window is on the screen.
  void commandLineFileIsReportedOverTheWindow() {
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    const std::string missing = folder + "/missing.RRI", oneLine = folder + "/one.RRI";
    std::ofstream(oneLine) << "800.00\r\n";
    struct WatchingPrompt : platform::ScriptedPrompt {
      QWidget* window = nullptr;
      std::vector<bool> windowShown;
      platform::PromptAnswer Message(platform::PromptKind kind, const std::string& text,
                                     platform::PromptButtons buttons,
                                     const std::string& caption) override {
        windowShown.push_back(window && window->isVisible());
        return ScriptedPrompt::Message(kind, text, buttons, caption);
      }
    } prompt;
    platform::ScopedPrompt scoped(prompt);
    auto form = testing::NewMainForm('a', folder, {missing});
    prompt.window = form.get();
    QVERIFY(prompt.Messages().empty());
    form->show();
    QTRY_COMPARE(prompt.Messages().size(), std::size_t(1));
    QCOMPARE(prompt.LastText(), "Cannot open file " + missing);
    QVERIFY(prompt.windowShown.front());
    // Shown again, the window does not repeat it.
    form->hide();
    form->show();
    QTest::qWait(20);
    QCOMPARE(prompt.Messages().size(), std::size_t(1));

    // A file that is no RRI file: the information box, over the window too.
    auto other = testing::NewMainForm('a', folder, {oneLine});
    bool shownOver = false;
    other->ShowExMessage = [&](bool, const std::string&, const std::string&, const TExampleFiles&) {
      shownOver = other->isVisible();
    };
    other->show();
    QTRY_VERIFY(shownOver);
    QVERIFY(prompt.Failures().empty());
  }

  // Help on a desktop that cannot show the document names the document.
  void helpWithoutAViewerNamesTheDocument() {
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto form = Start('g', folder);
    const std::string help = HelpDocumentPath();
    QVERIFY(FileCanBeOpened(help));
    QList<QUrl> opened;
    bool viewer = false;
    form->OpenUrl = [&](const QUrl& url) {
      opened << url;
      return viewer;
    };
    form->HelpContents1Click();
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(help))});
    QCOMPARE(prompt.Beeps(), 1);
    QCOMPARE(prompt.LastText(), HelpNotOpenedText(help));
    QVERIFY(prompt.LastText().find(help) != std::string::npos);
    viewer = true;
    form->HelpContents1Click();
    QCOMPARE(prompt.Messages().size(), std::size_t(1));
    QVERIFY(prompt.Failures().empty());
  }

  void commandLineIsJoinedIntoOnePath() {
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto form = Start('a', folder, {folder + "/My", "Data/rec", "one.rri"});
    QCOMPARE(QString::fromStdString(CurrentFileName),
             QString::fromStdString(folder + "/My Data/rec one.rri"));
    QCOMPARE(QString::fromStdString(DataFolder), QString::fromStdString(folder + "/My Data"));
    QCOMPARE(QString::fromStdString(MarkerFileName),
             QString::fromStdString(folder + "/My Data/rec one.ema"));
    form->close();
  }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
