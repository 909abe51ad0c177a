/*
 * Runs the program's main window. The constructor sets the hooks that start programs, open
 * documents and run dialogs, then FormCreate loads settings and presets, builds menus, tool bar,
 * charts and side panels, and holds start-up messages back until the window is on screen. Commands
 * and controls are kept in name maps that SetEnabled, SetChecked and the other helpers search by
 * object name. ApplyPresetToCharts styles the charts from a preset table, Velikost lays them out
 * for viewLayout_, and saving, launching an analysis program and closing all pass through
 * SeriesToSave and SaveRRI.
 */
#include "prep/core/qt/MainForm.h"

#include <qcustomplot.h>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/ProgramDocument.h"
#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/ExForm.h"
#include "platform/qt/NamedLookup.h"
#include "platform/qt/QtColors.h"
#include "prep/core/InputKinds.h"
#include "prep/core/Preferences.h"
#include "prep/core/RRIOutput.h"
#include "prep/core/Repository.h"
#include "prep/core/Settings.h"
#include "prep/core/Startup.h"
#include "prep/core/qt/DesktopForm.h"
#include "prep/core/qt/SmallDialogs.h"

namespace prep {

namespace {

// Every message and question in this file goes through the prompt P() returns.
platform::Prompt& P() { return platform::CurrentPrompt(); }

// Turns a colour stored as a 32-bit value in a preset table into a QColor.
QColor C(std::int32_t value) { return platform::ColorToQColor(static_cast<std::uint32_t>(value)); }

// The chart background: a plain panel colour or the preset's gradient.
QBrush PanelBrush(const QColor& end, const QColor& start, bool gradient, int direction) {
  // Without a gradient the panel colour fills the chart. Direction 4 is a radial gradient from the
  // centre; any other direction is clamped to 0..6 and picks a line between two points of the
  // chart box, ObjectMode making the points relative to it. Direction 2 runs from (0,0) to (1,0),
  // left to right with the start colour on the left; direction 9 is clamped to 6 and runs from
  // bottom-left to top-right.
  if (!gradient) return QBrush(end);
  if (direction == 4) {
    QRadialGradient g(0.5, 0.5, 0.7);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, start);
    g.setColorAt(1, end);
    return QBrush(g);
  }
  static const QPointF from[7] = {{0, 0}, {0, 1}, {0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 1}};
  static const QPointF to[7] = {{0, 1}, {0, 0}, {1, 0}, {0, 0}, {1, 1}, {1, 1}, {1, 0}};
  const int d = std::clamp(direction, 0, 6);
  QLinearGradient g(from[d], to[d]);
  g.setCoordinateMode(QGradient::ObjectMode);
  g.setColorAt(0, start);
  g.setColorAt(1, end);
  return QBrush(g);
}

// Colours and flags for one chart, filled from a preset table in ApplyPresetToCharts.
struct ChartStyle {
  QColor panel, back, grid, axis, gradientStart;
  bool noBack = false, gradient = false, gridVisible = false;
  int direction = 0;
};

// The panel brush fills the whole chart; with noBack the axis rect gets no brush, so the panel
// shows behind the plot. Both axes take the same grid and axis colours.
void StyleChart(QCustomPlot* chart, const ChartStyle& s) {
  chart->setBackground(PanelBrush(s.panel, s.gradientStart, s.gradient, s.direction));
  chart->axisRect()->setBackground(s.noBack ? QBrush(Qt::NoBrush) : QBrush(s.back));
  for (QCPAxis* a : {chart->xAxis, chart->yAxis}) {
    a->grid()->setPen(QPen(s.grid, 0, Qt::DotLine));
    a->grid()->setVisible(s.gridVisible);
    a->setTickLabelColor(s.axis);
    a->setLabelColor(s.axis);
    a->setBasePen(QPen(s.axis));
    a->setTickPen(QPen(s.axis));
    a->setSubTickPen(QPen(s.axis));
  }
}

}  // namespace

// The map is a function-level static, so it exists whenever a handler is registered, whatever
// order files start in. Registering a kind again replaces its handler.
std::map<int, TMainForm::FormatOpenHandler>& TMainForm::Handlers() {
  static std::map<int, FormatOpenHandler> handlers;
  return handlers;
}

void TMainForm::RegisterFormatOpenHandler(int kind, FormatOpenHandler handler) {
  Handlers()[kind] = std::move(handler);
}

bool TMainForm::FormatOpenHandlerRegistered(int kind) { return Handlers().count(kind) > 0; }

// The four hooks get their Qt behaviour before FormCreate runs: programs start detached with each
// argument passed on its own, documents open through the desktop's handler, and dialogs run
// modally and return their result. Launch, Help and the dialogs in this file go through these
// members.
TMainForm::TMainForm(const TTessinaStartup& input, QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainForm");
  StartProgram = [](const std::string& program, const std::vector<std::string>& args) {
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), list);
  };
  OpenDocument = [](const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  };
  // The example box lists files under WorkFolder/ECGsamples and the help path beside the program;
  // a file counts as present when FileCanBeOpened says so.
  ShowExMessage = [this](bool isPlaceholder, const std::string& formatText, const std::string& note,
                         const shared::TExampleFiles& examples) {
    platform::TExForm box(this);
    box.HelpMissingText = HelpNotInstalledMessage();
    box.Fill(shared::ExMessageLines(isPlaceholder, formatText, note, examples, EditionCode,
                                    (std::filesystem::path(WorkFolder) / "ECGsamples").string(),
                                    HelpDocumentPath(executableFolder_),
                                    [](const std::string& path) { return FileCanBeOpened(path); }));
    ExecDialog(box);
  };
  ExecDialog = [](QDialog& d) { return d.exec(); };
  FormCreate(input);
}

TMainForm::~TMainForm() = default;

// Command, ToolBarPlace and Control search the maps AddCommand, AddButton and BuildPanels fill;
// the last argument names the kind of thing searched for.
QAction* TMainForm::Command(const QString& name) const {
  return platform::Named(commands_, name, "command");
}

QAction* TMainForm::ToolBarPlace(const QString& name) const {
  return platform::Named(toolbarActions_, name, "tool bar place");
}

QWidget* TMainForm::Control(const QString& name) const {
  return platform::Named(controls_, name, "control");
}

bool TMainForm::HasCommand(const QString& name) const {
  return platform::HasNamed(commands_, name);
}

bool TMainForm::HasControl(const QString& name) const {
  return platform::HasNamed(controls_, name);
}

// A name can be both a command and a control: a tool button made without a command, such as
// "SbEDI", is in both maps, and both are set.
void TMainForm::SetEnabled(const char* name, bool enabled) {
  const bool command = HasCommand(name), control = HasControl(name);
  // A misspelt name would leave its command as it was without anyone noticing.
  if (!command && !control) platform::ThrowNotNamed("command or control", name);
  if (command) Command(name)->setEnabled(enabled);
  if (control) Control(name)->setEnabled(enabled);
}

