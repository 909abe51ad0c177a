/*
 * Shows per-segment statistics across the record (mean, SD, RMSSD and pNN), optionally with the
 * tachogram and lines at segment starts. It also offers a measurement mode and a two-group t-test
 * in which segments are picked with the mouse. The constructor builds the chart, side panel,
 * commands and, in the long-term edition, the long-term panel, and registers the shell callbacks.
 * It then loads the presets and calls sbRRClick, which runs IzracunajGraf to fill the series from
 * SegmentStats and then NarisiGraf to set visibility, axes, legend and marks. show_, indexed by
 * TSegStatKind, mirrors the stored slots. measureMode_ and tTestMode_ decide whether series1_
 * holds pickable points and which commands stay enabled. ready_ keeps NarisiGraf idle until
 * construction has set everything up.
 */
#include "analysis/statistics/qt/SegStatForm.h"

#include <qcustomplot.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <variant>

#include "analysis/core/Navigation.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "analysis/statistics/SegStat.h"
#include "analysis/statistics/StretchTexts.h"
#include "analysis/statistics/qt/SegmentChart.h"
#include "analysis/statistics/qt/WindowControls.h"
#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/QtStrings.h"

namespace belvaro {

using platform::Q;

namespace {

// Some display flags are stored in the preset and some in the common block. The variant holds
// whichever applies, and ReadFlag and WriteFlag dispatch on it with std::visit.
struct TKindControl {
  TToggleControl Control;
  std::variant<TPresetSlot, TCommonSlot> Slot;
};

// In the order of TSegStatKind.
const std::array<TKindControl, SegStatKindCount> KindControls = {{
    {{"sbError", "M\u00b1SD", "Mean +/- SD", "Error1", "&Mean +/- SD"},
     Common::SegmentedStatistics::ShowMeanPlusMinusSD},
    {{"sbErrorBar", "M+SD", "Mean + SD", "ErrorBar1", "M&ean + SD"},
     Preset::SegmentedStatistics::ShowMeanPlusSD},
    {{"sbLine", "Mean", "Mean", "Line1", "Me&an"}, Preset::SegmentedStatistics::ShowMean},
    {{"sbTimeDiagram", "Tacho", "Tachogram", "TimeDiagram1", "&Tachogram"},
     Preset::SegmentedStatistics::ShowTachogram},
    {{"sbShowSeg", "Seg", "Show Time Segments", "TimeSegments1", "Time &Segments"},
     Preset::SegmentedStatistics::ShowTimeSegments},
    {{"sbSTD", "SD", "SD", "StandardDeviation1", "Standard &Deviation (SD)"},
     Common::SegmentedStatistics::ShowSD},
    {{"sbRMS", "RMSSD", "RMSSD", "RMS1", "RMSSD"}, Common::SegmentedStatistics::ShowRMSSD},
    {{"sbPNN", "pNN", "pNN", "pNN1", "pNN"}, Common::SegmentedStatistics::ShowPNN},
}};

bool ReadFlag(const TKindControl& k) {
  return std::visit([](auto slot) { return SlotOn(slot); }, k.Slot);
}

void WriteFlag(const TKindControl& k, bool on) {
  std::visit([on](auto slot) { Slot(slot) = on ? 1 : 0; }, k.Slot);
}

// The long-term panel: caption, hint and SequentialDisplayKind (0: no
// time-frequency display).
struct TLongTermControl {
  const char* Button;
  const char* Caption;
  const char* Hint;
  int Kind;
};
// A nonzero Kind is passed to LaunchLongTerm. Entries with 0 are handled by their button name in
// BuildLongTermPanel.
const std::array<TLongTermControl, 12> LongTermControls = {{
    {"sb27", "TD", "Tachogram", 0},
    {"sbStat", "SG", "Segmented Statistics", 0},
    {"sbPC", "PC", "Poincare Analysis", 9},
    {"sbWF", "WF", "Waterfall Graph", 1},
    {"sbSur", "SU", "Surface Graph", 2},
    {"sbCon1", "CO", "Contour Graph", 3},
    {"sbCon2", "FS", "FSDmax Graph", 4},
    {"sbPower", "PW", "Power Graph", 5},
    {"sbArea", "SP", "Stacked Power Graph", 6},
    {"sbLFHF", "LH", "LF/HF Graph", 7},
    {"sb4gr", "GG", "Grouped Graphs", 8},
    {"sbRes", "RES", "Results", 0},
}};

// ViewMode 2 selects index 1 of SegmentStats's second dimension; any other mode selects index 0.
size_t Half() { return ViewMode == 2 ? 1 : 0; }

// The value of array a for the j-th drawn segment under the current view mode. j must be below the
// segment count.
double SegValue(TSegmentArray a, int j) { return SegmentStats[a][Half()][static_cast<size_t>(j)]; }

}  // namespace

TSegStatForm::TSegStatForm(TLauncher& launcher, QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Segmented Statistics");
  setObjectName("SegStatForm");
  // While ready_ is false, NarisiGraf returns at once. This stops the builders and the preset load
  // from drawing half-built state.
  ready_ = false;
  TAnalysisShellOptions options;
  options.Own = AnalysisTarget::SegmentedStatistics;
  options.PreferencePage = 3;
  options.PreviewBusyIndex = 2;
  options.SaveAs = true;
  options.HideNavigationInLongTerm = true;
  options.ResetDisplayKindOnReturn = true;
  shell_ = new TAnalysisShell(this, launcher, options);

  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  chart_ = new QCustomPlot(central);
  chart_->setObjectName("ChartEBars");
  layout->addWidget(chart_, 1);
  auto* panel = new QFrame(central);
  panel->setObjectName("Panel3");
  panel->setFixedWidth(118);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  layout->addWidget(panel);
  setCentralWidget(central);

  BuildChart();
  BuildSidePanel(panel);
  BuildCommands();
  if (LongTermEdition) BuildLongTermPanel();

  shell_->MainChart = [this] { return chart_; };
  shell_->ApplyPreset = [this] { Opcija(); };
  shell_->Redraw = [this] { NarisiGraf(); };
  shell_->PrintForm1Click = [this] { return PrintForm1Click(); };
  // Exit keeps the t-test for the next window; every other way out drops it.
  connect(shell_->Command("FileExitItem"), &QAction::triggered, this,
          [this] { leavingByExit_ = true; });

  {
    const platform::BusyCursor busy;
    shell_->Opcija();
    {
      // Setting the custom pNN threshold must not reach the valueChanged handler, which unchecks
      // every radio button.
      const QSignalBlocker block(nEdit1_);
      nEdit1_->setValue(NNThresholdTable[2]);
    }
    // The stored threshold index is clamped to the three radio buttons before one of them is
    // checked.
    radio_[static_cast<size_t>(std::clamp(NNThresholdIndex, 0, 2))]->setChecked(true);
    nEdit1_->setEnabled(NNThresholdIndex == 2);
    // The window always opens with both modes off and the normal side page showing.
    // ApplyModeEnabling(false) also restores the saved tachogram flag into the controls.
    measureMode_ = tTestMode_ = false;
    ApplyModeEnabling(false);
    panel13_->hide();
    sidePages_->setCurrentIndex(0);
    sbRR_->setChecked(ViewMode == 1);
    sbHR_->setChecked(ViewMode == 2);
    // ready_ is set before the statistics pass and sbRRClick, so that the redraw at the end of
    // sbRRClick actually runs.
    ready_ = true;
    CalcAllStatistics();
    sbRRClick(ViewMode);
  }

  // A non-empty text means the record holds more segments than can be shown. IzracunajGraf has
  // already dropped them to a count of zero, and the user gets a beep and an error message.
  const std::string refusal = SegStatTooManySegmentsText(SegStatSegmentCount());
  if (!refusal.empty()) {
    platform::CurrentPrompt().Beep();
    platform::CurrentPrompt().Message(platform::PromptKind::Error, refusal);
  }
}

TSegStatForm::~TSegStatForm() {
  // Any way of closing other than the Exit command clears TTestDone, so the t-test result is not
  // carried into the next window.
  if (!leavingByExit_) TTestDone = false;
}

void TSegStatForm::BuildChart() {
  chart_->setMinimumSize(300, 200);
  title_ = AddChartTitle(chart_);
  chart_->yAxis2->setVisible(true);
  chart_->yAxis2->grid()->setVisible(false);
  QFont titleFont = chart_->xAxis->labelFont();
  titleFont.setPixelSize(13);
  for (QCPAxis* a : {chart_->xAxis, chart_->yAxis, chart_->yAxis2}) a->setLabelFont(titleFont);

  series2_ = chart_->addGraph();
  series2_->setName("Source              ");
  // A day of short segments must not paint the plot solid.
  series7_ = NewSegmentLines(chart_->xAxis, chart_->yAxis);
  series7_->removeFromLegend();
  series3_ = new QCPBars(chart_->xAxis, chart_->yAxis);
  series3_->setName("Mean + SD     ");
  // IzracunajGraf gives these bars a minus error of 0 and a plus error of SD, so each bar carries
  // only an upward whisker.
  series3Error_ = new QCPErrorBars(chart_->xAxis, chart_->yAxis);
  series3Error_->setDataPlottable(series3_);
  series3Error_->removeFromLegend();
  series4_ = chart_->addGraph();
  series4_->setName("Mean +/- SD ");
  series4_->setLineStyle(QCPGraph::lsNone);
  series4_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 5));
  // These error bars get SD in both directions, drawing mean ± SD around each dot.
  series4Error_ = new QCPErrorBars(chart_->xAxis, chart_->yAxis);
  series4Error_->setDataPlottable(series4_);
  series4Error_->removeFromLegend();
  series5_ = chart_->addGraph();
  series5_->setName("Mean                 ");
  series6_ = chart_->addGraph(chart_->xAxis, chart_->yAxis2);
  series6_->setName("SD                   ");
  series9_ = chart_->addGraph(chart_->xAxis, chart_->yAxis2);
  series9_->setName("RMSSD");
  series10_ = chart_->addGraph(chart_->xAxis, chart_->yAxis2);
  // An invisible scatter graph used only to pick the nearest segment. In measure and t-test modes
  // NarisiGraf fills it with a copy of the mean points; otherwise it stays empty.
  series1_ = chart_->addGraph();
  series1_->setLineStyle(QCPGraph::lsNone);
  series1_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
  series1_->removeFromLegend();
  // These are the "Group 1" and "Group 2" labels. NarisiGraf shows them above the two segments of
  // a completed t-test.
  for (auto& mark : groupMarks_) {
    mark = new QCPItemText(chart_);
    mark->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    mark->setPen(QPen(Qt::black));
    mark->setBrush(QBrush(QColor(255, 255, 225)));
    mark->setPadding(QMargins(3, 1, 3, 1));
    mark->setVisible(false);
  }
  groupMarks_[0]->setText("Group 1");
  groupMarks_[1]->setText("Group 2");
  PlaceLegendBelow(chart_);
  marker_ = std::make_unique<TNearestMarker>(chart_);

  // The threshold selector sits over the chart's top left corner.
  radioGroup2_ = new QFrame(chart_);
  radioGroup2_->setObjectName("RadioGroup2");
  radioGroup2_->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(radioGroup2_);
  row->setContentsMargins(4, 1, 4, 1);
  auto* group = new QButtonGroup(radioGroup2_);
  const char* const items[] = {"pNN50", "pNN27", "pNN"};
  for (int k = 0; k < 3; ++k) {
    radio_[static_cast<size_t>(k)] = new QRadioButton(items[k], radioGroup2_);
    group->addButton(radio_[static_cast<size_t>(k)], k);
    row->addWidget(radio_[static_cast<size_t>(k)]);
    connect(radio_[static_cast<size_t>(k)], &QRadioButton::clicked, this,
            [this, k] { RadioGroup2Click(k); });
  }
  // Values from 0 to 999. RadioGroup2Click stores the spin box's value as the custom threshold, in
  // table entry 2.
  nEdit1_ = new QSpinBox(radioGroup2_);
  nEdit1_->setObjectName("NEdit1");
  nEdit1_->setRange(0, 999);
  nEdit1_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  nEdit1_->setFixedWidth(36);
  row->addWidget(nEdit1_);
  // A typed value takes effect at the next click on an item.
  connect(nEdit1_, &QSpinBox::valueChanged, this, [this, group] {
    // An exclusive button group will not uncheck its last checked button. Exclusivity is therefore
    // switched off while every radio button is cleared.
    group->setExclusive(false);
    for (auto* r : radio_) r->setChecked(false);
    group->setExclusive(true);
  });
  radioGroup2_->move(4, 2);
  radioGroup2_->adjustSize();

  connect(chart_, &QCustomPlot::mouseMove, this,
          [this](QMouseEvent* e) { Chart1MouseMove(e->pos()); });
  connect(chart_, &QCustomPlot::mousePress, this,
          [this](QMouseEvent* e) { Chart1MouseDown(e->pos(), e->button()); });
}

