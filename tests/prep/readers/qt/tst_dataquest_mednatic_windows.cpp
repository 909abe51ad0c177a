// The Dataquest and med-NATIC recordings through the main window's open
// command: refusals, the reader windows with their facts, the conversion,
// the warnings on damaged data and the detector settings of each kind.
#include <qcustomplot.h>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cstring>
#include <fstream>

#include "platform/Prompt.h"
#include "prep/core/InputKinds.h"
#include "prep/core/qt/NumEdit.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/readers/qt/DriveDialog.h"
#include "prep/readers/qt/ReaderWindow.h"
#include "prep/readers/qt/RegisterReaders.h"

namespace fs = std::filesystem;

namespace {

// The fixtures are used in place unless a test copies them; rat.101 is checked to survive
// conversion.
const fs::path kDataquest = fs::path(FIXTURE_DIR) / "../dataquest";
const fs::path kMedNatic = fs::path(FIXTURE_DIR) / "../mednatic";
const QString kShots = "/tmp/dataq";
// The input kind numbers pick the open dialog's row through RowOfInputKind.
constexpr int kDataquestKind = 16;
constexpr int kMedNaticKind = 18;

// Reads every whole pair of bytes as one 16-bit word in host byte order. An odd last byte is
// dropped, and a missing file gives an empty vector.
std::vector<std::int16_t> Words(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::int16_t> w;
  std::int16_t v = 0;
  while (in.read(reinterpret_cast<char*>(&v), 2)) w.push_back(v);
  return w;
}

// The value shown beside a header-fact caption of a reader window.
QString Fact(QWidget& w, const QString& caption) {
  // Only visible labels with the exact caption count, so a caption hidden on another format's
  // panel is not matched. The value is the label one column to the right in the same grid row: a
  // caption at (r, c) reads its value from (r, c + 1).
  for (QLabel* l : w.findChildren<QLabel*>()) {
    if (l->text() != caption || !l->isVisible()) continue;
    auto* grid = qobject_cast<QGridLayout*>(l->parentWidget()->layout());
    // Captions whose parent has no grid layout are passed over.
    if (!grid) continue;
    int row = 0, col = 0, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(l), &row, &col, &rs, &cs);
    // The search goes on when the neighbouring widget is not a label.
    if (auto* value = qobject_cast<QLabel*>(grid->itemAtPosition(row, col + 1)->widget()))
      return value->text();
  }
  // A missing fact yields "(no Caption)" text, so a failed QCOMPARE names the fact that was
  // absent.
  return "(no " + caption + ")";
}

// True only when the named child exists and is visible.
bool Shown(QWidget& w, const char* name) {
  auto* c = w.findChild<QWidget*>(name);
  return c && c->isVisible();
}

}  // namespace

class TstDataquestMedNaticWindows : public QObject {
  Q_OBJECT

  prep::test::PromptScope prompts_;
  // init renews this for every test.
  platform::ScriptedPrompt* prompt_ = nullptr;

  // Runs act on the reader window the open command shows, through DriveDialog with this file's
  // screenshot directory and a 1000×560 size. QDialog::Accepted is passed on unchanged.
  static void Drive(prep::test::TessinaStart& s, const QString& shot,
                    const std::function<void(prep::TReaderWindow&)>& act) {
    prep::test::DriveDialog<prep::TReaderWindow>(s, kShots, QSize(1000, 560), shot, act,
                                                 QDialog::Accepted);
  }

  // The message kind is not checked, so warnings and errors both count. The match is a substring
  // of any recorded message.
  bool Said(const std::string& part) const {
    for (const auto& m : prompt_->Messages())
      if (m.text.find(part) != std::string::npos) return true;
    return false;
  }

 private slots:
  void initTestCase() { prep::RegisterReaders(); }
  void init() { prompt_ = prompts_.Begin(); }
  void cleanup() {
    const std::string failure = prompts_.End();
    QVERIFY2(failure.empty(), failure.c_str());
    // cleanup also resets SaveSettingsMode here, so the tests in this file leave it alone.
    prep::SaveSettingsMode = 1;
  }

