/*
 * The FFT analysis window draws a spectrum of the current stretch with bars, a line, a smoothed
 * curve and filled band areas, beside a panel of spectrum kind, window choice, ratios, cursor
 * readouts and autoscale boxes, plus matching menus and a toolbar. The constructor builds the
 * widgets, turns the stretch into a signal for engine_, reads the settings and runs the first
 * pass. Most control changes go through SetChoice, which edits Settings or a global and then
 * reruns NarisiFFT. NarisiFFT writes the slots, syncs every control under the updating_ guard,
 * computes the spectrum and fills the series, titles, axes, ratios and results grid. Handlers that
 * read updating_ return early, so the syncing does not start a second pass.
 */
#include "analysis/spectral/qt/FFTAn.h"

#include <qcustomplot.h>

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Statistics.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "analysis/spectral/FFTScale.h"
#include "analysis/spectral/qt/SpectralDialogForms.h"
#include "analysis/spectral/qt/SpectrumView.h"
#include "analysis/spectral/qt/YscSpect.h"
#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/QtStrings.h"
#include "shared/Numbers.h"

namespace belvaro {

using platform::ColorToQColor;

namespace {

using platform::Q;

// Uses the first entry of SummaryStats.Mean. The constructor computes the statistics when they are
// missing, so this is filled before any ratio text or export reads it.
double MeanRR() { return SummaryStats.Mean[0]; }

// Object names of the band area graphs, in the same index order as areas_ and the pass's AreaX and
// AreaY.
const char* const BandAreaNames[BandCount] = {"Series8", "Series3", "Series4", "Series5",
                                              "Series9"};

}  // namespace

// The build steps run in this order because BuildPanel adds its frame to the layout that
// BuildChart creates on the central widget.
TFFTAnForm::TFFTAnForm(TLauncher& launcher, QWidget* parent) : TSpectralWindow(parent) {
  setObjectName("FFTAnForm");
  setWindowTitle("FFT");
  shell_ = new TAnalysisShell(this, launcher, SpectralShellOptions(AnalysisTarget::FFT, 6, 0));
  BuildChart();
  BuildPanel();
  BuildMenus();
  BuildToolBar();
  // The shell gets the chart accessor and NarisiFFT as its redraw entry.
  HookSpectralShell(
      *shell_, this, [this] { return chart_; }, &TFFTAnForm::NarisiFFT);

  // The mean RR of the stretch feeds the coefficients of variation.
  if (!AnalysisDone[Analysis::Statistics]) CalcAllStatistics();
  // The flag is set before the first pass. The CZF report reads it to decide whether it prints the
  // FFT ratios from FFTResults.
  AnalysisDone[Analysis::FFT] = true;
  platform::BusyCursor busy;
  // The smooth index spin box stays hidden while the signal is built and the first chart is drawn,
  // and it is shown again at the end.
  spin_->hide();
  signal_ = BuildFFTSignal(CurrentSpectralStretch());
  // StretchSampleCount records the sample count of the signal now held by engine_.
  StretchSampleCount = signal_.Size.N;
  engine_.SetSignal(signal_.Samples, signal_.SampleTime);
  shell_->Opcija();
  chart_->xAxis->setLabel("Frequency (Hz)");
  shell_->NarisiTimeDiagram();
  NarisiFFT();
  spin_->show();
}

TFFTAnForm::~TFFTAnForm() = default;

// The kind is clamped to 1..3 before it is used as an index. Kind 0 gives the amplitude box (index
// 0) and kind 7 gives the power box (index 2), so no index goes out of range.
QCheckBox* TFFTAnForm::AutoScaleBox(int kind) const {
  return autoBoxes_[static_cast<std::size_t>(std::clamp(kind, 1, 3) - 1)];
}

// ---- Building ------------------------------------------------------------------------

void TFFTAnForm::BuildChart() {
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  chart_ = NewSpectralChart(central, "ChartFFT", font().family(), title_, foot_);

  // The hidden base graph is added first, so it sits below every band area. In decibel scale
  // GrafAxe makes it the channel fill target of the areas.
  areaBase_ = chart_->addGraph();
  areaBase_->setName("AreaBase");
  areaBase_->setPen(Qt::NoPen);
  areaBase_->setVisible(false);
  // The band areas are added before the bars and lines, so the spectrum is drawn over the filled
  // areas.
  for (int b = 0; b < BandCount; ++b) {
    auto* g = chart_->addGraph();
    g->setName(QString("Area %1").arg(b));
    g->setObjectName(BandAreaNames[b]);
    areas_[static_cast<std::size_t>(b)] = g;
  }
  series1_ = new QCPBars(chart_->xAxis, chart_->yAxis);
  series1_->setName("Series1");
  // With an absolute width type, the bar width of 2 is in pixels, so bars keep their size when the
  // frequency axis is zoomed.
  series1_->setWidthType(QCPBars::wtAbsolute);
  series1_->setWidth(2);
  series2_ = chart_->addGraph();
  series2_->setName("Series2");
  series7_ = chart_->addGraph();
  series7_->setName("Series7");
  series7_->setPen(QPen(Qt::white, 2));

  cross_ = std::make_unique<TCrossCursor>(chart_);
  connect(chart_, &QCustomPlot::mouseMove, this,
          [this](QMouseEvent* e) { ChartFFTMouseMove(e->pos()); });
  grid_ =
      new TResultGrid(chart_, "FFTStringGrid", Common::FFT::ResultsLeft, Common::FFT::ResultsTop);
  // When a drag of the results grid starts, the cross cursor is erased. Only the overlay layer is
  // replotted, so the spectrum layers are not redrawn.
  grid_->DragStarted = [this] {
    EraseCross();
    chart_->layer("overlay")->replot();
  };
  row->addWidget(chart_, 1);
  setCentralWidget(central);
}

// Tools are registered by name in table_, and UpdateControls later finds them through Button with
// those same names.
QToolButton* TFFTAnForm::AddTool(const char* name, const QString& caption, const QString& hint,
                                 bool toggle, const std::function<void(bool)>& clicked) {
  return table_.AddTool(speedBarF_, name, caption, hint, toggle, clicked);
}

void TFFTAnForm::BuildToolBar() {
  speedBarF_ = AddSpeedBarF(this);
  AddTool("sbYscale", "Scale", "Axis Scale", false, [this](bool) { YAxisScaleClick(); });
  // The NU button changes the global NormalizedUnits, not Settings, so it is shared with the
  // Normalized Units menu item.
  AddTool("sbNU", "NU", "Units - Absolute/Normalized", true,
          [this](bool d) { SetChoice([d] { NormalizedUnits = d; }); });
  AddTool("sbBarPlot", "Bar", "Bar Plot", true,
          [this](bool d) { SetChoice([this, d] { Settings.BarPlotOn = d; }); });
  AddTool("sbLinePlot", "Line", "Line Plot", true,
          [this](bool d) { SetChoice([this, d] { Settings.LinePlotOn = d; }); });
  AddTool("sbSmootPlot", "Smooth", "Smooth", true,
          [this](bool d) { SetChoice([this, d] { Settings.SmoothOn = d; }); });
  spin_ = new QSpinBox(speedBarF_);
  spin_->setObjectName("SpinEdit1");
  spin_->setToolTip("Smooth Index");
  spin_->setRange(1, 100000);
  // The text field is read-only, so the index changes only in spin steps through the arrows.
  spin_->findChild<QLineEdit*>()->setReadOnly(true);  // arrows only
  speedBarF_->addWidget(spin_);
  // The smooth index is written straight to its common slot here as well as to Settings. Values
  // that UpdateControls sets are skipped through updating_.
  connect(spin_, &QSpinBox::valueChanged, this, [this](int v) {
    if (updating_) return;
    Slot(Common::FFT::SmoothIndex) = v;
    SetChoice([this, v] { Settings.SmoothIndex = v; });
  });
  AddTool("SpeedButton9", "Limits", "Area Limits", false, [this](bool) { AreaLimitsClick(); });
  AddTool("sbAreaPlot", "Area", "Area", true,
          [this](bool d) { SetChoice([this, d] { Settings.AreaShow = d; }); });
  comboCalc_ = new QComboBox(speedBarF_);
  comboCalc_->setObjectName("ComboCalc");
  comboCalc_->setToolTip("Souce for Area Calculation");
  comboCalc_->addItems({"Original", "Smoothed"});
  speedBarF_->addWidget(comboCalc_);
  // Index 0 means Original and 1 means Smoothed, the same values that the Source menu items store
  // in AreaSource.
  connect(comboCalc_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!updating_) SetChoice([this, i] { Settings.AreaSource = i; });
  });
  // The results button does not recompute. sbResClick only shows or hides the grid and stores the
  // choice.
  AddTool("sbRes", "Results", "Show Results", true, [this](bool d) { sbResClick(d); });
}