// Only commands can be checked; tool buttons follow their command through the connection AddButton
// makes.
void TMainForm::SetChecked(const char* name, bool checked) { Command(name)->setChecked(checked); }

// The action is kept in commands_ under its object name; a name used twice keeps only the later
// action. An empty shortcut leaves the action without one.
QAction* TMainForm::AddCommand(QMenu* menu, const char* name, const QString& caption,
                               const QKeySequence& shortcut) {
  auto* a = menu->addAction(caption);
  a->setObjectName(name);
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  commands_[name] = a;
  return a;
}

// With `command`, the new tool button runs it, copies its enabled, checkable and checked state on
// each change, and is stored only as a control; the command is returned. Without one, a new action
// owned by the window becomes the button's default action and is also stored as a command, so
// callers connect to the returned action. toolbarActions_ keeps the action addWidget returns, the
// one ApplyEditionControls hides to take the button off the tool bar.
QAction* TMainForm::AddButton(const char* name, const QString& caption, const QString& hint,
                              QAction* command) {
  QAction* a = command;
  if (!a) {
    a = new QAction(caption, this);
    a->setObjectName(name);
  }
  auto* b = new QToolButton(speedBar_);
  if (command) {
    // A button that runs a menu command keeps its own caption; it follows
    // the command's enabled and checked state.
    connect(b, &QToolButton::clicked, command, &QAction::trigger);
    connect(command, &QAction::changed, b, [b, command] {
      b->setEnabled(command->isEnabled());
      b->setCheckable(command->isCheckable());
      b->setChecked(command->isChecked());
    });
    // The changed signal reports only later changes, so the current enabled state is copied once
    // here.
    b->setEnabled(command->isEnabled());
  } else {
    b->setDefaultAction(a);
  }
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  toolbarActions_[name] = speedBar_->addWidget(b);
  controls_[name] = b;
  if (!command) commands_[name] = a;
  return a;
}

// ---- Start-up ----

void TMainForm::FormCreate(const TTessinaStartup& input) {
  // The order counts: settings and presets are read before any widget exists, all widgets are
  // built before Opcija styles them, and the commands that need a file are disabled last.
  SetEdition(input.Edition);
  executableFolder_ = input.ExecutableFolder;
  openRegistryKey_ = input.OpenRegistryKey;
  registry_.makerKeyExists = static_cast<bool>(openRegistryKey_);
  // Each registry key is opened once through openRegistryKey_ and its store cached in
  // registryStores_; later calls for the same key get the same store. makerKeyExists is false when
  // no opener was given, and the window placement is then neither read nor written.
  registry_.open = [this](const std::string& key) -> platform::TRegistry& {
    auto& store = registryStores_[key];
    if (!store) store = openRegistryKey_(key);
    return *store;
  };
  EnsureRRWindowState(registry_);
  VersionText = VersionTextOf(input.FileVersion);
  std::string programDir;
  ReadInstallInfo(registry_, programDir);
  WorkFolder = input.HeldWorkFolder;
  platform::SetSharedWorkFolder(WorkFolder);
  GetAnalysisProgramDir(registry_, AnalysisProgramFolder);
  GetLongTermAnalysisProgramDir(registry_, LongTermAnalysisProgramFolder);
  GetNodraProgramDir(registry_, NodraProgramFolder);
  std::vector<std::string> messages = input.Messages;
  // saidBefore counts the caller's messages, so the start box can tell later whether reading
  // settings added any. The custom preset file is loaded with 3 and the standard one with 1, the
  // numbers ActivePreset uses for them; each non-empty result is a message.
  const std::size_t saidBefore = messages.size();
  for (auto m : {LoadSettingsTable(CustomPresetFileName(SmallAnimalEdition), 3),
                 LoadSettingsTable(StandardPresetFileName(SmallAnimalEdition), 1)})
    if (!m.empty()) messages.push_back(m);
  setWindowTitle(QString::fromStdString(EditionCaption()));
  if (auto m = LoadSystemSettings(settingsIni_); !m.empty()) messages.push_back(m);
  ChooseActiveDetector();

  BuildMenus();
  CheckInputKindItem();
  BuildToolBar();
  BuildCharts();
  BuildPanels();
  BuildEditingControls();
  ApplyEditionControls();
  // The three dialogs are made once and kept; the preferences dialog's preview draws on this
  // window's charts through ApplyPresetToCharts.
  yscDlg_ = new TYscDlgForm(this);
  dialg_ = new TDialgForm(this);
  desktop_ =
      new TDesktopForm(this, [this](const PresetTable& t, std::int32_t border, std::int32_t area) {
        ApplyPresetToCharts(t, border, area);
      });
  Opcija();

  SetEnabled("About1", true);
  NapisiUvod();
  viewLayout_ = 0;
  SetTimeAxes();
  chart1_->yAxis->setLabel("RR Interval (ms)");
  chart3_->yAxis->setLabel("RR Interval (ms)");
  for (const char* b : {"SbEDI", "sbDedi", "sbPVC", "sbHRT"}) SetEnabled(b, false);
  for (const char* c :
       {"FileSaveItem", "FileSaveAsItem", "FileSaveECGItem", "SpeedButton1", "SpeedButton4",
        "SpeedButton5", "Analiza1",       "Analiza2",        "Analiza3",     "YScale1",
        "Grid1",        "Grid2",          "ECGWindow1",      "ECGWindow2",   "BitBtn1",
        "BitBtn2",      "BitBtn3",        "BitBtn4",         "SbZoom",       "SbUnzoom",
        "Standard1",    "Custom2"})
    SetEnabled(c, false);
  Velikost();
  RestoreWindowPlacement();

  // An EDF path on the command line is opened once the window is up.
  if (!input.Arguments.empty()) {
    // The arguments are joined into one path; only an EDF path sets InputFormat to 4 and has
    // FormActivate open it. Other arguments stay in commandLineFile_ and are not opened here.
    commandLineFile_ = JoinCommandLine(input.Arguments);
    if (IsCommandLineEDF(commandLineFile_)) {
      InputFormat = 4;
      openFromCommandLine_ = true;
    }
  }
  // One box for the whole start, once the window stands on the screen, so
  // that it has a window to stand over; the settings' messages are warnings.
  startBoxKind_ = input.MessagesKind;
  // With Information from the caller and one message added by the settings, the kind becomes
  // Warning; any other kind from the caller stays as it is.
  if (messages.size() > saidBefore && startBoxKind_ == platform::PromptKind::Information)
    startBoxKind_ = platform::PromptKind::Warning;
  if (!messages.empty()) startBox_ = platform::MessageListText(messages);
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The window reaches the screen only after this event: a reader or open
  // dialog started from the command line comes up once it stands there.
  QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
}

