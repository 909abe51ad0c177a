/*
 * Shows the Lomb periodogram of the analysed stretch, which an outside program computes from a
 * beat file in this window's work folder. The constructor either writes that input and runs the
 * program, or keeps the cached run's files. RunLombProgram waits in a local event loop so the
 * interface stays alive, offers a cancel dialog after a delay, and exposes its stop through
 * StopLombRun. Options split two ways: SetChoice only redraws from the present output, while
 * RerunWith changes a program argument and reruns through IzracunajLomb. NarisiFFT reads the
 * output, computes the pass and fills the series, areas, ratios and grid, and ClearSpectrum
 * empties them when nothing valid exists. The updating_ flag keeps handlers quiet while controls
 * are set from code.
 */
#include "analysis/spectral/qt/LombAn.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QProgressDialog>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

#include "analysis/core/Launchers.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Settings.h"
#include "analysis/core/Startup.h"
#include "analysis/core/Statistics.h"
#include "analysis/spectral/qt/ARAnQR.h"
#include "analysis/spectral/qt/SpectralDialogForms.h"
#include "analysis/spectral/qt/SpectrumView.h"
#include "analysis/spectral/qt/YscSpect.h"
#include "platform/AtomicFile.h"
#include "platform/Prompt.h"
#include "platform/TextLines.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/QtStrings.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

using platform::Q;

// How long add1 runs before the window offers to stop it: a day's beats take
// a fraction of a second, a million about a second on a busy machine.
constexpr int LombCancelOfferedAfterMs = 1500;
// How often a postponed offer looks again whether it may be shown.
constexpr int LombOfferRetryMs = 200;

// The chart look takes its colours and widths from the Lomb preset slots, and Opcija applies it to
// the view and both series.
TFFTLook LombChartLook() {
  namespace P = Preset::Lomb;
  return SpectrumChartLook({.Chart = BELVARO_CHART_LOOK_SLOTS(P),
                            .Foot = P::Foot,
                            .Line = P::LinePlot,
                            .LineWide = P::WiderPlotLine,
                            .Smooth = P::Smooth,
                            .SmoothWide = P::WiderSmoothLine,
                            .Cursor = P::Cursor,
                            BELVARO_BAND_AREA_SLOTS(P)});
}

// The most the program's output is read in: a million lines of two numbers
// take about 40 MB.
constexpr std::size_t LombOutputMaxBytes = std::size_t{128} << 20;

}  // namespace

TLombAnForm::TLombAnForm(TLauncher& launcher, QWidget* parent) : TSpectralWindow(parent) {
  setObjectName("LombAnForm");
  setWindowTitle("Lomb Periodogram");
  // While this is false, IzracunajLomb ignores option controls that fire during setup; the first
  // NarisiFFT sets it.
  spectrumDrawn_ = false;
  shell_ = new TAnalysisShell(this, launcher, SpectralShellOptions(AnalysisTarget::Lomb, 12, 9));
  view_ = NewSpectrumRow(this, "ChartLO", "LOStringGrid",
                         [this](const QPoint& pos) { ChartLOMouseMove(pos); });
  series1_ = view_->AddLine("Series1");
  series9_ = view_->AddLine("Series9");
  BuildPanel();
  BuildMenus();
  BuildToolBar();
  HookSpectralShell(
      *shell_, this, [this] { return view_->Chart(); }, &TLombAnForm::NarisiFFT);

  // A fresh run needs a fresh input file. If the folder or the write fails, runFailed_ is set, so
  // NarisiFFT does not report the missing output a second time.
  if (LombRecompute) {
    SelectStretch();
    StoreLombCache();
    std::string error;
    platform::BusyCursor busy;
    // The work files have their places only once this copy's own folder is
    // made: nothing is deleted or written anywhere else.
    const bool ready = PrepareWorkFolder(&error);
    if (ready) DeleteLombFiles();
    // The path is set even when the folder is not ready, and IzracunajLomb checks that the file
    // can be opened before any rerun.
    inputPath_ = WorkFile(LombInputName);
    if (!ready || !platform::WriteOwnFileAtomically(
                      inputPath_, LombInputText(CurrentSpectralStretch()), &error)) {
      platform::CurrentPrompt().Error(error);
      runFailed_ = true;
    } else {
      RunLomb();
    }
    LombWaitShown = false;
  } else {
    inputPath_ = WorkFile(LombInputName);  // the cached run's
  }

  // The mean RR of the stretch feeds the coefficients of variation.
  if (!AnalysisDone[Analysis::Statistics]) CalcAllStatistics();
  platform::BusyCursor busy;
  shell_->Opcija();
  shell_->NarisiTimeDiagram();
  // The hidden Smoothing1 item only mirrors LombSmooth here, so its check matches the option the
  // output was made with.
  Command("Smoothing1")->setChecked(LombSmooth);
  // This draws whatever output the work folder holds, whether from the run just made or from the
  // cached one.
  NarisiFFT();
}

