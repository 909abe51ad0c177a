/*
 * A window for editing a recording's beat series. The upper chart shows the original and modified
 * series, and in automatic mode a lower chart shows the corrected one. A stacked side panel offers
 * either manual editing (drag one point, then accept) or automatic, rule-based correction (Apply,
 * then accept). Every edit is wrapped in a command and pushed through history_ against model_.
 * Refresh then redraws the graphs, counts and button states from model_.State(), so no control
 * keeps edit state of its own. TAnalysisShell supplies the menus, the speed bar and the preset
 * callbacks. Global settings such as EditAutomatic, EditCorrection and ShowMarkers are read and
 * written directly.
 */
#include "analysis/mainwindow/qt/DataEditorForm.h"

#include <qcustomplot.h>

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "analysis/core/TachogramView.h"
#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/shell/qt/SlotColour.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/NamedLookup.h"
#include "platform/qt/QtColors.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

// Width of the stacked side panel; the panel buttons are made 24 px narrower than this.
constexpr int kPanelWidth = 190;
constexpr int kMarkerBarHeight = 24;
// The visible X span, in chart seconds, below which point markers (60) and value labels (30) are
// shown. For example, a 45 s zoom shows the points but no labels.
constexpr double kPointsSpan = 60, kLabelsSpan = 30;  // s
// A mouse press must land within this many pixels of a point to start dragging it.
constexpr int kDragReach = 6;                         // px

// The chart's X coordinate (axis seconds) of a time-axis value.
double ChartX(double x) { return TimeAxisHMS ? x * 86400.0 : x; }

// Bottom-axis labels as the tachogram writes them: seconds, or h:n:ss.
class TEditorTicker : public QCPAxisTicker {
 protected:
  // In seconds mode the tick is rounded to a whole number, so 12.6 is drawn as "13". Otherwise
  // AxisLabelText formats it, and the locale and format arguments are not used.
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                       int precision) override {
    if (!TimeAxisHMS) return QString::number(std::round(tick), 'f', 0);
    (void)locale, (void)formatChar, (void)precision;
    return QString::fromStdString(AxisLabelText(tick));
  }
};

// A read-only, frameless text box whose base colour is the parent's window colour, so the
// procedure text reads like a label.
QPlainTextEdit* Memo(QWidget* parent, const char* name, const QStringList& lines) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setReadOnly(true);
  memo->setPlainText(lines.join('\n'));
  memo->setFrameShape(QFrame::NoFrame);
  QPalette p = memo->palette();
  p.setColor(QPalette::Base, parent->palette().color(QPalette::Window));
  memo->setPalette(p);
  return memo;
}

// Copies the series into the graph with X converted by ChartX. setData is told the keys are
// already sorted, so the series X values must be ascending.
void SetGraph(QCPGraph* graph, const TEditorSeries& s) {
  QVector<double> x(static_cast<qsizetype>(s.Size())), y(static_cast<qsizetype>(s.Size()));
  for (size_t i = 0; i < s.Size(); ++i) {
    x[static_cast<qsizetype>(i)] = ChartX(s.X[i]);
    y[static_cast<qsizetype>(i)] = s.Y[i];
  }
  graph->setData(x, y, true);
}

}  // namespace

