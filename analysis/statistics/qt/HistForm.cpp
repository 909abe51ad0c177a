/*
 * The histogram window. The constructor builds the tool bar toggles, the Graph menu, the chart
 * with its five series, the class table and the results panel, then runs a fixed start-up
 * sequence. IzracunajHist asks ComputeHistogram for a result, keeps it in result_, and fills the
 * labels, table, series and statistics marks from it and from the global
 * HistClassMid/HistClassFreq arrays. NarisiHist only makes menu checks, toggles, preference slots
 * and series visibility agree with the global HistShow* flags. Opcija loads preference slots into
 * the chart look and into those globals. The quantity shown (RR or heart rate) lives in the global
 * ViewMode, which Q() turns into a table index.
 */
#include "analysis/statistics/qt/HistForm.h"

#include <qcustomplot.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/shell/qt/SlotColour.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "analysis/statistics/StatText.h"
#include "analysis/statistics/qt/BarDlg.h"
#include "analysis/statistics/qt/ChartCross.h"
#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/NamedLookup.h"
#include "platform/qt/QtColors.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

constexpr int HistPreviewBusy = 5;

// Maps a stored pattern slot to a brush style. Out-of-range values clamp to the ends, so -1 gives
// SolidPattern and 9 gives DiagCrossPattern.
Qt::BrushStyle Pattern(int index) {
  static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                          Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                          Qt::CrossPattern, Qt::DiagCrossPattern};
  return styles[std::clamp(index, 0, 7)];
}

// Gives empty text for an undefined statistic, so its label shows blank rather than a number.
QString Fixed(bool defined, double v, int decimals) {
  return defined ? QString::fromStdString(FloatStr(v, 0, decimals)) : QString();
}

// Index into the per-quantity tables (names, units, class intervals, auto limits): 2 when ViewMode
// is 2 (heart rate), otherwise 1 (RR). It never yields 0.
std::size_t Q() { return ViewMode == 2 ? 2 : 1; }

}  // namespace

// Inserts a checkable button before the sixth existing tool bar action, or at the end when the bar
// has five or fewer. It registers the button in toggles_ by name so NarisiHist can find it.
QToolButton* THistForm::AddToggle(const char* name, const QString& caption, const QString& hint) {
  auto* bar = shell_->SpeedBar();
  QAction* firstNav = bar->actions().size() > 5 ? bar->actions().at(5) : nullptr;
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setCheckable(true);
  bar->insertWidget(firstNav, b);
  toggles_[name] = b;
  return b;
}

// Registers the action in items_ by name so NarisiHist can keep its check mark in step with the
// flags.
QAction* THistForm::AddGraphItem(QMenu* menu, const char* name, const QString& caption,
                                 bool checkable) {
  auto* a = menu->addAction(caption);
  a->setObjectName(name);
  a->setCheckable(checkable);
  items_[name] = a;
  return a;
}

THistForm::~THistForm() = default;