// The stacked widget holds two pages: page 0 with the summary and nearest-point values, and page 1
// with the t-test. Later code finds every label by the object names given here through Value, so a
// renamed label must be renamed at each use.
void TSegStatForm::BuildSidePanel(QWidget* panel) {
  auto* outer = new QVBoxLayout(panel);
  outer->setContentsMargins(3, 3, 3, 3);
  sidePages_ = new QStackedWidget(panel);
  outer->addWidget(sidePages_, 1);

  auto* normal = new QWidget(sidePages_);
  auto* v = new QVBoxLayout(normal);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(1);
  auto add = [&](QWidget* parent, QVBoxLayout* box, const QString& captionName,
                 const QString& caption, const QString& valueName) {
    box->addWidget(SidePanelCaption(parent, captionName, caption));
    box->addWidget(SidePanelValue(parent, valueName));
  };
  add(normal, v, "capLabelNo", "No. of Segments", "LabelNo");
  add(normal, v, "capLabelSD", "SDANN", "LabelSD");
  add(normal, v, "capLabelIndex", "SDNN Index", "LabelIndex");
  add(normal, v, "capLabelSDA", "SDASD", "LabelSDA");
  add(normal, v, "LabelTVal", "T Value", "LabelT");
  auto* line = new QFrame(normal);
  line->setFrameShape(QFrame::HLine);
  v->addWidget(line);
  add(normal, v, "capLabelnear", "Nearest Point", "Labelnear");
  add(normal, v, "capLabelTime", "Time", "LabelTime");
  add(normal, v, "capLabelMean", "Mean of NN", "LabelMean");
  add(normal, v, "capLabelMeandNN", "Mean of dNN", "LabelMeandNN");
  add(normal, v, "capLabelC95", "95 % Conf. I.", "LabelC95");
  add(normal, v, "capLabelC99", "99 % Conf. I.", "LabelC99");
  add(normal, v, "capLabelSTD", "Std. Dev. (SD)", "LabelSTD");
  add(normal, v, "capLabelSE", "Std. Err. (SE)", "LabelSE");
  add(normal, v, "capLabelRMS", "RMSSD", "LabelRMS");
  add(normal, v, "Label22", "pNNxx", "LabelpNN");
  v->addStretch(1);
  sidePages_->addWidget(normal);

  panel13_ = new QWidget(sidePages_);
  panel13_->setObjectName("Panel13");
  auto* t = new QVBoxLayout(panel13_);
  t->setContentsMargins(0, 0, 0, 0);
  t->setSpacing(2);
  auto* head = new QLabel("t-test", panel13_);
  QFont bold = head->font();
  bold.setBold(true);
  head->setFont(bold);
  head->setAlignment(Qt::AlignHCenter);
  t->addWidget(head);
  auto* memo =
      SidePanelCaption(panel13_, "Memo1",
                       "Select the group \nto test by \nclicking the \nnearest point \nwith the "
                       "left (1) \nand then with  \nthe right (2) \nmouse button!");
  memo->setFrameStyle(QFrame::Box);
  t->addWidget(memo);
  auto* nearest = new QLabel("0", panel13_);
  nearest->setObjectName("LabelNearest");
  QFont big = nearest->font();
  big.setPointSize(16);
  big.setBold(true);
  nearest->setFont(big);
  nearest->setAlignment(Qt::AlignHCenter);
  t->addWidget(nearest);
  for (int g = 1; g <= 2; ++g) {
    auto* box = new QGroupBox(QString("GROUP %1").arg(g), panel13_);
    auto* b = new QVBoxLayout(box);
    b->setContentsMargins(3, 2, 3, 2);
    b->setSpacing(1);
    add(box, b, QString("capLabelnearest%1").arg(g), QString("Nearest Point %1").arg(g),
        QString("Labelnearest%1").arg(g));
    add(box, b, QString("capLabeltime%1").arg(g), QString("Time %1").arg(g),
        QString("Labeltime%1").arg(g));
    t->addWidget(box);
  }
  add(panel13_, t, "LabelTValue", "T value", "LabelTTest");
  t->addStretch(1);
  sidePages_->addWidget(panel13_);

  checkSGAuto_ = NewYAutoScaleBox(panel, "CheckSGAuto");
  outer->addWidget(checkSGAuto_);
  connect(checkSGAuto_, &QCheckBox::clicked, this, &TSegStatForm::CheckSGAutoClick);
}