void TFFTAnForm::BuildPanel() {
  // The panel goes into the QHBoxLayout that BuildChart set on the central widget, so this must
  // run after BuildChart.
  panel3_ = new QFrame(centralWidget());
  panel3_->setObjectName("Panel3");
  panel3_->setFixedWidth(205);
  panel3_->setFrameShape(QFrame::StyledPanel);
  auto* v = new QVBoxLayout(panel3_);
  auto* spectrum = new QGroupBox("Spectrum:", panel3_);
  auto* sv = new QVBoxLayout(spectrum);
  auto* group = new QButtonGroup(this);
  // The kind numbers 1..3 are the SpectrumKind values that UpdateControls tests and that the
  // Spectrum menu sets as k + 1.
  const std::tuple<const char*, const char*, const char*, int> kinds[] = {
      {"sbA", "Amplitude", "Amplitude Spectrum", 1},
      {"sbR", "RMS", "RMS Spectrum", 2},
      {"sbP", "Power", "Power Spectrum", 3}};
  for (const auto& [name, caption, hint, kind] : kinds) {
    auto* b = new QToolButton(spectrum);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group->addButton(b);
    sv->addWidget(b);
    // buttons_ maps the object name to the button for later Button lookups.
    buttons_[name] = b;
    const int k = kind;
    connect(b, &QToolButton::clicked, this,
            [this, k] { SetChoice([this, k] { Settings.SpectrumKind = k; }); });
  }
  v->addWidget(spectrum);
  v->addWidget(new QLabel("Window:", panel3_));
  comboWindow_ = new QComboBox(panel3_);
  comboWindow_->setObjectName("ComboBox1");
  comboWindow_->setMaxVisibleItems(12);
  for (const char* item : WindowListItems) comboWindow_->addItem(item);
  connect(comboWindow_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!updating_) SetChoice([this, i] { Settings.WindowKind = i; });
  });
  v->addWidget(comboWindow_);

  // Each value label is registered in labels_ under its name, so Label can reach it by that name.
  auto value = [this](QWidget* parent, const char* name) {
    return ValueLabel(parent, name, labels_);
  };
  auto* ratios = new QGroupBox("Ratios:", panel3_);
  auto* rg = new QGridLayout(ratios);
  rg->addWidget(new QLabel("LF/HF:", ratios), 0, 0);
  rg->addWidget(value(ratios, "LabelLFHF"), 0, 1);
  rg->addWidget(new QLabel("LF/(LF+HF):", ratios), 1, 0);
  rg->addWidget(value(ratios, "Label18"), 1, 1);
  rg->addWidget(new QLabel("HF/(LF+HF):", ratios), 2, 0);
  rg->addWidget(value(ratios, "Label17"), 2, 1);
  // The CCV rows sit in their own frame, and FillRatios shows or hides this frame as a whole.
  panel10_ = new QFrame(ratios);
  panel10_->setObjectName("Panel10");
  auto* pg = new QGridLayout(panel10_);
  pg->setContentsMargins(0, 0, 0, 0);
  pg->addWidget(new QLabel("CCVLF (%):", panel10_), 0, 0);
  pg->addWidget(value(panel10_, "LabelCCVLF"), 0, 1);
  pg->addWidget(new QLabel("CCVHF (%): ", panel10_), 1, 0);
  pg->addWidget(value(panel10_, "LabelCCVHF"), 1, 1);
  rg->addWidget(panel10_, 3, 0, 1, 2);
  v->addWidget(ratios);

  auto* cursor = new QGroupBox("Cursor Position", panel3_);
  auto* cg = new QGridLayout(cursor);
  auto caption = [this](QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    labels_[name] = l;
    return l;
  };
  cg->addWidget(caption(cursor, "Label24", "Spec. Density"), 0, 0);
  cg->addWidget(value(cursor, "SpectrumLabel"), 1, 0);
  cg->addWidget(caption(cursor, "Label4", "Smoothed"), 2, 0);
  cg->addWidget(value(cursor, "SmoothLabel"), 3, 0);
  cg->addWidget(caption(cursor, "Label5", "Frequency"), 4, 0);
  cg->addWidget(value(cursor, "freqLabel"), 5, 0);
  // Label3 is a second name for the Spec. Density caption, not a separate widget.
  labels_["Label3"] = Label("Label24");
  v->addWidget(cursor);

  // Kind k maps to autoBoxes_[k - 1] and to entry k - 1 of the slot tables in the handler below.
  const std::tuple<const char*, const char*, int> boxes[] = {{"CheckBox2", "A.S. AutoSc.", 1},
                                                             {"CheckBox1", "R.S. AutoSc.", 2},
                                                             {"CheckYAuto", "P.S. AutoSc.", 3}};
  for (const auto& [name, text, kind] : boxes) {
    auto* c = new QCheckBox(text, panel3_);
    c->setObjectName(name);
    c->setToolTip("Y Axis Autoscale");
    v->addWidget(c);
    autoBoxes_[static_cast<std::size_t>(kind - 1)] = c;
    const int k = kind;
    // A toggle sets the autoscale slot for both absolute and normalized units, so the choice holds
    // in either unit. Only the axes are redone and the chart replotted, without a new spectrum
    // pass.
    connect(c, &QCheckBox::toggled, this, [this, k](bool on) {
      if (updating_) return;
      namespace F = Common::FFT;
      static constexpr TCommonSlot automatic[] = {F::AmplitudeYAutomatic, F::RmsYAutomatic,
                                                  F::PowerYAutomatic};
      static constexpr TCommonSlot nuAutomatic[] = {F::NuAmplitudeYAutomatic, F::NuRmsYAutomatic,
                                                    F::NuPowerYAutomatic};
      Slot(automatic[k - 1]) = on ? 1 : 0;
      Slot(nuAutomatic[k - 1]) = on ? 1 : 0;
      GrafAxe();
      chart_->replot();
    });
  }
  v->addStretch();
  static_cast<QHBoxLayout*>(centralWidget()->layout())->addWidget(panel3_);
  // The cursor readouts start at "0", the same text the mouse handler shows when the pointer
  // leaves the plot.
  for (const char* l : {"SpectrumLabel", "SmoothLabel", "freqLabel"}) Label(l)->setText("0");
}

