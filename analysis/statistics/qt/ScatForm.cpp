/*
 * Shows a Poincaré plot for the analysed stretch: each RR interval is plotted against the next
 * one, together with the trend lines, the SD1 and SD2 axes, the ellipse curves and a panel of
 * descriptors. The constructor registers callbacks with the analysis shell for presets, redraws,
 * the main chart and the report. It then builds the toolbar and menu toggles, the chart and the
 * results panel, and finally runs the shell's Opcija, SelectStretch, NafilajSerije and NarisiGraf
 * in that order. NafilajSerije fills the series and stores the descriptors in values_; the panel,
 * the text file and the report all read that stored result. The five view_ flags are copied back
 * into the common-block slots and into the check marks on every NarisiGraf. The plot area's event
 * filter calls Velikost, which keeps the chart square.
 */
#include "analysis/statistics/qt/ScatForm.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/shell/qt/SlotColour.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "analysis/statistics/StatText.h"
#include "analysis/statistics/qt/ChartCross.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/NamedLookup.h"
#include "platform/qt/QtColors.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

// Handed to the shell as this window's PreviewBusyIndex.
constexpr int ScatPreviewBusy = 6;
// Common-block slots of the view toggles: points, slope, SD axes, ellipse, grid.
namespace C = Common::Scatterogram;
// Index k here matches view_[k], viewActions_[k] and the k of ToggleView. Opcija reads these slots
// and NarisiGraf writes them back, so reordering this array swaps which stored setting drives
// which series.
constexpr TCommonSlot ViewSlots[5] = {C::ShowPoints, C::ShowSlope, C::ShowSDAxes, C::ShowEllipse,
                                      C::ShowGrid};

// Ticks at the axis increment, or at the smallest multiple of it that keeps
// the tick labels apart on the axis's length.
class TSpacedTicker : public QCPAxisTickerFixed {
 public:
  // The strategy is set to ssNone so that QCustomPlot keeps the given step as it is. Any widening
  // of the step happens only in getTickStep below.
  TSpacedTicker(QCPAxis* axis, double step) : axis_(axis) {
    setTickStep(step);
    setScaleStrategy(ssNone);
  }

 protected:
  // Returns the base step multiplied by the smallest whole factor whose pixel spacing fits one
  // label plus a gap. For example, with a step of 100 over a range of 800 on a 400 px axis, one
  // step is 50 px. If a label plus gap needs 42 px, ceil(42/50) = 1 and the step stays 100. On a
  // 200 px axis one step is 25 px, ceil(42/25) = 2, and the step becomes 200.
  double getTickStep(const QCPRange& range) override {
    const double step = tickStep();
    const bool across = axis_->orientation() == Qt::Horizontal;
    const int length = across ? axis_->axisRect()->width() : axis_->axisRect()->height();
    // The negated comparisons also catch NaN. A zero or negative step or range, or an axis rect
    // that has not been laid out yet, leaves the base step unchanged.
    if (!(step > 0) || !(range.size() > 0) || length <= 0) return step;
    const QFontMetrics fm(axis_->tickLabelFont());
    const QLocale& locale = axis_->parentPlot()->locale();
    double needed = fm.height();
    // Horizontal labels sit side by side, so the widest of the two ends and the centre decides the
    // spacing; each is measured as it is rounded and formatted here. Vertical labels stack on top
    // of each other, so only the font height counts for them.
    if (across)
      for (double v : {range.lower, range.upper, range.center()})
        needed =
            std::max<double>(needed, fm.horizontalAdvance(locale.toString(std::round(v), 'g', 12)));
    needed += fm.horizontalAdvance("00");  // the gap between two labels
    const double stepPx = step * length / range.size();
    return step * std::max(1.0, std::ceil(needed / stepPx));
  }

 private:
  QCPAxis* axis_;
};

// These captions set the row order of the results panel and are the keys that ValueBox searches. A
// caption renamed here must be renamed in ShowValues too, or ValueBox throws.
const char* const Captions[] = {"SD1 (ms)",     "SD2 (ms)",    "SD1 (n.u.)",  "SD2 (n.u.)",
                                "SD1/SD2",      "CSI",         "CVI",         "Centroid",
                                "Ellipse Area", "R²",          "SEE",         "dRRt (ms)",
                                "dRRr (ms)",    "dRRt (n.u.)", "dRRr (n.u.)", "dRRt/dRRr"};