THistForm::THistForm(TLauncher& launcher, QWidget* parent) : QMainWindow(parent) {
  setObjectName("HistForm");
  setWindowTitle("Histogram");
  // The histogram needs the general statistics, so they are computed first when not yet done.
  if (!AnalysisDone[Analysis::Statistics]) CalcAllStatistics();
  AnalysisDone[Analysis::Histogram] = true;
  TAnalysisShellOptions o;
  o.Own = AnalysisTarget::Histogram;
  o.PreferencePage = 5;
  o.PreviewBusyIndex = HistPreviewBusy;
  o.SaveAs = true;
  shell_ = new TAnalysisShell(this, launcher, o);
  // An applied preset reloads the options and sets presetApplied_. The Preferences handler below
  // uses that flag to tell whether the page applied options.
  shell_->ApplyPreset = [this] {
    Opcija();
    presetApplied_ = true;
  };
  shell_->Redraw = [this] { NarisiHist(); };
  shell_->MainChart = [this] { return ChartHist; };
  shell_->PrintForm1Click = [this] { return PrintForm1Click(); };
  connect(shell_->Command("FileSaveAsItem"), &QAction::triggered, this,
          &THistForm::FileSaveAsItemClick);
  // The window's own preference command reloads the page and recomputes.
  disconnect(shell_->Command("Preferences1"), nullptr, shell_, nullptr);
  // The flag is cleared before the page opens, so only an ApplyPreset during Preferences1Click
  // triggers a recompute. The redraw happens either way.
  connect(shell_->Command("Preferences1"), &QAction::triggered, this, [this] {
    presetApplied_ = false;
    shell_->Preferences1Click();
    if (presetApplied_) IzracunajHist();  // accepted: the options are applied anew
    NarisiHist();
  });

  // Tool bar: plot toggles, class width, bar width, quantity.
  auto* bar = shell_->SpeedBar();
  // Every widget below is inserted before this same action, so they appear in insertion order
  // ahead of it.
  QAction* firstNav = bar->actions().size() > 5 ? bar->actions().at(5) : nullptr;
  // Each toggle writes its HistShow* flag and calls NarisiHist, which also mirrors the flag into
  // the menu checks and preference slots.
  connect(AddToggle("sbBarPlot", "Bar", "Bar Plot"), &QToolButton::clicked, this, [this](bool d) {
    HistShowBars = d;
    NarisiHist();
  });
  connect(AddToggle("sbLinePlot", "Line", "Line Plot"), &QToolButton::clicked, this,
          [this](bool d) {
            HistShowLine = d;
            NarisiHist();
          });
  connect(AddToggle("sbGaussPlot", "Gauss", "Gauss Fit"), &QToolButton::clicked, this,
          [this](bool d) {
            HistShowGauss = d;
            NarisiHist();
          });
  connect(AddToggle("sbStatPlot", "Stat", "Show Statistics"), &QToolButton::clicked, this,
          [this](bool d) {
            HistShowStatistics = d;
            NarisiHist();
          });
  connect(AddToggle("sbTable", "Table", "Show Table"), &QToolButton::clicked, this, [this](bool d) {
    HistShowTable = d;
    NarisiHist();
  });
  auto* sbTseg = new QToolButton(bar);
  sbTseg->setObjectName("sbTseg");
  sbTseg->setText("Class");
  sbTseg->setToolTip("Set Class Interval");
  bar->insertWidget(firstNav, sbTseg);
  connect(sbTseg, &QToolButton::clicked, this, &THistForm::SetBarWidth1Click);
  bar->insertWidget(firstNav, new QLabel(" % Bar Width ", bar));
  SpinEdit1 = new QSpinBox(bar);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setToolTip("Smooth Index");
  // The arrows step through 25, 50, 75 and 100, and the read-only text blocks typed values.
  SpinEdit1->setRange(25, 100);
  SpinEdit1->setSingleStep(25);
  SpinEdit1->findChild<QLineEdit*>()->setReadOnly(true);
  bar->insertWidget(firstNav, SpinEdit1);
  // QButtonGroup is exclusive by default, so exactly one of RR and HR stays checked.
  auto* quantity = new QButtonGroup(this);
  sbRR = new QToolButton(bar);
  sbRR->setObjectName("sbRR");
  sbRR->setText("RR");
  sbRR->setToolTip("RR Intervals");
  sbHR = new QToolButton(bar);
  sbHR->setObjectName("sbHR");
  sbHR->setText("HR");
  sbHR->setToolTip("Heart Rate");
  for (QToolButton* b : {sbRR, sbHR}) {
    b->setCheckable(true);
    quantity->addButton(b);
    bar->insertWidget(firstNav, b);
  }
  // An argument of false selects RR and true selects heart rate.
  connect(sbRR, &QToolButton::clicked, this, [this] { sbRRClick(false); });
  connect(sbHR, &QToolButton::clicked, this, [this] { sbRRClick(true); });

  auto* graph = shell_->AddMenu("&Graph", "Graph1");
  const char* kinds[4][2] = {
      {"Bar1", "&Bar"}, {"Line1", "&Line"}, {"Both1", "B&oth"}, {"None1", "&None"}};
  // Menu entries 0 to 3 map directly to the PlotKind cases.
  for (int k = 0; k < 4; ++k)
    connect(AddGraphItem(graph, kinds[k][0], kinds[k][1], true), &QAction::triggered, this,
            [this, k] { PlotKind(k); });
  graph->addSeparator();
  connect(AddGraphItem(graph, "GaussFit1", "G&auss Fit", true), &QAction::triggered, this, [this] {
    HistShowGauss = !HistShowGauss;
    NarisiHist();
  });
  connect(AddGraphItem(graph, "ShowStatistics1", "Show Statistics", true), &QAction::triggered,
          this, [this] {
            HistShowStatistics = !HistShowStatistics;
            NarisiHist();
          });
  connect(AddGraphItem(graph, "ShowTable1", "Show Table", true), &QAction::triggered, this, [this] {
    HistShowTable = !HistShowTable;
    NarisiHist();
  });
  connect(AddGraphItem(graph, "Grid1", "Grid", true), &QAction::triggered, this, [this] {
    HistShowGrid = !HistShowGrid;
    NarisiHist();
  });
  graph->addSeparator();
  connect(AddGraphItem(graph, "SetBarWidth1", "Set Class Interval", false), &QAction::triggered,
          this, &THistForm::SetBarWidth1Click);

  // The chart and its series.
  auto* client = new QWidget(this);
  auto* h = new QHBoxLayout(client);
  h->setContentsMargins(0, 0, 0, 0);
  ChartHist = new QCustomPlot(client);
  ChartHist->setObjectName("ChartHist");
  ChartHist->legend->setVisible(false);
  // A title row is inserted above the axis rect. Opcija later finds the text element at element(0,
  // 0).
  ChartHist->plotLayout()->insertRow(0);
  ChartHist->plotLayout()->addElement(0, 0, new QCPTextElement(ChartHist, "", QFont("Arial", 10)));
  Series1 = new QCPBars(ChartHist->xAxis, ChartHist->yAxis);
  Series1->setName("SeriesHist");
  Series5 = ChartHist->addGraph();
  Series5->setName("Series5");
  Series2 = ChartHist->addGraph();
  Series2->setName("Series2");
  Series3 = ChartHist->addGraph();
  Series3->setName("Series3");
  // Series3 carries a single point at (0, 1.2 H) with no line, and Opcija also removes its pen.
  Series3->setLineStyle(QCPGraph::lsNone);
  Series4 = new QCPBars(ChartHist->xAxis, ChartHist->yAxis);
  Series4->setName("Series4");
  // The cross must exist before Opcija runs, because Opcija sets its colour.
  cross_ = std::make_unique<TChartCross>(ChartHist);
  ChartHist->setMouseTracking(true);
  connect(ChartHist, &QCustomPlot::mouseMove, this,
          [this](QMouseEvent* e) { ChartMouseMove(e->pos()); });
  h->addWidget(ChartHist, 1);

  // The class table is a child of the chart placed at a fixed position outside the layout.
  // NarisiHist shows or hides it.
  SGrid1 = new QTableWidget(0, 2, ChartHist);
  SGrid1->setObjectName("SGrid1");
  SGrid1->horizontalHeader()->hide();
  SGrid1->verticalHeader()->hide();
  SGrid1->setColumnWidth(0, 84);
  SGrid1->setColumnWidth(1, 64);
  SGrid1->verticalHeader()->setDefaultSectionSize(18);
  SGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SGrid1->setGeometry(60, 30, 172, 153);
  SGrid1->hide();

  auto* panel = new QFrame(client);
  panel->setObjectName("Panel3");
  panel->setFixedWidth(120);
  auto* grid = new QGridLayout(panel);
  grid->setVerticalSpacing(1);
  int row = 0;
  // Each call adds a caption and a sunken value label on two successive rows of `into`, advancing
  // the shared row counter by 2.
  auto box = [&](const char* name, const char* caption, QWidget* parentBox, QGridLayout* into) {
    auto* l = new QLabel(caption, parentBox);
    auto* b = new QLabel(parentBox);
    b->setObjectName(name);
    b->setFrameShape(QFrame::Panel);
    b->setFrameShadow(QFrame::Sunken);
    b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    b->setAutoFillBackground(true);
    into->addWidget(l, row++, 0);
    into->addWidget(b, row++, 0);
    return b;
  };
  LabelMean = box("LabelMean", "Mean", panel, grid);
  LabelSigma = box("LabelSigma", "Std. Dev.", panel, grid);
  LabelMode = box("LabelMode", "Mode", panel, grid);
  LabelMedian = box("LabelMedian", "Median", panel, grid);
  LabelX1 = box("LabelX1", "Dispersion", panel, grid);
  LabelSkew = box("LabelSkew", "Skeweness", panel, grid);
  LabelKurt = box("LabelKurt", "Kurtosis", panel, grid);
  LabelIndex = box("LabelIndex", "Variability Index", panel, grid);
  LabelFreq = box("LabelFreq", "Class Interval", panel, grid);
  auto* cursor = new QGroupBox("Cursor Position", panel);
  auto* cg = new QGridLayout(cursor);
  // The row counter is saved and reset so the cursor group's own grid starts at row 0. It is then
  // restored to continue the panel grid.
  const int top = row;
  row = 0;
  LabelY = box("LabelY", "Quantity", cursor, cg);
  LabelX2 = box("LabelX2", "Mid-value", cursor, cg);
  row = top;
  grid->addWidget(cursor, row++, 0);
  CheckYAuto = new QCheckBox("X AutoScale", panel);
  CheckYAuto->setObjectName("CheckYAuto");
  CheckYAuto->setToolTip("Y Axis Autoscale");
  grid->addWidget(CheckYAuto, row++, 0);
  grid->setRowStretch(row, 1);
  h->addWidget(panel);
  setCentralWidget(client);

  // Creation, in the order the window has always followed.
  WindowReady = false;
  {
    // Start-up order: the buttons and the auto-scale box take the global state, the shell loads
    // its options, WindowReady is set before the median and time diagram are computed, and
    // HistAutoRange runs last, before any histogram is computed.
    const platform::BusyCursor busy;
    sbRR->setChecked(ViewMode != 2);
    sbHR->setChecked(ViewMode == 2);
    // The box is checked only when YAutoScale is exactly 1.
    CheckYAuto->setChecked(YAutoScale == 1);
    shell_->Opcija();
    SGrid1->hide();
    SelectStretch();
    WindowReady = true;
    CalcMedian();
    shell_->NarisiTimeDiagram();
    HistAutoRange(ViewMode);
  }
  // sbRRClick computes again at once on the fresh range and says why if it
  // cannot: a refusal here would only be said twice.
  IzracunajHist(false);
  sbRRClick(ViewMode == 2);
  // These are connected only after start-up, so the setValue and setChecked calls above cannot
  // trigger recomputation.
  connect(CheckYAuto, &QCheckBox::clicked, this, &THistForm::CheckYAutoClick);
  connect(SpinEdit1, &QSpinBox::valueChanged, this, &THistForm::SpinEdit1Change);
}