QAction* TFFTAnForm::AddItem(QMenu* menu, const char* name, const QString& caption, bool checkable,
                             const std::function<void()>& change) {
  return table_.AddItem(menu, name, caption, checkable, change);
}

void TFFTAnForm::BuildMenus() {
  QMenu* graph = shell_->AddMenu("&Graph", "Graph1");
  AddItem(graph, "NormalizedUnits1", "&Normalized Units", true,
          [this] { SetChoice([] { NormalizedUnits = !NormalizedUnits; }); });
  QMenu* show = graph->addMenu("&Show");
  // Bar flips the bar plot and always clears the line. From Both (bar and line on) it gives None,
  // and from Line it gives bar only.
  AddItem(show, "Bar1", "&Bar", true, [this] {
    SetChoice([this] {
      Settings.BarPlotOn = !Settings.BarPlotOn;
      Settings.LinePlotOn = false;
    });
  });
  AddItem(show, "Line1", "&Line", true, [this] {
    SetChoice([this] {
      Settings.LinePlotOn = !Settings.LinePlotOn;
      Settings.BarPlotOn = false;
    });
  });
  AddItem(show, "Both1", "B&oth", true,
          [this] { SetChoice([this] { Settings.BarPlotOn = Settings.LinePlotOn = true; }); });
  AddItem(show, "None1", "&None", true,
          [this] { SetChoice([this] { Settings.BarPlotOn = Settings.LinePlotOn = false; }); });
  AddItem(graph, "Smooth1", "&Smooth", true,
          [this] { SetChoice([this] { Settings.SmoothOn = !Settings.SmoothOn; }); });
  AddItem(graph, "SeyIndex1", "Set &Index", false, [this] { SeyIndex1Click(); });
  AddItem(graph, "AxisScale1", "&Axis Scale", false, [this] { YAxisScaleClick(); });
  // The grid item skips SetChoice. It flips the global SpectralGridOn, stores it in the common
  // slot and redoes only the axes.
  AddItem(graph, "Grid1", "Grid", true, [this] {
    SpectralGridOn = !SpectralGridOn;
    Slot(Common::Spectral::ShowGrid) = SpectralGridOn ? 1 : 0;
    GrafAxe();
    chart_->replot();
  });

  QMenu* fft = shell_->AddMenu("FFT", "FFT1");
  QMenu* spectrum = fft->addMenu("&Spectrum");
  const std::pair<const char*, const char*> kinds[] = {
      {"Amplitude1", "&Amplitude"}, {"RMS1", "&RMS"}, {"Power1", "&Power"}};
  // Menu index k stores SpectrumKind k + 1, matching the panel buttons 1..3.
  for (int k = 0; k < 3; ++k)
    AddItem(spectrum, kinds[k].first, kinds[k].second, true,
            [this, k] { SetChoice([this, k] { Settings.SpectrumKind = k + 1; }); });
  QMenu* window = fft->addMenu("&Window");
  const char* const windowItems[WindowKindCount] = {
      "&Rectangular",    "&Hanning",  "Ha&mming",        "&FlatTop",
      "&Bartlet",        "Blac&kman", "&Exponent",       "Blackman Exact",
      "Blackman Harris", "Chebyshev", "Cosine Tappered", "Kaiser"};
  // The names Window0, Window1 and so on are rebuilt in UpdateControls to set the checks.
  // WindowKind k is also the index of comboWindow_, so both lists must keep the same order.
  for (int k = 0; k < WindowKindCount; ++k)
    AddItem(window, QString("Window%1").arg(k).toLatin1().constData(), windowItems[k], true,
            [this, k] { SetChoice([this, k] { Settings.WindowKind = k; }); });
  QMenu* scale = fft->addMenu("S&cale");
  AddItem(scale, "Linear1", "Li&near", true,
          [this] { SetChoice([this] { Settings.ScaleKind = 1; }); });
  AddItem(scale, "Logarithmic1", "Lo&garithmic", true,
          [this] { SetChoice([this] { Settings.ScaleKind = 2; }); });
  QMenu* logType = fft->addMenu("&Log. Type");
  // The submenu actions are registered by name so UpdateControls can disable Log. Type and Log.
  // Span in linear scale.
  commands_["LogType1"] = logType->menuAction();
  // Absolute is stored as LogTypeKind 2 and Relative as 1.
  AddItem(logType, "Absolute1", "&Absolute", true,
          [this] { SetChoice([this] { Settings.LogTypeKind = 2; }); });
  AddItem(logType, "Relative1", "&Relative", true,
          [this] { SetChoice([this] { Settings.LogTypeKind = 1; }); });
  QMenu* logSpan = fft->addMenu("Log. &Span");
  commands_["LogSpan1"] = logSpan->menuAction();
  const char* const spans[4] = {"&60 dB", "&90 dB", "&120 dB", "1&50 dB"};
  for (int k = 0; k < 4; ++k)
    AddItem(logSpan, QString("Span%1").arg(k).toLatin1().constData(), spans[k], true,
            [this, k] { SetChoice([this, k] { Settings.LogSpanKind = k; }); });

  QMenu* area = shell_->AddMenu("&Area", "Area1");
  AddItem(area, "View2", "&Show", true,
          [this] { SetChoice([this] { Settings.AreaShow = !Settings.AreaShow; }); });
  QMenu* source = area->addMenu("&Source");
  AddItem(source, "Original1", "&Original", true,
          [this] { SetChoice([this] { Settings.AreaSource = 0; }); });
  AddItem(source, "Smoothed1", "S&moothed", true,
          [this] { SetChoice([this] { Settings.AreaSource = 1; }); });
  // Unlike the toolbar Results button, this item reruns the whole pass through NarisiFFT.
  AddItem(area, "Results1", "Results", true, [this] {
    Settings.ShowResults = !Settings.ShowResults;
    NarisiFFT();
  });
  AddItem(area, "AreaLimits", "&Set Limits", false, [this] { AreaLimitsClick(); });
}