// The final true tells QCustomPlot that X is already in ascending order, so it does not sort the
// data.
void SetData(QCPGraph* g, const TXYSeries& s) {
  g->setData(QVector<double>(s.X.begin(), s.X.end()), QVector<double>(s.Y.begin(), s.Y.end()),
             true);
}
// A curve keeps the points in the order given rather than by X. This lets the ellipse halves run
// forward and then back.
void SetData(QCPCurve* c, const TXYSeries& s) {
  c->setData(QVector<double>(s.X.begin(), s.X.end()), QVector<double>(s.Y.begin(), s.Y.end()));
}

}  // namespace

TScatForm::TScatForm(TLauncher& launcher, QWidget* parent) : QMainWindow(parent) {
  setObjectName("ScatForm");
  setWindowTitle("Poincare Plot");
  // Descriptors need the statistics pass, so it runs first if it has not run yet. Then the
  // Poincaré analysis is marked as done.
  if (!AnalysisDone[Analysis::Statistics]) CalcAllStatistics();
  AnalysisDone[Analysis::Scatterogram] = true;
  TAnalysisShellOptions o;
  o.Own = AnalysisTarget::Poincare;
  o.PreferencePage = 9;
  o.PreviewBusyIndex = ScatPreviewBusy;
  o.SaveAs = true;
  shell_ = new TAnalysisShell(this, launcher, o);
  // The shell calls back into this window for preset changes, redraws, the chart it exports and
  // the report layout.
  shell_->ApplyPreset = [this] { Opcija(); };
  shell_->Redraw = [this] { NarisiGraf(); };
  shell_->MainChart = [this] { return Chart3; };
  shell_->PrintForm1Click = [this] { return PrintForm1Click(); };
  connect(shell_->Command("FileSaveAsItem"), &QAction::triggered, this,
          &TScatForm::FileSaveAsItemClick);

  // Tool bar toggles and the point size.
  auto* bar = shell_->SpeedBar();
  const char* buttons[4][2] = {{"sbPikaPlot", "Show Points"},
                               {"sbLinePlot", "Show Slope"},
                               {"sbSDA", "Show SD"},
                               {"sbEll", "Show Ellipse"}};
  const char* captions[4] = {"Pts", "Slope", "SD", "Ell"};
  // The new controls go before the sixth action already on the bar. When the bar holds five or
  // fewer actions, the null anchor makes insertWidget append them instead.
  QAction* firstNav = bar->actions().size() > 5 ? bar->actions().at(5) : nullptr;
  for (int k = 0; k < 4; ++k) {
    auto* b = new QToolButton(bar);
    b->setObjectName(buttons[k][0]);
    b->setToolTip(buttons[k][1]);
    b->setText(captions[k]);
    b->setCheckable(true);
    bar->insertWidget(firstNav, b);
    viewButtons_[static_cast<std::size_t>(k)] = b;
    // Clicked carries the button's new checked state, which ToggleView then stores as the flag.
    connect(b, &QToolButton::clicked, this, [this, k](bool down) { ToggleView(k, down); });
  }
  bar->insertWidget(firstNav, new QLabel(" Points Size: ", bar));
  SpinEdit1 = new QSpinBox(bar);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setToolTip("Points Size");
  SpinEdit1->setRange(1, 100);
  SpinEdit1->setReadOnly(false);
  // The embedded line edit is read-only, so the size changes only through the arrows and the range
  // clamp always holds.
  SpinEdit1->findChild<QLineEdit*>()->setReadOnly(true);  // not typed into
  bar->insertWidget(firstNav, SpinEdit1);

  auto* show = shell_->AddMenu("&Show", "Show1");
  const char* items[5][2] = {{"PikaPlot", "Points"},
                             {"CrtaPlot", "Slope"},
                             {"SDA", "SD"},
                             {"Ellipse", "Ellipse"},
                             {"Grid1", "Grid"}};
  for (int k = 0; k < 5; ++k) {
    auto* a = show->addAction(items[k][1]);
    a->setObjectName(items[k][0]);
    a->setCheckable(true);
    viewActions_[static_cast<std::size_t>(k)] = a;
    // The new state is taken from view_ rather than from the action's own check mark. NarisiGraf
    // then resets every check mark from view_.
    connect(a, &QAction::triggered, this,
            [this, k] { ToggleView(k, !view_[static_cast<std::size_t>(k)]); });
  }

  // The plot.
  auto* client = new QWidget(this);
  auto* h = new QHBoxLayout(client);
  h->setContentsMargins(0, 0, 0, 0);
  plotArea_ = new QWidget(client);
  h->addWidget(plotArea_, 1);
  // The filter watches plotArea_'s own resize events, which drive Velikost.
  plotArea_->installEventFilter(this);
  // Chart3 is not placed in a layout. Velikost sets its geometry by hand inside plotArea_.
  Chart3 = new QCustomPlot(plotArea_);
  Chart3->setObjectName("Chart3");
  Chart3->legend->setVisible(false);
  auto line = [&](const char* name) {
    auto* g = Chart3->addGraph();
    g->setName(name);
    return g;
  };
  // Plottables are drawn in creation order. Series1, the points, is created last so that it is
  // drawn over the lines and curves.
  Series2 = line("Series2");
  Series10 = line("Series10");
  Series3 = line("Series3");
  Series4 = line("Series4");
  auto curve = [&](const char* name) {
    auto* c = new QCPCurve(Chart3->xAxis, Chart3->yAxis);
    c->setName(name);
    return c;
  };
  Series5 = curve("Series5");
  Series7 = curve("Series7");
  Series8 = curve("Series8");
  Series9 = curve("Series9");
  Series1 = line("Series1");
  // The points are drawn as scatter markers only, with no connecting line.
  Series1->setLineStyle(QCPGraph::lsNone);
  cross_ = std::make_unique<TChartCross>(Chart3);
  Chart3->setMouseTracking(true);
  connect(Chart3, &QCustomPlot::mouseMove, this,
          [this](QMouseEvent* e) { ChartMouseMove(e->pos()); });

  // Results panel.
  panel3_ = new QFrame(client);
  panel3_->setObjectName("Panel3");
  panel3_->setFixedWidth(170);
  auto* grid = new QGridLayout(panel3_);
  grid->setVerticalSpacing(2);
  int row = 0;
  for (const char* caption : Captions) {
    auto* label = new QLabel(caption, panel3_);
    if (QString(caption) == "CSI") label->setToolTip("Cardiac Sympathetic Index");
    if (QString(caption) == "CVI") label->setToolTip("Cardiac Vagal Index");
    auto* box = new QLabel(panel3_);
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setMinimumWidth(70);
    box->setAutoFillBackground(true);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row++, 1);
    // ValueBox looks up each result box by the caption it is paired with here.
    boxes_.emplace_back(caption, box);
  }
  auto* cursor = new QGroupBox("Cursor Position", panel3_);
  auto* cg = new QGridLayout(cursor);
  CursorY = new QLabel("0", cursor);
  CursorX = new QLabel("0", cursor);
  for (QLabel* l : {CursorY, CursorX}) {
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  cg->addWidget(new QLabel("RRn+1 (ms)", cursor), 0, 0);
  cg->addWidget(CursorY, 0, 1);
  cg->addWidget(new QLabel("RRn (ms)", cursor), 1, 0);
  cg->addWidget(CursorX, 1, 1);
  grid->addWidget(cursor, row++, 0, 1, 2);
  CheckSGAuto = new QCheckBox("Auto Scale", panel3_);
  CheckSGAuto->setObjectName("CheckSGAuto");
  grid->addWidget(CheckSGAuto, row++, 0, 1, 2);
  // The stretch row below the last widget pushes the panel's contents to the top.
  grid->setRowStretch(row, 1);
  h->addWidget(panel3_);
  setCentralWidget(client);

  // NafilajSerije must run before NarisiGraf, because NarisiGraf takes the axis range from the
  // points held in Series1.
  shell_->Opcija();
  connect(CheckSGAuto, &QCheckBox::clicked, this, &TScatForm::CheckSGAutoClick);
  connect(SpinEdit1, &QSpinBox::valueChanged, this, &TScatForm::SpinEdit1Change);
  SelectStretch();
  NafilajSerije();
  NarisiGraf();
}