// Stores the x range in HistRangeMin/Max, which later sets the width of the mark bars, and applies
// it to the axis. A range with hi not above lo is shown as lo to lo+1. The tick step is a tenth of
// the span, rounded: 300 to 1300 gives 100, while 0 to 4 rounds 0.4 to 0 and falls back to 1.
void THistForm::SetRange(double lo, double hi) {
  HistRangeMin = lo;
  HistRangeMax = hi;
  ChartHist->xAxis->setRange(lo, hi > lo ? hi : lo + 1);
  auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
  const double step = static_cast<double>(Round((hi - lo) / 10));
  ticker->setTickStep(step > 0 ? step : 1);
  ChartHist->xAxis->setTicker(ticker);
}

// Loads preference slots into the chart look, the title and the HistShow* and class-interval
// globals. It does not compute the histogram.
void THistForm::Opcija() {
  const std::size_t q = Q();
  ChartHist->yAxis->setLabel("Quantity of Samples");
  ChartHist->xAxis->setLabel(
      QString::fromStdString(ViewModeNames[q] + " (" + ViewModeUnits[q] + ")"));
  if (YAutoScale == 1)
    SetRange(TachoAutoYMin, TachoAutoYMax);
  else
    SetRange(TachoFixedYMin, TachoFixedYMax);
  const TStretchTexts t = StretchTexts(WindowStart, WindowEnd, WindowEnd - WindowStart);
  HistFromText = t.From;
  HistToText = t.To;
  HistDurationText = t.Duration;
  if (auto* title = qobject_cast<QCPTextElement*>(ChartHist->plotLayout()->element(0, 0))) {
    title->setText(QString::fromStdString("Analysis from " + HistFromText + " to " + HistToText +
                                          DurationSuffix(HistDurationText)));
    title->setTextColor(SlotQColor(Preset::Histogram::Title));
  }
  HistShowBars = SlotOn(Preset::Histogram::ShowBars);
  HistShowLine = Slot(Common::Histogram::ShowLine) == 1;
  HistShowGauss = Slot(Common::Histogram::ShowGauss) == 1;
  HistShowStatistics = Slot(Common::Histogram::ShowStatistics) == 1;
  HistShowGrid = Slot(Common::Histogram::ShowGrid) == 1;
  // Class widths are stored in slots as integers scaled by 10000, so 78125 becomes 7.8125.
  // SetBarWidth1Click writes them back with the same scale.
  HistClassInterval[1] = Slot(Common::Histogram::ClassIntervalRR) / 10000.0;
  HistClassInterval[2] = Slot(Common::Histogram::ClassIntervalHR) / 10000.0;

  ApplyChartFrameLook(
      ChartHist, {SlotColour(Preset::Histogram::Panel), SlotColour(Preset::Histogram::PlotBack),
                  SlotColour(Preset::Histogram::Grid), SlotColour(Preset::Histogram::Axis),
                  SlotColour(Preset::Histogram::EndColor), SlotOn(Preset::Histogram::NoBack),
                  SlotOn(Preset::Histogram::GradientVisible), HistShowGrid,
                  Slot(Preset::Histogram::GradientDirection)});
  QFont axisFont("Arial", 10);
  ChartHist->xAxis->setLabelFont(axisFont);
  ChartHist->yAxis->setLabelFont(axisFont);
  const QColor bars = SlotQColor(Preset::Histogram::BarPlot);
  Series1->setPen(QPen(bars.darker(130)));
  if (SlotOn(Preset::Histogram::RectGradient)) {
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, bars.lighter(160));
    g.setColorAt(1, bars);
    Series1->setBrush(QBrush(g));
  } else {
    Series1->setBrush(QBrush(bars, Pattern(Slot(Preset::Histogram::BarPlotPattern))));
  }
  Series5->setPen(QPen(SlotQColor(Preset::Histogram::LinePlot),
                       SlotOn(Preset::Histogram::WiderPlotLine) ? 2 : 1));
  Series5->setLineStyle(SlotOn(Preset::Histogram::Stairs) ? QCPGraph::lsStepLeft
                                                          : QCPGraph::lsLine);
  Series2->setPen(QPen(SlotQColor(Preset::Histogram::Gauss),
                       SlotOn(Preset::Histogram::WiderGaussLine) ? 2 : 1));
  Series3->setPen(Qt::NoPen);
  Series4->setPen(QPen(Qt::darkGray));
  Series4->setBrush(SlotQColor(Preset::Histogram::StatisticsBox));
  // The cursor colour is the XOR of the cursor and plot-background colour values.
  const QColor cross = platform::ColorToQColor(SlotColour(Preset::Histogram::Cursor) ^
                                               SlotColour(Preset::Histogram::PlotBack));
  cross_->SetColor(cross);
  HistBarWidthPercent = Slot(Common::Histogram::BarWidthPercent);
  // Signals are blocked so loading the preference into the spin box does not run SpinEdit1Change
  // and write the slot back.
  SpinEdit1->blockSignals(true);
  SpinEdit1->setValue(static_cast<int>(HistBarWidthPercent));
  SpinEdit1->blockSignals(false);
  // The bar width is that percentage of the class width, with the percent truncated to an integer:
  // 7.8125 at 50 % gives 3.90625.
  Series1->setWidth(HistClassInterval[q] * static_cast<int>(HistBarWidthPercent) / 100.0);
}

