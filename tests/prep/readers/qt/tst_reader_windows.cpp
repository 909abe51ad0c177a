// The reader windows through the main window's open command: an EDF file
// written by EDFlib from a real ECG, an AcqKnowledge file and an MIT record
// go through the dialog, the reader window and the detection run; rejected
// files and "Back" show the dialog again.

#include <edflib.h>
#include <qcustomplot.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <deque>
#include <fstream>

#include "platform/Prompt.h"
#include "platform/qt/FileDialogDriver.h"
#include "platform/qt/MarkerDlg.h"
#include "platform/qt/QtPrompt.h"
#include "prep/core/InputKinds.h"
#include "prep/core/RRIOutput.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/readers/AcqFormat.h"
#include "prep/readers/EdfTestFiles.h"
#include "prep/readers/MitReader.h"
#include "prep/readers/MitScoring.h"
#include "prep/readers/qt/ReaderWindow.h"
#include "prep/readers/qt/RegisterReaders.h"

namespace fs = std::filesystem;

namespace {

// Set at build time. Each test that needs a file from it skips when that file is missing instead
// of failing.
const fs::path kShared = fs::path(SHARED_DATA_DIR);
const QString kShots = "/tmp/i22";
// The screenshot folder that two tests pass to DriveWindows in place of kShots.
const QString kOwnShots = "/tmp/i37b";

// The messages of `kind` that hold `part`.
int CountMessages(const platform::ScriptedPrompt& prompt, platform::PromptKind kind,
                  const std::string& part) {
  // Counts the messages that are of `kind` and hold `part` anywhere in their text. Returning a
  // count lets a test require exactly one warning rather than at least one.
  int n = 0;
  for (const auto& m : prompt.Messages())
    n += m.kind == kind && m.text.find(part) != std::string::npos ? 1 : 0;
  return n;
}

// An EDF+ file of signal 1 of an MIT record, written by EDFlib: the digital
// values as they are, the physical range of the record's ADC gain (200 per mV).
bool WriteEdfFromMit(const fs::path& header, const fs::path& target) {
  // Opens the record and streams signal 1 into samples, truncating each value to int. If either
  // step fails, the function returns false before any file is written.
  prep::TMitReader mit;
  std::string error;
  std::int64_t total = 0;
  std::vector<int> samples;
  if (!mit.Open(header, error) ||
      !mit.StreamChannel(
          1, total, [&](double v) { samples.push_back(static_cast<int>(v)); }, error))
    return false;
  const auto& rec = mit.Record();
  const int rate = static_cast<int>(rec.header.samplingFrequency);
  // Whole seconds only. For example, 650000 samples at 360 Hz give 1805 records, and the last 200
  // samples are left out.
  const int records = static_cast<int>(samples.size()) / rate;
  // Digital -2048 to 2047 at 200 per mV gives the physical range -10.24 to 10.235 mV, so each
  // digital value passes through unchanged.
  return prep::test::WriteWithEdflib(
      target,
      {{rate, -10.24, 10.235, -2048, 2047, "MLII",
        [&samples](long long i) { return samples[static_cast<std::size_t>(i)]; }, "mV"}},
      records);
}

// The scripted prompt with the real open dialog: each dialog gets the next
// (row, file) as a user's choice in it, and is cancelled when none is left.
class RealOpenDialogPrompt : public platform::ScriptedPrompt {
 public:
  // What the user does in one open dialog: the row of the kind list to pick and the file to
  // choose.
  struct Choice {
    int row;
    QString file;
  };
  std::deque<Choice> choices;
  // Counts every OpenFileName call, including the last one, which is cancelled. A test that leaves
  // the reader with "Back" therefore sees 2 for a single choice.
  int shown = 0;

  std::optional<std::string> OpenFileName(const std::string& caption, const std::string& folder,
                                          const std::string& filter, int* filterIndex) override {
    ++shown;
    if (choices.empty()) {
      // No choice is left, so the next dialog is set up to be cancelled.
      platform::test::ChooseInFileDialog(0, {});
    } else {
      // The callback sizes and shoots the dialog while it is open, before the choice is made.
      platform::test::ChooseInFileDialog(choices.front().row, choices.front().file, nullptr,
                                         [](QFileDialog& d) {
                                           d.resize(760, 460);
                                           QTest::qWait(20);
                                           prep::test::Shot(d, kShots, "open_dialog_mit_row.png");
                                         });
      // Removed only after the helper has been set up, so each dialog takes the next choice in
      // order.
      choices.pop_front();
    }
    // ChooseInFileDialog is called before the dialog exists. It acts once this real Qt prompt
    // opens the dialog, and the result is whatever that dialog returns.
    return platform::QtPrompt().OpenFileName(caption, folder, filter, filterIndex);
  }
};

// An AcqKnowledge recording with ten event markers; its ECG is channel 2.
const fs::path kAcqWithMarkers = kShared / "acq/physio-3.8.1.acq";

// The recording copied into the work folder as physio.acq, with the reader
// set to its ECG channel at `gain` and to the delete-source choice given.
fs::path CopyAcqWithMarkers(const prep::test::TessinaStart& s, double gain, int deleteSource) {
  // The copy lies in the test's work folder, so whatever the delete-source choice does touches
  // only the copy and never the shared recording.
  const fs::path acq = s.dir / "physio.acq";
  fs::copy_file(kAcqWithMarkers, acq);
  auto& f = prep::Format(prep::FormatSection::AcqKnowledge);
  f.ECGChannel = 2;
  f.ECGGain = gain;
  f.DeleteSource = deleteSource;
  return acq;
}

// Reads the last 8 bytes of the file as four 16-bit words in host byte order. If the file is
// missing or shorter than 8 bytes, the seek or read fails and the four words stay 0.
std::vector<std::int16_t> Trailer(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(-8, std::ios::end);
  std::vector<std::int16_t> w(4);
  in.read(reinterpret_cast<char*>(w.data()), 8);
  return w;
}

}  // namespace