TScatForm::~TScatForm() = default;

// A linear search over the sixteen pairs. An unknown caption does not return; it is passed to
// ThrowNotNamed.
QLabel* TScatForm::ValueBox(const QString& caption) const {
  for (const auto& [c, box] : boxes_)
    if (c == caption) return box;
  platform::ThrowNotNamed("value box", caption);
}

void TScatForm::Opcija() {
  Chart3->xAxis->setLabel("RRn (ms)");
  Chart3->yAxis->setLabel("RRn+1 (ms)");
  // The From, To and Duration texts of the stretch are kept for the report's title line.
  const TStretchTexts t = StretchTexts(WindowStart, StretchEndTime, StretchEndTime - WindowStart);
  ScatFromText = t.From;
  ScatToText = t.To;
  ScatDurationText = t.Duration;
  // A stored slot value of exactly 1 means on; every other value means off.
  for (int k = 0; k < 5; ++k) view_[static_cast<std::size_t>(k)] = Slot(ViewSlots[k]) == 1;
  crossLine_ = Slot(C::CrossHorizontalLine) == 1;

  // The grid flag view_[4] is passed in with the colours of the chart frame.
  ApplyChartFrameLook(
      Chart3, {SlotColour(Preset::Scatterogram::Panel), SlotColour(Preset::Scatterogram::PlotBack),
               SlotColour(Preset::Scatterogram::Grid), SlotColour(Preset::Scatterogram::Axis),
               SlotColour(Preset::Scatterogram::EndColor), SlotOn(Preset::Scatterogram::NoBack),
               SlotOn(Preset::Scatterogram::GradientVisible), view_[4],
               Slot(Preset::Scatterogram::GradientDirection)});
  const int lines = SlotOn(Preset::Scatterogram::WiderTrendLine) ? 2 : 1;
  Series2->setPen(QPen(SlotQColor(Preset::Scatterogram::Trend), lines));
  Series10->setPen(QPen(SlotQColor(Preset::Scatterogram::Trend), lines, Qt::DashLine));
  const int sd = SlotOn(Preset::Scatterogram::WiderSDLine) ? 2 : 1;
  Series3->setPen(QPen(SlotQColor(Preset::Scatterogram::SD1), sd));
  Series4->setPen(QPen(SlotQColor(Preset::Scatterogram::SD2), sd));
  for (QCPCurve* c : {Series5, Series7, Series8, Series9})
    c->setPen(QPen(SlotQColor(Preset::Scatterogram::Ellipse),
                   SlotOn(Preset::Scatterogram::WiderEllipseLine) ? 2 : 1));
  // A colour is built by XOR-ing the cursor colour with the plot background and stored in
  // CrossCursorColor. The cross itself is drawn in the plain cursor colour.
  const QColor cross = platform::ColorToQColor(
      static_cast<uint32_t>(platform::QColorToColor(SlotQColor(Preset::Scatterogram::Cursor)) ^
                            platform::QColorToColor(SlotQColor(Preset::Scatterogram::PlotBack))));
  cross_->SetColor(SlotQColor(Preset::Scatterogram::Cursor));
  CrossCursorColor = platform::QColorToColor(cross);
  CheckSGAuto->setChecked(YAutoScale == 1);
  // The stored size is clamped to the spin box's range so that setValue stores it unchanged.
  // Signals are blocked while it is set so that SpinEdit1Change does not rewrite the slot and
  // redraw during preset loading.
  const int size = std::clamp(Slot(C::PointSize), 1, 100);
  SpinEdit1->blockSignals(true);
  SpinEdit1->setValue(size);
  SpinEdit1->blockSignals(false);
  Series1->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle,
                                           SlotQColor(Preset::Scatterogram::PointBorder),
                                           SlotQColor(Preset::Scatterogram::Points), size));
}