  void dataquestShowsItsHeaderAndConverts() {
    prep::test::TessinaStart s('f');
    // rat.101 is opened from the fixture directory itself.
    prompt_->ChooseFile((kDataquest / "rat.101").string(), prep::RowOfInputKind(kDataquestKind));
    auto& f = prep::Format(prep::FormatSection::Dataquest);
    f.ECGGain = 1;
    f.ZeroAdjust = 0;
    f.Invert = false;
    f.Filter = false;  // the detection run would filter the sample file
    f.DeleteSource = 1;
    QString title, axis, id, location, type, units, rate, infoTitle;
    int points = -1, infoRows = -1;
    bool channelShown = true, secondGrid = true;
    // Everything is read inside the callback while the window is shown; the checks follow after
    // Open1Click returns.
    Drive(s, "dataquest", [&](prep::TReaderWindow& w) {
      title = w.windowTitle();
      axis = w.Chart()->yAxis->label();
      points = w.Chart()->graph(1)->dataCount();
      id = Fact(w, "ID:");
      location = Fact(w, "Location:");
      type = Fact(w, "Data Type:");
      units = Fact(w, "Units:");
      rate = Fact(w, "Samp. rate:");
      channelShown = Shown(w, "Panel3");
      // The information form is opened by the reader window, so the window's own ExecDialog is
      // replaced here rather than the main form's.
      w.ExecDialog = [&](QDialog& info) {
        info.resize(420, 520);
        info.show();
        QTest::qWait(20);
        prep::test::Shot(info, kShots, "dataquest_info.png");
        infoTitle = info.windowTitle();
        infoRows = info.findChild<QTableWidget*>("StringGrid1")->rowCount();
        secondGrid = info.findChild<QTableWidget*>("StringGrid2") != nullptr;
        info.hide();
        return int(QDialog::Accepted);
      };
      w.ButtonFIClick();
      w.OKBtnClick();
    });
    s.form->Open1Click();
    QCOMPARE(title, QString("Dataquest A.R.T. Format File - rat.101"));
    QCOMPARE(axis, QString("ECG  [mV]"));
    QCOMPARE(points, 2000);            // every second of the first 4000 of 4096 stored
    QCOMPARE(id, QString("Rat  12"));  // the NUL kept before the blank shows as one
    QCOMPARE(location, QString("Lab B"));
    QCOMPARE(type, QString("ECG"));
    QCOMPARE(units, QString("mV"));
    QCOMPARE(rate, QString("1000 Hz"));
    QVERIFY(!channelShown);
    QCOMPARE(infoTitle, QString("Dquest File Information"));
    QCOMPARE(infoRows, 20);
    QVERIFY(!secondGrid);
    // 5120 samples are followed by four trailer words; words[5120] is the rate, 1000.
    const auto words = Words(s.dir / "Temp1.tmp");
    QCOMPARE(words.size(), std::size_t(5120 + 4));
    QCOMPARE(words[5], std::int16_t(2048));
    QCOMPARE(words[6], std::int16_t(-2048));
    QCOMPARE(words[5120], std::int16_t(1000));
    QCOMPARE(prep::Format(prep::FormatSection::Dataquest).SamplingRate, 1000);
    // 1000 Hz / 500 = 2.0.
    QCOMPARE(prep::RateFactor, 2.0);
    QCOMPARE(prep::RecordingStartTime, std::string("1:2:5"));
    QVERIFY(prep::StartTimeKnown);
    // The source survives conversion.
    QVERIFY(fs::exists(kDataquest / "rat.101"));
  }

  void dataquestCutFileConvertsItsWholeBlocksWithAWarning() {
    prep::test::TessinaStart s('g');
    const fs::path file = s.dir / "cut.101";
    // The cut file is copied, so any action on the source stays inside the session directory.
    fs::copy_file(kDataquest / "cut.101", file);
    prompt_->ChooseFile(file.string(), prep::RowOfInputKind(kDataquestKind));
    prep::Format(prep::FormatSection::Dataquest).DeleteSource = 1;
    Drive(s, "", [](prep::TReaderWindow& w) { w.OKBtnClick(); });
    s.form->Open1Click();
    // 4096 samples plus trailer: only whole blocks are converted, and a warning names the cut.
    QCOMPARE(Words(s.dir / "Temp1.tmp").size(), std::size_t(4096 + 4));
    QVERIFY(Said("ends inside a data block"));
  }

