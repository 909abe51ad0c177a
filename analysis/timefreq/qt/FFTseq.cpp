/*
 * The time-frequency analysis window runs the sequential FFT of the stretch through
 * RunSequentialFFT and turns the run into named series kept in model_. It draws them on two 3-D
 * charts and seven QCustomPlot charts, the tachogram among them. Toolbar, menu and panel events go
 * to ShowKind, SetBox and the recompute triggers. These change settings_ and the preference slots
 * and call SeqFFT, then GrafAxe for axes, SerijeChartiPaneli for which series, legends, panels and
 * commands show, and Velikost for geometry. FormCreate must follow construction: it fills the
 * tachogram and sets WindowReady, which gates smoothing edits and the grouped layout. Leaving the
 * window saves panel states and chart-editor texts for the next window, and exports, bitmaps and
 * the clipboard read the same model and chart drawables.
 */
#include "analysis/timefreq/qt/FFTseq.h"

#include <qcustomplot.h>

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "analysis/spectral/qt/SpectrumView.h"
#include "analysis/timefreq/qt/Chart3DEditor.h"
#include "analysis/timefreq/qt/Chart3DView.h"
#include "analysis/timefreq/qt/TFPanels.h"
#include "analysis/timefreq/qt/TFReports.h"
#include "analysis/timefreq/qt/TFScaleDialogs.h"
#include "analysis/timefreq/qt/ValueMarks.h"
#include "platform/AtomicFile.h"
#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/ChartEditor.h"
#include "platform/qt/ChartExport.h"
#include "platform/qt/NamedLookup.h"
#include "platform/qt/QtStrings.h"

namespace belvaro {

namespace {

using platform::BusyCursor;

// Wide enough for the panels' longest captions ("normalized", "Fit to Graph") in
// this platform's font.
constexpr int PanelWidth = 112;
// The right-hand column, which holds either panel3_ (window, spectrum kind, smoothing) or panel1_
// (Poincaré means); Velikost keeps this width plus 4 pixels clear on the right of the charts.
constexpr int Panel3Width = 140;
// Time-frequency reports share the results window's re-entry flag slot.
constexpr int ReportBusyIndex = 7;

// The band index b into these names and colours is the same index used by BandEnabled, BandLow,
// BandHigh and every per-band name array below.
const char* const TFBandNames[BandCount] = {"ULF", "VLF", "LF", "HF", "VHF"};
const QColor BandColors[BandCount] = {QColor(128, 128, 128), QColor(0, 0, 255), QColor(0, 160, 0),
                                      QColor(220, 0, 0), QColor(160, 0, 160)};

// Series names by band, ULF .. VHF.
using BandNamesArray = std::array<const char*, BandCount>;
// Each name is the key of a graph in graphs_ (set by AddSeriesGraph) and of a series in model_
// (set by Data2Series), so a graph finds its data by name; these are the band peaks on the FSDmax
// chart.
constexpr BandNamesArray PeakSeries{"Series45", "Series5", "Series7", "Series8", "Series46"};
constexpr BandNamesArray PowerSeries{"Series47", "Series9", "Series10", "Series11", "Series48"};
constexpr BandNamesArray PercentSeries{"Series49", "Series19", "Series20", "Series21", "Series50"};
constexpr BandNamesArray AreaSeries{"Series51", "Series13", "Series14", "Series15", "Series52"};
// Keys into boxes_; SerijeChartiPaneli shows a band's series only when its box here is set and the
// band is enabled. The constructor starts all three lists checked.
constexpr BandNamesArray PeakBoxes{"CheckBox44", "CheckBox18", "CheckBox17", "CheckBox16",
                                   "CheckBox45"};
constexpr BandNamesArray PowerBoxes{"CheckBox48", "CheckBox26", "CheckBox22", "CheckBox21",
                                    "CheckBox46"};
constexpr BandNamesArray AreaBoxes{"CheckBox50", "CheckBox36", "CheckBox32", "CheckBox31",
                                   "CheckBox49"};
// Band-limit markers: lower then upper limit per band, contour and FSDmax.
constexpr BandNamesArray Con1Low{"Series37", "Series25", "Series26", "Series27", "Series38"};
constexpr BandNamesArray Con1High{"Series39", "Series28", "Series29", "Series30", "Series40"};
// The FSDmax chart's limits: FillMarkers stores them in model_ as horizontal lines over time, for
// disabled bands too, so the kind-4 export always finds these names.
constexpr BandNamesArray Con2Low{"Series41", "Series31", "Series32", "Series33", "Series43"};
constexpr BandNamesArray Con2High{"Series42", "Series34", "Series35", "Series36", "Series44"};

// The series of the ratio and Poincaré charts with their boxes.
struct BoxedSeries {
  // The graph and model_ name shared by the series.
  const char* series;
  // The boxes_ key that shows or hides the series in SerijeChartiPaneli.
  const char* box;
  const char* legend;
  // True puts the graph on yAxis2: the CCV axis of the ratio chart, or the Poincaré chart's right
  // axis whose title PoincareRightTitle builds from the shown series.
  bool right;
  QColor color;
};
// The spectral results chart (kind 7); CCVLF and CCVHF go to the right-hand CCV axis.
const BoxedSeries RatioSeries[] = {
    {"Series16", "CheckBox51", "LF/HF", false, QColor(0, 0, 160)},
    {"Series58", "CheckBox54", "LF/(LF+HF)", false, QColor(0, 160, 0)},
    {"Series59", "CheckBox55", "HF/(LF+HF)", false, QColor(220, 0, 0)},
    {"Series53", "CheckBox52", "CCVLF", true, QColor(0, 128, 128)},
    {"Series54", "CheckBox53", "CCVHF", true, QColor(160, 0, 160)},
};
// The Poincaré chart (kind 9); SetBox restyles all five together when CheckBox60, CheckBox61 or
// CheckBox64 changes.
const BoxedSeries PoincareSeries[] = {
    {"Series60", "CheckBox57", "SD1", false, QColor(0, 0, 200)},
    {"Series61", "CheckBox65", "SD2", false, QColor(220, 0, 0)},
    {"Series62", "CheckBox58", "SD1/SD2", true, QColor(0, 160, 0)},
    {"Series63", "CheckBox59", "CSI", true, QColor(160, 0, 160)},
    {"Series64", "CheckBox63", "CVI", true, QColor(0, 128, 128)},
};

// The graph kinds: button, menu twin and captions.
struct KindDef {
  // Kinds are listed in order 1..10, so Kinds[k - 1] is kind k; BuildMenus relies on this for
  // Kinds[7] (grouped) and Kinds[8] (Poincaré).
  int kind;
  const char* button;
  const char* caption;
  const char* hint;
  // Null for kind 10, which gets no menu item; SerijeChartiPaneli skips null menus when it checks
  // the current kind's item.
  const char* menu;
  const char* menuCaption;
  const char* windowCaption;
};
const KindDef Kinds[] = {
    {1, "sbWF", "WF", "Waterfall Graph", "Waterfall1", "Waterfall", "Waterfall graph"},
    {2, "sbSur", "Sur", "Surface Graph", "Surface1", "Surface", "Surface graph"},
    {3, "sbCon1", "Con", "Contour Graph", "Contour1", "Contour", "Contour graph"},
    {4, "sbCon2", "FSD", "FSDmax Graph", "Fmax1", "F SDmax.", "FSDmax graph"},
    {5, "sbPower", "Pow", "Power Graph", "Power2", "Power", "Power graph"},
    {6, "sbArea", "StP", "Stacked Power Graph", "StackedPower1", "Stacked Power",
     "Stacked power graph"},
    {7, "sbLFHF", "LF/HF", "LF/HF Graph", "LFHF1", "Spectral Results Graph",
     "Spectral results graph"},
    {8, "sb4gr", "4G", "Grouped Graphs", "Group1", "Grouped Graphs", "Grouped graphs"},
    {9, "sbPC", "PC", "Poincare Analysis", "PC1", "Poincare Analysis", "Poincare analysis graph"},
    {10, "sbPC3D", "PC3D", "3D Poincare Analysis", nullptr, nullptr, "3D Poincare analysis graph"},
};

// Grouped-view item -> display kind.
constexpr std::array<int, 9> GroupItemKind{0, 9, 1, 2, 3, 4, 5, 6, 7};
// Item i of each grouped-view combo shows text i and draws ChartWidget(GroupItemKind[i]); for
// example item 2, "Waterfall", draws kind 1, and item 0 draws kind 0, the tachogram chart.
const char* const GroupItemTexts[9] = {"Tachogr.", "Poincare",   "Waterfall",
                                       "Surface",  "Contour",    "Fmax",
                                       "Power",    "Stacked P.", "Results Gr."};

// "Tachogram" and "Segments" boxes of the trend kinds: the panels' table.
QString TachogramBox(int kind) { return TrendTachogramBox(kind); }
// SetBox uses this to decide whether a box toggles SegmentsShown, and ShowKind to reapply the
// kind's current segments state.
QString SegmentsBox(int kind) { return TrendSegmentsBox(kind); }

// A chart time (date-time days or seconds) as the axis key: date-time axes
// run in seconds since 1970 for the date-time ticker.
double AxisKey(double chartTime) {
  // For example chart time 25570.5 gives (1.5) * 86400 = 129600 seconds. SetGraphData,
  // FillTrendGraphs and the time-axis ranges all pass through here, so data keys and axis ranges
  // stay in one unit.
  return TimeAxisHMS ? (chartTime - 25569.0) * 86400.0 : chartTime;
}

using platform::Q;

// A stored mm .. mm grid of four drawables (the grouped view) as one.
class TGroupDrawable : public platform::TChartDrawable {
 public:
  // The four pointers are not owned and may be null; a null chart leaves its cell blank.
  TGroupDrawable(std::array<platform::TChartDrawable*, 4> charts, QSize size, int gap)
      : charts_(charts), size_(size), gap_(gap) {}
  QSize DrawSize() const override { return size_; }
  void DrawTo(QPainter& painter, const QRect& rect) override {
    // Two columns and two rows with one gap between them; for example a 631-pixel wide rect with
    // gap 1 gives w = 315, and the right cells start at left + 316.
    const int w = (rect.width() - gap_) / 2, h = (rect.height() - gap_) / 2;
    for (int n = 0; n < 4; ++n) {
      if (!charts_[static_cast<std::size_t>(n)]) continue;
      // n % 2 picks the column and n / 2 the row, so charts 0 and 1 sit on top and 2 and 3 below.
      const QRect cell(rect.left() + (n % 2) * (w + gap_), rect.top() + (n / 2) * (h + gap_), w, h);
      // Saving and restoring around each chart keeps one chart's pen, clip or transform from
      // reaching the next cell.
      painter.save();
      charts_[static_cast<std::size_t>(n)]->DrawTo(painter, cell);
      painter.restore();
    }
  }

 private:
  std::array<platform::TChartDrawable*, 4> charts_;
  QSize size_;
  int gap_;
};

// The automatic range of a value axis over its shown graphs, from 0 or the
// lowest value up to a top that one artefact segment does not set.
void RobustRescale(QCPAxis* axis) {
  // Only visible QCPGraph plottables count, and non-finite values are skipped, so hidden series
  // and gaps do not widen the range.
  std::vector<double> values;
  // Starting at 0 keeps zero on the axis unless some value is negative.
  double lo = 0;
  for (QCPAbstractPlottable* p : axis->plottables()) {
    auto* g = qobject_cast<QCPGraph*>(p);
    if (!g || !g->visible()) continue;
    for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
      if (std::isfinite(it->value)) {
        values.push_back(it->value);
        lo = std::min(lo, it->value);
      }
  }
  double hi = RobustTop(std::move(values));
  // With no values, or a top not above lo, the range becomes lo .. lo + 1, for example 0 .. 1 on
  // an empty chart.
  if (!(hi > lo)) hi = lo + 1;
  // Five percent headroom above the top: lo 0 and hi 200 give 0 .. 210.
  axis->setRange(lo, hi + 0.05 * (hi - lo));
}

}  // namespace

// Tick labels only up to `top`: the tachogram's axis on the FSDmax chart
// runs over the lower third of the plot.
class TPartialTicker : public QCPAxisTicker {
 public:
  // UpdateTachogramRange sets this to the top of the tachogram's range.
  double Top = 0;