void TMainForm::FormActivate() {
  // std::exchange empties startBox_ before the box opens, so the messages are shown only once.
  if (!startBox_.empty()) P().Message(startBoxKind_, std::exchange(startBox_, {}));
  if (openFromCommandLine_) Open1Click();
}

// Each object name given to AddCommand is the key SetEnabled, SetChecked and Command use later.
// The input-format submenu has one checkable item for each InputKindRows row, 1 to InputKindCount,
// whose row number goes to WClick. The repository items and the ECG text item get no handler here
// and start disabled.
void TMainForm::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  connect(AddCommand(file, "Open1", "Open"), &QAction::triggered, this, [this] { Open1Click(); });
  QMenu* kinds = file->addMenu("Default Input Format");
  kinds->setObjectName("DefaultInputFormat1");
  for (int row = 1; row <= InputKindCount; ++row) {
    const TInputKind& k = InputKindRows()[static_cast<std::size_t>(row - 1)];
    QAction* a = AddCommand(kinds, std::string(k.menuName).c_str(),
                            QString::fromStdString(InputKindMenuCaption(row)));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, row] { WClick(row); });
  }
  connect(AddCommand(file, "FileSaveItem", "&Save RR File", QKeySequence("Ctrl+S")),
          &QAction::triggered, this, [this] { FileSave(); });
  connect(AddCommand(file, "FileSaveAsItem", "Save RR File &As..."), &QAction::triggered, this,
          [this] { FileSaveAs(); });
  AddCommand(file, "FileSaveECGItem", "Save &ECG As TXT File ");
  file->addSeparator();
  connect(AddCommand(file, "FileExitItem", "E&xit", QKeySequence("Ctrl+X")), &QAction::triggered,
          this, [this] { FileExit(); });

  QMenu* repository = menuBar()->addMenu("Repository");
  AddCommand(repository, "Open2", "Open", QKeySequence("Ctrl+F1"));
  AddCommand(repository, "Save1", "Save", QKeySequence("Ctrl+F2"));
  AddCommand(repository, "Clear1", "Clear");
  for (const char* c : {"Open2", "Save1", "Clear1", "FileSaveECGItem"}) SetEnabled(c, false);

  QMenu* rri = menuBar()->addMenu("RRI Graph");
  connect(AddCommand(rri, "YScale1", "Y Axis Scale"), &QAction::triggered, this,
          [this] { Yscale1Click(); });
  AddCommand(rri, "ShowMarkers1", "Show Event Markers")->setCheckable(true);
  QMenu* format = rri->addMenu("Time Format");
  format->setObjectName("ime1");
  // Submenus are stored by their menu action, so SetEnabled and ApplyEditionControls can handle
  // them like any command.
  commands_["ime1"] = format->menuAction();
  auto* elapsed = AddCommand(format, "Elapsed1", "Elapsed");
  auto* actual = AddCommand(format, "Actual1", "Actual");
  QMenu* axis = rri->addMenu("Time Axis");
  auto* seconds = AddCommand(axis, "Seconds1", "Seconds");
  auto* hms = AddCommand(axis, "HMS1", "Hours : Minutes : Seconds");
  for (QAction* a : {elapsed, actual, seconds, hms}) a->setCheckable(true);
  connect(elapsed, &QAction::triggered, this, [this] { Elapsed1Click(); });
  connect(actual, &QAction::triggered, this, [this] { Actual1Click(); });
  connect(seconds, &QAction::triggered, this, [this] { Seconds1Click(); });
  connect(hms, &QAction::triggered, this, [this] { HMS1Click(); });
  auto* grid1 = AddCommand(rri, "Grid1", "Grid");
  grid1->setCheckable(true);
  connect(grid1, &QAction::triggered, this, [this] { Grid1Click(); });

  QMenu* ecg = menuBar()->addMenu("ECG Graph");
  auto* grid2 = AddCommand(ecg, "Grid2", "Grid");
  grid2->setCheckable(true);
  connect(grid2, &QAction::triggered, this, [this] { Grid2Click(); });
  connect(AddCommand(ecg, "ECGWindow1", "ECG Window (Editor)"), &QAction::triggered, this,
          [this] { ECGWindow1Click(); });
  connect(AddCommand(ecg, "ECGWindow2", "ECG Window (Viewer)"), &QAction::triggered, this,
          [this] { ECGWindow2Click(); });

  QMenu* hrt = menuBar()->addMenu("HRT");
  hrt->setObjectName("HRT1");
  commands_["HRT1"] = hrt->menuAction();

  QMenu* options = menuBar()->addMenu("Options");
  auto* standard = AddCommand(options, "Standard1", "Standard");
  auto* custom = AddCommand(options, "Custom2", "&Custom");
  standard->setCheckable(true);
  custom->setCheckable(true);
  connect(standard, &QAction::triggered, this, [this] { Standard1Click(); });
  connect(custom, &QAction::triggered, this, [this] { Custom2Click(); });
  connect(AddCommand(options, "Preferences1", "&Preferences", QKeySequence(Qt::Key_F9)),
          &QAction::triggered, this, [this] { Preferences1Click(); });

  QMenu* analysis = menuBar()->addMenu("Analysis");
  connect(AddCommand(analysis, "Analiza1", "Korv Analysis"), &QAction::triggered, this,
          [this] { SpeedButton1Click(); });
  connect(AddCommand(analysis, "Analiza2", "Long-Term HRV Anaysis"), &QAction::triggered, this,
          [this] { SpeedButton4Click(); });
  connect(AddCommand(analysis, "Analiza3", "Nodra"), &QAction::triggered, this,
          [this] { SpeedButton5Click(); });

  QMenu* help = menuBar()->addMenu("Help");
  connect(AddCommand(help, "HelpContents1", "Help Contents", QKeySequence(Qt::Key_F1)),
          &QAction::triggered, this, [this] { HelpContents1Click(); });
  connect(AddCommand(help, "About1", "About"), &QAction::triggered, this,
          [this] { About2Click(); });
}