TDataEditorForm::TDataEditorForm(TLauncher& launcher, QWidget* parent)
    : QMainWindow(parent), launcher_(launcher), model_(ViewMode) {
  setObjectName("DataEditorForm");
  setWindowTitle("Data Editor");
  TAnalysisShellOptions options;
  options.Own = AnalysisTarget::DataEditor;
  options.PreferencePage = 10;
  options.ChartExport = false;
  options.ChartEditor = false;
  options.ReportTachogram = false;
  options.NavigationGroup = false;
  shell_ = new TAnalysisShell(this, launcher, options);
  // The editor leaves only through Exit, "Use changes" or "Cancel".
  shell_->FileMenu()->menuAction()->setVisible(false);
  // The Open button is hidden both as a widget and through the toolbar action that hosts it,
  // because the toolbar controls visibility through that action.
  shell_->Button("SbOpen")->setVisible(false);
  for (QAction* a : shell_->SpeedBar()->actions())
    if (shell_->SpeedBar()->widgetForAction(a) == shell_->Button("SbOpen")) a->setVisible(false);
  shell_->Command("Preferences1")->setShortcut(QKeySequence(Qt::Key_F9));
  // The shell's preset, redraw and main-chart hooks are routed to this form's Opcija, Refresh and
  // upper chart.
  shell_->ApplyPreset = [this] { Opcija(); };
  shell_->Redraw = [this] { Refresh(); };
  shell_->MainChart = [this] { return chart1_; };
  // After the shell's Exit has closed the editor, the tachogram once more.
  connect(shell_->Command("FileExitItem"), &QAction::triggered, this,
          [this] { launcher_.ReturnToTachogram(); });

  auto* show = shell_->AddMenu("Show", "Show1");
  auto* markers = show->addAction("Show Event Markers");
  markers->setObjectName("ShowMarkers1");
  markers->setCheckable(true);
  connect(markers, &QAction::triggered, this, [this] { sbShowMarClick(); });
  auto* grid = show->addAction("Grid");
  grid->setObjectName("Grid1");
  grid->setCheckable(true);
  connect(grid, &QAction::triggered, this, [this] { Grid1Click(); });

  QToolBar* bar = shell_->SpeedBar();
  // Toolbar buttons go through AddButton so they are registered in controls_ and can later be
  // found by name through Control.
  connect(AddButton("SbUnzoom", "Unzoom", "Unzoom"), &QToolButton::clicked, this,
          &TDataEditorForm::SbUnzoomClick);
  auto* showMar = AddButton("sbShowMar", "Markers", "Show Event Markers");
  showMar->setCheckable(true);
  connect(showMar, &QToolButton::clicked, this, &TDataEditorForm::sbShowMarClick);
  bar->addSeparator();
  // The Manual and Automatic buttons form an exclusive group; SwitchMode sets which one is
  // checked.
  auto* modes = new QButtonGroup(this);
  for (const char* name : {"sbManual", "sbAutomatic"}) {
    // The name is compared as a std::string because comparing two const char* values would compare
    // addresses rather than text.
    auto* b = AddButton(name, name == std::string("sbManual") ? "Manual" : "Automatic", "");
    b->setCheckable(true);
    modes->addButton(b);
  }
  connect(static_cast<QToolButton*>(Control("sbManual")), &QToolButton::clicked, this,
          &TDataEditorForm::sbManualClick);
  connect(static_cast<QToolButton*>(Control("sbAutomatic")), &QToolButton::clicked, this,
          &TDataEditorForm::sbAutomaticClick);
  bar->addSeparator();
  connect(AddButton("btBack", "Use changes", "Back to Time Diagram"), &QToolButton::clicked, this,
          &TDataEditorForm::btBackClick);
  connect(AddButton("btCancel", "Cancel", ""), &QToolButton::clicked, this,
          &TDataEditorForm::btCancelClick);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The marker bar, the charts and both panels must exist before Refresh below, which writes to
  // LabelCorrected, the panel buttons and all three graphs.
  BuildMarkerBar();
  layout->addWidget(markerBar_);
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  auto* charts = new QVBoxLayout;
  charts->setSpacing(0);
  BuildCharts();
  charts->addWidget(chart1_, 1);
  charts->addWidget(chart2_, 1);
  row->addLayout(charts, 1);
  panels_ = new QStackedWidget(central);
  panels_->setFixedWidth(kPanelWidth);
  panels_->addWidget(BuildManualPanel());
  panels_->addWidget(BuildAutomaticPanel());
  row->addWidget(panels_);
  layout->addLayout(row, 1);
  setCentralWidget(central);

  // Opening.
  gridVisible_ = Slot(Common::DataEditor::ShowGrid) == 1;
  Refresh();
  shell_->Opcija();
  SetAxes();
  // The marker bar is shown only when markers are enabled and a marker file was found. The toolbar
  // button and the menu item mirror the same state.
  const bool markersShown = ShowMarkers && MarkerFileFound;
  markerBar_->setVisible(markersShown);
  showMar->setChecked(markersShown);
  markers->setChecked(markersShown);
  // EditCorrection 0 selects Deleting; any other value selects Interpolating.
  deleting_->setChecked(EditCorrection == 0);
  interpolating_->setChecked(EditCorrection != 0);
  // EditIdentification 0 is the percent rule and 1 the SD rule. Any other value leaves both radios
  // unchecked and both edits disabled, and Identification then returns -1.
  if (EditIdentification == 0) percentRule_->setChecked(true);
  if (EditIdentification == 1) sdRule_->setChecked(true);
  percentEdit_->setEnabled(EditIdentification == 0);
  sdEdit_->setEnabled(EditIdentification == 1);
  nEdit_->setText(QString::number(EditPrecedingBeats));
  percentEdit_->setText(QString::number(EditPercent));
  sdEdit_->setText(QString::fromStdString(FloatStr(EditSDFactor, 0, 1)));
  static_cast<QLabel*>(Control("LabelTotal"))
      ->setText(QString(" %1 ").arg(static_cast<qlonglong>(model_.State().Modified.Size())));
  // Runs last so the panel, the zoom mode, the lower chart and the title placement match
  // EditAutomatic.
  SwitchMode();
}

TDataEditorForm::~TDataEditorForm() = default;