 protected:
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                       int precision) override {
    // The 1e-9 margin keeps a tick that lands on Top through floating-point rounding labelled.
    // With a tachogram range 600 .. 1000 the axis runs to 1800, and ticks above 1000 show no
    // label.
    return tick > Top + 1e-9 ? QString()
                             : QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
  }
};

namespace {

// What the chart editor sets on a 3-D chart beyond the panel's controls,
// kept for the program run (the time axis's title follows its format).
struct TChartTexts {
  // Copied out by ShraniNastavitve and back by FormCreate, so a new window gets the titles and
  // colours the chart editor left on the last one.
  QString Title, Frequency, Value;
  QColor Background, Walls;
  static TChartTexts Of(TChart3D& c) {
    return {c.Title, c.FrequencyTitle, c.ValueTitle, c.Style().Background, c.Style().Walls};
  }
  void ApplyTo(TChart3D& c) const {
    c.Title = Title;
    c.FrequencyTitle = Frequency;
    c.ValueTitle = Value;
    c.Style().Background = Background;
    c.Style().Walls = Walls;
  }
};
// Waterfall, surface.
std::array<std::optional<TChartTexts>, 2>& KeptChartTexts() {
  // A function-local static that lives for the program run; index 0 is the waterfall, 1 the
  // surface, and each stays empty until the first ShraniNastavitve.
  static std::array<std::optional<TChartTexts>, 2> kept;
  return kept;
}

// A hidden chart is drawn when it is shown (Velikost), not on every change.
void Replot(QCustomPlot* chart) {
  // Skipping hidden charts saves the work; Velikost replots the chart it shows, so nothing drawn
  // is lost.
  if (chart->isVisible()) chart->replot();
}

// Every plot starts hidden with its legend off; SerijeChartiPaneli turns legends on for the trend
// charts and Velikost shows the current kind's chart.
QCustomPlot* NewPlot(QWidget* parent, const char* name) {
  auto* chart = new QCustomPlot(parent);
  chart->setObjectName(name);
  chart->setNoAntialiasingOnDrag(true);
  chart->legend->setVisible(false);
  chart->hide();
  return chart;
}

}  // namespace

// ---- Construction -----------------------------------------------------------------------

TFFTseqForm::TFFTseqForm(TLauncher& launcher, QWidget* parent)
    : QMainWindow(parent), launcher_(launcher) {
  setObjectName("FFTseqForm");
  setWindowTitle("Time-frequency analysis");
  // The shell supplies the shared menus, commands, navigation and report preview; these options
  // tie it to the time-frequency target and its preview flag.
  TAnalysisShellOptions o;
  o.Own = AnalysisTarget::TimeFrequency;
  o.PreviewBusyIndex = ReportBusyIndex;
  o.NavigationGroup = false;
  o.ResetDisplayKindOnReturn = true;
  o.ReportTachogram = true;
  shell_ = new TAnalysisShell(this, launcher, o);
  shell_->ApplyPreset = [this] { Opcija(); };
  // The grouped view (kind 8) redraws through sb4grClick; every other kind reapplies axes and then
  // visibility and layout.
  shell_->Redraw = [this] {
    if (kind_ == 8) {
      sb4grClick();
    } else {
      GrafAxe();
      SerijeChartiPaneli();
    }
  };
  // Dialogs, the chart preview and the chart editor run through these function members, so the
  // scale, band and chart-editor dialogs in this file all go through ExecDialog.
  ExecDialog = [](QDialog& d) { return d.exec(); };
  ShowChartPreview = [this](platform::TChartDrawable& chart, const QString& title) {
    platform::ChartPrintPreview(chart, title, this);
  };
  RunChartEditor = [this](QCustomPlot* chart) { return platform::EditChart(chart, this); };

  // Every box of the panels starts checked but the look options.
  for (const char* name : {"CheckBox12", "CheckBox15", "CheckBox25", "CheckBox35", "CheckBox38",
                           "CheckBox62", "CheckBox30", "CheckBox33", "CheckBox19", "CheckBox51",
                           "CheckBox52", "CheckBox53", "CheckBox54", "CheckBox55", "CheckBox57",
                           "CheckBox65", "CheckBox58", "CheckBox59", "CheckBox63", "CheckBox69",
                           "CheckBox70", "CheckBox71", "CheckBox72", "CheckBox5",  "CheckBox47"})
    boxes_[name] = true;
  // The band boxes of the peak, power and stacked-area series all start checked too.
  for (const auto* list : {&PeakBoxes, &PowerBoxes, &AreaBoxes})
    for (const char* name : *list) boxes_[name] = true;
  // These start off: CheckBox60 (scatter dots), CheckBox61 (value marks), CheckBox64 (thick pens)
  // and cbprc (percent scale), as SetBox reads them.
  for (const char* name : {"CheckBox60", "CheckBox61", "CheckBox64", "cbprc"}) boxes_[name] = false;

  // client_ has no layout: Velikost places every chart and panel on it with absolute geometry.
  client_ = new QWidget(this);
  client_->setObjectName("ClientArea");
  setCentralWidget(client_);
  panelHost_ = new QWidget(client_);
  panelHost_->setObjectName("PanelHost");
  panelHost_->setFixedWidth(PanelWidth);
  // The panel host stacks the kinds' control panels; SetControlPanel adds them and shows only the
  // current kind's.
  new QVBoxLayout(panelHost_);
  panelHost_->layout()->setContentsMargins(0, 0, 0, 0);
  // BuildCharts comes first: the graphs and charts_ it fills are what BuildPanels hands to
  // TTFPanels, and BuildGroupPanel needs panelHost_ for SetControlPanel.
  BuildCharts();
  BuildPanel3();
  BuildGroupPanel();
  BuildToolBar();
  BuildMenus();
  BuildPanels();
  // The shell's print command builds the report of the kind now shown.
  shell_->PrintForm1Click = [this] { return TFReportForm(*this, SequentialDisplayKind); };
  // Each layout's preview has its own re-entry flag.
  shell_->ShowReportPreview =
      [this, show = shell_->ShowReportPreview](const platform::TReportLayout& layout) {
        bool& busy = TFPreviewBusy(TFReportLayoutOf(SequentialDisplayKind));
        // A request while this layout's preview is open does nothing.
        if (busy) return;
        busy = true;
        show(layout);
        busy = false;
      };
  resize(1000, 700);
}

TFFTseqForm::~TFFTseqForm() = default;

void TFFTseqForm::BuildCharts() {
  // The waterfall and surface are TChart3D widgets drawn from the FFT grid by Fill3D; they are
  // also their own chart drawables for ChartTable.
  chartwf_ = new TChart3D(T3DChartKind::Waterfall, client_);
  chartwf_->setObjectName("Chartwf");
  chartwf_->hide();
  chartsur_ = new TChart3D(T3DChartKind::Surface, client_);
  chartsur_->setObjectName("Chartsur");
  chartsur_->Style().View.Rotation = 330;
  chartsur_->hide();

  chartCon1_ = NewPlot(client_, "ChartCon1");
  // Frequency across the top, time up the right.
  chartCon1_->xAxis->setVisible(false);
  chartCon1_->yAxis->setVisible(false);
  chartCon1_->xAxis2->setVisible(true);
  chartCon1_->yAxis2->setVisible(true);
  chartCon1_->xAxis2->setLabel("Frequency (Hz)");
  // The iso-line layer draws the contour of the grid Fill3D gives it, on the same top and right
  // axes.
  iso1_ = new TIsoLineLayer(chartCon1_->xAxis2, chartCon1_->yAxis2);
  iso1_->setName("Series3");

  chartCon2_ = NewPlot(client_, "ChartCon2");
  chartCon2_->xAxis->setVisible(false);
  chartCon2_->yAxis->setVisible(false);
  chartCon2_->xAxis2->setVisible(true);
  chartCon2_->yAxis2->setVisible(true);
  chartCon2_->yAxis2->setLabel("Frequency (Hz)");
  iso2_ = new TIsoLineLayer(chartCon2_->xAxis2, chartCon2_->yAxis2);
  iso2_->setName("Series4");
  // The layer stays out of the legend: SerijeChartiPaneli only adds and removes QCPGraph entries,
  // so the legend lists only the band peaks and tachogram.
  iso2_->removeFromLegend();
  for (int b = 0; b < BandCount; ++b)
    AddSeriesGraph(chartCon2_, PeakSeries[b], QString("F max. ") + TFBandNames[b], BandColors[b],
                   true);
  // The tachogram on a partial-height axis of its own on the left.
  tachoAxis_ = chartCon2_->yAxis;
  tachoAxis_->setVisible(true);
  auto ticker = QSharedPointer<TPartialTicker>::create();
  // A raw pointer into the ticker the axis shares; it stays valid while tachoAxis_ keeps this
  // ticker, and ApplyTimeAxis only replaces tickers on time axes.
  tachoTicker_ = ticker.data();
  tachoAxis_->setTicker(ticker);
  tachoAxis_->grid()->setVisible(false);
  for (auto [name, legend] : {std::pair{"Series17", "RR Intervals"}, {"Series57", "Heart Rate"}}) {
    // These two tachogram graphs have no object name; FillTrendGraphs skips them by their map key
    // and FillTachogram fills them.
    auto* g = chartCon2_->addGraph(chartCon2_->xAxis2, tachoAxis_);
    g->setName(legend);
    g->setPen(QPen(QColor(0, 0, 128)));
    g->setAdaptiveSampling(true);
    graphs_[name] = g;
  }

  chartPower_ = NewPlot(client_, "ChartPower");
  for (int b = 0; b < BandCount; ++b)
    AddSeriesGraph(chartPower_, PowerSeries[b], QString(TFBandNames[b]) + " Power", BandColors[b],
                   false);
  AddSeriesGraph(chartPower_, "Series12", "Total Power", Qt::black, false);
  for (int b = 0; b < BandCount; ++b)
    AddSeriesGraph(chartPower_, PercentSeries[b], QString(TFBandNames[b]) + " Power (%)",
                   BandColors[b], false);

  chartArea_ = NewPlot(client_, "ChartArea");
  // Each band's area reaches from the floor to the sum of the bands up to it;
  // drawn from the top band down, each covers the one above only where it
  // lies.
  for (int b = BandCount - 1; b >= 0; --b) {
    AddSeriesGraph(chartArea_, AreaSeries[b], QString(TFBandNames[b]) + " Power", BandColors[b],
                   false);
    Graph(AreaSeries[b])->setBrush(BandColors[b].lighter(140));
  }

  chartLFHF_ = NewPlot(client_, "ChartLFHF");
  chartLFHF_->yAxis->setLabel("Ratio");
  chartLFHF_->yAxis2->setVisible(true);
  chartLFHF_->yAxis2->setLabel("CCV (%)");
  for (const auto& s : RatioSeries)
    AddSeriesGraph(chartLFHF_, s.series, s.legend, s.color, s.right);

  chartPc_ = NewPlot(client_, "ChartPc");
  chartPc_->yAxis->setLabel("SD (ms)");
  chartPc_->yAxis2->setVisible(true);
  for (const auto& s : PoincareSeries)
    AddSeriesGraph(chartPc_, s.series, s.legend, s.color, s.right);

  chartRRI_ = NewPlot(client_, "ChartRRI");
  // The segment bars first, so the tachogram lies over them.
  QCPGraph* bars = NewSegmentLines(chartRRI_->xAxis, chartRRI_->yAxis);
  bars->setPen(QPen(QColor(192, 192, 192)));
  graphs_["Series65"] = bars;
  for (auto [name, color] :
       {std::pair{"Series18", QColor(0, 0, 128)}, {"Series56", QColor(128, 0, 0)}}) {
    auto* g = chartRRI_->addGraph();
    g->setPen(QPen(color));
    g->setAdaptiveSampling(true);
    graphs_[name] = g;
  }

  // One drawable per plot; ChartTable looks it up with at(), so every plot ChartWidget can return
  // must be listed here.
  for (QCustomPlot* c :
       {chartCon1_, chartCon2_, chartPower_, chartArea_, chartLFHF_, chartPc_, chartRRI_})
    plotDrawables_[c] = std::make_unique<platform::TPlotDrawable>(c);
  // The legends of the trend charts name only the shown series.
  for (QCustomPlot* c : {chartCon2_, chartPower_, chartArea_, chartLFHF_, chartPc_}) {
    c->legend->setVisible(true);
    // A 7-point font with no row spacing keeps the legend small over the data.
    c->legend->setFont(QFont(c->font().family(), 7));
    c->legend->setRowSpacing(0);
  }
  // charts_ bundles the widgets for TTFPanels and for ChartWidget, which maps kinds to widgets
  // through charts_.OfKind.
  charts_.Waterfall = chartwf_;
  charts_.Surface = chartsur_;
  charts_.Contour = chartCon1_;
  charts_.FSDmax = chartCon2_;
  charts_.Power = chartPower_;
  charts_.Stacked = chartArea_;
  charts_.Ratios = chartLFHF_;
  charts_.Poincare = chartPc_;
  charts_.Tachogram = chartRRI_;
  charts_.ContourLayer = iso1_;
  charts_.FSDmaxLayer = iso2_;
  charts_.Graphs = graphs_;
}

