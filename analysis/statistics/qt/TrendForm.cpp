/*
 * Draws the trend window: a QCustomPlot holding the resampled tachogram as RR or HR, straight
 * trend lines for the whole record, the zoomed stretch and each segment, and bars at segment
 * boundaries, beside a panel of fit values. DefinirajSerije builds the source and boundary series
 * and runs CalcTrend. NarisiTrend reads TrendResults (1 whole record, 2 zoomed stretch, 3 onward
 * one per segment) into labels and lines and writes show_ back to the common slots. Opcija applies
 * the preset slots and loads show_ from those slots. In measurement mode, hidden segment midpoints
 * in series1_ let the mouse pick a segment and show its fit.
 */
#include "analysis/statistics/qt/TrendForm.h"

#include <qcustomplot.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <limits>

#include "analysis/core/Navigation.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "analysis/statistics/StretchTexts.h"
#include "analysis/statistics/Trend.h"
#include "analysis/statistics/qt/SegmentChart.h"
#include "analysis/statistics/qt/WindowControls.h"
#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/QtStrings.h"

namespace belvaro {

using platform::Q;

namespace {

// Pairs a toolbar/menu toggle with the common slot that records whether its view is on.
struct TViewControl {
  TToggleControl Control;
  TCommonSlot Slot;
};

// In the order of TTrendView.
const std::array<TViewControl, TrendViewCount> ViewControls = {{
    {{"sbCel", "All", "Trend of Whole File", "Trend1", "&Trend (Whole File)"},
     Common::Trend::ShowWholeTrend},
    {{"sbSeg", "Segm", "Trend of Segments", "SegmentedTrend1", "&Segmented Trend"},
     Common::Trend::ShowSegmentedTrend},
    {{"sbTimeD", "Tacho", "Tachogram", "TimeDiagram1", "T&achogram"}, Common::Trend::ShowTachogram},
    {{"sbShowSeg", "Seg", "Show Time Segments", "Segments1", "Time Seg&ments"},
     Common::Trend::ShowTimeSegments},
    {{"sbZoomed", "Zoom", "Trend of Zoomed File", "Trend2", "T&rend (Zoomed File)"},
     Common::Trend::ShowZoomedTrend},
}};

// Blank for an undefined fit; otherwise the value is formatted by FloatStr with Decimals2.
QString Cell(const TTrendFit& fit, double value) {
  return fit.Defined ? Q(FloatStr(value, 0, Decimals2)) : QString();
}

// The line A + B*t, so A=800, B=0.1 and t=60 give 806. An undefined fit gives NaN, which leaves a
// gap in the graph.
double LineY(const TTrendFit& fit, double t) {
  return fit.Defined ? fit.A + fit.B * t : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

TTrendForm::TTrendForm(TLauncher& launcher, QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Trend");
  setObjectName("TrendForm");
  measureMode_ = false;
  TAnalysisShellOptions options;
  options.Own = AnalysisTarget::Trend;
  options.PreferencePage = 7;
  options.PreviewBusyIndex = 5;
  options.SaveAs = true;
  shell_ = new TAnalysisShell(this, launcher, options);

  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  chart_ = new QCustomPlot(central);
  chart_->setObjectName("ChartTrend");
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
  shell_->MainChart = [this] { return chart_; };
  shell_->ApplyPreset = [this] { Opcija(); };
  shell_->Redraw = [this] { NarisiTrend(); };
  shell_->PrintForm1Click = [this] { return PrintForm1Click(); };

  // WindowReady is false while the view-mode buttons and the auto-scale box take their stored
  // states; CheckYAutoClick returns early while it is false.
  WindowReady = false;
  sbRR_->setChecked(ViewMode == 1);
  sbHR_->setChecked(ViewMode == 2);
  checkYAuto_->setChecked(YAutoScale == 1);
  WindowReady = true;
  const platform::BusyCursor busy;
  // Series and trends are built before the presets are applied and the first draw reads them.
  DefinirajSerije();
  shell_->Opcija();
  NarisiTrend();
}

TTrendForm::~TTrendForm() = default;

void TTrendForm::BuildChart() {
  chart_->setMinimumSize(300, 200);
  title_ = AddChartTitle(chart_);
  // Later graphs draw over earlier ones. series4_/series5_ hold the RR/HR tachogram, series3_ the
  // whole-record line, series6_ the zoomed line and series2_ the segment lines.
  series4_ = chart_->addGraph();
  series4_->setName("Source                 ");
  series5_ = chart_->addGraph();
  series5_->setName("Source                 ");
  series3_ = chart_->addGraph();
  series3_->setName("All Data                ");
  series6_ = chart_->addGraph();
  series6_->setName("Zoomed Data    ");
  series2_ = chart_->addGraph();
  series2_->setName("Segm. Data        ");
  // series1_ holds segment midpoints only as pick targets: no line, no symbol and no legend entry.
  series1_ = chart_->addGraph();
  series1_->setLineStyle(QCPGraph::lsNone);
  series1_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
  series1_->removeFromLegend();
  // Boundary bars are 1 pixel wide. DefinirajSerije sets their positions and heights, and
  // SetLeftRange sets their base.
  series7_ = new QCPBars(chart_->xAxis, chart_->yAxis);
  series7_->setWidthType(QCPBars::wtAbsolute);
  series7_->setWidth(1);
  series7_->removeFromLegend();
  PlaceLegendBelow(chart_);
  marker_ = std::make_unique<TNearestMarker>(chart_);
  connect(chart_, &QCustomPlot::mouseMove, this,
          [this](QMouseEvent* e) { Chart1MouseMove(e->pos()); });
}

void TTrendForm::BuildSidePanel(QWidget* panel) {
  auto* v = new QVBoxLayout(panel);
  v->setContentsMargins(3, 3, 3, 3);
  v->setSpacing(1);
  // Each row is a coloured caption named "cap" plus the value's name, placed above its value
  // label, so both can be looked up by name through Value. A horizontal line closes each group.
  auto group = [&](const char* const(*rows)[2], int n, const QColor& colour) {
    for (int k = 0; k < n; ++k) {
      auto* caption = SidePanelCaption(panel, QString("cap") + rows[k][1], rows[k][0]);
      caption->setStyleSheet(QString("color: %1").arg(colour.name()));
      v->addWidget(caption);
      v->addWidget(SidePanelValue(panel, rows[k][1]));
    }
    auto* line = new QFrame(panel);
    line->setFrameShape(QFrame::HLine);
    v->addWidget(line);
  };
  static const char* const whole[][2] = {
      {"Coef. A", "LabelAA"}, {"Coef. B", "LabelBB"}, {"R\u00b2", "LabelRR"}, {"SEE", "LabelSS"}};
  static const char* const zoomed[][2] = {{"Coef. A (zoomed)", "LabelAZ"},
                                          {"Coef. B (zoomed)", "LabelBZ"},
                                          {"R\u00b2     (zoomed)", "LabelRZ"},
                                          {"SEE (zoomed)", "LabelSZ"}};
  static const char* const measured[][2] = {{"Time", "LabelTime"}, {"Segment", "LabelNear"},
                                            {"Coef. A", "LabelA"}, {"Coef. B", "LabelB"},
                                            {"R\u00b2", "LabelR"}, {"SEE", "LabelS"}};
  group(whole, 4, QColor(0, 128, 0));
  group(zoomed, 4, QColor(0, 128, 128));
  group(measured, 6, QColor(0, 0, 255));
  // Value is used unchecked here, so the "measured" group above must create LabelNear.
  Value("LabelNear")->setStyleSheet("color: red");
  v->addStretch(1);
  checkYAuto_ = NewYAutoScaleBox(panel, "CheckYAuto");
  v->addWidget(checkYAuto_);
  connect(checkYAuto_, &QCheckBox::clicked, this, &TTrendForm::CheckYAutoClick);
}

void TTrendForm::BuildCommands() {
  std::vector<TToggleControl> controls;
  for (const auto& v : ViewControls) controls.push_back(v.Control);
  // One handler flips view k through Toggle, another sets show_[k] to a given state and redraws,
  // and the last toggles the grid.
  const TViewToggles toggles = AddViewToggles(
      *shell_, this, controls, [this](int k) { Toggle(static_cast<TTrendView>(k)); },
      [this](int k, bool down) {
        show_[static_cast<size_t>(k)] = down;
        NarisiTrend();
      },
      [this] { Grid1Click(); });
  // Buttons and items are copied by index in ViewControls order, so viewButtons_[k] and
  // viewItems_[k] belong to TTrendView k.
  std::copy(toggles.Buttons.begin(), toggles.Buttons.end(), viewButtons_.begin());
  std::copy(toggles.Items.begin(), toggles.Items.end(), viewItems_.begin());
  grid1_ = toggles.Grid;

  QToolBar* bar = shell_->SpeedBar();
  sbValues_ = AddToggleButton(bar, "sbValues", "Values", "Measurement");
  connect(sbValues_, &QToolButton::clicked, this, &TTrendForm::sbValuesClick);
  const TViewModeButtons view = AddViewModeButtons(bar, this, [this](int v) { sbRRClick(v); });
  sbRR_ = view.RR;
  sbHR_ = view.HR;
  connect(shell_->Command("FileSaveAsItem"), &QAction::triggered, this,
          &TTrendForm::FileSaveAsItemClick);
}

// Searches every descendant by object name and yields null when none matches, so each name
// dereferenced through Value must exist in the side panel.
QLabel* TTrendForm::Value(const QString& name) const { return findChild<QLabel*>(name); }

QString TTrendForm::LabelText(const QString& name) const {
  const QLabel* l = Value(name);
  return l ? l->text() : QString();
}

// Point i sits at (i+1) sampling intervals, so an interval of 0.5 s puts point 0 at 0.5 s. HR is
// 60000/RR: RR 800 gives 75, and RR 0 gives 0.
void TTrendForm::DefinirajSerije() {
  QVector<double> x, rr, hr;
  x.reserve(ResampledCount);
  rr.reserve(ResampledCount);
  hr.reserve(ResampledCount);
  for (int32_t i = 0; i < ResampledCount; ++i) {
    const double v = ResampledRR[static_cast<size_t>(i)];
    x << ChartX((i + 1) * SamplingInterval);
    rr << v;
    hr << (v != 0 ? 60000.0 / v : 0.0);
  }
  // The last argument tells QCustomPlot the keys are already sorted.
  series4_->setData(x, rr, true);
  series5_->setData(x, hr, true);
  // CalcTrend runs after the source series are set, and the TrendResults it leaves are read by
  // NarisiTrend.
  CalcTrend();
  QVector<double> bx, by;
  // One bar per boundary from 0 to RecordDuration in SegmentLength steps: 300 s with 120 s
  // segments gives bars at 0, 120 and 240. With no positive SegmentLength, no bars are built.
  if (SegmentLength > 0)
    for (double m = 0; m <= RecordDuration; m += SegmentLength) {
      bx << ChartX(m);
      by << 10000.0;
    }
  series7_->setData(bx, by, true);
}

void TTrendForm::NarisiTrend() {
  chart_->xAxis->grid()->setVisible(showGrid_);
  chart_->yAxis->grid()->setVisible(showGrid_);
  grid1_->setChecked(showGrid_);
  // The view toggles are written back into their common slots on every redraw.
  for (int k = 0; k < TrendViewCount; ++k)
    Slot(ViewControls[static_cast<size_t>(k)].Slot) = show_[static_cast<size_t>(k)] ? 1 : 0;

  // at() throws std::out_of_range when fewer fits exist; index 1 is the whole-record fit.
  const TTrendFit& whole = TrendResults.at(1);
  Value("LabelAA")->setText(Cell(whole, whole.A));
  Value("LabelBB")->setText(Cell(whole, whole.B));
  Value("LabelRR")->setText(Cell(whole, whole.R2));
  Value("LabelSS")->setText(Cell(whole, whole.SEE));
  series3_->setData({ChartX(0), ChartX(RecordDuration)},
                    {LineY(whole, 0), LineY(whole, RecordDuration)}, true);

  const TTrendFit& zoomed = TrendResults.at(2);
  Value("LabelAZ")->setText(Cell(zoomed, zoomed.A));
  Value("LabelBZ")->setText(Cell(zoomed, zoomed.B));
  Value("LabelRZ")->setText(Cell(zoomed, zoomed.R2));
  Value("LabelSZ")->setText(Cell(zoomed, zoomed.SEE));
  // The stretch indexes are clamped into 0..MaxBeats before indexing BeatTimes, so the zoomed line
  // spans the stretch's first and last beat times.
  const double t1 = BeatTimes[static_cast<size_t>(std::clamp(StretchFirstIndex, 0, MaxBeats))];
  const double t2 = BeatTimes[static_cast<size_t>(std::clamp(StretchLastIndex, 0, MaxBeats))];
  series6_->setData({ChartX(t1), ChartX(t2)}, {LineY(zoomed, t1), LineY(zoomed, t2)}, true);

  // Two points per segment; a NaN between segments breaks the line.
  QVector<double> sx, sy, mx, my;
  const double L = SegmentLength;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Entry d is segment d-3. With L=120, entry 4 draws from 120 to 240 s and puts its midpoint at
  // 180 s.
  for (size_t d = 3; d < TrendResults.size(); ++d) {
    const double j = static_cast<double>(d - 3);
    const TTrendFit& fit = TrendResults[d];
    sx << ChartX(j * L) << ChartX((j + 1) * L) << ChartX((j + 1) * L);
    sy << LineY(fit, j * L) << LineY(fit, (j + 1) * L) << nan;
    mx << ChartX(j * L + L / 2);
    my << LineY(fit, j * L + L / 2);
  }
  series2_->setData(sx, sy, true);

  // Segment lines hide while paging, and the zoomed line needs zoom or paging. The tachogram shows
  // as RR or HR according to ViewMode.
  series2_->setVisible(show_[TrendShowSegments] && !PagingActive);
  series3_->setVisible(show_[TrendShowWhole]);
  series6_->setVisible(show_[TrendShowZoomed] && (ZoomActive || PagingActive));
  series7_->setVisible(show_[TrendShowBars]);
  series4_->setVisible(show_[TrendShowTachogram] && ViewMode == 1);
  series5_->setVisible(show_[TrendShowTachogram] && ViewMode == 2);
  // Legend rows follow visibility. series1_ and series7_ stay out of the legend.
  for (QCPGraph* g : {series4_, series5_, series3_, series6_, series2_}) {
    if (g->visible())
      g->addToLegend();
    else
      g->removeFromLegend();
  }

  // Midpoints are loaded only in measurement mode, so the mouse finds no point otherwise. Outside
  // that mode the points, the nearest index and the marker are cleared.
  if (measureMode_) {
    series1_->setData(mx, my, true);
  } else {
    series1_->data()->clear();
    nearest_ = -1;
    marker_->Hide();
  }
  SetLeftRange();
  // A queued replot is merged with other replots in the same event-loop pass.
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void TTrendForm::SetLeftRange() {
  double lo = 0, hi = 0;
  // Auto scale uses the tachogram's stored range; otherwise the fixed limits are used.
  if (YAutoScale == 1) {
    lo = TachoAutoYMin;
    hi = TachoAutoYMax;
    if (!(hi > lo)) {
      // No range stored by the tachogram yet: the source series gives it.
      lo = 1e300;
      hi = -1e300;
      WidenBy(ViewMode == 1 ? series4_ : series5_, lo, hi);
    }
  } else {
    lo = TachoFixedYMin;
    hi = TachoFixedYMax;
  }
  // An empty or flat range leaves the axis as it was.
  if (hi > lo) chart_->yAxis->setRange(lo, hi);
  // Bars start at the axis bottom, so they run up from the lower edge of the plot.
  series7_->setBaseValue(chart_->yAxis->range().lower);
}

// Applies the preset and common slots to the axes, title, view toggles, grid, colours and line
// widths. It then enables controls according to zoom, paging and measurement mode. It does not
// redraw the series; that is left to NarisiTrend.
void TTrendForm::Opcija() {
  SetLeftRange();
  chart_->yAxis->setLabel(Q(ViewModeNames[ViewMode] + " (" + ViewModeUnits[ViewMode] + ")"));
  SetTimeAxis(chart_->xAxis);
  // The x range is the current view from ViewStart to ViewEnd, in the same units ChartX gives the
  // data.
  chart_->xAxis->setRange(ChartX(ViewStart), ChartX(ViewEnd));
  const auto lines = TrendTitleLines();
  title_->setText(Q(lines[0] + "\n" + lines[1]));
  // Loads show_, the buttons and the menu items from the slots, overwriting any unsaved toggles.
  for (int k = 0; k < TrendViewCount; ++k) {
    const bool on = SlotOn(ViewControls[static_cast<size_t>(k)].Slot);
    show_[static_cast<size_t>(k)] = on;
    viewButtons_[static_cast<size_t>(k)]->setChecked(on);
    viewItems_[static_cast<size_t>(k)]->setChecked(on);
  }
  showGrid_ = Slot(Common::Trend::ShowGrid) == 1;

  // NoBack leaves the plot area unfilled; the legend keeps the plot colour either way.
  chart_->axisRect()->setBackground(Slot(Preset::Trend::NoBack) == 1
                                        ? QBrush(Qt::NoBrush)
                                        : QBrush(SlotQColor(Preset::Trend::PlotBack)));
  chart_->legend->setBrush(QBrush(SlotQColor(Preset::Trend::PlotBack)));
  chart_->setBackground(Slot(Preset::Trend::GradientVisible) == 1
                            ? QBrush(PanelGradient(SlotQColor(Preset::Trend::EndColor),
                                                   SlotQColor(Preset::Trend::Panel),
                                                   Slot(Preset::Trend::GradientDirection)))
                            : QBrush(SlotQColor(Preset::Trend::Panel)));
  // WiderPlotLine gives the three trend lines a width of 2. The tachogram pens are built without a
  // width.
  lineWidth_ = Slot(Preset::Trend::WiderPlotLine) == 1 ? 2 : 1;
  series3_->setPen(QPen(SlotQColor(Preset::Trend::Trend), lineWidth_));
  series3_->setScatterStyle(
      QCPScatterStyle(QCPScatterStyle::ssSquare, SlotQColor(Preset::Trend::Trend), 4));
  series2_->setPen(QPen(SlotQColor(Preset::Trend::SegmentTrend), lineWidth_));
  series2_->setScatterStyle(
      QCPScatterStyle(QCPScatterStyle::ssDiamond, SlotQColor(Preset::Trend::SegmentTrend), 6));
  series6_->setPen(QPen(SlotQColor(Preset::Trend::Zoomed), lineWidth_));
  series6_->setScatterStyle(
      QCPScatterStyle(QCPScatterStyle::ssCircle, SlotQColor(Preset::Trend::Zoomed), 6));
  series4_->setPen(QPen(SlotQColor(Preset::Trend::TimeDiagram)));
  series5_->setPen(QPen(SlotQColor(Preset::Trend::TimeDiagram)));
  series7_->setPen(QPen(SlotQColor(Preset::Trend::Segment)));
  series7_->setBrush(SlotQColor(Preset::Trend::Segment));
  for (QCPAxis* a : {chart_->xAxis, chart_->yAxis})
    StyleAxis(a, SlotQColor(Preset::Trend::Axis), SlotQColor(Preset::Trend::Grid), showGrid_);
  title_->setTextColor(SlotQColor(Preset::Trend::Title));

  // Zoom and paging decide what of the stretch can be shown.
  const bool stretch = ZoomActive || PagingActive;
  viewItems_[TrendShowZoomed]->setEnabled(stretch);
  viewButtons_[TrendShowZoomed]->setEnabled(stretch);
  // Without zoom or paging, the zoomed captions are greyed and their values hidden.
  for (const char* name : {"capLabelAZ", "capLabelBZ", "capLabelRZ", "capLabelSZ"})
    Value(name)->setEnabled(stretch);
  for (const char* name : {"LabelAZ", "LabelBZ", "LabelRZ", "LabelSZ"})
    Value(name)->setVisible(stretch);
  // Segments and measurement are unavailable while paging.
  viewButtons_[TrendShowSegments]->setEnabled(!PagingActive);
  sbValues_->setEnabled(!PagingActive);

  for (const char* name :
       {"capLabelTime", "capLabelNear", "capLabelA", "capLabelB", "capLabelR", "capLabelS"})
    Value(name)->setEnabled(measureMode_);
  for (const char* name : {"LabelTime", "LabelNear", "LabelA", "LabelB", "LabelR", "LabelS"})
    Value(name)->setVisible(measureMode_);
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void TTrendForm::Toggle(TTrendView view) {
  // The button, the menu item and show_ are set together so the three stay in agreement.
  show_[view] = !show_[view];
  viewButtons_[view]->setChecked(show_[view]);
  viewItems_[view]->setChecked(show_[view]);
  NarisiTrend();
}

void TTrendForm::Grid1Click() {
  showGrid_ = !showGrid_;
  // The grid choice is stored at once, and the redraw shows it.
  Slot(Common::Trend::ShowGrid) = showGrid_ ? 1 : 0;
  NarisiTrend();
}

// Entering measurement mode disables leaving commands, every view toggle and RR/HR. It also hides
// the tachogram and forces segment lines on, saving both earlier choices. Leaving restores those
// choices, then disables the zoomed and segment toggles again when zoom or paging calls for it.
void TTrendForm::sbValuesClick(bool on) {
  sbValues_->setChecked(on);
  measureMode_ = on;
  EnableLeavingCommands(*shell_, !on);
  for (auto* b : viewButtons_) b->setEnabled(!on);
  sbRR_->setEnabled(!on);
  sbHR_->setEnabled(!on);
  for (const char* name :
       {"capLabelTime", "capLabelNear", "capLabelA", "capLabelB", "capLabelR", "capLabelS"})
    Value(name)->setEnabled(on);
  for (const char* name : {"LabelTime", "LabelNear", "LabelA", "LabelB", "LabelR", "LabelS"})
    Value(name)->setVisible(on);
  if (on) {
    savedTachogram_ = show_[TrendShowTachogram];
    savedSegments_ = show_[TrendShowSegments];
    show_[TrendShowTachogram] = false;
    show_[TrendShowSegments] = true;
  } else {
    show_[TrendShowTachogram] = savedTachogram_;
    show_[TrendShowSegments] = savedSegments_;
    const bool stretch = ZoomActive || PagingActive;
    viewButtons_[TrendShowZoomed]->setEnabled(stretch);
    viewButtons_[TrendShowSegments]->setEnabled(!PagingActive);
  }
  // The buttons and items are resynced after the forced or restored values.
  for (int k = 0; k < TrendViewCount; ++k) {
    viewButtons_[static_cast<size_t>(k)]->setChecked(show_[static_cast<size_t>(k)]);
    viewItems_[static_cast<size_t>(k)]->setChecked(show_[static_cast<size_t>(k)]);
  }
  NarisiTrend();
}

void TTrendForm::Chart1MouseMove(const QPoint& pos) {
  // The result is -1 when series1_ is empty, which is the case outside measurement mode.
  nearest_ = FindNearestSegmentPoint(series1_, pos);
  if (nearest_ >= 0) {
    // Point k of series1_ is segment k, whose fit is TrendResults[k+3].
    const size_t d = static_cast<size_t>(nearest_) + 3;
    const TTrendFit& fit = TrendResults.at(d);
    // Midpoint of segment k: with k=2 and 120 s segments this is 2*120+60 = 300 s.
    const double c = nearest_ * double(SegmentLength) + SegmentLength / 2.0;
    Value("LabelNear")->setText(QString::number(nearest_ + 1));
    Value("LabelA")->setText(Cell(fit, fit.A));
    Value("LabelB")->setText(Cell(fit, fit.B));
    Value("LabelR")->setText(Cell(fit, fit.R2));
    Value("LabelS")->setText(Cell(fit, fit.SEE));
    // With TimeAxisHMS the midpoint appears as a clock time. Otherwise it is RecordStartTime times
    // 86400 plus c, with one decimal.
    Value("LabelTime")
        ->setText(TimeAxisHMS ? Q(HmsPlain(TimeOfDayHms(c)))
                              : Q(FloatStr(RecordStartTime * 86400.0 + c, 0, 1)));
    marker_->Show(series1_, nearest_, pos, SlotQColor(Preset::Trend::Cursor));
  } else {
    marker_->Hide();
  }
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void TTrendForm::sbRRClick(int viewMode) {
  // Any value other than 2 selects RR (1).
  ViewMode = static_cast<uint8_t>(viewMode == 2 ? 2 : 1);
  sbRR_->setChecked(ViewMode == 1);
  sbHR_->setChecked(ViewMode == 2);
  // With auto scale, the new range comes from the newly selected source series, and an empty
  // series keeps the stored range. With a fixed scale, the stored RR or HR limits are used.
  if (YAutoScale == 1) {
    double lo = 1e300, hi = -1e300;
    WidenBy(ViewMode == 1 ? series4_ : series5_, lo, hi);
    if (hi > lo) {
      TachoAutoYMin = lo;
      TachoAutoYMax = hi;
    }
  } else {
    TachoFixedYMin = ViewMode == 1 ? RRScaleMin : HRScaleMin;
    TachoFixedYMax = ViewMode == 1 ? RRScaleMax : HRScaleMax;
  }
  chart_->yAxis->setLabel(Q(ViewModeNames[ViewMode] + " (" + ViewModeUnits[ViewMode] + ")"));
  const platform::BusyCursor busy;
  // Series and trends are rebuilt before the redraw.
  DefinirajSerije();
  NarisiTrend();
}

void TTrendForm::CheckYAutoClick(bool checked) {
  checkYAuto_->setChecked(checked);
  if (!WindowReady) return;
  YAutoScale = checked ? 1 : 0;
  // The fixed limits are reset to the current mode's scale on every click, whichever way the box
  // turns.
  TachoFixedYMin = ViewMode == 1 ? RRScaleMin : HRScaleMin;
  TachoFixedYMax = ViewMode == 1 ? RRScaleMax : HRScaleMax;
  if (checked) {
    double lo = 1e300, hi = -1e300;
    WidenBy(ViewMode == 1 ? series4_ : series5_, lo, hi);
    if (hi > lo) {
      TachoAutoYMin = lo;
      TachoAutoYMax = hi;
    }
  }
  SetLeftRange();
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void TTrendForm::FileSaveAsItemClick() {
  auto& prompt = platform::CurrentPrompt();
  auto name = prompt.SaveFileName("Save As", ResultsFolder, "Trend Analysis files (*.txt)|*.txt");
  // A cancelled dialog or an empty name saves nothing.
  if (!name || name->empty()) return;
  // A name without an extension gets ".txt": "run1" becomes "run1.txt", while "run1.csv" stays as
  // it is.
  if (std::filesystem::path(*name).extension().empty()) *name += ".txt";
  std::string error;
  bool ok = false;
  {
    const platform::BusyCursor busy(Qt::WaitCursor);
    // The chart is replotted at once, not queued, before the text is written.
    chart_->replot();
    ok = SaveTrendText(*name, &error);
  }
  // error holds the message SaveTrendText left.
  if (!ok) prompt.Error(error);
}

}  // namespace belvaro