// The busy cursor is scoped to fetching the points only; computing the descriptors and lines runs
// after it is released.
void TScatForm::NafilajSerije() {
  {
    const platform::BusyCursor busy;
    SetData(Series1, PoincarePoints(StretchFirstIndex, StretchLastIndex));
  }
  values_ = ComputePoincare(StretchFirstIndex, StretchLastIndex);
  // When the descriptors are undefined, a default TPoincareLines is used so that no lines are
  // computed from them, and every line series is set from it.
  const TPoincareLines l = values_.Defined
                               ? PoincareLines(values_.Centroid, values_.SD1, values_.SD2)
                               : TPoincareLines{};
  SetData(Series3, l.SD1Axis);
  SetData(Series4, l.SD2Axis);
  SetData(Series2, l.Identity);
  SetData(Series10, l.Perpendicular);
  SetData(Series5, l.Upper);
  SetData(Series8, l.UpperBack);
  SetData(Series7, l.Lower);
  SetData(Series9, l.LowerBack);
  ShowValues();
}

// Each row pairs a caption with PoincareCell's text for the value and its defined flag. The width
// argument is 0 here, while the report passes 10 or 14.
void TScatForm::ShowValues() {
  const auto& v = values_;
  const auto& g = v.Regression;
  const int d = Decimals2;
  const std::pair<const char*, std::string> cells[] = {
      {"SD1 (ms)", PoincareCell(v.Defined, v.SD1, 0, d)},
      {"SD2 (ms)", PoincareCell(v.Defined, v.SD2, 0, d)},
      {"SD1 (n.u.)", PoincareCell(v.Defined, v.SD1nu, 0, d)},
      {"SD2 (n.u.)", PoincareCell(v.Defined, v.SD2nu, 0, d)},
      {"SD1/SD2", PoincareCell(v.RatioDefined, v.Ratio, 0, d)},
      {"CSI", PoincareCell(v.CSIDefined, v.CSI, 0, d)},
      {"CVI", PoincareCell(v.CVIDefined, v.CVI, 0, d)},
      {"Ellipse Area", PoincareCell(v.Defined, v.EllipseArea, 0, d)},
      {"Centroid", PoincareCell(v.Defined, v.Centroid, 0, d)},
      {"dRRt (ms)", PoincareCell(v.Defined, v.dRRt, 0, d)},
      {"dRRr (ms)", PoincareCell(v.Defined, v.dRRr, 0, d)},
      {"dRRt (n.u.)", PoincareCell(v.Defined, v.dRRtnu, 0, d)},
      {"dRRr (n.u.)", PoincareCell(v.Defined, v.dRRrnu, 0, d)},
      {"dRRt/dRRr", PoincareCell(v.dRRRatioDefined, v.dRRRatio, 0, d)},
      {"R²", PoincareCell(g.RSquaredDefined, g.RSquared, 0, d)},
      {"SEE", PoincareCell(g.SEEDefined, g.SEE, 0, d)}};
  // Every caption in this list must also exist in Captions, otherwise ValueBox throws.
  for (const auto& [caption, text] : cells)
    ValueBox(caption)->setText(QString::fromStdString(text));
}