void TFFTseqForm::BuildPanels() {
  // The panels report user changes through these callbacks, which go to the same handlers the
  // window's own controls use.
  TTFPanelActions actions;
  actions.BoxSet = [this](const QString& box, bool checked) { SetBox(box, checked); };
  actions.UnitsChosen = [this](int item) { RadioGroup1Click(item); };
  actions.PercentScaleSet = [this](bool checked) { PercentScaleChosen(checked); };
  actions.ChartChosen = [this](int kind) {
    ShowKind(kind);
    unsetCursor();
  };
  actions.StripRecoloured = [this] { NarisiSegmente(); };
  tfPanels_ = new TTFPanels(this, charts_, std::move(actions));
  // Each kind's control panel is moved into the panel host and shown only when its kind is
  // current; SetControlPanel ignores a null panel.
  for (const auto& [kind, panel] : tfPanels_->ControlPanels()) SetControlPanel(kind, panel);
  // The units group and "% scale" under the panel of the kinds that use them.
  tfPanels_->UnitsPanel->setParent(panelHost_);
  panelHost_->layout()->addWidget(tfPanels_->UnitsPanel);
}

void TFFTseqForm::AddSeriesGraph(QCustomPlot* chart, const char* name, const QString& legend,
                                 const QColor& color, bool rightAxis) {
  // The FSDmax chart's time axis is xAxis2, so its series key on the top axis; the other charts
  // use the bottom axis.
  QCPAxis* key = chart == chartCon2_ ? chart->xAxis2 : chart->xAxis;
  QCPAxis* value = rightAxis ? chart->yAxis2 : chart->yAxis;
  auto* g = chart->addGraph(key, value);
  g->setName(legend);
  g->setPen(QPen(color));
  g->setObjectName(name);
  graphs_[name] = g;
}

void TFFTseqForm::BuildPanel3() {
  panel3_ = new QFrame(client_);
  panel3_->setObjectName("Panel3");
  static_cast<QFrame*>(panel3_)->setFrameShape(QFrame::StyledPanel);
  panel3_->setFixedWidth(Panel3Width);
  auto* col = new QVBoxLayout(panel3_);
  col->setContentsMargins(4, 4, 4, 4);
  col->setSpacing(3);
  auto* title = new QLabel("Window", panel3_);
  col->addWidget(title);
  comboBox1_ = new QComboBox(panel3_);
  comboBox1_->setObjectName("ComboBox1");
  // The item order is the WindowKind index stored in settings_ and the slot; ComboBox1Change
  // clamps it to WindowKindCount - 1.
  comboBox1_->addItems({"Rectangular", "Hanning", "Hamming", "FlatTop", "Bartlet", "Blackman",
                        "Exponent", "Bl. Exact", "Bl. Harris", "Chebyshev", "Cosine T.", "Kaiser"});
  // The updating_ gate lets Opcija set the index from the saved settings without starting an FFT
  // run.
  connect(comboBox1_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!updating_) ComboBox1Change(i);
  });
  col->addWidget(comboBox1_);
  auto addButton = [&](const char* name, const QString& caption, bool checkable) {
    auto* b = new QToolButton(panel3_);
    b->setObjectName(name);
    b->setText(caption);
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(b);
    buttons_[name] = b;
    return b;
  };
  auto* a = addButton("sbA", "Amplitude", true);
  auto* p = addButton("sbP", "Power", true);
  // The button group makes Amplitude and Power exclusive, so checking one unchecks the other.
  auto* group = new QButtonGroup(panel3_);
  group->addButton(a);
  group->addButton(p);
  connect(a, &QToolButton::clicked, this, [this] {
    if (!updating_) sbAClick();
  });
  connect(p, &QToolButton::clicked, this, [this] {
    if (!updating_) sbPClick();
  });
  auto* smooth = addButton("sbSmootPlot", "Smooth", true);
  // toggled also fires on programmatic setChecked, which is why Opcija and sbsmootPlotClick set
  // updating_ around it.
  connect(smooth, &QToolButton::toggled, this, [this](bool d) {
    if (!updating_) sbsmootPlotClick(d);
  });
  auto* label8 = new QLabel("Smoothing index", panel3_);
  label8->setObjectName("Label8");
  labels_["Label8"] = label8;
  col->addWidget(label8);
  edit14_ = new QSpinBox(panel3_);
  edit14_->setObjectName("Edit14");
  // The same 1 .. 99 range that Edit14Change clamps to.
  edit14_->setRange(1, 99);
  edit14_->setValue(12);
  // The edit is gated by WindowReady itself, so setting it during the
  // window's creation computes nothing.
  connect(edit14_, &QSpinBox::valueChanged, this, [this](int v) { Edit14Change(v); });
  col->addWidget(edit14_);
  auto* bands = addButton("SpeedButton9", "Frequency Bands", false);
  bands->setToolTip("Frequency Bands");
  connect(bands, &QToolButton::clicked, this, [this] { AreaLimitsClick(); });
  col->addStretch(1);

  // The Poincaré means (kind 9).
  panel1_ = new QFrame(client_);
  panel1_->setObjectName("Panel1");
  static_cast<QFrame*>(panel1_)->setFrameShape(QFrame::StyledPanel);
  panel1_->setFixedWidth(Panel3Width);
  QFont small = panel1_->font();
  small.setPointSize(7);
  panel1_->setFont(small);
  auto* grid = new QGridLayout(panel1_);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setVerticalSpacing(1);
  grid->addWidget(new QLabel("<b>Mean</b>", panel1_), 0, 1);
  grid->addWidget(new QLabel("<b>SD</b>", panel1_), 0, 2);
  // Each row: caption, the mean label and the SD label; Data2Series fills them in this row order
  // through its means and sds arrays.
  const char* rows[7][3] = {
      {"SD1 (ms)", "LabelSD1m", "Label39"},     {"SD2 (ms)", "LabelSD2m", "Label40"},
      {"SD1 (n.u.)", "LabelSD1num", "Label41"}, {"SD2 (n.u.)", "LabelSD2num", "Label42"},
      {"SD1/SD2", "LabelSD1SD2m", "Label43"},   {"CSI", "Labelcsim", "Label49"},
      {"CVI", "Labelcvim", "Label50"}};
  for (int r = 0; r < 7; ++r) {
    grid->addWidget(new QLabel(rows[r][0], panel1_), r + 1, 0);
    for (int c = 1; c <= 2; ++c) {
      auto* l = new QLabel(panel1_);
      l->setObjectName(rows[r][c]);
      labels_[rows[r][c]] = l;
      grid->addWidget(l, r + 1, c);
    }
  }
  grid->setRowStretch(8, 1);
  panel1_->hide();
}

void TFFTseqForm::BuildGroupPanel() {
  panelG_ = new QFrame(panelHost_);
  panelG_->setObjectName("PanelG");
  auto* col = new QVBoxLayout(panelG_);
  col->setContentsMargins(2, 2, 2, 2);
  for (int n = 0; n < 4; ++n) {
    col->addWidget(new QLabel(QString("Graph %1").arg(n + 1), panelG_));
    auto* combo = new QComboBox(panelG_);
    combo->setObjectName(QString("ComboG%1").arg(n + 1));
    for (int i = 0; i < 9; ++i) {
      QString text = GroupItemTexts[i];
      // The last item's text drops its full stop after the first combo; the item index and its
      // kind stay the same.
      if (i == 8 && n > 0) text = "Results Gr";
      combo->addItem(text);
    }
    combo->setCurrentIndex(groupItems_[static_cast<std::size_t>(n)]);
    // activated fires only on user choice, but the gate still guards it against programmatic
    // changes under updating_.
    connect(combo, &QComboBox::activated, this, [this, n](int i) {
      if (!updating_) SetGroupItem(n + 1, i);
    });
    col->addWidget(combo);
    comboG_[static_cast<std::size_t>(n)] = combo;
  }
  col->addStretch(1);
  // The combos form kind 8's control panel, shown only in the grouped view.
  SetControlPanel(8, panelG_);
}