QWidget* TDataEditorForm::Control(const QString& name) const {
  // Names registered in controls_ (toolbar and panel buttons) are found there first; any other
  // name is searched among the form's child widgets.
  if (platform::HasNamed(controls_, name)) return platform::Named(controls_, name, "control");
  return platform::Named(findChild<QWidget*>(name), name, "control");
}

QToolButton* TDataEditorForm::AddButton(const char* name, const QString& caption,
                                        const QString& hint) {
  auto* b = new QToolButton(shell_->SpeedBar());
  b->setObjectName(name);
  b->setText(caption);
  // An empty hint leaves the button without a tooltip.
  if (!hint.isEmpty()) b->setToolTip(hint);
  shell_->SpeedBar()->addWidget(b);
  controls_[name] = b;
  return b;
}

void TDataEditorForm::BuildCharts() {
  // Each chart gets its title element in layout row 1, below the axis rect. SwitchMode later
  // removes and re-adds the upper chart's title.
  auto make = [this](const char* name, const char* title, QCPTextElement*& element) {
    auto* chart = new QCustomPlot(this);
    chart->setObjectName(name);
    chart->setMinimumHeight(120);
    element = new QCPTextElement(chart, title, QFont("Arial", 10, QFont::Bold));
    chart->plotLayout()->addElement(1, 0, element);
    // At least 100 pixels between the time labels.
    connect(chart, &QCustomPlot::afterLayout, chart, [chart] {
      // Keeps at least 100 px per tick label: an 850 px wide axis rect gets 8 ticks, and anything
      // under 300 px gets 2.
      chart->xAxis->ticker()->setTickCount(std::max(2, chart->axisRect()->width() / 100));
    });
    for (QCPAxis* axis : {chart->xAxis, chart->yAxis}) {
      axis->ticker()->setTickCount(8);
      axis->setSubTicks(true);
    }
    // The replaced ticker draws labels through TEditorTicker; its tick count comes from the
    // afterLayout handler above.
    chart->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TEditorTicker));
    // The axis title follows the ClockTimeAxis slot, while the tick text follows TimeAxisHMS.
    chart->xAxis->setLabel(Slot(Common::Tachogram::ClockTimeAxis) == 0 ? "Time (s)"
                                                                       : "Time (h:m:s)");
    chart->yAxis->setLabel(
        QString::fromStdString(ViewModeNames[ViewMode] + " (" + ViewModeUnits[ViewMode] + ")"));
    chart->yAxis->setPadding(10);
    return chart;
  };
  chart1_ = make("Chart1", "Original Data", title1_);
  chart2_ = make("Chart2", "Modified Data", title2_);
  // The upper chart holds the reference and modified graphs, with modified added second so it is
  // drawn on top. The lower chart holds only the corrected graph.
  reference_ = chart1_->addGraph();
  reference_->setName("Original Data");
  modified_ = chart1_->addGraph();
  modified_->setName("Modified Data");
  corrected_ = chart2_->addGraph();
  corrected_->setName("Modified Data");
  chart1_->legend->setVisible(true);
  chart1_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
  // The upper chart's mouse events go through eventFilter for dragging and the marker bar. Mouse
  // tracking lets moves arrive with no button pressed.
  chart1_->installEventFilter(this);
  chart1_->setMouseTracking(true);
  // Every change to the upper X range, whether from zooming or from SetAxes, re-runs the point and
  // label visibility rules.
  connect(chart1_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          [this] { ApplyDisplayRules(); });
}

// Each button is registered in controls_ under its name and connected to its member handler, so
// ShowPanelState can enable it by name.
void TDataEditorForm::AddPanelButtons(QWidget* panel, QVBoxLayout* layout,
                                      std::initializer_list<TPanelButton> buttons) {
  for (const TPanelButton& b : buttons) {
    auto* button = new QToolButton(panel);
    button->setObjectName(b.Name);
    button->setText(b.Caption);
    button->setToolTip(b.Hint);
    button->setMinimumWidth(kPanelWidth - 24);
    layout->addWidget(button);
    controls_[b.Name] = button;
    connect(button, &QToolButton::clicked, this, b.Handler);
  }
}

QWidget* TDataEditorForm::BuildManualPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName("PanelManual");
  auto* l = new QVBoxLayout(panel);
  l->addWidget(Memo(panel, "Memo1",
                    {"PROCEDURE", "", "1. Zoom with the ", "   left mouse ", "   button to a time ",
                     "   interval of less ", "   than 60 s.", "", "2. Drag and drop ",
                     "    the data point.", "", "3. Press the ", "    Accept button."}));
  AddPanelButtons(
      panel, l,
      {{"sbAccept", "Accept", "Accept the Last Modification", &TDataEditorForm::sbAcceptClick},
       {"sbUndoLast", "Undo Last", "Undo Last Modification", &TDataEditorForm::sbUndoLastClick},
       {"sbUndoAll", "Undo All", "Undo All Modifications", &TDataEditorForm::sbUndoAllClick}});
  l->addStretch();
  return panel;
}

