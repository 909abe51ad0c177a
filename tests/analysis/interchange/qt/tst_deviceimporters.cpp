// The Polar, Suunto, Mini Mitter and PowerLab importers in the running main
// window, and their option dialogs.
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "analysis/interchange/MiniMitter.h"
#include "analysis/interchange/PolarHRM.h"
#include "analysis/interchange/PowerLabChart.h"
#include "analysis/interchange/qt/CHTFileDlg.h"
#include "analysis/interchange/qt/ImporterWindowFixture.h"
#include "analysis/interchange/qt/MLFileDlg.h"
#include "analysis/interchange/qt/PolarSDlg.h"
#include "analysis/mainwindow/qt/Screenshot.h"

using namespace belvaro;
namespace fs = std::filesystem;
using testing::RunningForm;
using testing::Shot;
using testing::WhenModal;

namespace {

// The temporary stream flushes and closes at the end of the statement, so the file is complete
// before the path is returned.
std::string WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The file has one lap in [IntTimes] and 40 samples in [HRData] that alternate between 75 and 80.
// Read as heart rates, 75 gives 60000 / 75 = 800 ms and 80 gives 750 ms, which the Polar test
// expects.
std::string PolarFile(const std::string& path) {
  std::string text =
      "[Params]\r\nDate=20040315\r\nStartTime=10:15:30.0\r\n\r\n[IntTimes]\r\n"
      "0:00:05.0\t120\r\n\r\n[HRData]\r\n";
  for (int k = 0; k < 40; ++k) text += (k % 2 ? "80\r\n" : "75\r\n");
  return WriteFile(path, text);
}

// Five '#' header lines are followed by 40 rows of quoted time, RR and a third value. Row k == 7
// is blank, so 39 beats remain (last index 38), and the test expects one marker.
std::string MiniMitterFile(const std::string& path) {
  std::string text = "# Mini-Logger\r\n# ON time: 03/15/2004 10:15:30\r\n# a\r\n# b\r\n#----\r\n";
  for (int k = 0; k < 40; ++k)
    text += k == 7 ? std::string("\r\n")  // a timeout
                   : "\"12:00:" + std::to_string(10 + k) + "\",\"" + (k % 2 ? "790" : "812") +
                         "\",\"74\"\r\n";
  return WriteFile(path, text);
}

// Three header lines are followed by 3000 samples at 0.001 s. The second column is 812 for the
// first 812 samples and 790 afterwards; the third is 73.89 and then 75.95.
std::string ChartFile(const std::string& path) {
  std::string text = "Interval=\t0.001 s\r\nChannelTitle=\tRR\tHR\r\nRange=\t10 V\t10 V\r\n";
  for (int k = 0; k < 3000; ++k)
    text += FloatStr(k / 1000.0, 0, 3) + "\t" + (k < 812 ? "812\t73.89" : "790\t75.95") + "\r\n";
  return WriteFile(path, text);
}

// Chooses `source` of `kind` in the open command, acts on the dialog, and
// cancels the open dialog should it come again.
void OpenWith(RunningForm& running, const std::string& source, int kind,
              std::function<void(QWidget*)> act) {
  // Two answers are queued: the source, then a cancel for any later open dialog, so a Back ends
  // FileOpen instead of waiting.
  running.prompt.ChooseFile(source, kind);
  running.prompt.ChooseFile(std::nullopt);
  // The act must be armed before FileOpen, because FileOpen blocks in the modal loop. The
  // zero-delay timer fires inside that loop.
  if (act) WhenModal(act);
  running.form->FileOpen();
}

}  // namespace

class TestDeviceImporters : public QObject {
  Q_OBJECT