// Runs after BuildMenus, whose commands several buttons mirror. Buttons made without a command
// (Edit, View, PVC, HRT, Print, Print Preview, Zoom, Unzoom) get their own action, stored as a
// command of the same name.
void TMainForm::BuildToolBar() {
  speedBar_ = addToolBar("SpeedBar");
  speedBar_->setObjectName("SpeedBar");
  speedBar_->setMovable(false);
  AddButton("SbOpen", "Open", "Open Source File", Command("Open1"));
  AddButton("SbSave", "Save", "Save RRI File", Command("FileSaveItem"));
  AddButton("SbSaveAs", "Save As", "Save RRI File As", Command("FileSaveAsItem"));
  speedBar_->addSeparator();
  connect(AddButton("SbEDI", "Edit", "RR Interval Editor"), &QAction::triggered, this,
          [this] { EDIClick(); });
  connect(AddButton("sbDedi", "View", "ECG Viewer"), &QAction::triggered, this,
          [this] { DediClick(); });
  for (const char* b : {"SbEDI", "sbDedi"}) Command(b)->setCheckable(true);
  AddButton("sbPVC", "PVC", "Single Premature Ventricular Contraction");
  AddButton("sbHRT", "HRT", "HRT Results");
  AddButton("SbPrint", "Print", "Print");
  AddButton("sbPreview", "Print Preview", "Print Preview");
  SetEnabled("SbPrint", false);
  SetEnabled("sbPreview", false);
  speedBar_->addSeparator();
  connect(AddButton("SbZoom", "Zoom", "Zoom"), &QAction::triggered, this,
          [this] { SbZoomClick(); });
  connect(AddButton("SbUnzoom", "Unzoom", "Unzoom"), &QAction::triggered, this,
          [this] { Unzoom1Click(); });
  AddButton("sbShowMar", "Markers", "Show Event Markers", Command("ShowMarkers1"));
  speedBar_->addSeparator();
  AddButton("SpeedButton1", "Korv", "Korv Analysis", Command("Analiza1"));
  AddButton("SpeedButton4", "LT-Korv", "LT-Korv Analysis", Command("Analiza2"));
  AddButton("SpeedButton5", "Nodra", "Nodra", Command("Analiza3"));
  speedBar_->addSeparator();
  AddButton("SbExit", "Exit", "Exit", Command("FileExitItem"));
}

// show hides a tool button through its tool bar place, since a widget added to a QToolBar is shown
// and hidden through that action, and anything else through its command. The HRT edition shows the
// PVC, HRT and print buttons and the HRT menu and hides the three launch buttons; other editions
// do the opposite. caption renames a command and a button of the same name, and with `hint` the
// button's tool tip too. The small-animal captions win over the 'a' and 'b' ones when both would
// apply.
void TMainForm::ApplyEditionControls() {
  const bool hrt = HeartRateTurbulenceEdition;
  auto show = [this](const char* name, bool visible) {
    if (platform::HasNamed(toolbarActions_, name))
      ToolBarPlace(name)->setVisible(visible);
    else
      Command(name)->setVisible(visible);
  };
  for (const char* n : {"sbPVC", "sbHRT", "SbPrint", "sbPreview", "HRT1"}) show(n, hrt);
  for (const char* n : {"SpeedButton1", "SpeedButton4", "SpeedButton5"}) show(n, !hrt);
  auto caption = [this](const char* name, const QString& text, bool hint) {
    if (HasCommand(name)) Command(name)->setText(text);
    if (auto* b = HasControl(name) ? qobject_cast<QToolButton*>(Control(name)) : nullptr) {
      b->setText(text);
      if (hint) b->setToolTip(text);
    }
  };
  if (SmallAnimalEdition) {
    caption("Analiza1", "SA-Korv Analysis", false);
    caption("Analiza2", "SA-LTKorv Analysis", false);
    show("Analiza3", false);
    show("SpeedButton5", false);
    caption("SpeedButton1", "SA-Korv", true);
    caption("SpeedButton4", "SA-LTKorv", true);
  } else if (EditionCode == 'a' || EditionCode == 'b') {
    caption("Analiza1", "Korv Analysis", false);
    caption("Analiza2", "LT-Korv Analysis", false);
    show("Analiza3", false);
    show("SpeedButton5", false);
    caption("SpeedButton1", "Korv", true);
    caption("SpeedButton4", "LT-Korv", true);
  }
}

// Every label, button and memo that other methods reach by name is stored in controls_; the plain
// captions are not. The panels are children of client_, placed by Velikost rather than by a
// layout; the progress bar sits in the status bar and starts hidden, as do the filtering notice
// and the marker bar.
void TMainForm::BuildPanels() {
  auto label = [this](QWidget* parent, const char* name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    controls_[name] = l;
    return l;
  };
  panel5_ = new QFrame(client_);
  panel5_->setObjectName("Panel5");
  panel5_->setFrameShape(QFrame::StyledPanel);
  panel5_->setFixedWidth(150);
  controls_["Panel5"] = panel5_;
  auto* v = new QVBoxLayout(panel5_);
  v->setContentsMargins(4, 4, 4, 4);
  v->addWidget(new QLabel("Time:", panel5_));
  v->addWidget(label(panel5_, "tempT", "0"));
  v->addWidget(new QLabel("Cursor:", panel5_));
  v->addWidget(label(panel5_, "Marker1Time", "0"));
  v->addWidget(new QLabel("ECG centre:", panel5_));
  v->addWidget(label(panel5_, "Marker2Time", "0"));
  v->addWidget(new QLabel("Event marker:", panel5_));
  v->addWidget(label(panel5_, "Label22"));
  v->addWidget(label(panel5_, "Label24"));
  v->addWidget(label(panel5_, "Label26"));
  auto button = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, panel5_);
    b->setObjectName(name);
    controls_[name] = b;
    return b;
  };
  auto* zoom = button("BitBtn1", "Zoom");
  auto* unzoom = button("BitBtn2", "Unzoom");
  auto* back = button("BitBtn3", "<<");
  auto* forward = button("BitBtn4", ">>");
  connect(zoom, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(unzoom, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(back, &QPushButton::clicked, this, [this] { PageBack(); });
  connect(forward, &QPushButton::clicked, this, [this] { PageForward(); });
  auto* row1 = new QHBoxLayout;
  row1->addWidget(zoom);
  row1->addWidget(unzoom);
  auto* row2 = new QHBoxLayout;
  row2->addWidget(back);
  row2->addWidget(forward);
  v->addLayout(row1);
  v->addLayout(row2);
  auto memo = [this](const char* name, const QString& text) {
    auto* m = new QPlainTextEdit(text, panel5_);
    m->setObjectName(name);
    m->setReadOnly(true);
    controls_[name] = m;
    return m;
  };
  v->addWidget(memo("Memo1",
                    "RR Interval Editor\n\nRight-click the RR chart to move the cursor; the "
                    "ECG below is centred on it.\n\nDrag a rectangle on the RR chart to "
                    "zoom.\n\n<< and >> page through the ECG."));
  v->addWidget(memo("Memo2",
                    "ECG Viewer\n\nRight-click the RR chart to move the cursor; the red "
                    "points show the RR intervals of the ECG window.\n\n<< and >> page "
                    "through the ECG."));
  v->addStretch();

  panel8_ = new QFrame(client_);
  panel8_->setObjectName("Panel8");
  panel8_->setFixedWidth(150);
  controls_["Panel8"] = panel8_;
  auto* p8 = new QVBoxLayout(panel8_);
  // The four navigation buttons start disabled; Velikost enables them only while the PVC command
  // is checked.
  for (auto [name, text] : {std::pair{"Firstbt", "First"}, std::pair{"Prevbt", "Previous"},
                            std::pair{"Nextbt", "Next"}, std::pair{"Lastbt", "Last"}}) {
    auto* b = new QPushButton(text, panel8_);
    b->setObjectName(name);
    b->setEnabled(false);
    controls_[name] = b;
    p8->addWidget(b);
  }
  p8->addStretch();

  uvod_ = new QFrame(client_);
  uvod_->setObjectName("Uvod");
  uvod_->setFrameShape(QFrame::StyledPanel);
  controls_["Uvod"] = uvod_;
  auto* u = new QVBoxLayout(uvod_);
  QLabel* name = label(uvod_, "UvodName");
  QFont big = name->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 2);
  name->setFont(big);
  u->addWidget(name);
  u->addWidget(label(uvod_, "UvodVersion"));
  u->addWidget(label(uvod_, "UvodMemory"));
  u->addWidget(label(uvod_, "UvodLoad"));
  uvod1_ = new QFrame(client_);
  uvod1_->setObjectName("Uvod1");
  controls_["Uvod1"] = uvod1_;
  auto* u1 = new QVBoxLayout(uvod1_);
  u1->addWidget(label(uvod1_, "Label31"));
  u1->addWidget(label(uvod1_, "Label33"));

  panel7_ = new QLabel("Wait, filtering data ...", client_);
  panel7_->setObjectName("Panel7");
  panel7_->setStyleSheet("QLabel { color: blue; background: yellow; padding: 4px; }");
  panel7_->hide();
  controls_["Panel7"] = panel7_;
  progress_ = new QProgressBar(this);
  progress_->setObjectName("ProgressBar1");
  progress_->setRange(0, 100);
  progress_->setMaximumWidth(250);
  progress_->hide();
  statusBar()->addPermanentWidget(progress_);
  auto* marker = new QFrame(client_);
  marker->setObjectName("SpeedBarMar");
  marker->hide();
  controls_["SpeedBarMar"] = marker;
}