// The computation runs under a busy cursor. On refusal, result_ and the chart keep their previous
// contents, and the Status text is shown with a beep unless sayRefusal is off.
void THistForm::IzracunajHist(bool sayRefusal) {
  THistogramResult r;
  {
    const platform::BusyCursor busy;
    r = ComputeHistogram();
  }
  if (!r.Computed) {
    if (!sayRefusal) return;
    auto& prompt = platform::CurrentPrompt();
    prompt.Beep();
    prompt.Message(platform::PromptKind::Error, r.Status);
    return;
  }
  result_ = std::move(r);
  const auto& v = result_;
  Series5->setVisible(HistShowLine);
  Series1->setVisible(HistShowBars);
  Series2->setVisible(HistShowGauss);
  Series4->setVisible(HistShowStatistics);
  LabelMean->setText(Fixed(true, v.Mean, Decimals2));
  LabelSigma->setText(Fixed(true, v.SD, Decimals2));
  LabelX1->setText(Fixed(v.MomentsDefined, v.Dispersion, Decimals2));
  LabelSkew->setText(Fixed(v.MomentsDefined, v.Skewness, Decimals2));
  LabelKurt->setText(Fixed(v.MomentsDefined, v.Kurtosis, Decimals2));
  LabelMedian->setText(Fixed(true, v.Median, Decimals1));
  // The class arrays are 1-based: HistClassMid[1] to HistClassMid[K].
  const int32_t K = HistClassCount;
  // The shown interval is the spacing of the first two class mids, falling back to ClassWidth when
  // there is no class.
  LabelFreq->setText(QString::fromStdString(
      FloatStr(K >= 1 ? HistClassMid[2] - HistClassMid[1] : v.ClassWidth, 0, 4)));

  // Class table: raw counts.
  SGrid1->setRowCount(K + 2);
  auto set = [this](int r, int c, const QString& text) {
    SGrid1->setItem(r, c, new QTableWidgetItem(text));
  };
  set(0, 0, QString::fromStdString("   " + ViewModeCodes[Q()]));
  set(0, 1, "Quantity");
  const double w = v.ClassWidth;
  // Column 0 shows the lower class bound, mid − w/2: a mid of 800 with w = 7.8125 gives 796.09375
  // before formatting.
  for (int32_t j = 1; j <= K; ++j) {
    set(j, 0, QString::fromStdString(HistBoundText(HistClassMid[j] - w / 2, true)));
    set(j, 1, QString::fromStdString(FloatToStrDot(v.Counts[static_cast<std::size_t>(j - 1)])));
  }
  set(K + 1, 0, "No. of Bars=");
  set(K + 1, 1, QString::number(K));

  Series2->setData(QVector<double>(v.CurveX.begin(), v.CurveX.end()),
                   QVector<double>(v.CurveY.begin(), v.CurveY.end()), true);
  QVector<double> bx, by, lx;
  const bool stairs = SlotOn(Preset::Histogram::Stairs);
  // Bar heights are N times the relative class frequency, which gives counts: N = 500 with
  // frequency 0.04 gives 20.
  for (int32_t j = 1; j <= K; ++j) {
    bx << HistClassMid[j];
    by << v.N * HistClassFreq[j];
    // With stairs on, the line points move half a class width to the right, to the upper class
    // edge, to go with the lsStepLeft style set in Opcija.
    lx << (stairs ? HistClassMid[j] + w / 2 : HistClassMid[j]);
  }
  Series1->setData(bx, by, true);
  Series1->setWidth(w * static_cast<int>(HistBarWidthPercent) / 100.0);
  Series5->setData(lx, by, true);
  const double H = v.PeakHeight;
  Series3->setData({0}, {1.2 * H});
  LabelMode->setText(Fixed(v.ModeDefined, v.Mode, Decimals1));

  // Statistics marks.
  for (QCPItemText* m : marks_) ChartHist->removeItem(m);
  marks_.clear();
  QVector<double> mx, my;
  struct Mark {
    bool shown;
    double x, y;
    const char* text;
    QColor color;
  };
  const double s = v.SD, m = v.Mean;
  // The labels sit at different heights (Mean 1.18 H, Median 1.12 H, Mode 1.06 H, ±SD at H). For H
  // = 40, Mean sits at 47.2. Undefined statistics get no label.
  const Mark marks[] = {{v.N > 0, m, 1.18 * H, "Mean", Qt::black},
                        {v.MomentsDefined, m - s, H, "-STd. Dev.", Qt::darkGreen},
                        {v.MomentsDefined, m + s, H, "+STd. Dev.", Qt::darkGreen},
                        {v.ModeDefined, v.Mode, 1.06 * H, "Mode", Qt::darkGreen},
                        {v.N > 0, v.Median, 1.12 * H, "Median", Qt::darkGreen}};
  for (const Mark& k : marks) {
    if (!k.shown) continue;
    mx << k.x;
    my << k.y;
    auto* label = new QCPItemText(ChartHist);
    label->position->setCoords(k.x, k.y);
    label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    label->setText(k.text);
    label->setColor(k.color);
    label->setBrush(SlotQColor(Preset::Histogram::StatisticsBox));
    label->setPen(QPen(Qt::gray));
    label->setPadding(QMargins(2, 1, 2, 1));
    marks_.push_back(label);
  }
  // Series4 draws a thin bar under each label, 1/200 of the x range wide: a range of 300 to 1300
  // gives 5.
  Series4->setData(mx, my, true);
  Series4->setWidth((HistRangeMax - HistRangeMin) / 200.0);
  ShowMarks(HistShowStatistics);
  LabelIndex->setText(Fixed(v.ModeDefined, v.VariabilityIndex, Decimals2));
  // A y range of 0 to 1.25 H leaves room above the highest label at 1.18 H. An empty result falls
  // back to 0 to 1.
  ChartHist->yAxis->setRange(0, H > 0 ? 1.25 * H : 1);
  ChartHist->replot();
}