TLombAnForm::~TLombAnForm() = default;

// ---- Building ----------------------------------------------------------------------------

void TLombAnForm::BuildToolBar() {
  QToolBar* bar = AddSpeedBarF(this);
  table_.AddTool(bar, "sbYscale", "Scale", "Axis Scale", false,
                 [this](bool) { YAxisScaleClick(); });
  // Normalized units change both the values and the axis title, so the axis is set up again before
  // the redraw.
  table_.AddTool(bar, "sbNU", "NU", "Units - Absolute/Normalized", true, [this](bool d) {
    NormalizedUnits = d;
    GrafAxe();
    NarisiFFT();
  });
  table_.AddTool(bar, "sbLinePlot", "Line", "Line Plot", true,
                 [this](bool d) { SetChoice([this, d] { Settings.LineShown = d; }); });
  table_.AddTool(bar, "sbSmootPlot", "Smooth", "Smooth", true,
                 [this](bool d) { SetChoice([this, d] { Settings.SmoothShown = d; }); });
  spin_ = new QSpinBox(bar);
  spin_->setObjectName("SpinEdit1");
  spin_->setToolTip("Smooth Index");
  spin_->setRange(1, 100);
  spin_->setValue(10);
  // With the text read-only, the value changes only by steps of the arrows, and each step redraws.
  spin_->findChild<QLineEdit*>()->setReadOnly(true);  // arrows only
  bar->addWidget(spin_);
  connect(spin_, &QSpinBox::valueChanged, this, [this](int v) {
    // UpdateControls sets the value from Settings, and without this guard that write would echo
    // back into the slot and cause a redraw.
    if (updating_) return;
    Slot(Common::Lomb::SmoothIndex) = v;
    SetChoice([this, v] { Settings.SmoothIndex = v; });
  });
  table_.AddTool(bar, "SpeedButton9", "Limits", "Area Limits", false,
                 [this](bool) { AreaLimitsClick(); });
  table_.AddTool(bar, "sbAreaPlot", "Area", "Area", true,
                 [this](bool d) { SetChoice([this, d] { Settings.AreaShown = d; }); });
  comboCalc_ = new QComboBox(bar);
  comboCalc_->setObjectName("ComboCalc");
  comboCalc_->setToolTip("Souce for Area Calculation");
  comboCalc_->addItems({"Original", "Smoothed"});
  bar->addWidget(comboCalc_);
  connect(comboCalc_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Index 0 means Original and 1 means Smoothed, matching the Original1 and Smoothed1 menu
    // items.
    if (!updating_) SetChoice([this, i] { Settings.AreaSource = i; });
  });
  table_.AddTool(bar, "sbResults", "Results", "Show Results", true,
                 [this](bool d) { sbResultsClick(d); });
}

