/*
 * Builds and runs the program's main window: menus, tool bars, the start-up panels and a logo
 * trace over an MDI client area, with every command and control registered by object name in the
 * commands_ and controls_ tables. The constructor runs start-up first, then the Build steps, then
 * edition layout, sizing, stored window placement and the input kind, in that order.
 * UpdateCommands recomputes every enabled state from fileLoaded_, commandsLocked_, paging and the
 * analysis factory table, and the show and hide methods call it whenever the file view changes.
 * Velikost lays out the client area's children on each resize of the window or the viewport.
 * Closing goes through closeEvent, which stops a Lomb run, may export and save, and stores the
 * window placement once.
 */
#include "analysis/mainwindow/qt/MainForm.h"

#include <qcustomplot.h>

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <set>
#include <tuple>

#include "analysis/core/Editions.h"
#include "analysis/core/Help.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "platform/Prompt.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/qt/NamedLookup.h"

namespace belvaro {

namespace {

// Commands that work without a loaded file.
const std::set<QString>& AlwaysAvailable() {
  // Menu headers are listed too, so their menu actions stay enabled and the menus can be opened
  // before any file is loaded; UpdateCommands still turns these off, exit aside, while commands
  // are locked.
  static const std::set<QString> names{
      "FileExitItem", "SbExit",   "HelpContents1", "FileOpenItem", "SbOpen",   "History1",
      "FileMenu1",    "Options1", "Help1",         "Plot1",        "Analyse1", "Analyse2",
      "Show",         "Paging1",  "Preferences1",  "About2",       "System1"};
  return names;
}

// Commands whose windows exist and that need a loaded file.
const std::set<QString>& ImplementedCommands() {
  // Only names here, in the launcher table or in the always set can be enabled by UpdateCommands;
  // a name in none of them, such as Results2, stays disabled.
  static const std::set<QString> names{"FileSaveAsItem",
                                       "SbSaveAs",
                                       "PrintForm1",
                                       "SbPrint",
                                       "FilePrintItem",
                                       "sbPreview",
                                       "PatientRecord1",
                                       "sbPatient",
                                       "SpeedButton1",
                                       "ChartEditor2",
                                       "PrintPreview1",
                                       "SaveAsBMP1",
                                       "CopytoClipboard1",
                                       "Zoom1",
                                       "SbZoom",
                                       "SetZoom1",
                                       "sbEdZoom",
                                       "Unzoom1",
                                       "SbUnzoom",
                                       "Activate1",
                                       "First1",
                                       "Previous1",
                                       "Next1",
                                       "Last1",
                                       "Off1",
                                       "TimeSegments1",
                                       "sbTseg",
                                       "ShowTimeSegments1",
                                       "sbShowSeg",
                                       "ShowMarkers1",
                                       "sbShowMar",
                                       "Grid1",
                                       "Yscale1",
                                       "sbYScale",
                                       "imeAxisFormat1",
                                       "cformat",
                                       "Seconds1",
                                       "HMS1",
                                       "Elapsed1",
                                       "Actual1",
                                       "ShowRR",
                                       "ShowHR",
                                       "sbRR",
                                       "sbHR",
                                       "Standard1",
                                       "Presentation2",
                                       "Custom2",
                                       "sb27",
                                       "thg",
                                       "sbTD"};
  return names;
}

// Commands and buttons that open an analysis window.
const std::map<QString, AnalysisTarget>& LauncherCommands() {
  using T = AnalysisTarget;
  // Several names share one target, as a menu command and its tool button do; each is enabled only
  // when a factory for its target is registered, so an unregistered window leaves all its names
  // disabled together.
  static const std::map<QString, AnalysisTarget> table{{"Statistics1", T::Statistics},
                                                       {"sbStatistics", T::Statistics},
                                                       {"StatGraph1", T::SegmentedStatistics},
                                                       {"sbEBars", T::SegmentedStatistics},
                                                       {"sbStat", T::SegmentedStatistics},
                                                       {"Statistics2", T::SegmentedStatistics},
                                                       {"Trend1", T::Trend},
                                                       {"SbTrend", T::Trend},
                                                       {"Histogram1", T::Histogram},
                                                       {"sbhistogram", T::Histogram},
                                                       {"Scatterogram1", T::Poincare},
                                                       {"sbScat", T::Poincare},
                                                       {"CZFAnalysis1", T::CZF},
                                                       {"sbCZF", T::CZF},
                                                       {"Lomb1", T::Lomb},
                                                       {"sbLomb", T::Lomb},
                                                       {"AR1", T::AR},
                                                       {"SbAR", T::AR},
                                                       {"FFT1", T::FFT},
                                                       {"sbFFT", T::FFT},
                                                       {"Waterfall1", T::TimeFrequency},
                                                       {"Surface1", T::TimeFrequency},
                                                       {"Contour1", T::TimeFrequency},
                                                       {"Fmax1", T::TimeFrequency},
                                                       {"Power1", T::TimeFrequency},
                                                       {"StackedPower1", T::TimeFrequency},
                                                       {"LFHF1", T::TimeFrequency},
                                                       {"Group1", T::TimeFrequency},
                                                       {"PC1", T::TimeFrequency},
                                                       {"sbWF", T::TimeFrequency},
                                                       {"sbSur", T::TimeFrequency},
                                                       {"sbCon1", T::TimeFrequency},
                                                       {"sbCon2", T::TimeFrequency},
                                                       {"sbPower", T::TimeFrequency},
                                                       {"sbArea", T::TimeFrequency},
                                                       {"sbLFHF", T::TimeFrequency},
                                                       {"sb4gr", T::TimeFrequency},
                                                       {"sbPC", T::TimeFrequency},
                                                       {"sbPC3D", T::TimeFrequency},
                                                       {"Results1", T::TimeFrequencyResults},
                                                       {"sbRes", T::TimeFrequencyResults},
                                                       {"DataEditor1", T::DataEditor},
                                                       {"sbDataEditor", T::DataEditor}};
  return table;
}

// The single-analysis commands and their function keys; the long-term
// edition takes them out of use.
struct AnalysisCommand {
  // Object name the command is registered under, the same name LauncherCommands uses.
  const char* name;
  // Menu text, with & marking the access key.
  const char* caption;
  // Qt key code that BuildMenus turns into the command's shortcut.
  int key;
};
// Read twice: BuildMenus creates the Analyse menu from it, and ApplyEditionLayout walks it again
// to replace each shortcut in the long-term edition.
const AnalysisCommand kAnalyse1[] = {
    {"Statistics1", "&Statistics", Qt::Key_F2},
    {"StatGraph1", "Se&gmented Statistics", Qt::Key_F3},
    {"Trend1", "&Trend", Qt::Key_F4},
    {"Histogram1", "&Histogram", Qt::Key_F5},
    {"Scatterogram1", "Poincare Plot", Qt::Key_F6},
    {"CZFAnalysis1", "CZF Analysis", Qt::Key_F7},
    {"Lomb1", "Lomb Periodogram", Qt::Key_F8},
    {"AR1", "Auto&regressive Spectrum", Qt::Key_F9},
    {"FFT1", "&FFT Spectrum", Qt::Key_F10},
};

}  // namespace

// Where later issues plug in their windows: one entry per analysis window.
std::map<AnalysisTarget, TMainForm::AnalysisFactory>& AnalysisFactoriesTable() {
  // A function-local static is built on its first call, so registrations made from other files'
  // static initialisers find the table ready; entries stay until RegisterAnalysisWindow removes
  // them.
  static std::map<AnalysisTarget, TMainForm::AnalysisFactory> table;
  return table;
}

TMainForm::TMainForm(const TStartupInput& input, std::unique_ptr<platform::TRegistry> registry,
                     QWidget* parent)
    : QMainWindow(parent), registry_(std::move(registry)) {
  setObjectName("MainForm");
  // The registry is lent to start-up as a plain pointer while registry_ keeps ownership, so it is
  // still there for window placement later.
  TStartupInput in = input;
  in.Registry = registry_.get();
  // Start-up runs before any widget is built; its messages wait in state_ until FinishStartup
  // shows them.
  state_ = StartProgram(in);

  mdi_ = new QMdiArea(this);
  mdi_->setObjectName("ClientArea");
  // The filter makes each viewport resize call Velikost, as the panels and charts are placed in
  // viewport coordinates.
  mdi_->viewport()->installEventFilter(this);
  setCentralWidget(mdi_);
  // The Build steps fill commands_ and controls_; every later step looks names up there, so they
  // come first.
  BuildMenus();
  BuildToolBars();
  BuildPanels();
  BuildCharts();
  BuildReadout();
  BuildDialogs();
  ConnectCommands();
  // Edition layout uses speedLT_ and label17_, and the view-mode step below uses chart1_ and the
  // read-out labels, so both run after all the Build steps.
  ApplyEditionLayout();
  // Sizes what it can now; while the viewport is still under 50 pixels, the viewport's later
  // resize repeats the layout.
  Velikost();
  LoadWindowPlacement();
  QApplication::setApplicationName(QString::fromStdString(ProgramTitle));
  // Re-applying the stored InputKind checks its menu entry and writes it back to the settings.
  VrstaVhoda(InputKind);
  setWindowTitle(QString::fromStdString(ProgramDescription));
  NarisiLogo();
  Opcija();
  // Elapsed and Actual are set from one flag, so exactly one of the two is checked.
  Command("Elapsed1")->setChecked(!ActualTimeFormat);
  Command("Actual1")->setChecked(ActualTimeFormat);
  ApplyViewModeControls();
  NapisiUvod();
  UpdateHistoryMenu();
  UpdateCommands();
  // The menu bar's own top-level actions are recorded once every menu is built, setting them apart
  // from menus added later.
  ownMenus_ = menuBar()->actions();
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The start-up messages and the file of the command line come once the
  // window stands on the screen, so a message has a window to stand over.
  if (!startupFinished_) QTimer::singleShot(0, this, &TMainForm::FinishStartup);
}

void TMainForm::FinishStartup() {
  // showEvent fires again after each hide or minimise, so several queued calls can arrive; the
  // flag lets only the first do the work.
  if (startupFinished_) return;
  startupFinished_ = true;
  // All start-up messages are joined into one warning box rather than one box each.
  if (!state_.Messages.empty())
    platform::CurrentPrompt().Message(platform::PromptKind::Warning,
                                      MessageListText(state_.Messages));

  // A file named on the command line is an RRI file whatever kind was last used.
  if (state_.HasCommandLineFile) {
    auto& prompt = platform::CurrentPrompt();
    // Three outcomes: a file that cannot be opened gets an error, one that fails the RRI check
    // gets the not-an-RRI box, and only one that passes is loaded.
    if (!FileCanBeOpened(CurrentFileName)) {
      prompt.Error("Cannot open file " + CurrentFileName);
    } else if (!LooksLikeRRIFile(CurrentFileName)) {
      ShowNotAnRRIFile();
    } else {
      // The command-line file is read as kind 1 without calling VrstaVhoda, so the checked menu
      // entry and the stored default format stay as they were.
      InputKind = 1;
      FileNalozi();
    }
  }
}

void TMainForm::RegisterAnalysisWindow(AnalysisTarget target, AnalysisFactory factory) {
  // An empty factory removes the target, which disables its launchers at the next UpdateCommands;
  // a second registration for the same target replaces the first.
  if (factory)
    AnalysisFactoriesTable()[target] = std::move(factory);
  else
    AnalysisFactoriesTable().erase(target);
}

bool TMainForm::AnalysisWindowAvailable(AnalysisTarget target) {
  // UpdateCommands asks this for each launcher name it meets.
  return AnalysisFactoriesTable().count(target) > 0;
}

TMainForm::~TMainForm() {
  // Analysis windows go with the main window; none may call back into it then.
  if (mdi_)
    for (QMdiSubWindow* sub : mdi_->findChildren<QMdiSubWindow*>()) sub->disconnect(this);
}

QAction* TMainForm::Command(const QString& name) const {
  // Lookup by object name in commands_, the table AddCommand and BuildMenus fill; HasCommand tests
  // for a name without this lookup.
  return platform::Named(commands_, name, "command");
}

QWidget* TMainForm::Control(const QString& name) const {
  // Same lookup in controls_, which holds tool buttons, read-out labels, panels and the logo chart
  // under their object names.
  return platform::Named(controls_, name, "control");
}

bool TMainForm::HasCommand(const QString& name) const {
  return platform::HasNamed(commands_, name);
}

bool TMainForm::HasControl(const QString& name) const {
  return platform::HasNamed(controls_, name);
}

QAction* TMainForm::AddCommand(QMenu* menu, const char* name, const QString& caption,
                               const QKeySequence& shortcut) {
  auto* a = menu->addAction(caption);
  a->setObjectName(name);
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  // The object name is the key in commands_, so a second command with the same name replaces the
  // first there while both stay in the menu.
  commands_[name] = a;
  return a;
}

QToolButton* TMainForm::AddButton(QToolBar* bar, const char* name, const QString& caption,
                                  const QString& hint) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  // The action that addWidget returns is kept in buttonActions_ for SetButtonVisible.
  buttonActions_[name] = bar->addWidget(b);
  // Registered in controls_ too, so UpdateCommands enables the button by the same name rules as
  // commands.
  controls_[name] = b;
  return b;
}