void TSegStatForm::BuildCommands() {
  std::vector<TToggleControl> controls;
  for (const auto& k : KindControls) controls.push_back(k.Control);
  // The first callback flips one kind through Toggle. The second sets a kind's flag from a
  // toggle's down state and redraws. The third flips the grid.
  const TViewToggles toggles = AddViewToggles(
      *shell_, this, controls, [this](int k) { Toggle(static_cast<TSegStatKind>(k)); },
      [this](int k, bool down) {
        show_[static_cast<size_t>(k)] = down;
        NarisiGraf();
      },
      [this] { Grid1Click(); });
  // The arrays returned here are copied in KindControls order, so index k keeps pointing at the
  // same kind.
  std::copy(toggles.Buttons.begin(), toggles.Buttons.end(), kindButtons_.begin());
  std::copy(toggles.Items.begin(), toggles.Items.end(), kindItems_.begin());
  grid1_ = toggles.Grid;

  QToolBar* bar = shell_->SpeedBar();
  sbValues_ = AddToggleButton(bar, "sbValues", "Values", "Measurement ON/OFF");
  connect(sbValues_, &QToolButton::clicked, this, &TSegStatForm::sbValuesClick);
  sbtTest_ = AddToggleButton(bar, "sbtTest", "t-test", "t-test ON/OFF");
  connect(sbtTest_, &QToolButton::clicked, this, &TSegStatForm::sbtTestClick);
  const TViewModeButtons view = AddViewModeButtons(bar, this, [this](int v) { sbRRClick(v); });
  sbRR_ = view.RR;
  sbHR_ = view.HR;

  connect(shell_->Command("FileSaveAsItem"), &QAction::triggered, this,
          &TSegStatForm::FileSaveAsItemClick);
  shell_->Button("SbSaveAs")->setToolTip("Save As");
}

