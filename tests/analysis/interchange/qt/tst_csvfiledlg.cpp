// The column dialog of the spreadsheet CSV, Nexfin and Finometer importers,
// alone and inside the open command.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "analysis/core/Variable.h"
#include "analysis/interchange/CsvColumns.h"
#include "analysis/interchange/qt/CSVFileDlg.h"
#include "analysis/interchange/qt/ImporterWindowFixture.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "analysis/mainwindow/qt/Screenshot.h"
#include "platform/Prompt.h"

using namespace belvaro;
namespace fs = std::filesystem;

namespace {

using testing::RunningForm;
using testing::Shot;

// A spreadsheet file: two title lines, a header row and `rows` beats in four
// quoted columns (beat, time, RR, heart rate).
std::string SpreadsheetFile(const std::string& path, int rows) {
  // Binary mode keeps the "\r\n" endings exactly as written, so the file has CRLF line ends on
  // every platform the test runs on.
  std::ofstream out(path, std::ios::binary);
  out << "\"RR series\"\r\n\"Subject\",\"rest\"\r\n\"Beat\",\"Time (ms)\",\"RR (ms)\",\"HR "
         "(bpm)\"\r\n";
  // t sums the RR values into a running time: row 1 gets rr 812 and t 812, row 2 gets rr 790 and t
  // 1602. The last column is 60000 / rr, for example 60000 / 812 ≈ 73.89.
  double t = 0;
  for (int k = 0; k < rows; ++k) {
    // Even k gives 812 and odd k gives 790, so an import reads its first two intervals as 812 and
    // then 790.
    const int rr = k % 2 ? 790 : 812;
    t += rr;
    out << "\"" << k + 1 << "\",\"" << t << "\",\"" << rr << "\",\"" << 60000.0 / rr << "\"\r\n";
  }
  // The path is returned so a caller can write the file and keep its name in one expression.
  return path;
}

// A semicolon-separated header line is followed by rows of time, two pressures, IBI written with a
// decimal comma, and a marker column. Only k == 3 fills the marker, with "cuff". Counting the
// header as row 1, that marker lands on preview row 5.
std::string FinometerFile(const std::string& path, int rows) {
  std::ofstream out(path, std::ios::binary);
  out << "Time;Sys;Dia;IBI;Marker\r\n";
  for (int k = 0; k < rows; ++k)
    out << "09:05:" << (10 + k % 50) << ".500;121;79;0,812;" << (k == 3 ? "cuff" : "") << "\r\n";
  return path;
}

// The colour tests compare only the colour of the cell's background brush.
QColor Background(QTableWidgetItem* item) { return item->background().color(); }

// These are the colours the assertions below expect: kGrey for skipped rows, kGreen for the data
// column, kBlue for the marker column and kPlain for every other preview cell.
const QColor kGrey(0xDB, 0xDB, 0xDB), kGreen(0xC0, 0xDC, 0xC0), kBlue(0xA6, 0xCA, 0xF0),
    kPlain(0xFF, 0xFF, 0xE1);

// Answers the column dialog each time it is shown, with the acts in order.
class DialogScript : public QObject {
 public:
  using Act = std::function<void(TCSVFileDlgForm&)>;
  // The script holds only a reference to the dialog, so the dialog must outlive it.
  DialogScript(TCSVFileDlgForm& dialog, std::vector<Act> acts)
      : dialog_(dialog), acts_(std::move(acts)) {
    dialog_.installEventFilter(this);
  }
  // The filter is removed so that a dialog the form keeps after this script is gone no longer
  // reports its events to it.
  ~DialogScript() override { dialog_.removeEventFilter(this); }
  // Every Show event is counted, including shows past the last act, so a test can check how many
  // times the dialog appeared.
  size_t Shown() const { return shown_; }

 protected:
  // The index is taken before the increment, so the first show runs acts_[0]. A zero-delay timer
  // defers the act until the dialog is shown and its event loop runs. A show with no matching act
  // does nothing. Returning false lets the dialog handle the event as usual.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      const size_t k = shown_++;
      // Passing this as the context object drops a queued act if the script is destroyed before
      // the timer fires.
      QTimer::singleShot(0, this, [this, k] {
        if (k < acts_.size()) acts_[k](dialog_);
      });
    }
    return false;
  }

 private:
  TCSVFileDlgForm& dialog_;
  std::vector<Act> acts_;
  size_t shown_ = 0;
};

}  // namespace

class TestCsvFileDlg : public QObject {
  Q_OBJECT

