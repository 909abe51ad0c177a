// The summary-statistics window on a real recording, launched from the main
// window.
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <fstream>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/statistics/StatSummary.h"
#include "analysis/statistics/qt/StatDlg.h"
#include "analysis/statistics/qt/StatForm.h"
#include "analysis/statistics/qt/StatWindowFixture.h"
#include "shared/Numbers.h"

using namespace belvaro;
using namespace belvaro::testing;

// QtTest runs each private slot below as one test case. Every slot except the dialog one opens its
// own TStatWindowSession, so each checks the window it launched itself.
class TestStatForm : public QObject {
  Q_OBJECT

 private slots:
  // Launches the statistics window from the main window on the session's default recording. It
  // checks the grid layout, then drives the NN threshold radio group and the decimal-places
  // command through their global side effects.
  void gridsThresholdAndDecimals() {
    TStatWindowSession s;
    s.main->Statistics1Click();
    auto* form = s.Window<TStatForm>();
    QVERIFY(form);
    QVERIFY(AnalysisDone[Analysis::Statistics]);
    QCOMPARE(form->LabelTitle->text(), QString("SUMMARY STATISTICS"));
    QCOMPARE(form->SGrid2->item(0, 0)->text(), QString("     Maximum:"));
    // The expected mean cell is built from the same global SummaryStats the form reads. It
    // therefore checks the cell's layout (three leading spaces, one decimal, the "  ms" unit), not
    // the computed mean.
    QCOMPARE(form->SGrid2->item(4, 1)->text(),
             QString::fromStdString("   " + FloatToStr1(SummaryStats.Mean[0]) + "  ms"));
    QCOMPARE(form->SGrid3->item(0, 1)->text(), QString("   100.RRI"));
    // This passes either when the shell has no such status-bar command at all, or when it has one
    // and that command is checked.
    QVERIFY(!form->Shell()->HasCommand("sbStatistics") ||
            form->Shell()->Command("SbStatistics")->isChecked());
    SaveLook(form->window(), "statform-100");

    // NN27: the engine runs again and the titles follow.
    const double nn50 = SummaryStats.NN50[0];
    // Button 1 of the group is the NN27 choice. Clicking it must store index 1 globally and
    // retitle row 7, column 3 of the all-data grid.
    form->RadioGroup1->button(1)->click();
    QCOMPARE(NNThresholdIndex, 1);
    QCOMPARE(form->SGrid2->item(7, 3)->text(), QString("     NN27 Count:"));
    QVERIFY(SummaryStats.NN50[0] > nn50);
    // The custom-value edit is enabled only while the custom button (id 2) is the checked choice.
    QVERIFY(!form->NEdit1->isEnabled());
    // Editing the custom value clears the choice and changes nothing yet.
    form->RadioGroup1->button(2)->click();
    QVERIFY(form->NEdit1->isEnabled());
    // The expected title is built from whatever the edit holds at this moment, so the test does
    // not depend on the default custom value.
    const QString custom = "     NN" + form->NEdit1->text() + " Count:";
    QCOMPARE(form->SGrid2->item(7, 3)->text(), custom);
    form->NEdit1->setText("35");
    // QLineEdit::setText emits textChanged but not textEdited, so the test emits textEdited by
    // hand to stand in for typing.
    emit form->NEdit1->textEdited("35");
    // Typing unchecks every radio button, but the grid keeps the old custom title until button 2
    // is clicked again.
    QVERIFY(form->RadioGroup1->checkedButton() == nullptr);
    QCOMPARE(form->SGrid2->item(7, 3)->text(), custom);
    form->RadioGroup1->button(2)->click();
    // The second click reruns the analysis with 35: row 8 becomes pNN35, and slot 2 of the
    // threshold table holds 35.
    QCOMPARE(form->SGrid2->item(8, 3)->text(), QString("     pNN35:"));
    QCOMPARE(NNThresholdTable[2], 35);

    // Decimal places: accepted, then cancelled.
    form->RunDecimalsDialog = [](int& basic, int& extended) {
      basic = 0;
      extended = 3;
      return true;
    };
    form->DecimalPlaces1Click();
    QCOMPARE(Decimals1, 0);
    QCOMPARE(Decimals2, 3);
    QVERIFY(form->SGrid2->item(0, 1)->text().endsWith("  ms"));
    // With zero basic decimals, the Maximum cell in ms carries no decimal point, while the
    // variance cell keeps its squared unit.
    QVERIFY(!form->SGrid2->item(0, 1)->text().contains('.'));
    QVERIFY(form->SGrid2->item(2, 4)->text().endsWith("  ms*ms"));
    // This lambda writes 7 but returns false. Decimals1 staying 0 afterwards shows that values
    // from a cancelled dialog are discarded.
    form->RunDecimalsDialog = [](int& basic, int&) {
      basic = 7;
      return false;
    };
    form->DecimalPlaces1Click();
    QCOMPARE(Decimals1, 0);
    // The scripted prompt must have recorded no failures during the whole slot.
    QVERIFY(s.prompt.Failures().empty());
  }