void TSegStatForm::BuildLongTermPanel() {
  QToolBar* bar = shell_->SpeedBar();
  bar->addSeparator();
  QMenu* menu = shell_->AddMenu("Analyse", "AnalyseLT");
  // The time-frequency displays open once their window is part of the program.
  const bool timeFrequency = TMainForm::AnalysisWindowAvailable(AnalysisTarget::TimeFrequency);
  const bool results = TMainForm::AnalysisWindowAvailable(AnalysisTarget::TimeFrequencyResults);
  // The group is exclusive, so exactly one long-term button shows as checked. The button of this
  // window, sbStat, starts checked.
  auto* group = new QButtonGroup(this);
  for (const auto& c : LongTermControls) {
    auto* b = new QToolButton(bar);
    b->setObjectName(c.Button);
    b->setText(c.Caption);
    b->setToolTip(c.Hint);
    b->setCheckable(true);
    b->setAutoRaise(true);
    group->addButton(b);
    bar->addWidget(b);
    longTermButtons_.push_back(b);
    auto* item = menu->addAction(c.Hint);
    item->setObjectName(QString(c.Button) + "Item");
    const std::string name = c.Button;
    // sbStat stands for this window, so it only gets a check mark and no action.
    if (name == "sbStat") {
      b->setProperty("available", true);
      b->setChecked(true);
      item->setCheckable(true);
      item->setChecked(true);
      continue;
    }
    // Each button and its menu item share one action. Time-frequency displays and results are
    // enabled only when their windows are available.
    std::function<void()> run;
    bool available = true;
    if (name == "sb27") {
      run = [this] { shell_->Navigate(AnalysisTarget::Tachogram); };
    } else if (name == "sbRes") {
      available = results;
      run = [this] {
        // The display kind is reset to 0 before navigating to the results window.
        SequentialDisplayKind = 0;
        shell_->Navigate(AnalysisTarget::TimeFrequencyResults);
      };
    } else {
      available = timeFrequency;
      const int kind = c.Kind;
      run = [this, kind] { shell_->LaunchLongTerm(kind); };
    }
    // The "available" property lets ApplyModeEnabling re-enable a button when a mode ends without
    // re-enabling one that was never available.
    b->setProperty("available", available);
    b->setEnabled(available);
    item->setEnabled(available);
    connect(b, &QToolButton::clicked, this, run);
    connect(item, &QAction::triggered, this, run);
    // A menu separator follows the sbPC and sb4gr items.
    if (name == "sb4gr" || name == "sbPC") menu->addSeparator();
  }
}

// Finds a label by object name anywhere under this window, or returns null when there is none.
QLabel* TSegStatForm::Value(const QString& name) const { return findChild<QLabel*>(name); }

// Returns an empty string when no label has that name.
QString TSegStatForm::LabelText(const QString& name) const {
  const QLabel* l = Value(name);
  return l ? l->text() : QString();
}

