/*
 * Shows the autoregressive spectrum of the current stretch in a window with a chart, a side panel
 * for model order, ratios and cursor readout, a result grid, menus and a tool bar. Every change to
 * a setting goes through SetChoice, which applies the change and reruns NarisiFFT. NarisiFFT
 * builds a pass with ComputeARPass from the settings and the stretch, keeps it in pass_ and
 * ARResults, and redraws the chart, axes, ratios and grid. UpdateControls copies the settings back
 * to the widgets with updating_ set, so the handlers ignore those changes. The cursor readout,
 * axes, export and print all read the last pass_.
 */
#include "analysis/spectral/qt/ARAn.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Statistics.h"
#include "analysis/spectral/qt/ARAnQR.h"
#include "analysis/spectral/qt/SpectralDialogForms.h"
#include "analysis/spectral/qt/SpectrumView.h"
#include "analysis/spectral/qt/YscSpect.h"
#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/QtStrings.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

using platform::Q;

// Chart colours, line styles and band areas come from the AR preset slots.
TFFTLook ARChartLook() {
  namespace P = Preset::AR;
  return SpectrumChartLook({.Chart = BELVARO_CHART_LOOK_SLOTS(P),
                            .Foot = P::Foot,
                            .Line = P::LinePlot,
                            .LineWide = P::WiderPlotLine,
                            .Cursor = P::Cursor,
                            BELVARO_BAND_AREA_SLOTS(P)});
}

}  // namespace

// Builds the widgets before hooking the shell, then draws the first pass after Opcija has loaded
// the settings. The spin box is hidden while that first pass runs and shown again afterwards.
TARAnForm::TARAnForm(TLauncher& launcher, QWidget* parent) : TSpectralWindow(parent) {
  setObjectName("ARAnForm");
  setWindowTitle("Autoregressive Spectrum");
  shell_ = new TAnalysisShell(this, launcher, SpectralShellOptions(AnalysisTarget::AR, 8, 6));
  view_ = NewSpectrumRow(this, "ChartAR", "ARStringGrid",
                         [this](const QPoint& pos) { ChartARMouseMove(pos); });
  series1_ = view_->AddLine("Series1");
  BuildPanel();
  BuildMenus();
  BuildToolBar();
  HookSpectralShell(
      *shell_, this, [this] { return view_->Chart(); }, &TARAnForm::NarisiFFT);

  // The mean RR of the stretch feeds the coefficients of variation.
  if (!AnalysisDone[Analysis::Statistics]) CalcAllStatistics();
  AnalysisDone[Analysis::AR] = true;
  platform::BusyCursor busy;
  spin_->hide();
  shell_->Opcija();
  shell_->NarisiTimeDiagram();
  NarisiFFT();
  spin_->show();
}

TARAnForm::~TARAnForm() = default;

// ---- Building ----------------------------------------------------------------------------

void TARAnForm::BuildToolBar() {
  // Tools that receive a pressed state change a flag and recompute through SetChoice. Scale and
  // Limits open dialogs, and Results only toggles the grid.
  QToolBar* bar = AddSpeedBarF(this);
  table_.AddTool(bar, "sbYscale", "Scale", "Axis Scale", false,
                 [this](bool) { YAxisScaleClick(); });
  table_.AddTool(bar, "sbNU", "NU", "Units - Absolute/Normalized", true,
                 [this](bool d) { SetChoice([d] { NormalizedUnits = d; }); });
  table_.AddTool(bar, "SpeedButton9", "Limits", "Area Limits", false,
                 [this](bool) { AreaLimitsClick(); });
  table_.AddTool(bar, "sbAreaPlot", "Area", "Area", true,
                 [this](bool d) { SetChoice([this, d] { Settings.AreaView = d; }); });
  table_.AddTool(bar, "sbResults", "Results", "Show Results", true,
                 [this](bool d) { sbResultsClick(d); });
}