void TMainForm::BuildMenus() {
  auto* bar = menuBar();
  auto* file = bar->addMenu("&File");
  file->setObjectName("FileMenu1");
  // Menu headers go into commands_ by their menu action, so UpdateCommands and ApplyEditionLayout
  // can enable or hide whole menus by name.
  commands_["FileMenu1"] = file->menuAction();
  AddCommand(file, "FileOpenItem", "&Open...", QKeySequence::Open);
  historyMenu_ = file->addMenu("Recent &Files");
  historyMenu_->setObjectName("History1");
  commands_["History1"] = historyMenu_->menuAction();
  AddCommand(file, "FileSaveAsItem", "Save &As...", QKeySequence("Ctrl+S"));
  AddCommand(file, "PatientRecord1", "Patient &Record...");
  file->addSeparator();
  AddCommand(file, "PrintForm1", "&Print Report");
  AddCommand(file, "FilePrintItem", "Print Pre&view");
  AddCommand(file, "PrintPreview1", "Prin&t Slide");
  AddCommand(file, "SaveAsBMP1", "Save as &BMP File");
  AddCommand(file, "CopytoClipboard1", "&Copy to Clipboard", QKeySequence("Ctrl+C"));
  // The separator is registered as N13 so ApplyEditionLayout can hide it together with the export
  // commands.
  commands_["N13"] = file->addSeparator();
  AddCommand(file, "ExportResults1", "Export Settings");
  AddCommand(file, "ExportResults2", "Export Results", QKeySequence("Ctrl+E"));
  file->addSeparator();
  auto* exitItem = AddCommand(file, "FileExitItem", "E&xit");
  // Exit goes through FileExit, which asks before closing.
  connect(exitItem, &QAction::triggered, this, &TMainForm::FileExit);

  auto* plot = bar->addMenu("&Plot");
  commands_["Plot1"] = plot->menuAction();
  auto* show = plot->addMenu("Show");
  commands_["Show"] = show->menuAction();
  AddCommand(show, "ShowRR", "RR Intervals")->setCheckable(true);
  AddCommand(show, "ShowHR", "Heart Rate")->setCheckable(true);
  plot->addSeparator();
  AddCommand(plot, "Zoom1", "&Zoom");
  AddCommand(plot, "SetZoom1", "Set Zoom", QKeySequence("Ctrl+Z"));
  AddCommand(plot, "Unzoom1", "&Unzoom");
  auto* paging = plot->addMenu("Paging");
  commands_["Paging1"] = paging->menuAction();
  AddCommand(paging, "Activate1", "On");
  AddCommand(paging, "First1", "First");
  AddCommand(paging, "Previous1", "Previous", QKeySequence("Ctrl+L"));
  AddCommand(paging, "Next1", "Next", QKeySequence("Ctrl+R"));
  AddCommand(paging, "Last1", "Last");
  AddCommand(paging, "Off1", "Off");
  plot->addSeparator();
  AddCommand(plot, "TimeSegments1", "Set Time Segments", QKeySequence("Ctrl+T"));
  AddCommand(plot, "ShowTimeSegments1", "Show Time Segments")->setCheckable(true);
  AddCommand(plot, "ShowMarkers1", "Show Event Markers")->setCheckable(true);
  AddCommand(plot, "Grid1", "Grid")->setCheckable(true);
  AddCommand(plot, "Yscale1", "&Y Axis Scale");
  auto* axis = plot->addMenu("Time Axis");
  commands_["imeAxisFormat1"] = axis->menuAction();
  AddCommand(axis, "Seconds1", "Seconds")->setCheckable(true);
  AddCommand(axis, "HMS1", "Hours : Minutes : Seconds")->setCheckable(true);
  auto* format = plot->addMenu("Time Format");
  commands_["cformat"] = format->menuAction();
  AddCommand(format, "Elapsed1", "Elapsed Time")->setCheckable(true);
  AddCommand(format, "Actual1", "Actual Time")->setCheckable(true);
  plot->addSeparator();
  AddCommand(plot, "ChartEditor2", "Chart Editor");
  AddCommand(plot, "DataEditor1", "Data Editor", QKeySequence(Qt::Key_F11));

  auto* analyse = bar->addMenu("A&nalyse");
  commands_["Analyse1"] = analyse->menuAction();
  // Each function key comes from kAnalyse1; the long-term edition later overwrites these
  // shortcuts.
  for (const auto& c : kAnalyse1) AddCommand(analyse, c.name, c.caption, QKeySequence(c.key));

  // Long-term edition menu; ApplyEditionLayout shows either this one or Analyse1, never both.
  auto* analyseLT = bar->addMenu("Analyse");
  commands_["Analyse2"] = analyseLT->menuAction();
  AddCommand(analyseLT, "thg", "&Tachogram");
  AddCommand(analyseLT, "Statistics2", "Segmented Statistics");
  AddCommand(analyseLT, "PC1", "Poincare Analysis");
  AddCommand(analyseLT, "Waterfall1", "Waterfall");
  AddCommand(analyseLT, "Surface1", "Surface");
  AddCommand(analyseLT, "Contour1", "Contour");
  AddCommand(analyseLT, "Fmax1", "F SDmax.");
  AddCommand(analyseLT, "Power1", "Power");
  AddCommand(analyseLT, "StackedPower1", "Stacked Power");
  AddCommand(analyseLT, "LFHF1", "Spectral Results Graph");
  AddCommand(analyseLT, "Group1", "Grouped Graphs");
  AddCommand(analyseLT, "Results1", "Results");
  AddCommand(analyseLT, "Results2", "Grouped Results");

  auto* options = bar->addMenu("&Options");
  commands_["Options1"] = options->menuAction();
  auto* presets = options->addMenu("Display &Preset");
  AddCommand(presets, "Standard1", "&Standard")->setCheckable(true);
  AddCommand(presets, "Presentation2", "&Presentation")->setCheckable(true);
  AddCommand(presets, "Custom2", "&Custom")->setCheckable(true);
  auto* prefs = options->addMenu("P&references");
  commands_["Preferences1"] = prefs->menuAction();
  // UpdateCommands enables Tachogram1 only while preference set 3 is current.
  AddCommand(prefs, "Tachogram1", "&Tachogram...");
  AddCommand(prefs, "System1", "&System");
  auto* kinds = options->addMenu("&Input Format");
  auto* kindGroup = new QActionGroup(this);
  // Entries are named w0, w1 and so on but stand for kinds counted from 1: w2 selects kind 3. The
  // exclusive group keeps one of them checked.
  for (int k = 0; k < InputKindCount; ++k) {
    std::string name = "w";
    name += std::to_string(k);
    auto* a = AddCommand(kinds, name.c_str(), QString::fromStdString(InputKindMenuCaption(k + 1)));
    a->setCheckable(true);
    kindGroup->addAction(a);
    // Choosing a kind stores it at once; for kinds whose menu entry opens a file, FileOpen
    // follows.
    connect(a, &QAction::triggered, this, [this, k] {
      VrstaVhoda(k + 1);
      if (InputKindMenuOpensFile(k + 1)) FileOpen();
    });
  }

  auto* help = bar->addMenu("&Help");
  commands_["Help1"] = help->menuAction();
  connect(AddCommand(help, "HelpContents1", "Help &Contents"), &QAction::triggered, this,
          &TMainForm::HelpContents1Click);
  AddCommand(help, "About2", "&About");
}

