// The annotated-ECG XML and VAGUS recordings through the open command: the
// checks' boxes, the reader windows as the user sees them, and "Continue"
// with its sample file, rate and markers.
#include <qcustomplot.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <fstream>

#include "platform/Prompt.h"
#include "prep/core/InputKinds.h"
#include "prep/core/RRIOutput.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/qt/DriveDialog.h"
#include "prep/readers/qt/MORFileForm.h"
#include "prep/readers/qt/ReaderWindow.h"
#include "prep/readers/qt/RegisterReaders.h"

namespace fs = std::filesystem;

namespace {

// prep::test::Shot writes this file's screenshots under this directory.
const QString kShots = "/tmp/mortara";
// The mortara and vagus fixture directories both sit beside FIXTURE_DIR.
const fs::path kFixtures = fs::path(FIXTURE_DIR) / "..";

// The label must exist; the findChild result is used directly.
QString Text(QWidget& w, const char* label) { return w.findChild<QLabel*>(label)->text(); }

// An annotated-ECG text of one lead of `values` ramp values, ten a line,
// with "AnnotatedECG" on `documentLine`.
void WriteXml(const fs::path& path, int values, int documentLine) {
  // The file is written in binary mode, so each line ends with a bare newline.
  std::ofstream o(path, std::ios::binary);
  o << "<?xml version=\"1.0\"?>\n";
  for (int n = 2; n < documentLine; ++n) o << "\n";
  o << "<AnnotatedECG>\n<increment value=\"0.004\"/>\n<code code=\"I\"/>\n<digits>\n";
  // Values run 0 to 199 and repeat. A newline follows every tenth value ((i + 1) % 10 == 0) and a
  // space follows the others.
  for (int i = 0; i < values; ++i) o << i % 200 << ((i + 1) % 10 ? " " : "\n");
  o << "\n</digits>\n</AnnotatedECG>\n";
}

}  // namespace

class TstMortaraVagusWindows : public QObject {
  Q_OBJECT

  prep::test::PromptScope prompts_;
  // init renews this for every test.
  platform::ScriptedPrompt* prompt_ = nullptr;

 private slots:
  void initTestCase() { prep::RegisterReaders(); }
  void init() { prompt_ = prompts_.Begin(); }
  void cleanup() {
    const std::string failure = prompts_.End();
    QVERIFY2(failure.empty(), failure.c_str());
  }

  void mortaraRecordShowsEveryLeadAndConvertsOne() {
    prep::test::TessinaStart s('a');
    // RowOfKind scans rows 1 to InputKindCount and gives 0 when kind 22 has no row, which the
    // QVERIFY rejects before use.
    const int row = prep::test::RowOfKind(22);
    QVERIFY(row > 0);
    fs::copy_file(kFixtures / "mortara" / "twelve_leads.xml", s.dir / "twelve_leads.xml");
    prompt_->ChooseFile((s.dir / "twelve_leads.xml").string(), row);
    QString title, leads, rate, first, last, afterWrap;
    bool infoVisible = true, coverVisible = true;
    int points = 0;
    // Typing look for TMORFileForm lets DriveDialog hand over the Mortara form, so its spin
    // buttons and Cover can be reached.
    const std::function<void(prep::TMORFileForm&)> look = [&](prep::TMORFileForm& form) {
      auto* w = &form;
      title = w->windowTitle();
      leads = Text(*w, "LabelNC");
      rate = Text(*w, "LabelSR");
      first = Text(*w, "LabelCN");
      infoVisible = w->findChild<QPushButton*>("ButtonFI")->isVisible();
      coverVisible = w->Cover()->isVisible();
      points = w->Chart()->graph(1)->dataCount();
      // The lead spin wraps: down from lead 1 gives lead 12, up from 12 gives 1, and two more ups
      // reach lead 3.
      w->SpinButton1DownClick();  // 1 -> 12
      last = Text(*w, "LabelCN");
      w->SpinButton1UpClick();  // 12 -> 1
      afterWrap = Text(*w, "LabelCN");
      w->SpinButton1UpClick();
      w->SpinButton1UpClick();  // lead 3
      // 25 up-clicks set the offset named in the screenshot. The first sample below is expected
      // 1024 higher, which is 25 % of 4096.
      for (int i = 0; i < 25; ++i) w->SpinButton2UpClick();
      prep::test::Shot(*w, kShots, "mortara_lead3_offset25.png");
      // The cover as it stands while the leads are read.
      w->Cover()->setGeometry(w->rect());
      w->Cover()->show();
      w->Cover()->raise();
      prep::test::Shot(*w, kShots, "mortara_cover.png");
      w->Cover()->hide();
      // Unfiltered, the sample file keeps the converted values for the check below.
      w->findChild<QCheckBox*>("filtbox")->setChecked(false);
      w->OKBtnClick();
    };
    prep::test::DriveDialog(s, kShots, {1000, 560}, "mortara", look, QDialog::Accepted);
    s.form->Open1Click();
    QCOMPARE(title, QString::fromUtf8("Mortara\u2122 holter format - twelve_leads.xml"));
    QCOMPARE(leads, QString("12"));
    QCOMPARE(rate, QString("500 Hz"));
    QCOMPARE(first, QString("MDC_ECG_LEAD_I"));
    QCOMPARE(last, QString("MDC_ECG_LEAD_V6"));
    QCOMPARE(afterWrap, QString("MDC_ECG_LEAD_I"));
    QVERIFY(!infoVisible);
    QVERIFY(!coverVisible);
    QCOMPARE(points, 5000);
    QCOMPARE(prep::Format(prep::FormatSection::Mortara).SamplingRate, 500);
    // ECGChannel keeps the lead chosen with the spin, 3.
    QCOMPARE(prep::Format(prep::FormatSection::Mortara).ECGChannel, 3);
    QCOMPARE(prep::RateFactor, 1.0);
    // Lead 3 from the generator's figures, raised by 25 % of 4096.
    std::ifstream expected(kFixtures / "mortara" / "expected.txt");
    std::string label;
    std::int64_t count = 0, sum = 0, v0 = 0;
    for (int lead = 1; lead <= 3; ++lead) {
      // Each line of expected.txt gives a label, count, sum and first value. The loop stops after
      // the third line, leaving lead 3's figures in count and v0.
      expected >> label >> count >> sum >> v0;
      expected.ignore(1000, '\n');
    }
    std::ifstream temp(s.dir / "Temp1.tmp", std::ios::binary);
    std::int16_t x = 0;
    QVERIFY(temp.read(reinterpret_cast<char*>(&x), 2));
    QCOMPARE(static_cast<std::int64_t>(x), v0 + 1024);
    // (count + 4) * 2 bytes: lead 3's samples plus four trailer words, two bytes each.
    QCOMPARE(static_cast<std::int64_t>(fs::file_size(s.dir / "Temp1.tmp")), (count + 4) * 2);
    prep::SaveSettingsMode = 1;
  }