class TstReaderWindows : public QObject {
  Q_OBJECT

  prep::test::PromptScope prompts_;
  // Set anew by init() for each test. openDialogRowChoosesTheReader swaps in its own prompt with a
  // ScopedPrompt instead.
  platform::ScriptedPrompt* prompt_ = nullptr;

  // Runs the reader window as a user would: shown, looked at, then the
  // action of `act` ("Continue", "Back" or anything done in between). The
  // file information's first grid, when shown, lands in `infoRows` as
  // "title=value".
  static void DriveWindows(prep::test::TessinaStart& s, const QString& shot,
                           const std::function<void(prep::TReaderWindow&)>& act,
                           QStringList* infoRows = nullptr, const QString& folder = kShots) {
    // A reader window runs `act` and returns its own result. A file-information form, shown by
    // ButtonFIClick, has its grid copied and is accepted. Any other dialog is rejected. The info
    // screenshot is taken even when `shot` is empty, under the name "_info.png".
    s.form->ExecDialog = [shot, act, infoRows, folder](QDialog& d) {
      if (auto* w = qobject_cast<prep::TReaderWindow*>(&d)) {
        w->resize(1000, 560);
        w->show();
        QTest::qWait(20);
        if (!shot.isEmpty()) prep::test::Shot(*w, folder, shot + ".png");
        act(*w);
        const int result = w->result();
        w->hide();
        return result;
      }
      if (auto* info = qobject_cast<prep::TReaderInfoForm*>(&d)) {
        info->show();
        QTest::qWait(20);
        prep::test::Shot(*info, folder, shot + "_info.png");
        auto* grid = info->findChild<QTableWidget*>("StringGrid1");
        // The loop stops at once when infoRows or the grid is null. Only columns 0 and 1 of each
        // row are read.
        for (int r = 0; infoRows && grid && r < grid->rowCount(); ++r)
          *infoRows << grid->item(r, 0)->text() + "=" + grid->item(r, 1)->text();
        info->hide();
        return static_cast<int>(QDialog::Accepted);
      }
      return static_cast<int>(QDialog::Rejected);
    };
  }

 private slots:
  void initTestCase() { prep::RegisterReaders(); }
  void init() { prompt_ = prompts_.Begin(); }
  void cleanup() {
    const std::string failure = prompts_.End();
    QVERIFY2(failure.empty(), failure.c_str());
  }

  void defaultInputFormatMenuOpensTheDialogAtItsRow() {
    prep::test::TessinaStart s('g');
    // Each row must have a menu command under its menuName. The name is passed with its size, so
    // it need not end in a null character.
    for (int row = 1; row <= prep::InputKindCount; ++row)
      QVERIFY(s.form->Command(QString::fromUtf8(
          prep::InputKindRows()[static_cast<std::size_t>(row - 1)].menuName.data(),
          static_cast<int>(
              prep::InputKindRows()[static_cast<std::size_t>(row - 1)].menuName.size()))));
    // The menu command opens the dialog once, and this queued choice cancels it.
    prompt_->ChooseFile(std::nullopt);
    // The menu item both makes MIT the default kind and opens the dialog at that kind's row. The
    // checks below cover both effects, including the kind written into the settings file.
    s.form->Command("w11")->trigger();  // MIT
    QCOMPARE(prep::InputFormat, 12);
    QVERIFY(s.form->Command("w11")->isChecked());
    QVERIFY(!s.form->Command("w5")->isChecked());
    QCOMPARE(s.form->SettingsIni().ReadInteger("General", "default format", 0), 12);
    QCOMPARE(prompt_->Dialogs().size(), std::size_t(1));
    QCOMPARE(prompt_->Dialogs()[0].filterIndex, 16);
    QCOMPARE(QString::fromStdString(prompt_->Dialogs()[0].filter),
             QString::fromStdString(prep::OpenDialogFilter(
                 prep::ECGFileExtension, prep::Format(prep::FormatSection::Text).TextExtension)));
    prep::SaveSettingsMode = 1;
  }