void TMainForm::BuildToolBars() {
  speedBar_ = addToolBar("SpeedBar");
  speedBar_->setObjectName("SpeedBar");
  speedBar_->setMovable(false);
  AddButton(speedBar_, "SbOpen", "Open", "Open");
  AddButton(speedBar_, "SbSaveAs", "Save", "Save As");
  AddButton(speedBar_, "SbPrint", "Print", "Print Report");
  AddButton(speedBar_, "sbPreview", "Preview", "Print Preview");
  AddButton(speedBar_, "sbPatient", "Patient", "Patient Record");
  speedBar_->addSeparator();
  AddButton(speedBar_, "SbZoom", "Zoom", "Zoom");
  AddButton(speedBar_, "sbEdZoom", "Set Zoom", "Set Zoom");
  AddButton(speedBar_, "SbUnzoom", "Unzoom", "Unzoom");
  AddButton(speedBar_, "sbShowMar", "Markers", "Show Event Markers")->setCheckable(true);
  AddButton(speedBar_, "sbTseg", "Segments", "Set Time Segment");
  AddButton(speedBar_, "sbShowSeg", "Show Seg.", "Show Time Segments")->setCheckable(true);
  AddButton(speedBar_, "sbYScale", "Y Scale", "Set Y Axis Scale");
  AddButton(speedBar_, "sbDataEditor", "Edit", "Data Editor");
  speedBar_->addSeparator();
  // RR and HR are exclusive: checking one unchecks the other, matching ViewMode 1 or 2 in
  // ApplyViewModeControls.
  auto* rrHr = new QButtonGroup(this);
  rrHr->setExclusive(true);
  for (auto [name, caption, hint] :
       {std::tuple{"sbRR", "RR", "RR Intervals"}, std::tuple{"sbHR", "HR", "Heart Rate"}}) {
    auto* b = AddButton(speedBar_, name, caption, hint);
    b->setCheckable(true);
    rrHr->addButton(b);
  }
  AddButton(speedBar_, "sbTD", "TD", "Tachogram");
  AddButton(speedBar_, "sbStatistics", "ST", "Statistics");
  AddButton(speedBar_, "sbEBars", "SG", "Segmented");
  AddButton(speedBar_, "SbTrend", "TR", "Trend");
  AddButton(speedBar_, "sbhistogram", "HI", "Histogram");
  AddButton(speedBar_, "sbScat", "PC", "Poincare");
  AddButton(speedBar_, "sbCZF", "CZF", "CZF");
  AddButton(speedBar_, "sbLomb", "LO", "Lomb");
  AddButton(speedBar_, "SbAR", "AR", "Autoregressive");
  AddButton(speedBar_, "sbFFT", "FFT", "FFT");
  AddButton(speedBar_, "sbHRVres", "RES", "RESULTS");
  speedBar_->addSeparator();
  auto* exitButton = AddButton(speedBar_, "SbExit", "Exit", "Exit");
  connect(exitButton, &QToolButton::clicked, this, &TMainForm::FileExit);

  // The long-term group gets a row of its own.
  addToolBarBreak();
  // ApplyEditionLayout shows this bar only in the long-term edition.
  speedLT_ = addToolBar("SpeedLT");
  speedLT_->setObjectName("SpeedLT");
  speedLT_->setMovable(false);
  struct LTButton {
    const char *name, *caption, *hint;
  };
  const LTButton lt[] = {
      {"sb27", "TD", "Tachogram"},         {"sbStat", "SS", "Segmented Statistics"},
      {"sbPC", "PC", "Poincare Analysis"}, {"sbPC3D", "PC3D", "3D Poincare Analysis"},
      {"sbWF", "WF", "Waterfall Graph"},   {"sbSur", "SUR", "Surface Graph"},
      {"sbCon1", "CON", "Contour Graph"},  {"sbCon2", "CON2", "FSDmax Graph"},
      {"sbPower", "PW", "Power Graph"},    {"sbArea", "SP", "Stacked Power Graph"},
      {"sbLFHF", "LF/HF", "LF/HF Graph"},  {"sb4gr", "4G", "Grouped Graphs"},
      {"sbRes", "RES", "Results"}};
  // One button of the long-term group is down at a time.
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (const auto& b : lt) {
    auto* button = AddButton(speedLT_, b.name, b.caption, b.hint);
    button->setCheckable(true);
    group->addButton(button);
  }
  // The tachogram button is the one down at start; sbPC3D exists but starts hidden.
  SetPressed("sb27", true);
  SetButtonVisible("sbPC3D", false);
  Control("sbTD")->setFixedWidth(30);
  Control("sbFFT")->setFixedWidth(30);
  NavButtonWidth = 30;

  // The event-marker bar under the tool bar.
  addToolBarBreak();
  speedBarMar_ = addToolBar("SpeedBarMar");
  speedBarMar_->setObjectName("SpeedBarMar");
  speedBarMar_->setMovable(false);
  // The marker bar is registered by name so it can be found later; it starts hidden.
  controls_["SpeedBarMar"] = speedBarMar_;
  // Each entry is a fixed caption followed by a named value label, whose minimum widths are 70, 90
  // and 400 pixels.
  for (auto [caption, name, width] :
       {std::tuple{"Event Marker:", "Label22", 70}, std::tuple{"  Time: ", "Label24", 90},
        std::tuple{"  Text: ", "Label26", 400}}) {
    speedBarMar_->addWidget(new QLabel(caption, speedBarMar_));
    auto* l = new QLabel(speedBarMar_);
    l->setObjectName(name);
    l->setMinimumWidth(width);
    speedBarMar_->addWidget(l);
    controls_[name] = l;
  }
  AddButton(speedBarMar_, "SpeedButton1", "List", "List of Event Markers");
  speedBarMar_->hide();
}