  void mortaraChecksRefuseWithTheirBoxes() {
    prep::test::TessinaStart s('b');
    const int row = prep::test::RowOfKind(22);
    WriteXml(s.dir / "line10.xml", 20000, 10);
    WriteXml(s.dir / "short.xml", 9000, 2);
    std::vector<std::string> boxes;
    s.form->ShowExMessage = [&boxes](bool, const std::string& phrase, const std::string&,
                                     const shared::TExampleFiles& ex) {
      // ex.For('b') picks the example archive named for 'b'.
      boxes.push_back(phrase + "|" + ex.For('b'));
    };
    for (const char* name : {"line10.xml", "short.xml"})
      prompt_->ChooseFile((s.dir / name).string(), row);
    prompt_->ChooseFile(std::nullopt);
    // Every dialog is rejected, and no sample file may appear.
    s.form->ExecDialog = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    s.form->Open1Click();
    QCOMPARE(boxes.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(boxes[0]),
             QString::fromUtf8("a Mortara\u2122 holter format|ECG-Mortara_example.zip"));
    QCOMPARE(prompt_->Messages().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(prompt_->Messages()[0].text),
             QString::fromUtf8("The selected Mortara\u2122 holter record is too short!"));
    QCOMPARE(prompt_->Beeps(), 2);  // one with each box
    // Three open dialogs are expected, one for each queued answer, the nullopt included.
    QCOMPARE(prompt_->Dialogs().size(), std::size_t(3));
    QVERIFY(!fs::exists(s.dir / "Temp1.tmp"));
    prep::SaveSettingsMode = 1;
  }