// Pushes view_ into the slots, the menu check marks and the four toolbar buttons (the grid has no
// button). It then sets the axes and series visibility and replots.
void TScatForm::NarisiGraf() {
  for (int k = 0; k < 5; ++k) {
    const bool on = view_[static_cast<std::size_t>(k)];
    Slot(ViewSlots[k]) = on ? 1 : 0;
    viewActions_[static_cast<std::size_t>(k)]->setChecked(on);
    if (k < 4) viewButtons_[static_cast<std::size_t>(k)]->setChecked(on);
  }
  Chart3->xAxis->grid()->setVisible(view_[4]);
  Chart3->yAxis->grid()->setVisible(view_[4]);
  // The axis range comes from the Y values of the points alone. The same range is applied to both
  // axes, so the plot keeps equal scales.
  std::vector<double> y;
  for (auto it = Series1->data()->constBegin(); it != Series1->data()->constEnd(); ++it)
    y.push_back(it->value);
  const TAxisRange a = PoincareAxisRange(y, YAutoScale == 1, RRScaleMin, RRScaleMax);
  for (QCPAxis* axis : {Chart3->xAxis, Chart3->yAxis}) {
    // When Hi is not above Lo, the axis gets a width of 1 so that it never has an empty range.
    axis->setRange(a.Lo, a.Hi > a.Lo ? a.Hi : a.Lo + 1);
    // A new ticker is created on every redraw from the range's step. A step that is not positive
    // falls back to 1.
    axis->setTicker(QSharedPointer<TSpacedTicker>::create(axis, a.Step > 0 ? a.Step : 1));
  }
  Series1->setVisible(view_[0]);
  Series2->setVisible(view_[1]);
  Series10->setVisible(view_[1]);
  Series3->setVisible(view_[2]);
  Series4->setVisible(view_[2]);
  for (QCPCurve* c : {Series5, Series7, Series8, Series9}) c->setVisible(view_[3]);
  // The cross is erased before the replot so that it is not left at its old place after the axes
  // change.
  cross_->Erase();
  LayOutChart(Chart3);
  Chart3->replot();
}

