// The importer frame, the column-text dialog, the export settings dialog and
// the export commands in the running main window.
#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "analysis/core/Variable.h"
#include "analysis/interchange/ColumnText.h"
#include "analysis/interchange/ExportSettings.h"
#include "analysis/interchange/ResultsExport.h"
#include "analysis/interchange/qt/ExpSettDlg.h"
#include "analysis/interchange/qt/ImporterWindowFixture.h"
#include "analysis/interchange/qt/TXTFileDlg.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "analysis/mainwindow/qt/Screenshot.h"
#include "platform/Prompt.h"

using namespace belvaro;
namespace fs = std::filesystem;
using platform::PromptAnswer;

namespace {

using testing::RunningForm;
using testing::Shot;
using testing::WhenModal;

std::string SeriesFile(const std::string& path, int lines, const std::string& first = "") {
  std::ofstream out(path, std::ios::binary);
  if (!first.empty()) out << first << "\r\n";
  for (int k = 0; k < lines; ++k) out << (k % 2 ? "790" : "812") << "\r\n";
  return path;
}

}  // namespace

class TestInterchange : public QObject {
  Q_OBJECT

 private slots:
  // The registered provider for kind 21 runs in place of the column-text dialog: it sets offset 1
  // and RR values in ms and accepts, so the 300-line file with one header line is converted
  // without any dialog shown.
  void columnTextImportLoadsThroughTheOpenCommand() {
    RunningForm running;
    const std::string& folder = running.folder;
    auto& prompt = running.prompt;
    auto& form = running.form;
    form->resize(1000, 700);
    const std::string source = SeriesFile(folder + "/series.txt", 300, "RR (ms)");
    SetImportOptionsProvider(21, [&](const std::string&) {
      SetColumnTextOptions({1, 0, 1, ValueRRms});
      return true;
    });
    // Queues the answer of the next open dialog: this file with filter row 21 chosen.
    prompt.ChooseFile(source, 21);
    form->FileOpen();
    // The hook is replaced by an empty one as soon as FileOpen returns, so kind 21 is not scripted
    // for any later call.
    SetImportOptionsProvider(21, {});
    QVERIFY2(prompt.Messages().empty(), prompt.LastText().c_str());
    QCOMPARE(CurrentFileName, folder + "/series.RRI");
    // 300 values after the skipped header line are indexed 0 to 299.
    QCOMPARE(LastBeatIndex, 299);
    // The header line is not read as a beat: the first value is line k 0 (812), the second k 1
    // (790).
    QCOMPARE(RRIntervals[0], 812.0f);
    QCOMPARE(RRIntervals[1], 790.0f);
    QCOMPARE(InputKind, uint8_t(21));
    QVERIFY(!form->Chart1()->isHidden());
    QVERIFY(form->findChild<QProgressBar*>("ImportProgress") == nullptr);
    // The offset of the accepted options is written to the "Text Format" settings section, so it
    // survives the import.
    QCOMPARE(form->StartupState().Settings->ReadInteger("Text Format", "offset", -1), 1);
    Shot(*form, "imported-text-file");
  }

  // One FileOpen consumes the three queued answers in turn: the 10-line file is refused as too
  // short and the example box is shown once, the 40-line file reaches the provider, whose false
  // acts as Back, and the cancelled third dialog ends the loop with neither .RRI written.
  void backAndRefusalShowTheOpenDialogAgain() {
    RunningForm running;
    const std::string& folder = running.folder;
    auto& prompt = running.prompt;
    auto& form = running.form;
    std::vector<std::string> boxes;
    // Collects the box's format and first example name instead of showing it, so the test can
    // count the boxes.
    form->ShowExMessage = [&](bool, const std::string& format, const std::string&,
                              const TExampleFiles& examples) {
      boxes.push_back(format + " " + examples.A);
    };
    const std::string shortFile = SeriesFile(folder + "/short.txt", 10);
    const std::string good = SeriesFile(folder + "/good.txt", 40);
    SetImportOptionsProvider(21, [](const std::string&) { return false; });
    prompt.ChooseFile(shortFile, 21);  // refused: too short
    prompt.ChooseFile(good, 21);       // Back
    prompt.ChooseFile(std::nullopt);   // the open dialog is cancelled
    form->FileOpen();
    SetImportOptionsProvider(21, {});
    QCOMPARE(boxes, (std::vector<std::string>{"a TEXT format RRI-TEXT_example.TXT"}));
    // The dialog opened after the refusal still has row 21 chosen.
    QCOMPARE(prompt.Dialogs().size(), size_t(3));
    QCOMPARE(prompt.Dialogs()[1].filterIndex, 21);
    QVERIFY(!fs::exists(folder + "/good.RRI"));
    QVERIFY(!fs::exists(folder + "/short.RRI"));
  }