void TMainForm::BuildPanels() {
  // Panels are children of the MDI viewport, not subwindows, so they sit over the client area and
  // Velikost places them in viewport coordinates.
  logo_ = new QCustomPlot(mdi_->viewport());
  logo_->setObjectName("Chart3");
  controls_["Chart3"] = logo_;

  uvod_ = new QFrame(mdi_->viewport());
  uvod_->setObjectName("Uvod");
  uvod_->setFrameShape(QFrame::StyledPanel);
  uvod_->setAutoFillBackground(true);
  auto* uvodLayout = new QVBoxLayout(uvod_);
  for (const char* name : {"LabelPrgName", "LabelPrg", "LabelVer", "PhysMem", "FreeRes"}) {
    auto* l = new QLabel(uvod_);
    l->setObjectName(name);
    uvodLayout->addWidget(l);
    controls_[name] = l;
  }
  // The program name label gets a bold font 8 points larger than the labels' default.
  QFont big = Control("LabelPrgName")->font();
  big.setPointSize(big.pointSize() + 8);
  big.setBold(true);
  Control("LabelPrgName")->setFont(big);
  controls_["Uvod"] = uvod_;

  uvod1_ = new QFrame(mdi_->viewport());
  uvod1_->setObjectName("Uvod1");
  uvod1_->setFrameShape(QFrame::StyledPanel);
  uvod1_->setAutoFillBackground(true);
  auto* uvod1Layout = new QVBoxLayout(uvod1_);
  for (const char* name : {"Label31", "Label32", "Label33"}) {
    auto* l = new QLabel(uvod1_);
    l->setObjectName(name);
    uvod1Layout->addWidget(l);
    controls_[name] = l;
  }
  controls_["Uvod1"] = uvod1_;

  // Velikost places this label just above the logo chart.
  auto* logoLabel = new QLabel("veltrasin", mdi_->viewport());
  logoLabel->setObjectName("LabelLogo");
  QFont logoFont = logoLabel->font();
  logoFont.setPointSize(logoFont.pointSize() + 6);
  logoFont.setItalic(true);
  logoLabel->setFont(logoFont);
  controls_["LabelLogo"] = logoLabel;
}