void TARAnForm::BuildPanel() {
  auto* panel = new QFrame(centralWidget());
  panel->setObjectName("Panel3");
  panel->setFixedWidth(205);
  panel->setFrameShape(QFrame::StyledPanel);
  auto* v = new QVBoxLayout(panel);
  auto* head = new QLabel("Autoregressive", panel);
  head->setStyleSheet("font-weight: bold;");
  v->addWidget(head);
  auto* order = new QHBoxLayout;
  order->addWidget(new QLabel("Model Order:", panel));
  spin_ = new QSpinBox(panel);
  spin_->setObjectName("SpinEdit1");
  spin_->setToolTip("AR Model Order");
  spin_->setRange(1, ARMaxOrder);
  spin_->setValue(10);
  spin_->findChild<QLineEdit*>()->setReadOnly(true);  // arrows only
  order->addWidget(spin_);
  v->addLayout(order);
  // UpdateControls sets this value with updating_ true. Without the guard, each pass would start
  // another pass through SetChoice.
  connect(spin_, &QSpinBox::valueChanged, this, [this](int value) {
    if (updating_) return;
    Slot(Common::AR::ModelOrder) = value;
    SetChoice([this, value] { Settings.ModelOrder = value; });
  });

  auto* ratios = new QGroupBox("Ratios:", panel);
  AddRatioRows(new QGridLayout(ratios), 0, SpectrumRatioNames, labels_);
  v->addWidget(ratios);
  auto* cursor = new QGroupBox("Cursor Position", panel);
  auto* cg = new QGridLayout(cursor);
  cg->addWidget(new QLabel("Spec. Density", cursor), 0, 0);
  cg->addWidget(ValueLabel(cursor, "spectrumlabel", labels_), 1, 0);
  cg->addWidget(new QLabel("Frequency", cursor), 2, 0);
  cg->addWidget(ValueLabel(cursor, "freqlabel", labels_), 3, 0);
  v->addWidget(cursor);
  checkYAuto_ = new QCheckBox("Y Auto Scale", panel);
  checkYAuto_->setObjectName("CheckYAuto");
  v->addWidget(checkYAuto_);
  connect(checkYAuto_, &QCheckBox::toggled, this, [this](bool on) {
    if (updating_) return;
    // Both the absolute and the normalized Y auto flags follow the one box, and only the axes are
    // redone, not the pass.
    Slot(Common::AR::YAutomatic) = Slot(Common::AR::NuYAutomatic) = on ? 1 : 0;
    GrafAxe();
    view_->Chart()->replot();
  });
  v->addStretch();
  static_cast<QHBoxLayout*>(centralWidget()->layout())->addWidget(panel);
  // The readouts start at "0", the same text the cursor shows when it is off the chart.
  for (const char* l : {"spectrumlabel", "freqlabel"}) Label(l)->setText("0");
}

void TARAnForm::BuildMenus() {
  QMenu* graph = shell_->AddMenu("&Graph", "Graph1");
  table_.AddItem(graph, "Units1", "&Normalized Units", true,
                 [this] { SetChoice([] { NormalizedUnits = !NormalizedUnits; }); });
  table_.AddItem(graph, "YAxisScale", "&Axis Scale", false, [this] { YAxisScaleClick(); });
  table_.AddItem(graph, "Grid1", "Grid", true, [this] {
    SetChoice([] {
      SpectralGridOn = !SpectralGridOn;
      Slot(Common::Spectral::ShowGrid) = SpectralGridOn ? 1 : 0;
    });
  });
  // "Order" is a command of the menu bar itself, not a menu.
  auto* order = new QAction("Order", this);
  order->setObjectName("SeyIndex1");
  // The command is placed in the menu bar just before the shell's Options menu.
  menuBar()->insertAction(shell_->OptionsMenu()->menuAction(), order);
  commands_["SeyIndex1"] = order;
  connect(order, &QAction::triggered, this, [this] { SeyIndex1Click(); });
  QMenu* area = shell_->AddMenu("&Area", "Area1");
  table_.AddItem(area, "View2", "&Show", true,
                 [this] { SetChoice([this] { Settings.AreaView = !Settings.AreaView; }); });
  table_.AddItem(area, "Results1", "&Results", true,
                 [this] { SetChoice([this] { Settings.ShowResults = !Settings.ShowResults; }); });
  table_.AddItem(area, "AreaLimits", "&Set Limits", false, [this] { AreaLimitsClick(); });
}

