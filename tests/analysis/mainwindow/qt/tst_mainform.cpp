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
#include "platform/qt/BoxOnScreen.h"
#include "platform/qt/QtPrompt.h"

using namespace belvaro;
namespace fs = std::filesystem;

class TestMainForm : public QObject {
  Q_OBJECT

 private:
  // Thin wrappers around the shared fixture, so every test builds its folder and main window the
  // same way.
  std::string InstalledFolder(const QTemporaryDir& dir) { return testing::InstalledFolder(dir); }
  std::unique_ptr<TMainForm> Start(char edition, const std::string& folder,
                                   std::vector<std::string> args = {}) {
    return testing::StartMainForm(edition, folder, std::move(args));
  }

  // A tool-bar button is shown through its tool-bar action (an overflowing
  // bar may still hide the widget itself).
  static bool ButtonShown(TMainForm& form, const char* name) {
    // The widget is matched to its action across every tool bar. If no bar holds the button, it
    // counts as not shown.
    QWidget* button = form.Control(name);
    for (auto* bar : form.findChildren<QToolBar*>())
      for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == button) return a->isVisible();
    return false;
  }

  // The box as the program shows it: on the screen, with its OK button.
  static void LookAtBox(const std::string& text, const char* name) {
    // Fits() fails the test if the box, as the program would show it, does not fit on the screen.
    QVERIFY(platform::test::ShowBox(text, name).Fits());
  }

 private slots:
  void everyEditionStartsAndCloses_data() {
    QTest::addColumn<char>("edition");
    QTest::addColumn<bool>("longTerm");
    QTest::addColumn<bool>("smallAnimal");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("settingsFile");
    // Columns: edition letter, long-term flag, small-animal flag, program title, and the settings
    // file name that edition uses.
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
    // Small-animal editions sample at 0.1 and the others at 0.5.
    QCOMPARE(SamplingInterval, smallAnimal ? 0.1 : 0.5);
    QCOMPARE(
        QString::fromStdString(fs::path(form->StartupState().SettingsPath).filename().string()),
        settingsFile);
    QCOMPARE(form->windowTitle(), QString::fromStdString(CurrentEdition().Description));
    // Long-term editions swap Analyse1 and Paging1 for Analyse2 and show the SpeedLT bar. Only the
    // other editions keep sbFFT and the F10 shortcut on FFT1.
    QCOMPARE(form->Command("Analyse1")->isVisible(), !longTerm);
    QCOMPARE(form->Command("Analyse2")->isVisible(), longTerm);
    QCOMPARE(form->Command("Paging1")->isVisible(), !longTerm);
    QCOMPARE(form->findChild<QToolBar*>("SpeedLT")->isVisibleTo(form.get()), longTerm);
    QCOMPARE(ButtonShown(*form, "sbFFT"), !longTerm);
    QCOMPARE(ButtonShown(*form, "sbPatient"), !smallAnimal);
    // sbHRVres is hidden in every edition at startup.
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

    // FileExit asks first. Answering No keeps the window open, and answering Yes closes it. After
    // that, the settings file exists on disk.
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
    // A bare temporary directory holds none of the installed files, so every file the program
    // reads at startup is missing.
    auto form = Start('a', dir.path().toStdString());
    // One box naming every unreadable file, a paragraph each, then a working
    // program.
    QCOMPARE(prompt.Messages().size(), std::size_t(1));
    // MessageListText joins the startup messages into the single box text, one paragraph each.
    QCOMPARE(prompt.LastText(), MessageListText(form->StartupState().Messages));
    QVERIFY(form->StartupState().Messages.size() >= 5);
    LookAtBox(prompt.LastText(), "every-file-missing");
    QCOMPARE(ViewMode, uint8_t(1));
    QVERIFY(SegmentLength > 0);
    QVERIFY(ARResolution > 0);
    form->close();
    QVERIFY(prompt.Failures().empty());
  }

  // The problems of one settings file come in one box, a paragraph each,
  // quoting what the file holds; the box fits the screen and reads as a
  // list however many keys are spoilt.
  void settingsProblemsAreListedInOneBox() {
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    const std::string settings = folder + "/DUDAraziv.cfg";
    platform::TBiggerIniFile ini(settings);
    // Six kinds of bad input: text, "nan", a value above 1 by one part in 10^15, a value out of
    // range, and two pairs in the wrong order.
    for (const auto& [key, value] : {std::pair{"f-hf-min", "abc"},
                                     {"f-hf-max", "0.1"},
                                     {"f-lf-min", "0.2"},
                                     {"f-lf-max", "7"},
                                     {"f-vhf-max", "1.000000000000001"},
                                     {"f-vlf-max", "nan"}})
      ini.WriteString("Freq. Limits", key, value);
    QVERIFY(ini.Save());
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto form = Start('a', folder);
    // The expected order is the program's checking order, not the order the keys were written. The
    // worked pairs are: "f-lf-min" 0.2 is not below the 0.15 used for "f-lf-max", so the shipped
    // 0.04 and 0.15 are both taken. Likewise "f-hf-max" 0.1 is not above the 0.15 used for
    // "f-hf-min", so 0.15 and 0.4 are taken.
    const SettingsMessages expected = {
        "Invalid value \"nan\" of [Freq. Limits] \"f-vlf-max\" in the settings file; 0.04 is "
        "used.",
        "Value \"7\" of [Freq. Limits] \"f-lf-max\" is out of range (0..1); 0.15 is used.",
        "Invalid value \"abc\" of [Freq. Limits] \"f-hf-min\" in the settings file; 0.15 is "
        "used.",
        "Value \"1.000000000000001\" of [Freq. Limits] \"f-vhf-max\" is out of range (0..1); 1 "
        "is used.",
        "Value \"0.2\" of [Freq. Limits] \"f-lf-min\" is not below 0.15, the shipped value "
        "taken for \"f-lf-max\"; 0.04 and 0.15 are used.",
        "Value \"0.1\" of [Freq. Limits] \"f-hf-max\" is not above 0.15, the shipped value "
        "taken for \"f-hf-min\"; 0.15 and 0.4 are used."};
    QCOMPARE(prompt.Messages().size(), std::size_t(1));
    QCOMPARE(prompt.Messages()[0].kind, platform::PromptKind::Warning);
    QCOMPARE(prompt.LastText(), MessageListText(expected));
    // The values used: the shipped pairs of the three bands, the rest as read.
    const double low[] = {0, 0.003, 0.04, 0.15, 0.4}, high[] = {0.003, 0.04, 0.15, 0.4, 1};
    for (int b = 0; b < BandCount; ++b) {
      QCOMPARE(BandLow[b], low[b]);
      QCOMPARE(BandHigh[b], high[b]);
    }
    form->close();
    QVERIFY(prompt.Failures().empty());

    // These six, and a file with every band limit and every ranged key of
    // [System], [Statistics] and [Edit] spoilt.
    LookAtBox(MessageListText(expected), "settings-six-values");
    // The second file spoils 10 band limits, 6 [System] keys, 4 [Statistics] keys and 4 [Edit]
    // keys, 24 problems in all. The box lists 10 and sums up the other 14 in its last line.
    for (const char* key : {"ulf", "vlf", "lf", "hf", "vhf"})
      for (const char* end : {"-min", "-max"})
        ini.WriteString("Freq. Limits", std::string("f-") + key + end, "x");
    for (const char* key :
         {"default format", "screen", "Report format", "tsegment", "ol", "max. segments"})
      ini.WriteString("System", key, "-7");
    for (const char* key : {"NN", "NNcustom", "decimals1", "decimals2"})
      ini.WriteString("Statistics", key, "-7");
    for (const char* key : {"ID", "corr", "nr rri", "proc"}) ini.WriteString("Edit", key, "-7");
    QVERIFY(ini.Save());
    auto spoilt = Start('a', folder);
    // The same prompt is still installed, so this second start's box is message number 2.
    QCOMPARE(prompt.Messages().size(), std::size_t(2));
    QCOMPARE(spoilt->StartupState().Messages.size(), std::size_t(24));
    QVERIFY(prompt.LastText().ends_with("\r\n\r\nAnd 14 more problems."));
    LookAtBox(prompt.LastText(), "settings-every-key");
    spoilt->close();
  }

  // Ten band limits of the default copy in a folder with a long path: each
  // is said, the copy's path once, and the box fits the screen.
  void defaultCopyIsNamedOnceInTheBox() {
    QTemporaryDir dir;
    // The folder name has length L + 1 + (232 − L) = 233 for any temporary path length L.
    const std::string folder =
        dir.path().toStdString() + "/" + std::string(232 - dir.path().size(), 'f');
    QCOMPARE(folder.size(), std::size_t(233));
    fs::create_directory(folder);
    // Fills the long-path folder with the installed files, just as the folders of the other tests
    // are filled.
    testing::InstalledFolder(folder);
    // With the band keys removed from the settings file and spoilt in the .dfl copy, the program
    // falls back to the copy and finds its 10 values invalid.
    platform::TBiggerIniFile settings(folder + "/DUDAraziv.cfg"), copy(folder + "/DUDAraziv.dfl");
    for (const char* band : {"ulf", "vlf", "lf", "hf", "vhf"})
      for (const char* end : {"-min", "-max"}) {
        const std::string key = std::string("f-") + band + end;
        settings.DeleteKey("Freq. Limits", key);
        copy.WriteString("Freq. Limits", key, "x");
      }
    QVERIFY(settings.Save());
    QVERIFY(copy.Save());
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto form = Start('a', folder);
    QCOMPARE(prompt.Messages().size(), std::size_t(1));
    const std::string& said = prompt.LastText();
    const std::string path = "\"" + ProgramFile("DUDAraziv.dfl") + "\"";
    QCOMPARE(form->StartupState().Messages.size(), std::size_t(10));
    // find equal to rfind means the copy's quoted path occurs exactly once in the box.
    QVERIFY2(said.find(path) != std::string::npos && said.find(path) == said.rfind(path),
             said.c_str());
    QVERIFY(said.find("\"f-vhf-max\" in the default settings file; 1 is used.") !=
            std::string::npos);
    LookAtBox(said, "default-copy-long-path");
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
    // Records whether the main window was already visible at each message, then answers like the
    // plain scripted prompt.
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
    // The form is built but not shown, and the missing file must not be reported yet.
    QVERIFY(prompt.Messages().empty());
    form->show();
    // The report arrives through the event loop after show, so the test polls until it appears.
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
    // Replacing ShowExMessage records whether the window was visible when the information box
    // would appear, without showing it.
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
    // Stands in for opening the URL. Returning `viewer` decides whether opening the document
    // counts as succeeded.
    form->OpenUrl = [&](const QUrl& url) {
      opened << url;
      return viewer;
    };
    form->HelpContents1Click();
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(help))});
    // The failed open produces one beep and a message that contains the document's path.
    QCOMPARE(prompt.Beeps(), 1);
    QCOMPARE(prompt.LastText(), HelpNotOpenedText(help));
    QVERIFY(prompt.LastText().find(help) != std::string::npos);
    viewer = true;
    // With the viewer succeeding, no further message is added, so the count stays at 1.
    form->HelpContents1Click();
    QCOMPARE(prompt.Messages().size(), std::size_t(1));
    QVERIFY(prompt.Failures().empty());
  }

  void commandLineIsJoinedIntoOnePath() {
    QTemporaryDir dir;
    const std::string folder = InstalledFolder(dir);
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    // The arguments are joined with single spaces into "My Data/rec one.rri". The data folder is
    // the joined path's directory, and the marker file is the same path with the extension ".ema".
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