  void vagusRecordConvertsWithItsTestMarkers() {
    prep::test::TessinaStart s('a');
    const int row = prep::test::RowOfKind(13);
    QVERIFY(row > 0);
    // The .cva and .evn files are copied side by side; the information form names example.evn and
    // the two markers come from it.
    for (const char* name : {"example.cva", "example.evn"})
      fs::copy_file(kFixtures / "vagus" / name, s.dir / name);
    prompt_->ChooseFile((s.dir / "example.cva").string(), row);
    QString title, rate, channel, infoCaption, battery, events;
    int points = 0;
    s.form->ExecDialog = [&](QDialog& d) {
      if (auto* info = qobject_cast<prep::TReaderInfoForm*>(&d)) {
        info->resize(900, 520);
        info->show();
        QTest::qWait(20);
        prep::test::Shot(*info, kShots, "vagus_info.png");
        infoCaption = info->windowTitle();
        battery = info->findChild<QTableWidget*>("StringGrid1")->item(4, 1)->text();
        events = info->findChild<QTableWidget*>("StringGrid1")->item(8, 1)->text();
        info->hide();
        return static_cast<int>(QDialog::Accepted);
      }
      auto* w = qobject_cast<prep::TReaderWindow*>(&d);
      // A dialog that is neither the information form nor a reader window is accepted here.
      if (!w) return static_cast<int>(QDialog::Accepted);
      w->resize(1000, 560);
      w->show();
      QTest::qWait(20);
      prep::test::Shot(*w, kShots, "vagus.png");
      // The axis stays at -5..5: the user scales the raw values down to see them.
      auto* gain = w->findChild<QLineEdit*>("fnpNumericEdit1");
      gain->setText("0.0030");
      // GainChange applies each new text. The gain goes down to 0.0030 for the screenshot and back
      // to 1.0000 before Continue.
      w->GainChange();
      prep::test::Shot(*w, kShots, "vagus_gain.png");
      gain->setText("1.0000");
      w->GainChange();
      title = w->windowTitle();
      rate = Text(*w, "LabelSR");
      channel = Text(*w, "LabelCN");
      points = w->Chart()->graph(1)->dataCount();
      w->ButtonFIClick();
      w->OKBtnClick();
      const int result = w->result();
      w->hide();
      return result;
    };
    s.form->Open1Click();
    QCOMPARE(title, QString("VAGUS Format - example.cva"));
    QCOMPARE(rate, QString("256 Hz"));
    QCOMPARE(channel, QString("EKG"));
    QCOMPARE(points, 2000);
    QCOMPARE(infoCaption, QString("CVA File Information - example.cva"));
    QCOMPARE(battery, QString("Autonomic battery"));
    QCOMPARE(events, QString("example.evn"));
    // 256 / 500 = 0.512, and SamplesPerMs is 256 / 1000 = 0.256.
    QCOMPARE(prep::RateFactor, 0.512);
    QCOMPARE(prep::SamplesPerMs, 0.256);
    QCOMPARE(prep::Format(prep::FormatSection::VAGUS).SamplingRate, 256);
    QCOMPARE(prep::Markers.MarkerCount, 2);
    QCOMPARE(prep::Markers.MarkerTimes[1], 60.0);
    // Converting the markers leaves Temp3.ema in the session directory.
    QVERIFY(fs::exists(s.dir / "Temp3.ema"));
    // The clipped -32768 and the half frame at the end are both reported;
    // then the run says that the few seconds of the example hold no beats.
    std::vector<std::string> warnings;
    for (const auto& m : prompt_->Messages())
      if (m.kind == platform::PromptKind::Warning) warnings.push_back(m.text);
    QCOMPARE(warnings.size(), std::size_t(3));
    // The few seconds hold no beats: said first, then what the detector saw.
    QVERIFY2(warnings[2].rfind(prep::TooFewBeatsMessage("example.cva"), 0) == 0,
             warnings[2].c_str());
    QCOMPARE(QString::fromStdString(warnings[1]),
             QString("The file ends inside a frame: the 5000 whole frames before it were "
                     "converted."));
    // The 5000 whole frames give 5000 samples plus four trailer words, two bytes each.
    QCOMPARE(static_cast<std::int64_t>(fs::file_size(s.dir / "Temp1.tmp")), (5000 + 4) * 2);
    prep::SaveSettingsMode = 1;
  }

  void vagusHeaderWithoutChannelsWritesNothing() {
    prep::test::TessinaStart s('a');
    const int row = prep::test::RowOfKind(13);
    // 700 zero bytes with the eight-character tag written at offset 1. The reader accepts this as
    // its header but finds no channels in it, so the window opens with Continue off.
    std::string bytes(700, '\0');
    bytes.replace(1, 8, "VAGMS210");
    std::ofstream(s.dir / "zero.cva", std::ios::binary) << bytes;
    prompt_->ChooseFile((s.dir / "zero.cva").string(), row);
    prompt_->ChooseFile(std::nullopt);
    bool continueEnabled = true;
    const std::function<void(prep::TReaderWindow&)> back = [&](prep::TReaderWindow& w) {
      continueEnabled = w.findChild<QPushButton*>("OKBtn")->isEnabled();
      w.CancelBtnClick();
    };
    // This call passes no result argument; back records Continue's state and presses Back.
    prep::test::DriveDialog(s, kShots, {1000, 560}, "", back);
    s.form->Open1Click();
    QVERIFY(!continueEnabled);
    // The last prompt names the file and the 1 to 16 channel range.
    QCOMPARE(QString::fromStdString(prompt_->LastText()),
             QString("The file \"zero.cva\" gives 0 channels; a recording has 1 to 16."));
    QVERIFY(!fs::exists(s.dir / "Temp1.tmp"));
    prep::SaveSettingsMode = 1;
  }
};

QTEST_MAIN(TstMortaraVagusWindows)
#include "tst_mortara_vagus_windows.moc"