 private slots:
  // The dialog is filled straight from a 40-beat file. The test checks the grid and its colours,
  // drives the spin buttons and radio items, and reads the result back through ApplyTo.
  void spreadsheetPreviewSpinsAndColours() {
    QTemporaryDir dir;
    const std::string source = SpreadsheetFile(dir.path().toStdString() + "/beats.csv", 40);
    TCSVFileDlgForm dialog;
    TCsvColumnOptions o;
    // Column 3 holds RR, and an offset of 3 skips the two title lines and the header row.
    o.Column = 3;
    o.Offset = 3;
    o.Gain = 1;
    dialog.Fill(SpreadsheetCsvKind, source, o);
    QCOMPARE(dialog.windowTitle(), QString::fromStdString("MS-Excel\u2122 CSV file - " + source));
    // Four columns, 25 rows, captions and row numbers in the fixed headers.
    QCOMPARE(dialog.SGrid1->columnCount(), 4);
    // The file has 43 lines, but the preview holds only 25 rows, and the last of them reads "...
    // etc. ...".
    QCOMPARE(dialog.SGrid1->rowCount(), 25);
    QCOMPARE(dialog.SGrid1->horizontalHeaderItem(2)->text(), QString("Column 3"));
    QCOMPARE(dialog.SGrid1->verticalHeaderItem(6)->text(), QString("7"));
    // PreviewCell counts rows and columns from 1: (1, 1) is the first title line without its
    // quotes, and (4, 3) is the first beat's RR.
    QCOMPARE(dialog.PreviewCell(1, 1)->text(), QString("RR series"));
    QCOMPARE(dialog.PreviewCell(4, 3)->text(), QString("812"));
    QCOMPARE(dialog.PreviewCell(25, 2)->text(), QString("... etc. ..."));
    QCOMPARE(dialog.SGrid2->rowCount(), 4);
    // SGrid2 has one row per file column, so row 1 is the caption of column 2.
    QCOMPARE(dialog.SGrid2->item(1, 0)->text(), QString("Col 2 = "));
    QCOMPARE(dialog.LabelEcg->text(), QString("3"));
    QCOMPARE(dialog.FnpEditCh->text(), QString("3"));
    QCOMPARE(dialog.Label8->text(), QString("RRI"));
    QVERIFY(dialog.CBmar->isHidden());
    QVERIFY(dialog.Panel2->isHidden());
    // Skipped rows grey, the data column money green below them.
    QCOMPARE(Background(dialog.PreviewCell(3, 1)), kGrey);
    QCOMPARE(Background(dialog.PreviewCell(3, 3)), kGrey);
    QCOMPARE(Background(dialog.PreviewCell(4, 3)), kGreen);
    QCOMPARE(Background(dialog.PreviewCell(25, 3)), kGreen);
    QCOMPARE(Background(dialog.PreviewCell(4, 2)), kPlain);
    QCOMPARE(Background(dialog.SGrid2->item(2, 0)), kGreen);
    QCOMPARE(Background(dialog.SGrid2->item(1, 0)), QColor(Qt::white));
    Shot(dialog, "csvfiledlg-spreadsheet");

    // The data column wraps from 4 to 1 and back.
    dialog.SpinButton2->Up->click();
    QCOMPARE(dialog.LabelEcg->text(), QString("4"));
    // Going Up from 4 wraps to 1, and the green colour moves to column 1 in both grids.
    dialog.SpinButton2->Up->click();
    QCOMPARE(dialog.LabelEcg->text(), QString("1"));
    QCOMPARE(Background(dialog.PreviewCell(10, 1)), kGreen);
    QCOMPARE(Background(dialog.PreviewCell(10, 3)), kPlain);
    QCOMPARE(Background(dialog.SGrid2->item(0, 0)), kGreen);
    dialog.SpinButton2->Down->click();
    QCOMPARE(dialog.LabelEcg->text(), QString("4"));
    // The offset stops at 0 and 21; at most 20 rows are grey.
    for (int k = 0; k < 5; ++k) dialog.SpinButton1->Down->click();
    QCOMPARE(dialog.FnpEditCh->text(), QString("0"));
    QCOMPARE(Background(dialog.PreviewCell(1, 4)), kGreen);
    // Thirty Up clicks stop at 21. Only rows 1 to 20 are grey, and the data column is green from
    // row 21.
    for (int k = 0; k < 30; ++k) dialog.SpinButton1->Up->click();
    QCOMPARE(dialog.FnpEditCh->text(), QString("21"));
    QCOMPARE(Background(dialog.PreviewCell(20, 2)), kGrey);
    QCOMPARE(Background(dialog.PreviewCell(21, 2)), kPlain);
    QCOMPARE(Background(dialog.PreviewCell(21, 4)), kGreen);
    // The grid is scrolled down for the screenshot and back up again, so later checks see the grid
    // as it was.
    dialog.SGrid1->scrollToBottom();
    Shot(dialog, "csvfiledlg-offset21");
    dialog.SGrid1->scrollToTop();

    // Heart rate: no gain, the kind's name in bold.
    dialog.RadioItems[1]->setChecked(true);
    QVERIFY(dialog.GainEdit->isHidden());
    QVERIFY(dialog.Label3->isHidden());
    QCOMPARE(dialog.Label8->text(), QString("HR"));
    Shot(dialog, "csvfiledlg-heartrate");
    dialog.RadioItems[2]->setChecked(true);
    QCOMPARE(dialog.Label8->text(), QString("Running Time"));
    QVERIFY(!dialog.GainEdit->isHidden());

    // Accepting and then calling ApplyTo copies the dialog's final column, offset and kind into o:
    // 4, 21 and running time.
    dialog.OKBtn->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    dialog.ApplyTo(o);
    QCOMPARE(o.Column, 4);
    QCOMPARE(o.Offset, 21);
    QCOMPARE(o.ValueKind, int(ValueRunningTime));
  }