QWidget* TDataEditorForm::BuildAutomaticPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName("PanelAutomatic");
  auto* l = new QVBoxLayout(panel);
  auto* totalRow = new QHBoxLayout;
  totalRow->addWidget(new QLabel(" Total nr. of beats: ", panel));
  auto* total = new QLabel(" 0 ", panel);
  total->setObjectName("LabelTotal");
  totalRow->addWidget(total);
  totalRow->addStretch();
  l->addLayout(totalRow);

  auto entry = [panel](const char* name) {
    auto* e = new QLineEdit(panel);
    e->setObjectName(name);
    e->setMaximumWidth(60);
    return e;
  };
  auto* nRow = new QHBoxLayout;
  nRow->addWidget(new QLabel("Number of\npreceding\nbeats:", panel));
  nEdit_ = entry("NEdit3");
  nRow->addWidget(nEdit_);
  l->addLayout(nRow);
  auto* rules = new QButtonGroup(panel);
  // In each rule row the value entry sits left of its radio. The two radios share an exclusive
  // group.
  auto ruleRow = [&](const char* button, const char* caption, QLineEdit*& edit,
                     const char* editName) {
    auto* r = new QHBoxLayout;
    auto* radio = new QRadioButton(caption, panel);
    radio->setObjectName(button);
    rules->addButton(radio);
    edit = entry(editName);
    r->addWidget(edit);
    r->addWidget(radio);
    l->addLayout(r);
    return radio;
  };
  percentRule_ = ruleRow("RadioButton1", "% mean", percentEdit_, "Nedit1");
  sdRule_ = ruleRow("RadioButton2", "x SD", sdEdit_, "NEdit2");
  // Choosing a rule stores it in EditIdentification, enables only that rule's entry and marks
  // Apply as pending.
  for (QRadioButton* r : {percentRule_, sdRule_})
    connect(r, &QRadioButton::clicked, this, [this] {
      const int id = Identification();
      EditIdentification = static_cast<uint8_t>(id);
      percentEdit_->setEnabled(id == 0);
      sdEdit_->setEnabled(id == 1);
      model_.MutableState().ApplyPending = true;
      ShowPanelState();
    });
  // The edits are filtered so that a click into any of them re-enables Apply (see eventFilter).
  for (QLineEdit* e : {nEdit_, percentEdit_, sdEdit_}) e->installEventFilter(this);

  auto* group = new QGroupBox("Correction", panel);
  group->setObjectName("RadioGroup1");
  auto* g = new QVBoxLayout(group);
  deleting_ = new QRadioButton("Deleting", group);
  interpolating_ = new QRadioButton("Interpolating", group);
  g->addWidget(deleting_);
  g->addWidget(interpolating_);
  // Choosing a correction stores 0 for Deleting or 1 for Interpolating and marks Apply as pending.
  for (QRadioButton* r : {deleting_, interpolating_})
    connect(r, &QRadioButton::clicked, this, [this] {
      EditCorrection = deleting_->isChecked() ? 0 : 1;
      model_.MutableState().ApplyPending = true;
      ShowPanelState();
    });
  l->addWidget(group);

  AddPanelButtons(
      panel, l,
      {{"SpeedButton4", "Apply", "Execute data correction", &TDataEditorForm::SpeedButton4Click},
       {"SpeedButton2", "Accept", "Accept the Last Modification",
        &TDataEditorForm::SpeedButton2Click},
       {"SpeedButton5", "Undo All", "Undo All Modifications", &TDataEditorForm::sbUndoAllClick}});
  auto* countRow = new QHBoxLayout;
  countRow->addWidget(new QLabel(" Corrected beats: ", panel));
  auto* count = new QLabel(" 0 ", panel);
  count->setObjectName("LabelCorrected");
  countRow->addWidget(count);
  countRow->addStretch();
  l->addLayout(countRow);
  l->addWidget(Memo(panel, "Memo2",
                    {"PROCEDURE", "", "1. Modify ", "    parameters if ", "    required.", "",
                     "2. Press the", "    Apply button.", "", "3. Repeat steps ", "    1 and 2 or ",
                     "    press the", "    Accept button."}));
  return panel;
}