// ---- Settings and controls ----------------------------------------------------------------

void TFFTAnForm::SetChoice(const std::function<void()>& change) {
  change();
  NarisiFFT();
}

// Settings are reloaded, the look is applied and the controls are synced. Nothing is recomputed or
// redrawn here.
void TFFTAnForm::Opcija() {
  Settings = ReadFFTSettings();
  ApplyLook();
  UpdateControls();
}

void TFFTAnForm::ApplyLook() {
  const TFFTLook look = FFTChartLook();
  ApplySpectralLook(chart_, title_, foot_, look.Chart, look.FootColor, SpectralGridOn);
  series1_->setPen(QPen(ColorToQColor(look.BarColor)));
  series1_->setBrush(QBrush(ColorToQColor(look.BarColor)));
  series2_->setPen(QPen(ColorToQColor(look.LineColor), look.LineWidth));
  series7_->setPen(QPen(ColorToQColor(look.SmoothColor), look.SmoothWidth));
  ApplyAreaLook(areas_, look);
  const QPen cursor(ColorToQColor(look.CursorColor), 1, Qt::DotLine);
  cross_->SetPen(cursor);
}

// updating_ stays true for the whole sync. Combo, spin and checkbox signals raised by the setters
// below are then ignored by their handlers instead of starting passes.
void TFFTAnForm::UpdateControls() {
  updating_ = true;
  const TFFTSettings& s = Settings;
  const bool linear = s.ScaleKind == 1;
  Button("sbA")->setChecked(s.SpectrumKind == 1);
  Button("sbR")->setChecked(s.SpectrumKind == 2);
  Button("sbP")->setChecked(s.SpectrumKind == 3);
  Command("Amplitude1")->setChecked(s.SpectrumKind == 1);
  Command("RMS1")->setChecked(s.SpectrumKind == 2);
  Command("Power1")->setChecked(s.SpectrumKind == 3);
  for (int k = 0; k < WindowKindCount; ++k)
    Command(QString("Window%1").arg(k))->setChecked(s.WindowKind == k);
  comboWindow_->setCurrentIndex(s.WindowKind);
  Command("Linear1")->setChecked(linear);
  Command("Logarithmic1")->setChecked(!linear);
  Command("Absolute1")->setChecked(s.LogTypeKind == 2);
  Command("Relative1")->setChecked(s.LogTypeKind == 1);
  for (int k = 0; k < 4; ++k) Command(QString("Span%1").arg(k))->setChecked(s.LogSpanKind == k);
  // Log type and span only matter in decibel scale, so they are disabled when the scale is linear.
  Command("LogType1")->setEnabled(!linear);
  Command("LogSpan1")->setEnabled(!linear);
  Button("sbBarPlot")->setChecked(s.BarPlotOn);
  Button("sbLinePlot")->setChecked(s.LinePlotOn);
  Command("Bar1")->setChecked(s.BarPlotOn && !s.LinePlotOn);
  Command("Line1")->setChecked(s.LinePlotOn && !s.BarPlotOn);
  Command("Both1")->setChecked(s.BarPlotOn && s.LinePlotOn);
  Command("None1")->setChecked(!s.BarPlotOn && !s.LinePlotOn);
  Button("sbNU")->setChecked(NormalizedUnits);
  Command("NormalizedUnits1")->setChecked(NormalizedUnits);
  Button("sbSmootPlot")->setChecked(s.SmoothOn);
  Command("Smooth1")->setChecked(s.SmoothOn);
  Button("sbAreaPlot")->setChecked(s.AreaShow);
  Command("View2")->setChecked(s.AreaShow);
  comboCalc_->setCurrentIndex(s.AreaSource);
  Command("Original1")->setChecked(s.AreaSource == 0);
  Command("Smoothed1")->setChecked(s.AreaSource == 1);
  Button("sbRes")->setChecked(s.ShowResults);
  Command("Results1")->setChecked(s.ShowResults);
  spin_->setValue(s.SmoothIndex);
  // The boxes show the flags for absolute units (the false argument), which the box handler writes
  // together with the normalized ones.
  for (int k = 1; k <= 3; ++k) AutoScaleBox(k)->setChecked(FFTLeftAxisAutomatic(k, false));
  // Scale, normalized units and results only apply to linear scale and are disabled otherwise.
  for (const char* name : {"sbYscale", "sbNU", "sbRes"}) Button(name)->setEnabled(linear);
  for (const char* name : {"AxisScale1", "NormalizedUnits1", "Results1"})
    Command(name)->setEnabled(linear);
  // The grid is off and unchecked while areas are shown, the same rule that GrafAxe applies to the
  // axis grids.
  Command("Grid1")->setEnabled(!s.AreaShow);
  Command("Grid1")->setChecked(SpectralGridOn && !s.AreaShow);
  for (const char* name : {"Label24", "SpectrumLabel", "Label5", "freqLabel"})
    Label(name)->setVisible(!s.AreaShow);
  // The smoothed readout and its caption show only when smoothing is on and areas are hidden.
  Label("SmoothLabel")->setVisible(!s.AreaShow && s.SmoothOn);
  Label("Label4")->setVisible(!s.AreaShow && s.SmoothOn);
  updating_ = false;
}