 private slots:
  // The dialog is checked alone first. It is then driven through the open command, once with Back
  // and once with Continue.
  void polarDialog() {
    RunningForm running;
    const std::string source = PolarFile(running.folder + "/ride.hrm");
    // The stored format is 0 but Fill is given 1, and the radio group shows the value passed to
    // Fill.
    SetPolarDataFormat(0);
    TPolarSDlgForm dialog;
    dialog.Fill(source, 1);
    QCOMPARE(dialog.windowTitle(), QString("Polar Compatible Files"));
    // The memo holds 12 lines, from "[HRData]" down to a closing "... etc. ...".
    QCOMPARE(dialog.Memo1->document()->blockCount(), 12);
    QCOMPARE(dialog.Memo1->document()->firstBlock().text(), QString("[HRData]"));
    QCOMPARE(dialog.Memo1->document()->lastBlock().text(), QString("... etc. ..."));
    QCOMPARE(dialog.RadioGroup1Index(), 1);
    QCOMPARE(dialog.RadioItems->button(0)->text(), QString(" RR Intervals  (ms)"));
    Shot(dialog, "polarsdlg");

    // Back: nothing written, the option as it was.
    OpenWith(running, source, 18, [](QWidget* w) {
      auto* d = static_cast<TPolarSDlgForm*>(w);
      d->RadioItems->button(1)->setChecked(true);
      d->CancelBtn->click();
    });
    QVERIFY(!fs::exists(running.folder + "/ride.RRI"));
    QCOMPARE(PolarDataFormat(), 0);
    // Continue with heart rates: the file loads with its lap marker.
    OpenWith(running, source, 18, [](QWidget* w) {
      auto* d = static_cast<TPolarSDlgForm*>(w);
      d->RadioItems->button(1)->setChecked(true);
      d->OKBtn->click();
    });
    QVERIFY2(running.prompt.Messages().empty(), running.prompt.LastText().c_str());
    QCOMPARE(CurrentFileName, running.folder + "/ride.RRI");
    // The preference slot reads the same value that Continue stored.
    QCOMPARE(Slot(Common::Import::PolarDataFormat), 1);
    // 40 samples give a last index of 39.
    QCOMPARE(LastBeatIndex, 39);
    QCOMPARE(RRIntervals[0], 800.0f);
    QCOMPARE(RRIntervals[1], 750.0f);
    QVERIFY(HasHeaderLine);
    QCOMPARE(HeaderTimeText, std::string("10:15:30"));
    QCOMPARE(MarkerCount, 1);
    Shot(*running.form, "imported-polar-file");
  }

