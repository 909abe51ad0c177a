// The data editor opened from the main window on a real recording: manual
// and automatic correction, Use changes and Cancel.
#include <qcustomplot.h>

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <filesystem>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/SideFiles.h"
#include "analysis/core/TachogramView.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/DataEditorForm.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "platform/Prompt.h"

using namespace belvaro;
namespace fs = std::filesystem;

namespace {

// The named control is read as a label, so name must be one the editor makes as a QLabel.
QString Text(TDataEditorForm& e, const char* name) {
  return static_cast<QLabel*>(e.Control(name))->text();
}

// Clicks the named tool button as a user would, so the editor's clicked handlers run.
void Click(TDataEditorForm& e, const char* name) {
  static_cast<QToolButton*>(e.Control(name))->click();
}

}  // namespace

class TestDataEditor : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<TMainForm> form_;
  platform::ScriptedPrompt prompt_;
  std::unique_ptr<platform::ScopedPrompt> scoped_;

  // Looked up again on each call: after Cancel the editor is no longer found, which
  // cancelDropsTheSession checks.
  TDataEditorForm* Editor() { return form_->findChild<TDataEditorForm*>(); }

  // The main window on 100.RRI with the data editor open.
  TDataEditorForm* Open() {
    // Each call makes a fresh temporary program folder with the shipped files, so files written by
    // one test stay out of the next.
    dir_ = std::make_unique<QTemporaryDir>();
    const std::string folder = testing::InstalledFolder(*dir_);
    // Edition 'g' with 100.RRI on the command line; StartMainForm has loaded it before returning.
    form_ = testing::StartMainForm('g', folder, {File().string()});
    form_->show();
    // Taken out of any maximised state first, so the 1280 by 800 size takes effect.
    form_->setWindowState(Qt::WindowNoState);
    form_->resize(1280, 800);
    // A window never exposed gives null, which the callers' QVERIFY(e) reports.
    if (!QTest::qWaitForWindowExposed(form_.get())) return nullptr;
    form_->sbDataEditorClick();
    // Runs the events the click posted before the editor is looked up.
    QApplication::processEvents();
    return Editor();
  }

  static fs::path File() { return testing::ShippedDataFolder / "RRIsamples/100.RRI"; }

 private slots:
  void init() {
    // Skips the test when the shipped sample is missing, instead of failing later inside Open.
    if (!fs::exists(File())) QSKIP("data/RRIsamples/100.RRI is absent");
    scoped_ = std::make_unique<platform::ScopedPrompt>(prompt_);
  }
  void cleanup() {
    form_.reset();
    scoped_.reset();
    dir_.reset();
  }

  void manualDragAcceptAndUse() {
    TDataEditorForm* e = Open();
    QVERIFY(e);
    // EditAutomatic is a global that automaticApplyAcceptAndUse leaves true, so it is cleared
    // before the manual button is pressed.
    EditAutomatic = false;
    e->sbManualClick();
    const int32_t beats = LastBeatIndex + 1;
    // The count is padded by one space on each side: LastBeatIndex 99 shows " 100 ".
    QCOMPARE(Text(*e, "LabelTotal"), QString(" %1 ").arg(beats));
    // The main window's tachogram is hidden while the editor is shown.
    QVERIFY(!form_->Chart1()->isVisible());
    testing::Shot(*form_, "dataeditor-manual");

    // Zoom to 20 s: points and value labels appear, and a beat can be dragged.
    QCustomPlot* chart = e->Chart1();
    // The axis is in AxisSeconds units; a 20 s span from 2 s before beat 100 is narrow enough for
    // points and value labels to appear.
    const double x0 = AxisSeconds(BeatTimes[100]);
    chart->xAxis->setRange(x0 - 2, x0 + 18);
    chart->replot();
    QTest::qWait(20);
    // The pixel of beat 100, and a target 150 ms higher in the same column, so the drag is purely
    // vertical.
    const QPoint at(int(chart->xAxis->coordToPixel(x0)),
                    int(chart->yAxis->coordToPixel(RRIntervals[100])));
    const QPoint to(at.x(), int(chart->yAxis->coordToPixel(RRIntervals[100] + 150)));
    QTest::mousePress(chart, Qt::LeftButton, {}, at);
    // A move with the left button held, sent between press and release, is what drags the point.
    QMouseEvent move(QEvent::MouseMove, to, chart->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(chart, &move);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
    // Read from the editor's model; within 5 ms of the target, which allows for rounding the
    // target to whole pixels.
    const double dragged = e->Model().State().Modified.Y[100];
    QVERIFY2(std::abs(dragged - (RRIntervals[100] + 150)) < 5,
             qPrintable(QString::number(dragged)));
    // An unchanged lower bound shows the drag moved a point instead of drawing a zoom.
    QCOMPARE(chart->xAxis->range().lower, x0 - 2);  // the drag drew no zoom rectangle
    testing::Shot(*form_, "dataeditor-manual-zoomed");

    // Accepted and used: the recording takes the dragged beat, the rest
    // stays, the first beat time stays 0.
    const float before99 = RRIntervals[99];
    Click(*e, "sbAccept");
    QVERIFY(DataEdited);
    // Every analysis is marked done so the check after Use sees Statistics reset by the changed
    // data.
    AnalysisDone.fill(true);
    Click(*e, "btBack");
    QApplication::processEvents();
    // A manual drag changes a value, not the number of beats.
    QCOMPARE(LastBeatIndex + 1, beats);
    QCOMPARE(RRIntervals[100], float(dragged));
    QCOMPARE(RRIntervals[99], before99);
    QCOMPARE(BeatTimes[0], 0.0f);
    QVERIFY(!AnalysisDone[Analysis::Statistics]);
    QVERIFY(DataEdited);
    QVERIFY(form_->Chart1()->isVisible());

    // Reopening keeps the edited flag; Cancel keeps the earlier edit in memory.
    form_->sbDataEditorClick();
    QApplication::processEvents();
    QVERIFY(DataEdited);
    Click(*Editor(), "btCancel");
    QApplication::processEvents();
    QVERIFY(DataEdited);
    QCOMPARE(RRIntervals[100], float(dragged));
  }

  void automaticApplyAcceptAndUse() {
    TDataEditorForm* e = Open();
    QVERIFY(e);
    // Pressing Automatic sets the global EditAutomatic and shows the second chart.
    Click(*e, "sbAutomatic");
    QVERIFY(EditAutomatic);
    QVERIFY(e->Chart2()->isVisible());
    const int32_t beats = LastBeatIndex + 1;

    // An N beyond its limits is refused with the limits.
    static_cast<QLineEdit*>(e->Control("NEdit3"))->setText("1001");
    Click(*e, "SpeedButton4");
    QCOMPARE(prompt_.LastText(),
             std::string("Invalid entry!\r\nNumber of the normal preceeding RRI's must be "
                         "between 2 and 1000."));
    // After the refusal SpeedButton4 stays enabled for another try.
    QVERIFY(e->Control("SpeedButton4")->isEnabled());

    // Deleting by the percent rule.
    static_cast<QLineEdit*>(e->Control("NEdit3"))->setText("10");
    static_cast<QLineEdit*>(e->Control("Nedit1"))->setText("20");
    static_cast<QRadioButton*>(e->Control("RadioButton1"))->click();
    e->findChild<QRadioButton*>(QString(), Qt::FindChildrenRecursively);
    // Deleting is picked by its text among all the editor's radio buttons.
    for (auto* r : e->findChildren<QRadioButton*>())
      if (r->text() == "Deleting") r->click();
    Click(*e, "SpeedButton4");
    // Deleting removes beats: with 1500 beats and 12 corrected, the corrected series holds 1488.
    const int32_t corrected = e->Model().State().CorrectedCount;
    QVERIFY(corrected > 0);
    QCOMPARE(int32_t(e->Model().State().Corrected.Size()), beats - corrected);
    QCOMPARE(Text(*e, "LabelCorrected").toStdString(), CorrectedCountText(corrected, beats));
    // After a run SpeedButton4 is disabled and SpeedButton2 enabled.
    QVERIFY(!e->Control("SpeedButton4")->isEnabled());
    QVERIFY(e->Control("SpeedButton2")->isEnabled());
    // The N entered (10) reaches the global EditPrecedingBeats, and EditCorrection reads 0 with
    // Deleting chosen.
    QCOMPARE(int(EditPrecedingBeats), 10);
    QCOMPARE(int(EditCorrection), 0);
    testing::Shot(*form_, "dataeditor-automatic");

    Click(*e, "SpeedButton2");
    Click(*e, "btBack");
    QApplication::processEvents();
    // After Use the recording has the corrected length and only positive intervals.
    QCOMPARE(LastBeatIndex + 1, beats - corrected);
    for (int32_t i = 0; i <= LastBeatIndex; ++i) QVERIFY(RRIntervals[i] > 0);
    QCOMPARE(BeatTimes[0], 0.0f);
    QVERIFY(DataEdited);
  }

  void markerLinesAndBar() {
    dir_ = std::make_unique<QTemporaryDir>();
    const std::string folder = testing::InstalledFolder(*dir_);
    const std::string copy = folder + "/100.RRI";
    fs::copy_file(File(), copy);
    // Marker entries are filled from index 1, at 300 s and 900 s, and saved as 100.ema beside the
    // copy before start-up so loading the copy finds them.
    MarkerCount = 2;
    MarkerTimes[1] = 300;
    MarkerTexts[1] = "tilt up";
    MarkerTimes[2] = 900;
    MarkerTexts[2] = "tilt down";
    QVERIFY(SaveMarkerFile(folder + "/100.ema").ok);
    form_ = testing::StartMainForm('g', folder, {copy});
    form_->show();
    form_->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // Start-up has read the side file: it was found and holds two markers.
    QVERIFY(MarkerFileFound);
    QCOMPARE(MarkerCount, 2);
    ShowMarkers = true;
    form_->sbDataEditorClick();
    QApplication::processEvents();
    TDataEditorForm* e = Editor();
    QVERIFY(e);
    QVERIFY(e->Control("SpeedBarMar")->isVisible());
    // At least one chart item for each marker line.
    QCOMPARE(e->Chart1()->itemCount() >= 2, true);
    // The mouse near the second marker names it in the bar.
    QCustomPlot* chart = e->Chart1();
    // The mouse at 880 s, 20 s before the second marker, fills the bar with that marker: its
    // number of the total, its text and its time.
    const QPoint at(int(chart->xAxis->coordToPixel(AxisSeconds(880))),
                    chart->axisRect()->center().y());
    QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, {}, {});
    QApplication::sendEvent(chart, &move);
    QCOMPARE(Text(*e, "Label22"), QString("2/2"));
    QCOMPARE(Text(*e, "Label26"), QString("tilt down"));
    QCOMPARE(Text(*e, "Label24"), QString("900.0"));
    testing::Shot(*form_, "dataeditor-markers");
    // Hiding them takes the bar away.
    e->sbShowMarClick();
    // sbShowMarClick turns the global ShowMarkers off and hides the bar with it.
    QVERIFY(!ShowMarkers);
    QVERIFY(!e->Control("SpeedBarMar")->isVisible());
  }

  void cancelDropsTheSession() {
    TDataEditorForm* e = Open();
    QVERIFY(e);
    const float first = RRIntervals[5];
    // DragPoint sets beat 5 to 2000 ms without going through the mouse.
    e->DragPoint(5, 2000);
    Click(*e, "sbAccept");
    QVERIFY(DataEdited);
    // Cancel after Accept drops the whole session: the edited flag clears and beat 5 is back to
    // its value from before the editor opened.
    Click(*e, "btCancel");
    QApplication::processEvents();
    QVERIFY(!DataEdited);
    QCOMPARE(RRIntervals[5], first);
    // Cancel closes the editor, so none is found.
    QVERIFY(!Editor());

    // No marker file: the markers cannot be shown.
    form_->sbDataEditorClick();
    QApplication::processEvents();
    // This run loaded 100.RRI from the shipped folder, where no marker file was found, so asking
    // for markers gives the message.
    Editor()->sbShowMarClick();
    QCOMPARE(prompt_.LastText(), std::string("No Event Markers in this file!"));
  }
};

QTEST_MAIN(TestDataEditor)
#include "tst_dataeditor.moc"