// The three sunken fields, Label22 (index/count), Label24 (time) and Label26 (text), are filled by
// UpdateMarkerBar.
void TDataEditorForm::BuildMarkerBar() {
  markerBar_ = new QFrame(this);
  markerBar_->setObjectName("SpeedBarMar");
  markerBar_->setFixedHeight(kMarkerBarHeight);
  auto* l = new QHBoxLayout(markerBar_);
  l->setContentsMargins(4, 0, 4, 0);
  auto field = [this](const char* name, int width) {
    auto* f = new QLabel(markerBar_);
    f->setObjectName(name);
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Sunken);
    f->setMinimumWidth(width);
    return f;
  };
  l->addWidget(new QLabel("Event Marker:", markerBar_));
  l->addWidget(field("Label22", 60));
  l->addWidget(new QLabel("Time: ", markerBar_));
  l->addWidget(field("Label24", 80));
  l->addWidget(new QLabel("Text: ", markerBar_));
  l->addWidget(field("Label26", 240), 1);
  auto* list = new QToolButton(markerBar_);
  list->setObjectName("SpeedButton1");
  list->setText("...");
  list->setToolTip("List of Event Markers");
  connect(list, &QToolButton::clicked, this, [this] {
    // The list callback may be unset; the chart is replotted either way.
    if (ShowMarkerList) ShowMarkerList();
    chart1_->replot();
  });
  l->addWidget(list);
}

// ---- State shown -------------------------------------------------------------------

void TDataEditorForm::Push(std::unique_ptr<TEditorCommand> command) {
  // The command and model_ are handed to history_; Refresh then redraws everything from the
  // resulting state.
  history_.Push(std::move(command), model_);
  Refresh();
}

void TDataEditorForm::Refresh() {
  const auto& s = model_.State();
  SetGraph(modified_, s.Modified);
  SetGraph(reference_, s.Reference);
  SetGraph(corrected_, s.Corrected);
  static_cast<QLabel*>(Control("LabelCorrected"))
      ->setText(QString::fromStdString(CorrectedCountText(
          s.CorrectedCount, static_cast<int32_t>(s.Modified.Size() ? s.Modified.Size() : 1))));
  ShowPanelState();
  ApplyDisplayRules();
  NarisiMarkerje();
  chart2_->replot();
}

void TDataEditorForm::ShowPanelState() {
  const auto& s = model_.State();
  // The Undo Last, Apply and automatic Accept buttons follow the state's flags; the other buttons
  // stay enabled.
  Control("sbUndoLast")->setEnabled(s.UndoLastEnabled);
  Control("SpeedButton4")->setEnabled(s.ApplyPending);
  Control("SpeedButton2")->setEnabled(s.AutoAcceptEnabled);
}

void TDataEditorForm::Opcija() {
  // Applies the DataEditor preset colours to both charts. The gradient uses the Panel colour at
  // both ends, in the preset's direction.
  for (QCustomPlot* chart : {chart1_, chart2_}) {
    chart->axisRect()->setBackground(SlotOn(Preset::DataEditor::NoBack)
                                         ? QBrush(Qt::NoBrush)
                                         : QBrush(SlotQColor(Preset::DataEditor::PlotBack)));
    if (SlotOn(Preset::DataEditor::GradientVisible))
      chart->setBackground(QBrush(PanelGradient(SlotQColor(Preset::DataEditor::Panel),
                                                SlotQColor(Preset::DataEditor::Panel),
                                                Slot(Preset::DataEditor::GradientDirection))));
    else
      chart->setBackground(QBrush(SlotQColor(Preset::DataEditor::Panel)));
    for (QCPAxis* axis : {chart->xAxis, chart->yAxis}) {
      axis->grid()->setPen(QPen(SlotQColor(Preset::DataEditor::Grid), 0, Qt::DotLine));
      axis->setTickLabelColor(SlotQColor(Preset::DataEditor::Axis));
      axis->setLabelColor(SlotQColor(Preset::DataEditor::Axis));
      axis->setBasePen(QPen(SlotQColor(Preset::DataEditor::Axis)));
      axis->setTickPen(QPen(SlotQColor(Preset::DataEditor::Axis)));
      axis->setSubTickPen(QPen(SlotQColor(Preset::DataEditor::Axis)));
    }
  }
  chart1_->legend->setBrush(QBrush(SlotQColor(Preset::DataEditor::PlotBack)));
  chart1_->selectionRect()->setPen(QPen(SlotQColor(Preset::DataEditor::ZoomBorder), 2));
  chart1_->selectionRect()->setBrush(QBrush(SlotQColor(Preset::DataEditor::ZoomArea)));
  const int width = SlotOn(Preset::DataEditor::WiderPlotLines) ? 2 : 1;
  reference_->setPen(QPen(SlotQColor(Preset::DataEditor::OriginalData), width));
  modified_->setPen(QPen(SlotQColor(Preset::DataEditor::ModifiedData), width));
  corrected_->setPen(QPen(SlotQColor(Preset::DataEditor::ModifiedData), width));
  ApplyDisplayRules();
}

