// The SON reader window through the main window's open command.

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "platform/Prompt.h"
#include "prep/core/InputKinds.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/readers/qt/DriveDialog.h"
#include "prep/readers/qt/RegisterReaders.h"
#include "prep/readers/qt/SONFileForm.h"

namespace fs = std::filesystem;
using prep::test::FileWords;

namespace {

// Drives the SON reader window end to end. Each test copies a recording into a fresh start folder
// with known format settings and queues answers on the scripted prompt. It then installs a
// callback through Drive that acts on the window once the main form's open command shows it. After
// Open1Click returns, the test checks the converted Temp1.tmp words and the globals and settings
// the conversion left behind. init opens a prompt scope before each test, and cleanup closes it,
// failing the test with whatever text End returns.
const fs::path kSon = fs::path(FIXTURE_DIR) / "../son";
const QString kShots = "/tmp/son";

// Returns the label's text, or a "(no name)" placeholder, so a missing label fails the comparison
// with a readable value instead of dereferencing null.
QString Label(QWidget& w, const char* name) {
  auto* l = w.findChild<QLabel*>(name);
  return l ? l->text() : QString("(no %1)").arg(name);
}

}  // namespace

class TstSonWindow : public QObject {
  Q_OBJECT

  prep::test::PromptScope prompts_;
  platform::ScriptedPrompt* prompt_ = nullptr;

  // A reference into the shared format settings, so values written through it are the ones the
  // window and its conversion read.
  static prep::TFormatSettings& Son() { return prep::Format(prep::FormatSection::SON); }

  static void Drive(prep::test::TessinaStart& s, const QString& shot,
                    const std::function<void(prep::TSONFileForm&)>& act) {
    // Forwards to the fixture's DriveDialog with this file's shot folder and a 1000×560 window
    // size.
    prep::test::DriveDialog<prep::TSONFileForm>(s, kShots, QSize(1000, 560), shot, act);
  }

  // The recording in the test's folder, with the settings the checks assume
  // (the start reads the settings file).
  static fs::path Copy(prep::test::TessinaStart& s, const char* name) {
    Son().ECGGain = 1;
    Son().ZeroAdjust = 0;
    Son().Invert = false;
    Son().Filter = false;
    Son().DeleteSource = 1;
    // std::filesystem::copy_file throws when the target already exists, so each recording is
    // copied at most once per start folder.
    const fs::path file = s.dir / name;
    fs::copy_file(kSon / name, file);
    return file;
  }

 private slots:
  void initTestCase() { prep::RegisterReaders(); }
  void init() { prompt_ = prompts_.Begin(); }
  void cleanup() {
    const std::string failure = prompts_.End();
    QVERIFY2(failure.empty(), failure.c_str());
  }

