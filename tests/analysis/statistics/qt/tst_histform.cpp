// The histogram window on real recordings, launched from the main window.
#include <qcustomplot.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <fstream>

#include "analysis/core/OpenFile.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/statistics/qt/BarDlg.h"
#include "analysis/statistics/qt/HistForm.h"
#include "analysis/statistics/qt/StatWindowFixture.h"

using namespace belvaro;
using namespace belvaro::testing;

// Each slot opens its own main window and reads the histogram's outcome both from the form's
// widgets and from program-wide variables such as AnalysisDone, HistClassCount, HistClassInterval
// and the Slot(...) entries, so later checks depend on the steps before them within the same slot.
class TestHistForm : public QObject {
  Q_OBJECT

 private slots:
  void classesViewsAndQuantity_data() {
    QTest::addColumn<QString>("sample");
    QTest::newRow("30 min") << "100.RRI";
    QTest::newRow("24 h") << "14046.RRI";
  }

  void classesViewsAndQuantity() {
    QFETCH(QString, sample);
    // The temporary Latin-1 bytes last until the end of this statement, which is long enough
    // because the session turns the name into a path inside its constructor.
    TStatWindowSession s(sample.toLatin1().constData());
    // Launching through the main window's handler makes the THistForm a child of the main window,
    // which is how Window<THistForm>() finds it with findChild.
    s.main->Histogram1Click();
    auto* form = s.Window<THistForm>();
    QVERIFY(form);
    QVERIFY(AnalysisDone[Analysis::Histogram]);
    const auto& r = form->Result();
    QVERIFY(r.Computed);
    QCOMPARE(HistClassInterval[1], 7.8125);  // the shipped class width
    // Series1 has one data point per class; Series2 is expected to hold 200 points on both
    // recordings.
    QCOMPARE(form->Series1->dataCount(), HistClassCount);
    QCOMPARE(form->Series2->dataCount(), 200);
    QCOMPARE(form->LabelFreq->text(), QString("7.8125"));
    // The table has one row per class plus two more: row 0 holds the headers ("Quantity" in column
    // 1) and the last row starts with "No. of Bars=".
    QCOMPARE(form->SGrid1->rowCount(), HistClassCount + 2);
    QCOMPARE(form->SGrid1->item(HistClassCount + 1, 0)->text(), QString("No. of Bars="));
    QCOMPARE(form->SGrid1->item(0, 1)->text(), QString("Quantity"));
    // The value axis spans the whole record's resampled range.
    QCOMPARE(form->ChartHist->xAxis->range().lower, HistAutoMin[1]);
    form->findChild<QToolButton*>("sbTable")->click();
    QVERIFY(form->SGrid1->isVisible());
    // section('.', 0, 0) cuts "100.RRI" to "100", so the file is histform-100.png; nothing is
    // written unless BELVARO_SCREENSHOT_DIR is set.
    SaveLook(form->window(), "histform-" + sample.section('.', 0, 0));

    // Bars and line from the menu.
    form->findChild<QAction*>("Both1")->trigger();
    // Both1 shows the bars (Series1) and the line (Series5) and stores 1 in the ShowLine slot.
    QVERIFY(form->Series1->visible() && form->Series5->visible());
    QCOMPARE(Slot(Common::Histogram::ShowLine), 1);
    // Triggered after Both1, Line1 leaves neither series shown and moves the check to None1.
    form->findChild<QAction*>("Line1")->trigger();
    QVERIFY(!form->Series5->visible());
    QVERIFY(!form->Series1->visible());
    QVERIFY(form->findChild<QAction*>("None1")->isChecked());
    form->findChild<QAction*>("Bar1")->trigger();
    QVERIFY(form->Series1->visible());
    // The bar width follows the percent: with a class width of 7.8125, 50 % gives bars 3.90625
    // wide.
    form->SpinEdit1->setValue(50);
    QCOMPARE(Slot(Common::Histogram::BarWidthPercent), 50);
    QCOMPARE(form->Series1->width(), 7.8125 * 0.5);

    // Heart rate: the program-wide view mode, the other results kept.
    const auto rrResults = HistogramResults;
    form->sbHR->click();
    QCOMPARE(int(ViewMode), 2);
    QCOMPARE(form->ChartHist->xAxis->label(), QString("Heart Rate (bpm)"));
    QCOMPARE(HistogramResults[0][0], rrResults[0][0]);
    // The RR view is restored, because the read-out and scale checks that follow expect RR values.
    form->sbRR->click();

    // Read-out: inside a class and outside the plot.
    const QRect plot = form->ChartHist->axisRect()->rect();
    // ChartMouseMove takes chart coordinates directly; the centre of the axis rect falls inside
    // the plot, while (1, 1) lies in the chart's margin, where the count label reads 0.
    form->ChartMouseMove(plot.center());
    QVERIFY(!form->LabelX2->text().isEmpty());
    form->ChartMouseMove(QPoint(1, 1));
    QCOMPARE(form->LabelY->text(), QString("0"));

    // The fixed RR scale instead of the whole record's range.
    form->CheckYAuto->click();
    QCOMPARE(YAutoScale, 0);
    // RRScaleMin and RRScaleMax are converted to double, so the comparison is exact.
    QCOMPARE(HistRangeMin, double(RRScaleMin));
    QCOMPARE(HistRangeMax, double(RRScaleMax));
    SaveLook(form->window(), "histform-fixed-" + sample.section('.', 0, 0));
    // Runs before PrintForm1Click, the same order preview and print follow before a report is
    // built.
    form->Shell()->NarisiTimeDiagram();
    // ReportText returns an empty string if pdftotext fails or times out, and "error: ..." if the
    // PDF cannot be saved; in either case the search for the file name fails.
    QVERIFY(ReportText(*form->PrintForm1Click(), s.TempPath("day.pdf"),
                       "histreport-" + sample.section('.', 0, 0))
                .contains(sample));
    QVERIFY(s.prompt.Failures().empty());
  }