// ---- The computation pass --------------------------------------------------------------

void TFFTAnForm::NarisiFFT() {
  // The slots are written and the controls synced before computing, so a failed computation still
  // leaves the stored choices and the controls matching Settings.
  WriteFFTPassSlots(Settings);
  UpdateControls();
  platform::BusyCursor busy;
  try {
    spectrum_ = engine_.Compute(FFTOptionsOf(Settings));
  } catch (const std::exception& e) {
    // The previous spectrum and results stay.
    platform::CurrentPrompt().Error(e.what());
    return;
  }
  const bool linear = Settings.ScaleKind == 1;
  // The pass turns the raw spectrum into the shown values, band areas, smoothed curve and results,
  // using the signal's sample scale.
  pass_ = ComputeFFTPass(spectrum_, FFTPassInput(Settings, signal_.SampleScale));
  // Decibel values are no powers: the store keeps the last linear result.
  if (linear) FFTResults = pass_.Results;
  // The cross is erased before the new data is drawn, because its old readout no longer matches
  // the chart.
  EraseCross();
  FillSeries();
  title_->setText(Q(FFTChartTitle(FFTTimeTexts(signal_.Size.AnalysedPoints))));
  foot_->setText(Q(FFTChartFoot(signal_.Size.AnalysedPoints, Settings.WindowKind, pass_.Df)));
  chart_->yAxis->setLabel(Q(FFTLeftAxisTitle(Settings.SpectrumKind, NormalizedUnits, !linear)));
  GrafAxe();
  chart_->replot();
  // The results grid shows only when results are on and the scale is linear. In decibel scale
  // FFTResults still holds the last linear values.
  FFTStringGrid()->setVisible(Settings.ShowResults && linear);
  Slot(Common::FFT::ShowResults) = Settings.ShowResults ? 1 : 0;
  FillRatios();
  FillGrid();
  PlaceGrid();
  // The notice about undefined normalized units appears only in linear scale and after every such
  // pass.
  if (linear && !pass_.NuDefined)
    platform::CurrentPrompt().Message(platform::PromptKind::Information, NuUndefinedText);
}