  void rejectedFileAndBackShowTheDialogAgain() {
    prep::test::TessinaStart s('a');
    std::ofstream(s.dir / "junk.EDF") << "this is not a recording";
    std::vector<std::string> boxes;
    // Each box is recorded as its phrase and the example file it names for 'a', joined by "|".
    // Only the EDF rejection is expected to produce one.
    s.form->ShowExMessage = [&boxes](bool, const std::string& phrase, const std::string&,
                                     const shared::TExampleFiles& ex) {
      boxes.push_back(phrase + "|" + ex.For('a'));
    };
    // A rejected EDF file, then an MIT record left with "Back", then Cancel.
    prompt_->ChooseFile((s.dir / "junk.EDF").string(), 13);
    // The MIT step runs only when the shared record is present. The dialog count below is 3 with
    // it and 2 without: one dialog for each queued choice.
    const bool mit = fs::exists(kShared / "mitdb/100.hea");
    if (mit) prompt_->ChooseFile((kShared / "mitdb/100.hea").string(), 16);
    prompt_->ChooseFile(std::nullopt);
    // The gain set here must still be 4 after the run, although the window edits it to 77 before
    // "Back".
    prep::Format(prep::FormatSection::MIT).ECGGain = 4;
    DriveWindows(s, "", [](prep::TReaderWindow& w) {
      prep::Format(prep::FormatSection::MIT).ECGGain = 77;  // an edit "Back" undoes
      QVERIFY(w.DataReady());
      w.CancelBtnClick();
    });
    s.form->Open1Click();
    QCOMPARE(boxes.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(boxes[0]),
             QString("an European Data Format (EDF/EDF+)|ECG-EDF_example.edf"));
    QCOMPARE(prompt_->Dialogs().size(), std::size_t(mit ? 3 : 2));
    QCOMPARE(prep::Format(prep::FormatSection::MIT).ECGGain, 4.0);
    // Nothing was converted, so no sample file exists.
    QVERIFY(!fs::exists(s.dir / "Temp1.tmp"));
    prep::SaveSettingsMode = 1;
  }

  // The kind follows the row chosen in the real open dialog, not the default
  // kind the dialog opened at: the MIT row and a header file give the MIT
  // reader, without a word about AcqKnowledge.
  void openDialogRowChoosesTheReader() {
    if (!fs::exists(kShared / "mitdb/100.hea")) QSKIP("shared data missing: mitdb/100");
    // Uses Qt's own file dialog, so its row list and file field are widgets the test can drive.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    prep::test::TessinaStart s('g');
    s.form->show();
    // The dialog opens at this default kind. The row chosen in the dialog must override it.
    prep::InputFormat = 8;  // AcqKnowledge, the first row
    const fs::path folder = s.dir / "records";
    fs::create_directories(folder);
    for (const char* f : {"100.hea", "100.dat"}) fs::copy_file(kShared / "mitdb" / f, folder / f);
    // The dialog for the default kind starts in this folder, where 100.hea has been copied.
    prep::Format(prep::FormatSection::AcqKnowledge).SourceDirectory = folder.string();
    RealOpenDialogPrompt dialogs;
    // While scope lives, dialogs is the prompt in use. Its messages are therefore the ones checked
    // below.
    platform::ScopedPrompt scope(dialogs);
    dialogs.choices.push_back(
        {prep::RowOfInputKind(12), QString::fromStdString((folder / "100.hea").string())});
    std::vector<std::string> boxes;
    s.form->ShowExMessage = [&boxes](bool, const std::string& phrase, const std::string&,
                                     const shared::TExampleFiles&) { boxes.push_back(phrase); };
    QString reader;
    DriveWindows(s, "open_dialog_gives_mit_reader", [&reader](prep::TReaderWindow& w) {
      reader = w.windowTitle();
      w.CancelBtnClick();  // "Back": the dialog again, then Cancel
    });
    s.form->Open1Click();
    QCOMPARE(reader, QString("MIT Format - 100.hea"));
    QCOMPARE(prep::InputFormat, 12);
    QVERIFY(boxes.empty());
    // One dialog for the choice, and one cancelled dialog after "Back" brings the dialog back.
    QCOMPARE(dialogs.shown, 2);
    QVERIFY(dialogs.Messages().empty());
    prep::SaveSettingsMode = 1;
  }