void TSegStatForm::Opcija() {
  // Left axis.
  {
    const QSignalBlocker block(checkSGAuto_);
    checkSGAuto_->setChecked(YAutoScale == 1);
  }
  // The stored fixed range is applied only when it is not empty and auto scaling is off.
  if (YAutoScale != 1 && TachoFixedYMax > TachoFixedYMin)
    chart_->yAxis->setRange(TachoFixedYMin, TachoFixedYMax);
  // Bottom axis.
  SetTimeAxis(chart_->xAxis);
  chart_->xAxis->setRange(ChartX(ViewStart), ChartX(ViewEnd));
  chart_->yAxis->setLabel(Q(ViewModeNames[ViewMode] + " (" + ViewModeUnits[ViewMode] + ")"));
  title_->setText(Q(SegStatTitle()));
  // Display flags.
  for (int k = 0; k < SegStatKindCount; ++k) {
    const bool on = ReadFlag(KindControls[static_cast<size_t>(k)]);
    show_[static_cast<size_t>(k)] = on;
    kindButtons_[static_cast<size_t>(k)]->setChecked(on);
    kindItems_[static_cast<size_t>(k)]->setChecked(on);
  }
  showGrid_ = Slot(Preset::SegmentedStatistics::ShowGrid) == 1;
  grid1_->setChecked(showGrid_);
  // Colours and pens.
  lineWidth_ = Slot(Preset::SegmentedStatistics::WideLines) == 1 ? 2 : 1;
  const QColor panel = SlotQColor(Preset::SegmentedStatistics::Panel);
  chart_->setBackground(
      Slot(Preset::SegmentedStatistics::GradientVisible) == 1
          ? QBrush(PanelGradient(SlotQColor(Preset::SegmentedStatistics::EndColor),
                                 SlotQColor(Preset::SegmentedStatistics::Panel),
                                 Slot(Preset::SegmentedStatistics::GradientDirection)))
          : QBrush(panel));
  chart_->axisRect()->setBackground(
      Slot(Preset::SegmentedStatistics::NoBack) == 1
          ? QBrush(Qt::NoBrush)
          : QBrush(SlotQColor(Preset::SegmentedStatistics::PlotBack)));
  chart_->legend->setBrush(QBrush(SlotQColor(Preset::SegmentedStatistics::PlotBack)));
  QPalette pal = radioGroup2_->palette();
  pal.setColor(QPalette::Window, panel);
  radioGroup2_->setPalette(pal);
  for (QCPAxis* a : {chart_->xAxis, chart_->yAxis, chart_->yAxis2})
    StyleAxis(a, SlotQColor(Preset::SegmentedStatistics::Axis),
              SlotQColor(Preset::SegmentedStatistics::Grid), showGrid_);
  // StyleAxis may have turned this grid on together with the others. The right axis never shows
  // its own grid.
  chart_->yAxis2->grid()->setVisible(false);
  title_->setTextColor(SlotQColor(Preset::SegmentedStatistics::Title));
  // The marker size is the point size plus 2: 6 for large points, otherwise 4.
  const int point = Slot(Preset::SegmentedStatistics::LargePoints) == 1 ? 4 : 2;
  auto style = [&](QCPGraph* g, const QColor& c, QCPScatterStyle::ScatterShape shape) {
    g->setPen(QPen(c, lineWidth_));
    g->setScatterStyle(QCPScatterStyle(shape, c, c, point + 2));
  };
  style(series5_, SlotQColor(Preset::SegmentedStatistics::Mean), QCPScatterStyle::ssCircle);
  style(series6_, SlotQColor(Preset::SegmentedStatistics::Std), QCPScatterStyle::ssSquare);
  style(series9_, SlotQColor(Preset::SegmentedStatistics::Rmssd), QCPScatterStyle::ssTriangle);
  style(series10_, SlotQColor(Preset::SegmentedStatistics::PNN), QCPScatterStyle::ssDiamond);
  series3_->setPen(QPen(SlotQColor(Preset::SegmentedStatistics::MeanPlusStd)));
  series3_->setBrush(SlotQColor(Preset::SegmentedStatistics::MeanPlusStd));
  series3Error_->setPen(QPen(SlotQColor(Preset::SegmentedStatistics::MeanPlusStd), lineWidth_));
  series4_->setPen(QPen(SlotQColor(Preset::SegmentedStatistics::MeanPlusMinusStd)));
  series4_->setScatterStyle(QCPScatterStyle(
      QCPScatterStyle::ssDisc, SlotQColor(Preset::SegmentedStatistics::MeanPlusMinusStd), 5));
  series4Error_->setPen(QPen(SlotQColor(Preset::SegmentedStatistics::MeanPlusMinusStd), 2));
  series2_->setPen(QPen(SlotQColor(Preset::SegmentedStatistics::TimeDiagram), 1));
  series7_->setPen(QPen(SlotQColor(Preset::SegmentedStatistics::Segment)));
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void TSegStatForm::IzracunajGraf() {
  const TSegStatSummaryTexts texts = SegStatSummaryTexts();
  Value("LabelNo")->setText(Q(texts.Count));
  Value("LabelSD")->setText(Q(texts.SDANN));
  Value("LabelIndex")->setText(Q(texts.SDNNIndex));
  Value("LabelSDA")->setText(Q(texts.SDASD));
  firstSegment_ = FirstSegmentIndex(SegStatStep());
  count_ = SegStatSegmentCount();
  // More segments than the store holds: none are drawn (the user is told).
  if (count_ > MaxStatSegments) count_ = 0;

  QVector<double> x, mean, sd, rmssd, pnn, zero;
  for (int j = 0; j < count_; ++j) {
    x << ChartX(SegmentCentre(firstSegment_, j));
    mean << SegValue(SegMean, j);
    sd << SegValue(SegSD, j);
    rmssd << SegValue(SegRMSSD, j);
    pnn << SegValue(SegPNN, j);
    zero << 0;
  }
  series3_->setData(x, mean, true);
  // Each bar is a fifth of the segment step wide.
  series3_->setWidth(SegStatStep() * 0.2);
  series3Error_->setData(zero, sd);
  series4_->setData(x, mean, true);
  series4Error_->setData(sd);
  series5_->setData(x, mean, true);
  series6_->setData(x, sd, true);
  series9_->setData(x, rmssd, true);
  series10_->setData(x, pnn, true);

  QVector<double> tx, ty;
  tx.reserve(ResampledCount);
  ty.reserve(ResampledCount);
  for (int32_t i = 0; i < ResampledCount; ++i) {
    const double rr = ResampledRR[static_cast<size_t>(i)];
    // Sample i is placed at time (i + 1) × SamplingInterval. In heart-rate mode each RR value is
    // converted to rate: 800 ms becomes 60000 / 800 = 75. A zero RR maps to 0.
    tx << ChartX((i + 1) * SamplingInterval);
    ty << (ViewMode == 1 ? rr : (rr != 0 ? 60000.0 / rr : 0.0));
  }
  series2_->setData(tx, ty, true);
}

void TSegStatForm::NarisiGraf() {
  // Calls made before the constructor finishes do nothing.
  if (!ready_) return;
  grid1_->setChecked(showGrid_);
  chart_->xAxis->grid()->setVisible(showGrid_);
  chart_->yAxis->grid()->setVisible(showGrid_);
  // Every redraw writes the display flags back to their preset or common slots.
  for (int k = 0; k < SegStatKindCount; ++k)
    WriteFlag(KindControls[static_cast<size_t>(k)], show_[static_cast<size_t>(k)]);

  if (measureMode_ || tTestMode_) {
    // A copy: clearing the picking points must leave the mean line alone.
    series1_->data()->set(*series5_->data());
  } else {
    series1_->data()->clear();
    // Outside the modes there is nothing to pick, so the remembered nearest segment is cleared and
    // the marker is hidden further down.
    nearest_ = -1;
  }
  series2_->setVisible(show_[SegShowTacho]);
  series3_->setVisible(show_[SegShowMeanPlusSD]);
  series3Error_->setVisible(show_[SegShowMeanPlusSD]);
  series4_->setVisible(show_[SegShowMeanSD]);
  series4Error_->setVisible(show_[SegShowMeanSD]);
  series5_->setVisible(show_[SegShowMean]);
  series6_->setVisible(show_[SegShowSD]);
  series9_->setVisible(show_[SegShowRMSSD]);
  series10_->setVisible(show_[SegShowPNN]);
  for (QCPAbstractPlottable* p :
       {static_cast<QCPAbstractPlottable*>(series2_), static_cast<QCPAbstractPlottable*>(series3_),
        static_cast<QCPAbstractPlottable*>(series4_), static_cast<QCPAbstractPlottable*>(series5_),
        static_cast<QCPAbstractPlottable*>(series6_), static_cast<QCPAbstractPlottable*>(series9_),
        static_cast<QCPAbstractPlottable*>(series10_)}) {
    // The legend lists only the series that are currently visible.
    if (p->visible())
      p->addToLegend();
    else
      p->removeFromLegend();
  }

  const std::string unit = ViewModeUnits[ViewMode];
  const std::string threshold = ThresholdText();
  std::string right;
  // The right axis title joins the titles of the visible right-hand series in the order SD, RMSSD,
  // pNN.
  if (show_[SegShowSD]) right += "STD (" + unit + ")   ";
  if (show_[SegShowRMSSD]) right += "RMSSD  (" + unit + ")   ";
  if (show_[SegShowPNN]) right += threshold + " (%)";
  chart_->yAxis2->setLabel(Q(right));
  // The current threshold name replaces "pNN" in the side label, the menu item, the button and the
  // legend entry.
  Value("Label22")->setText(Q(threshold));
  kindItems_[SegShowPNN]->setText(Q(threshold));
  kindButtons_[SegShowPNN]->setToolTip(Q(threshold));
  kindButtons_[SegShowPNN]->setText(Q(threshold));
  series10_->setName(Q(threshold));
  radioGroup2_->setVisible(show_[SegShowPNN]);
  chart_->axisRect()->setMinimumMargins(QMargins(0, show_[SegShowPNN] ? 24 : 4, 0, 0));

  // The right axis runs from 0 to 110% of the largest value among the visible right-hand series. A
  // maximum of 55, for example, gives 0..60.5. When no maximum above 0 is found, the range is left
  // as it was.
  double m = -100000;
  bool anyRight = false;
  for (auto [g, on] :
       {std::pair{series6_, show_[SegShowSD]}, std::pair{series9_, show_[SegShowRMSSD]},
        std::pair{series10_, show_[SegShowPNN]}}) {
    if (!on) continue;
    anyRight = true;
    double lo = m, hi = m;
    WidenBy(g, lo, hi);
    m = std::max(m, hi);
  }
  chart_->yAxis2->setVisible(anyRight);
  if (anyRight && m > 0) chart_->yAxis2->setRange(0, 1.1 * m);

  // In auto scale mode, the visible left-hand series widen the range. Mean + SD also pulls the
  // lower end down to 0. For example, mean ± SD alone with a mean of 800 and an SD of 50 gives
  // 750..850, and a 3% pad of 3 makes it 747..853.
  double lo = 100000, hi = -100000;
  const bool anyLeft =
      show_[SegShowTacho] || show_[SegShowMeanPlusSD] || show_[SegShowMeanSD] || show_[SegShowMean];
  if (YAutoScale == 1) {
    if (show_[SegShowTacho]) WidenBy(series2_, lo, hi);
    for (int j = 0; j < count_; ++j) {
      const double mean = SegValue(SegMean, j), sd = SegValue(SegSD, j);
      if (show_[SegShowMeanPlusSD]) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, mean + sd);
      }
      if (show_[SegShowMeanSD]) {
        lo = std::min(lo, mean - sd);
        hi = std::max(hi, mean + sd);
      }
      if (show_[SegShowMean]) {
        lo = std::min(lo, mean);
        hi = std::max(hi, mean);
      }
    }
    if (hi > lo) {
      const double pad = (hi - lo) * 0.03;
      chart_->yAxis->setRange(lo - pad, hi + pad);
    }
  } else {
    hi = TachoFixedYMax;
    lo = TachoFixedYMin;
  }
  // The bounds are read back from the axis itself, so a fixed range set elsewhere is used as well.
  leftLo_ = chart_->yAxis->range().lower;
  leftHi_ = chart_->yAxis->range().upper;
  chart_->yAxis->setVisible(anyLeft);

  // Segment starts reach the top of the left axis.
  QVector<double> sx, sy;
  // Start lines run from 0 up to RecordDuration, one every segment step, each reaching the top of
  // the left axis. A step that is not positive draws none.
  const double step = SegStatStep();
  if (step > 0)
    for (double t = 0; t <= RecordDuration; t += step) {
      sx << ChartX(t);
      sy << leftHi_;
    }
  series7_->setData(sx, sy, true);
  series7_->setVisible(show_[SegShowStarts]);

  ClearGroupMarks();
  if (TTestDone && count_ > 0) {
    // The group labels sit one twentieth of the left axis height below its top, above the centres
    // of the two tested segments.
    const double y = leftHi_ - (leftHi_ - leftLo_) / 20;
    const int32_t groups[2] = {TTestGroup1, TTestGroup2};
    for (size_t g = 0; g < 2; ++g) {
      groupMarks_[g]->position->setCoords(ChartX(SegmentCentre(firstSegment_, groups[g])), y);
      groupMarks_[g]->setVisible(true);
    }
  }
  Value("LabelTVal")->setEnabled(TTestDone);
  Value("LabelT")->setVisible(TTestDone);
  Value("LabelT")->setText(Q(TTestText(TTestValue)));
  // The marker is hidden only when no segment is picked. A picked marker stays until the next
  // mouse move.
  if (nearest_ < 0) marker_->Hide();
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void TSegStatForm::ClearGroupMarks() {
  for (auto* mark : groupMarks_) mark->setVisible(false);
}