void TMainForm::ApplyEditionLayout() {
  const bool lt = LongTermEdition;
  // Patient record button and menu entry hide together in the small-animal edition.
  SetButtonVisible("sbPatient", !SmallAnimalEdition);
  Command("PatientRecord1")->setVisible(!SmallAnimalEdition);
  for (const char* name : {"sbStatistics", "sbEBars", "SbTrend", "sbhistogram", "sbScat", "sbCZF",
                           "sbLomb", "SbAR", "sbFFT", "sbHRVres", "sbTD"})
    SetButtonVisible(name, !lt);
  for (const char* name : {"Paging1", "Analyse1", "ExportResults1", "ExportResults2", "N13"})
    Command(name)->setVisible(!lt);
  Command("Analyse2")->setVisible(lt);
  speedLT_->setVisible(lt);
  // label17_ is shared: it reads Overlapping: in the long-term edition and Page: otherwise.
  label17_->setText(lt ? "Overlapping:" : "Page:");
  if (lt) {
    // A key code no keyboard produces takes the single-analysis shortcuts
    // out of use.
    for (const auto& c : kAnalyse1) Command(c.name)->setShortcut(QKeySequence(Qt::CTRL | 0x3E));
  }
  // The results button and the grouped results are hidden in every edition.
  SetButtonVisible("sbHRVres", false);
  Command("Results2")->setVisible(false);
}