void TDataEditorForm::SetAxes() {
  // The Y limits come from the automatic or the fixed tachogram values, and X spans the tachogram
  // window in axis seconds. A range that is empty or inverted is skipped and leaves the axis as it
  // was.
  const bool autoScale = YAutoScale == 1;
  const double low = autoScale ? TachoAutoYMin : TachoFixedYMin;
  const double high = autoScale ? TachoAutoYMax : TachoFixedYMax;
  const double x0 = AxisSeconds(WindowStart), x1 = AxisSeconds(WindowEnd);
  for (QCustomPlot* chart : {chart1_, chart2_}) {
    if (high > low) chart->yAxis->setRange(low, high);
    if (x1 > x0) chart->xAxis->setRange(x0, x1);
  }
}

void TDataEditorForm::ApplyDisplayRules() {
  // Returns while the upper chart does not exist yet.
  if (!chart1_) return;
  const QCPRange range = chart1_->xAxis->range();
  const bool automatic = EditAutomatic;
  // Visibility depends on the current zoom: for example, a 100 s span hides both the points and
  // the labels.
  pointsVisible_ = range.size() <= kPointsSpan;
  labelsVisible_ = range.size() <= kLabelsSpan;
  for (QCustomPlot* chart : {chart1_, chart2_})
    for (QCPAxis* axis : {chart->xAxis, chart->yAxis}) axis->grid()->setVisible(gridVisible_);
  if (auto* grid = findChild<QAction*>("Grid1")) grid->setChecked(gridVisible_);
  // Point markers are 8 px with WiderPointSize and 5 px without, and are drawn only in manual
  // mode.
  const double size = SlotOn(Preset::DataEditor::WiderPointSize) ? 8 : 5;
  if (pointsVisible_ && !automatic)
    modified_->setScatterStyle(QCPScatterStyle(
        QCPScatterStyle::ssCircle, QPen(SlotQColor(Preset::DataEditor::DataPointBorder)),
        QBrush(SlotQColor(Preset::DataEditor::DataPointArea)), size));
  else
    modified_->setScatterStyle(QCPScatterStyle::ssNone);
  // Value labels are rebuilt on every call. Only points inside the visible X range get a label,
  // showing the value rounded to a whole number just above the point.
  for (QCPItemText* label : valueLabels_) chart1_->removeItem(label);
  valueLabels_.clear();
  if (labelsVisible_ && !automatic) {
    const auto& s = model_.State().Modified;
    for (size_t i = 0; i < s.Size(); ++i) {
      const double x = ChartX(s.X[i]);
      if (x < range.lower || x > range.upper) continue;
      auto* label = new QCPItemText(chart1_);
      label->position->setCoords(x, s.Y[i]);
      label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
      label->setText(QString::number(s.Y[i], 'f', 0));
      label->setFont(QFont("Arial", 7));
      label->setClipToAxisRect(true);
      valueLabels_.push_back(label);
    }
  }
  chart1_->replot();
}

void TDataEditorForm::NarisiMarkerje() {
  // Marker lines are rebuilt on every call. Marker times are indexed from 1 up to the smaller of
  // MarkerCount and MaxMarkers.
  for (QCPItemStraightLine* line : markerLines_) chart1_->removeItem(line);
  markerLines_.clear();
  if (ShowMarkers && MarkerFileFound) {
    const QPen pen(platform::ColorToQColor(MarkerLineColor), 1);
    for (int32_t n = 1; n <= std::min(MarkerCount, MaxMarkers); ++n) {
      const double x = AxisSeconds(MarkerTimes[static_cast<size_t>(n)]);
      auto* line = new QCPItemStraightLine(chart1_);
      // Two points with the same X and different Y make QCPItemStraightLine draw an endless
      // vertical line at the marker time.
      line->point1->setCoords(x, 0);
      line->point2->setCoords(x, 1);
      line->setPen(pen);
      markerLines_.push_back(line);
    }
  }
  chart1_->replot();
}

void TDataEditorForm::UpdateMarkerBar(double axisSeconds) {
  auto set = [this](const char* name, const QString& text) {
    static_cast<QLabel*>(Control(name))->setText(text);
  };
  // A negative time clears the fields, as does MarkerAtCursor returning 0 or less. Otherwise
  // Label22 reads, for example, "3/12" for the third of twelve markers.
  const int32_t n = axisSeconds < 0 ? 0 : MarkerAtCursor(axisSeconds);
  if (n <= 0) {
    set("Label22", "");
    set("Label24", "");
    set("Label26", "");
    return;
  }
  set("Label22", QString("%1/%2").arg(n).arg(MarkerCount));
  set("Label24", QString::fromStdString(EventMarkerTimeText(n)));
  set("Label26", QString::fromStdString(MarkerTexts[static_cast<size_t>(n)]));
}

// ---- Modes -----------------------------------------------------------------------------