  void edfWrittenByEdflibRunsToTheRRSeries() {
    if (!fs::exists(kShared / "mitdb/100.hea")) QSKIP("shared data missing: mitdb/100");
    prep::test::TessinaStart s('g');
    s.form->show();
    const fs::path edf = s.dir / "rec100.edf";
    // The EDF file is written from the MIT record, so detection can be scored against that
    // record's beat annotations.
    QVERIFY(WriteEdfFromMit(kShared / "mitdb/100.hea", edf));
    prompt_->ChooseFile(edf.string(), 13);
    prep::Format(prep::FormatSection::Europe).ECGGain = 4;
    prep::Format(prep::FormatSection::Europe).ECGChannel = 0;  // shows channel 1
    prep::Format(prep::FormatSection::Europe).DeleteSource = 1;
    DriveWindows(s, "edf_reader", [](prep::TReaderWindow& w) {
      QCOMPARE(w.windowTitle(), QString("European Data Format - rec100.edf"));
      QCOMPARE(w.SelectedChannel(), 1);
      QCOMPARE(w.findChild<QLabel*>("LabelCN")->text(), QString("MLII"));
      QCOMPARE(w.findChild<QLabel*>("LabelSR")->text(), QString("360 Hz"));
      QCOMPARE(w.Chart()->graph(1)->dataCount(), 2000);  // every second of 4000
      // One step up and one step down return to the same channel, and that channel is saved as 1
      // below even though 0 was set before.
      w.SpinButton2UpClick();
      w.SpinButton2DownClick();
      w.ButtonFIClick();
      w.OKBtnClick();
    });
    s.form->Open1Click();
    QCOMPARE(prep::InputFormat, 4);
    QVERIFY(prep::StartTimeKnown);
    QCOMPARE(QString::fromStdString(prep::RecordingStartTime), QString("8:15:00"));
    // The four trailing words of the sample file, compared in full.
    QCOMPARE(Trailer(s.dir / "Temp1.tmp"), (std::vector<std::int16_t>{360, 360, 11, 111}));
    QCOMPARE(s.form->SettingsIni().ReadInteger("Europe", "ECG channel", 0), 1);
    std::vector<double> ref, det;
    // Reference beats in seconds: each annotation's sample number divided by 360 Hz. For example,
    // sample 370 lies at about 1.028 s.
    for (auto t : prep::test::ReadBeatAnnotations(kShared / "mitdb/100.atr"))
      ref.push_back(t / 360.0);
    for (int i = 0; i < prep::BeatCount; ++i) det.push_back(prep::BeatTimes[i]);
    // Detected and reference beats are matched within 0.150 s. Both sensitivity and positive
    // predictivity must then exceed 99 %.
    const auto score = prep::test::ScoreBeats(ref, det, 0.150, 0);
    qInfo("EDF of record 100 through the reader: %d beats, Se %.2f %%, +P %.2f %%", prep::BeatCount,
          score.Se(), score.PP());
    QVERIFY(score.Se() > 99.0);
    QVERIFY(score.PP() > 99.0);
    QVERIFY(fs::exists(edf));  // "No" keeps the source
    prep::SaveSettingsMode = 1;
    prep::AutosaveRRIMode = 1;
  }

  void commandLineEDFWithALowRateWarnsAndConverts() {
    prep::test::TestFolder files;
    // The path holds a space and reaches the program as two command-line arguments, "…/slow" and
    // "rec.EDF", which start-up must take as one file.
    const fs::path edf = files / "slow rec.EDF";
    // One signal at 50 Hz for 120 records, a sine of 8000 digital units within the full 16-bit
    // range.
    QVERIFY(prep::test::WriteWithEdflib(
        edf,
        {{50, -1000, 1000, -32768, 32767, "ECG",
          [](long long i) { return static_cast<int>(8000 * std::sin(i * 0.3)); }}},
        120));
    prep::test::TessinaStart s('g', {(files / "slow").string(), "rec.EDF"});
    QCOMPARE(prep::InputFormat, 4);
    // The command-line file is pending. FormActivate opens it, after which this is false, so a
    // later activation does not open it again.
    QVERIFY(s.form->OpenFromCommandLine());
    prep::Format(prep::FormatSection::Europe).DeleteSource = 1;
    DriveWindows(s, "", [](prep::TReaderWindow& w) {
      QCOMPARE(w.findChild<QLabel*>("LabelSR")->text(), QString("50 Hz"));
      w.OKBtnClick();
    });
    s.form->FormActivate();
    QVERIFY(!s.form->OpenFromCommandLine());
    QVERIFY(prompt_->Dialogs().empty());  // no open dialog for the command-line file
    bool warned = false;
    // The warning must match word for word and may stand anywhere among the messages.
    for (const auto& m : prompt_->Messages())
      warned = warned || m.text == "Sampling rate is TOO LOW for the HRV Analysis!";
    QVERIFY(warned);
    QCOMPARE(Trailer(s.dir / "Temp1.tmp"), (std::vector<std::int16_t>{50, 50, 11, 111}));
    prep::SaveSettingsMode = 1;
    prep::AutosaveRRIMode = 1;
  }