  void dataquestRefusalsWriteNothing() {
    prep::test::TessinaStart s('a');
    std::vector<std::string> phrases;
    std::vector<std::string> examples;
    s.form->ShowExMessage = [&](bool, const std::string& phrase, const std::string&,
                                const shared::TExampleFiles& ex) {
      phrases.push_back(phrase);
      examples.push_back(ex.A);
    };
    // A damaged header: no samples per block.
    std::ifstream in(kDataquest / "rat.101", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::memset(&bytes[84 + 26], 0, 4);
    const fs::path damaged = s.dir / "zero.101";
    std::ofstream(damaged, std::ios::binary) << bytes;
    // lower.101 draws the box, zero.101 reaches the window, and nullopt closes the open dialog.
    prompt_->ChooseFile((kDataquest / "lower.101").string(), prep::RowOfInputKind(kDataquestKind));
    prompt_->ChooseFile(damaged.string(), prep::RowOfInputKind(kDataquestKind));
    prompt_->ChooseFile(std::nullopt);
    bool continueEnabled = true;
    Drive(s, "dataquest_damaged", [&](prep::TReaderWindow& w) {
      continueEnabled = w.findChild<QPushButton*>("OKBtn")->isEnabled();
      w.CancelBtnClick();
    });
    s.form->Open1Click();
    // A single phrase shows that only lower.101 was refused before any window opened.
    QCOMPARE(phrases, std::vector<std::string>{"a Dataquest\u2122 A.R.T. format"});
    QCOMPARE(examples, std::vector<std::string>{""});  // none in the standard edition
    QVERIFY(!continueEnabled);
    // The window's message names the zeroed samples-per-block field.
    QVERIFY(Said("samples per block"));
    QVERIFY(!fs::exists(s.dir / "Temp1.tmp"));
  }

  void medNaticShowsItsRateAndConvertsWithItsDetector() {
    prep::test::TessinaStart s('a');
    // The two detector sets get distinct values so the checks can tell which one was in force:
    // -800/3/35 for med-NATIC and -1800/1 for the standard one.
    prep::MedNaticDetector.convalr = -800;
    prep::MedNaticDetector.lowCutoff = 3;
    prep::MedNaticDetector.highCutoff = 35;
    prep::StandardDetector.convalr = -1800;
    prep::StandardDetector.lowCutoff = 1;
    prompt_->ChooseFile((kMedNatic / "rec250.txt").string(), prep::RowOfInputKind(kMedNaticKind));
    auto& f = prep::Format(prep::FormatSection::MedNatic);
    f.ECGGain = 1;
    f.ZeroAdjust = 0;
    f.Invert = false;
    f.Filter = false;  // the detection run would filter the sample file
    f.DeleteSource = 1;
    QString title, rate;
    int points = -1;
    bool channelShown = true, infoShown = true, tooLargeRefused = false;
    Drive(s, "mednatic", [&](prep::TReaderWindow& w) {
      title = w.windowTitle();
      rate = Fact(w, "Smpl. rate:");
      points = w.Chart()->graph(1)->dataCount();
      channelShown = Shown(w, "Panel3");
      infoShown = Shown(w, "ButtonFI");
      // Commit refuses 2000000 and accepts 500000, matching the 0 to 1000000 range in the message
      // checked below. The text is then left at 1.0000 for Continue.
      auto* gain = w.findChild<prep::TNumEdit*>("fnpNumericEdit1");
      gain->setText("2000000");
      tooLargeRefused = !gain->Commit();
      gain->setText("500000");
      QVERIFY(gain->Commit());
      gain->setText("1.0000");
      w.OKBtnClick();
    });
    s.form->Open1Click();
    QCOMPARE(title, QString("med-NATIC Format - rec250.txt"));
    QCOMPARE(rate, QString("250 Hz"));
    QCOMPARE(points, 1000);  // four lines of 250
    QVERIFY(!channelShown);
    QVERIFY(!infoShown);
    QVERIFY(tooLargeRefused);
    QVERIFY(Said("Invalid GAIN entry!\r\n(GAIN must be in the range 0 - 1000000)"));
    // 5000 samples plus trailer; words[5000] is the rate, 250.
    const auto words = Words(s.dir / "Temp1.tmp");
    QCOMPARE(words.size(), std::size_t(5000 + 4));
    QCOMPARE(words[0], std::int16_t(-1500));
    QCOMPARE(words[5000], std::int16_t(250));
    QCOMPARE(prep::RecordingDate, std::string("00-00-0000"));
    QCOMPARE(prep::RecordingStartTime, std::string("08:15:30"));
    // 250 Hz / 500 = 0.5.
    QCOMPARE(prep::RateFactor, 0.5);
    // The detection ran with the med-NATIC detector and its cut-offs.
    QCOMPARE(prep::ActiveDetector.convalr, -800);
    QCOMPARE(prep::FilterLowCutoff, 3.0);
    QCOMPARE(prep::FilterHighCutoff, 35.0);

    // Another kind puts the standard detector back in force for its reader;
    // Back and Cancel then keep the med-NATIC recording whole, its kind and
    // detector included.
    int convalrInReader = 0;
    double lowCutoffInReader = 0;
    // This is a second open in the same session. The detector values are sampled inside the
    // Dataquest reader, before Back restores the med-NATIC state.
    prompt_->ChooseFile((kDataquest / "rat.101").string(), prep::RowOfInputKind(kDataquestKind));
    Drive(s, "", [&](prep::TReaderWindow& w) {
      convalrInReader = prep::ActiveDetector.convalr;
      lowCutoffInReader = prep::FilterLowCutoff;
      w.CancelBtnClick();
    });
    // After Back, nullopt closes the open dialog without a new recording.
    prompt_->ChooseFile(std::nullopt);
    s.form->Open1Click();
    QCOMPARE(convalrInReader, -1800);
    QCOMPARE(lowCutoffInReader, 1.0);
    // InputFormat still names med-NATIC after the cancelled open.
    QCOMPARE(prep::InputFormat, kMedNaticKind);
    QCOMPARE(prep::ActiveDetector.convalr, -800);
    QCOMPARE(prep::FilterLowCutoff, 3.0);
  }

  void medNaticShortLinesAreCompletedWithAWarning() {
    prep::test::TessinaStart s('b');
    prompt_->ChooseFile((kMedNatic / "short.txt").string(), prep::RowOfInputKind(kMedNaticKind));
    prep::Format(prep::FormatSection::MedNatic).DeleteSource = 1;
    Drive(s, "", [](prep::TReaderWindow& w) { w.OKBtnClick(); });
    s.form->Open1Click();
    // The short lines are completed, so the full 5000 samples plus trailer are still written, and
    // a warning counts the short lines.
    QCOMPARE(Words(s.dir / "Temp1.tmp").size(), std::size_t(5000 + 4));
    QVERIFY(Said("2 lines"));
  }

  void medNaticRefusalsWriteNothing() {
    prep::test::TessinaStart s('b');
    std::vector<std::string> phrases, details, examples;
    // Each box keeps its phrase, detail and B example. Three files are queued but only two boxes
    // are expected; the third reaches the window.
    s.form->ShowExMessage = [&](bool, const std::string& phrase, const std::string& detail,
                                const shared::TExampleFiles& ex) {
      phrases.push_back(phrase);
      details.push_back(detail);
      examples.push_back(ex.B);
    };
    // integer.txt and notab.txt are refused by the box: the first with an empty detail, the second
    // with a detail naming the missing TAB. header.txt holds only a first line and reaches the
    // reader window.
    const fs::path integer = s.dir / "integer.txt";
    std::ofstream(integer) << "12\t08:15:30\t\t\n08:15:30\t1\t2\t3\n";
    const fs::path noTab = s.dir / "notab.txt";
    std::ofstream(noTab) << "Start 08:15:30\n08:15:30\n";
    const fs::path onlyHeader = s.dir / "header.txt";
    std::ofstream(onlyHeader) << "Start 08:15:30\t\t\t\n";
    for (const fs::path& p : {integer, noTab, onlyHeader})
      prompt_->ChooseFile(p.string(), prep::RowOfInputKind(kMedNaticKind));
    prompt_->ChooseFile(std::nullopt);
    bool continueEnabled = true;
    Drive(s, "", [&](prep::TReaderWindow& w) {
      continueEnabled = w.findChild<QPushButton*>("OKBtn")->isEnabled();
      w.CancelBtnClick();
    });
    s.form->Open1Click();
    QCOMPARE(phrases, (std::vector<std::string>{"a medNATIC\u2122 TXT format",
                                                "a medNATIC\u2122 TXT format"}));
    // at() throws when fewer boxes were recorded, so a missing refusal fails the test instead of
    // reading out of range.
    QCOMPARE(details.at(0), std::string());
    QVERIFY(details.at(1).find("no TAB") != std::string::npos);
    QCOMPARE(examples.at(0), std::string("ECG-medNATIC_L_example.zip"));
    // A first line without data lines: the window says so and only "Back" is left.
    QVERIFY(!continueEnabled);
    QVERIFY(Said("Data file is too short."));
    QVERIFY(!fs::exists(s.dir / "Temp1.tmp"));
  }
};

QTEST_MAIN(TstDataquestMedNaticWindows)
#include "tst_dataquest_mednatic_windows.moc"