// A tool-bar widget is shown and hidden through its tool-bar action.
void TMainForm::SetButtonVisible(const char* name, bool visible) {
  platform::Named(buttonActions_, name, "tool button")->setVisible(visible);
}

void TMainForm::ApplyViewModeControls() {
  // ViewMode 1 means RR and 2 means HR; any other value leaves both buttons unchecked and writes
  // the HR texts.
  const bool rr = ViewMode == 1;
  static_cast<QToolButton*>(Control("sbRR"))->setChecked(rr);
  static_cast<QToolButton*>(Control("sbHR"))->setChecked(ViewMode == 2);
  Command("ShowRR")->setChecked(rr);
  Command("ShowHR")->setChecked(ViewMode == 2);
  for (const char* name : {"Label11", "Label2", "Label4"})
    static_cast<QLabel*>(Control(name))->setText(rr ? "RR=" : "HR=");
  static_cast<QLabel*>(Control("Label7"))->setText(rr ? "dRR=" : "dHR=");
  // The axis label uses index 2 for HR and index 1 for every other mode, so ViewMode 0 gives the
  // same label as RR.
  const int mode = (ViewMode == 2) ? 2 : 1;
  chart1_->yAxis->setLabel(
      QString::fromStdString(ViewModeNames[mode] + " (" + ViewModeUnits[mode] + ")"));
  chart1_->xAxis->setLabel(TimeAxisHMS ? "Time (h:m:s)" : "Time (s)");
  // Markers show as checked only when asked for and the marker file was found, so a missing file
  // unchecks both the button and the menu entry.
  const bool markers = ShowMarkers && MarkerFileFound;
  static_cast<QToolButton*>(Control("sbShowMar"))->setChecked(markers);
  Command("ShowMarkers1")->setChecked(markers);
}

void TMainForm::NapisiUvod() {
  auto label = [this](const char* name) { return static_cast<QLabel*>(Control(name)); };
  label("LabelPrgName")->setText(QString::fromStdString(ProgramTitle));
  label("LabelPrg")->setText(QString::fromStdString(ProgramDescription));
  label("LabelVer")->setText(QString::fromStdString(VersionText));
  const auto memory = platform::ReadMemoryStatus();
  // totalBytes / 1024 gives kB, grouped by the system locale: 8388608 kB shows as 8,388,608 kB in
  // an English locale.
  const QString physMem = QLocale::system().toString(qlonglong(memory.totalBytes / 1024)) + " kB";
  // The used share in percent: 8 GB total with 2 GB available gives 100 − 25 = 75; a zero total
  // gives 0 instead of dividing.
  const int load =
      memory.totalBytes ? int(100 - memory.availableBytes * 100 / memory.totalBytes) : 0;
  label("PhysMem")->setText(physMem);
  label("FreeRes")->setText(QString("%1 %").arg(load));
  // A locale that groups thousands with commas writes decimals with points.
  ExportSeparator.assign(1, physMem.contains(',') ? ',' : ';');
  const QString key = QString::fromStdString(CurrentEdition().Key);
  label("Label31")->setText("This is the correct " + key +
                            " module if you use lists of R-to-R intervals.");
  label("Label32")->setText("If you have raw ECG recordings, convert them first");
  label("Label33")->setText("and start the " + key + " File Preparation (FP) module.");
  // The panels take the size of their new text before Velikost anchors them to the corner by their
  // width and height.
  uvod_->adjustSize();
  uvod1_->adjustSize();
  Velikost();
}

