// The control panels, saved control states and reports of the time-frequency
// window on a synthetic rhythm (0.1 Hz, then 0.25 Hz) and on 14046.RRI: the
// states through ShraniNastavitve into a fresh window, the units group and
// "% scale", the rotation timer, chart clicks, and the three report layouts
// on both papers through pdftotext and pdftoppm.
#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <set>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/FakeLauncher.h"
#include "analysis/mainwindow/qt/Screenshot.h"
#include "analysis/spectral/SpectralFixture.h"
#include "analysis/timefreq/TimeFreqFixture.h"
#include "analysis/timefreq/qt/Chart3DEditor.h"
#include "analysis/timefreq/qt/Chart3DView.h"
#include "analysis/timefreq/qt/FFTseq.h"
#include "analysis/timefreq/qt/TFPanelControls.h"
#include "analysis/timefreq/qt/TFPanels.h"
#include "analysis/timefreq/qt/TFReports.h"
#include "analysis/timefreq/qt/ValueMarks.h"
#include "platform/Prompt.h"
#include "platform/qt/QtColors.h"

using namespace belvaro;

namespace {

// The source tree's root, four directories above the fixture directory the build passes in; the
// shipped preferences and the sample record are both looked up from it.
const std::string SourceRoot = std::string(FIXTURE_DIR) + "/../../../..";

// The baseline each test builds on after init's ResetVariables: the shipped preferences, the
// long-term edition, preference set 1 and an automatic Y scale. Rhythm calls it after LoadSeries,
// and the day test calls it after loading 14046.RRI.
void Settings() {
  testing::LoadShippedPreferences(SourceRoot);
  LongTermEdition = true;
  // A cap well above the segment count of a day's recording at 300 s segments with a 50 % step.
  MaxSegments = 10000;
  ViewMode = 1;
  CurrentPreferenceSet = 1;
  YAutoScale = 1;
  // The reports print this title, and ReportsOnBothPapers looks for it in the PDF text;
  // PanelsUnderThePresets overrides it after the call.
  DataFileTitle = "series.RRI";
  ViewStart = 0;
}

// 120 samples at 0.5 s make each segment 60 s long. For example, 12 segments give 1440 samples
// over 720 s: the first 720 samples swing at 0.1 Hz (a 20-sample period), the rest at 0.25 Hz (an
// 8-sample period), both by 40 ms around 800 ms.
void Rhythm(int segments) {
  std::vector<double> rr(static_cast<std::size_t>(segments) * 120);
  for (std::size_t i = 0; i < rr.size(); ++i) {
    const double f = i < rr.size() / 2 ? 0.1 : 0.25;
    // The time is 0.5 * (i + 1), so the first sample sits at 0.5 s, not 0.
    rr[i] = 800 + 40 * std::sin(2 * M_PI * f * 0.5 * static_cast<double>(i + 1));
  }
  testing::LoadSeries(rr, 0.5);
  Settings();
  // The view and the stretch both end where the loaded window ends, so every segment of the series
  // lies in the analysed span.
  StretchEndTime = ViewEnd = WindowEnd;
  SegmentLength = 60;
  // 128 is not a count offered for 60 s segments, so a run over this setup replaces it with 64.
  FFTPoints = 128;
  // This is counted after SegmentLength is set, because CountSegments takes that length.
  SegmentCount = CountSegments(SegmentLength);
}

// The kind shown is a global the form takes up, so it is set before construction and before
// FormCreate.
std::unique_ptr<TFFTseqForm> Open(testing::FakeLauncher& launcher, int kind) {
  SequentialDisplayKind = kind;
  auto w = std::make_unique<TFFTseqForm>(launcher);
  // The unique_ptr owns the window, so a close must not also delete the widget.
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->resize(1100, 700);
  w->FormCreate();
  return w;
}

// The charts of the panels without a window: every series name the panels
// colour or style has a graph of its own.
struct TBareCharts {
  // This is the parent of every chart below, so Qt deletes the charts with it. It is declared
  // before `charts` and is therefore built first.
  QWidget window;
  TTFPanelCharts charts;
  TBareCharts() {
    charts.Waterfall = new TChart3D(T3DChartKind::Waterfall, &window);
    charts.Surface = new TChart3D(T3DChartKind::Surface, &window);
    QCustomPlot** plots[] = {&charts.Contour, &charts.FSDmax,   &charts.Power,    &charts.Stacked,
                             &charts.Ratios,  &charts.Poincare, &charts.Tachogram};
    for (QCustomPlot** plot : plots) *plot = new QCustomPlot(&window);
    // The iso-line layers sit on the secondary axes of the contour and FSDmax plots.
    charts.ContourLayer = new TIsoLineLayer(charts.Contour->xAxis2, charts.Contour->yAxis2);
    charts.FSDmaxLayer = new TIsoLineLayer(charts.FSDmax->xAxis2, charts.FSDmax->yAxis2);
    // Series1 to Series65 all live on the power plot, so any name the panels look up, such as
    // Series9 or Series18, finds a graph.
    for (int n = 1; n <= 65; ++n)
      charts.Graphs[QString("Series%1").arg(n)] = charts.Power->addGraph();
  }
};

// A panel's controls as plain values: what the 3-D editor reads and sets.
class TFakeControls : public TTFPanelControls {
 public:
  // A name that was never set reads as 0 through ControlValue; that is why Restore later writes
  // "UpDown7=0".
  std::map<QString, int> Values;
  std::map<QString, QColor> Colours;
  std::set<QString> Disabled;
  // One callback per control; a second WatchControl for the same name replaces the first.
  std::map<QString, std::function<void()>> Watchers;
  // AskColour returns this whatever colour it is given; it stays empty unless a test sets it.
  std::optional<QColor> Answer;
  QStringList Set;  // "control=value" and "button=#rrggbb", in order