void THistForm::ShowMarks(bool visible) {
  for (QCPItemText* m : marks_) m->setVisible(visible);
}

// Makes every menu check, tool bar toggle, preference slot and series visibility agree with the
// HistShow* flags, then replots. It does not recompute. Each name must have been registered by
// AddToggle or AddGraphItem.
void THistForm::NarisiHist() {
  SGrid1->setVisible(HistShowTable);
  platform::Named(toggles_, "sbTable", "tool button")->setChecked(HistShowTable);
  platform::Named(items_, "ShowTable1", "command")->setChecked(HistShowTable);
  // Both on gives 2, bars only gives 0, line only gives 1 and neither gives 3, matching the Graph
  // menu order.
  const int kind = HistShowBars && HistShowLine ? 2 : HistShowBars ? 0 : HistShowLine ? 1 : 3;
  const char* names[4] = {"Bar1", "Line1", "Both1", "None1"};
  for (int k = 0; k < 4; ++k) platform::Named(items_, names[k], "command")->setChecked(k == kind);
  platform::Named(toggles_, "sbBarPlot", "tool button")->setChecked(HistShowBars);
  platform::Named(toggles_, "sbLinePlot", "tool button")->setChecked(HistShowLine);
  Slot(Preset::Histogram::ShowBars) = HistShowBars ? 1 : 0;
  Slot(Common::Histogram::ShowLine) = HistShowLine ? 1 : 0;
  Slot(Common::Histogram::ShowGauss) = HistShowGauss ? 1 : 0;
  platform::Named(toggles_, "sbGaussPlot", "tool button")->setChecked(HistShowGauss);
  platform::Named(items_, "GaussFit1", "command")->setChecked(HistShowGauss);
  Slot(Common::Histogram::ShowStatistics) = HistShowStatistics ? 1 : 0;
  platform::Named(toggles_, "sbStatPlot", "tool button")->setChecked(HistShowStatistics);
  platform::Named(items_, "ShowStatistics1", "command")->setChecked(HistShowStatistics);
  Slot(Common::Histogram::ShowGrid) = HistShowGrid ? 1 : 0;
  ChartHist->xAxis->grid()->setVisible(HistShowGrid);
  ChartHist->yAxis->grid()->setVisible(HistShowGrid);
  platform::Named(items_, "Grid1", "command")->setChecked(HistShowGrid);
  // Setting the slot to 0 here means the next ChartMouseMove draws no horizontal line unless the
  // slot is set again in between.
  Slot(Common::Histogram::CrossHorizontalLine) = 0;
  Series5->setVisible(HistShowLine);
  Series1->setVisible(HistShowBars);
  Series4->setVisible(HistShowStatistics);
  ShowMarks(HistShowStatistics);
  Series2->setVisible(HistShowGauss);
  ChartHist->replot();
}