void TFFTseqForm::BuildToolBar() {
  // The window's own row: graph kinds, the ways out, RR / HR.
  auto* bar = new QToolBar("SpeedLT", this);
  bar->setObjectName("SpeedLT");
  bar->setMovable(false);
  addToolBar(Qt::TopToolBarArea, bar);
  // One exclusive group for the kinds and the three ways out, so choosing any of them unchecks the
  // others.
  auto* kinds = new QButtonGroup(bar);
  for (const auto& k : Kinds) {
    auto* b = new QToolButton(bar);
    b->setObjectName(k.button);
    b->setText(k.caption);
    b->setToolTip(k.hint);
    b->setCheckable(true);
    QAction* placed = bar->addWidget(b);
    // No 3-D Poincaré chart: its button never shows.
    if (k.kind == 10) placed->setVisible(false);
    kinds->addButton(b);
    buttons_[k.button] = b;
    const int kind = k.kind;
    if (kind != 10) connect(b, &QToolButton::clicked, this, [this, kind] { ShowKind(kind); });
  }
  bar->addSeparator();
  struct Way {
    const char* name;
    const char* caption;
    const char* hint;
    void (TFFTseqForm::*go)();
  };
  for (const Way& w : {Way{"sb27", "Tacho", "Tachogram", &TFFTseqForm::Timedomainplot1Click},
                       Way{"sbStat", "SegSt", "Segmented Statistics", &TFFTseqForm::sbStatClick},
                       Way{"sbRes", "Res", "Results", &TFFTseqForm::sbResClick}}) {
    auto* b = new QToolButton(bar);
    b->setObjectName(w.name);
    b->setText(w.caption);
    b->setToolTip(w.hint);
    b->setCheckable(true);
    bar->addWidget(b);
    kinds->addButton(b);
    buttons_[w.name] = b;
    // Each way out is a member function that saves settings and navigates through Leave.
    connect(b, &QToolButton::clicked, this, w.go);
  }
  bar->addSeparator();
  auto* rrGroup = new QButtonGroup(bar);
  for (auto [name, caption] : {std::pair{"sbRR", "RR"}, {"sbHR", "HR"}}) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setCheckable(true);
    rrGroup->addButton(b);
    bar->addWidget(b);
    buttons_[name] = b;
  }
  // Both buttons go to sbRRClick, which sets ViewMode and checks the pair itself.
  connect(Button("sbRR"), &QToolButton::clicked, this, [this] { sbRRClick(true); });
  connect(Button("sbHR"), &QToolButton::clicked, this, [this] { sbRRClick(false); });
  bar->addSeparator();
  auto* scale = new QToolButton(bar);
  scale->setObjectName("sbScaleAxis");
  scale->setText("Scale");
  scale->setToolTip("Axis Scales");
  bar->addWidget(scale);
  buttons_["sbScaleAxis"] = scale;
  connect(scale, &QToolButton::clicked, this, &TFFTseqForm::sbScaleAxisClick);
}

void TFFTseqForm::BuildMenus() {
  QMenu* file = shell_->FileMenu();
  // Open and Exit save the control states first.
  for (const char* name : {"FileOpenItem", "FileExitItem"}) {
    QAction* a = shell_->Command(name);
    // The shell's own handlers are disconnected so only this window's versions run, which save
    // control states through Leave before opening or exiting.
    disconnect(a, &QAction::triggered, shell_, nullptr);
  }
  connect(shell_->Command("FileOpenItem"), &QAction::triggered, this, &TFFTseqForm::SbOpenClick);
  connect(shell_->Command("FileExitItem"), &QAction::triggered, this,
          &TFFTseqForm::FileExitItemClick);
  shell_->Command("Close1")->setVisible(false);
  // The chart commands draw the kind's chart, 3-D or not, or the grouped four.
  struct Own {
    const char* name;
    const char* caption;
    void (TFFTseqForm::*run)();
  };
  // The shell's graph commands are renamed and rerouted to handlers that know the 3-D charts and
  // the grouped view.
  for (const Own& o :
       {Own{"SaveAsBMP1", "Save Graph As ...", &TFFTseqForm::SaveAsBMP1Click},
        Own{"CopytoClipboard1", "Copy Graph to Clipboard", &TFFTseqForm::CopytoClipboard1Click},
        Own{"PrintPreview1", "Prin&t Slide", &TFFTseqForm::PrintSlide1Click},
        Own{"ChartEditor2", "Chart Editor", &TFFTseqForm::ChartEditor2Click}}) {
    QAction* a = shell_->Command(o.name);
    disconnect(a, &QAction::triggered, shell_, nullptr);
    a->setText(o.caption);
    connect(a, &QAction::triggered, this, o.run);
  }
  // Ctrl+S moves from the shell's Save As to the graph save; clearing it on Save As keeps one
  // action on the shortcut, as Qt treats two as ambiguous.
  shell_->Command("SaveAsBMP1")->setShortcut(QKeySequence("Ctrl+S"));
  shell_->Command("FileSaveAsItem")->setShortcut({});
  auto* exportData = new QAction("Save Data", this);
  exportData->setObjectName("ExportData1");
  // Save Data goes before the Print item with a separator between them.
  file->insertAction(shell_->Command("FilePrintItem"), exportData);
  file->insertSeparator(shell_->Command("FilePrintItem"));
  commands_["ExportData1"] = exportData;
  connect(exportData, &QAction::triggered, this, &TFFTseqForm::ExportData1Click);
  shell_->Command("FilePrintSetupItem")->setText("P&rinter Setup...");
  shell_->Command("FilePrintSetupItem")->setVisible(true);

  auto* formats = new QMenu("Default Output File Format", this);
  formats->setObjectName("DefaultExportFormat1");
  auto* formatGroup = new QActionGroup(this);
  for (auto [name, caption, format] :
       {std::tuple{"extFile1", "Text File (*.TXT)", 1}, {"ExcelFile1", "Excel File (*.XLS)", 2}}) {
    auto* a = formats->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(true);
    formatGroup->addAction(a);
    commands_[name] = a;
    const int f = format;
    connect(a, &QAction::triggered, this, [this, f] { SetDefaultFormat(f); });
  }
  QAction* before = shell_->Command("Close1");
  file->insertSeparator(before);
  file->insertMenu(before, formats);
  file->insertSeparator(before);
  commands_["DefaultExportFormat1"] = formats->menuAction();

  QMenu* analyse = shell_->AddMenu("Analyse", "AnalyseTF");
  auto addItem = [&](const char* name, const QString& caption, const std::function<void()>& run) {
    auto* a = analyse->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(true);
    commands_[name] = a;
    connect(a, &QAction::triggered, this, run);
  };
  addItem("imeDiagram1", "Tachogram", [this] { Timedomainplot1Click(); });
  addItem("Statistics1", "Segmented Statistics", [this] { sbStatClick(); });
  // Kinds[8] is kind 9, the Poincaré analysis, listed near the top of the menu after the tachogram
  // and statistics.
  const KindDef& pc = Kinds[8];
  addItem(pc.menu, pc.menuCaption, [this] { ShowKind(9); });
  analyse->addSeparator();
  // Kinds 1..7 get one item each; grouped graphs (Kinds[7], kind 8) and Results follow after a
  // separator.
  for (const auto& k : Kinds) {
    if (k.kind > 7) continue;
    const int kind = k.kind;
    addItem(k.menu, k.menuCaption, [this, kind] { ShowKind(kind); });
  }
  analyse->addSeparator();
  addItem(Kinds[7].menu, Kinds[7].menuCaption, [this] { ShowKind(8); });
  addItem("Results1", "Results", [this] { sbResClick(); });
}

// This window's own actions come first; any other name falls through to the shell's commands.
QAction* TFFTseqForm::Command(const QString& name) const {
  const auto it = commands_.find(name);
  return it != commands_.end() ? it->second : shell_->Command(name);
}

// Same lookup order as Command: own buttons first, then the shell's.
QToolButton* TFFTseqForm::Button(const QString& name) const {
  const auto it = buttons_.find(name);
  return it != buttons_.end() ? it->second : shell_->Button(name);
}

QLabel* TFFTseqForm::Label(const QString& name) const {
  return platform::Named(labels_, name, "label");
}

QCPGraph* TFFTseqForm::Graph(const QString& name) const {
  return platform::Named(graphs_, name, "graph");
}

const TTFSeries* TFFTseqForm::Series(const std::string& name) const {
  const auto it = model_.find(name);
  return it == model_.end() ? nullptr : &it->second;
}

// Kind 0 is the tachogram chart, used by the grouped view's first item; other kinds come from the
// chart bundle.
QWidget* TFFTseqForm::ChartWidget(int kind) const {
  return kind == 0 ? chartRRI_ : charts_.OfKind(kind);
}

// The 3-D charts are drawables themselves; any other widget must be a QCustomPlot with an entry in
// plotDrawables_, otherwise the result is null.
platform::TChartDrawable* TFFTseqForm::ChartTable(int kind) const {
  if (kind == 1) return chartwf_;
  if (kind == 2) return chartsur_;
  auto* plot = qobject_cast<QCustomPlot*>(ChartWidget(kind));
  if (!plot) return nullptr;
  return plotDrawables_.at(plot).get();
}

void TFFTseqForm::SetControlPanel(int kind, QWidget* panel) {
  if (!panel) return;
  panel->setParent(panelHost_);
  panelHost_->layout()->addWidget(panel);
  // A panel added later shows at once only if its kind is current; ShowPanelOf handles later
  // changes of kind.
  panel->setVisible(kind == kind_);
  panels_[kind] = panel;
}

QWidget* TFFTseqForm::ControlPanel(int kind) const {
  return platform::Named(panels_, kind, "control panel");
}

// Reads the stored state; the boxes live in the panels, which report changes through SetBox.
bool TFFTseqForm::Box(const QString& name) const {
  return platform::Named(boxes_, name, "check box");
}

void TFFTseqForm::SetBox(const QString& name, bool checked) {
  boxes_[name] = checked;
  // The percent scale goes entirely through cbprcClick, which redraws the affected charts itself.
  if (name == "cbprc") {
    cbprcClick(checked);
    return;
  }
  // Any box named CheckBox6x or CheckBox7x redraws the segment strip, but only the current kind's
  // segments box or CheckBox69 .. CheckBox72 change SegmentsShown; for example CheckBox60 redraws
  // the strip and leaves SegmentsShown as it is.
  if (name.startsWith("CheckBox6") || name.startsWith("CheckBox7")) {
    if (name == SegmentsBox(kind_) || name == "CheckBox69" || name == "CheckBox70" ||
        name == "CheckBox71" || name == "CheckBox72")
      SegmentsShown = checked;
    NarisiSegmente();
  }
  if (name == "CheckBox58" || name == "CheckBox59" || name == "CheckBox63") PoincareRightTitle();
  // The style options apply to all five Poincaré graphs together: dots of size 4, value marks, and
  // pen width 2 or 1.
  if (name == "CheckBox60" || name == "CheckBox61" || name == "CheckBox64") {
    for (const auto& s : PoincareSeries) {
      QCPGraph* g = Graph(s.series);
      g->setScatterStyle(Box("CheckBox60") ? QCPScatterStyle(QCPScatterStyle::ssDisc, 4)
                                           : QCPScatterStyle());
      SetValueMarks(g, Box("CheckBox61"));
      QPen pen = g->pen();
      pen.setWidth(Box("CheckBox64") ? 2 : 1);
      g->setPen(pen);
    }
  }
  // Any box change ends with visibility and then layout, so the chart reflects the new state at
  // once.
  SerijeChartiPaneli();
  Velikost();
}

// Shown titles are joined with two spaces and trimmed; for example only CSI and CVI give "CSI
// CVI".
void TFFTseqForm::PoincareRightTitle() {
  QString title;
  if (Box("CheckBox58")) title += "SD1/SD2";
  if (Box("CheckBox59")) title += "  CSI";
  if (Box("CheckBox63")) title += "  CVI";
  chartPc_->yAxis2->setLabel(title.trimmed());
}

// ---- Creation -----------------------------------------------------------------------------

void TFFTseqForm::FormCreate() {
  // WindowReady stays false until the window is set up, so smoothing-index changes do not compute
  // and Velikost does not lay out the grouped view yet.
  BusyCursor busy;
  WindowReady = false;
  // The 3-D charts' time range: the tachogram's view.
  double from = ViewStart, to = ViewEnd;
  // Without a tachogram view the whole analysis window sets the 3-D charts' time range.
  if (!(to > from)) {
    from = WindowStart;
    to = WindowEnd;
  }
  TimeAxisFrom = ChartTime(from);
  TimeAxisTo = ChartTime(to);
  for (const char* name :
       {"FilePrintItem", "PrintPreviewItem", "SaveAsBMP1", "CopytoClipboard1", "PrintPreview1"})
    Command(name)->setEnabled(true);
  Command("ExportData1")->setEnabled(true);
  // Any stored format other than 2 is shown and stored as 1, text.
  SetDefaultFormat(Slot(Common::TimeFrequency::ExportFileFormat) == 2 ? 2 : 1);
  shell_->Opcija();
  FillTachogram();
  Velikost();
  // The RR/HR buttons and the tachogram graphs follow the stored ViewMode, where 2 means heart
  // rate.
  Button("sbRR")->setChecked(ViewMode != 2);
  Button("sbHR")->setChecked(ViewMode == 2);
  sbRRClick(ViewMode != 2);
  CalcAllStatistics();
  // The chart editor's titles and walls of the last window.
  if (const auto& kept = KeptChartTexts()[0]) kept->ApplyTo(*chartwf_);
  if (const auto& kept = KeptChartTexts()[1]) kept->ApplyTo(*chartsur_);
  WindowReady = true;
  const int kind = SequentialDisplayKind;
  // A stored kind outside 1..9, such as 0 after leaving for the tachogram, shows no graph until
  // the user picks one.
  if (kind >= 1 && kind <= 9) ShowKind(kind);
}

