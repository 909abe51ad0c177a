// CODAS recordings through the main window's open command: the common reader
// window with the channel's annotation and range, its information window,
// the conversion with its marker file and start time, a file cut in its
// data, and files the reader refuses.
#include <qcustomplot.h>

#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <fstream>

#include "platform/Prompt.h"
#include "prep/core/InputKinds.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/qt/DriveDialog.h"
#include "prep/readers/qt/ReaderWindow.h"
#include "prep/readers/qt/RegisterReaders.h"

namespace fs = std::filesystem;

namespace {

// Fixture recordings sit in a codas directory next to FIXTURE_DIR. The tests copy the one they
// need into the session directory, so conversion works on a copy and the source can be checked
// afterwards.
const fs::path kCodas = fs::path(FIXTURE_DIR) / "../codas";
// prep::test::Shot writes this file's screenshots under this directory.
const QString kShots = "/tmp/codas";

// Finds the child label by object name and returns its text. The label must exist, because the
// findChild result is used directly.
QString Label(QWidget& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }

}  // namespace

// QTest calls initTestCase once, then calls init, one test slot and cleanup for each test in turn.
class TstCodasWindow : public QObject {
  Q_OBJECT

  prep::test::PromptScope prompts_;
  // init replaces this for every test. Tests queue open-dialog answers on it and later read the
  // messages, beeps and dialogs it recorded.
  platform::ScriptedPrompt* prompt_ = nullptr;

  // Sets the CODAS section as the user left it last time.
  static void Settings(int channel) {
    // Writes into the shared CODAS format section, so it must run before Open1Click for the reader
    // to pick the values up. The values are gain 1, no zero shift, no inversion and no filter.
    auto& f = prep::Format(prep::FormatSection::CODAS);
    f.ECGChannel = channel;
    f.ECGGain = 1;
    f.ZeroAdjust = 0;
    f.Invert = false;
    f.Filter = false;
    f.DeleteSource = 1;
  }

 private slots:
  void initTestCase() { prep::RegisterReaders(); }
  void init() { prompt_ = prompts_.Begin(); }
  void cleanup() {
    // End returns an empty string when the scripted prompts went as queued; any other text fails
    // the test with that text as the reason.
    const std::string failure = prompts_.End();
    QVERIFY2(failure.empty(), failure.c_str());
  }