void TDataEditorForm::SwitchMode() {
  // Automatic mode shows panel 1, hides Unzoom, resets the axes, disables the zoom rectangle and
  // shows the lower chart. Manual mode reverses each of these.
  const bool automatic = EditAutomatic;
  static_cast<QToolButton*>(Control("sbManual"))->setChecked(!automatic);
  static_cast<QToolButton*>(Control("sbAutomatic"))->setChecked(automatic);
  panels_->setCurrentIndex(automatic ? 1 : 0);
  for (QAction* a : shell_->SpeedBar()->actions())
    if (shell_->SpeedBar()->widgetForAction(a) == Control("SbUnzoom")) a->setVisible(!automatic);
  if (automatic) SetAxes();
  chart1_->setSelectionRectMode(automatic ? QCP::srmNone : QCP::srmZoom);
  chart2_->setVisible(automatic);
  chart1_->legend->setVisible(!automatic);
  // The title sits under the upper chart only while the lower one is shown.
  QCPLayoutGrid* layout = chart1_->plotLayout();
  // In manual mode the title leaves row 1 and simplify removes the empty row. take keeps title1_
  // alive so automatic mode can add it back.
  if (!automatic && layout->hasElement(1, 0)) {
    layout->take(title1_);
    layout->simplify();
  } else if (automatic && !layout->hasElement(1, 0)) {
    layout->addElement(1, 0, title1_);
  }
  chart1_->setCursor(automatic ? Qt::ArrowCursor : Qt::PointingHandCursor);
  // Every mode switch marks Apply as pending, so the rule can be run again in the new mode.
  model_.MutableState().ApplyPending = true;
  ShowPanelState();
  ApplyDisplayRules();
  chart1_->replot();
  chart2_->replot();
}

void TDataEditorForm::sbManualClick() {
  EditAutomatic = false;
  SwitchMode();
}

void TDataEditorForm::sbAutomaticClick() {
  EditAutomatic = true;
  SwitchMode();
}

// ---- Commands -------------------------------------------------------------------------

void TDataEditorForm::DragPoint(size_t index, double value) { Push(DragCommand(index, value)); }

// Each button only pushes its command; what the command does to the model is decided by the
// command and history_.
void TDataEditorForm::sbAcceptClick() { Push(ManualAcceptCommand()); }
void TDataEditorForm::sbUndoLastClick() { Push(UndoLastCommand()); }
void TDataEditorForm::sbUndoAllClick() { Push(UndoAllCommand()); }
void TDataEditorForm::SpeedButton2Click() { Push(AutoAcceptCommand()); }

// Returns -1 when neither rule radio is checked.
int TDataEditorForm::Identification() const {
  if (percentRule_->isChecked()) return 0;
  if (sdRule_->isChecked()) return 1;
  return -1;
}

void TDataEditorForm::StoreControls(const TEntryCheck& entries) {
  StoreEditorSettings(entries, Identification(), deleting_->isChecked() ? 0 : 1, nullptr);
}

void TDataEditorForm::SpeedButton4Click() {
  // The entries are checked against the number of modified beats. On failure the prompt beeps,
  // shows the reason and moves focus to the entry that failed.
  const TEntryCheck check = CheckEditorEntries(
      nEdit_->text().toStdString(), percentEdit_->text().toStdString(),
      sdEdit_->text().toStdString(), static_cast<int32_t>(model_.State().Modified.Size()));
  if (!check.Ok) {
    auto& prompt = platform::CurrentPrompt();
    prompt.Beep();
    prompt.Message(platform::PromptKind::Information, check.Text);
    QLineEdit* edit = check.Entry == TEditorEntry::PrecedingBeats ? nEdit_
                      : check.Entry == TEditorEntry::Percent      ? percentEdit_
                                                                  : sdEdit_;
    edit->setFocus();
    return;
  }
  StoreControls(check);
  TCorrectionRule rule;
  rule.PrecedingBeats = check.Values.PrecedingBeats;
  rule.Percent = check.Values.Percent;
  rule.SDFactor = check.Values.SDFactor;
  // The rule and correction kinds are taken from the globals that the radio handlers keep in step
  // with the controls.
  rule.Identification = EditIdentification;
  rule.Correction = EditCorrection;
  // The busy cursor lasts until the apply command has been pushed and the form redrawn.
  const platform::BusyCursor busy;
  Push(ApplyCommand(rule));
}

void TDataEditorForm::Close(const std::function<void()>& then) {
  // closed_ makes any second call a no-op, so the follow-up action runs at most once. When the
  // form is hosted in an MDI subwindow, that subwindow is closed instead of the form itself.
  if (closed_) return;
  closed_ = true;
  QPointer<TDataEditorForm> self(this);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
  if (then) then();
}

void TDataEditorForm::btBackClick() {
  // The model's changes are taken over first. The entries are then stored after being checked
  // against MaxPrecedingBeats rather than the series length.
  UseEditorChanges(model_, EditAutomatic);
  StoreControls(CheckEditorEntries(nEdit_->text().toStdString(), percentEdit_->text().toStdString(),
                                   sdEdit_->text().toStdString(), MaxPrecedingBeats));
  Close(NewPlot);
}