void TScatForm::ToggleView(int which, bool on) {
  view_[static_cast<std::size_t>(which)] = on;
  NarisiGraf();
}

// Only the marker size changes. The shape and colours that Opcija set are kept.
void TScatForm::SpinEdit1Change(int size) {
  Slot(C::PointSize) = size;
  auto style = Series1->scatterStyle();
  style.setSize(size);
  Series1->setScatterStyle(style);
  NarisiGraf();
}

void TScatForm::CheckSGAutoClick() {
  YAutoScale = CheckSGAuto->isChecked() ? 1 : 0;
  NarisiGraf();
}

void TScatForm::ChartMouseMove(const QPoint& pos) {
  double x = 0, y = 0;
  // MoveTo reports through its return value whether the position gave coordinates. When it does
  // not, both readouts show "0".
  if (cross_->MoveTo(pos, crossLine_, x, y)) {
    CursorX->setText(QString::fromStdString(FloatStr(x, 0, Decimals2)));
    CursorY->setText(QString::fromStdString(FloatStr(y, 0, Decimals2)));
  } else {
    CursorX->setText("0");
    CursorY->setText("0");
  }
  // A queued replot merges the many mouse-move events into one repaint.
  Chart3->replot(QCustomPlot::rpQueuedReplot);
}

// For example, with a 600×400 area, side = min(600, 400) - 12 = 388, and the chart is placed at
// (106, 6) with size 388×388. The side never drops below 50, even in a tiny area.
void TScatForm::Velikost() {
  // A square plot centred in the space left of the results panel.
  const int w = plotArea_->width(), h = plotArea_->height();
  const int side = std::max(std::min(w, h) - 12, 50);
  Chart3->setGeometry(w / 2 - side / 2, (h - side) / 2, side, side);
  LayOutChart(Chart3);
  Chart3->replot(QCustomPlot::rpQueuedReplot);
}

bool TScatForm::eventFilter(QObject* watched, QEvent* event) {
  // The room's own resize: the window's comes before its layout has sized
  // the room (a window opened before it is shown).
  if (watched == plotArea_ && event->type() == QEvent::Resize) Velikost();
  return QMainWindow::eventFilter(watched, event);
}

void TScatForm::FileSaveAsItemClick() {
  // The stored type is clamped to 1..3, one for each filter in the list below.
  int type = std::clamp(Slot(C::FileType), 1, 3);
  const bool saved = SaveTextFileAs(
      "Poincare Analysis files (*.txt)|*.txt|Poincare Plot files (*.txt)|*.txt|"
      "Poincare Plot files - NO Header (*.txt)|*.txt",
      &type, [this](int chosen) {
        // The callback replots Chart3 and then builds the text lines for the type picked in the
        // dialog.
        const platform::BusyCursor busy(Qt::WaitCursor);
        Chart3->replot();
        return PoincareTextLines(chosen, values_, StretchFirstIndex, StretchLastIndex);
      });
  // The chosen type is remembered only when the file was actually saved.
  if (saved) Slot(C::FileType) = type;
}

