// The file-preparation main window offscreen: every edition starts and
// closes, a real recording runs through filter and detection into the views,
// and the preferences, Y-scale and launch commands act on the state.

// The MIT core names a field "signals", which Qt's headers take as a keyword:
// it is used before any of them is seen.
#include <algorithm>
#include <cmath>

#include "prep/handover/HandOverFiles.h"
#include "prep/readers/MitFormat.h"

namespace {

// Signal 0 of an MIT record as the MIT reader converts it, as the sample file.
bool WriteMitSampleFile(const std::filesystem::path& header, double gain,
                        const std::filesystem::path& target, double& rate) {
  prep::MitRecord rec;
  std::string error;
  if (!prep::OpenMitRecord(header, rec, error)) return false;
  std::vector<int> initial;
  for (const auto& s : rec.header.signalHeaders) initial.push_back(s.initialValue);
  prep::MitSignalFile f;
  if (!f.Open(rec.dataFile, rec.format, rec.header.signalCount, initial, error)) return false;
  std::vector<int> frame(rec.header.signalCount);
  std::vector<std::int16_t> samples;
  while (f.ReadFrame(frame)) {
    const double v = prep::MitReaderValue(frame[0], rec.header.signalHeaders[0]) * gain;
    samples.push_back(static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0)));
  }
  rate = rec.header.samplingFrequency;
  return prep::WriteSampleFile(target, samples, rate, error);
}

}  // namespace

#include <qcustomplot.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <filesystem>
#include <fstream>

#include "platform/AtomicFile.h"
#include "platform/ProgramDocument.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompt.h"
#include "platform/Registry.h"
#include "platform/qt/BoxOnScreen.h"
#include "prep/core/Settings.h"
#include "prep/core/Startup.h"
#include "prep/core/TestFolder.h"
#include "prep/core/Variable.h"
#include "prep/core/qt/DesktopForm.h"
#include "prep/core/qt/MainForm.h"
#include "prep/core/qt/NumEdit.h"
#include "prep/core/qt/SmallDialogs.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/MitScoring.h"
#include "support/RunAsMember.h"

namespace fs = std::filesystem;
using platform::PromptAnswer;
using prep::test::Shot;
using prep::test::Start;

namespace {

const fs::path kData = prep::test::ShippedDataFolder();
const fs::path kMitdb = prep::test::MitdbFolder();

}  // namespace

class TstTessinaMainForm : public QObject {
  Q_OBJECT

  prep::test::PromptScope prompts_;
  platform::ScriptedPrompt* prompt_ = nullptr;

 private slots:
  void init() { prompt_ = prompts_.Begin(); }
  void cleanup() {
    const std::string failure = prompts_.End();
    QVERIFY2(failure.empty(), failure.c_str());
  }