void TDataEditorForm::btCancelClick() {
  // Only this session's work is dropped: a recording edited by an earlier
  // use of the editor stays as it is in memory rather than being reloaded.
  DataEdited = model_.EditedAtOpening();
  // If the recording was already edited when the editor opened, the plot is rebuilt; otherwise the
  // earlier plot is restored.
  Close(model_.EditedAtOpening() ? NewPlot : OldPlot);
}

void TDataEditorForm::SbUnzoomClick() {
  // Returns both charts to the tachogram window and redraws points and labels for that span.
  SetAxes();
  ApplyDisplayRules();
}

void TDataEditorForm::Grid1Click() {
  gridVisible_ = !gridVisible_;
  // The toggle is saved in the ShowGrid slot, which the constructor reads on the next opening.
  Slot(Common::DataEditor::ShowGrid) = gridVisible_ ? 1 : 0;
  ApplyDisplayRules();
  chart2_->replot();
}

void TDataEditorForm::sbShowMarClick() {
  auto* button = static_cast<QToolButton*>(Control("sbShowMar"));
  auto* item = findChild<QAction*>("ShowMarkers1");
  // Without a marker file, the button and the menu item are forced back to unchecked and
  // ShowMarkers is left unchanged.
  if (!MarkerFileFound) {
    auto& prompt = platform::CurrentPrompt();
    prompt.Beep();
    prompt.Message(platform::PromptKind::Information, "No Event Markers in this file!");
    button->setChecked(false);
    item->setChecked(false);
    return;
  }
  ShowMarkers = !ShowMarkers;
  button->setChecked(ShowMarkers);
  item->setChecked(ShowMarkers);
  markerBar_->setVisible(ShowMarkers);
  NarisiMarkerje();
}

// ---- Mouse: dragging a beat and the marker bar -------------------------------------------

bool TDataEditorForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != chart1_) {
    // For the filtered line edits, a mouse press re-enables Apply, and the event is still passed
    // on unconsumed.
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QLineEdit*>(watched)) {
      model_.MutableState().ApplyPending = true;
      ShowPanelState();
    }
    return QMainWindow::eventFilter(watched, event);
  }
  // Leaving the chart clears the marker fields.
  if (event->type() == QEvent::Leave) UpdateMarkerBar(-1);
  auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (!mouse) return QMainWindow::eventFilter(watched, event);
  const QPointF pos = mouse->position();
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      // A drag starts only in manual mode, with the left button, and while points are visible
      // (span of 60 s or less).
      if (EditAutomatic || mouse->button() != Qt::LeftButton || !pointsVisible_) break;
      const auto& s = model_.State().Modified;
      // Picks the nearest point within kDragReach pixels. Because the test is <=, an equal
      // distance later in the series wins.
      double best = kDragReach;
      long hit = -1;
      for (size_t i = 0; i < s.Size(); ++i) {
        const double dx = chart1_->xAxis->coordToPixel(ChartX(s.X[i])) - pos.x();
        const double dy = chart1_->yAxis->coordToPixel(s.Y[i]) - pos.y();
        const double d = std::hypot(dx, dy);
        if (d <= best) best = d, hit = static_cast<long>(i);
      }
      if (hit < 0) break;
      dragging_ = hit;
      dragValue_ = s.Y[static_cast<size_t>(hit)];
      return true;  // no zoom rectangle while a beat is dragged
    }
    case QEvent::MouseMove: {
      // While markers are shown, the fields follow the cursor; outside the axis rect they are
      // cleared.
      if (ShowMarkers && MarkerFileFound) {
        const bool inside = chart1_->axisRect()->rect().contains(pos.toPoint());
        UpdateMarkerBar(inside ? chart1_->xAxis->pixelToCoord(pos.x()) : -1);
      }
      if (dragging_ < 0) break;
      // The dragged value cannot go below MinEditorValue. Only the graph's copy changes while
      // dragging; the model is untouched until release.
      dragValue_ = std::max(chart1_->yAxis->pixelToCoord(pos.y()), MinEditorValue);
      // The graph index equals the series index because SetGraph copies the series in order.
      auto it = modified_->data()->begin() + dragging_;
      it->value = dragValue_;
      chart1_->replot(QCustomPlot::rpQueuedReplot);
      return true;
    }
    // Release pushes one drag command with the final value, and the resulting Refresh rebuilds the
    // graph from the model.
    case QEvent::MouseButtonRelease: {
      if (dragging_ < 0) break;
      const size_t index = static_cast<size_t>(dragging_);
      dragging_ = -1;
      DragPoint(index, dragValue_);
      return true;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace belvaro