void TFFTAnForm::FillSeries() {
  const QVector<double> f(pass_.F.begin(), pass_.F.end());
  const QVector<double> v(pass_.Shown.begin(), pass_.Shown.end());
  // A plot that is turned off gets empty data as well as being hidden. The cursor handler reads
  // values from pass_.Shown, not from the series.
  series1_->setData(Settings.BarPlotOn ? f : QVector<double>(),
                    Settings.BarPlotOn ? v : QVector<double>(), true);
  series2_->setData(Settings.LinePlotOn ? f : QVector<double>(),
                    Settings.LinePlotOn ? v : QVector<double>(), true);
  series1_->setVisible(Settings.BarPlotOn);
  series2_->setVisible(Settings.LinePlotOn);
  // Area data is always loaded, and AreaShow decides only whether the areas are visible.
  for (std::size_t b = 0; b < BandCount; ++b) {
    areas_[b]->setData(QVector<double>(pass_.AreaX[b].begin(), pass_.AreaX[b].end()),
                       QVector<double>(pass_.AreaY[b].begin(), pass_.AreaY[b].end()), true);
    areas_[b]->setVisible(Settings.AreaShow);
  }
  series7_->setData(QVector<double>(pass_.SmoothX.begin(), pass_.SmoothX.end()),
                    QVector<double>(pass_.SmoothY.begin(), pass_.SmoothY.end()), true);
  series7_->setVisible(Settings.SmoothOn);
}