// Flips one kind, then updates its button and menu check mark before redrawing.
void TSegStatForm::Toggle(TSegStatKind kind) {
  show_[kind] = !show_[kind];
  kindButtons_[kind]->setChecked(show_[kind]);
  kindItems_[kind]->setChecked(show_[kind]);
  NarisiGraf();
}

// The grid flag is saved to its preset slot at once, before the redraw.
void TSegStatForm::Grid1Click() {
  showGrid_ = !showGrid_;
  Slot(Preset::SegmentedStatistics::ShowGrid) = showGrid_ ? 1 : 0;
  NarisiGraf();
}

// While a mode is on, leaving commands, kind toggles, long-term buttons, view mode buttons and the
// threshold selector are disabled. Only the button of the active mode stays usable, so measure and
// t-test never run together. The nearest-point values are shown only while a mode is on.
void TSegStatForm::ApplyModeEnabling(bool on) {
  EnableLeavingCommands(*shell_, !on);
  for (auto* b : kindButtons_) b->setEnabled(!on);
  for (auto* b : longTermButtons_) b->setEnabled(!on && b->property("available").toBool());
  sbRR_->setEnabled(!on);
  sbHR_->setEnabled(!on);
  radioGroup2_->setEnabled(!on);
  sbtTest_->setEnabled(!on || tTestMode_);
  sbValues_->setEnabled(!on || measureMode_);
  for (const char* name :
       {"capLabelnear", "capLabelMean", "capLabelSTD", "capLabelSE", "capLabelC99", "capLabelC95",
        "capLabelTime", "capLabelMeandNN", "Label22", "capLabelRMS"})
    Value(name)->setEnabled(on);
  for (const char* name : {"Labelnear", "LabelTime", "LabelMean", "LabelSTD", "LabelSE", "LabelC95",
                           "LabelC99", "LabelMeandNN", "LabelRMS", "LabelpNN"})
    Value(name)->setVisible(on);
  // The tachogram is hidden while a mode runs. Its previous flag is kept in savedTacho_ and
  // restored when the mode ends.
  if (on) {
    savedTacho_ = show_[SegShowTacho];
    show_[SegShowTacho] = false;
  } else {
    show_[SegShowTacho] = savedTacho_;
  }
  kindButtons_[SegShowTacho]->setChecked(show_[SegShowTacho]);
  kindItems_[SegShowTacho]->setChecked(show_[SegShowTacho]);
}