  void codasFileConvertsWithMarkersAndStartTime() {
    prep::test::TessinaStart s('a');
    // The copy is made inside the directory TessinaStart created, and the final exists check shows
    // the copy is still there after conversion.
    const fs::path file = s.dir / "basic.wdq";
    fs::copy_file(kCodas / "basic.wdq", file);
    // Queues the open dialog's answer, which is this file on the row of input kind 11.
    prompt_->ChooseFile(file.string(), prep::RowOfInputKind(11));
    // The check after conversion shows the fallback: ECGChannel reads 1 once the file is read.
    Settings(7);  // beyond the three channels: channel 1
    // Gain is raised to 2 after Settings; the check of words[10] below expects the doubled value.
    prep::Format(prep::FormatSection::CODAS).ECGGain = 2;
    QString title, annotation, units, rate, infoCaption;
    QStringList fileRows, channelRows;
    bool commentShown = true;
    double axis = 0;
    int points = 0;
    // ExecDialog stands in for the modal run of each dialog, so the lambda tells the windows apart
    // with qobject_cast. The information form opened by ButtonFIClick arrives here as well, while
    // the reader branch is still running.
    s.form->ExecDialog = [&](QDialog& d) {
      if (auto* info = qobject_cast<prep::TReaderInfoForm*>(&d)) {
        info->show();
        QTest::qWait(20);
        prep::test::Shot(*info, kShots, "codas_info.png");
        infoCaption = info->windowTitle();
        // Both grids are flattened into "name=value" rows: StringGrid1 into fileRows and
        // StringGrid2 into channelRows.
        for (const char* name : {"StringGrid1", "StringGrid2"}) {
          auto* t = info->findChild<QTableWidget*>(name);
          for (int r = 0; r < t->rowCount(); ++r)
            (QString(name) == "StringGrid1" ? fileRows : channelRows)
                << t->item(r, 0)->text() + "=" + t->item(r, 1)->text();
        }
        return static_cast<int>(QDialog::Accepted);
      }
      auto* w = qobject_cast<prep::TReaderWindow*>(&d);
      // Any other dialog is refused.
      if (!w) return static_cast<int>(QDialog::Rejected);
      w->resize(1000, 560);
      w->show();
      QTest::qWait(20);
      prep::test::Shot(*w, kShots, "codas_reader.png");
      title = w->windowTitle();
      annotation = Label(*w, "LabelCN");
      units = Label(*w, "LabelCU");
      rate = Label(*w, "LabelSR");
      commentShown = w->findChild<QLabel*>("LabelCL")->isVisible();
      // The y axis's upper end and graph 1's point count are taken while the window is still
      // shown.
      axis = w->Chart()->yAxis->range().upper;
      points = w->Chart()->graph(1)->dataCount();
      // Opens the information form first, then presses Continue; result() then gives what
      // OKBtnClick set.
      w->ButtonFIClick();
      w->OKBtnClick();
      const int result = w->result();
      w->hide();
      return result;
    };
    s.form->Open1Click();
    QCOMPARE(title, QString("CODAS Format - basic.wdq"));
    QCOMPARE(annotation, QString("Lead II"));
    QCOMPARE(units, QString("mV"));
    QCOMPARE(rate, QString("500 Hz"));
    QVERIFY(!commentShown);
    QCOMPARE(axis, 0.25);
    QCOMPARE(points, 2000);
    QCOMPARE(infoCaption, QString("CODAS File Information"));
    // The first two file rows are skipped; only channel count, rate and marker count are compared.
    QCOMPARE(fileRows.mid(2), (QStringList{"Num. of Channels=3", "Sampling Frequency=500 Hz",
                                           "Num. of Event Markers=4"}));
    QCOMPARE(channelRows,
             (QStringList{"User Annotation=Lead II", "Units text=mV", "Number of samples=5000",
                          "Duration (h:m:s)=00 : 00 : 10.000"}));
    // Temp1.tmp holds the 5000 samples the channel grid reports, followed by four trailer words.
    const auto words = prep::test::FileWords(s.dir / "Temp1.tmp");
    QCOMPARE(words.size(), std::size_t(5004));
    QCOMPARE(words[10], std::int16_t(2048));  // 16384 of range 0x23, twice
    // The first trailer word equals the sampling rate, as in the other readers' tests.
    QCOMPARE(words[5000], std::int16_t(500));
    QCOMPARE(prep::Format(prep::FormatSection::CODAS).SamplingRate, 500);
    QCOMPARE(prep::Format(prep::FormatSection::CODAS).ECGChannel, 1);
    // RateFactor tracks rate / 500 across these tests: 500 Hz gives 1.0, 1000 Hz gives 2.0, 250 Hz
    // gives 0.5 and 256 Hz gives 0.512.
    QCOMPARE(prep::RateFactor, 1.0);
    QCOMPARE(prep::RecordingStartTime, std::string("1:46:40"));
    // The markers are in the marker list, their times back in seconds.
    QCOMPARE(prep::Markers.MarkerCount, 4);
    // The second marker, index 1, lies at 2.4 s and keeps its label text.
    QCOMPARE(prep::Markers.MarkerTimes[1], 2.4);
    QCOMPARE(prep::Markers.MarkerLabels[1], std::string("Mid point"));
    QCOMPARE(prep::ConverterMode, 7);
    QVERIFY(fs::exists(file));
    prep::SaveSettingsMode = 1;
  }