  // Marker controls appear only when ShowMarkers is set. The preview shows the file's "0,812" as
  // "0.812".
  void finometerMarkerControls() {
    QTemporaryDir dir;
    const std::string source = FinometerFile(dir.path().toStdString() + "/rec.OUT", 30);
    // The window title takes this extension: "Finometer™ OUT file".
    ImportOptions.FinometerExtension = "OUT";
    TCSVFileDlgForm dialog;
    TCsvColumnOptions o;
    o.Column = 4;
    o.Offset = 1;
    o.Gain = 1000;
    o.MarkerColumn = 5;
    o.ShowMarkers = true;
    dialog.Fill(FinometerKind, source, o);
    // Unlike the spreadsheet title, this title has only the bare file name, not the full path.
    QCOMPARE(dialog.windowTitle(), QString("Finometer\u2122 OUT file - rec.OUT"));
    QCOMPARE(dialog.PreviewCell(2, 4)->text(), QString("0.812"));
    QCOMPARE(dialog.PreviewCell(5, 5)->text(), QString("cuff"));
    QVERIFY(dialog.CBmar->isChecked());
    QVERIFY(!dialog.CBmar->isHidden());
    QVERIFY(!dialog.Panel2->isHidden());
    QCOMPARE(dialog.LabelMar->text(), QString("5"));
    // Marker column 5 is blue and data column 4 is green. With an offset of 1, row 1 stays grey
    // even in the marker column.
    QCOMPARE(Background(dialog.PreviewCell(2, 5)), kBlue);
    QCOMPARE(Background(dialog.PreviewCell(2, 4)), kGreen);
    QCOMPARE(Background(dialog.PreviewCell(1, 5)), kGrey);
    QCOMPARE(Background(dialog.SGrid2->item(4, 0)), kBlue);
    Shot(dialog, "csvfiledlg-finometer");
    // Going Up from 5 wraps the marker column to 1, and the blue colour follows it.
    dialog.SpinButton3->Up->click();
    QCOMPARE(dialog.LabelMar->text(), QString("1"));
    QCOMPARE(Background(dialog.PreviewCell(2, 1)), kBlue);
    // Markers off: the marker controls and colour go.
    dialog.CBmar->click();
    QVERIFY(dialog.Panel2->isHidden());
    QVERIFY(dialog.Label6->isHidden());
    QVERIFY(dialog.SpinButton3->isHidden());
    QCOMPARE(Background(dialog.PreviewCell(2, 1)), kPlain);
    dialog.ApplyTo(o);
    QVERIFY(!o.ShowMarkers);
    QCOMPARE(o.MarkerColumn, 1);
  }