void TMainForm::NarisiLogo() {
  static const int beat[52] = {1,  2,   3, 3, 3, 3, 2, 1, 0, 0, 0, 0, 0, -1, -3, 0, 5, 15,
                               35, -10, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7,  8,  8, 9, 9,
                               9,  8,   8, 7, 6, 5, 3, 1, 0, 1, 2, 3, 3, 2,  1,  0};
  QVector<double> x, y;
  // The 591 points are flat at zero except x = 500 to 551, which take the 52 table entries in
  // order: x = 500 reads beat[0] and x = 551 reads beat[51].
  for (int i = 1; i <= 591; ++i) {
    x.push_back(i);
    y.push_back(i >= 500 && i <= 551 ? beat[i - 500] : 0);
  }
  auto* g = logo_->addGraph();
  g->setName("LineSeries1");
  g->setPen(QPen(Qt::red, 2));
  g->setData(x, y);
  logo_->xAxis->setVisible(false);
  logo_->yAxis->setVisible(false);
  // No margins: the report header draws the trace into a narrow band.
  logo_->axisRect()->setAutoMargins(QCP::msNone);
  logo_->axisRect()->setMargins(QMargins(0, 0, 0, 0));
  logo_->axisRect()->setMinimumSize(0, 0);
  // Fixed ranges keep the trace from being rescaled to its data.
  logo_->xAxis->setRange(0, 600);
  logo_->yAxis->setRange(-15, 40);
  logo_->setBackground(QBrush(Qt::white));
  logo_->replot();
}

