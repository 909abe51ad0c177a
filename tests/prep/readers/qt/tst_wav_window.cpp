// The heart-sound WAV window through the main window's open command: a file
// of regular bursts runs to the beat list, a silent one cannot continue, and
// a header fault shows its code.

#include <qcustomplot.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "platform/Prompt.h"
#include "prep/core/InputKinds.h"
#include "prep/core/qt/NumEdit.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/readers/qt/DriveDialog.h"
#include "prep/readers/qt/RegisterReaders.h"
#include "prep/readers/qt/WAVFileForm.h"

namespace fs = std::filesystem;

namespace {

// The WAV recordings sit in a sibling folder of the shared fixtures.
const fs::path kWav = fs::path(FIXTURE_DIR) / "../wav";
const QString kShots = "/tmp/i24";

}  // namespace

class TstWavWindow : public QObject {
  Q_OBJECT

  prep::test::PromptScope prompts_;
  platform::ScriptedPrompt* prompt_ = nullptr;

  // The act runs inside the shown TWAVFileForm at 1000 × 640, and its screenshot is saved under
  // kShots with the given name.
  static void Drive(prep::test::TessinaStart& s, const QString& shot,
                    const std::function<void(prep::TWAVFileForm&)>& act) {
    prep::test::DriveDialog<prep::TWAVFileForm>(s, kShots, QSize(1000, 640), shot, act,
                                                QDialog::Rejected);
  }

 private slots:
  void initTestCase() { prep::RegisterReaders(); }
  void init() { prompt_ = prompts_.Begin(); }
  void cleanup() {
    const std::string failure = prompts_.End();
    QVERIFY2(failure.empty(), failure.c_str());
  }

  void burstsRunToTheBeatList() {
    prep::test::TessinaStart s('a');
    s.form->show();
    const fs::path file = s.dir / "beats.wav";
    // The test works on a copy, because DeleteSource = 1 is set. The copy still exists after the
    // conversion.
    fs::copy_file(kWav / "beats.wav", file);
    prompt_->ChooseFile(file.string(), prep::RowOfInputKind(21));
    // A stored smoothing of 0 is shown as 10, and 10 is what gets written back to the settings
    // file.
    prep::Format(prep::FormatSection::WAV).Smooth = 0;  // shows 10
    prep::Format(prep::FormatSection::WAV).DeleteSource = 1;
    Drive(s, "wav_reader", [](prep::TWAVFileForm& w) {
      QCOMPARE(w.SmoothEdit()->text(), QString("10"));
      QVERIFY(w.Preview().beatFound);
      // The preview finds 13 beats, while the whole conversion below counts 29 intervals.
      QCOMPARE(w.Preview().beats.size(), std::size_t(13));
      QVERIFY(w.ContinueButton()->isEnabled());
      QCOMPARE(w.findChild<QLabel*>("Label2")->text(), QString("4000 Hz"));
      QCOMPARE(w.findChild<QLabel*>("Label7")->text(), QString("500 Hz"));
      QCOMPARE(w.findChild<QLabel*>("Label4")->text(), QString("0:0:24"));
      // Continue converts inside the window. The message is printed when the conversion fails.
      w.OKBtnClick();
      QVERIFY2(w.Conversion().ok, w.Conversion().message.c_str());
    });
    s.form->Open1Click();
    QCOMPARE(prep::ConverterMode, 7);
    QVERIFY(!prep::FilterEnabled);
    QCOMPARE(prep::RateFactor, 1.0);
    // At the 500 Hz shown in Label7, 0.5 samples fall in each millisecond, so an 800 ms interval
    // spans 400 samples.
    QCOMPARE(prep::SamplesPerMs, 0.5);
    // 30 beats; the first, with its interval 0, only starts the series.
    QCOMPARE(prep::BeatCount, 29);
    // Every interval must lie within 2 ms of 800 ms, which is a steady 75 beats per minute.
    for (int i = 0; i < prep::BeatCount; ++i)
      QVERIFY(std::abs(prep::RRIntervals[static_cast<std::size_t>(i)] - 800) <= 2);
    QVERIFY(prep::WAVDisplayDivisor >= 1);
    QVERIFY(fs::exists(file));
    QCOMPARE(s.form->SettingsIni().ReadInteger("WAV Format", "smooth", 0), 10);
    prep::test::Shot(*s.form, kShots, "wav_detection.png");
    prep::SaveSettingsMode = 1;
  }