// Fills the start panels. The cast holds because each name was made by label() in BuildPanels. The
// memory size uses the locale's group separator for its digits.
void TMainForm::NapisiUvod() {
  auto set = [this](const char* name, const std::string& text) {
    static_cast<QLabel*>(Control(name))->setText(QString::fromStdString(text));
  };
  const auto memory = platform::ReadMemoryStatus();
  set("UvodName", EditionProgramName());
  set("UvodVersion", VersionText);
  set("UvodMemory", "Physical memory available: " +
                        PhysicalMemoryKB(memory, QLocale().groupSeparator().toStdString()));
  set("UvodLoad", "Memory in Use: " + MemoryLoadText(memory));
  set("Label31", StartPanelLine1());
  set("Label33", StartPanelLine2());
  // Sizes follow the new texts before the panels are shown; Velikost places them at the bottom
  // right.
  uvod_->adjustSize();
  uvod1_->adjustSize();
  uvod_->show();
  uvod1_->show();
}

// ---- Display preferences ----

void TMainForm::ApplyPresetToCharts(const PresetTable& t, std::int32_t zoomBorder,
                                    std::int32_t zoomArea) {
  // Reads fixed slots of the preset table: one style for the RR charts chart1_ and chart3_, one
  // for the ECG chart chart2_, then the series, cross-hair and beat-mark pens. A flag slot counts
  // as on only when it holds exactly 1. The grid flags also check the Grid1 and Grid2 commands, so
  // the menus follow the preset.
  ChartStyle rr;
  rr.panel = C(t[2]);
  rr.back = C(t[3]);
  rr.grid = C(t[4]);
  rr.axis = C(t[5]);
  rr.noBack = t[10] == 1;
  rr.gradient = t[11] == 1;
  rr.gridVisible = t[12] == 1;
  rr.direction = t[46];
  rr.gradientStart = C(t[48]);
  StyleChart(chart1_, rr);
  StyleChart(chart3_, rr);
  rrGrid_ = rr.gridVisible;
  SetChecked("Grid1", rrGrid_);
  series1_->setPen(QPen(C(t[1]), 1));
  series5_->setPen(QPen(C(t[1]), 1));
  series3_->setPen(QPen(C(t[6]), 1));
  // This series stays black at width 2 whatever the preset.
  series7_->setPen(QPen(Qt::black, 2));
  series4_->setPen(QPen(C(t[18]), 1));
  crosshair_->setPen(QPen(C(t[9]), 1));
  crosshair2_->setPen(QPen(C(t[80]), 1));
  ChartStyle ecg;
  ecg.noBack = t[73] == 1;
  ecg.gridVisible = t[74] == 1;
  ecg.gradient = t[76] == 1;
  ecg.grid = C(t[81]);
  ecg.axis = C(t[82]);
  ecg.back = C(t[83]);
  ecg.panel = C(t[84]);
  ecg.gradientStart = C(t[87]);
  ecg.direction = t[96];
  StyleChart(chart2_, ecg);
  ecgGrid_ = ecg.gridVisible;
  SetChecked("Grid2", ecgGrid_);
  ecg_->setPen(QPen(C(t[78]), 1));
  series6_->setPen(QPen(C(t[14]), 1));
  for (QCPItemLine* m : beatMarks_) m->setPen(QPen(C(t[79]), 2));
  // Colours the text of a named side-panel label, skipping names that are not controls.
  auto field = [this](const char* name, std::int32_t colour) {
    if (HasControl(name)) {
      QWidget* w = Control(name);
      QPalette p = w->palette();
      p.setColor(QPalette::WindowText, C(colour));
      w->setPalette(p);
    }
  };
  field("Marker1Time", t[7]);
  field("tempT", t[9]);
  field("Marker2Time", t[80]);
  // The zoom colours go only to the RR chart's selection rectangle, the one dragged to zoom.
  chart1_->selectionRect()->setPen(QPen(C(zoomBorder), 2));
  chart1_->selectionRect()->setBrush(QBrush(C(zoomArea)));
  for (QCustomPlot* c : {chart1_, chart2_, chart3_}) c->replot();
}