  void inputKindMenu() {
    RunningForm running;
    auto& prompt = running.prompt;
    auto& form = running.form;
    QCOMPARE(form->Command("w12")->text(),
             QString("Mortara\u2122 (H-Scribe, ver 4.0 and later) holter files (*.TXT)"));
    // The extension changes the filter built for the open dialog (checked below) but not the menu
    // caption of w20.
    ImportOptions.TextFormatExtension = "DAT";
    QCOMPARE(form->Command("w20")->text(), QString("Text files (*.TXT)"));
    // Burdick and Mini Mitter only choose the kind.
    form->Command("w3")->trigger();
    QVERIFY(form->Command("w3")->isChecked());
    // w3 only sets the kind, 4, and opens no dialog.
    QCOMPARE(InputKind, uint8_t(4));
    QVERIFY(prompt.Dialogs().empty());
    // Every other item opens the open dialog with its row chosen.
    prompt.ChooseFile(std::nullopt);
    form->Command("w20")->trigger();
    QCOMPARE(prompt.Dialogs().size(), size_t(1));
    // The dialog opens on the row that belongs to w20, 21, and that row is also saved as the
    // default format.
    QCOMPARE(prompt.Dialogs()[0].filterIndex, 21);
    QVERIFY(prompt.Dialogs()[0].filter.find("Text Files (*.DAT)|*.DAT") != std::string::npos);
    QCOMPARE(form->StartupState().Settings->ReadInteger("System", "default format", 0), 21);
  }