void TSegStatForm::sbValuesClick(bool on) {
  sbValues_->setChecked(on);
  measureMode_ = on;
  ApplyModeEnabling(on);
  NarisiGraf();
}

void TSegStatForm::sbtTestClick(bool on) {
  sbtTest_->setChecked(on);
  const bool wasOn = tTestMode_;
  tTestMode_ = on;
  // A test counts as completed only when t-test mode was already on and both picks are set.
  // Turning the mode off after picking segments 3 and 7 keeps TTestDone; turning it on always
  // clears it.
  const bool completed = wasOn && TTestPick1 >= 0 && TTestPick2 >= 0;
  TTestPick1 = TTestPick2 = -1;
  // Entering clears the last test; leaving keeps only a pair completed now.
  TTestDone = !on && completed;
  Value("LabelTValue")->setEnabled(false);
  Value("LabelTTest")->setEnabled(false);
  // The pick labels are reset to "0" on both entering and leaving.
  for (const char* name :
       {"Labelnearest1", "Labeltime1", "Labelnearest2", "Labeltime2", "LabelTTest"})
    Value(name)->setText("0");
  panel13_->setVisible(on);
  sidePages_->setCurrentIndex(on ? 1 : 0);
  ApplyModeEnabling(on);
  NarisiGraf();
}

void TSegStatForm::ShowSegmentValues(int j) {
  const double c = SegmentCentre(firstSegment_, j);
  // j counts from zero, while the labels show it counting from one.
  Value("Labelnear")->setText(QString::number(j + 1));
  Value("LabelNearest")->setText(QString::number(j + 1));
  Value("LabelTime")->setText(Q(SegmentTimeLabel(c)));
  const std::pair<const char*, TSegmentArray> cells[] = {
      {"LabelMean", SegMean}, {"LabelMeandNN", SegMSD}, {"LabelSTD", SegSD},
      {"LabelSE", SegSE},     {"LabelC95", SegCI95},    {"LabelC99", SegCI99},
      {"LabelRMS", SegRMSSD}, {"LabelpNN", SegPNN}};
  for (const auto& [name, array] : cells)
    Value(name)->setText(Q(FloatStr(SegValue(array, j), 0, Decimals2)));
}