// Re-applies the active preset and fills empty folders: the listed SystemFolders entries and each
// format section's empty source directory become WorkFolder/ECGsamples, and an empty
// SystemFolders[1] becomes WorkFolder/RRIsamples. ActivePreset is clamped to 1..PresetTableCount
// before it picks a table, so 0 uses table 1. Each call also hides chart3_ and resets both zoom
// factors to 200 and 140, so changing the preset or the preferences resets them too.
void TMainForm::Opcija() {
  SetChecked("Standard1", ActivePreset == 1);
  SetChecked("Custom2", ActivePreset == 3);
  const std::string ecgSamples = (std::filesystem::path(WorkFolder) / "ECGsamples").string();
  for (int i : {0, 6, 7, 8, 9, 10, 11, 12, 13, 14})
    if (SystemFolders[static_cast<std::size_t>(i)].empty())
      SystemFolders[static_cast<std::size_t>(i)] = ecgSamples;
  for (int s = 0; s < FormatSectionCount; ++s) {
    const auto section = static_cast<FormatSection>(s);
    for (const auto& k : FormatSectionKeys(section))
      if (k.key == "source directory" && Format(section).SourceDirectory.empty())
        Format(section).SourceDirectory = ecgSamples;
  }
  if (SystemFolders[1].empty())
    SystemFolders[1] = (std::filesystem::path(WorkFolder) / "RRIsamples").string();
  RefreshFolderCopies();

  const auto p = static_cast<std::size_t>(std::clamp(ActivePreset, 1, PresetTableCount));
  PresetTable& t = PresetTables[p];
  // The reference makes this set slot 20 in the stored table itself, not in a copy.
  t[20] = 1;
  ApplyPresetToCharts(t, ZoomBorderColors[p], ZoomAreaColors[p]);
  ApplyRRYAxis();
  chart3_->hide();
  editorZoomFactor_ = 200;
  viewerZoomFactor_ = 140;
  SetTimeAxes();
  SetChecked("Seconds1", !TimeAxisHMS);
  SetChecked("HMS1", TimeAxisHMS);
  SetChecked("Elapsed1", !TimeOfDayAxis);
  SetChecked("Actual1", TimeOfDayAxis);
  SetChecked("ShowMarkers1", ShowMarkers);
  SetEnabled("ECGWindow1", !CurrentRRFile.empty());
  SetEnabled("ECGWindow2", !CurrentRRFile.empty());
}

// The choice is kept three ways: ActivePreset, SystemFolders[2] as text and the ini key "screen",
// written at once. Custom2Click does the same with 3.
void TMainForm::Standard1Click() {
  ActivePreset = 1;
  SystemFolders[2] = std::string("1");
  settingsIni_.WriteString("General", "screen", "1");
  Opcija();
}

void TMainForm::Custom2Click() {
  ActivePreset = 3;
  SystemFolders[2] = std::string("3");
  settingsIni_.WriteString("General", "screen", "3");
  Opcija();
}

// The dialog starts from the current values; only on OK are its values applied, written to the ini
// file and the charts restyled by Opcija.
void TMainForm::Preferences1Click() {
  desktop_->Fill(CurrentPreferenceValues());
  if (ExecDialog(*desktop_) != QDialog::Accepted) return;
  ApplyPreferenceValues(desktop_->Values());
  WritePreferenceKeys(settingsIni_);
  Opcija();
  chart1_->replot();
}

// ---- Layout ----

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Velikost();
}

// Places the charts and panels by hand inside client_ for viewLayout_: 0 is the start screen with
// no charts or side panels, 1 the RR chart over the ECG chart, 2 three rows with chart4_ and
// panel8_ at the bottom, 3 the RR chart over chart5_ and panel8_. A 24-pixel marker bar tops any
// layout but 0 when markers are shown and present. With h = 700 and the bar, half is 338: chart1_
// starts at 24 and chart2_ at 361, overlapping it by one pixel.
void TMainForm::Velikost() {
  // Nothing is placed while client_ is not made yet.
  if (!client_) return;
  const int w = client_->width(), h = client_->height();
  QWidget* marker = Control("SpeedBarMar");
  const bool markerBar = ShowMarkers && Markers.MarkersPresent && viewLayout_ != 0;
  const int m = markerBar ? 24 : 0;
  marker->setVisible(markerBar);
  if (markerBar) marker->setGeometry(1, 0, w - panel5_->width() - 2, 24);
  for (QCustomPlot* c : {chart1_, chart2_, chart3_, chart4_, chart5_}) {
    c->yAxis->setPadding(5);
  }
  const int chartW = w - panel5_->width() - 2;
  const int half = (h - m) / 2;
  switch (viewLayout_) {
    case 0:
      for (QWidget* c : {static_cast<QWidget*>(chart1_), static_cast<QWidget*>(chart2_),
                         static_cast<QWidget*>(chart4_), static_cast<QWidget*>(chart5_),
                         static_cast<QWidget*>(panel5_), static_cast<QWidget*>(panel8_)})
        c->hide();
      break;
    case 1:
      chart1_->setGeometry(1, m, chartW, half);
      chart2_->setGeometry(1, m + half - 1, chartW, half);
      chart1_->show();
      chart2_->show();
      for (QWidget* c : {static_cast<QWidget*>(chart3_), static_cast<QWidget*>(chart4_),
                         static_cast<QWidget*>(chart5_), static_cast<QWidget*>(panel8_)})
        c->hide();
      panel5_->show();
      break;
    case 2:
    case 3: {
      // In layout 2 with h = 700 and m = 24, third is 225: chart1_ starts at 25, chart2_ at 249
      // and chart4_ at 474 with the remaining 226 rows.
      const int third = (h - m) / 3;
      chart1_->setGeometry(1, m + 1, chartW, viewLayout_ == 2 ? third : half);
      if (viewLayout_ == 2) {
        chart2_->setGeometry(1, m + third, chartW, third);
        chart2_->show();
        chart4_->setGeometry(1, m + 2 * third, w - panel8_->width() - 2, h - m - 2 * third);
        chart4_->show();
        chart5_->hide();
        panel8_->setGeometry(chart4_->width() + 2, chart4_->y(), panel8_->width(),
                             chart4_->height());
      } else {
        chart2_->hide();
        chart4_->hide();
        chart5_->setGeometry(1, m + half + 1, w - panel8_->width() - 2, h - m - half - 1);
        chart5_->show();
        panel8_->setGeometry(chart5_->width() + 2, chart5_->y(), panel8_->width(),
                             chart5_->height());
      }
      // The navigation buttons beside chart4_ or chart5_ work only while the PVC button is
      // checked.
      const bool pvc = Command("sbPVC")->isChecked();
      for (const char* b : {"Firstbt", "Prevbt", "Nextbt", "Lastbt"}) SetEnabled(b, pvc);
      chart1_->show();
      chart3_->hide();
      panel8_->show();
      panel5_->show();
      break;
    }
    default:
      break;
  }
  // Beside the premature-beat and turbulence charts Panel8 takes the lower part.
  const int panel5Bottom = viewLayout_ >= 2 ? panel8_->y() - 2 : h;
  // Panel5 stands at the right edge, from below the marker bar down to panel5Bottom.
  if (panel5_->isVisible())
    panel5_->setGeometry(w - panel5_->width(), m, panel5_->width(), panel5Bottom - m);
  uvod_->adjustSize();
  uvod1_->adjustSize();
  // The start panels sit at the bottom right, Uvod1 20 pixels above Uvod.
  uvod_->move(w - uvod_->width() - 4, h - uvod_->height() - 4);
  uvod1_->move(w - uvod1_->width() - 4, uvod_->y() - uvod1_->height() - 20);
  // While shown, chart3_ covers the whole client area, with the filtering notice in its
  // bottom-right corner.
  if (chart3_->isVisible()) {
    chart3_->setGeometry(0, 0, w, h);
    panel7_->adjustSize();
    panel7_->move(w - panel7_->width() - 8, h - panel7_->height() - 8);
  }
}