  void acqWithMarkersRunsToTheRRSeries() {
    if (!fs::exists(kAcqWithMarkers)) QSKIP("shared data missing: acq");
    prep::test::TessinaStart s('g');
    s.form->show();
    const fs::path acq = CopyAcqWithMarkers(s, 1, 2);  // ask, and keep it
    prompt_->ChooseFile(acq.string(), 1);
    // The answer goes to the delete question that DeleteSource 2 asks, so physio.acq must still
    // exist afterwards.
    prompt_->Answer(platform::PromptAnswer::No);
    DriveWindows(s, "acq_reader", [](prep::TReaderWindow& w) {
      QCOMPARE(w.findChild<QLabel*>("LabelCL")->text(), QString("EKG - ERS100C"));
      QCOMPARE(w.findChild<QLabel*>("LabelSR")->text(), QString("1000 Hz"));
      QCOMPARE(w.findChild<QLabel*>("LabelNC")->text(), QString("4"));
      w.SpinButton1UpClick();
      w.SpinButton1DownClick();
      w.ButtonFIClick();
      w.OKBtnClick();
    });
    s.form->Open1Click();
    QCOMPARE(prompt_->Messages().back().text,
             std::string("Do you really want to delete physio.acq?"));
    QVERIFY(fs::exists(acq));
    QCOMPARE(Trailer(s.dir / "Temp1.tmp"), (std::vector<std::int16_t>{1000, 1000, 11, 111}));
    // The markers come from the recording: ten of them, with the label and time of the second one
    // checked.
    QCOMPARE(prep::Markers.MarkerCount, 10);
    QCOMPARE(QString::fromStdString(prep::Markers.MarkerLabels[1]), QString("Breathe In"));
    QCOMPARE(prep::Markers.MarkerTimes[1], 4.309);
    qInfo("AcqKnowledge EKG through the reader: %d beats in %.0f s", prep::BeatCount,
          61893 / 1000.0);
    // A loose range for about 62 s of ECG, which only catches a detection that failed or doubled.
    QVERIFY(prep::BeatCount > 40 && prep::BeatCount < 150);
    prep::SaveSettingsMode = 1;
    prep::AutosaveRRIMode = 1;
  }

  // After a real opening of a recording with markers the marker bar stands
  // above the RR chart at its full height, and its buttons take clicks where
  // they are drawn: the marker list, Zoom and Unzoom.
  void markerBarAfterOpeningARecordingWithMarkers() {
    if (!fs::exists(kAcqWithMarkers)) QSKIP("shared data missing: acq");
    prep::test::TessinaStart s('g');
    s.form->show();
    prep::ShowMarkers = true;
    // DeleteSource 1 does not ask, so the loop below can open the same copy twice.
    const fs::path acq = CopyAcqWithMarkers(s, 3, 1);
    // Twice: a second opening must show the bar again after hiding it.
    for (int pass = 0; pass < 2; ++pass) {
      prompt_->ChooseFile(acq.string(), 1);
      DriveWindows(s, "", [](prep::TReaderWindow& w) { w.OKBtnClick(); });
      s.form->Open1Click();
      QCOMPARE(prep::Markers.MarkerCount, 10);
    }
    QWidget* bar = s.form->Control("SpeedBarMar");
    QWidget* chart = s.form->Chart1();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->height(), 24);
    QVERIFY(bar->width() > 300);
    // The bar lies above the chart, not over it.
    QVERIFY(bar->geometry().bottom() < chart->geometry().top());
    QTest::qWait(20);
    prep::test::Shot(*s.form, kShots, "marker_bar_after_open.png");

    // What lies under the middle of each button is that button.
    auto clickWhereDrawn = [&](const char* name) {
      QWidget* button = s.form->Control(name);
      QWidget* client = bar->parentWidget();
      const QPoint centre = button->mapTo(client, button->rect().center());
      QWidget* hit = client->childAt(centre);
      if (hit != button) return false;
      QTest::mouseClick(hit, Qt::LeftButton);
      return true;
    };
    QStringList listed;
    // Keeps the marker dialog's list as lines and accepts every dialog. The list must hold the ten
    // markers.
    s.form->ExecDialog = [&listed](QDialog& d) {
      if (auto* m = qobject_cast<platform::TMarkerDlgForm*>(&d))
        listed = m->List()->toPlainText().split('\n');
      return static_cast<int>(QDialog::Accepted);
    };
    QVERIFY(clickWhereDrawn("SpeedButton3"));
    QCOMPARE(listed.size(), 10);
    QVERIFY(listed[1].contains("Breathe In"));