// Bar and Line toggle their own plot and switch the other off, while Both and None set both flags.
// For example, with bars on, choosing Bar turns them off and leaves nothing plotted.
void THistForm::PlotKind(int kind) {
  switch (kind) {
    case 0:
      HistShowBars = !HistShowBars;
      HistShowLine = false;
      break;
    case 1:
      HistShowLine = !HistShowLine;
      HistShowBars = false;
      break;
    case 2:
      HistShowBars = HistShowLine = true;
      break;
    default:
      HistShowBars = HistShowLine = false;
      break;
  }
  NarisiHist();
}

// Sets ViewMode and the button states and relabels the x axis. It then takes the range from the
// per-quantity auto limits or from the fixed RR or HR scale, and recomputes, reporting any
// refusal.
void THistForm::sbRRClick(bool heartRate) {
  ViewMode = heartRate ? 2 : 1;
  sbRR->setChecked(!heartRate);
  sbHR->setChecked(heartRate);
  const std::size_t q = Q();
  ChartHist->xAxis->setLabel(
      QString::fromStdString(ViewModeNames[q] + " (" + ViewModeUnits[q] + ")"));
  if (YAutoScale != 0) {
    TachoAutoYMin = HistAutoMin[q];
    TachoAutoYMax = HistAutoMax[q];
    SetRange(TachoAutoYMin, TachoAutoYMax);
  } else {
    TachoFixedYMax = heartRate ? HRScaleMax : RRScaleMax;
    TachoFixedYMin = heartRate ? HRScaleMin : RRScaleMin;
    SetRange(TachoFixedYMin, TachoFixedYMax);
  }
  IzracunajHist();
}