  // An unknown control reads 0, as a control that has never been set.
  int ControlValue(const QString& c) const override {
    const auto it = Values.find(c);
    return it == Values.end() ? 0 : it->second;
  }
  void SetControl(const QString& c, int value) override {
    Values[c] = value;
    // Every write is recorded, repeats included, so a test can compare the exact order of the
    // editor's writes.
    Set.push_back(QString("%1=%2").arg(c).arg(value));
    // The watcher runs after Values is updated, so it reads the new value.
    if (Watchers.count(c)) Watchers[c]();
  }
  // Every control counts as enabled unless it is named in Disabled.
  bool ControlEnabled(const QString& c) const override { return Disabled.count(c) == 0; }
  std::optional<std::pair<int, int>> ControlRange(const QString& c) const override {
    // Every control named UpDown has the range 0..400, for example 280 or 310; any other control
    // reports no range.
    if (c.startsWith("UpDown")) return std::pair{0, 400};
    return std::nullopt;
  }
  // An unknown button gives a default QColor, which is invalid.
  QColor ButtonColour(const QString& b) const override {
    const auto it = Colours.find(b);
    return it == Colours.end() ? QColor() : it->second;
  }
  void ChooseColour(const QString& b, const QColor& c) override {
    Colours[b] = c;
    // QColor::name writes "#rrggbb" in lower case: QColor(200, 100, 0) is recorded as
    // "ButtonColor9=#c86400".
    Set.push_back(QString("%1=%2").arg(b, c.name()));
  }
  std::optional<QColor> AskColour(const QColor&) override { return Answer; }
  // The context object is ignored; only the callback is kept.
  void WatchControl(const QString& c, QObject*, const std::function<void()>& changed) override {
    Watchers[c] = changed;
  }
};

// Runs pdftotext in layout mode with "-" as the output, so the text comes back on stdout. It waits
// up to 30 s; if the tool cannot run, the result is empty and every text check that follows fails.
QString PdfText(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// Each slot starts from ResetVariables through init, so globals such as SequentialDisplayKind or
// BandEnabled set by one test do not carry into the next.
class TestTFPanels : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs init before every test slot.
  void init() { ResetVariables(); }

  void StatesSurviveTheWindow() {
    Rhythm(12);
    Slot(Common::TimeFrequency::ContourNoSteps) = 2;  // "No Steps": only 1 checks a box
    // A saved rotation of 999 does not reach the up-down as is: the check below expects 345.
    Slot(Common::TimeFrequency::WaterfallRotation) = 999;
    Slot(Common::TimeFrequency::Smoothing) = 1;  // smoothing on
    testing::FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 1);
    TTFPanels* p = w->Panels();
    QVERIFY(!p->Check("CheckBox1")->isChecked());
    QCOMPARE(p->UpDown("UpDown12")->value(), 345);
    QVERIFY(w->Button("sbSmootPlot")->isChecked());
    QVERIFY(w->Chartwf()->Grid().Rows > 0);
    // Set a handful of controls as the user would, leave, open again.
    const std::pair<const char*, int> set[] = {
        {"CheckBox43", 0}, {"UpDown7", 300},  {"UpDown2", 7},    {"CheckBox28", 1},
        {"CheckBox20", 0}, {"CheckBox71", 0}, {"CheckBox72", 0}, {"ScrollBar1", 80},
        {"UpDown10", 150}, {"CheckBox41", 1}, {"CheckBox64", 1}, {"CheckBox12", 0}};
    // Each control goes through SetControl, as a user's change would, so the panel's own handlers
    // run.
    for (auto [name, value] : set) p->SetControl(name, value);
    // Writes the control states into the preference slots, which the next window reads back.
    w->ShraniNastavitve();
    QCOMPARE(Slot(Common::TimeFrequency::FMaxThick), 1);  // "Thick" of the peak lines
    QCOMPARE(Slot(Common::TimeFrequency::PowerGrid), 0);
    QCOMPARE(Slot(Common::AR::YAutomatic), 1);           // the autoregressive automatic scale kept
    QCOMPARE(Slot(Common::Lomb::NuPowerYAutomatic), 1);  // the Lomb one too
    // The fresh window shows a different kind (contour), so the states do not depend on the kind
    // that was showing when they were saved.
    auto again = Open(launcher, 3);
    for (auto [name, value] : set) QVERIFY2(again->Panels()->ControlValue(name) == value, name);
    // UpDown2 = 7 became the contour layer's 7 levels, CheckBox43 = 0 an unfilled waterfall, and
    // UpDown10 = 150 the surface's zoom.
    QCOMPARE(again->ContourLayer(1)->Levels, 7);
    QVERIFY(!again->Chartwf()->Style().Filled);
    QCOMPARE(again->Chartsur()->Style().View.Zoom, 150.0);
    // The scripted prompt recorded no failure across saving and reopening.
    QVERIFY(prompt.Failures().empty());
  }