  void columnTextDialog() {
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    QTemporaryDir dir;
    const std::string source = SeriesFile(dir.path().toStdString() + "/rec.txt", 40, "Time;RR");
    TTXTFileDlgForm dialog;
    dialog.Fill(source, {2, 1, 1.5, ValueHeartRate});
    QCOMPARE(dialog.windowTitle(), QString::fromStdString("Text File - " + source));
    // The 41-line file is previewed cut short: 32 blocks, the last one the "... etc. ..." marker.
    QCOMPARE(dialog.Memo1->document()->blockCount(), 32);
    QCOMPARE(dialog.Memo1->document()->lastBlock().text(), QString("... etc. ..."));
    QCOMPARE(dialog.DropDownECGtxt->currentText(), QString("Column 2"));
    QCOMPARE(dialog.DropDownECGtxt->count(), 32);
    // For heart-rate values the gain edit is hidden; choosing RadioItems[2] shows it and relabels
    // the unit caption to time.
    QVERIFY(dialog.GainEdit->isHidden());
    QCOMPARE(dialog.Label12->text(), QString("HR is recorded in :"));
    dialog.RadioItems[2]->setChecked(true);
    QVERIFY(!dialog.GainEdit->isHidden());
    QCOMPARE(dialog.Label12->text(), QString("Time is recorded in :"));
    dialog.RadioItems[0]->setChecked(true);
    Shot(dialog, "txtfiledlg");

    // An invalid entry: the message, the last value back, the dialog stays.
    dialog.GainEdit->setText("0");
    // Gain 0 is refused: the message is shown, one beep, the edit gets back its last valid text
    // "1.50", and the dialog is not accepted.
    dialog.OKBtn->click();
    QCOMPARE(prompt.LastText(),
             std::string("Invalid GAIN entry!\r\n(GAIN must be in the range of 0 to 100000)"));
    QCOMPARE(prompt.Beeps(), 1);
    QCOMPARE(dialog.GainEdit->text(), QString("1.50"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // 300 is above the 0 to 255 offset range and is refused the same way.
    dialog.HeaderEdit->setText("300");
    dialog.OKBtn->click();
    QCOMPARE(prompt.LastText(),
             std::string("Invalid OFFSET entry!\r\n(OFFSET must be in the range of 0 to 255)"));
    dialog.HeaderEdit->setText("3");
    // A decimal comma is accepted and read as 2.5.
    dialog.GainEdit->setText("2,5");
    dialog.DropDownECGtxt->setCurrentIndex(0);
    dialog.OKBtn->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    TColumnTextOptions o;
    // Copies the accepted entries into the options; dropdown index 0 becomes Column 0 and
    // RadioItems[0] becomes ValueRRms.
    dialog.ApplyTo(o);
    QCOMPARE(o.Offset, 3);
    QCOMPARE(o.Gain, 2.5);
    QCOMPARE(o.Column, 0);
    QCOMPARE(o.ValueKind, int(ValueRRms));
  }

  // WhenModal scripts the next modal dialog; AskColumnTextOptions returns false on Cancel and true
  // on OK, storing the options only on OK.
  void columnTextDialogInTheImport() {
    RunningForm running;
    const std::string& folder = running.folder;
    auto& form = running.form;
    SetColumnTextOptions({0, 0, 1, ValueRRms});
    const std::string source = SeriesFile(folder + "/rec.txt", 40);
    // Back keeps the options in memory as they were.
    WhenModal([](QWidget* w) {
      static_cast<TTXTFileDlgForm*>(w)->HeaderEdit->setText("7");
      static_cast<TTXTFileDlgForm*>(w)->CancelBtn->click();
    });
    CurrentFileName = source;
    QVERIFY(AskColumnTextOptions(*form, source) == false);
    // The offset typed before Cancel ("7") is not stored.
    QCOMPARE(ColumnTextOptions().Offset, 0);
    WhenModal([](QWidget* w) {
      static_cast<TTXTFileDlgForm*>(w)->HeaderEdit->setText("2");
      static_cast<TTXTFileDlgForm*>(w)->OKBtn->click();
    });
    QVERIFY(AskColumnTextOptions(*form, source));
    QCOMPARE(ColumnTextOptions().Offset, 2);
  }

  void exportSettingsDialog() {
    ResetVariables();
    // The fifth band is disabled, so its columns are disabled in the dialog.
    BandEnabled = {true, true, true, true, false};
    NNThresholdIndex = 1;
    ExportItems[GroupFft][16] = true;  // fft VHF fm, of a disabled band
    ExportItems[GroupInfo][0] = true;
    TfrmExpSettDlg dialog;
    // With NNThresholdIndex 1 the NN captions read NN27.
    QCOMPARE(static_cast<QCheckBox*>(dialog.Control("t23"))->text(), QString("NN27 Count"));
    QCOMPARE(static_cast<QCheckBox*>(dialog.Control("t24"))->text(), QString("pNN27"));
    QCOMPARE(static_cast<QCheckBox*>(dialog.Control("t6"))->text(), QString("No. of Samples"));
    QCOMPARE(static_cast<QCheckBox*>(dialog.Control("t29"))->text(), QString("SDASD"));
    QCOMPARE(static_cast<QCheckBox*>(dialog.Control("a26"))->toolTip(),
             QString("Coefficient of Component Variance for LF"));
    QVERIFY(static_cast<QCheckBox*>(dialog.Control("t0"))->isChecked());
    // Without ENABLE everything is disabled, the states are kept.
    QVERIFY(!dialog.CheckBox8->isChecked());
    // CheckBox8 is the ENABLE box; while unchecked, every control is disabled but keeps its
    // checked state.
    QVERIFY(!dialog.Edit49->isEnabled() && !dialog.Button97->isEnabled());
    QVERIFY(!dialog.Button1->isEnabled() && !dialog.Control("t0")->isEnabled());
    QVERIFY(!dialog.Control("f17")->isEnabled());
    dialog.CheckBox8->setChecked(true);
    QVERIFY(dialog.Edit49->isEnabled() && dialog.Control("t1")->isEnabled());
    QVERIFY(dialog.Control("f16")->isEnabled() && dialog.Control("f21")->isEnabled());
    // A disabled band stays disabled in all three spectral groups.
    for (const char* name : {"l17", "a18", "f19", "f20"})
      QVERIFY(!dialog.Control(name)->isEnabled());
    // The disabled band's f17 keeps the state loaded from ExportItems[GroupFft][16], while it
    // cannot be changed.
    QVERIFY(static_cast<QCheckBox*>(dialog.Control("f17"))->isChecked());

    // Button1Click toggles: the first click selects all and turns the caption to "Clear All", the
    // second clears all, disabled f17 included.
    dialog.Button1Click();
    QCOMPARE(dialog.Button1->text(), QString("Clear All"));
    QVERIFY(static_cast<QCheckBox*>(dialog.Control("l20"))->isChecked());
    dialog.Button1Click();
    QCOMPARE(dialog.Button1->text(), QString("Select All"));
    QVERIFY(!static_cast<QCheckBox*>(dialog.Control("t0"))->isChecked());
    QVERIFY(!static_cast<QCheckBox*>(dialog.Control("f17"))->isChecked());
    static_cast<QCheckBox*>(dialog.Control("h2"))->setChecked(true);
    static_cast<QCheckBox*>(dialog.Control("a17"))->setChecked(true);
    // OK writes the boxes back into ExportItems; names are the group letter plus a one-based
    // index, so h2 is GroupHist[1] and a17 GroupAr[16].
    dialog.ButtonOKClick();
    QVERIFY(ExportItems[GroupHist][1]);
    QVERIFY(ExportItems[GroupAr][16]);
    QVERIFY(!ExportItems[GroupInfo][0]);
    RebuildExportSelectionTexts();
    // One character per item: h2 puts '1' at position 1, a17 puts '1' at position 16 of the 28 AR
    // characters.
    QCOMPARE(ExportSelectionText[GroupHist], std::string("01000000"));
    QCOMPARE(ExportSelectionText[GroupAr], std::string("0000000000000000100000000000"));
    QCOMPARE(ExportSelectionText[GroupInfo].size(), size_t(8));

    // All statistics items are set before construction, so the second dialog shows them checked
    // for the screenshot.
    ExportItems[GroupStat].fill(true);
    TfrmExpSettDlg big;
    big.CheckBox8->setChecked(true);
    big.Edit49->setText("/home/user/study/results.CSV");
    static_cast<QCheckBox*>(big.Control("t0"))->setChecked(true);
    Shot(big, "expsettdlg");
  }

  void exportSettingsCommandAndExportOnExit() {
    RunningForm running;
    const std::string& folder = running.folder;
    auto& prompt = running.prompt;
    auto& form = running.form;
    const std::string results = folder + "/study/results.csv";

    // Cancel leaves every export setting as it was.
    ExportEnabled = false;
    // Copies taken before the dialog, to prove Cancel changes none of them.
    const std::string before = ExportFileName;
    const auto selection = ExportSelectionText;
    WhenModal([](QWidget* w) {
      auto* d = static_cast<TfrmExpSettDlg*>(w);
      d->CheckBox8->setChecked(true);
      d->Edit49->setText("/elsewhere.csv");
      // ENABLE, a new file name and select-all are all made before Cancel, so all three must be
      // discarded.
      d->Button1Click();
      d->ButtonCancel->click();
    });
    form->ExportResults1Click();
    QVERIFY(!ExportEnabled);
    QCOMPARE(ExportFileName, before);
    QCOMPARE(ExportSelectionText, selection);

    // OK with a file loaded enables the export; it then runs on exit.
    const std::string source = SeriesFile(folder + "/rec.txt", 400);
    // The provider accepts without changing the options set on the next line.
    SetImportOptionsProvider(21, [](const std::string&) { return true; });
    SetColumnTextOptions({0, 0, 1, ValueRRms});
    prompt.ChooseFile(source, 21);
    form->FileOpen();
    SetImportOptionsProvider(21, {});
    // results is captured by value because the lambda runs later, inside the modal dialog.
    WhenModal([results](QWidget* w) {
      auto* d = static_cast<TfrmExpSettDlg*>(w);
      d->CheckBox8->setChecked(true);
      d->exex1->setChecked(true);
      d->Edit49->setText(QString::fromStdString(results));
      // Selecting all and then clearing all leaves only the three boxes checked next.
      d->Button1Click();  // all selected
      d->Button1Click();  // all cleared
      for (const char* name : {"t0", "t1", "t6"})
        static_cast<QCheckBox*>(d->Control(name))->setChecked(true);
      d->ButtonOK->click();
    });
    form->ExportResults1Click();
    QVERIFY(ExportEnabled && ExportOnExit);
    QCOMPARE(ExportFileName, results);
    // Once OK enables the export with a file loaded, the ExportResults2 command becomes enabled.
    QVERIFY(form->Command("ExportResults2")->isEnabled());
    QCOMPARE(ExportSelectionText[GroupInfo], std::string("11000011"));

    // Export on exit writes nothing until the form closes.
    QVERIFY(!fs::exists(results));
    // Answers the question about writing a new results file, asked during close.
    prompt.Answer(PromptAnswer::Yes);  // the new results file
    // Closing the form runs the export because exex1 set ExportOnExit.
    form->close();
    QVERIFY2(prompt.Failures().empty(), prompt.LastText().c_str());
    QFile written(QString::fromStdString(results));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Separated as the start-up chose from the locale (',' in the "C" locale).
    QByteArray row = "File,Samples,\r\nrec.RRI,400,";
    // The expected text uses whichever separator start-up stored in ExportSeparator.
    row.replace(',', ExportSeparator.c_str());
    QCOMPARE(written.readAll(), row);
  }
};

QTEST_MAIN(TestInterchange)
#include "tst_interchange.moc"