  // A day: segments, clock-free elapsed times and the report.
  void dayRecord() {
    // A day-long recording: segments must be available, and the cell at row 1, column 1 of the
    // segment grid must exceed 200.
    TStatWindowSession s("14046.RRI");
    s.main->Statistics1Click();
    auto* form = s.Window<TStatForm>();
    QVERIFY(form);
    QVERIFY(SegmentsAvailable);
    QVERIFY(form->SGrid1->item(1, 1)->text().toInt() > 200);
    SaveLook(form->window(), "statform-14046");
    // PrintForm1Click returns the report, and ReportText renders it to day.pdf and returns its
    // text. That text must name the recording.
    QVERIFY(ReportText(*form->PrintForm1Click(), s.TempPath("day.pdf"), "statreport-14046")
                .contains("14046.RRI"));
    QVERIFY(s.prompt.Failures().empty());
  }

  // The long-term edition: its own group leads to the time-frequency displays.
  void longTermGroup() {
    // The 'b' argument starts the session in the long-term edition that this slot exercises.
    TStatWindowSession s("100.RRI", 'b');
    s.main->Statistics1Click();
    // A QPointer becomes null once Qt deletes the form, and the final check relies on that.
    QPointer<TStatForm> form = s.Window<TStatForm>();
    QVERIFY(form);
    QVERIFY(!form->Shell()->HasButton("sbFFT"));
    QVERIFY(form->findChild<QToolButton*>("sbStat")->isChecked());
    // Triggering the long-term group's action must select sequential display kind 3 and check the
    // sbCon1 button.
    form->findChild<QAction*>("LTsbCon1")->trigger();
    QCOMPARE(SequentialDisplayKind, 3);
    QVERIFY(form->findChild<QToolButton*>("sbCon1")->isChecked());
    // Deletions queued with deleteLater run only when DeferredDelete events are processed.
    // Flushing them here lets the QPointer observe the release.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);  // released
  }

  // Extended places of 11 lie outside the accepted 0 to 10 range. accept() then leaves the dialog
  // rejected, shows "Invalid entry!" and beeps once, while (0, 10) passes because both ends are
  // inclusive.
  void decimalsDialogRefusesOutOfRange() {
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    TStatDlgForm dialog;
    QCOMPARE(dialog.windowTitle(), QString("Decimal Places"));
    dialog.SetValues(1, 11);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(prompt.LastText(), std::string("Invalid entry!"));
    QCOMPARE(prompt.Beeps(), 1);
    dialog.SetValues(0, 10);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Extended(), 10);
  }

  void textFileAndReports() {
    TStatWindowSession s;
    s.main->Statistics1Click();
    auto* form = s.Window<TStatForm>();
    QVERIFY(form);
    const QString file = s.TempPath("stats");
    // The scripted answer to the save dialog is a name without an extension. The form adds ".txt",
    // which is why the file is read at file + ".txt".
    s.prompt.ChooseFile(file.toStdString());
    form->Shell()->Command("FileSaveAsItem")->trigger();
    std::ifstream in((file + ".txt").toStdString(), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // rfind with position 0 is a prefix test. The file is read in binary mode, so the CRLF line
    // endings reach the comparison intact.
    QVERIFY(all.rfind("SUMMARY STATISTICS\r\nof 100.RRI from ", 0) == 0);
    QVERIFY(all.find("  Maximum          = ") != std::string::npos);
    QCOMPARE(s.prompt.Dialogs().back().filter, std::string("Statistics files (*.txt)|*.txt"));

    // ReportPaper 0 must give an A4 report and 1 a Letter report, each rendered and checked for
    // every section title below.
    for (int paper : {0, 1}) {
      ReportPaper = paper;
      auto report = form->PrintForm1Click();
      QCOMPARE(report->Paper(),
               paper ? platform::ReportPaperSize::Letter : platform::ReportPaperSize::A4);
      const QString text =
          ReportText(*report, s.TempPath("r.pdf"), QString("statreport-%1").arg(paper));
      for (const char* part :
           {"STATISTICS", "100.RRI", "All Data", "Segmented Data", "File Info", "RRI", "HR",
            "Maximum:", "NN50 Count:", "SDANN:", "File Name:", "RR Interval (ms)"})
        QVERIFY2(text.contains(part), part);
      // Each report must also contain a component named QRMemo11.
      QVERIFY(report->Find("QRMemo11"));
    }
    QVERIFY(s.prompt.Failures().empty());
  }

 private:
  // Formats through FloatStr with fixed arguments 0 and 1, the form the mean cell is expected to
  // take at the slot's start.
  static std::string FloatToStr1(double v) { return FloatStr(v, 0, 1); }
};

// QTEST_MAIN supplies main(), which creates the application object and runs the slots. The moc
// include provides the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestStatForm)
#include "tst_statform.moc"