  void refusesOtherFilesThenConvertsTheFirstWaveform() {
    prep::test::TessinaStart s('a');
    const fs::path file = Copy(s, "standard.smr");
    // Answers the first open dialog with a different recording, which the window must refuse; the
    // next answer hands over the copied file.
    prompt_->ChooseFile((kSon / "ced86.smr").string(), prep::RowOfInputKind(14));
    prompt_->ChooseFile(file.string(), prep::RowOfInputKind(14));
    std::vector<std::string> phrases;
    // Collects each example message shown; the check after the open expects exactly one, naming
    // the SON format and its example file.
    s.form->ShowExMessage = [&phrases](bool, const std::string& phrase, const std::string&,
                                       const shared::TExampleFiles& examples) {
      phrases.push_back(phrase + " / " + examples.A);
    };
    Son().ECGChannel = 2;  // an event channel: the first waveform is shown
    Drive(s, "son_reader", [&s](prep::TSONFileForm& w) {
      QVERIFY(w.DataReady());
      QCOMPARE(w.SelectedChannel(), 1);
      QCOMPARE(w.windowTitle(), QString("SON Format File - standard.smr"));
      QCOMPARE(Label(w, "LabelNC"), QString("2"));
      QCOMPARE(Label(w, "LabelCN"), QString("ECG"));
      // The spin steps over the event and marker channels, both ways.
      w.SpinButton1UpClick();
      QCOMPARE(w.SelectedChannel(), 4);
      QCOMPARE(Label(w, "LabelCN"), QString("Resp"));
      QCOMPARE(Label(w, "LabelSR"), QString("5000 Hz"));
      prep::test::Shot(w, kShots, "son_reader_channel4.png");
      // Stepping up past channel 4 wraps to 1, and stepping down from 1 wraps to 4, so 1 and 4 are
      // the only channels the spin lands on in this recording.
      w.SpinButton1UpClick();
      QCOMPARE(w.SelectedChannel(), 1);
      w.SpinButton1DownClick();
      QCOMPARE(w.SelectedChannel(), 4);
      w.SpinButton1DownClick();
      QCOMPARE(w.SelectedChannel(), 1);
      // The information window lives on the stack with the reader window as parent and is shown
      // only long enough for its shot and title check.
      prep::TReaderInfoForm info(w.Reader(), w.SelectedChannel(), &w);
      info.resize(720, 520);
      info.show();
      QTest::qWait(20);
      prep::test::Shot(info, kShots, "son_reader_info.png");
      QCOMPARE(info.windowTitle(), QString("SMR File Information - standard.smr"));
      info.hide();
      w.OKBtnClick();
      // Conversion() holds the outcome of OK; its message is printed if the conversion failed.
      QVERIFY2(w.Conversion().ok, w.Conversion().message.c_str());
      (void)s;
    });
    s.form->Open1Click();
    QCOMPARE(phrases, std::vector<std::string>{"a SON\u2122 format / ECG-SON_example.SMR"});
    // 5004 words in the converted file; the checks read the first, the 5001st and the last.
    const auto words = FileWords(s.dir / "Temp1.tmp");
    QCOMPARE(words.size(), std::size_t(5004));
    QCOMPARE(words[0], std::int16_t(410));  // 6553 at scale 1, gain 1
    QCOMPARE(words[5000], std::int16_t(10000));
    QCOMPARE(words[5003], std::int16_t(111));
    QCOMPARE(prep::RecordingDate, std::string("3-5-2004"));
    QCOMPARE(prep::RecordingStartTime, std::string("9:5:7"));
    // Channel 2 was not a waveform, so the setting is rewritten to the channel that was actually
    // converted.
    QCOMPARE(Son().ECGChannel, 1);
    QCOMPARE(Son().SamplingRate, 10000);
    QCOMPARE(prep::RateFactor, 20.0);
    // 10000 Hz gives 10000 / 1000 = 10 samples per ms.
    QCOMPARE(prep::SamplesPerMs, 10.0);
    QCOMPARE(prep::ConverterMode, 7);
    prep::SaveSettingsMode = 1;
  }

  void withoutWaveformOnlyBackIsLeft() {
    prep::test::TessinaStart s('a');
    const fs::path file = Copy(s, "no_waveform.smr");
    prompt_->ChooseFile(file.string(), prep::RowOfInputKind(14));
    // Answers the open dialog shown again after Back; nullopt cancels it, ending the open command.
    prompt_->ChooseFile(std::nullopt);
    bool checked = false;
    Drive(s, "son_no_waveform", [&checked](prep::TSONFileForm& w) {
      QVERIFY(!w.DataReady());
      QVERIFY(!w.findChild<QPushButton*>("OKBtn")->isEnabled());
      QVERIFY(!w.findChild<QPushButton*>("ButtonFI")->isEnabled());
      QVERIFY(w.findChild<QPushButton*>("CancelBtn")->isEnabled());
      w.CancelBtnClick();
      checked = true;
    });
    s.form->Open1Click();
    QVERIFY(checked);
    // at(0) throws when no message was shown, so this also checks that one appeared.
    QCOMPARE(prompt_->Messages().at(0).text,
             std::string("The SON file holds no waveform channel to show or convert."));
    // Back leaves no converted file behind.
    QVERIFY(!fs::exists(s.dir / "Temp1.tmp"));
    prep::SaveSettingsMode = 1;
  }

  void aCyclicChainConvertsWithAWarning() {
    prep::test::TessinaStart s('a');
    const fs::path file = Copy(s, "cyclic.smr");
    prompt_->ChooseFile(file.string(), prep::RowOfInputKind(14));
    Son().ECGChannel = 1;
    // An empty shot name; the callback only presses OK.
    Drive(s, "", [](prep::TSONFileForm& w) {
      w.OKBtnClick();
      QVERIFY2(w.Conversion().ok, w.Conversion().message.c_str());
    });
    s.form->Open1Click();
    QCOMPARE(FileWords(s.dir / "Temp1.tmp").size(), std::size_t(4004));
    bool warned = false;
    // The warning may sit among other messages, so every message is scanned for kind and text.
    for (const auto& m : prompt_->Messages())
      warned |= m.kind == platform::PromptKind::Warning &&
                m.text.find("returns to the block at byte") != std::string::npos;
    QVERIFY(warned);
    prep::SaveSettingsMode = 1;
  }
};

QTEST_MAIN(TstSonWindow)
#include "tst_son_window.moc"