void TFFTAnForm::FillRatios() {
  // The ratios come from FFTResults, the last linear result, together with the mean RR. The log
  // flag lets the texts reflect decibel scale.
  const TFFTRatioTexts t = FFTRatioTexts(FFTResults, MeanRR(), Settings.ScaleKind == 2);
  Label("LabelLFHF")->setText(Q(t.LFHF));
  Label("Label18")->setText(Q(t.LFShare));
  Label("Label17")->setText(Q(t.HFShare));
  Label("LabelCCVHF")->setText(Q(t.CCVHF));
  Label("LabelCCVLF")->setText(Q(t.CCVLF));
  panel10_->setVisible(t.CCVLFPanel);
}

void TFFTAnForm::FillGrid() { grid_->Fill(FFTGridCells(FFTResults, Settings.SpectrumKind)); }

void TFFTAnForm::PlaceGrid() { grid_->Place(); }

// The x range is fixed only when the bottom axis is not automatic and XMax > XMin. For example,
// XMin 0.5 and XMax 0.5 falls back to 0..FrequencySpan, or 0..1 when the span is 0.
void TFFTAnForm::GrafAxe() {
  const bool linear = Settings.ScaleKind == 1;
  if (!FFTBottomAxisAutomatic() && Settings.XMax > Settings.XMin) {
    SetFixedAxis(chart_->xAxis, Settings.XMin, Settings.XMax);
  } else {
    chart_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    chart_->xAxis->setRange(0, spectrum_.FrequencySpan > 0 ? spectrum_.FrequencySpan : 1);
  }
  const bool nu = NormalizedUnits && linear;
  const auto [min, max] = FFTLeftAxisRange(Settings, nu);
  // A fixed y range needs linear scale, autoscale off and max > min, so decibel scale always
  // autoscales. grid_ is told which case applies.
  const bool fixed = linear && !FFTLeftAxisAutomatic(Settings.SpectrumKind, nu) && max > min;
  grid_->ValueAxisAutomatic = !fixed;
  if (fixed) {
    SetFixedAxis(chart_->yAxis, min, max);
  } else {
    chart_->yAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    double lo = 0, hi = 0;
    bool any = false;
    // Only finite values count. In linear scale the bottom is pulled down to at most 0. Values
    // 2..10 give 0..10.5, where 10.5 includes the 5% top margin. With no finite values the range
    // is 0..1.05.
    for (double y : pass_.Shown)
      if (std::isfinite(y)) {
        lo = any ? std::min(lo, y) : y;
        hi = any ? std::max(hi, y) : y;
        any = true;
      }
    if (linear) lo = std::min(lo, 0.0);
    // A flat or empty set is widened by 1. In decibels, all values at -40 give a range of
    // -40..-38.95.
    if (!any || hi <= lo) hi = lo + 1;
    chart_->yAxis->setRange(lo, hi + (hi - lo) * 0.05);
  }
  // Areas fill down to the axis: to zero in the linear scale, to the axis
  // bottom in decibels.
  const double bottom = chart_->yAxis->range().lower;
  // This must follow the y range setup, because the base line lies at the range's lower bound and
  // spans at least 0..1 Hz.
  areaBase_->setData({0.0, std::max(1.0, spectrum_.FrequencySpan)}, {bottom, bottom});
  for (QCPGraph* area : areas_) area->setChannelFillGraph(linear ? nullptr : areaBase_);
  const bool grid = SpectralGridOn && !Settings.AreaShow;
  chart_->xAxis->grid()->setVisible(grid);
  chart_->yAxis->grid()->setVisible(grid);
}

// ---- Dialogs -----------------------------------------------------------------------------

void TFFTAnForm::YAxisScaleClick() {
  // NarisiFFT runs after the dialog in every case, so the chart is redrawn with whatever Settings
  // hold afterwards.
  RunScaleDialog(SharedDialog<TYscSpectForm>(this), ExecDialog, LoadFFTScale(Settings),
                 CheckFFTScale, [this](const TFFTScaleEntry& e) { StoreFFTScale(e, Settings); });
  NarisiFFT();
}