std::unique_ptr<platform::TReportLayout> TScatForm::PrintForm1Click() {
  // The Poincaré report's tachogram has no value-axis title.
  if (QCustomPlot* tacho = shell_->ReportTachogramChart()) {
    tacho->yAxis->setLabel("");
    tacho->replot();
  }
  auto r = shell_->NewReportForm("Poincare Plot", "POINCARE ANALYSIS");
  // A4 paper gets a taller tachogram and a larger square plot than other paper sizes.
  const bool a4 = r->Paper() == platform::ReportPaperSize::A4;
  const platform::ReportFont arial{"Arial", 13};
  r->Text("QRLabelTitle", 191.5, 41.0,
          QString::fromStdString("from " + ScatFromText + " to " + ScatToText +
                                 DurationSuffix(ScatDurationText)),
          arial, Qt::AlignRight);
  r->Chart("QRChart1", QRectF(21.8, 46.0, 169.7, a4 ? 62.0 : 55.0), shell_->ReportTachogramChart());
  const double top = a4 ? 112.0 : 104.0;
  const double side = a4 ? 110.0 : 104.0;
  r->Chart("QRChart2", QRectF(21.8, top, side, side), Chart3);
  const auto& v = values_;
  const auto& g = v.Regression;
  const int d = Decimals2;
  struct Row {
    const char* caption;
    const char* name;
    std::string value;
    const char* unit;
  };
  const Row rows[] = {
      {"SD1 abs.", "QRLabel30", PoincareCell(v.Defined, v.SD1, 10, d), "ms"},
      {"SD2 abs.", "QRLabel31", PoincareCell(v.Defined, v.SD2, 10, d), "ms"},
      {"SD1 norm.", "QRLabel32", PoincareCell(v.Defined, v.SD1nu, 10, d), "n.u"},
      {"SD2 norm.", "QRLabel33", PoincareCell(v.Defined, v.SD2nu, 10, d), "n.u"},
      {"SD1/SD2", "QRLabel34", PoincareCell(v.RatioDefined, v.Ratio, 10, d), ""},
      {"CSI", "QRLabel13", PoincareCell(v.CSIDefined, v.CSI, 10, d), ""},
      {"CVI", "QRLabel17", PoincareCell(v.CVIDefined, v.CVI, 10, d), ""},
      {"dRRt abs.", "QRLabel36", PoincareCell(v.Defined, v.dRRt, 10, d), "ms"},
      {"dRRr abs.", "QRLabel41", PoincareCell(v.Defined, v.dRRr, 10, d), "ms"},
      {"dRRt norm.", "QRLabel42", PoincareCell(v.Defined, v.dRRtnu, 10, d), "n.u"},
      {"dRRr norm.", "QRLabel43", PoincareCell(v.Defined, v.dRRrnu, 10, d), "n.u"},
      {"dRRt/dRRr", "QRLabel44", PoincareCell(v.dRRRatioDefined, v.dRRRatio, 10, d), ""},
      {"Centroid", "QRLabel37", PoincareCell(v.Defined, v.Centroid, 14, d), "ms"},
      {"Ellipse Area", "QRLabel40", PoincareCell(v.Defined, v.EllipseArea, 14, d), ""},
      {"R²", "QRLabel38", PoincareCell(g.RSquaredDefined, g.RSquared, 14, d), ""},
      {"SEE", "QRLabel39", PoincareCell(g.SEEDefined, g.SEE, 14, d), "ms"}};
  // The values column starts 4 units to the right of the square plot. The plot's height is split
  // into 16 rows, one for each entry. On A4, side = 110 gives x = 135.8 and a row height of 6.875.
  const double x = 21.8 + side + 4, row = side / 16.0;
  // The frame reaches to 191.5, the same right edge at which the title line is right-aligned.
  r->Frame("QRShapeValues", QRectF(x - 1, top, 191.5 - x + 1, side));
  double y = top + 1.0;
  const platform::ReportFont mono{"Courier New", 13};
  for (const Row& rw : rows) {
    r->Text(QString("QRCaption") + rw.name, x + 1, y, rw.caption, arial.Bold());
    // The value text is trimmed, then right-aligned at x + 48, with the unit just to its right.
    r->Text(rw.name, x + 48, y, QString::fromStdString(rw.value).trimmed(), mono, Qt::AlignRight);
    r->Text(QString("QRUnit") + rw.name, x + 49, y, rw.unit, arial);
    y += row;
  }
  return r;
}

}  // namespace belvaro