void TFFTseqForm::Opcija() {
  // The settings come from the preference store; updating_ keeps the controls' handlers from
  // starting a run while they are set.
  settings_ = ReadSeqFFTSettings();
  updating_ = true;
  comboBox1_->setCurrentIndex(settings_.WindowKind);
  Button("sbA")->setChecked(settings_.SpectrumKind == 1);
  Button("sbP")->setChecked(settings_.SpectrumKind != 1);
  Button("sbSmootPlot")->setChecked(settings_.Smoothing);
  Label("Label8")->setEnabled(settings_.Smoothing);
  edit14_->setEnabled(settings_.Smoothing);
  updating_ = false;
  // Not gated by updating_: the edit's own gate is WindowReady.
  edit14_->setValue(settings_.SmoothIndex);
  updating_ = true;
  for (int n = 0; n < 4; ++n) {
    const int item = Slot(TFGraphSlots[static_cast<std::size_t>(n)]);
    // A stored item outside 0..8 leaves the current item in place.
    if (item >= 0 && item < 9) groupItems_[static_cast<std::size_t>(n)] = item;
    comboG_[static_cast<std::size_t>(n)]->setCurrentIndex(groupItems_[static_cast<std::size_t>(n)]);
  }
  boxes_["cbprc"] = Slot(Common::TimeFrequency::PercentScale) == 1;
  updating_ = false;
  // Before BuildPanels there are no panels to load colours into.
  if (!tfPanels_) return;
  tfPanels_->LoadControlsAndColours();
  PanelsOfKind(SequentialDisplayKind);
}

void TFFTseqForm::ShraniNastavitve() {
  // The panels' controls and colours go into settings_ and the kept texts capture the 3-D charts'
  // editor changes for the program run.
  if (tfPanels_) tfPanels_->SaveControlsAndColours(settings_);
  KeptChartTexts()[0] = TChartTexts::Of(*chartwf_);
  KeptChartTexts()[1] = TChartTexts::Of(*chartsur_);
}

void TFFTseqForm::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  // The main window's own graph and results buttons release this window
  // without its navigation: its settings are kept all the same, so the
  // next window shows what this one showed.
  if (WindowReady && !event->spontaneous()) ShraniNastavitve();
}

void TFFTseqForm::sbScaleAxisClick() {
  // Axes are reapplied after the dialog whatever the user chose.
  RunTFScaleDialog(kind_, this, ExecDialog);
  GrafAxe();
}

void TFFTseqForm::FillTachogram() {
  TTFSeries rr{"Series17", false, {}, {}, {}}, hr{"Series57", false, {}, {}, {}};
  const double dt = SamplingInterval;
  rr.X.reserve(static_cast<std::size_t>(ResampledCount));
  rr.Y.reserve(static_cast<std::size_t>(ResampledCount));
  for (int32_t i = 0; i < ResampledCount; ++i) {
    // Sample i lies at (i + 1) * dt seconds; with dt 0.25 the first point is at 0.25 s.
    const double t = ChartTime((i + 1) * dt);
    const double v = ResampledRR[static_cast<std::size_t>(i)];
    rr.X.push_back(t);
    rr.Y.push_back(v);
    // A non-positive interval has no heart rate: a gap.
    hr.X.push_back(t);
    // 60000 ms per minute over the interval gives beats per minute: 800 ms gives 75 bpm, and 0
    // gives NaN, a gap in the curve.
    hr.Y.push_back(v > 0 ? 60000.0 / v : std::nan(""));
  }
  // The same curves go to both the FSDmax chart's tachogram and the tachogram chart.
  SetGraphData(Graph("Series17"), rr);
  SetGraphData(Graph("Series18"), rr);
  SetGraphData(Graph("Series57"), hr);
  SetGraphData(Graph("Series56"), hr);
  // The model keeps them for the FSDmax export, which lists Series17 and Series57.
  model_["Series17"] = std::move(rr);
  model_["Series57"] = std::move(hr);
}

// ---- Computation ---------------------------------------------------------------------------

void TFFTseqForm::Recompute() {
  // Axes first, so unit labels follow the new NormalizedUnits, then the run, then visibility and
  // layout.
  GrafAxe();
  SeqFFT();
  SerijeChartiPaneli();
}

void TFFTseqForm::SeqFFT() {
  BusyCursor busy;
  ++computeCount_;
  // The chosen units and segment settings go into settings_ before the run reads them.
  settings_.NormalizedUnits = NormalizedUnits;
  ReadSegmentSettings(settings_);
  run_ = RunSequentialFFT(settings_, &spectra_);
  KeepSequentialFFTRun(run_);
  hasRun_ = true;
  // A non-empty status is shown even when the run is valid.
  if (!run_.Status.empty()) platform::CurrentPrompt().Error(run_.Status);
  // Fill3D runs for an invalid run too: it then gets empty grids and clears the spectra series.
  Fill3D();
  // An invalid run leaves the trend series and Poincaré labels from the previous run.
  if (!run_.Valid) return;
  Data2Series();
  GrafAxe();
}

void TFFTseqForm::Fill3D() {
  // The spectra as the charts' grids, rows at the chart times.
  const bool valid = run_.Valid && spectra_.Bins > 0;
  // The frequency top of the export and of the frequency axes: 5 Hz in the small-animal edition,
  // else 1 Hz.
  const double fTop = SmallAnimalEdition ? 5.0 : 1.0;
  for (bool smoothed : {false, true}) {
    TGrid grid;
    // The smoothed grid is built only with smoothing on; otherwise it stays empty and the smoothed
    // export series become empty.
    if (valid && (!smoothed || settings_.Smoothing)) grid = SpectraGrid(spectra_, smoothed);
    for (double& t : grid.RowPos) t = ChartTime(t);
    // The export's 3-D series: plain bins up to the frequency top, smoothed
    // bins where the smoothing window fits.
    TTFSeries xyz{"", true, {}, {}, {}}, zyx{"", true, {}, {}, {}};
    const int m = settings_.SmoothIndex;
    for (int r = 0; r < grid.Rows; ++r)
      for (int c = 0; c < grid.Cols; ++c) {
        const double f = grid.ColPos[static_cast<std::size_t>(c)];
        // Plain bins above the frequency top are skipped; smoothed bins within m columns of either
        // edge are skipped. For example 100 columns with m 12 keep columns 12 .. 87.
        if (smoothed ? (c < m || c > grid.Cols - 1 - m) : f > fTop) continue;
        const double v = grid.At(r, c), t = grid.RowPos[static_cast<std::size_t>(r)];
        xyz.X.push_back(f), xyz.Y.push_back(v), xyz.Z.push_back(t);
        zyx.X.push_back(t), zyx.Y.push_back(v), zyx.Z.push_back(f);
      }
    const char* names[4] = {"Series2", "Series1", "Series3", "Series4"};
    const char* smoothNames[4] = {"Series6", "Series22", "Series23", "Series24"};
    for (int k = 0; k < 4; ++k) {
      // The FSDmax series (k 3) puts time on X; the others put frequency on X.
      TTFSeries s = k == 3 ? zyx : xyz;
      s.Name = smoothed ? smoothNames[k] : names[k];
      model_[s.Name] = std::move(s);
    }
    // Only the grid matching the current smoothing reaches the charts and iso-line layers.
    if (smoothed != settings_.Smoothing) continue;
    for (TChart3D* c : {chartwf_, chartsur_}) c->SetGrid(grid);
    iso1_->SetGrid(grid, false);
    iso2_->SetGrid(grid, true);
  }
  // Depth labels in h:m:s from the record's clock time, else automatic ticks.
  std::vector<std::pair<double, QString>> labels;
  // With the seconds axis no labels are given and the charts place ticks themselves.
  if (TimeAxisHMS)
    for (const auto& l : DepthLabels(run_.Segments))
      labels.emplace_back(ChartTime(l.Seconds), Q(l.Text));
  for (TChart3D* c : {chartwf_, chartsur_}) {
    c->TimeLabels = labels;
    c->TimeTitle = TimeAxisHMS ? "Time (h:m:s)" : "Time (s)";
    c->TimeFrom = TimeAxisFrom;
    c->TimeTo = TimeAxisTo;
    c->update();
  }
  Replot(chartCon1_);
  Replot(chartCon2_);
}

void TFFTseqForm::Data2Series() {
  // The namespace-qualified free function computes the trends; the unqualified name here would be
  // this member.
  const TTrendSeries t = belvaro::Data2Series(NormalizedUnits);
  auto put = [this](const char* name, TTFSeries s) {
    s.Name = name;
    model_[name] = std::move(s);
  };
  for (int b = 0; b < BandCount; ++b) {
    put(PeakSeries[b], t.Peak[b]);
    put(PowerSeries[b], t.Power[b]);
    put(PercentSeries[b], t.Percent[b]);
    // Area series hold plain band powers; FillTrendGraphs stacks them when it draws.
    put(AreaSeries[b], t.Power[b]);
  }
  put("Series12", t.Total);
  put("Series16", t.LFHF);
  put("Series58", t.LFn);
  put("Series59", t.HFn);
  put("Series53", t.CCVLF);
  put("Series54", t.CCVHF);
  put("Series60", t.SD1);
  put("Series61", t.SD2);
  put("Series62", t.SD1SD2);
  put("Series63", t.CSI);
  put("Series64", t.CVI);

  // The Poincaré means and standard deviations of the segments.
  const char* means[7] = {"LabelSD1m",    "LabelSD2m", "LabelSD1num", "LabelSD2num",
                          "LabelSD1SD2m", "Labelcsim", "Labelcvim"};
  const char* sds[7] = {"Label39", "Label40", "Label41", "Label42",
                        "Label43", "Label49", "Label50"};
  // SD1 and SD2 labels need both ms and n.u. values, so the set in the other units is computed
  // again; the ratios and indices come from t.
  const TTrendSeries ms = NormalizedUnits ? belvaro::Data2Series(false) : t;
  const TTrendSeries nu = NormalizedUnits ? t : belvaro::Data2Series(true);
  const std::array<const std::vector<double>*, 7> source{
      &ms.SD1.Y, &ms.SD2.Y, &nu.SD1.Y, &nu.SD2.Y, &t.SD1SD2.Y, &t.CSI.Y, &t.CVI.Y};
  for (std::size_t k = 0; k < 7; ++k) {
    double sum = 0, sum2 = 0;
    int n = 0;
    for (double v : *source[k])
      if (std::isfinite(v)) sum += v, sum2 += v * v, ++n;
    const double mean = n ? sum / n : 0;
    // Sample SD with n - 1: values 10, 20, 30 give sum 60, sum2 1400, mean 20, (1400 - 1200) / 2 =
    // 100 and SD 10. max keeps rounding from giving a negative root; one value gives SD 0, none
    // gives mean 0.
    const double sd = n > 1 ? std::sqrt(std::max(0.0, (sum2 - n * mean * mean) / (n - 1))) : 0;
    Label(means[k])->setText(QString::number(mean, 'f', Decimals2));
    Label(sds[k])->setText(QString::number(sd, 'f', Decimals2));
  }
  // The trend graphs, markers and segment strip follow the new model in that order.
  FillTrendGraphs();
  FillMarkers();
  NarisiSegmente();
}

