// The DSI Ponemah readers through the main window's open command.

#include <QTest>

#include "platform/Prompt.h"
#include "prep/core/InputKinds.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/readers/qt/DriveDialog.h"
#include "prep/readers/qt/ReaderWindow.h"
#include "prep/readers/qt/RegisterReaders.h"

namespace fs = std::filesystem;
using prep::test::FileWords;

namespace {

// Holds the DSI sample files. The files a test converts are copied into its work folder first;
// divisors.raw is chosen where it lies.
const fs::path kDsi = fs::path(FIXTURE_DIR) / "../dsi";
const QString kShots = "/tmp/i24";

}  // namespace

class TstPonemahWindows : public QObject {
  Q_OBJECT

  prep::test::PromptScope prompts_;
  platform::ScriptedPrompt* prompt_ = nullptr;

  // Wraps the shared DriveDialog helper for reader windows. The window is sized to 1000 by 560 and
  // shot into kShots under the name `shot`, and `act` does the user's part in it.
  static void Drive(prep::test::TessinaStart& s, const QString& shot,
                    const std::function<void(prep::TReaderWindow&)>& act) {
    prep::test::DriveDialog<prep::TReaderWindow>(s, kShots, QSize(1000, 560), shot, act,
                                                 QDialog::Accepted);
  }

 private slots:
  void initTestCase() { prep::RegisterReaders(); }
  void init() { prompt_ = prompts_.Begin(); }
  void cleanup() {
    const std::string failure = prompts_.End();
    QVERIFY2(failure.empty(), failure.c_str());
  }

  void asciiExportConverts() {
    prep::test::TessinaStart s('a');
    const fs::path file = s.dir / "export.ascii";
    // Copied into the test's own folder, so the fixture file stays as it is whatever the
    // conversion does with its source.
    fs::copy_file(kDsi / "export.ascii", file);
    // RowOfInputKind(20) looks up the dialog row of kind 20, so the test does not depend on the
    // order of the rows.
    prompt_->ChooseFile(file.string(), prep::RowOfInputKind(20));
    prep::Format(prep::FormatSection::DSIAPonemah).ECGChannel = 5;  // shows channel 1
    prep::Format(prep::FormatSection::DSIAPonemah).ECGGain = 1;
    prep::Format(prep::FormatSection::DSIAPonemah).Filter = false;
    prep::Format(prep::FormatSection::DSIAPonemah).DeleteSource = 1;
    Drive(s, "dsia_reader", [](prep::TReaderWindow& w) {
      QVERIFY(w.DataReady());
      QCOMPARE(w.SelectedChannel(), 1);
      w.OKBtnClick();
      QVERIFY2(w.Conversion().ok, w.Conversion().message.c_str());
    });
    s.form->Open1Click();
    // The converted sample file is read as 16-bit words. The 5004 words are the 5000 samples
    // followed by four trailing words, and words[5000] and words[5003] are the first and last of
    // those four.
    const auto words = prep::test::FileWords(s.dir / "Temp1.tmp");
    QCOMPARE(words.size(), std::size_t(5004));
    QCOMPARE(words[5000], std::int16_t(500));
    QCOMPARE(words[5003], std::int16_t(111));
    QCOMPARE(words[0], std::int16_t(-1024));  // -50 mV at the peak R of 50
    QCOMPARE(prep::RateFactor, 1.0);
    // The one value at 10000 repeated the sample before it, and says so.
    QVERIFY(prompt_->LastText().find("replaced by the previous sample") != std::string::npos);
    QCOMPARE(prep::ConverterMode, 7);
    prep::SaveSettingsMode = 1;
  }

  void binaryKind3ConvertsWithItsStartTime() {
    prep::test::TessinaStart s('a');
    const fs::path file = s.dir / "kind3.raw";
    fs::copy_file(kDsi / "kind3.raw", file);
    // Both choices use row 19. The first, divisors.raw, is turned away with the one note checked
    // below. The open dialog then comes back and takes the copy of kind3.raw.
    prompt_->ChooseFile((kDsi / "divisors.raw").string(), prep::RowOfInputKind(19));
    prompt_->ChooseFile(file.string(), prep::RowOfInputKind(19));
    std::vector<std::string> notes;
    // Only the note of each explanation box is kept, so the test can require that exactly one box
    // appeared and which one it was.
    s.form->ShowExMessage = [&notes](bool, const std::string&, const std::string& note,
                                     const shared::TExampleFiles&) { notes.push_back(note); };
    auto& f = prep::Format(prep::FormatSection::DSIPonemah);
    f.ECGChannel = 2;
    f.ECGGain = 1;
    f.Filter = false;
    f.DeleteSource = 1;
    Drive(s, "dsi_reader", [](prep::TReaderWindow& w) {
      QVERIFY(w.DataReady());
      QCOMPARE(w.SelectedChannel(), 2);
      // Opens the file information before "Continue", so that path runs in the same window before
      // the conversion.
      w.ButtonFIClick();
      w.OKBtnClick();
      QVERIFY2(w.Conversion().ok, w.Conversion().message.c_str());
    });
    s.form->Open1Click();
    QCOMPARE(notes, std::vector<std::string>{"Sampling rate MUST be the same in all channels."});
    const auto words = prep::test::FileWords(s.dir / "Temp1.tmp");
    // 1000 samples followed by the four trailing words.
    QCOMPARE(words.size(), std::size_t(1004));
    QCOMPARE(words[1000], std::int16_t(1000));
    // The recording date stays in its all-zero form while the start time is set, which is the
    // start time this test's name refers to.
    QCOMPARE(prep::RecordingDate, std::string("00-00-0000"));
    QCOMPARE(prep::RecordingStartTime, std::string("09:05:07"));
    prep::SaveSettingsMode = 1;
  }
};

QTEST_MAIN(TstPonemahWindows)
#include "tst_ponemah_windows.moc"