// Leaves the start screen for the RR and ECG layout: the tool bar and the preset, scale, grid and
// About commands come on, and the start panels go.
void TMainForm::NerediVidneUkaze() {
  speedBar_->show();
  for (const char* c : {"Standard1", "Custom2", "YScale1", "Grid1", "Grid2", "About1"})
    SetEnabled(c, true);
  viewLayout_ = 1;
  Velikost();
  uvod_->hide();
  uvod1_->hide();
}

// ---- Close ----

void TMainForm::FileExit() {
  // Yes calls close(), which goes through closeEvent and FormClose like any other way of closing.
  if (P().Message(platform::PromptKind::Information, "Do you wish to exit?",
                  platform::PromptButtons::YesNo) == platform::PromptAnswer::Yes)
    close();
}

// closing_ keeps a second close, arriving while FormClose's questions are open, from running
// FormClose again. When FormClose refuses, the flag is cleared so a later close asks again; once
// it agreed, later close events are accepted at once.
void TMainForm::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    closing_ = true;
    if (!FormClose()) {
      closing_ = false;
      event->ignore();
      return;
    }
  }
  event->accept();
}

// SaveSettingsMode picks the settings step: 0 saves, 1 restores the settings file, 2 asks, Yes
// saving and No restoring. Temporary files in WorkFolder are deleted in every mode, each failure
// reported, and the window closes even when a save or restore failed.
bool TMainForm::FormClose() {
  // Decided before anything else: a window that stays open keeps its
  // settings, its placement and its temporaries as they are.
  if (!SaveOnExit()) return false;
  SaveWindowPlacement();
  WriteExitKeys(settingsIni_);
  std::string error;
  auto save = [&] {
    // Every file that can be written is; each one that cannot is named.
    for (const std::string& e : SaveAllSettings(settingsIni_)) P().Error(e);
  };
  auto restore = [&] {
    if (!RestoreSettingsFile(error)) P().Error(error);
  };
  switch (SaveSettingsMode) {
    case 0:
      save();
      break;
    case 1:
      restore();
      break;
    case 2:
      switch (P().Message(platform::PromptKind::Confirmation, "Save Setting Changes?",
                          platform::PromptButtons::YesNo)) {
        case platform::PromptAnswer::Yes:
          save();
          break;
        case platform::PromptAnswer::No:
          restore();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  for (const auto& e : DeleteTemporaryFiles(WorkFolder)) P().Error(e);
  return true;
}

bool TMainForm::SaveOnExit() {
  // Without an RRI file name there is nothing to save. AutosaveRRIMode follows the Yes, No and
  // "Ask me!" ids of the preferences: 0 saves without asking, 2 asks, any other value closes
  // without saving. Cancel on the question keeps the window open.
  if (RRIFileName.empty()) return true;
  switch (AutosaveRRIMode) {
    case 0:
      break;
    case 2:
      switch (AskToSaveRRI()) {
        case platform::PromptAnswer::Yes:
          break;
        case platform::PromptAnswer::No:
          return true;
        default:
          return false;
      }
      break;
    default:
      return true;
  }
  // An empty series is never written, so there is nothing to keep the
  // window open for. A series that could not be written, and edits the file
  // there still lacks after its replacement was refused, go only when the
  // user says so: whatever the Autosave preference, Exit always has a way
  // out, and never a silent one.
  if (!SeriesToSave(EmptyRRSeriesMessage, NoRRSeriesMessage)) return true;
  // The question defaults to No, so a hasty Enter keeps the window open.
  const auto closeWithoutSaving = [this](bool refused) {
    return P().Message(platform::PromptKind::Warning,
                       CloseWithoutSavingQuestion(RRIFileName, refused, editsUnsaved_),
                       platform::PromptButtons::YesNoDefaultNo) == platform::PromptAnswer::Yes;
  };
  switch (SaveRRI()) {
    case SaveOutcome::Failed:
      return closeWithoutSaving(false);
    case SaveOutcome::Refused:
      // A refused replacement asks only while edits are unsaved; without them the window closes.
      return !editsUnsaved_ || closeWithoutSaving(true);
    default:
      return true;
  }
}

// The window geometry goes to the registry as a hex string; without the maker's key nothing is
// written.
void TMainForm::SaveWindowPlacement() {
  if (!registry_.makerKeyExists) return;
  registry_.open(RRWindowStateKey())
      .WriteString("Geometry", saveGeometry().toHex().toStdString(), RRWindowStateSubKey);
}

void TMainForm::RestoreWindowPlacement() {
  // The default size stays when the registry has no key or no stored geometry.
  resize(1100, 760);
  if (!registry_.makerKeyExists) return;
  const std::string g =
      registry_.open(RRWindowStateKey()).ReadString("Geometry", "", RRWindowStateSubKey);
  if (!g.empty()) restoreGeometry(QByteArray::fromHex(QByteArray::fromStdString(g)));
}

// ---- RRI output and launch ----

OutputPlace TMainForm::AnnouncedPlace(const std::string& fileName, bool showMessage) {
  // JeCDPath decides where the file goes, given RRFolder; its message is shown only when asked
  // for.
  OutputPlace place = JeCDPath(fileName, RRFolder);
  if (!place.message.empty() && showMessage)
    P().Message(platform::PromptKind::Information, place.message);
  return place;
}

std::string TMainForm::JeCD(const std::string& fileName, bool showMessage) {
  return AnnouncedPlace(fileName, showMessage).path;
}

bool TMainForm::WriteRRI(const std::string& file, std::string& error) {
  // The busy cursor lasts as long as the write.
  const platform::BusyCursor busy;
  return WriteRRIFile(file, error);
}

// The two messages let saving and launching each state the problem in their own words.
bool TMainForm::SeriesToSave(const char* emptyMessage, const char* noSeriesMessage) {
  // Every run and every repository entry names its RRI file: without one,
  // nothing was detected and the empty series has another reason.
  if (RRIFileName.empty() && BeatCount == 0) {
    P().Message(platform::PromptKind::Warning, noSeriesMessage);
    return false;
  }
  // An empty series never replaces finished work.
  if (!CurrentSeriesHasRRIntervals()) {
    P().Message(platform::PromptKind::Warning, emptyMessage);
    return false;
  }
  return true;
}

platform::PromptAnswer TMainForm::AskToSaveRRI() {
  return P().Message(platform::PromptKind::Confirmation, "Save RR Interval File?",
                     platform::PromptButtons::YesNoCancel);
}

// Yes saves through FileSave and lets the caller go on only when that cleared editsUnsaved_, after
// a write or a kept file; Cancel stops the caller.
bool TMainForm::EditsMayGo() {
  if (!editsUnsaved_) return true;
  switch (AskToSaveRRI()) {
    case platform::PromptAnswer::Yes:
      // A refused replacement or a failed write keeps the edits on show.
      FileSave();
      return !editsUnsaved_;
    case platform::PromptAnswer::No:
      return true;
    default:
      return false;
  }
}

// True when the file was written or already held the series on show.
bool TMainForm::FileSave() {
  const SaveOutcome outcome = SaveRRI();
  return outcome == SaveOutcome::Written || outcome == SaveOutcome::Kept;
}

// Checks there is a series, then settles the file name: a repository name (.rpr) becomes an RRI
// name in RRFolder from the repository's stem, and AnnouncedPlace may move it, stopping when the
// place cannot be written. An existing file is replaced only on Yes. A written file clears
// editsUnsaved_ and gets a copy of the event markers beside it; a marker copy that fails is
// reported, but the save still counts as written.
TMainForm::SaveOutcome TMainForm::SaveRRI() {
  if (!SeriesToSave(EmptyRRSeriesMessage, NoRRSeriesMessage)) return SaveOutcome::Failed;
  // A series with beats but no RRI file name passes SeriesToSave and stops here.
  if (RRIFileName.empty()) {
    P().Message(platform::PromptKind::Warning, NoRRSeriesMessage);
    return SaveOutcome::Failed;
  }
  if (std::filesystem::path(RRIFileName).extension() == ".rpr")
    RRIFileName = RepositoryRRIName(RRFolder, RepositoryStem(RepositoryName));
  const OutputPlace place = AnnouncedPlace(RRIFileName, true);
  if (!place.writable) return SaveOutcome::Failed;  // its message said why
  RRIFileName = place.path;
  if (FileCanBeOpened(RRIFileName) &&
      P().Message(platform::PromptKind::Warning, ReplaceRRIQuestion(RRIFileName),
                  platform::PromptButtons::YesNo) != platform::PromptAnswer::Yes) {
    // The file there stays. Only when it already holds the series on show
    // (saved before, nothing changed since) is it the series that file has.
    if (!FileHoldsCurrentSeries(RRIFileName)) return SaveOutcome::Refused;
    editsUnsaved_ = false;
    return SaveOutcome::Kept;
  }
  std::string error;
  if (!WriteRRI(RRIFileName, error)) {
    P().Error(error);
    return SaveOutcome::Failed;
  }
  editsUnsaved_ = false;
  // The marker copy always lies beside its RRI file, wherever that went.
  const auto markers = EventMarkerFile(WorkFolder);
  if (FileCanBeOpened(markers.string()) &&
      !CopyFileTXT(markers, MarkerCopyPath(RRIFileName), error))
    P().Error(error);
  return SaveOutcome::Written;
}

// Writes to a file the user picks without changing RRIFileName; ".rri" is added only when the name
// has no extension, so "day1" becomes "day1.rri" while "day1.txt" stays.
void TMainForm::FileSaveAs() {
  if (!SeriesToSave(EmptyRRSeriesMessage, NoRRSeriesMessage)) return;
  const auto name =
      P().SaveFileName("Save RR File As", RROutputFolder, "RR-Intervals files (*.rri)|*.rri");
  if (!name) return;
  std::string file = *name;
  if (std::filesystem::path(file).extension().empty()) file += ".rri";
  chart1_->replot();
  std::string error;
  if (!WriteRRI(file, error))
    P().Error(error);
  else
    editsUnsaved_ = false;
}

// A missing program is reported before anything is saved. The series is saved first so the program
// reads the beats on show; a file kept because it already held them counts as saved.
void TMainForm::Launch(int kind) {
  const auto plan = PlanLaunch(static_cast<LaunchKind>(kind), RRIFileName, executableFolder_);
  if (!plan.installed) {
    P().Beep();
    P().Message(platform::PromptKind::Information, plan.notInstalledMessage);
    return;
  }
  if (!SeriesToSave(EmptyRRSeriesLaunchMessage, NoRRSeriesLaunchMessage)) return;
  switch (SaveRRI()) {
    case SaveOutcome::Failed:
      return;  // said why
    case SaveOutcome::Refused:
      // The program would analyse other beats than those on show.
      P().Message(platform::PromptKind::Information, ReplaceRefusedLaunchMessage(RRIFileName));
      return;
    default:
      break;
  }
  // The path travels as one argument: no shell sees it.
  if (!StartProgram(plan.program, {RRIFileName})) P().Error("Cannot start " + plan.program + ".");
}

void TMainForm::SpeedButton1Click() { Launch(static_cast<int>(LaunchKind::ShortTerm)); }
void TMainForm::SpeedButton4Click() { Launch(static_cast<int>(LaunchKind::LongTerm)); }
void TMainForm::SpeedButton5Click() { Launch(static_cast<int>(LaunchKind::Nodra)); }

void TMainForm::HelpContents1Click() {
  const std::string path = HelpDocumentPath(executableFolder_);
  // Help opens through the OpenDocument hook, with its own messages for missing help and for help
  // that fails to open.
  platform::OpenProgramDocument(path, HelpNotInstalledMessage(), platform::HelpNotOpenedText(path),
                                OpenDocument);
}

void TMainForm::About2Click() {
  TAboutBox box(this);
  ExecDialog(box);
}

void TMainForm::ExMessage(bool isPlaceholder, const std::string& formatText,
                          const std::string& note, const shared::TExampleFiles& examples) {
  // Beeps, then shows the box through the ShowExMessage hook.
  P().Beep();
  ShowExMessage(isPlaceholder, formatText, note, examples);
}

// Elapsed and Actual are kept exclusive by hand; the choice is written to the ini file at once and
// the views redrawn.
void TMainForm::SetTimeOfDayAxis(bool actual) {
  TimeOfDayAxis = actual;
  SetChecked("Elapsed1", !actual);
  SetChecked("Actual1", actual);
  settingsIni_.WriteBool("General", "time", actual);
  RedrawViews();
}

void TMainForm::Elapsed1Click() { SetTimeOfDayAxis(false); }

void TMainForm::Actual1Click() { SetTimeOfDayAxis(true); }

}  // namespace prep