void TFFTAnForm::AreaLimitsClick() {
  // The dialog gets Settings.NuLowLimit and the short band labels, and the pass is rerun
  // afterwards.
  RunAreaLimits(this, ExecDialog, Settings.NuLowLimit, TBandLabels::Short);
  NarisiFFT();
}

void TFFTAnForm::SeyIndex1Click() {
  // The dialog gets Settings.SmoothIndex and the smooth index slot, then the pass is rerun.
  RunIndexDialog(this, ExecDialog, TSmDlgCaller::SmoothIndex, Settings.SmoothIndex,
                 Common::FFT::SmoothIndex);
  NarisiFFT();
}

// No pass is run here. The menu check and the slot are kept in step, and the grid shows only in
// linear scale.
void TFFTAnForm::sbResClick(bool down) {
  Settings.ShowResults = down;
  Command("Results1")->setChecked(down);
  Slot(Common::FFT::ShowResults) = down ? 1 : 0;
  FFTStringGrid()->setVisible(down && Settings.ScaleKind == 1);
}

// ---- Text files ---------------------------------------------------------------------------

void TFFTAnForm::FileSaveAsItemClick() {
  // The chosen name and filter index come back together, and cancelling returns nothing.
  const auto chosen = AskTextFileName(FFTExportFilter, Common::FFT::FileType, 3);
  if (!chosen) return;
  const auto& [name, index] = *chosen;
  const bool linear = Settings.ScaleKind == 1;
  {
    platform::BusyCursor busy;
    chart_->replot();
    TFFTExportInput in;
    in.Settings = Settings;
    in.AnalysedPoints = signal_.Size.AnalysedPoints;
    in.Times = FFTTimeTexts(in.AnalysedPoints);
    in.Pass = &pass_;
    in.FrequencySpan = spectrum_.FrequencySpan;
    in.MeanRR = MeanRR();
    in.NormalizedUnits = NormalizedUnits && linear;
    std::string text;
    // Filter 1 writes the spectrum in any scale. Filters 2 and 3 write the band table only in
    // linear scale, and filter 2 passes true. In decibel scale filters 2 and 3 write no file.
    if (index == 1)
      text = FFTSpectrumFileText(in);
    else if (linear)
      text = FFTBandTableText(in, FFTResults, index == 2);
    if (index == 1 || linear) WriteTextFile(name, text);
  }
  // In decibel scale the beep and notice follow every export, including a spectrum file that was
  // written. The busy cursor scope has already ended by then.
  if (!linear) {
    auto& prompt = platform::CurrentPrompt();
    prompt.Beep();
    prompt.Message(platform::PromptKind::Information, LogScaleExportText);
  }
}

// ---- Cursor and grid ----------------------------------------------------------------------

void TFFTAnForm::EraseCross() { cross_->Erase(); }

void TFFTAnForm::ChartFFTMouseMove(const QPoint& pos) {
  QLabel* freq = Label("freqLabel");
  QLabel* value = Label("SpectrumLabel");
  QLabel* smooth = Label("SmoothLabel");
  // When the cursor cannot be placed, all three readouts are reset to "0".
  if (!MoveCrossCursor(chart_, *cross_, pos)) {
    freq->setText("0");
    value->setText("0");
    smooth->setText("0");
    return;
  }
  const double f = chart_->xAxis->pixelToCoord(pos.x());
  freq->setText(Q(FloatStr(f, 0, 3)));
  const int l = spectrum_.Length();
  double v = 0;
  int64_t b = -1;
  if (l > 0 && f <= spectrum_.FrequencySpan) {
    // Bin = trunc((f - start) * length / span). With start 0, span 0.5 Hz and 256 bins, f = 0.1
    // gives 51.2, so bin 51.
    b = Trunc((f - spectrum_.StartFrequency) * l / spectrum_.FrequencySpan);
    // The spectrum value is read only when bars or a line are shown, otherwise the readout stays
    // 0.
    if (b >= 0 && b < l && (Settings.LinePlotOn || Settings.BarPlotOn))
      v = pass_.Shown[static_cast<std::size_t>(b)];
  }
  value->setText(Q(FloatStr(v, 0, 6)));
  if (Settings.SmoothOn) {
    // The smoothed curve is indexed SmoothIndex bins behind the spectrum. Bin 51 with index 5
    // reads SmoothY[46], and anything outside the curve reads 0. With smoothing off the label
    // keeps its old text while it is hidden.
    const int64_t j = b - Settings.SmoothIndex;
    const bool inside = b >= 0 && j >= 0 && j < static_cast<int64_t>(pass_.SmoothY.size());
    smooth->setText(Q(FloatStr(inside ? pass_.SmoothY[static_cast<std::size_t>(j)] : 0, 0, 6)));
  }
}

}  // namespace belvaro