void TMainForm::Velikost() {
  // These globals are set before any early return, so they follow the window even when the layout
  // below is skipped; ToolbarBottom stays 0 until the speed bar exists.
  MainFormRight = width() - 1;
  MainFormBottom = height() - 1;
  ToolbarBottom = speedBar_ ? speedBar_->height() + 1 : 0;
  if (!mdi_) return;
  const QSize area = mdi_->viewport()->size();
  // Before the window is shown the client area has no size of its own yet;
  // charts sized to nothing would be drawn into empty buffers. The client
  // area's own resize brings the layout here again.
  if (area.width() < 50 || area.height() < 50) return;
  // The read-out panel at the right, the tachogram beside it.
  const int panelWidth = panel5_ && panel5_->isVisibleTo(this) ? panel5_->sizeHint().width() : 0;
  // A hidden read-out panel counts 0 pixels wide, so the chart fills the area. With an 800 by 600
  // viewport and a panel hint of 200: panel at x 600, 200 wide; chart 600 by 600; logo at (100,
  // 100), 600 by 200.
  if (panel5_) panel5_->setGeometry(area.width() - panelWidth, 0, panelWidth, area.height());
  if (chart1_) chart1_->setGeometry(0, 0, area.width() - panelWidth, area.height());
  if (logo_)
    logo_->setGeometry(area.width() / 8, area.height() / 6, area.width() * 3 / 4,
                       area.height() / 3);
  // The logo label is aligned with the logo's left edge, 4 pixels above its top.
  QWidget* l = Control("LabelLogo");
  l->adjustSize();
  l->move(area.width() / 8, area.height() / 6 - l->height() - 4);
  // uvod_ is anchored to the bottom-right corner, and uvod1_ is stacked 20 pixels above it.
  if (uvod_) uvod_->move(area.width() - uvod_->width(), area.height() - uvod_->height());
  if (uvod1_) uvod1_->move(area.width() - uvod1_->width(), uvod_->y() - uvod1_->height() - 20);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Velikost();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // Each viewport resize re-runs Velikost, including the first real one that its size check waits
  // for.
  if (mdi_ && watched == mdi_->viewport() && event->type() == QEvent::Resize) Velikost();
  // A menu the analysis window adds or removes later reaches the bar too.
  if (watched == mergedBar_.data() && analysisSub_ &&
      (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved))
    QMetaObject::invokeMethod(
        this,
        [this, sub = analysisSub_] {
          // Merging is queued so it runs after the add or remove has finished; the captured window
          // must still be set and still be analysisSub_ then, so one closed or replaced meanwhile
          // is skipped.
          if (sub && sub == analysisSub_) MergeMenus(AnalysisSubWindow());
        },
        Qt::QueuedConnection);
  // Leaving the chart with a file loaded clears the cursor read-out; only the overlay layer is
  // replotted, the data layers stay as drawn.
  if (chart1_ && watched == chart1_ && event->type() == QEvent::Leave && fileLoaded_) {
    ClearCursorReadout();
    chart1_->layer("overlay")->replot();
  }
  // No event is consumed here; each goes on to the base class.
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::VrstaVhoda(int kind) {
  // The kind is counted from 1 and kept as uint8_t; it is written to the settings only when
  // start-up made a settings store.
  InputKind = static_cast<uint8_t>(kind);
  if (state_.Settings) state_.Settings->WriteInteger("System", "default format", InputKind);
  // Checks entry w(kind − 1) and unchecks the rest: kind 3 checks w2. Names w0 to w20 are each
  // looked up.
  for (int k = 0; k < 21; ++k) Command(QString("w%1").arg(k))->setChecked(k == kind - 1);
}

// Enabled state of every command from the program's state, re-run after
// every change.
void TMainForm::UpdateCommands() {
  const auto& always = AlwaysAvailable();
  const auto& implemented = ImplementedCommands();
  const auto& launchers = LauncherCommands();
  const bool ready = fileLoaded_ && !commandsLocked_;
  // Rules in order: always-available names follow only the lock, and exit never locks; Tachogram1
  // needs preference set 3; everything else needs a loaded, unlocked file; launchers then need a
  // registered factory, and segmented statistics also need paging off; any other name must be in
  // the implemented set.
  auto enabled = [&](const QString& name) {
    if (always.count(name)) return !commandsLocked_ || name == "FileExitItem" || name == "SbExit";
    // The tachogram page edits the Custom set only.
    if (name == "Tachogram1") return !commandsLocked_ && CurrentPreferenceSet == 3;
    if (!ready) return false;
    if (auto it = launchers.find(name); it != launchers.end()) {
      if ((name == "sbEBars" || name == "StatGraph1") && PagingActive) return false;
      return AnalysisWindowAvailable(it->second);
    }
    if (!implemented.count(name)) return false;
    // Paging commands swap: while paging is active Activate1 is off and First to Off are on, and
    // the reverse while it is not.
    if (name == "Activate1") return !PagingActive;
    if (name == "First1" || name == "Previous1" || name == "Next1" || name == "Last1" ||
        name == "Off1")
      return PagingActive;
    // Time segments also wait while LombWaitShown is set.
    if (name == "sbTseg" || name == "TimeSegments1") return !PagingActive && !LombWaitShown;
    return true;
  };
  for (auto& [name, action] : commands_) {
    // The size limit confines this skip to names of at most three characters such as w0 to w20, so
    // input kinds can be chosen even while commands are locked.
    if (name.startsWith('w') && name.size() <= 3) continue;  // input kinds stay usable
    action->setEnabled(enabled(name));
  }
  for (auto& [name, widget] : controls_)
    if (qobject_cast<QToolButton*>(widget)) widget->setEnabled(enabled(name));
  // ExportResults1 is in no name set, so the loop disabled it; here it follows ready alone.
  Command("ExportResults1")->setEnabled(ready);
  // Exporting reads the results already made; the Lomb run's lock leaves it.
  Command("ExportResults2")->setEnabled(fileLoaded_ && ExportEnabled);
  // The Y auto-scale box is enabled only while a file is loaded and commands are unlocked.
  if (checkYAuto_) checkYAuto_->setEnabled(ready);
}

void TMainForm::NerediVidneUkaze() {
  // Both flags are set before UpdateCommands reads them; the start-up panels and the logo are
  // hidden while a file is shown.
  fileLoaded_ = true;
  commandsLocked_ = false;
  speedBar_->setVisible(true);
  panel5_->show();
  chart1_->show();
  uvod_->hide();
  uvod1_->hide();
  logo_->hide();
  Control("LabelLogo")->hide();
  // The segment editor is shown only when the tachogram's ShowSegments preference slot is
  // non-zero.
  tsegEdit1_->setVisible(Slot(Common::Tachogram::ShowSegments) != 0);
  UpdateCommands();
  // Velikost runs last so the now visible read-out panel gets its width.
  Velikost();
}

void TMainForm::NerediNeVidneUkaze() {
  // Locks commands but keeps fileLoaded_: afterwards everything is disabled except exit, the input
  // kinds and Export Results, which still follows ExportEnabled; NerediVidneUkaze undoes the lock.
  commandsLocked_ = true;
  UpdateCommands();
  panel5_->hide();
  chart1_->hide();
  uvod_->hide();
  uvod1_->hide();
  tsegEdit1_->hide();
}

void TMainForm::HelpContents1Click() {
  // The help helper gets an opener that turns a local path into a file URL and passes on what
  // OpenUrl returns.
  ShowHelpContents([this](const std::string& path) {
    return OpenUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  });
}

void TMainForm::FileExit() {
  // Asked first: No leaves a Lomb run going and a Lomb result cached.
  if (platform::CurrentPrompt().Message(platform::PromptKind::Information, "Do you wish to exit?",
                                        platform::PromptButtons::YesNo) !=
      platform::PromptAnswer::Yes)
    return;
  // A Lomb run is ended first, as its Cancel does: its program must not lose
  // its files under it.
  if (StopLombRun) StopLombRun();
  DeleteLombFiles();
  // close() leads to closeEvent, which then does the export, save and placement steps.
  close();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // The flag makes any later close event accept at once, without repeating the stop, export and
  // save steps.
  if (closing_) {
    event->accept();
    return;
  }
  closing_ = true;
  if (StopLombRun) StopLombRun();
  if (panel16_) panel16_->hide();
  auto& prompt = platform::CurrentPrompt();
  // Results are exported only when export is possible and asked for on exit, and before
  // CloseProgram runs.
  if (ExportEnabled && ExportOnExit) ExportResults2Click();
  // CloseProgram may call back into FileSaveAs; each message it returns is shown as an error box.
  const auto messages = CloseProgram(state_, prompt, [this] { FileSaveAs(); });
  for (const auto& m : messages) prompt.Message(platform::PromptKind::Error, m);
  SaveWindowPlacement();
  // The event is always accepted: nothing here can cancel the close.
  event->accept();
}

void TMainForm::LoadWindowPlacement() {
  if (!registry_) return;
  // A value that is missing or not a whole number reads as no value.
  auto number = [this](const char* name) -> std::optional<int> {
    bool ok = false;
    const int v = QString::fromStdString(registry_->ReadString(name)).toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
  };
  const auto left = number("Left"), top = number("Top"), w = number("Width"), h = number("Height");
  // All four values are needed and both sides must exceed 100 pixels; otherwise the window falls
  // back to 1024 by 700, as it does for a stored width of 80.
  if (left && top && w && h && *w > 100 && *h > 100)
    setGeometry(*left, *top, *w, *h);
  else
    resize(1024, 700);
  // A missing State counts as 2, so the window opens maximised unless another number was stored.
  if (number("State").value_or(2) == 2) setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::SaveWindowPlacement() {
  if (!registry_) return;
  // normalGeometry gives the un-maximised rectangle, so a maximised window still stores the size
  // it returns to.
  const QRect g = normalGeometry();
  registry_->WriteString("Left", std::to_string(g.left()));
  registry_->WriteString("Top", std::to_string(g.top()));
  registry_->WriteString("Width", std::to_string(g.width()));
  registry_->WriteString("Height", std::to_string(g.height()));
  // State is stored as 2 when maximised and 0 otherwise, the values LoadWindowPlacement reads.
  registry_->WriteString("State", isMaximized() ? "2" : "0");
}

}  // namespace belvaro