void TFFTseqForm::SetGraphData(QCPGraph* graph, const TTFSeries& s) {
  QVector<double> x(static_cast<int>(s.Count())), y(static_cast<int>(s.Count()));
  for (std::size_t i = 0; i < s.Count(); ++i) {
    x[static_cast<int>(i)] = AxisKey(s.X[i]);
    y[static_cast<int>(i)] = s.Y[i];
  }
  // The keys are passed as already sorted, so each series' X must rise with its index.
  graph->setData(x, y, true);
}

void TFFTseqForm::FillTrendGraphs() {
  for (const auto& [name, graph] : graphs_) {
    const std::string n = name.toStdString();
    // The tachogram and the segment bars are filled by FillTachogram and NarisiSegmente.
    if (n == "Series17" || n == "Series18" || n == "Series56" || n == "Series57" || n == "Series65")
      continue;
    // A graph with no series in the model keeps the data it had.
    if (const TTFSeries* s = Series(n)) SetGraphData(graph, *s);
  }
  // Stacked areas: each band on top of the shown bands below it, to 100 %
  // under "% scale".
  const bool percent = Box("cbprc");
  // Before the first analysis the model holds none of them: nothing to stack.
  auto computed = [this](const std::string& name) -> const TTFSeries& {
    static const TTFSeries none;
    const TTFSeries* s = Series(name);
    return s ? *s : none;
  };
  const TTFSeries& total = computed("Series12");
  std::vector<double> base;
  for (int b = 0; b < BandCount; ++b) {
    QCPGraph* g = Graph(AreaSeries[b]);
    const TTFSeries& s = computed(AreaSeries[b]);
    // The running sums take their length from the first band; later bands stop at the shorter of
    // the two lengths.
    if (base.empty()) base.assign(s.Count(), 0.0);
    // A hidden or disabled band adds nothing and its own curve lies on the sum below it; it is not
    // seen anyway.
    const bool shown = Box(AreaBoxes[b]) && BandEnabled[static_cast<std::size_t>(b)];
    QVector<double> x, y;
    for (std::size_t i = 0; i < s.Count() && i < base.size(); ++i) {
      double v = std::isfinite(s.Y[i]) ? s.Y[i] : 0.0;
      if (percent) {
        const double tot = i < total.Count() ? total.Y[i] : 0;
        // Under percent each value is its share of total power; a missing, zero or non-finite
        // total gives 0.
        v = tot > 0 && std::isfinite(tot) ? 100.0 * v / tot : 0.0;
      }
      // For example ULF 2, VLF 5 and LF 3, all shown, draw at 2, 7 and 10; with total 20 under
      // percent they draw at 10, 35 and 50.
      if (shown) base[i] += v;
      x.push_back(AxisKey(s.X[i]));
      y.push_back(base[i]);
    }
    g->setData(x, y, true);
  }
}

void TFFTseqForm::FillMarkers() {
  // Band lines across the whole chart: straight lines, also in the export as
  // the two end points of each limit.
  for (auto* m : markers1_) chartCon1_->removeItem(m);
  for (auto* m : markers2_) chartCon2_->removeItem(m);
  markers1_.clear();
  markers2_.clear();
  // The horizontal export lines reach at least 200000 s, or the whole record if longer.
  const double end = ChartTime(std::max(200000.0, RecordDuration));
  const double zero = ChartTime(0);
  for (int b = 0; b < BandCount; ++b) {
    for (bool upper : {false, true}) {
      const double limit =
          upper ? BandHigh[static_cast<std::size_t>(b)] : BandLow[static_cast<std::size_t>(b)];
      const char* n1 = upper ? Con1High[b] : Con1Low[b];
      const char* n2 = upper ? Con2High[b] : Con2Low[b];
      // The contour export gets each limit as two points at that frequency, values 10 and 0; the
      // FSDmax export runs from end time back to zero at that frequency.
      model_[n1] = TTFSeries{n1, true, {limit, limit}, {10, 0}, {0, 0}};
      model_[n2] = TTFSeries{n2, true, {end, zero}, {limit, limit}, {0, 0}};
      // Disabled bands keep their export series but get no line.
      if (!BandEnabled[static_cast<std::size_t>(b)]) continue;
      auto* l1 = new QCPItemStraightLine(chartCon1_);
      l1->point1->setAxes(chartCon1_->xAxis2, chartCon1_->yAxis2);
      l1->point2->setAxes(chartCon1_->xAxis2, chartCon1_->yAxis2);
      // Two points at the same frequency make a vertical line spanning the whole plot.
      l1->point1->setCoords(limit, 0);
      l1->point2->setCoords(limit, 1);
      l1->setPen(QPen(BandColors[b], 1, Qt::DashLine));
      markers1_.push_back(l1);
      auto* l2 = new QCPItemStraightLine(chartCon2_);
      l2->point1->setAxes(chartCon2_->xAxis2, chartCon2_->yAxis2);
      l2->point2->setAxes(chartCon2_->xAxis2, chartCon2_->yAxis2);
      // On the FSDmax chart frequency runs up, so the limit is a horizontal line.
      l2->point1->setCoords(0, limit);
      l2->point2->setCoords(1, limit);
      l2->setPen(QPen(BandColors[b], 1, Qt::DashLine));
      markers2_.push_back(l2);
    }
  }
  // CheckBox30 and CheckBox33 show the contour and FSDmax limit lines.
  for (auto* m : markers1_) m->setVisible(Box("CheckBox30"));
  for (auto* m : markers2_) m->setVisible(Box("CheckBox33"));
}

void TFFTseqForm::NarisiSegmente() {
  QCPGraph* bars = Graph("Series65");
  TTFSeries s{"Series65", false, {}, {}, {}};
  // With the strip off the series stays empty, so the model and export hold no bars.
  if (SegmentsShown)
    for (double t : SegmentBars()) {
      s.X.push_back(ChartTime(t));
      s.Y.push_back(10000);
    }
  QPen pen = bars->pen();
  // The bars take the colour of the tachogram's grid, so the strip follows a panel recolour
  // through StripRecoloured.
  pen.setColor(chartRRI_->yAxis->grid()->pen().color());
  bars->setPen(pen);
  SetGraphData(bars, s);
  bars->setVisible(SegmentsShown);
  model_["Series65"] = std::move(s);
  Replot(chartRRI_);
}

// ---- Axes ----------------------------------------------------------------------------------

void TFFTseqForm::ApplyTimeAxis(QCustomPlot* chart, QCPAxis* axis, bool setRange) {
  // A fresh date-time ticker in UTC reads the keys from AxisKey as clock times with no time-zone
  // shift.
  if (TimeAxisHMS) {
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat("h:mm:ss");
    ticker->setDateTimeSpec(Qt::UTC);
    axis->setTicker(ticker);
  } else if (axis->ticker().dynamicCast<QCPAxisTickerDateTime>()) {
    axis->setTicker(QSharedPointer<QCPAxisTicker>::create());
  }
  axis->setLabel(TimeAxisHMS ? "Time (h:m:s)" : "Time (s)");
  if (setRange) axis->setRange(AxisKey(TimeAxisFrom), AxisKey(TimeAxisTo));
  (void)chart;
}

void TFFTseqForm::GrafAxe() {
  // The RR/HR buttons are shown only for kinds above 3: FSDmax, the trend kinds and the grouped
  // view.
  const bool trend = kind_ > 3;
  Button("sbRR")->setVisible(trend);
  Button("sbHR")->setVisible(trend);
  Graph("Series18")->setVisible(ViewMode != 2);
  Graph("Series56")->setVisible(ViewMode == 2);

  // Time axes.
  ApplyTimeAxis(chartCon1_, chartCon1_->yAxis2, true);
  ApplyTimeAxis(chartCon2_, chartCon2_->xAxis2, true);
  for (QCustomPlot* c : {chartPower_, chartArea_, chartLFHF_, chartPc_, chartRRI_})
    ApplyTimeAxis(c, c->xAxis, true);
  chartCon1_->xAxis2->setLabel("Frequency (Hz)");
  chartCon2_->yAxis2->setLabel("Frequency (Hz)");

  // The frequency axes of the 3-D charts: what the spectra hold.
  if (!spectra_.Frequencies.empty()) {
    const double top = std::min(spectra_.Frequencies.back(), SmallAnimalEdition ? 5.0 : 1.0);
    chartCon1_->xAxis2->setRange(0, top);
    chartCon2_->yAxis2->setRange(0, top);
  }
  UpdateTachogramRange();
  const QString quantity = ViewMode == 2 ? "Heart Rate (bpm)" : "RR Interval (ms)";
  chartRRI_->yAxis->setLabel(quantity);
  tachoAxis_->setLabel(quantity);

  // Units of the spectral values.
  const bool amplitude = settings_.SpectrumKind == 1;
  // Normalized units override the spectrum kind's own unit text.
  const QString unit =
      NormalizedUnits ? "n.u." : QString::fromStdString(SpectrumUnitsShort(settings_.SpectrumKind));
  const QString title = (amplitude ? "ASD (" : "PSD (") + unit + ")";
  chartwf_->ValueTitle = title;
  chartsur_->ValueTitle = title;
  chartwf_->update();
  chartsur_->update();
  Graf567Axe();
  if (tfPanels_) tfPanels_->ApplyScales(settings_.SpectrumKind);
  for (QCustomPlot* c : {chartCon1_, chartCon2_, chartRRI_}) Replot(c);
}

void TFFTseqForm::Graf567Axe() {
  const bool percent = Box("cbprc");
  // Normalized units win, then amplitude's ms, then power's ms*ms.
  const QString power = NormalizedUnits               ? "Power (n.u.)"
                        : settings_.SpectrumKind == 1 ? "Power (ms)"
                                                      : "Power (ms*ms)";
  for (QCustomPlot* c : {chartPower_, chartArea_}) {
    c->yAxis->setLabel(percent ? "Power (%)" : power);
    // Percent fixes the range at 0 .. 100; otherwise the range follows the shown graphs.
    if (percent)
      c->yAxis->setRange(0, 100);
    else
      RobustRescale(c->yAxis);
  }
  chartPc_->yAxis->setLabel(NormalizedUnits ? "SD (n.u.)" : "SD (ms)");
  PoincareRightTitle();
  for (QCustomPlot* c : {chartLFHF_, chartPc_}) {
    // Both value axes of the ratio and Poincaré charts rescale over their shown graphs.
    RobustRescale(c->yAxis);
    RobustRescale(c->yAxis2);
  }
  for (QCustomPlot* c : {chartPower_, chartArea_, chartLFHF_, chartPc_}) Replot(c);
}