// Ignored during start-up. Otherwise it stores the box state in YAutoScale, refreshes the auto
// range and reruns sbRRClick for the current quantity.
void THistForm::CheckYAutoClick() {
  if (!WindowReady) return;
  YAutoScale = CheckYAuto->isChecked() ? 1 : 0;
  HistAutoRange(ViewMode);
  sbRRClick(ViewMode == 2);
}

void THistForm::SetBarWidth1Click() {
  const std::size_t q = Q();
  double width = HistClassInterval[q];
  // The injected RunClassWidthDialog is used when set. Otherwise the modal TBarDlgForm opens with
  // RR labels when q is 1.
  const bool ok = RunClassWidthDialog ? RunClassWidthDialog(width) : [&] {
    TBarDlgForm dialog(this);
    dialog.Prepare(width, q == 1);
    if (dialog.exec() != QDialog::Accepted) return false;
    width = dialog.Value();
    return true;
  }();
  // The width is checked again because the injected dialog bypasses TBarDlgForm::accept.
  // Cancelling or an error leaves everything unchanged except a replot.
  if (ok && ClassWidthEntryError(width).empty()) {
    HistClassInterval[q] = width;
    Slot(q == 1 ? Common::Histogram::ClassIntervalRR : Common::Histogram::ClassIntervalHR) =
        static_cast<int32_t>(Round(width * 10000));
    IzracunajHist();
    NarisiHist();
  }
  ChartHist->replot();
}

// Changes only the bar width, with no recomputation: 75 % of 7.8125 is 5.859375.
void THistForm::SpinEdit1Change(int percent) {
  HistBarWidthPercent = percent;
  Slot(Common::Histogram::BarWidthPercent) = percent;
  Series1->setWidth(HistClassInterval[Q()] * percent / 100.0);
  ChartHist->replot();
}

void THistForm::ChartMouseMove(const QPoint& pos) {
  double x = 0, y = 0;
  // HistReadOut turns the axis x into the class mid-value and its quantity. Outside the plot
  // rectangle both labels read 0.
  if (cross_->MoveTo(pos, Slot(Common::Histogram::CrossHorizontalLine) == 1, x, y)) {
    const THistReadOut o = HistReadOut(x, result_.N);
    LabelX2->setText(QString::fromStdString(FloatStr(o.MidValue, 0, Decimals1)));
    LabelY->setText(QString::fromStdString(FloatStr(o.Quantity, 0, 0)));
  } else {
    LabelY->setText("0");
    LabelX2->setText("0");
  }
  // A queued replot merges bursts of mouse moves into one redraw.
  ChartHist->replot(QCustomPlot::rpQueuedReplot);
}