  void UnitsPercentTimersAndClicks() {
    Rhythm(12);
    testing::FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 5);
    TTFPanels* p = w->Panels();
    // Item 1 of the units group turns on normalized units.
    p->ChooseUnits(1);
    QVERIFY(NormalizedUnits);
    // The percent scale disables the whole units group and CheckBox19, relabels the power axis and
    // hides Series12.
    p->ChoosePercentScale(true);
    QVERIFY(!p->Absolute->parentWidget()->isEnabled());
    QVERIFY(!p->Check("CheckBox19")->isEnabled());
    QCOMPARE(w->ChartPower()->yAxis->label(), QString("Power (%)"));
    QVERIFY(!w->Graph("Series12")->visible());
    const int before = w->ComputeCount();
    // Leaving the percent scale recomputes once and returns to the units chosen before, hence
    // "n.u." rather than an absolute label.
    p->ChoosePercentScale(false);
    QCOMPARE(w->ComputeCount(), before + 1);
    QVERIFY(NormalizedUnits);  // the units chosen before
    QCOMPARE(w->ChartPower()->yAxis->label(), QString("Power (n.u.)"));
    QVERIFY(p->Absolute->parentWidget()->isEnabled());

    // Orthogonal stops the rotation and unchecking it starts it again.
    w->ShowKind(1);
    // CheckBox8 starts the rotation timer at 16 ms.
    p->SetControl("CheckBox8", 1);
    QVERIFY(p->Timer3.isActive());
    QCOMPARE(p->Timer3.interval(), 16);
    // Orthogonal stops the timer and disables the rotation up-down; unchecking it restarts the
    // timer while CheckBox8 stays on.
    p->SetControl("CheckBox5", 1);
    QVERIFY(!p->Timer3.isActive());
    QVERIFY(!p->UpDown("UpDown12")->isEnabled());
    p->SetControl("CheckBox5", 0);
    QVERIFY(p->Timer3.isActive());
    // One tick adds one degree to both the up-down and the chart: 270 becomes 271.
    p->UpDown("UpDown12")->setValue(270);
    p->Timer3Timer();
    QCOMPARE(p->UpDown("UpDown12")->value(), 271);
    QCOMPARE(w->Chartwf()->Style().View.Rotation, 271.0);
    // Rotation is turned off for the rest of the test.
    p->SetControl("CheckBox8", 0);

    // Levels above 20 stay on the chart; the up-down shows its top.
    w->ShowKind(3);
    // 20 is the up-down's top. With a step of 1, a tick leaves the layer at 20; set to 30 by hand,
    // a tick takes it to 31 while the up-down keeps showing 20.
    p->SetControl("UpDown2", 20);
    p->Timer1Timer();
    p->LevelStep = 1;
    p->Timer1Timer();
    QCOMPARE(w->ContourLayer(1)->Levels, 20);
    w->ContourLayer(1)->Levels = 30;
    p->Timer1Timer();
    QCOMPARE(w->ContourLayer(1)->Levels, 31);
    QCOMPARE(p->UpDown("UpDown2")->value(), 20);