  // A file of heart-rate samples taken every 5 s (858 samples over 71
  // minutes, laps up to 4286.3 s) holds no beats: read as heart rates per
  // beat it gave 858 beats over 377 s with every lap past the end. It is
  // refused before its options are asked, whichever reading is set, with
  // no advice to try the other reading, and nothing is written.
  void polarHeartRateSamplesAreRefusedInBothReadings() {
    // Each reading gets its own RunningForm, so no state from the first pass reaches the second.
    for (int format : {0, 1}) {
      RunningForm running;
      std::string text =
          "[Params]\r\nVersion=106\r\nDate=20030413\r\nStartTime=9:16:56.0\r\n"
          "Length=1:11:26.3\r\nInterval=5\r\n\r\n[IntTimes]\r\n0:15:47.7\t136\r\n"
          "1:11:26.3\t140\r\n\r\n[HRData]\r\n";
      for (int k = 0; k < 858; ++k) text += k % 2 ? "137\r\n" : "136\r\n";
      const std::string source = WriteFile(running.folder + "/s610.hrm", text);
      SetPolarDataFormat(format);
      bool dialogShown = false;
      // This timer polls every 20 ms. If the options dialog ever appears, it is recorded and
      // cancelled, so the test fails instead of waiting in the modal loop.
      QTimer backOut;
      QObject::connect(&backOut, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<TPolarSDlgForm*>(QApplication::activeModalWidget())) {
          dialogShown = true;
          d->CancelBtn->click();
        }
      });
      backOut.start(20);
      // A null act means WhenModal is not armed.
      OpenWith(running, source, 18, nullptr);
      backOut.stop();
      QVERIFY(!dialogShown);
      QCOMPARE(int(running.prompt.Messages().size()), 1);
      const auto& refusal = running.prompt.Messages()[0];
      QCOMPARE(int(refusal.kind), int(platform::PromptKind::Error));
      QVERIFY2(refusal.text.find("heart-rate samples taken every 5 s (Interval=5), not beats") !=
                   std::string::npos,
               refusal.text.c_str());
      QVERIFY2(refusal.text.find("Heart Rate") == std::string::npos, refusal.text.c_str());
      QVERIFY(!fs::exists(running.folder + "/s610.RRI"));
      QVERIFY(!fs::exists(running.folder + "/s610.ema"));
      // The current file name is still the source path, not a .RRI beside it.
      QCOMPARE(CurrentFileName, source);
      QCOMPARE(PolarDataFormat(), format);
    }
  }

  // The fourth of the 30 values is 3500. The import ends with last index 28, one beat fewer than
  // the values, and "12:05:09 AM" is shown as "0:05:09".
  void suuntoThroughTheOpenCommand() {
    RunningForm running;
    std::string text = "[HEADER]\r\nSTARTTIME=3/15/2004 12:05:09 AM\r\n[DATA]\r\n";
    for (int k = 0; k < 30; ++k) text += k == 3 ? "3500\r\n" : "812\r\n";
    const std::string source = WriteFile(running.folder + "/run.sdf", text);
    // An empty function arms nothing, because no dialog is expected.
    OpenWith(running, source, 20, {});
    QVERIFY2(running.prompt.Messages().empty(), running.prompt.LastText().c_str());
    QCOMPARE(CurrentFileName, running.folder + "/run.RRI");
    QCOMPARE(LastBeatIndex, 28);
    QCOMPARE(HeaderTimeText, std::string("0:05:09"));
  }

  void miniMitterDialog() {
    RunningForm running;
    const std::string source = MiniMitterFile(running.folder + "/night.hr_");
    // The head is read from the file and passed to Fill together with the options {0, 0}.
    const TMiniMitterHead head = ReadMiniMitterHead(source);
    TMLFileDlgForm dialog;
    dialog.Fill(source, head, {0, 0});
    QCOMPARE(dialog.windowTitle(), QString::fromStdString("Mini-Logger Data File - " + source));
    // The offset edit shows 5, the number of '#' header lines.
    QCOMPARE(dialog.HeaderEdit->text(), QString("5"));
    QCOMPARE(dialog.DropDownECGtxt->count(), 8);
    QCOMPARE(dialog.DropDownECGtxt->currentText(), QString("Column 3"));
    QCOMPARE(dialog.Label12->text(), QString("RRI's are recorded in :"));
    // The memo holds the five header lines, 20 data lines and one more line.
    QCOMPARE(dialog.Memo1->document()->blockCount(), 5 + 20 + 1);
    Shot(dialog, "mlfiledlg");
    // 1001 is past the 0 to 1000 range. OK shows the message, puts 5 back and leaves the dialog
    // unaccepted.
    dialog.HeaderEdit->setText("1001");
    dialog.OKBtn->click();
    QCOMPARE(running.prompt.LastText(),
             std::string("Invalid OFFSET entry!\r\n(OFFSET must be in the range of 0 to 1000)"));
    QCOMPARE(dialog.HeaderEdit->text(), QString("5"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // The messages are counted now so the later import can be shown to add none.
    const size_t shown = running.prompt.Messages().size();
    SetMiniMitterOptions({0, 0});
    // Back leaves the stored options at {0, 0}.
    OpenWith(running, source, 12,
             [](QWidget* w) { static_cast<TMLFileDlgForm*>(w)->CancelBtn->click(); });
    QVERIFY(!fs::exists(running.folder + "/night.RRI"));
    QCOMPARE(MiniMitterOptions().Offset, 0);
    QCOMPARE(MiniMitterOptions().Column, 0);
    // Choosing dropdown index 1 and pressing OK stores 1 as "RRI column" under "Mini-Logger
    // Format".
    OpenWith(running, source, 12, [](QWidget* w) {
      auto* d = static_cast<TMLFileDlgForm*>(w);
      d->DropDownECGtxt->setCurrentIndex(1);
      d->OKBtn->click();
    });
    QVERIFY2(running.prompt.Messages().size() == shown, running.prompt.LastText().c_str());
    QCOMPARE(CurrentFileName, running.folder + "/night.RRI");
    // 39 beats give last index 38, and the one marker goes with the blank row.
    QCOMPARE(LastBeatIndex, 38);
    QCOMPARE(MarkerCount, 1);
    QCOMPARE(
        running.form->StartupState().Settings->ReadInteger("Mini-Logger Format", "RRI column", -1),
        1);
  }

  // The Chart dialog is filled from the file's head, then driven through its radio items and the
  // gain check, then through the open command.
  void chartDialog() {
    RunningForm running;
    const std::string source = ChartFile(running.folder + "/lab.txt");
    TCHTFileDlgForm dialog;
    dialog.Fill(source, ReadChartHead(source), {0, 1, 1, 0});
    QCOMPARE(dialog.windowTitle(), QString("PowerLab\u2122 Chart file - lab.txt"));
    // Data from line 4: the reference line is line 5, the offset 3.
    QCOMPARE(dialog.HeaderEdit->text(), QString("3"));
    QCOMPARE(dialog.DropDownECGtxt->count(), 16);
    QCOMPARE(dialog.DropDownECGtxt->currentText(), QString("Column 2"));
    QCOMPARE(dialog.Memo1->document()->blockCount(), 32);
    QVERIFY(!dialog.GainEdit->isHidden());
    QCOMPARE(dialog.Label12->text(), QString("RRI's are recorded in :"));
    // Radio item 1 hides the gain edit and its label and changes the caption to "HR is recorded in
    // :".
    dialog.RadioItems->button(1)->setChecked(true);
    QVERIFY(dialog.GainEdit->isHidden() && dialog.Label2->isHidden());
    QCOMPARE(dialog.Label12->text(), QString("HR is recorded in :"));
    dialog.RadioItems->button(0)->setChecked(true);
    Shot(dialog, "chtfiledlg");
    // A gain of 0 is refused with a message, and the edit goes back to "1.00".
    dialog.GainEdit->setText("0");
    dialog.OKBtn->click();
    QCOMPARE(running.prompt.LastText(),
             std::string("Invalid GAIN entry!\r\n(GAIN must be in the range of 0 to 100000)"));
    QCOMPARE(dialog.GainEdit->text(), QString("1.00"));
    // The decimal comma is accepted, and ApplyTo reads "0,5" as 0.5.
    dialog.GainEdit->setText("0,5");
    dialog.OKBtn->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    TChartOptions o;
    dialog.ApplyTo(o);
    QCOMPARE(o.Gain, 0.5);
    QCOMPARE(o.Offset, 3);

    const size_t shown = running.prompt.Messages().size();
    // The stored options are reset so the dialog in the open command starts from known values.
    SetChartOptions({0, 1, 1, 0});
    OpenWith(running, source, 19,
             [](QWidget* w) { static_cast<TCHTFileDlgForm*>(w)->CancelBtn->click(); });
    QVERIFY(!fs::exists(running.folder + "/lab.RRI"));
    QCOMPARE(ChartOptions().ValueKind, 0);
    // Radio item 1 with dropdown index 2 gives two beats (last index 1) whose RR values equal
    // 60000 divided by the heart rates of the file's third column.
    OpenWith(running, source, 19, [](QWidget* w) {
      auto* d = static_cast<TCHTFileDlgForm*>(w);
      d->RadioItems->button(1)->setChecked(true);
      d->DropDownECGtxt->setCurrentIndex(2);
      d->OKBtn->click();
    });
    QVERIFY2(running.prompt.Messages().size() == shown, running.prompt.LastText().c_str());
    QCOMPARE(CurrentFileName, running.folder + "/lab.RRI");
    QCOMPARE(LastBeatIndex, 1);
    // A tolerance is used because the expected values are float divisions.
    QVERIFY(std::fabs(RRIntervals[0] - 60000 / 73.89f) < 0.01f);
    QVERIFY(std::fabs(RRIntervals[1] - 60000 / 75.95f) < 0.01f);
    // The radio item chosen on OK is stored as "ECG format".
    QCOMPARE(running.form->StartupState().Settings->ReadInteger("Chart Format", "ECG format", -1),
             1);
  }
};

QTEST_MAIN(TestDeviceImporters)
#include "tst_deviceimporters.moc"