void TFFTseqForm::UpdateTachogramRange() {
  const bool rr = ViewMode != 2;
  double lo = 0, hi = 0;
  // The tachogram's automatic limits in RR; for heart rate they invert and swap, so RR 600 .. 1000
  // ms gives 60 .. 100 bpm.
  if (YAutoScale == 1 && TachoAutoYMax > TachoAutoYMin && TachoAutoYMin > 0) {
    // The tachogram's own automatic limits.
    lo = rr ? TachoAutoYMin : 60000.0 / TachoAutoYMax;
    hi = rr ? TachoAutoYMax : 60000.0 / TachoAutoYMin;
  } else if (YAutoScale == 1) {
    bool found = false;
    // Without usable automatic limits the visible curve's own value range is used.
    const QCPRange r = Graph(rr ? "Series18" : "Series56")->getValueRange(found);
    if (found) lo = r.lower, hi = r.upper;
  } else if (rr) {
    lo = TachoFixedYMin, hi = TachoFixedYMax;
  } else {
    // Fixed heart-rate limits come from the fixed RR limits; a non-positive limit falls back to 0
    // or 200 bpm.
    lo = TachoFixedYMax > 0 ? 60000.0 / TachoFixedYMax : 0;
    hi = TachoFixedYMin > 0 ? 60000.0 / TachoFixedYMin : 200;
  }
  // An empty or flat range becomes one unit tall, so setRange gets a positive span.
  if (!(hi > lo)) hi = lo + 1;
  chartRRI_->yAxis->setRange(lo, hi);
  // The FSDmax chart's tachogram axis runs from 5 % below lo to lo plus three spans: for 600 ..
  // 1000 it is 580 .. 1800, and the curve fills about the lowest third.
  tachoAxis_->setRange(lo - 0.05 * (hi - lo), lo + 3 * (hi - lo));
  tachoTicker_->Top = hi;
}

// ---- What shows ----------------------------------------------------------------------------

void TFFTseqForm::SerijeChartiPaneli() {
  const bool grouped = kind_ == 8;
  const bool percent = Box("cbprc");
  auto band = [](int b) { return BandEnabled[static_cast<std::size_t>(b)]; };
  // Each series by its own box; which chart shows is the kind's business.
  iso1_->setVisible(true);
  iso2_->setVisible(Box("CheckBox12"));
  for (int b = 0; b < BandCount; ++b) {
    Graph(PeakSeries[b])->setVisible(Box(PeakBoxes[b]) && band(b));
    // The same box shows the power series without percent scale and the percent series with it.
    Graph(PowerSeries[b])->setVisible(Box(PowerBoxes[b]) && !percent && band(b));
    Graph(PercentSeries[b])->setVisible(Box(PowerBoxes[b]) && percent && band(b));
    Graph(AreaSeries[b])->setVisible(Box(AreaBoxes[b]) && band(b));
  }
  Graph("Series12")->setVisible(Box("CheckBox19") && !percent);
  for (const auto* list : {&RatioSeries, &PoincareSeries})
    for (const auto& s : *list) Graph(s.series)->setVisible(Box(s.box));
  const bool tacho = Box("CheckBox15");
  Graph("Series17")->setVisible(tacho && ViewMode != 2);
  Graph("Series57")->setVisible(tacho && ViewMode == 2);
  tachoAxis_->setVisible(tacho);
  for (auto* m : markers1_) m->setVisible(Box("CheckBox30"));
  for (auto* m : markers2_) m->setVisible(Box("CheckBox33"));
  // Legends list only visible graphs, re-added in graph order after each change.
  for (QCustomPlot* c : {chartCon2_, chartPower_, chartArea_, chartLFHF_, chartPc_}) {
    for (int i = 0; i < c->graphCount(); ++i) {
      QCPGraph* g = c->graph(i);
      if (g->visible())
        g->addToLegend();
      else
        g->removeFromLegend();
    }
    Replot(c);
  }
  // Area visibility changes the stacking, so the areas are computed again.
  FillTrendGraphs();

  // Charts: hidden here, placed and shown by Velikost.
  for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 9})
    if (QWidget* w = ChartWidget(k)) w->hide();
  for (const auto& k : Kinds) {
    if (k.menu) Command(k.menu)->setChecked(k.kind == kind_);
  }
  // The menu, panels and commands of the kind.
  const bool eight = grouped;
  // The grouped view has no single chart to print, export or edit, so these commands are hidden
  // and disabled there.
  for (const char* name : {"PrintPreview1", "ExportData1", "DefaultExportFormat1"}) {
    Command(name)->setVisible(!eight);
    Command(name)->setEnabled(!eight);
  }
  Command("ChartEditor2")->setVisible(!eight);
  // The band-limits button is hidden for the 3-D charts, the grouped view and the Poincaré chart.
  Button("SpeedButton9")->setVisible(!(kind_ == 1 || kind_ == 2 || eight || kind_ == 9));
  panel1_->setVisible(kind_ == 9);
  panel3_->setVisible(kind_ != 9);
  Command("SaveAsBMP1")->setText(eight ? "Save Graphs As ..." : "Save Graph As ...");
  Command("CopytoClipboard1")
      ->setText(eight ? "Copy Graphs to Clipboard" : "Copy Graph to Clipboard");
  ShowPanelOf(kind_);
  if (tfPanels_) PanelsOfKind(kind_);
  Velikost();
}

void TFFTseqForm::ShowPanelOf(int kind) {
  for (const auto& [k, panel] : panels_) panel->setVisible(k == kind);
  // A kind without a panel hides the panel host, and Velikost then starts the charts at the left
  // edge.
  panelHost_->setVisible(panels_.count(kind) > 0);
}

void TFFTseqForm::PanelsOfKind(int kind) {
  tfPanels_->KindShown(kind);
  // No scales of their own in the grouped view.
  Button("sbScaleAxis")->setVisible(kind != 8);
}

void TFFTseqForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Velikost();
}

void TFFTseqForm::Velikost() {
  // Nothing to place before the constructor has made client_.
  if (!client_) return;
  const int W = client_->width(), H = client_->height();
  const int h = H / 2;
  // Laid out before the window is first shown too (a window opened while
  // another stands in its place gets no later resize): the panel's own
  // state, not whether it is seen yet.
  const int left = panelHost_->isHidden() ? 1 : PanelWidth + 1;
  const int right = Panel3Width + 4;
  panelHost_->setGeometry(0, 0, PanelWidth, H);
  panel3_->setGeometry(W - Panel3Width - 2, 0, Panel3Width, H);
  panel1_->setGeometry(W - Panel3Width - 2, 0, Panel3Width, H);
  for (QCustomPlot* c : {chartRRI_, chartPower_, chartArea_, chartLFHF_, chartPc_}) {
    c->yAxis->setPadding(5);
    c->yAxis->setLabelPadding(5);
  }
  if (kind_ == 8) {
    // The grouped view is laid out only once FormCreate has finished.
    if (!WindowReady) return;
    // Two columns of the width between panels: W 1000, left 113 and right 144 give cw 371, with
    // cells at 113 and 484 and rows at 0 and h - 1.
    const int cw = (W - left - right) / 2;
    for (int n = 0; n < 4; ++n) {
      QWidget* w = ChartWidget(GroupItemKind[static_cast<std::size_t>(groupItems_[n])]);
      if (!w) continue;
      w->setGeometry(left + (n % 2) * cw, (n / 2) * (h - 1), cw - 1, h);
      w->show();
      if (auto* plot = qobject_cast<QCustomPlot*>(w)) plot->replot();
    }
    return;
  }
  const int width = W - left - right;
  // The tachogram takes 95 % of the upper half: H 700 gives h 350 and a chart 333 pixels high.
  chartRRI_->setGeometry(left, 0, width, static_cast<int>(std::lround(0.95 * h)));
  // The 3-D, contour and FSDmax charts take the full height.
  for (int k = 1; k <= 4; ++k) ChartWidget(k)->setGeometry(left, 0, width, 2 * h);
  for (int k : {5, 6, 7, 9}) {
    QWidget* c = ChartWidget(k);
    if (Box(TachogramBox(k)))
      c->setGeometry(left, chartRRI_->height() - 1, width, static_cast<int>(std::lround(1.05 * h)));
    else
      c->setGeometry(left, 0, width, H);
  }
  if (QWidget* c = ChartWidget(kind_)) {
    c->show();
    c->raise();
    if (auto* plot = qobject_cast<QCustomPlot*>(c)) plot->replot();
  }
  // The tachogram shows only above the trend and Poincaré kinds whose tachogram box is on.
  if ((kind_ >= 5 && kind_ <= 7) || kind_ == 9) {
    if (Box(TachogramBox(kind_))) {
      chartRRI_->show();
      chartRRI_->replot();
    }
  }
}

// ---- Graph kinds ---------------------------------------------------------------------------

void TFFTseqForm::ShowKind(int kind) {
  // Kinds outside 1..9, kind 10 included, are ignored.
  if (kind < 1 || kind > 9) return;
  BusyCursor busy;
  kind_ = kind;
  // The global kind is what the reports print and what the next window opens with.
  SequentialDisplayKind = kind;
  for (const auto& k : Kinds)
    if (k.kind == kind) {
      Button(k.button)->setChecked(true);
      setWindowTitle(k.windowCaption);
    }
  switch (kind) {
    case 5:
    case 6:
    case 7:
      // These kinds recompute: the units group's handler.
      RadioGroup1Click(NormalizedUnits ? 1 : 0);
      if (kind != 7) cbprcClick(Box("cbprc"));
      // Setting the segments box to its own state reruns SetBox's segment, visibility and layout
      // steps for the new kind.
      SetBox(SegmentsBox(kind), Box(SegmentsBox(kind)));
      return;
    case 9:
      RadioGroup2Click(NormalizedUnits ? 1 : 0);
      SetBox(SegmentsBox(kind), Box(SegmentsBox(kind)));
      return;
    default:
      break;
  }
  // The others only redisplay what the last run left; the very first graph
  // computes it.
  if (!hasRun_) {
    GrafAxe();
    SeqFFT();
  }
  if (kind == 8) {
    // The FSDmax chart's time axis goes back to the tachogram view in the grouped view.
    chartCon2_->xAxis2->setRange(AxisKey(TimeAxisFrom), AxisKey(TimeAxisTo));
    chartwf_->Style().AxisTitles = Box("CheckBox5");
    chartsur_->Style().AxisTitles = Box("CheckBox47");
    // The group's four items go into their slots, so the next window opens with the same set.
    for (int n = 0; n < 4; ++n) Slot(TFGraphSlots[static_cast<std::size_t>(n)]) = groupItems_[n];
  } else {
    chartwf_->Style().AxisTitles = true;
    chartsur_->Style().AxisTitles = true;
  }
  GrafAxe();
  SerijeChartiPaneli();
}

bool TFFTseqForm::SetGroupItem(int n, int item) {
  // Bad positions or items are refused with false.
  if (n < 1 || n > 4 || item < 0 || item > 8) return false;
  for (int other = 1; other <= 4; ++other) {
    // Each item may show once in the group; a duplicate is refused with a warning and the combo
    // set back to its old item.
    if (other == n || groupItems_[static_cast<std::size_t>(other - 1)] != item) continue;
    QComboBox* combo = comboG_[static_cast<std::size_t>(n - 1)];
    auto& prompt = platform::CurrentPrompt();
    prompt.Message(platform::PromptKind::Warning,
                   "The " + combo->itemText(item).toStdString() +
                       " graph is already presented in the Grouped graphs!");
    updating_ = true;
    combo->setCurrentIndex(groupItems_[static_cast<std::size_t>(n - 1)]);
    updating_ = false;
    return false;
  }
  groupItems_[static_cast<std::size_t>(n - 1)] = item;
  updating_ = true;
  comboG_[static_cast<std::size_t>(n - 1)]->setCurrentIndex(item);
  updating_ = false;
  // The grouped view redraws at once if it is the one shown.
  if (kind_ == 8) sb4grClick();
  return true;
}