  void fileCutInItsDataConvertsWithAWarning() {
    prep::test::TessinaStart s('a');
    const fs::path file = s.dir / "cut_data.wdq";
    fs::copy_file(kCodas / "cut_data.wdq", file);
    // A marker file of an earlier recording is not this one's.
    std::ofstream(prep::EventMarkerFile(s.dir.path())) << "5\told\r\n";
    prompt_->ChooseFile(file.string(), prep::RowOfInputKind(11));
    Settings(2);
    s.form->ExecDialog = [&](QDialog& d) {
      auto* w = qobject_cast<prep::TReaderWindow*>(&d);
      if (!w) return static_cast<int>(QDialog::Rejected);
      w->show();
      QTest::qWait(20);
      w->OKBtnClick();
      w->hide();
      return w->result();
    };
    s.form->Open1Click();
    // 2000 samples plus four trailer words: only the samples before the cut are written.
    QCOMPARE(prep::test::FileWords(s.dir / "Temp1.tmp").size(), std::size_t(2004));
    bool warned = false;
    // Every recorded message is scanned for a warning with exactly this text, which gives the
    // converted and declared sample counts.
    for (const auto& m : prompt_->Messages())
      warned = warned || (m.kind == platform::PromptKind::Warning &&
                          m.text ==
                              "The file cut_data.wdq ends inside its data: 2000 of 5000 "
                              "samples were converted.");
    QVERIFY(warned);
    QVERIFY(!fs::exists(prep::EventMarkerFile(s.dir.path())));
    QCOMPARE(prep::Markers.MarkerCount, 0);
    prep::SaveSettingsMode = 1;
  }

  void refusedFilesWriteNothing() {
    prep::test::TessinaStart s('a');
    // No end mark: the not-compatible box, then the dialog again.
    const fs::path cut = s.dir / "cut_header.wdq";
    fs::copy_file(kCodas / "cut_header.wdq", cut);
    // A header whose trailer size reaches far past the file: the window's message.
    std::string bytes;
    {
      // Reads all of basic.wdq into memory to build a damaged copy from it.
      std::ifstream in(kCodas / "basic.wdq", std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Raising this header byte makes the trailer size reach past the file. The rest of the header
    // stays intact, so the reader window opens and reports the problem itself.
    bytes[15] = 0x7F;
    const fs::path huge = s.dir / "huge.wdq";
    std::ofstream(huge, std::ios::binary) << bytes;
    // Three queued answers. cut_header.wdq draws the not-compatible box and the dialog returns,
    // huge.wdq reaches the reader window, and nullopt ends the loop as a cancelled dialog.
    prompt_->ChooseFile(cut.string(), prep::RowOfInputKind(11));
    prompt_->ChooseFile(huge.string(), prep::RowOfInputKind(11));
    prompt_->ChooseFile(std::nullopt);
    Settings(1);
    std::vector<std::string> phrases;
    // ShowExMessage is the not-compatible box; one phrase is kept per box shown.
    s.form->ShowExMessage = [&](bool, const std::string& phrase, const std::string&,
                                const shared::TExampleFiles&) { phrases.push_back(phrase); };
    bool continueEnabled = true;
    s.form->ExecDialog = [&](QDialog& d) {
      auto* w = qobject_cast<prep::TReaderWindow*>(&d);
      if (!w) return static_cast<int>(QDialog::Rejected);
      w->show();
      QTest::qWait(20);
      // Continue must be disabled for huge.wdq, so the only way out is Back (CancelBtnClick).
      continueEnabled = w->findChild<QWidget*>("OKBtn")->isEnabled();
      w->CancelBtnClick();
      w->hide();
      return w->result();
    };
    s.form->Open1Click();
    QCOMPARE(phrases, std::vector<std::string>{"a CODAS\u2122 WinDAQ\u2122 format"});
    QVERIFY(!continueEnabled);
    // The last prompt text must mention the trailer reaching past the end.
    QVERIFY(prompt_->LastText().find("reach past its end") != std::string::npos);
    // No sample file is left after either refusal.
    QVERIFY(!fs::exists(s.dir / "Temp1.tmp"));
    prep::SaveSettingsMode = 1;
  }
};

QTEST_MAIN(TstCodasWindow)
#include "tst_codas_window.moc"