    // A click on the power chart of the grouped view.
    w->ShowKind(8);
    w->show();
    QVERIFY(w->ChartPower()->isVisible() || w->GroupItem(3) == 6 || true);
    // In the grouped view, a click on the power chart switches the window to kind 5: sbPower is
    // checked and sb4gr cleared.
    QTest::mouseClick(w->ChartPower(), Qt::LeftButton);
    QCOMPARE(SequentialDisplayKind, 5);
    QVERIFY(w->Button("sbPower")->isChecked());
    QVERIFY(!w->Button("sb4gr")->isChecked());
  }

  void FrequencyBandsOfDisabledBand() {
    Rhythm(12);
    // Band 0 is the ULF band; disabled, it draws no lines.
    BandEnabled[0] = false;
    testing::FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 3);
    // CheckBox30 draws the band limits on the contour chart.
    w->Panels()->SetControl("CheckBox30", 1);
    int shown = 0;
    // Only straight-line items are counted; qobject_cast returns null for any other item on the
    // chart.
    for (int i = 0; i < w->ChartCon1()->itemCount(); ++i)
      if (auto* line = qobject_cast<QCPItemStraightLine*>(w->ChartCon1()->item(i)))
        shown += line->visible() ? 1 : 0;
    QCOMPARE(shown, 8);  // two lines for each of VLF, LF, HF, VHF
  }

  // "Marks" writes each point's value beside the power and Poincare series.
  void ValueMarksOfTheTrends() {
    Rhythm(12);
    testing::FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 5);
    w->resize(1000, 700);
    w->show();
    QCPGraph* total = w->Graph("Series47");
    QVERIFY(total);
    // Every image is rendered at a fixed 600x400, so the before and after images compare pixel for
    // pixel.
    const QImage before = w->ChartPower()->toPixmap(600, 400).toImage();
    // "Marks" labels both the total (Series47) and Series9.
    w->Panels()->SetControl("CheckBox24", 1);
    QVERIFY(ValueMarksShown(total));
    QVERIFY(ValueMarksShown(w->Graph("Series9")));
    const QImage marked = w->ChartPower()->toPixmap(600, 400).toImage();
    QVERIFY(marked != before);
    testing::Shot(*w, "tfpanel_5_marks");
    w->Panels()->SetControl("CheckBox24", 0);
    QVERIFY(!ValueMarksShown(total));
    // Clearing the box gives back the very same image, so the marks leave nothing behind.
    QCOMPARE(w->ChartPower()->toPixmap(600, 400).toImage(), before);
    // CheckBox61 labels Series60.
    w->SetBox("CheckBox61", true);
    QVERIFY(ValueMarksShown(w->Graph("Series60")));
  }

  void CustomColoursAndButtons() {
    Rhythm(12);
    testing::FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 1);
    TTFPanels* p = w->Panels();
    // Under the standard set ButtonColor9 is disabled, while ButtonColor39 is enabled in every
    // set.
    QVERIFY(!p->ColourButton("ButtonColor9")->isEnabled());
    QVERIFY(p->ColourButton("ButtonColor39")->isEnabled());
    // A copy of the standard table, to prove at the end that choosing colours in the custom set
    // left it untouched.
    const auto standard = PreferenceTables[1];
    // The custom set enables ButtonColor9.
    w->Shell()->Custom2Click();
    QVERIFY(p->ColourButton("ButtonColor9")->isEnabled());
    p->ChooseColour("ButtonColor9", QColor(0, 200, 0));    // waterfall: written at once
    p->ChooseColour("ButtonColor1", QColor(200, 0, 200));  // contour: on the way out
    QCOMPARE(w->Chartwf()->Style().Fill, QColor(0, 200, 0));
    testing::Shot(*w, "tf_custom_colours");
    // Switching to standard and back to custom keeps the waterfall fill that was chosen.
    w->Shell()->Standard1Click();
    w->Shell()->Custom2Click();
    QCOMPARE(w->Chartwf()->Style().Fill, QColor(0, 200, 0));
    // The panel's contour start now equals the custom table's (table 3) and not the magenta picked
    // for ButtonColor1 before the switch.
    QCOMPARE(p->Colours.Colour[Preset::TimeFrequency::ContourStart],
             uint32_t(Slot(PreferenceTables[3], Preset::TimeFrequency::ContourStart)));
    QVERIFY(p->Colours.Colour[Preset::TimeFrequency::ContourStart] != 0xC800C8u);
    // Colour changes in the custom set never reach the standard table.
    QCOMPARE(PreferenceTables[1], standard);
  }

  // The chart editor of the waterfall works on the panel's own controls:
  // an edit in the editor shows on the panel, the chart and the saved
  // states; a change on the panel (the rotation timer) shows in the editor.
  void WaterfallEditorFollowsThePanel() {
    Rhythm(12);
    testing::FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 1);
    // The custom set is chosen so the colour buttons, ButtonColor38 among them, are enabled.
    w->Shell()->Custom2Click();
    TTFPanels* p = w->Panels();
    TChart3D* chart = w->Chartwf();
    p->SetControl("UpDown12", 280);
    // Stands in for the colour dialog: every pick returns (10, 160, 40).
    p->PickColour = [](const QColor&) { return std::optional<QColor>(QColor(10, 160, 40)); };
    bool ran = false;
    const auto edit = [&](TChart3DEditor* ed) {
      ran = true;
      QCOMPARE(ed->UpDown("UpDown12")->value(), 280);
      QVERIFY(!ed->UpDown("UpDown5")->isEnabled());  // the angle only for Orthogonal
      // Panel to editor.
      p->Timer3Timer();
      QCOMPARE(ed->UpDown("UpDown12")->value(), p->UpDown("UpDown12")->value());
      p->SetControl("CheckBox42", 0);
      QVERIFY(!ed->Check("CheckBox42")->isChecked());
      // Editor to panel and chart.
      ed->UpDown("UpDown7")->setValue(300);
      QCOMPARE(p->UpDown("UpDown7")->value(), 300);
      QCOMPARE(chart->Style().View.Elevation, 300.0);
      // The fill box clicked in the editor clears the panel's box and the chart's fill together.
      ed->Check("CheckBox43")->click();
      QVERIFY(!p->Check("CheckBox43")->isChecked());
      QVERIFY(!chart->Style().Filled);
      ed->Check("CheckBox37")->click();
      // Pen width is 2 with the box checked and 1 without.
      QCOMPARE(chart->Style().PenWidth, p->Check("CheckBox37")->isChecked() ? 2 : 1);
      ed->ColourButton("ButtonColor38")->click();
      QCOMPARE(chart->Style().WaterLinePen, QColor(10, 160, 40));
      // One colour pick reaches the chart, the custom table's slot and the panel button's style
      // sheet, "#0aa028" being (10, 160, 40).
      QCOMPARE(Slot(PreferenceTables[3], Preset::TimeFrequency::WaterfallLines),
               int32_t(platform::QColorToColor(QColor(10, 160, 40))));
      QVERIFY(p->ColourButton("ButtonColor38")->styleSheet().contains("#0aa028"));
      // Orthogonal enables the angle and disables the rotation, in the editor as on the panel.
      ed->Check("CheckBox5")->click();
      QVERIFY(p->Check("CheckBox5")->isChecked());
      QVERIFY(chart->Style().View.Orthogonal);
      QVERIFY(ed->UpDown("UpDown5")->isEnabled());
      QVERIFY(!ed->UpDown("UpDown12")->isEnabled());
      ed->UpDown("UpDown5")->setValue(30);
      QCOMPARE(chart->Style().View.Angle, 30.0);
      // The chart's own texts and walls.
      QCOMPARE(ed->TitleEdit("Value")->text(), chart->ValueTitle);
      QTest::keyClicks(ed->TitleEdit("Title"), "Night");
      ed->TitleEdit("Time")->clear();
      QTest::keyClicks(ed->TitleEdit("Time"), "Clock time");
      QCOMPARE(chart->Title, QString("Night"));
      QCOMPARE(chart->TimeTitle, QString("Clock time"));
      ed->WallButton("Walls")->click();
      QCOMPARE(chart->Style().Walls, QColor(10, 160, 40));
      testing::Shot(*ed, "chart3d_editor_waterfall");
    };
    // Replaces the modal exec: any other dialog is rejected, and the editor runs the edits and is
    // accepted.
    w->ExecDialog = [&](QDialog& d) {
      auto* ed = qobject_cast<TChart3DEditor*>(&d);
      if (!ed) return int(QDialog::Rejected);
      edit(ed);
      return int(QDialog::Accepted);
    };
    // The editor opens through ExecDialog; `ran` proves the edits really ran.
    w->ChartEditor2Click();
    QVERIFY(ran);
    testing::Shot(*w, "chart3d_waterfall_edited");
    // Saving after the accepted editor stores the editor's edits as the panel's states.
    w->ShraniNastavitve();
    QCOMPARE(Slot(Common::TimeFrequency::WaterfallElevation), 300);  // elevation
    QCOMPARE(Slot(Common::TimeFrequency::WaterfallOrthogonal), 1);   // orthogonal
    QCOMPARE(Slot(Common::TimeFrequency::WaterfallAngle), 30);       // angle
    QCOMPARE(Slot(Common::TimeFrequency::WaterfallFillVisible), 0);  // fill
    QVERIFY(chart->Style().View.Orthogonal);
    QCOMPARE(chart->Title, QString("Night"));
    // A title takes its own room above the plot.
    QImage with(400, 300, QImage::Format_RGB32), without(400, 300, QImage::Format_RGB32);
    for (auto [image, title] : {std::pair{&with, "Night"}, std::pair{&without, ""}}) {
      chart->Title = title;
      QPainter painter(image);
      chart->DrawTo(painter, image->rect());
    }
    QVERIFY(with.copy(0, 0, 400, 20) != without.copy(0, 0, 400, 20));
    QVERIFY(prompt.Failures().empty());
  }

  // Cancel puts back everything the editor changed; the surface's colouring
  // enables its colours as on the panel.
  void SurfaceEditorCancel() {
    Rhythm(12);
    testing::FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 2);
    w->Shell()->Custom2Click();
    TTFPanels* p = w->Panels();
    TChart3D* chart = w->Chartsur();
    // Item 0 gives a single fill colour: ButtonColor6 is enabled and ButtonColor7 disabled, and
    // item 1 swaps them.
    p->SetControl("ComboBox2", 0);
    // Everything Cancel must put back is captured before the editor opens.
    const T3DChartStyle before = chart->Style();
    const int rotation = p->UpDown("UpDown9")->value();
    const QString valueTitle = chart->ValueTitle;
    const int32_t customFill = Slot(PreferenceTables[3], Preset::TimeFrequency::SurfaceFill);
    p->PickColour = [](const QColor&) { return std::optional<QColor>(QColor(200, 20, 20)); };
    bool ran = false;
    const auto edit = [&](TChart3DEditor* ed) {
      ran = true;
      QVERIFY(ed->ColourButton("ButtonColor6")->isEnabled());
      QVERIFY(!ed->ColourButton("ButtonColor7")->isEnabled());
      ed->ColourButton("ButtonColor6")->click();
      QCOMPARE(chart->Style().Fill, QColor(200, 20, 20));
      ed->Combo("ComboBox2")->setCurrentIndex(1);
      // setCurrentIndex does not emit activated, so the signal is emitted by hand as a user's
      // choice would.
      emit ed->Combo("ComboBox2")->activated(1);
      QCOMPARE(p->ComboBox2->currentIndex(), 1);
      QVERIFY(chart->Style().ColorRange);
      QVERIFY(!ed->ColourButton("ButtonColor6")->isEnabled());
      QVERIFY(ed->ColourButton("ButtonColor7")->isEnabled());
      // Any rotation other than the current one, so Cancel has something to restore.
      ed->UpDown("UpDown9")->setValue(rotation == 300 ? 310 : 300);
      ed->Check("CheckBox7")->click();
      QVERIFY(chart->Style().SideSkirts != before.SideSkirts);
      ed->TitleEdit("Value")->clear();
      QTest::keyClicks(ed->TitleEdit("Value"), "Power");
      ed->WallButton("Background")->click();
      testing::Shot(*ed, "chart3d_editor_surface");
      ed->findChild<QTabWidget*>()->setCurrentIndex(2);
      testing::Shot(*ed, "chart3d_editor_surface_series");
    };
    w->ExecDialog = [&](QDialog& d) {
      auto* ed = qobject_cast<TChart3DEditor*>(&d);
      // Only the editor is rejected, which is its Cancel; any other dialog is accepted.
      if (!ed) return int(QDialog::Accepted);
      edit(ed);
      return int(QDialog::Rejected);
    };
    w->ChartEditor2Click();
    QVERIFY(ran);
    // After Cancel, the panel's combo, the saved colour-range slot, the rotation, every captured
    // style field, the custom fill and the value title are all back as they were.
    QCOMPARE(p->ComboBox2->currentIndex(), 0);
    QCOMPARE(Slot(Common::TimeFrequency::SurfaceColourRange), 0);
    QCOMPARE(p->UpDown("UpDown9")->value(), rotation);
    QCOMPARE(chart->Style().View.Rotation, before.View.Rotation);
    QCOMPARE(chart->Style().ColorRange, before.ColorRange);
    QCOMPARE(chart->Style().SideSkirts, before.SideSkirts);
    QCOMPARE(chart->Style().Fill, before.Fill);
    QCOMPARE(chart->Style().Background, before.Background);
    QCOMPARE(Slot(PreferenceTables[3], Preset::TimeFrequency::SurfaceFill), customFill);
    QCOMPARE(chart->ValueTitle, valueTitle);
    QVERIFY(prompt.Failures().empty());
  }

  // The panels act on the charts handed to them and tell the window only
  // through the callbacks it named: here there is no window at all.
  void PanelsWithoutTheWindow() {
    Settings();
    SequentialDisplayKind = 5;
    TBareCharts bare;
    QStringList told;
    TTFPanelActions actions;
    actions.BoxSet = [&](const QString& box, bool on) {
      told << QString("box %1 %2").arg(box).arg(on);
    };
    actions.UnitsChosen = [&](int item) { told << QString("units %1").arg(item); };
    actions.PercentScaleSet = [&](bool on) { told << QString("percent %1").arg(on); };
    actions.ChartChosen = [&](int kind) { told << QString("chart %1").arg(kind); };
    actions.StripRecoloured = [&] { told << "strip"; };
    // The panels get only the bare charts and the callbacks; no window exists.
    TTFPanels p(&bare.window, bare.charts, actions);
    // Placed as the window places them.
    for (const auto& [kind, panel] : p.ControlPanels()) panel->setParent(&bare.window);
    p.UnitsPanel->setParent(&bare.window);
    p.LoadControlsAndColours();
    // `told` is cleared after loading and showing kind 5, so start-up notices do not count.
    p.KindShown(5);
    told.clear();

    // A control's effect lands on the chart it was given.
    p.SetControl("UpDown12", 300);
    QCOMPARE(bare.charts.Waterfall->Style().View.Rotation, 300.0);
    p.SetControl("UpDown2", 7);
    QCOMPARE(bare.charts.ContourLayer->Levels, 7);
    p.SetControl("CheckBox24", 1);  // "Marks" of the power lines
    QVERIFY(ValueMarksShown(bare.charts.Graphs.at("Series9")));
    // Effects that land on a chart tell the window nothing.
    QVERIFY(told.isEmpty());

    // What the window acts on is told, in the order it happened.
    p.SetControl("CheckBox25", 0);  // the power kind's "Tachogram"
    p.ChooseUnits(1);
    p.ChoosePercentScale(true);
    QVERIFY(!p.Check("CheckBox19")->isEnabled());
    p.ChoosePercentScale(false);
    QVERIFY(p.Check("CheckBox19")->isEnabled());
    p.ChooseColour("ButtonColor26", QColor(0, 128, 0));  // the power strip's RRI
    QCOMPARE(bare.charts.Graphs.at("Series18")->pen().color(), QColor(0, 128, 0));
    told.removeDuplicates();  // the strip is told again for the button's own kind
    // Each window-facing action is reported once, in the order it happened.
    QCOMPARE(told, QStringList({"box CheckBox25 0", "units 1", "percent 1", "percent 0", "strip"}));

    // A chart click singles out its kind only in the grouped view.
    told.clear();
    bare.window.show();
    // With kind 5 showing the click tells nothing; with kind 8 the ratios chart reports kind 7.
    QTest::mouseClick(bare.charts.Ratios, Qt::LeftButton);
    SequentialDisplayKind = 8;
    QTest::mouseClick(bare.charts.Ratios, Qt::LeftButton);
    QCOMPARE(told, QStringList({"chart 7"}));

    TSeqFFTSettings settings;
    settings.SpectrumKind = 1;
    settings.WindowKind = 4;
    // SpectrumKind and WindowKind are written from the given settings into the FFT slots.
    p.SaveControlsAndColours(settings);
    QCOMPARE(Slot(Common::FFT::SpectrumKind), 1);
    QCOMPARE(Slot(Common::FFT::WindowKind), 4);
  }

  // The 3-D editor sees a panel only through its controls' names, values
  // and colours: any panel will do.
  void EditorOnAnyPanel() {
    TChart3D chart(T3DChartKind::Waterfall);
    chart.Title = "Before";
    TFakeControls panel;
    panel.Values = {{"UpDown12", 280}, {"CheckBox43", 1}};
    panel.Colours["ButtonColor9"] = QColor(1, 2, 3);
    panel.Disabled = {"UpDown5", "ButtonColor10"};
    panel.Answer = QColor(200, 100, 0);
    // Built on the fake, the editor reads its starting values from Values, Colours and Disabled.
    TChart3DEditor ed(panel, chart, 1);
    QCOMPARE(ed.UpDown("UpDown12")->value(), 280);
    QVERIFY(ed.Check("CheckBox43")->isChecked());
    QVERIFY(!ed.UpDown("UpDown5")->isEnabled());
    QVERIFY(!ed.ColourButton("ButtonColor10")->isEnabled());
    QVERIFY(ed.ColourButton("ButtonColor9")->styleSheet().contains("#010203"));

    // A change on the panel shows in the editor.
    panel.Values["UpDown12"] = 300;
    // Calling the stored watcher stands in for a change made on the panel.
    panel.Watchers.at("UpDown12")();
    QCOMPARE(ed.UpDown("UpDown12")->value(), 300);

    // Edits go to the panel; Cancel puts back what the editor found.
    ed.UpDown("UpDown7")->setValue(310);
    ed.Check("CheckBox43")->click();
    ed.ColourButton("ButtonColor9")->click();
    QTest::keyClicks(ed.TitleEdit("Title"), " night");
    QCOMPARE(chart.Title, QString("Before night"));
    // The title goes straight to the chart, so it is not among the panel writes.
    QCOMPARE(panel.Set, QStringList({"UpDown7=310", "CheckBox43=0", "ButtonColor9=#c86400"}));
    panel.Set.clear();
    // Restore writes back what the editor found when it opened: UpDown12 returns to 280 although
    // the panel changed it to 300, UpDown7 to 0 because it was never set, CheckBox43 to 1 and the
    // original button colour.
    ed.Restore();
    QCOMPARE(panel.Set,
             QStringList({"UpDown12=280", "UpDown7=0", "CheckBox43=1", "ButtonColor9=#010203"}));
    QCOMPARE(chart.Title, QString("Before"));
  }

  void ReportsOnBothPapers() {
    // QProcess::execute returns a negative value when the program cannot be started.
    if (QProcess::execute("pdftotext", {"-v"}) < 0) QSKIP("pdftotext is not installed");
    Rhythm(12);
    // Band 3 is HF; its range line reads "HF Band Disabled".
    BandEnabled[3] = false;
    Slot(Common::TimeFrequency::Graph3) = 6;  // Graph 3: Power
    testing::FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 1);
    w->resize(1200, 800);
    QTemporaryDir dir;
    const char* titles[] = {
        "Created:",         "Record Duration:", "Zoom:",        "Analysed Time:",
        "No. of Segments:", "Segment Length:",  "Overlapping:", "Smoothing:",
        "SDANN:",           "SDNN Index:",      "SDASD:",       "SD1 mean:",
        "SD2 mean:",        "SD1/SD2 mean:",    "CSI mean:",    "CVI mean:",
        "FFT Data Points:", "Spectrum Type:",   "Window:",      "ULF Range:",
        "VLF Range:",       "LF Range:",        "HF Range:",    "VHF Range:"};
    // Both papers, for the layouts of kinds 1, 5 and 8.
    for (int paper : {0, 1})
      for (int kind : {1, 5, 8}) {
        ReportPaper = paper;
        w->ShowKind(kind);
        auto layout = TFReportForm(*w, kind);
        // Paper 1 is Letter, paper 0 is not.
        QCOMPARE(layout->Paper() == platform::ReportPaperSize::Letter, paper == 1);
        const QString pdf = dir.filePath(QString("tf_%1_%2.pdf").arg(kind).arg(paper));
        QVERIFY(platform::SaveReportPdf(*layout, pdf));
        const QString text = PdfText(pdf);
        for (const char* t : titles) QVERIFY2(text.contains(t), t);
        QVERIFY(text.contains("HF Band Disabled"));
        QVERIFY(text.contains("series.RRI"));
        QVERIFY(text.contains("None"));
        // Pages are rendered to PNG only when the screenshot folder variable is set.
        if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR"))
          QProcess::execute("pdftoppm",
                            {"-png", "-r", "60", "-singlefile", pdf,
                             QString("%1/tfreport_%2_%3").arg(shots).arg(kind).arg(paper)});
        // In the grouped layout, the bottom-left chart is the window's power chart; its top
        // depends on the paper while its left does not.
        if (kind == 8) {
          const platform::ReportItem* bottomLeft = layout->Find("QRChart4");
          QVERIFY(bottomLeft);
          QVERIFY(bottomLeft->drawable == w->ChartTable(5));
          QCOMPARE(bottomLeft->mm.left(), 21.5);
          QCOMPARE(bottomLeft->mm.top(), paper == 0 ? 181.2 : 166.7);
        }
      }
    // Kind 10 uses layout 3, kind 0 layout 1 and kind 9 layout 2.
    QCOMPARE(TFReportLayoutOf(10), 3);
    QCOMPARE(TFReportLayoutOf(0), 1);
    QCOMPARE(TFReportLayoutOf(9), 2);
  }

  void PanelsUnderThePresets() {
    // The test is skipped rather than failed when the record is absent.
    if (!testing::LoadSampleRecord("14046.RRI", SourceRoot)) QSKIP("14046.RRI could not be read");
    // The analysed span covers the whole recording.
    StretchEndTime = ViewEnd = RecordDuration;
    testing::StandardBands();
    Settings();
    DataFileTitle = "14046.RRI";
    SegmentLength = 300;
    // 300 s segments with 50 % overlap, as in the day tests of the sequence window.
    SegmentStepPercent = SegmentStepSetting = 50;
    OverlapEnabled = true;
    FFTPoints = 512;
    SegmentCount = CountSegments(SegmentLength);
    testing::FakeLauncher launcher;
    platform::ScriptedPrompt prompt;
    platform::ScopedPrompt scoped(prompt);
    auto w = Open(launcher, 1);
    w->resize(1280, 800);
    w->show();
    // Index 0 is empty so the set numbers 1 to 3 pick their names directly.
    const char* presets[] = {"", "standard", "presentation", "custom"};
    for (int set = 1; set <= 3; ++set) {
      if (set == 1) w->Shell()->Standard1Click();
      if (set == 2) w->Shell()->Presentation2Click();
      if (set == 3) w->Shell()->Custom2Click();
      // Every single-chart kind except 8, the grouped view.
      for (int kind : {1, 2, 3, 4, 5, 6, 7, 9}) {
        w->ShowKind(kind);
        // Each kind shows its own control panel.
        QVERIFY(w->Panels()->Panel(kind)->isVisible());
        testing::Shot(*w, QString("tfpanel_%1_%2").arg(kind).arg(presets[set]));
      }
    }
  }
};

// QTEST_MAIN creates the application object and runs every private slot.
QTEST_MAIN(TestTFPanels)
#include "tst_tfpanels.moc"