void THistForm::FileSaveAsItemClick() {
  int type = 1;
  // The file-type index starts at 1. The lines come from result_, so the file reflects the last
  // successful computation.
  SaveTextFileAs("Histogram Analysis files (*.txt)|*.txt", &type, [this](int) {
    const platform::BusyCursor busy(Qt::WaitCursor);
    ChartHist->replot();
    return HistogramTextLines(result_);
  });
}

// Builds the printed report. Form positions are given in 0.1 mm and divided by 10 through mm(),
// with one coordinate set for A4 and another for the other paper size.
std::unique_ptr<platform::TReportLayout> THistForm::PrintForm1Click() {
  auto r = shell_->NewReportForm("Histogram", "HISTOGRAM");
  const bool a4 = r->Paper() == platform::ReportPaperSize::A4;
  r->SetText("QRLabel2", QString::fromStdString(DataFileTitle));
  r->Text("QRLabellTitle", 191.5, 41.0, "", platform::ReportFont{"Arial", 13}, Qt::AlignRight);
  // Positions of the forms, in 0.1 mm.
  auto mm = [](double l, double t, double w, double h) {
    return QRectF(l / 10, t / 10, w / 10, h / 10);
  };
  r->Chart("QRChart1", a4 ? mm(240.8, 484.2, 1648.4, 608.5) : mm(240.8, 484.2, 1656.3, 608.5),
           shell_->ReportTachogramChart());
  r->Chart("QRChart2", a4 ? mm(240.8, 1090.1, 1648.4, 1262.1) : mm(240.8, 1090.1, 1656.3, 1092.7),
           ChartHist);
  const double blockTop = a4 ? 2353.7 : 2185.5;
  const double blockW = a4 ? 823.4 : 822.9, blockH = a4 ? 378.9 : 378.4;
  const double blockLeft[2] = {a4 ? 215.9 : 238.1, a4 ? 1083.7 : 1106.0};
  const double rules[2] = {a4 ? 546.1 : 566.2, a4 ? 1392.8 : 1412.9};
  const double rowRules[5] = {a4 ? 2397.1 : 2227.8, a4 ? 2460.6 : 2291.3, a4 ? 2524.1 : 2354.8,
                              a4 ? 2587.6 : 2418.3, a4 ? 2651.1 : 2481.8};
  const double rowTops[6] = {a4 ? 2365.4 : 2196.0, a4 ? 2428.9 : 2259.5, a4 ? 2495.0 : 2325.7,
                             a4 ? 2558.5 : 2389.2, a4 ? 2619.4 : 2450.0, a4 ? 2685.5 : 2516.2};
  const double captionX[2] = {a4 ? 248.7 : 269.9, a4 ? 1116.5 : 1137.7};
  const double valueX[2] = {a4 ? 677.3 : 698.5, a4 ? 1545.2 : 1566.3};
  const double unitX[2] = {a4 ? 904.9 : 926.0, a4 ? 1772.7 : 1793.9};
  // Indexed by cell number. A label is placed only when that cell has its Unit flag set.
  static const char* const unitNames[] = {"QRLabel27", "QRLabel22", "QRLabel23", "QRLabel24",
                                          "QRLabel25", "QRLabel26", "",          "QRLabel29",
                                          "",          "",          "",          ""};
  for (int b = 0; b < 2; ++b) {
    r->Frame(QString("QRShapeBlock%1").arg(b), mm(blockLeft[b], blockTop, blockW, blockH));
    r->Line(QString("QRShapeRule%1").arg(b), rules[b] / 10, blockTop / 10, rules[b] / 10,
            (blockTop + blockH) / 10);
    for (int k = 0; k < 5; ++k)
      r->Line(QString("QRShapeRow%1_%2").arg(b).arg(k), blockLeft[b] / 10, rowRules[k] / 10,
              (blockLeft[b] + blockW) / 10, rowRules[k] / 10);
  }
  const platform::ReportFont arial{"Arial", 13};
  const QString unit = QString::fromStdString(ViewModeUnits[Q()]);
  const auto cells = HistogramReportCells(result_);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Cells 0 to 5 fill the left block and the rest fill the right one, on row i % 6: cell 7 lands
    // on the right block's second row.
    const int b = i < 6 ? 0 : 1;
    const double y = rowTops[i % 6] / 10;
    r->Text(QString("QRCaption%1").arg(i), captionX[b] / 10, y, cells[i].Caption, arial.Bold());
    // Values are right-aligned at their column's valueX plus 17.99 mm.
    r->Text(cells[i].Name, (valueX[b] + 179.9) / 10, y,
            QString::fromStdString(cells[i].Value).trimmed(), arial, Qt::AlignRight);
    if (cells[i].Unit) r->Text(unitNames[i], unitX[b] / 10, y, unit, arial);
  }
  return r;
}

}  // namespace belvaro