  void everyEditionStartsAndCloses_data() {
    QTest::addColumn<char>("edition");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortButton");
    QTest::addColumn<bool>("nodraButton");
    QTest::newRow("a") << 'a' << "Korv File Preparation"
                       << "Korv" << false;
    QTest::newRow("b") << 'b' << "LT-Korv File Preparation"
                       << "Korv" << false;
    QTest::newRow("f") << 'f' << "Small Animal Korv File Preparation"
                       << "SA-Korv" << false;
    QTest::newRow("g") << 'g' << "Small Animal LTKorv File Preparation"
                       << "SA-Korv" << false;
    QTest::newRow("k") << 'k' << "Nodra File Preparation"
                       << "Korv" << true;
    QTest::newRow("l") << 'l' << "Heart Rate Turbulence Analysis"
                       << "Korv" << false;
  }
  void everyEditionStartsAndCloses() {
    QFETCH(char, edition);
    QFETCH(QString, caption);
    QFETCH(QString, shortButton);
    QFETCH(bool, nodraButton);
    Start s(edition);
    QCOMPARE(s.form->windowTitle(), caption);
    auto* button = qobject_cast<QToolButton*>(s.form->Control("SpeedButton1"));
    QCOMPARE(button->text(), shortButton);
    QCOMPARE(s.form->ToolBarPlace("SpeedButton5")->isVisible(), nodraButton);
    QCOMPARE(s.form->ToolBarPlace("sbHRT")->isVisible(), edition == 'l');
    QCOMPARE(s.form->ToolBarPlace("SpeedButton1")->isVisible(), edition != 'l');
    QCOMPARE(s.form->ViewLayout(), 0);
    QCOMPARE(QString::fromStdString(prep::VersionText), QString("Ver. 1.2.3"));
    QVERIFY(s.stores.count(prep::RRWindowStateKey()) > 0);
    // Save mode 2, answered No: the settings file stays as it was read.
    prep::SaveSettingsMode = 2;
    prompt_->Answer(PromptAnswer::No);
    const auto cfg = s.dir / prep::SystemSettingsFileName(prep::SmallAnimalEdition);
    std::ifstream before(cfg, std::ios::binary);
    std::string original((std::istreambuf_iterator<char>(before)), {});
    std::ofstream(s.dir / "Temp1.tmp") << "x";
    s.form->close();
    QCOMPARE(QString::fromStdString(prompt_->LastText()), QString("Save Setting Changes?"));
    QVERIFY(!fs::exists(s.dir / "Temp1.tmp"));
    std::ifstream after(cfg, std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(after)), {});
    original.replace(original.find("savesett.=0"), 11, "savesett.=2");
    QCOMPARE(now, original);
  }

  void commandLineEDFIsOpenedByItsHandler() {
    prep::test::TestFolder files;
    std::ofstream(files / "my rec.EDF") << "0";
    const auto path = (files / "my").string();
    int calls = 0;
    prep::TMainForm::RegisterFormatOpenHandler(4, [&calls](prep::TMainForm& f) {
      calls += f.OpenFromCommandLine() ? 1 : 100;
      f.ClearOpenFromCommandLine();
      return false;
    });
    {
      Start s('g', {path, "rec.EDF"});
      QCOMPARE(prep::InputFormat, 4);
      s.form->FormActivate();
      QCOMPARE(calls, 1);
      QVERIFY(!s.form->OpenFromCommandLine());
      prep::SaveSettingsMode = 1;
    }
    // Shown the usual way, the main window is on screen before the reader
    // (and any open dialog after it) comes up over it.
    bool windowUp = false;
    calls = 0;
    prep::TMainForm::RegisterFormatOpenHandler(4, [&](prep::TMainForm& f) {
      ++calls;
      windowUp = f.windowHandle() && f.windowHandle()->isVisible();
      f.ClearOpenFromCommandLine();
      return false;
    });
    {
      Start s('g', {path, "rec.EDF"});
      s.form->show();
      QCOMPARE(calls, 0);
      QTRY_COMPARE(calls, 1);
      QVERIFY(windowUp);
      prep::SaveSettingsMode = 1;
    }
    prep::TMainForm::RegisterFormatOpenHandler(4, nullptr);
  }

  void detectionRunOnARealRecording() {
    if (!fs::exists(kMitdb / "100.hea")) QSKIP("shared data missing: mitdb/100");
    Start s('g');
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    double rate = 0;
    QVERIFY(WriteMitSampleFile(kMitdb / "100.hea", 4.0, s.dir / "Temp1.tmp", rate));
    prep::SourceFileName = (kMitdb / "100.hea").string();
    prep::RROutputFolder = (s.dir / "RRIsamples").string();
    prep::FilterEnabled = true;
    prep::FilterLowCutoff = 0.5;
    prep::FilterHighCutoff = 40;
    prep::ActiveDetector = prep::DefaultStandardDetector(false);
    prep::ConverterMode = 7;
    prep::TimeAxisHMS = false;
    prep::ShowRWaveGraph = true;
    s.form->RRDClick();
    QVERIFY2(prompt_->Messages().empty(), prompt_->LastText().c_str());

    // Every reference beat found, nothing extra (scored as the detector's own test does).
    std::vector<double> ref, det;
    for (auto t : prep::test::ReadBeatAnnotations(kMitdb / "100.atr")) ref.push_back(t / rate);
    for (int i = 0; i < prep::BeatCount; ++i) det.push_back(prep::BeatTimes[i]);
    const auto score = prep::test::ScoreBeats(ref, det, 0.150, 0);
    qInfo(
        "main window run, record 100: %zu reference beats, %d loaded (one more carries no "
        "interval); Se %.2f %%, +P %.2f %%, %.1f ms after the reference",
        ref.size(), prep::BeatCount, score.Se(), score.PP(), score.MeanOffsetMs());
    QVERIFY(score.Se() > 99.0);
    QVERIFY(score.PP() > 99.0);
    QVERIFY(std::abs(prep::BeatCount - static_cast<int>(ref.size())) < 25);

    // The editor view: layout 1, the ECG window of the preset around the cursor.
    QCOMPARE(s.form->ViewLayout(), 1);
    QCOMPARE(s.form->CurrentView(), prep::TMainForm::View::Editor);
    QVERIFY(s.form->windowTitle().startsWith("RR Interval Editor - 100.rri"));
    QCOMPARE(QString::fromStdString(prep::RRIFileName),
             QString::fromStdString((s.dir / "RRIsamples" / "100.rri").string()));
    const int seconds = prep::PresetTables[prep::ActivePreset][21];
    QCOMPARE(s.form->LoadedECGWindow().start, 0);
    QCOMPARE(static_cast<int>(s.form->LoadedECGWindow().samples.size()),
             static_cast<int>(std::nearbyint(rate * seconds)) + 1);
    QVERIFY(s.form->Control("SbEDI")->isEnabled());
    QVERIFY(!fs::exists(s.dir / "Temp4.tmp"));
    QTest::qWait(50);
    Shot(*s.form, "i20", "tessina_editor.png");

    // Right click in the RR chart: the cursor snaps and the ECG follows.
    QCustomPlot* rr = s.form->Chart1();
    const int px = static_cast<int>(rr->xAxis->coordToPixel(600.34));
    const int py = static_cast<int>(rr->axisRect()->center().y());
    s.form->Chart1MouseMove(QPoint(px, py));
    s.form->Chart1MouseDown(Qt::RightButton, QPoint(px, py));
    const double clicked = rr->xAxis->pixelToCoord(px);
    QCOMPARE(s.form->CursorTime(),
             std::nearbyint(clicked / prep::SamplesPerMs) * prep::SamplesPerMs);
    QVERIFY(std::abs(s.form->CursorTime() - 600.34) < 5);
    QVERIFY(std::abs(std::fmod(s.form->CursorTime() / prep::SamplesPerMs, 1.0)) < 1e-6);
    QVERIFY(s.form->LoadedECGWindow().start > 0);
    QVERIFY(s.form->BeatMarkCount() > 0);
    Shot(*s.form, "i20", "tessina_editor_cursor.png");
    s.form->PageForward();
    s.form->BitBtn1Click();  // the editor's zoom factor of 200 stays a real range
    QVERIFY(s.form->Chart2()->xAxis->range().size() > 0);
    s.form->BitBtn2Click();

    s.form->DediClick();
    QCOMPARE(s.form->CurrentView(), prep::TMainForm::View::Viewer);
    QTest::qWait(50);
    Shot(*s.form, "i20", "tessina_viewer.png");

    s.form->HMS1Click();
    QCOMPARE(s.form->Chart1()->xAxis->label(), QString("Time (h:m:s)"));
    Shot(*s.form, "i20", "tessina_viewer_hms.png");

    // Saving writes the RRI file the analysis program reads.
    s.form->FileSave();
    QVERIFY(fs::exists(s.dir / "RRIsamples" / "100.rri"));
    prep::SaveSettingsMode = 1;
    prep::AutosaveRRIMode = 1;
  }

  void preferencesDefaultsAndOk() {
    Start s('g');
    prep::InputFormat = 18;
    auto* d = s.form->DesktopForm();
    QString defaults;
    QColor liveColour;
    s.form->ExecDialog = [&](QDialog& dialog) {
      if (&dialog != d) return int(QDialog::Rejected);
      d->ButtonDefClick();
      defaults = d->NEdit[0]->text() + " " + d->NEdit[1]->text() + " " + d->NEdit[2]->text() + " " +
                 d->NEdit[3]->text() + " " + d->NEdit[4]->text() + " " + d->NEdit[5]->text();
      d->SetSwatchColour("Edit1", 0x0000FF);  // shown on the chart at once
      liveColour = s.form->Chart1()->graph(0)->pen().color();
      Shot(*d, "i20", "tessina_preferences.png");
      d->accept();
      return d->result();
    };
    const auto standardBefore = prep::StandardDetector;
    s.form->Preferences1Click();
    QCOMPARE(defaults, QString("4 -800 50 50 32 3.0"));
    QCOMPARE(liveColour, QColor(Qt::red));
    // With a med-NATIC recording only its own set changes.
    QCOMPARE(prep::MedNaticDetector.convalr, -800);
    QCOMPARE(prep::StandardDetector.convalr, standardBefore.convalr);
    QCOMPARE(prep::PresetTables[prep::ActivePreset][1], 0x0000FF);
    QCOMPARE(s.form->SettingsIni().ReadInteger("medNATIC Format", "constevnn", 0), 4);
    prep::SaveSettingsMode = 1;
  }

  void yScaleRefusesMinimumAboveMaximum() {
    Start s('a');
    prep::YAutoScale = false;
    prep::YScaleMin = 300;
    prep::YScaleMax = 1500;
    int shown = 0;
    s.form->ExecDialog = [&](QDialog& dialog) {
      auto* y = qobject_cast<prep::TYscDlgForm*>(&dialog);
      if (!y) return int(QDialog::Rejected);
      ++shown;
      if (shown == 2) return int(QDialog::Rejected);  // Cancel after the error
      y->CheckYAuto->setChecked(false);
      y->maxEdit->setText("600");
      y->minEdit->setText("900");
      y->accept();
      return y->result();
    };
    prompt_->Answer(PromptAnswer::Ok);
    s.form->Yscale1Click();
    QCOMPARE(shown, 2);
    QCOMPARE(QString::fromStdString(prompt_->LastText()),
             QString("Invalid Y SCALE entry!   (max<min)"));
    QCOMPARE(prep::YScaleMin, 300.0);
    QCOMPARE(prep::YScaleMax, 1500.0);
    // Typing 0 into the maximum is refused by the field itself.
    auto* y = s.form->YscDlgForm();
    y->maxEdit->SetValue(1500);
    y->maxEdit->setText("0");
    QVERIFY(!y->maxEdit->Commit());
    QCOMPARE(QString::fromStdString(prompt_->LastText()), QString("Invalid MAXIMUM entry!"));
    prep::SaveSettingsMode = 1;
  }

  // F1 in every edition, with the program folder as installed (the shipped
  // files beside the executable): the edition's document opens; only the
  // Nodra edition, whose document comes with that program, has none.
  void helpOpensTheShippedDocument_data() {
    QTest::addColumn<char>("edition");
    QTest::addColumn<QString>("document");
    QTest::newRow("a") << 'a' << "KorvFPhelp_Help.html";
    QTest::newRow("b") << 'b' << "LTKorvFThelp_Help.html";
    QTest::newRow("f") << 'f' << "SA-KorvFPhelp_Help.html";
    QTest::newRow("g") << 'g' << "SA-LTKorvFPhelp_Help.html";
    QTest::newRow("l") << 'l' << "KorvFPhelp_Help.html";
    QTest::newRow("k") << 'k' << "";
  }
  void helpOpensTheShippedDocument() {
    QFETCH(char, edition);
    QFETCH(QString, document);
    Start s(edition);
    fs::create_directories(s.dir / "bin");
    for (const auto& e : fs::directory_iterator(prep::test::ShippedDataFolder()))
      if (e.is_regular_file()) fs::copy_file(e.path(), s.dir / "bin" / e.path().filename());
    std::vector<std::string> opened;
    bool viewer = true;
    s.form->OpenDocument = [&](const std::string& path) {
      opened.push_back(path);
      return viewer;
    };
    s.form->show();
    QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
    QTest::keyClick(s.form.get(), Qt::Key_F1);
    if (document.isEmpty()) {
      QVERIFY(opened.empty());
      QVERIFY(QString::fromStdString(prompt_->LastText()).contains("Help file is NOT installed"));
      return;
    }
    QCOMPARE(prompt_->Messages().size(), std::size_t{0});
    QCOMPARE(opened.size(), std::size_t{1});
    const std::string path = (s.dir / "bin" / document.toStdString()).string();
    QCOMPARE(QString::fromStdString(opened[0]), QString::fromStdString(path));
    // No program on the desktop shows HTML: the user is told, with the
    // document's path to open by hand.
    viewer = false;
    const int beeps = prompt_->Beeps();
    QTest::keyClick(s.form.get(), Qt::Key_F1);
    QCOMPARE(opened.size(), std::size_t{2});
    QCOMPARE(prompt_->Messages().size(), std::size_t{1});
    QCOMPARE(prompt_->Beeps(), beeps + 1);
    QCOMPARE(QString::fromStdString(prompt_->LastText()),
             QString::fromStdString(platform::HelpNotOpenedText(path)));
    QVERIFY(QString::fromStdString(prompt_->LastText()).endsWith(QString::fromStdString(path)));
  }

  void launchSavesThenStartsWithAnArgumentList() {
    Start s('g');
    fs::create_directories(s.dir / "bin");
    // "ProgramDir" names a lab's work folder, which holds no programs: the
    // one beside this program starts.
    fs::create_directories(s.dir / "work");
    prep::LongTermAnalysisProgramFolder = (s.dir / "work").string() + "/";
    prep::RRIFileName = (s.dir / "RRIsamples" / "rec with blanks.rri").string();
    prep::BeatCount = 2;
    prep::BeatTimes[0] = 0.8;
    prep::RRIntervals[0] = 800;
    prep::BeatTimes[1] = 1.6;
    prep::RRIntervals[1] = 800;
    std::string program;
    std::vector<std::string> args;
    s.form->StartProgram = [&](const std::string& p, const std::vector<std::string>& a) {
      program = p;
      args = a;
      return true;
    };
    s.form->SpeedButton4Click();  // not installed: a message, nothing saved
    QCOMPARE(QString::fromStdString(prompt_->LastText()),
             QString("Veltrasin SA-LTKorv software is NOT installed on this computer!"));
    QVERIFY(!fs::exists(prep::RRIFileName));
    // A file that cannot be run is no program.
    std::ofstream(s.dir / "bin" / "belvaro") << "#";
    s.form->SpeedButton4Click();
    QCOMPARE(QString::fromStdString(prompt_->LastText()),
             QString("Veltrasin SA-LTKorv software is NOT installed on this computer!"));
    QVERIFY(!fs::exists(prep::RRIFileName));
    fs::permissions(s.dir / "bin" / "belvaro", fs::perms::owner_exec, fs::perm_options::add);
    std::ofstream(s.dir / "Temp.ema") << "1000.0\tstart\r\n";
    // Saved in a folder of the work folder that a group may write: the
    // group's, whatever the umask, where a member of the group saves; root's
    // own are as its umask says.
    const fs::path samples = s.dir / "RRIsamples";
    const bool root = ::geteuid() == 0;
    if (root) {
      fs::create_directories(samples);
      QCOMPARE(::chown(samples.c_str(), 0, 64100), 0);
      QCOMPARE(::chmod(samples.c_str(), 0770), 0);
    }
    const mode_t umaskWas = ::umask(077);
    s.form->SpeedButton4Click();
    ::umask(umaskWas);
    if (root) {
      for (const char* name : {"rec with blanks.rri", "rec with blanks.ema"}) {
        struct stat st {};
        QCOMPARE(::stat((samples / name).c_str(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
      }
      // The window holds its work folder as the group's: a member's save
      // there, by the same writer, is the group's.
      fs::permissions(s.dir.path(), fs::perms::others_exec, fs::perm_options::add);
      const fs::path member = samples / "member.rri";
      QCOMPARE(test_support::RunAsMember(
                   {64101, 64111, {64100}}, 077,
                   [&] { return platform::WriteFileAtomically(member, "rr") ? "" : "not saved"; }),
               std::string());
      struct stat st {};
      QCOMPARE(::stat(member.c_str(), &st), 0);
      QCOMPARE(st.st_mode & 0777, 0660u);
      QCOMPARE(st.st_gid, 64100u);
    }
    QCOMPARE(QString::fromStdString(program),
             QString::fromStdString((s.dir / "bin" / "belvaro").string()));
    QCOMPARE(args.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(args[0]), QString::fromStdString(prep::RRIFileName));
    QVERIFY(fs::exists(prep::RRIFileName));
    QVERIFY(fs::exists(s.dir / "RRIsamples" / "rec with blanks.ema"));
    // Autosave 2 asks at exit; No keeps the file as written.
    prep::SaveSettingsMode = 1;
    prep::AutosaveRRIMode = 2;
    prompt_->Answer(PromptAnswer::No);
    s.form->close();
    QCOMPARE(QString::fromStdString(prompt_->LastText()), QString("Save RR Interval File?"));
    prep::LongTermAnalysisProgramFolder.clear();
  }

  // The window works in the folder the start holds and decides no other: a
  // "ProgramDir" folder made after the start took its lock gets nothing, nor
  // is anything made where "ProgramDir" names a folder that is not there.
  void theWindowWorksInTheFolderTheStartHolds_data() {
    QTest::addColumn<bool>("made");
    QTest::newRow("ProgramDir's folder made after the lock") << true;
    QTest::newRow("ProgramDir's folder missing") << false;
  }
  void theWindowWorksInTheFolderTheStartHolds() {
    QFETCH(bool, made);
    fs::path named;
    Start s('a', {}, [&](const prep::test::TestFolder& dir, prep::TTessinaStartup& in) {
      named = dir / "named";
      if (made) fs::create_directories(named);
      in.OpenRegistryKey = [open = in.OpenRegistryKey, named](const std::string& key) {
        auto store = open(key);
        if (key == prep::EditionRegistryKey())
          store->WriteString("ProgramDir", named.string() + "/");
        return store;
      };
    });
    QCOMPARE(QString::fromStdString(prep::WorkFolder),
             QString::fromStdString(s.dir.path().string()));
    // Its settings are saved, and its temporary files removed, where it works.
    const fs::path settings = s.dir / prep::SystemSettingsFileName(false);
    fs::remove(settings);
    std::ofstream(s.dir / "Temp1.tmp") << "x";
    prep::SaveSettingsMode = 0;
    s.form->close();
    QVERIFY(fs::exists(settings));
    QVERIFY(!fs::exists(s.dir / "Temp1.tmp"));
    QVERIFY(made ? fs::is_empty(named) : !fs::exists(named));
  }

  // What the start said before the window (here a lock's notice naming a
  // long path and a folder update's long list) and the settings' messages
  // come in one box, of the gravest kind, once the window stands on the
  // screen, and only once; the box fits the screen.
  void oneBoxPerStart() {
    const std::string folder = "/home/lab/" + std::string(223, 'p');
    const std::string notice = prep::LockPlaceSetAsideMessage(
        "folder", folder + "/" + prep::WorkFolderLockName, folder + "/Tessina.lock.void");
    std::vector<platform::PassedOver> passedOver;
    for (int k = 1; k <= 62; ++k)
      passedOver.push_back({"file" + std::to_string(k) + ".dfl", "another user's file"});
    const std::string update = platform::PassedOverMessage(folder, "1.2.3", passedOver);
    std::string custom;
    Start s('a', {}, [&](const prep::test::TestFolder& dir, prep::TTessinaStartup& in) {
      in.Messages = {notice, update};
      in.MessagesKind = platform::PromptKind::Information;
      custom = (dir / prep::CustomPresetFileName(false)).string();
      fs::remove(custom);
    });
    QCOMPARE(prompt_->Messages().size(), std::size_t(0));
    s.form->show();
    QTRY_COMPARE(prompt_->Messages().size(), std::size_t(1));
    s.form->hide();
    s.form->show();
    QCoreApplication::processEvents();
    QCOMPARE(prompt_->Messages().size(), std::size_t(1));
    const auto& box = prompt_->Messages().front();
    QCOMPARE(int(box.kind), int(platform::PromptKind::Warning));
    QVERIFY(box.text.starts_with(notice + "\r\n\r\n" + update + "\r\n\r\nThe preference file "));
    QVERIFY(platform::test::ShowBox(box.text, "tessina-start-box").Fits());
    prep::SaveSettingsMode = 1;
  }

  void smallDialogs() {
    Start s('g');
    prep::TAboutBox about;
    QCOMPARE(about.windowTitle(), QString("About Small Animal LTKorv File Preparation"));
    QCOMPARE(about.LabelPrgName->text(), QString("SA-LTKorv"));
    QVERIFY(about.PhysMem->text().endsWith(" kB"));
    QVERIFY(about.FreeRes->text().endsWith(" %"));
    Shot(about, "i20", "tessina_about.png");
    auto* y = s.form->YscDlgForm();
    y->CheckYAuto->setChecked(true);
    y->show();
    QVERIFY(!y->maxEdit->isEnabled());
    y->CheckYAuto->click();
    QVERIFY(y->maxEdit->isEnabled());
    y->hide();
    prep::SaveSettingsMode = 1;
  }
};

QTEST_MAIN(TstTessinaMainForm)
#include "tst_tessina_mainform.moc"