  // A silent file cannot continue and says why. At the size the window
  // opens with and at a larger one, the note is whole at its width, and
  // neither it nor the charts cover "Delete Source File" and its radio row.
  void silenceCannotContinue() {
    // The invalid QSize leaves the window at the size it opens with. The second pass resizes it to
    // 1000 × 640.
    for (const QSize size : {QSize(), QSize(1000, 640)}) {
      prep::test::TessinaStart s('a');
      prompt_->ChooseFile((kWav / "silence.wav").string(), prep::RowOfInputKind(21));
      // After the one file, the empty answer closes the chooser so the open command returns.
      prompt_->ChooseFile(std::nullopt);
      const QString shot = size.isValid() ? "wav_silence" : "wav_silence_opened";
      // No folder or shot name is passed here, so the screenshot is taken inside the act, after
      // the layout is applied.
      prep::test::DriveDialog<prep::TWAVFileForm>(s, {}, size, {}, [&](prep::TWAVFileForm& w) {
        QVERIFY(!w.Preview().beatFound);
        QVERIFY(!w.ContinueButton()->isEnabled());
        // The note came after the window was shown: its layout is applied.
        w.layout()->activate();
        prep::test::Shot(w, kShots, shot + ".png");
        const auto* note = w.findChild<QLabel*>("NoBeatNote");
        QCOMPARE(note->text(),
                 QString("No heartbeat was found in the first 11 seconds of the recording."));
        QVERIFY(note->isVisible());
        // The label wraps its text, so a height below heightForWidth would cut lines off. The
        // failure message gives the actual size.
        QVERIFY2(note->height() >= note->heightForWidth(note->width()),
                 qPrintable(QString("%1 x %2").arg(note->width()).arg(note->height())));
        QVERIFY(w.rect().contains(note->geometry()));
        const auto* radio = w.findChild<QWidget*>("RadioGroup1");
        QVERIFY(radio->height() >= radio->minimumSizeHint().height());
        QVERIFY(w.rect().contains(radio->geometry()));
        // The charts and the note must each end above the radio row and above the top of
        // CancelBtn.
        for (const char* above : {"Chart1", "Chart2", "NoBeatNote"}) {
          const auto* other = w.findChild<QWidget*>(above);
          QVERIFY2(other->geometry().bottom() < radio->geometry().top(), above);
          QVERIFY2(other->geometry().bottom() < w.findChild<QWidget*>("CancelBtn")->y(), above);
        }
        // Each radio button must sit inside the group's contents rectangle, not over its frame.
        for (const QAbstractButton* b : radio->findChildren<QAbstractButton*>())
          QVERIFY2(radio->contentsRect().contains(b->geometry()), qPrintable(b->text()));
        w.reject();
      });
      s.form->Open1Click();
      // After the rejected window, neither temporary sample file is left behind.
      QVERIFY(!fs::exists(s.dir / "Temp1.tmp"));
      QVERIFY(!fs::exists(s.dir / "Temp.tmp"));
      prep::SaveSettingsMode = 1;
    }
  }

  // Both recordings fail their header check. No window opens, and each raises the example box with
  // its own code: 4 for the 44.1 kHz file and 6 for the one with a list chunk before the data.
  void headerFaultShowsItsCode() {
    prep::test::TessinaStart s('a');
    std::vector<std::string> notes;
    // Each box is recorded as its phrase, its note and the example archive for letter 'a'.
    s.form->ShowExMessage = [&notes](bool, const std::string& phrase, const std::string& note,
                                     const shared::TExampleFiles& ex) {
      notes.push_back(phrase + "|" + note + "|" + ex.For('a'));
    };
    prompt_->ChooseFile((kWav / "rate44100.wav").string(), prep::RowOfInputKind(21));
    prompt_->ChooseFile((kWav / "list_before_data.wav").string(), prep::RowOfInputKind(21));
    prompt_->ChooseFile(std::nullopt);
    s.form->Open1Click();
    QCOMPARE(notes.size(), std::size_t(2));
    QCOMPARE(QString::fromStdString(notes[0]),
             QString("a WAV format|Code=4|Steth-WAV_example.WAV"));
    QCOMPARE(QString::fromStdString(notes[1]),
             QString("a WAV format|Code=6|Steth-WAV_example.WAV"));
    prep::SaveSettingsMode = 1;
  }
};

QTEST_MAIN(TstWavWindow)
#include "tst_wav_window.moc"