  void backWritesNothingAndAFailedProbeShowsTheEnteredValues() {
    RunningForm running;
    auto& prompt = running.prompt;
    const std::string source = SpreadsheetFile(running.folder + "/beats.csv", 60);
    TCsvColumnOptions o;
    o.Column = 1;
    o.Offset = 0;
    o.Gain = 1;
    // These in-memory options seed the dialog with column 1 and offset 0.
    SetCsvColumnOptions(SpreadsheetCsvKind, o);
    auto& dialog = ImportDialog<TCSVFileDlgForm>(*running.form);
    std::vector<std::string> seen;
    // Each act answers one show in order. The third show comes from the failed probe, without
    // another pass through the open dialog.
    DialogScript script(dialog,
                        {// Back: nothing written, the open dialog again.
                         [](TCSVFileDlgForm& d) { d.CancelBtn->click(); },
                         // Beat numbers read as heart rates: below 20, the probe fails.
                         [](TCSVFileDlgForm& d) {
                           // The offset becomes 1 while the data column stays at 1, which holds
                           // the beat numbers 1, 2, and so on.
                           d.SpinButton1->Up->click();
                           d.RadioItems[1]->setChecked(true);
                           d.OKBtn->click();
                         },
                         // Shown again with what was entered; then Back.
                         [&seen](TCSVFileDlgForm& d) {
                           // The offset, column and kind label are captured to show that the
                           // dialog reappeared with what was entered.
                           seen = {d.FnpEditCh->text().toStdString(),
                                   d.LabelEcg->text().toStdString(),
                                   d.Label8->text().toStdString()};
                           Shot(d, "csvfiledlg-again");
                           d.CancelBtn->click();
                         }});
    // The value is read before the run, with "none" when the key is absent, so any write during
    // the run would show as a difference.
    const std::string storedOffset =
        running.form->StartupState().Settings->ReadString("CSV Format", "offset", "none");
    // The open dialog appears three times. The first two answers pick the source again; the last
    // one cancels, which ends FileOpen.
    prompt.ChooseFile(source, SpreadsheetCsvKind);
    prompt.ChooseFile(source, SpreadsheetCsvKind);
    prompt.ChooseFile(std::nullopt);
    running.form->FileOpen();
    // The script saw three shows. No .RRI file was written, and the last prompt message is the
    // probe's refusal.
    QCOMPARE(script.Shown(), size_t(3));
    QVERIFY(!fs::exists(running.folder + "/beats.RRI"));
    QCOMPARE(prompt.Dialogs().size(), size_t(3));
    QCOMPARE(prompt.LastText(),
             std::string("The selected file either is not an MS-Excel\u2122 compatible file\r\n or "
                         "the parameters were set incorrectly."));
    QCOMPARE(seen, (std::vector<std::string>{"1", "1", "HR"}));
    // The entered values stay in memory; the settings file has none of them.
    QCOMPARE(CsvColumnOptions(SpreadsheetCsvKind).Offset, 1);
    QCOMPARE(running.form->StartupState().Settings->ReadString("CSV Format", "offset", "none"),
             storedOffset);
  }

  // A 300-beat file goes through the whole open command, and the test checks the loaded beats and
  // the stored column.
  void spreadsheetImportLoadsThroughTheOpenCommand() {
    RunningForm running;
    auto& prompt = running.prompt;
    const std::string source = SpreadsheetFile(running.folder + "/beats.csv", 300);
    auto& dialog = ImportDialog<TCSVFileDlgForm>(*running.form);
    // The Up clicks step the column, which wraps, and the offset until both read 3, starting from
    // whatever the dialog shows.
    DialogScript script(dialog, {[](TCSVFileDlgForm& d) {
                          // RR in column 3 after the three title lines.
                          while (d.LabelEcg->text() != "3") d.SpinButton2->Up->click();
                          while (d.FnpEditCh->text() != "3") d.SpinButton1->Up->click();
                          d.RadioItems[0]->setChecked(true);
                          d.GainEdit->setText("1");
                          d.OKBtn->click();
                        }});
    prompt.ChooseFile(source, SpreadsheetCsvKind);
    running.form->FileOpen();
    // If a message appeared, QVERIFY2 prints its text on failure.
    QVERIFY2(prompt.Messages().empty(), prompt.LastText().c_str());
    // The import writes beats.RRI beside the source and makes it the current file.
    QCOMPARE(CurrentFileName, running.folder + "/beats.RRI");
    // With 300 beats the last zero-based index is 299.
    QCOMPARE(LastBeatIndex, 299);
    QCOMPARE(RRIntervals[0], 812.0f);
    QCOMPARE(RRIntervals[1], 790.0f);
    // Accepting stored the chosen column under "CSV Format".
    QCOMPARE(running.form->StartupState().Settings->ReadInteger("CSV Format", "RRI column", 0), 3);
  }
};

// QTEST_MAIN supplies main(), which creates the application object and runs every private slot as
// a test.
QTEST_MAIN(TestCsvFileDlg)
#include "tst_csvfiledlg.moc"