void TSegStatForm::Chart1MouseMove(const QPoint& pos) {
  lastMousePos_ = pos;
  // The nearest segment's values are written to the labels even outside the modes. The marker and
  // the replot follow only inside a mode.
  nearest_ = FindNearestSegmentPoint(series1_, pos);
  if (nearest_ >= 0) ShowSegmentValues(nearest_);
  if (measureMode_ || tTestMode_) {
    if (nearest_ >= 0)
      marker_->Show(series1_, nearest_, pos, SlotQColor(Preset::SegmentedStatistics::Cursor));
    else
      marker_->Hide();
    chart_->replot(QCustomPlot::rpQueuedReplot);
  }
}

void TSegStatForm::Chart1MouseDown(const QPoint& pos, Qt::MouseButton button) {
  if (!tTestMode_) return;
  // When no segment is remembered yet, the press position is used to find one.
  if (nearest_ < 0) Chart1MouseMove(pos);
  const QString time =
      nearest_ >= 0 ? Q(SegmentTimeLabel(SegmentCentre(firstSegment_, nearest_))) : "0";
  // The left button picks group 1 and the right button picks group 2. Other buttons leave both
  // picks as they are. When no segment is nearest, the pick stays at -1 and its label shows 0.
  if (button == Qt::LeftButton) {
    TTestPick1 = nearest_;
    Value("Labelnearest1")->setText(QString::number(TTestPick1 + 1));
    Value("Labeltime1")->setText(time);
  } else if (button == Qt::RightButton) {
    TTestPick2 = nearest_;
    Value("Labelnearest2")->setText(QString::number(TTestPick2 + 1));
    Value("Labeltime2")->setText(time);
  }
  const bool both = TTestPick1 != -1 && TTestPick2 != -1;
  Value("LabelTValue")->setEnabled(both);
  Value("LabelTTest")->setEnabled(both);
  // Until both groups are picked, no t-test counts as done.
  if (!both) {
    TTestDone = false;
    return;
  }
  const auto t = SegmentTTest(TTestPick1, TTestPick2);
  // When SegmentTTest gives no value, NaN is stored and handed to TTestText to display.
  TTestValue = t ? *t : std::nan("");
  Value("LabelTTest")->setText(Q(TTestText(TTestValue)));
  TTestDone = true;
  TTestGroup1 = TTestPick1;
  TTestGroup2 = TTestPick2;
  NarisiGraf();
}

void TSegStatForm::sbRRClick(int viewMode) {
  // Any mode other than 2 is treated as 1.
  ViewMode = static_cast<uint8_t>(viewMode == 2 ? 2 : 1);
  sbRR_->setChecked(ViewMode == 1);
  sbHR_->setChecked(ViewMode == 2);
  chart_->yAxis->setLabel(Q(ViewModeNames[ViewMode] + " (" + ViewModeUnits[ViewMode] + ")"));
  // With a fixed scale, the limits are taken from the RR or HR scale settings of the new mode.
  if (YAutoScale == 0) {
    TachoFixedYMax = ViewMode == 1 ? RRScaleMax : HRScaleMax;
    TachoFixedYMin = ViewMode == 1 ? RRScaleMin : HRScaleMin;
    if (TachoFixedYMax > TachoFixedYMin) chart_->yAxis->setRange(TachoFixedYMin, TachoFixedYMax);
  }
  // The series depend on the view mode, through Half and the heart-rate conversion, so they are
  // rebuilt before the redraw.
  IzracunajGraf();
  NarisiGraf();
}

void TSegStatForm::CheckSGAutoClick(bool checked) {
  checkSGAuto_->setChecked(checked);
  YAutoScale = checked ? 1 : 0;
  // The fixed limits are refreshed in both directions. They are applied to the axis only when auto
  // scaling is turned off and the range is not empty.
  TachoFixedYMax = ViewMode == 1 ? RRScaleMax : HRScaleMax;
  TachoFixedYMin = ViewMode == 1 ? RRScaleMin : HRScaleMin;
  if (!checked && TachoFixedYMax > TachoFixedYMin)
    chart_->yAxis->setRange(TachoFixedYMin, TachoFixedYMax);
  NarisiGraf();
}

void TSegStatForm::RadioGroup2Click(int index) {
  NNThresholdIndex = std::clamp(index, 0, 2);
  radio_[static_cast<size_t>(NNThresholdIndex)]->setChecked(true);
  nEdit1_->setEnabled(NNThresholdIndex == 2);
  // The spin box value is stored as the custom threshold whichever button was clicked. The
  // statistics pass reruns because the pNN values depend on it.
  NNThresholdTable[2] = static_cast<uint16_t>(std::abs(nEdit1_->value()));
  const platform::BusyCursor busy;
  CalcAllStatistics();
  IzracunajGraf();
  NarisiGraf();
}

void TSegStatForm::FileSaveAsItemClick() {
  auto& prompt = platform::CurrentPrompt();
  auto name =
      prompt.SaveFileName("Save As", ResultsFolder, "Segmented Statistics files (*.txt)|*.txt");
  // A cancelled dialog or an empty name saves nothing.
  if (!name || name->empty()) return;
  // A name without an extension gets ".txt" appended.
  if (std::filesystem::path(*name).extension().empty()) *name += ".txt";
  std::string error;
  bool ok = false;
  {
    const platform::BusyCursor busy(Qt::WaitCursor);
    chart_->replot();
    // The text is written for the segments shown, starting at firstSegment_ and running for count_
    // segments. On failure, the error text is shown to the user.
    ok = SaveSegStatText(*name, firstSegment_, count_, &error);
  }
  if (!ok) prompt.Error(error);
}

}  // namespace belvaro