// ---- Settings and controls ---------------------------------------------------------------

void TARAnForm::SetChoice(const std::function<void()>& change) {
  // Every change recomputes and redraws the whole pass, including changes that only affect the
  // display.
  change();
  NarisiFFT();
}

void TARAnForm::Opcija() {
  // Loads the settings and styling and syncs the controls, but does not recompute; callers run
  // NarisiFFT afterwards.
  Settings = ReadARSettings();
  const TFFTLook look = ARChartLook();
  view_->ApplyLook(look);
  series1_->setPen(QPen(platform::ColorToQColor(look.LineColor), look.LineWidth));
  UpdateControls();
}

void TARAnForm::UpdateControls() {
  // updating_ stays true while the widgets are set, so their signals neither write slots nor start
  // a pass.
  updating_ = true;
  Button("sbNU")->setChecked(NormalizedUnits);
  Command("Units1")->setChecked(NormalizedUnits);
  Button("sbAreaPlot")->setChecked(Settings.AreaView);
  Command("View2")->setChecked(Settings.AreaView);
  Button("sbResults")->setChecked(Settings.ShowResults);
  Command("Results1")->setChecked(Settings.ShowResults);
  Command("Grid1")->setChecked(SpectralGridOn);
  spin_->setValue(Settings.ModelOrder);
  checkYAuto_->setChecked(ARLeftAxisAutomatic(false));
  updating_ = false;
}

// ---- The computation pass -----------------------------------------------------------------

void TARAnForm::NarisiFFT() {
  // The area and results flags are stored in the shared slots before each pass.
  Slot(Common::AR::ShowArea) = Settings.AreaView ? 1 : 0;
  Slot(Common::AR::ShowResults) = Settings.ShowResults ? 1 : 0;
  UpdateControls();
  platform::BusyCursor busy;
  pass_ = ComputeARPass(ARInputOf(Settings, CurrentSpectralStretch()));
  ARResults = pass_.Results;
  // The cursor cross is erased because the curve under it is about to be replaced.
  view_->EraseCross();
  const TFFTPass& p = pass_.Pass;
  series1_->setData(QVector<double>(p.F.begin(), p.F.end()),
                    QVector<double>(p.Shown.begin(), p.Shown.end()), true);
  view_->FillAreas(p, Settings.AreaView);
  view_->Chart()->yAxis->setLabel(Q(ARLeftAxisTitle(NormalizedUnits)));
  view_->SetTitle(ARChartTitle(FFTTimeTexts(pass_.SampleCount)),
                  ARChartFoot(pass_.SampleCount, pass_.Fit.Order, p.Df));
  GrafAxe();
  view_->Chart()->replot();
  view_->Grid()->setVisible(Settings.ShowResults);
  // The ratios use the mean RR of the stretch from SummaryStats, which the constructor computes
  // when it is missing.
  ShowRatios(SpectrumRatioTexts(ARResults, SummaryStats.Mean[0]), SpectrumRatioNames, labels_);
  view_->FillGrid(ARGridCells(ARResults));
  view_->PlaceGrid();
  auto& prompt = platform::CurrentPrompt();
  // A fit message takes precedence, and the undefined-NU notice appears only when there is no fit
  // message.
  if (!pass_.Fit.Message.empty())
    prompt.Message(platform::PromptKind::Information, pass_.Fit.Message);
  else if (!p.NuDefined)
    prompt.Message(platform::PromptKind::Information, NuUndefinedText);
}

void TARAnForm::GrafAxe() {
  const TFFTPass& p = pass_.Pass;
  // The last frequency of the pass, or 0 when the pass is empty, is passed along with the stored X
  // limits.
  view_->SetXAxis(ARBottomAxisAutomatic(), Settings.XMin, Settings.XMax,
                  p.F.empty() ? 0 : p.F.back());
  const bool nu = NormalizedUnits;
  // The Y limits follow the unit mode: the NU pair for normalized units, otherwise the absolute
  // pair.
  view_->SetYAxis(ARLeftAxisAutomatic(nu), nu ? Settings.YMinNU : Settings.YMin,
                  nu ? Settings.YMaxNU : Settings.YMax, p.Shown);
  view_->ShowGridLines(SpectralGridOn);
  Command("Grid1")->setChecked(SpectralGridOn);
}