void TLombAnForm::BuildPanel() {
  auto* panel = new QFrame(centralWidget());
  panel->setObjectName("Panel3");
  panel->setFixedWidth(205);
  panel->setFrameShape(QFrame::StyledPanel);
  auto* v = new QVBoxLayout(panel);
  auto* kind = new QGroupBox("Periodogram:", panel);
  auto* kv = new QVBoxLayout(kind);
  auto* group = new QButtonGroup(this);
  const std::tuple<const char*, const char*, bool> kinds[] = {{"sbA", "Amplitude", false},
                                                              {"sbR", "Power", true}};
  for (const auto& [name, caption, power] : kinds) {
    // The button's own callback does nothing. Power is a program argument, so a click goes through
    // SetPower and reruns the program.
    QToolButton* b = table_.AddTool(kind, name, caption, caption, true, [](bool) {});
    b->setAutoExclusive(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group->addButton(b);
    kv->addWidget(b);
    // A plain copy of the binding for the lambda to capture.
    const bool p = power;
    connect(b, &QToolButton::clicked, this, [this, p] {
      if (!updating_) SetPower(p);
    });
  }
  v->addWidget(kind);
  auto* ratios = new QGroupBox("Ratios:", panel);
  AddRatioRows(new QGridLayout(ratios), 0, SpectrumRatioNames, labels_);
  v->addWidget(ratios);
  auto* cursor = new QGroupBox("Cursor Position", panel);
  cursor->setObjectName("Label24");
  auto* cg = new QGridLayout(cursor);
  auto caption = [this](QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    labels_[name] = l;
    return l;
  };
  cg->addWidget(caption(cursor, "Label8", "Spec. Density"), 0, 0);
  cg->addWidget(ValueLabel(cursor, "spectrumlabel", labels_), 1, 0);
  cg->addWidget(caption(cursor, "Label2", "Smoothed"), 2, 0);
  cg->addWidget(ValueLabel(cursor, "SmoothLabel", labels_), 3, 0);
  cg->addWidget(new QLabel("Frequency", cursor), 4, 0);
  cg->addWidget(ValueLabel(cursor, "freqLabel", labels_), 5, 0);
  v->addWidget(cursor);
  checkBox2_ = new QCheckBox("A.S. AutoSc.", panel);
  checkBox2_->setObjectName("CheckBox2");
  checkYAuto_ = new QCheckBox("P.S. AutoSc.", panel);
  checkYAuto_->setObjectName("CheckYAuto");
  namespace L = Common::Lomb;
  for (auto [box, slot, nuSlot] :
       {std::tuple{checkBox2_, L::AmplitudeYAutomatic, L::NuAmplitudeYAutomatic},
        std::tuple{checkYAuto_, L::PowerYAutomatic, L::NuPowerYAutomatic}}) {
    box->setToolTip("Y Axis Autoscale");
    v->addWidget(box);
    const TCommonSlot s = slot, nu = nuSlot;
    // Each autoscale box writes both the plain slot and the normalized-units slot, so the choice
    // holds in either unit mode.
    connect(box, &QCheckBox::toggled, this, [this, s, nu](bool on) {
      if (updating_) return;
      Slot(s) = on ? 1 : 0;
      Slot(nu) = on ? 1 : 0;
      GrafAxe();
      NarisiFFT();
    });
  }
  v->addStretch();
  static_cast<QHBoxLayout*>(centralWidget()->layout())->addWidget(panel);
  // The readouts start at "0", the same value ChartLOMouseMove shows when the cursor is off the
  // plot.
  for (const char* l : {"spectrumlabel", "SmoothLabel", "freqLabel"}) Label(l)->setText("0");

  // This panel is a child of the chart and stays hidden; NarediNeVidno centres it and shows it
  // while the program runs.
  panel16_ = new QLabel("Wait, processing data ...", view_->Chart());
  panel16_->setObjectName("Panel16");
  panel16_->setAlignment(Qt::AlignCenter);
  panel16_->setFixedSize(249, 41);
  panel16_->setStyleSheet("background: yellow; color: blue; font-weight: bold;");
  panel16_->hide();
}

void TLombAnForm::BuildMenus() {
  QMenu* graph = shell_->AddMenu("&Graph", "Graph1");
  table_.AddItem(graph, "Units1", "&Normalized Units", true, [this] {
    // The value is flipped rather than read from the check state. NarisiFFT then calls
    // UpdateControls, which sets the menu item and the NU button to match.
    NormalizedUnits = !NormalizedUnits;
    GrafAxe();
    NarisiFFT();
  });
  table_.AddItem(graph, "Smooth1", "Smooth", true,
                 [this] { SetChoice([this] { Settings.SmoothShown = !Settings.SmoothShown; }); });
  table_.AddItem(graph, "SetIndex1", "Set Index", false, [this] { SetIndex1Click(); });
  table_.AddItem(graph, "YAxisScale", "&Axis Scale", false, [this] { YAxisScaleClick(); });
  table_.AddItem(graph, "Grid1", "Grid", true, [this] {
    SetChoice([] {
      // The grid choice is global and stored in its slot; GrafAxe, called from NarisiFFT, shows or
      // hides the grid lines.
      SpectralGridOn = !SpectralGridOn;
      Slot(Common::Spectral::ShowGrid) = SpectralGridOn ? 1 : 0;
    });
  });
  QMenu* periodogram = shell_->AddMenu("Periodogram", "Periodogram1");
  table_.AddItem(periodogram, "Amplitude1", "Amplitude", true, [this] { SetPower(false); });
  table_.AddItem(periodogram, "Power1", "Power", true, [this] { SetPower(true); });
  // The item is hidden, but it stays in the table so Command("Smoothing1") finds it.
  table_
      .AddItem(periodogram, "Smoothing1", "Smooth", true,
               [this] {
                 RerunWith([this] {
                   LombSmooth = !LombSmooth;
                   Command("Smoothing1")->setChecked(LombSmooth);
                 });
               })
      ->setVisible(false);
  QMenu* area = shell_->AddMenu("&Area", "Area1");
  table_.AddItem(area, "View2", "&Show", true,
                 [this] { SetChoice([this] { Settings.AreaShown = !Settings.AreaShown; }); });
  QMenu* source = area->addMenu("Source");
  table_.AddItem(source, "Original1", "Original", true,
                 [this] { SetChoice([this] { Settings.AreaSource = 0; }); });
  table_.AddItem(source, "Smoothed1", "Smoothed", true,
                 [this] { SetChoice([this] { Settings.AreaSource = 1; }); });
  table_.AddItem(area, "Results1", "&Results", true,
                 [this] { SetChoice([this] { Settings.ResultsShown = !Settings.ResultsShown; }); });
  table_.AddItem(area, "AreaLimits", "&Set Limits", false, [this] { AreaLimitsClick(); });
}

// ---- Settings and controls ----------------------------------------------------------------

void TLombAnForm::SetChoice(const std::function<void()>& change) {
  // This is for choices that only change how the present output is shown, so no rerun is needed.
  change();
  NarisiFFT();
}

void TLombAnForm::SetPower(bool power) {
  RerunWith([power] { LombPower = power; });
}

void TLombAnForm::RerunWith(const std::function<void()>& option) {
  // One run at a time in the work folder: a command that reaches the window
  // while one lasts changes nothing and starts none.
  if (StopLombRun) return;
  // The option changes only when a run is going to follow, so the stored option and the output on
  // disk stay in step.
  option();
  IzracunajLomb();
}

void TLombAnForm::Opcija() {
  Settings = ReadLombSettings();
  const TFFTLook look = LombChartLook();
  view_->ApplyLook(look);
  series1_->setPen(QPen(platform::ColorToQColor(look.LineColor), look.LineWidth));
  series9_->setPen(QPen(platform::ColorToQColor(look.SmoothColor), look.SmoothWidth));
  UpdateControls();
}

void TLombAnForm::UpdateControls() {
  // Each setChecked, setValue and setCurrentIndex below can emit a signal. With updating_ set,
  // those handlers return early instead of redrawing or rerunning.
  updating_ = true;
  const TLombSettings& s = Settings;
  Button("sbA")->setChecked(!LombPower);
  Button("sbR")->setChecked(LombPower);
  Command("Amplitude1")->setChecked(!LombPower);
  Command("Power1")->setChecked(LombPower);
  Button("sbNU")->setChecked(NormalizedUnits);
  Command("Units1")->setChecked(NormalizedUnits);
  Button("sbAreaPlot")->setChecked(s.AreaShown);
  Command("View2")->setChecked(s.AreaShown);
  Button("sbLinePlot")->setChecked(s.LineShown);
  Button("sbSmootPlot")->setChecked(s.SmoothShown);
  Command("Smooth1")->setChecked(s.SmoothShown);
  comboCalc_->setCurrentIndex(s.AreaSource);
  Command("Original1")->setChecked(s.AreaSource == 0);
  Command("Smoothed1")->setChecked(s.AreaSource == 1);
  Button("sbResults")->setChecked(s.ResultsShown);
  Command("Results1")->setChecked(s.ResultsShown);
  Command("Grid1")->setChecked(SpectralGridOn);
  spin_->setValue(s.SmoothIndex);
  checkYAuto_->setChecked(Slot(Common::Lomb::PowerYAutomatic) == 1);
  checkBox2_->setChecked(Slot(Common::Lomb::AmplitudeYAutomatic) == 1);
  // The readout shows the series the areas come from, else the lines shown.
  bool line = s.LineShown, smooth = s.SmoothShown;
  // Example: with areas shown from the Smoothed source, only the smoothed readout is visible, even
  // when the line plot is also on.
  if (s.AreaShown) {
    line = s.AreaSource == 0;
    smooth = s.AreaSource == 1;
  }
  Label("spectrumlabel")->setVisible(line);
  Label("Label8")->setEnabled(line);
  Label("SmoothLabel")->setVisible(smooth);
  Label("Label2")->setEnabled(smooth);
  updating_ = false;
}

// ---- The outside program --------------------------------------------------------------------

bool TLombAnForm::RunLomb() {
  // Until this run has given a periodogram, the Lomb analysis is not done.
  AnalysisDone[Analysis::Lomb] = false;
  runFailed_ = !RunLombProgram();
  // Nothing of an earlier run may pass for this one's result.
  if (runFailed_) DiscardLombOutput();
  return !runFailed_;
}

bool TLombAnForm::RunLombProgram() {
  auto& prompt = platform::CurrentPrompt();
  // A stretch the program cannot take is refused before any process starts.
  if (const std::string refused = LombNonPositiveText(CurrentSpectralStretch()); !refused.empty()) {
    prompt.Error(refused);
    return false;
  }
  const QString program = Q(LombProgramFile());
  QStringList arguments;
  for (const std::string& a : LombArguments(LombPower, LombSmooth, inputPath_)) arguments << Q(a);
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(Q(WorkFolder()));
  // Ended: the program has finished, or could not be started at all. Qt may
  // report either before the wait begins, so the wait looks at this first.
  bool ended = false;
  QEventLoop wait;
  connect(&process, &QProcess::finished, &wait, [&] {
    ended = true;
    wait.quit();
  });
  connect(&process, &QProcess::errorOccurred, &wait, [&](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;  // a crash ends in finished too
    ended = true;
    wait.quit();
  });
  // A run that takes longer than a moment (a day's beats take a fraction of
  // a second) offers to stop it: whatever holds the program up, the user is
  // never left waiting without a way out. The offer waits for the answer to
  // a question asked meanwhile (Exit's, say): over it, it would block the
  // question until the run ends.
  std::unique_ptr<QProgressDialog> progress;
  // A user's stop also ends in an abnormal exit. This flag makes that case return quietly instead
  // of reporting a crash.
  bool cancelled = false;
  auto cancel = [&] {
    cancelled = true;
    process.kill();
  };
  QTimer offer;
  offer.setSingleShot(true);
  // If a modal dialog is open, the offer is postponed and looked at again every LombOfferRetryMs.
  connect(&offer, &QTimer::timeout, this, [&] {
    if (ended || cancelled) return;
    if (QApplication::activeModalWidget()) {
      offer.start(LombOfferRetryMs);
      return;
    }
    // The range 0 to 0 makes a busy indicator. The parent is the active window while this form is
    // not yet shown, which happens during construction.
    progress = std::make_unique<QProgressDialog>(
        "The Lomb program is computing the periodogram ...", "Cancel", 0, 0,
        isVisible() ? this : QApplication::activeWindow());
    progress->setObjectName("LombProgress");
    progress->setWindowTitle("Lomb Periodogram");
    progress->setWindowModality(Qt::WindowModal);
    // With auto reset and auto close off, the dialog stays until progress.reset() below, whatever
    // happens to the process.
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    connect(progress.get(), &QProgressDialog::canceled, &process, cancel);
    progress->show();
  });
  // Should a run start while another waits, a stop ends that one too; once
  // over, the stop is the other's again.
  const struct TRunStop {
    std::function<void()> outer;
    ~TRunStop() { StopLombRun = outer; }
  } runStop{StopLombRun};
  // Example: run A is waiting and run B starts in its event loop. Stopping kills and reaps B, then
  // calls A's stop, so both end.
  StopLombRun = [&, outer = runStop.outer] {
    offer.stop();  // not offered later
    if (progress) progress->hide();
    cancel();
    process.waitForFinished(-1);
    if (outer) outer();
  };
  process.start();
  // The interface stays alive while the program runs; the commands that
  // could start another run are disabled by the caller.
  if (!ended && !process.waitForFinished(0)) {
    offer.start(LombCancelOfferedAfterMs);
    if (!ended) wait.exec();
  }
  offer.stop();
  // A killed process may still be shutting down, so it is reaped before its status is read and the
  // QProcess is destroyed.
  if (process.state() != QProcess::NotRunning) process.waitForFinished(-1);
  progress.reset();  // the offer gone
  // The checks run in order: a user's cancel first (no message), then a failure to start, then an
  // abnormal end, then the exit code and error text.
  if (cancelled) return false;
  if (process.error() == QProcess::FailedToStart) {
    prompt.Error("The Lomb program \"" + program.toStdString() + "\" cannot be started.");
    return false;
  }
  if (process.exitStatus() != QProcess::NormalExit) {
    prompt.Error("The Lomb program stopped before it finished.");
    return false;
  }
  // An empty result means the program succeeded; otherwise it is the message to show.
  const auto text = LombExitText(process.exitCode(), process.readAllStandardError().toStdString());
  if (text) prompt.Error(*text);
  return !text;
}

void TLombAnForm::IzracunajLomb() {
  // An option control fired while the window is being set up.
  if (!spectrumDrawn_) return;
  bool ran = false;
  {
    platform::BusyCursor busy;
    // Menus, toolbars and the power and autoscale controls are disabled before the run, so nothing
    // can start another one during the wait.
    NarediNeVidno();
    if (!FileCanBeOpened(inputPath_))
      platform::CurrentPrompt().Error("The beat file \"" +
                                      (inputPath_.empty() ? LombInputName : inputPath_) +
                                      "\" cannot be read.");
    else
      ran = RunLomb();
  }
  // On success, NarisiFFT re-enables the controls through NarediVidno.
  if (!ran) {
    // A failed run leaves no output: nothing of the old periodogram stays.
    NarediVidno();
    ClearSpectrum();
    return;
  }
  GrafAxe();
  NarisiFFT();
}

void TLombAnForm::NarediNeVidno() {
  for (QAction* a : menuBar()->actions()) a->setEnabled(false);
  for (QToolBar* bar : findChildren<QToolBar*>()) bar->setEnabled(false);
  for (QWidget* w :
       std::initializer_list<QWidget*>{Button("sbA"), Button("sbR"), checkBox2_, checkYAuto_})
    w->setEnabled(false);
  // The panel is centred over the chart. Example: on an 800 by 400 chart it goes to 276, 180.
  panel16_->move(view_->Chart()->width() / 2 - panel16_->width() / 2,
                 view_->Chart()->height() / 2 - panel16_->height() / 2);
  panel16_->show();
  panel16_->raise();
}

void TLombAnForm::NarediVidno() {
  for (QAction* a : menuBar()->actions()) a->setEnabled(true);
  for (QToolBar* bar : findChildren<QToolBar*>()) bar->setEnabled(true);
  for (QWidget* w :
       std::initializer_list<QWidget*>{Button("sbA"), Button("sbR"), checkBox2_, checkYAuto_})
    w->setEnabled(true);
  // After a cancelled or failed rerun, the exclusive Amplitude and Power checks are brought back
  // in line with LombPower.
  updating_ = true;
  Command("Amplitude1")->setChecked(!LombPower);
  Button("sbA")->setChecked(!LombPower);
  Command("Power1")->setChecked(LombPower);
  Button("sbR")->setChecked(LombPower);
  updating_ = false;
  panel16_->hide();
}

// ---- Reading and the computation pass ---------------------------------------------------------

void TLombAnForm::ClearSpectrum() {
  // With valid_ false, saving refuses, the report shows no values, and sbResultsClick keeps the
  // grid hidden.
  valid_ = false;
  // No periodogram: nothing of an earlier one is shown, stored or exported.
  AnalysisDone[Analysis::Lomb] = false;
  LombResults = TSpectrumResults{};
  ShowRatios(TFFTRatioTexts{}, SpectrumRatioNames, labels_);
  pass_ = TLombPass{};
  series1_->data()->clear();
  series9_->data()->clear();
  // An empty pass with areas off removes every band area.
  view_->FillAreas(pass_.Pass, false);
  view_->SetTitle("", "");
  // The empty chart still names what was asked for (a failed rerun as Power).
  view_->Chart()->yAxis->setLabel(Q(LombLeftAxisTitle(LombPower, NormalizedUnits)));
  view_->Grid()->hide();
  // With an empty pass, GrafAxe takes the top frequency from the stretch itself.
  GrafAxe();
  view_->Chart()->replot();
}

void TLombAnForm::NarisiFFT() {
  // From the first call on, option changes may rerun the program.
  spectrumDrawn_ = true;
  platform::BusyCursor busy;
  const std::string output = WorkFile(LombOutputName);
  std::string text, error;
  TLombRead read;
  // A read stops at LombOutputMaxBytes, which is 128 MiB.
  if (!platform::ReadOwnFile(output, LombOutputMaxBytes, text, error))
    read.Error = "The Lomb periodogram \"" + output + "\" cannot be read.";
  else
    read = ParseLombOutput(text, LombValueScale(LombPower, SmallAnimalEdition));
  NarediVidno();
  if (!read.Error.empty()) {
    // What cannot be read is no periodogram, now or at the next launch.
    DiscardLombOutput();
    ClearSpectrum();
    // A run that failed has said why, and leaves no output to read.
    if (!runFailed_) platform::CurrentPrompt().Error(read.Error);
    return;
  }
  pass_ =
      ComputeLombPass(read, LombPassInputOf(Settings, LombMeanNyquist(CurrentSpectralStretch())));
  valid_ = true;
  LombResults = pass_.Results;
  AnalysisDone[Analysis::Lomb] = true;

  // Settings are stored only after a valid pass, next to the output they were drawn with.
  WriteLombViewSlots(Settings);
  Slot(LombShowResultsSlot) = Settings.ResultsShown ? 1 : 0;
  UpdateControls();
  // The old cursor and its readouts belong to the previous pass.
  view_->EraseCross();
  const TFFTPass& p = pass_.Pass;
  // The last argument tells QCustomPlot the keys are already sorted, so it skips sorting them.
  series1_->setData(QVector<double>(p.F.begin(), p.F.end()),
                    QVector<double>(p.Shown.begin(), p.Shown.end()), true);
  series9_->setData(QVector<double>(p.SmoothX.begin(), p.SmoothX.end()),
                    QVector<double>(p.SmoothY.begin(), p.SmoothY.end()), true);
  series1_->setVisible(Settings.LineShown);
  series9_->setVisible(Settings.SmoothShown);
  view_->FillAreas(p, Settings.AreaShown);
  view_->Chart()->yAxis->setLabel(Q(LombLeftAxisTitle(LombPower, NormalizedUnits)));
  view_->SetTitle(LombChartTitle(SpectrumTimeTexts(WindowEnd - WindowStart)),
                  LombChartFoot(pass_.Spectrum.Length(), pass_.Spectrum.Df()));
  // The axes are set after the pass, because they use its last frequency and its shown values.
  GrafAxe();
  view_->Chart()->replot();
  view_->Grid()->setVisible(Settings.ResultsShown);
  view_->PlaceGrid();
  ShowRatios(SpectrumRatioTexts(LombResults, SummaryStats.Mean[0]), SpectrumRatioNames, labels_);
  view_->FillGrid(LombGridCells(LombResults, LombPower, LombBandNotes(pass_)));
  // The grid is placed again after filling, since new cell contents can change its size.
  view_->PlaceGrid();
  if (!p.NuDefined)
    platform::CurrentPrompt().Message(platform::PromptKind::Information, NuUndefinedText);
}

void TLombAnForm::GrafAxe() {
  const TFFTPass& p = pass_.Pass;
  // Without a periodogram the automatic axis spans what a run on the
  // stretch reaches, as it would with one.
  const double top =
      p.F.empty() ? LombTopFrequency(LombMeanNyquist(CurrentSpectralStretch())) : p.F.back();
  view_->SetXAxis(LombBottomAxisAutomatic(), Settings.FreqMin, Settings.FreqMax, top);
  const auto [min, max] = LombLeftAxisRange(Settings, LombPower, NormalizedUnits);
  view_->SetYAxis(LombLeftAxisAutomatic(LombPower, NormalizedUnits), min, max, p.Shown);
  view_->ShowGridLines(SpectralGridOn);
  Command("Grid1")->setChecked(SpectralGridOn);
}

// ---- Dialogs ----------------------------------------------------------------------------------

void TLombAnForm::YAxisScaleClick() {
  // The entries are checked by CheckLombScale and stored into Settings, and then the axis and
  // chart are redrawn.
  RunScaleDialog(SharedDialog<TYscLOSpectForm>(this), ExecDialog, LoadLombScale(Settings),
                 CheckLombScale, [this](const TFFTScaleEntry& e) { StoreLombScale(e, Settings); });
  GrafAxe();
  NarisiFFT();
}

void TLombAnForm::AreaLimitsClick() {
  // New band limits only change the areas computed from the present output, so a redraw is enough
  // and no rerun is needed.
  RunAreaLimits(this, ExecDialog, Settings.NuLowLimit, TBandLabels::BandNames);
  NarisiFFT();
}

void TLombAnForm::SetIndex1Click() {
  RunIndexDialog(this, ExecDialog, TSmDlgCaller::SmoothIndex, Settings.SmoothIndex,
                 Common::Lomb::SmoothIndex);
  NarisiFFT();
}

void TLombAnForm::sbResultsClick(bool down) {
  Settings.ResultsShown = down;
  Command("Results1")->setChecked(down);
  Slot(LombShowResultsSlot) = down ? 1 : 0;
  // Without a valid pass, the grid stays hidden even when the button is down.
  view_->Grid()->setVisible(down && valid_);
}

// ---- Text files and report ----------------------------------------------------------------------

void TLombAnForm::FileSaveAsItemClick() {
  if (!valid_) {
    platform::CurrentPrompt().Message(platform::PromptKind::Warning, LombNothingToSaveText);
    return;
  }
  const auto chosen = AskTextFileName(LombExportFilter, LombFileTypeSlot, 3);
  if (!chosen) return;
  const auto& [name, index] = *chosen;
  platform::BusyCursor busy;
  view_->Chart()->replot();
  TLombExportInput in;
  in.Pass = &pass_;
  in.Times = SpectrumTimeTexts(WindowEnd - WindowStart);
  in.Power = LombPower;
  in.NormalizedUnits = NormalizedUnits;
  in.MeanRR = SummaryStats.Mean[0];
  // Type 1 writes the spectrum file; types 2 and 3 write the band table, with a flag set only for
  // type 2.
  WriteTextFile(name, index == 1 ? LombSpectrumFileText(in) : LombBandTableText(in, index == 2));
}

std::unique_ptr<platform::TReportLayout> TLombAnForm::PrintForm1Click() {
  // The report tachogram is the whole view the main tachogram last drew.
  // The autoregressive window's form, under the Lomb window's own name.
  // Without a periodogram the report, as the window and the results export,
  // shows no value.
  if (!valid_)
    return ARAnReport(*shell_, "Lomb Periodogram", "Lomb Periodogram", view_->Chart(),
                      std::nullopt);
  return ARAnReport(*shell_, "Lomb Periodogram", "Lomb Periodogram", view_->Chart(), LombResults,
                    LombBandNotes(pass_));
}

// ---- Cursor -------------------------------------------------------------------------------------

void TLombAnForm::ChartLOMouseMove(const QPoint& pos) {
  QLabel* freq = Label("freqLabel");
  QLabel* value = Label("spectrumlabel");
  QLabel* smooth = Label("SmoothLabel");
  // Off the plot, the frequency and value readouts go back to "0".
  if (!view_->DrawCross(pos)) {
    freq->setText("0");
    value->setText("0");
    return;
  }
  const double f = view_->FrequencyAt(pos);
  freq->setText(Q(FloatStr(f, 0, 3)));
  const TFFTPass& p = pass_.Pass;
  const double res = pass_.Spectrum.Df();
  // With no pass, the resolution is 0, so only the frequency is shown.
  if (!(res > 0)) return;
  // Example: with a resolution of 0.25 and f = 5.0, the cursor is at bin 20.
  const int64_t k = Trunc(f / res);
  if (k < 1) return;
  const TLombSettings& s = Settings;
  const bool fromLine = s.AreaShown ? s.AreaSource == 0 : s.LineShown;
  const bool fromSmooth = s.AreaShown ? s.AreaSource == 1 : s.SmoothShown;
  // Positions beyond a series' points have no value to show.
  const int64_t j = Trunc(f / res - s.SmoothIndex - 1);
  if (k < static_cast<int64_t>(p.Shown.size()))
    value->setText(Q(FloatStr(fromLine ? p.Shown[static_cast<std::size_t>(k)] : 0, 0, 6)));
  if (fromSmooth && j >= 0 && j < static_cast<int64_t>(p.SmoothY.size()))
    smooth->setText(Q(FloatStr(p.SmoothY[static_cast<std::size_t>(j)], 0, 6)));
}

}  // namespace belvaro