  void classWidthDialogAndRefusals() {
    TStatWindowSession s;
    s.main->Histogram1Click();
    auto* form = s.Window<THistForm>();
    QVERIFY(form);
    // The dialog hook is replaced by a lambda that sets the width to 10 and accepts, so
    // SetBarWidth1Click runs without a modal dialog.
    form->RunClassWidthDialog = [](double& w) {
      w = 10;
      return true;
    };
    form->SetBarWidth1Click();
    QCOMPARE(HistClassInterval[1], 10.0);
    // The slot keeps the width as an integer in units of 1/10000 ms: 10 ms is stored as 100000,
    // and 1000 below is 0.1 ms.
    QCOMPARE(Slot(Common::Histogram::ClassIntervalRR), 100000);
    QCOMPARE(form->LabelFreq->text(), QString("10.0000"));
    // A width damaged in the common block is refused with a message and
    // the last histogram stays.
    const int classes = HistClassCount;
    Slot(Common::Histogram::ClassIntervalRR) = 0;
    form->Shell()->Command("Standard1")->trigger();
    // Standard1 is triggered first, then IzracunajHist recomputes from the altered slot; the
    // prompt must name the class interval.
    form->IzracunajHist();
    QVERIFY(s.prompt.LastText().find("class interval") != std::string::npos);
    // The class count taken before the damage is unchanged, which shows the previous histogram was
    // kept.
    QCOMPARE(HistClassCount, classes);
    Slot(Common::Histogram::ClassIntervalRR) =
        1000;  // 0.1 ms over the whole range: too many classes
    form->Shell()->Command("Standard1")->trigger();
    form->IzracunajHist();
    QVERIFY(s.prompt.LastText().find("Too many classes") != std::string::npos);
    QCOMPARE(HistClassCount, classes);

    TBarDlgForm dialog;
    QCOMPARE(dialog.windowTitle(), QString("Set Class Interval"));
    // With false as the second argument, Prepare labels the width in bpm and hides Label1.
    dialog.Prepare(7.8125, false);
    QCOMPARE(dialog.Label3->text(), QString("Width (bpm)"));
    QVERIFY(dialog.Label1->isHidden());
    QCOMPARE(dialog.BarEdit->text(), QString("7.8125"));
    // 0.05 is refused: accept() reports "Invalid entry!" through the scripted prompt and the
    // result stays Rejected; 100 is then accepted.
    dialog.BarEdit->setText("0.05");
    dialog.accept();
    QCOMPARE(s.prompt.LastText(), std::string("Invalid entry!"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    dialog.BarEdit->setText("100");
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  // A series with intervals of 0 ms: the histogram of its own spread is
  // refused once, with the message naming them, not twice with the advice
  // to widen the classes.
  void intervalsOfZeroOrLessNamedOnceWhenTheSpreadIsTheirs() {
    // The main window is built by hand because the recording is written into the temporary folder
    // at run time instead of coming from the shipped data.
    QTemporaryDir dir;
    const std::string file = dir.filePath("zeros.RRI").toStdString();
    WriteSeriesWithZeroIntervals(file);
    // The scripted prompt is installed before the main window starts, so it also catches messages
    // raised while the recording loads.
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto main = StartMainForm('a', InstalledFolder(dir), {file});
    main->resize(1280, 800);
    main->show();
    const TNonPositiveIntervals found = CurrentNonPositiveIntervals();
    // The written series must yield exactly three non-positive intervals, read back from the
    // loaded record.
    QCOMPARE(found.Count, int64_t{3});
    // Messages are counted after loading, so only what the histogram launch adds is compared, and
    // it must add exactly one.
    const size_t before = prompt.Messages().size();
    main->Histogram1Click();
    auto* form = main->findChild<THistForm*>();
    QVERIFY(form);
    SaveLook(form->window(), "histform-zero-intervals");
    QCOMPARE(prompt.Messages().size(), before + 1);
    const std::string& text = prompt.Messages().back().text;
    // rfind with position 0 tests that the message starts with this text.
    QVERIFY2(
        text.rfind("Too many classes for this class interval!\r\nThe values spread from ", 0) == 0,
        text.c_str());
    QVERIFY2(text.find(" ms because " + NonPositiveIntervalsLine(found)) != std::string::npos,
             text.c_str());
    // The reset and the flush of deferred deletes destroy the windows while the scoped prompt is
    // still installed, as the session destructor does.
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void textFileAndReports() {
    TStatWindowSession s;
    s.main->Histogram1Click();
    auto* form = s.Window<THistForm>();
    QVERIFY(form);
    const QString file = s.TempPath("hist.txt");
    // The scripted prompt answers the next file dialog with this path, so FileSaveAsItem writes
    // there without any user input.
    s.prompt.ChooseFile(file.toStdString());
    form->Shell()->Command("FileSaveAsItem")->trigger();
    // Binary mode keeps the "\r\n" line ends, so the checks below can match them exactly.
    std::ifstream in(file.toStdString(), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    QVERIFY(all.rfind("HISTOGRAM ANALYSIS\r\nof 100.RRI from ", 0) == 0);
    // The class width of 7.8125 ms is written to one decimal, as 7.8.
    QVERIFY(all.find("  Class Interval    = 7.8 ms\r\n") != std::string::npos);
    QVERIFY(all.find("No. of Bars = " + std::to_string(HistClassCount) + "\r\n") !=
            std::string::npos);

    // The report is built once for each paper setting, and both reports write over the same r.pdf.
    for (int paper : {0, 1}) {
      ReportPaper = paper;
      auto report = form->PrintForm1Click();
      const QString text =
          ReportText(*report, s.TempPath("r.pdf"), QString("histreport-%1").arg(paper));
      for (const char* part :
           {"HISTOGRAM", "100.RRI", "Class Interval", "Std. Deviation", "F(x) Upper", "Skeweness",
            "Variability Index", "Quantity of Samples", "RR Interval (ms)", "7.81"})
        QVERIFY2(text.contains(part), part);
      // QRLabel35 holds the class width to two decimals: 7.8125 becomes 7.81.
      QCOMPARE(report->Find("QRLabel35")->text, QString("7.81"));
    }
    QVERIFY(s.prompt.Failures().empty());
  }
};

QTEST_MAIN(TestHistForm)
#include "tst_histform.moc"