// ---- Dialogs --------------------------------------------------------------------------------

void TARAnForm::YAxisScaleClick() {
  RunScaleDialog(SharedDialog<TYScARForm>(this), ExecDialog, LoadARScale(Settings), CheckARScale,
                 [this](const TFFTScaleEntry& e) { StoreARScale(e, Settings); });
  // NarisiFFT runs after the dialog returns in every case.
  NarisiFFT();
}

void TARAnForm::AreaLimitsClick() {
  RunAreaLimits(this, ExecDialog, Settings.NuLowLimit, TBandLabels::BandNames);
  NarisiFFT();
}

void TARAnForm::SeyIndex1Click() {
  RunIndexDialog(this, ExecDialog, TSmDlgCaller::ModelOrder, Settings.ModelOrder,
                 Common::AR::ModelOrder);
  NarisiFFT();
}

void TARAnForm::sbResultsClick(bool down) {
  // Only the grid visibility changes, and no pass is run.
  Settings.ShowResults = down;
  Command("Results1")->setChecked(down);
  Slot(Common::AR::ShowResults) = down ? 1 : 0;
  view_->Grid()->setVisible(down);
}

// ---- Text files ------------------------------------------------------------------------------

void TARAnForm::FileSaveAsItemClick() {
  // Filter index 1 writes the spectrum; 2 and 3 write the band table, with its flag set only for
  // 2.
  const auto chosen = AskTextFileName(FFTExportFilter, Common::AR::FileType, 3);
  if (!chosen) return;
  const auto& [name, index] = *chosen;
  platform::BusyCursor busy;
  view_->Chart()->replot();
  TARExportInput in;
  in.Pass = &pass_;
  in.Times = FFTTimeTexts(pass_.SampleCount);
  in.MeanRR = SummaryStats.Mean[0];
  in.NormalizedUnits = NormalizedUnits;
  // The text is built from the stored pass_ and the current units; nothing is recomputed.
  const std::string text = index == 1 ? ARSpectrumFileText(in) : ARBandTableText(in, index == 2);
  WriteTextFile(name, text);
}

// ---- Cursor
// ---------------------------------------------------------------------------------------

void TARAnForm::ChartARMouseMove(const QPoint& pos) {
  QLabel* freq = Label("freqlabel");
  QLabel* value = Label("spectrumlabel");
  // Both readouts show "0" when no cross is drawn.
  if (!view_->DrawCross(pos)) {
    freq->setText("0");
    value->setText("0");
    return;
  }
  const double f = view_->FrequencyAt(pos);
  freq->setText(Q(FloatStr(f, 0, 3)));
  // Bin j lies at j / M Hz; outside the bins there is no density to show.
  const int64_t j = Trunc(std::max(1, ARResolution) * f);
  const auto& shown = pass_.Pass.Shown;
  // Index j maps to shown[j - 1]: with ARResolution 4 and 0.6 Hz, j = Trunc(2.4) = 2 selects
  // shown[1]. A j of 0 or one past the end shows "0".
  value->setText(j >= 1 && j <= static_cast<int64_t>(shown.size())
                     ? Q(FloatStr(shown[static_cast<std::size_t>(j - 1)], 0, 6))
                     : QString("0"));
}

std::unique_ptr<platform::TReportLayout> TARAnForm::PrintForm1Click() {
  // The hidden tachogram shows the analysed samples from the view's start.
  DrawAnalysedTachogram(*shell_, pass_.SampleCount);
  // The report layout is returned to the caller, which takes ownership.
  return ARAnReport(*shell_, "AR", "Autoregressive Spectrum", view_->Chart(), ARResults);
}

}  // namespace belvaro