    QVERIFY(clickWhereDrawn("SpeedButtonZoom"));
    QCOMPARE(QString::fromStdString(prompt_->LastText()),
             QString("You can zoom by drawing a rectangle around\r\nthe RRI Chart area you want "
                     "to see in detail."));
    // Narrows the axis first, so Unzoom has something to undo.
    s.form->Chart1()->xAxis->setRange(10, 20);
    QVERIFY(clickWhereDrawn("SpeedButtonUnzoom"));
    // After Unzoom the axis starts at 0 and reaches past 60 s, the length of this recording.
    QCOMPARE(s.form->Chart1()->xAxis->range().lower, 0.0);
    QVERIFY(s.form->Chart1()->xAxis->range().upper > 60);
    prep::SaveSettingsMode = 1;
    prep::AutosaveRRIMode = 1;
  }

  // A record cut to 3,000 bytes yields no RR interval: the run says so, and
  // neither Save, Save As, the repository, the hand-over to the analysis
  // program nor the exit replaces the finished 100.rri with an empty series.
  void emptyDetectionNeverReplacesFinishedWork() {
    if (!fs::exists(kShared / "mitdb/100.hea")) QSKIP("shared data missing: mitdb/100");
    prep::test::TessinaStart s('g');
    s.form->show();
    const fs::path cut = s.dir / "cut";
    fs::create_directories(cut);
    fs::copy_file(kShared / "mitdb/100.hea", cut / "100.hea");
    {
      // Only the first 3000 bytes of the signal file are kept, too short for two beats.
      std::ifstream in(kShared / "mitdb/100.dat", std::ios::binary);
      std::string bytes(3000, '\0');
      in.read(bytes.data(), 3000);
      std::ofstream(cut / "100.dat", std::ios::binary) << bytes;
    }
    // With the RR path no longer tied to the ECG path, the series of 100.hea goes to RRFolder as
    // 100.rri, the file written just below.
    prep::RRIPathIsECGPath = false;
    prep::RRFolder = (s.dir / "RRIsamples").string();
    const fs::path work = s.dir / "RRIsamples" / "100.rri";
    // Finished work already on disk. Every way out below must leave these bytes unchanged.
    const std::string finished = "812.50\t812.50\r\n1602.50\t790.00\r\n2400.00\t797.50\r\n";
    std::ofstream(work, std::ios::binary) << finished;
    // Reads the whole file as bytes, for an exact comparison at the end.
    auto workBytes = [&work] {
      std::ifstream in(work, std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(in)), {});
    };

    prompt_->ChooseFile((cut / "100.hea").string(), prep::RowOfInputKind(12));
    prep::Format(prep::FormatSection::MIT).ECGGain = 4;
    prep::Format(prep::FormatSection::MIT).DeleteSource = 1;
    DriveWindows(s, "", [](prep::TReaderWindow& w) { w.OKBtnClick(); });
    s.form->Open1Click();
    QCOMPARE(QString::fromStdString(prep::RRIFileName), QString::fromStdString(work.string()));
    QVERIFY(!prep::CurrentSeriesHasRRIntervals());
    QTest::qWait(20);
    prep::test::Shot(*s.form, kShots, "empty_run_main_window.png");
    const std::string told = prep::TooFewBeatsMessage("100.hea");
    const auto& shown = prompt_->Messages();
    // The box begins with it; what the detector made of the signal follows.
    const auto it = std::find_if(shown.begin(), shown.end(),
                                 [&told](const auto& m) { return m.text.rfind(told, 0) == 0; });
    QVERIFY2(it != shown.end(), "no word that the run found fewer than 2 beats");
    QVERIFY(it->beepsBefore > 0);
    QVERIFY2(it->text.find("No beats were found") != std::string::npos, it->text.c_str());
    const std::string box = it->text;

    // Each way out refuses with its message; none asks about replacing.
    const std::size_t dialogs = prompt_->Dialogs().size();
    QVERIFY(!s.form->FileSave());
    QCOMPARE(prompt_->LastText(), std::string(prep::EmptyRRSeriesMessage));
    s.form->FileSaveAs();
    QCOMPARE(prompt_->LastText(), std::string(prep::EmptyRRSeriesMessage));
    QCOMPARE(prompt_->Dialogs().size(), dialogs);
    s.form->Save1Click();
    QCOMPARE(prompt_->LastText(), std::string(prep::EmptyRRSeriesMessage));
    QVERIFY(!fs::exists(s.dir / "Repository" / "100.rpr"));
    prep::test::WriteStandInProgram(s, "belvaro");
    bool started = false;
    // Records any start of a program. The launch must refuse before this is reached.
    s.form->StartProgram = [&started](const std::string&, const std::vector<std::string>&) {
      return started = true;
    };
    s.form->SpeedButton4Click();
    QCOMPARE(prompt_->LastText(), std::string(prep::EmptyRRSeriesLaunchMessage));
    QVERIFY(!started);
    prep::SaveSettingsMode = 1;
    // Exit now tries to save, so closing must refuse as well.
    prep::AutosaveRRIMode = 0;  // saves at exit
    s.form->close();
    QCOMPARE(prompt_->LastText(), std::string(prep::EmptyRRSeriesMessage));
    QCOMPARE(workBytes(), finished);
    for (const auto& m : prompt_->Messages())
      QVERIFY2(m.text.find("already exists") == std::string::npos, m.text.c_str());

    // How the user sees the first message.
    QTimer::singleShot(0, [] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        prep::test::Shot(*box, kShots, "zero_beat_message.png");
        QMetaObject::invokeMethod(box, "accept");
      }
    });
    platform::QtPrompt().Message(platform::PromptKind::Warning, box);
    prep::AutosaveRRIMode = 1;
  }

  void mitRecord100RunsToAnRRIFile() {
    if (!fs::exists(kShared / "mitdb/100.hea")) QSKIP("shared data missing: mitdb/100");
    prep::test::TessinaStart s('g');
    s.form->show();
    // Row 16 with a header file gives the MIT reader.
    prompt_->ChooseFile((kShared / "mitdb/100.hea").string(), 16);
    prep::Format(prep::FormatSection::MIT).ECGGain = 4;
    prep::Format(prep::FormatSection::MIT).DeleteSource = 1;
    prep::RRIPathIsECGPath = false;
    prep::RRFolder = (s.dir / "RRIsamples").string();
    DriveWindows(s, "mit_reader", [](prep::TReaderWindow& w) {
      QCOMPARE(w.windowTitle(), QString("MIT Format - 100.hea"));
      QCOMPARE(w.findChild<QLabel*>("LabelCN")->text(), QString("MLII"));
      w.ButtonFIClick();
      w.OKBtnClick();
    });
    s.form->Open1Click();
    QCOMPARE(QString::fromStdString(prep::RRIFileName),
             QString::fromStdString((s.dir / "RRIsamples" / "100.rri").string()));
    // Writes the series so its lines can be counted against the 2273 annotations; a difference of
    // up to 24 lines is allowed.
    s.form->FileSave();
    std::ifstream rri(prep::RRIFileName);
    int lines = 0;
    for (std::string l; std::getline(rri, l);) ++lines;
    qInfo(
        "MIT record 100 through the reader: %d beats loaded, RRI file of %d lines (annotations "
        "2273)",
        prep::BeatCount, lines);
    QVERIFY(std::abs(lines - 2273) < 25);
    // DeleteSource 1 left the shared record in place.
    QVERIFY(fs::exists(kShared / "mitdb/100.dat"));
    prep::SaveSettingsMode = 1;
    prep::AutosaveRRIMode = 1;
  }
  void bigEndianAcqIsRefusedForItsByteOrder() {
    if (!fs::exists(kShared / "acq/r35_test.acq")) QSKIP("shared data missing: acq/r35_test.acq");
    prep::test::TessinaStart s('g');
    std::vector<std::string> boxes;
    s.form->ShowExMessage = [&boxes](bool, const std::string& phrase, const std::string&,
                                     const shared::TExampleFiles&) { boxes.push_back(phrase); };
    // The file, then a cancel for the dialog that comes back after the refusal. That makes the two
    // dialogs counted below.
    prompt_->ChooseFile((kShared / "acq/r35_test.acq").string(), 1);
    prompt_->ChooseFile(std::nullopt);
    s.form->Open1Click();
    // The kind follows the row chosen, even though the file was refused.
    QCOMPARE(prep::InputFormat, 8);
    // No box with the advice to export an older version; what is wrong instead.
    QVERIFY(boxes.empty());
    QCOMPARE(prompt_->Messages().size(), std::size_t(1));
    QCOMPARE(int(prompt_->Messages()[0].kind), int(platform::PromptKind::Information));
    QCOMPARE(prompt_->Messages()[0].text, std::string(prep::AcqBigEndianMessage));
    QCOMPARE(prompt_->Dialogs().size(), std::size_t(2));
    prep::SaveSettingsMode = 1;
  }

  void edfAnnotationSignalIsPassedOverByTheChannelChoice() {
    if (!fs::exists(kShared / "edf/test_generator.edf")) QSKIP("shared data missing: edf");
    prep::test::TessinaStart s('g');
    s.form->show();
    prompt_->ChooseFile((kShared / "edf/test_generator.edf").string(), 13);
    prompt_->ChooseFile(std::nullopt);
    // Starts on a signal the channel choice must skip. The window shows channel 1 instead.
    prep::Format(prep::FormatSection::Europe).ECGChannel = 12;  // the annotation signal
    std::vector<int> shown;
    QStringList infoRows;
    QString labelAtOne;
    DriveWindows(
        s, "edf_annotations",
        [&](prep::TReaderWindow& w) {
          shown.push_back(w.SelectedChannel());
          w.SpinButton1DownClick();
          shown.push_back(w.SelectedChannel());
          w.SpinButton1UpClick();
          shown.push_back(w.SelectedChannel());
          // Eleven steps up from channel 1 go round the eleven ECG channels and back to 1.
          for (int i = 0; i < 11; ++i) w.SpinButton1UpClick();
          shown.push_back(w.SelectedChannel());
          labelAtOne = w.findChild<QLabel*>("LabelCN")->text();
          w.ButtonFIClick();
          w.CancelBtnClick();
        },
        &infoRows, kOwnShots);
    s.form->Open1Click();
    // Shown as channel 1; down wraps to 11, never to 12; eleven steps up come round to 1.
    QCOMPARE(shown, (std::vector<int>{1, 11, 1, 1}));
    QCOMPARE(labelAtOne, QString("squarewave"));
    // On failure, all rows are printed joined by "; ".
    QVERIFY2(infoRows.contains("Annotation signals=channel 12 (not converted)"),
             qPrintable(infoRows.join("; ")));
    prep::SaveSettingsMode = 1;
  }

  void cutMitRecordWarnsWithWhatWasConverted() {
    if (!fs::exists(kShared / "mitdb/100.hea")) QSKIP("shared data missing: mitdb/100");
    prep::test::TessinaStart s('g');
    s.form->show();
    // A copy of the record whose signal file holds 333333 of its 650000 frames.
    fs::copy_file(kShared / "mitdb/100.hea", s.dir / "100.hea");
    fs::copy_file(kShared / "mitdb/100.dat", s.dir / "100.dat");
    // 999999 bytes hold 333333 frames of 3 bytes. At 360 Hz that is 925.925 s, against 1805.556 s
    // for the declared 650000 frames, the two lengths in the warning below.
    fs::resize_file(s.dir / "100.dat", 999999);
    prompt_->ChooseFile((s.dir / "100.hea").string(), 16);
    prep::Format(prep::FormatSection::MIT).ECGGain = 4;
    prep::Format(prep::FormatSection::MIT).DeleteSource = 1;
    DriveWindows(s, "", [](prep::TReaderWindow& w) { w.OKBtnClick(); });
    s.form->Open1Click();
    // Each warning must appear exactly once.
    QCOMPARE(CountMessages(*prompt_, platform::PromptKind::Warning,
                           "it holds 333333 samples per signal, the header declares 650000"),
             1);
    QCOMPARE(CountMessages(*prompt_, platform::PromptKind::Warning,
                           "lasts 00 : 15 : 25.925 of the 00 : 30 : 05.556 declared"),
             1);
    // The part that is there is converted and detected.
    QVERIFY(prep::BeatCount > 1100 && prep::BeatCount < 1200);
    prep::SaveSettingsMode = 1;
    prep::AutosaveRRIMode = 1;
  }

  // At the default gain the QRS of this channel is too small for the
  // detector's fixed thresholds: the run warns and names the Rescale value.
  void acqAtLowAmplitudeWarnsWithTheRescale() {
    if (!fs::exists(kAcqWithMarkers)) QSKIP("shared data missing: acq");
    prep::test::TessinaStart s('g');
    s.form->show();
    const fs::path acq = CopyAcqWithMarkers(s, 1, 1);
    prompt_->ChooseFile(acq.string(), 1);
    auto& f = prep::Format(prep::FormatSection::AcqKnowledge);
    // Filtering on, with the band of 0.5 to 40 Hz set below.
    f.Filter = true;
    // The standard detector with the band-pass of 0.5 to 40 Hz.
    prep::StandardDetector = prep::DefaultStandardDetector(false);
    prep::StandardDetector.lowCutoff = 0.5;
    prep::StandardDetector.highCutoff = 40;
    DriveWindows(s, "", [](prep::TReaderWindow& w) { w.OKBtnClick(); });
    s.form->Open1Click();
    QVERIFY(prep::FilterEnabled);
    QVERIFY2(prep::BeatCount < 20, qPrintable(QString::number(prep::BeatCount)));
    QCOMPARE(prompt_->Messages().size(), std::size_t(1));
    const std::string warning = prompt_->Messages()[0].text;
    QCOMPARE(int(prompt_->Messages()[0].kind), int(platform::PromptKind::Warning));
    // find(...) == 0: the warning must begin with the count and the length.
    QVERIFY2(warning.find("Fewer beats were found than one per 3 s: 12 beats in 61.9 s") == 0,
             warning.c_str());
    QVERIFY2(
        warning.find("Open the recording again with Rescale 3.23 (now 1)") != std::string::npos,
        warning.c_str());
    prep::test::Shot(*s.form, kOwnShots, "acq_low_amplitude_editor.png");

    // The box as the program shows it, over the editor view.
    if (std::getenv("BELVARO_SCREENSHOT_DIR")) {
      platform::QtPrompt shown;
      // Fires 100 ms after the box's loop starts. It shoots the warning and accepts it, so Message
      // returns.
      QTimer::singleShot(100, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          prep::test::Shot(*box, kOwnShots, "acq_low_amplitude_warning.png");
          box->accept();
        }
      });
      shown.Message(platform::PromptKind::Warning, warning);
    }

    // The Rescale it names brings the beats.
    prompt_->ChooseFile(acq.string(), 1);
    f.ECGGain = 3.23;
    s.form->Open1Click();
    QCOMPARE(prompt_->Messages().size(), std::size_t(1));
    qInfo("physio-3.8.1.acq channel 2, filtered: 12 beats at Rescale 1, %d at 3.23",
          prep::BeatCount + 1);
    QVERIFY(prep::BeatCount > 55 && prep::BeatCount < 72);
    prep::SaveSettingsMode = 1;
    prep::AutosaveRRIMode = 1;
  }
};

QTEST_MAIN(TstReaderWindows)
#include "tst_reader_windows.moc"