void TFFTseqForm::sbRRClick(bool rr) {
  // ViewMode 1 is RR and 2 is heart rate, as the other methods test with != 2.
  ViewMode = rr ? 1 : 2;
  Button("sbRR")->setChecked(rr);
  Button("sbHR")->setChecked(!rr);
  Graph("Series18")->setVisible(rr);
  Graph("Series56")->setVisible(!rr);
  // Only the FSDmax and grouped views set their tachogram curves here; other kinds get them
  // through SerijeChartiPaneli.
  if (kind_ == 4 || kind_ == 8) {
    Graph("Series17")->setVisible(Box("CheckBox15") && rr);
    Graph("Series57")->setVisible(Box("CheckBox15") && !rr);
  }
  const QString quantity = rr ? "RR Interval (ms)" : "Heart Rate (bpm)";
  chartRRI_->yAxis->setLabel(quantity);
  tachoAxis_->setLabel(quantity);
  UpdateTachogramRange();
  Replot(chartRRI_);
  Replot(chartCon2_);
}

// ---- Recompute triggers --------------------------------------------------------------------

void TFFTseqForm::ComboBox1Change(int windowKind) {
  // Out-of-range indices are clamped to a valid window kind before the run.
  settings_.WindowKind = std::clamp(windowKind, 0, WindowKindCount - 1);
  Slot(Common::FFT::WindowKind) = settings_.WindowKind;
  SeqFFT();
}

void TFFTseqForm::sbAClick() {
  // SpectrumKind 1 is amplitude; sbPClick uses 3 for power.
  settings_.SpectrumKind = 1;
  Slot(Common::FFT::SpectrumKind) = 1;
  Button("sbA")->setChecked(true);
  SeqFFT();
  // The power-axis labels depend on the spectrum kind, so they follow the new run.
  Graf567Axe();
}

void TFFTseqForm::sbPClick() {
  settings_.SpectrumKind = 3;
  Slot(Common::FFT::SpectrumKind) = 3;
  Button("sbP")->setChecked(true);
  SeqFFT();
  Graf567Axe();
}

void TFFTseqForm::sbsmootPlotClick(bool down) {
  settings_.Smoothing = down;
  Slot(Common::TimeFrequency::Smoothing) = down ? 1 : 0;
  // The gate keeps the toggled handler from calling this method again.
  updating_ = true;
  Button("sbSmootPlot")->setChecked(down);
  updating_ = false;
  Label("Label8")->setEnabled(down);
  edit14_->setEnabled(down);
  SeqFFT();
}

void TFFTseqForm::Edit14Change(int smoothIndex) {
  settings_.SmoothIndex = std::clamp(smoothIndex, 1, 99);
  Slot(Common::TimeFrequency::SmoothIndex) = settings_.SmoothIndex;
  // The value is stored even during creation, so FormCreate's own setting is kept without a run.
  if (!WindowReady) return;
  SeqFFT();
}

void TFFTseqForm::AreaLimitsClick() {
  // OK or Cancel: the whole analysis again with what the bands now are.
  RunAreaLimits(this, ExecDialog, settings_.NuLowLimit, TBandLabels::Short);
  SeqFFT();
  SerijeChartiPaneli();
}

void TFFTseqForm::RadioGroup1Click(int item) {
  // Item 1 is normalized units; a full recompute follows since all spectral values change.
  NormalizedUnits = item == 1;
  Recompute();
}

void TFFTseqForm::RadioGroup2Click(int item) {
  NormalizedUnits = item == 1;
  // The SD label changes at once; Recompute then redraws.
  chartPc_->yAxis->setLabel(NormalizedUnits ? "SD (n.u.)" : "SD (ms)");
  Recompute();
}

void TFFTseqForm::cbprcClick(bool checked) {
  // Both the box state and the slot change, so the next window keeps the scale.
  boxes_["cbprc"] = checked;
  Slot(Common::TimeFrequency::PercentScale) = checked ? 1 : 0;
  FillTrendGraphs();
  Graf567Axe();
  SerijeChartiPaneli();
}

void TFFTseqForm::PercentScaleChosen(bool checked) {
  cbprcClick(checked);
  // Off again: the units chosen before, recomputed.
  if (!checked) RadioGroup1Click(NormalizedUnits ? 1 : 0);
}

// ---- File commands -------------------------------------------------------------------------

void TFFTseqForm::SetDefaultFormat(int format) {
  // Anything other than 2 stores 1, and the menu ticks match.
  Slot(Common::TimeFrequency::ExportFileFormat) = format == 2 ? 2 : 1;
  Command("extFile1")->setChecked(format != 2);
  Command("ExcelFile1")->setChecked(format == 2);
}

void TFFTseqForm::SaveAsBMP1Click() {
  auto name = platform::CurrentPrompt().SaveFileName("Save to Bitmap", ResultsFolder,
                                                     "Bitmap Files (*.bmp)|*.bmp");
  if (!name || name->empty()) return;
  // A name without extension gets ".BMP": "chart" becomes "chart.BMP".
  if (std::filesystem::path(*name).extension().empty()) *name += ".BMP";
  QString error;
  bool ok = true;
  if (kind_ == 8) {
    std::array<platform::TChartDrawable*, 4> charts{};
    for (int n = 0; n < 4; ++n)
      charts[static_cast<std::size_t>(n)] = ChartTable(GroupItemKind[groupItems_[n]]);
    // The grouped bitmap takes its cell size from the first chart, else 315 pixels, and adds one
    // pixel between cells: 315 gives 631.
    const QSize one = charts[0] ? charts[0]->DrawSize() : QSize(315, 315);
    TGroupDrawable group(charts, QSize(2 * one.width() + 1, 2 * one.height() + 1), 1);
    ok = platform::SaveChartBitmap(group, Q(*name), &error);
  } else if (auto* chart = ChartTable(kind_)) {
    ok = platform::SaveChartBitmap(*chart, Q(*name), &error);
  }
  if (!ok) platform::CurrentPrompt().Error(error.toStdString());
}

void TFFTseqForm::CopytoClipboard1Click() {
  if (kind_ == 8) {
    std::array<platform::TChartDrawable*, 4> charts{};
    for (int n = 0; n < 4; ++n)
      charts[static_cast<std::size_t>(n)] = ChartTable(GroupItemKind[groupItems_[n]]);
    // The grouped clipboard image is a fixed 630-pixel square with no gap.
    TGroupDrawable group(charts, QSize(630, 630), 0);
    platform::CopyChartToClipboard(group);
  } else if (auto* chart = ChartTable(kind_)) {
    platform::CopyChartToClipboard(*chart);
  }
}

void TFFTseqForm::PrintSlide1Click() {
  if (kind_ == 8 || kind_ == 10) return;
  if (auto* chart = ChartTable(kind_))
    ShowChartPreview(*chart, "Print Preview / Data File = " + Q(DataFileTitle));
}

void TFFTseqForm::ChartEditor2Click() {
  if (kind_ == 8 || kind_ == 10) return;
  if (kind_ == 1 || kind_ == 2) {
    TChart3DEditor editor(*tfPanels_, kind_ == 1 ? *chartwf_ : *chartsur_, kind_, this);
    // Cancel puts back what the editor changed on the 3-D chart.
    if (ExecDialog(editor) != QDialog::Accepted) editor.Restore();
    return;
  }
  if (auto* plot = qobject_cast<QCustomPlot*>(ChartWidget(kind_))) RunChartEditor(plot);
}

std::vector<const TTFSeries*> TFFTseqForm::ExportSeries(int kind) const {
  std::vector<std::string> names;
  auto add = [&names](std::initializer_list<const char*> list) {
    for (const char* n : list) names.emplace_back(n);
  };
  auto addBands = [&names](const BandNamesArray& list) {
    for (const char* n : list) names.emplace_back(n);
  };
  switch (kind) {
    // The names' order is the export's series order; waterfall and surface give plain and smoothed
    // spectra.
    case 1:
      add({"Series2", "Series6"});
      break;
    case 2:
      add({"Series1", "Series22"});
      break;
    case 3:
      add({"Series3", "Series23", "Series25", "Series26", "Series27", "Series28", "Series29",
           "Series30", "Series37", "Series38", "Series39", "Series40"});
      break;
    case 4:
      add({"Series4", "Series24"});
      addBands(PeakSeries);
      add({"Series17", "Series57", "Series31", "Series32", "Series33", "Series34", "Series35",
           "Series36", "Series41", "Series42", "Series43", "Series44"});
      break;
    case 5:
      addBands(PowerSeries);
      add({"Series12"});
      addBands(PercentSeries);
      break;
    case 6:
      addBands(AreaSeries);
      break;
    case 7:
      add({"Series16", "Series58", "Series59", "Series53", "Series54"});
      break;
    case 9:
      add({"Series60", "Series61", "Series62", "Series63", "Series64"});
      break;
    default:
      break;
  }
  // A name the model lacks, as before a run, exports as an empty series, so each kind's count
  // stays fixed.
  static const TTFSeries empty;
  std::vector<const TTFSeries*> out;
  for (const auto& n : names) {
    const TTFSeries* s = Series(n);
    out.push_back(s ? s : &empty);
  }
  return out;
}

void TFFTseqForm::ExportData1Click() {
  if (kind_ == 8 || kind_ < 1 || kind_ > 9) return;
  auto& prompt = platform::CurrentPrompt();
  // The dialog opens on the last format, and the filter the user picks decides the format and
  // becomes the new default.
  int filter = Slot(Common::TimeFrequency::ExportFileFormat) == 2 ? 2 : 1;
  auto chosen = prompt.SaveFileName("Save Data", ResultsFolder,
                                    "Text files (*.TXT)|*.txt|Excel files (*.XLS)|*.xls", &filter);
  if (!chosen || chosen->empty()) return;
  const bool excel = filter == 2;
  SetDefaultFormat(excel ? 2 : 1);
  const std::string name = SeriesFileName(*chosen, excel);
  const auto series = ExportSeries(kind_);
  std::string bytes, message;
  {
    // The busy cursor covers only building the bytes; the Excel builder can fail with a message
    // instead.
    BusyCursor busy;
    if (excel) {
      if (!SeriesXls(series, bytes, message)) {
        prompt.Beep();
        prompt.Message(platform::PromptKind::Warning, message);
        return;
      }
    } else {
      bytes = SeriesText(series, platform::LocaleDecimalPoint());
    }
  }
  std::string error;
  // The file is written atomically through the platform helper, and an error is shown if that
  // fails.
  if (!platform::WriteFileAtomically(name, bytes, &error)) prompt.Error(error);
}

// ---- Navigation ----------------------------------------------------------------------------

void TFFTseqForm::Leave(const std::function<void()>& go) {
  // Settings are saved before the navigation runs, so the next window reads them.
  ShraniNastavitve();
  go();
}

void TFFTseqForm::Timedomainplot1Click() {
  Leave([this] {
    // Kind 0 means FormCreate of the next time-frequency window shows no graph until one is
    // chosen.
    SequentialDisplayKind = 0;
    shell_->Navigate(AnalysisTarget::Tachogram);
  });
}

void TFFTseqForm::sbStatClick() {
  Leave([this] {
    SequentialDisplayKind = 0;
    shell_->Navigate(AnalysisTarget::SegmentedStatistics);
  });
}

void TFFTseqForm::sbResClick() {
  Leave([this] {
    SequentialDisplayKind = 0;
    shell_->Navigate(AnalysisTarget::TimeFrequencyResults);
  });
}

void TFFTseqForm::SbOpenClick() {
  Leave([this] {
    SequentialDisplayKind = 0;
    shell_->SbOpenClick();
  });
}

void TFFTseqForm::FileExitItemClick() {
  // Exit saves the settings but leaves the kind in place.
  Leave([this] { shell_->Exit1Click(); });
}

}  // namespace belvaro
