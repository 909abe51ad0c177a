/*
 * Builds the analysis program's main window and keeps its commands and controls in step with the
 * edition and with whether a file is loaded. Menus, tool bars and panels are registered in maps
 * keyed by object name, so later code reaches any action or widget through Command, Control or
 * buttonActions_. ApplyEditionLayout hides what the running edition does not use. UpdateCommands
 * enables only the implemented commands and switches between the start-up panels and the chart.
 * Velikost re-places the floating panels on each resize, and closing runs CloseProgram once and
 * saves the window placement.
 */
#include "analysis/core/qt/MainForm.h"

#include <qcustomplot.h>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <set>

#include "analysis/core/Editions.h"
#include "analysis/core/Variable.h"
#include "platform/Prompt.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"

namespace belvaro {

namespace {

// Commands whose windows exist; every other file command stays disabled
// until its window is built.
const std::set<QString>& ImplementedCommands() {
  // UpdateCommands enables only these names, so every other command and tool button starts
  // disabled.
  static const std::set<QString> names{"FileExitItem", "SbExit", "HelpContents1"};
  return names;
}

// The single-analysis commands and their function keys; the long-term
// edition takes them out of use.
struct AnalysisCommand {
  const char* name;
  const char* caption;
  int key;
};
// The long-term edition hides this menu and replaces these function keys in ApplyEditionLayout.
const AnalysisCommand kAnalyse1[] = {
    {"Statistics1", "&Statistics", Qt::Key_F2},
    {"StatGraph1", "Se&gmented Statistics", Qt::Key_F3},
    {"Trend1", "&Trend", Qt::Key_F4},
    {"Histogram1", "&Histogram", Qt::Key_F5},
    {"Scatterogram1", "&Poincaré Plot", Qt::Key_F6},
    {"CZFAnalysis1", "&CZF Analysis", Qt::Key_F7},
    {"Lomb1", "&Lomb Periodogram", Qt::Key_F8},
    {"AR1", "&Autoregressive Spectrum", Qt::Key_F9},
    {"FFT1", "&FFT", Qt::Key_F10},
};

}  // namespace

TMainForm::TMainForm(const TStartupInput& input, std::unique_ptr<platform::TRegistry> registry,
                     QWidget* parent)
    : QMainWindow(parent), registry_(std::move(registry)) {
  setObjectName("MainForm");
  // The copy carries a raw pointer to the registry owned by registry_, so the registry lives as
  // long as the window.
  TStartupInput in = input;
  in.Registry = registry_.get();
  // StartProgram runs before any widget is built. Its warnings are kept in state_ and are shown
  // only at the end of the constructor, once the window exists.
  state_ = StartProgram(in);

  mdi_ = new QMdiArea(this);
  mdi_->setObjectName("ClientArea");
  setCentralWidget(mdi_);
  // The order matters: BuildPanels places its widgets in mdi_, ApplyEditionLayout needs the tool
  // bars and label17_, and Velikost positions the panels that were just built.
  BuildMenus();
  BuildToolBars();
  BuildPanels();
  ApplyEditionLayout();
  Velikost();
  LoadWindowPlacement();
  QApplication::setApplicationName(QString::fromStdString(ProgramTitle));
  // Checks the menu item for the current input kind and writes the kind back to the settings.
  VrstaVhoda(InputKind);
  setWindowTitle(QString::fromStdString(ProgramDescription));
  NarisiLogo();
  ViewReady = true;
  ApplyViewModeControls();
  // NapisiUvod ends with Velikost, so the start-up panels are placed again once their labels hold
  // text and have their final size.
  NapisiUvod();
  UpdateCommands();

  for (const auto& m : state_.Messages)
    platform::CurrentPrompt().Message(platform::PromptKind::Warning, m);
}

TMainForm::~TMainForm() = default;

// Returns nullptr for a name that was never registered. Most callers here dereference the result
// directly, so the names they use must be registered by BuildMenus.
QAction* TMainForm::Command(const QString& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : it->second;
}

QWidget* TMainForm::Control(const QString& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

QAction* TMainForm::AddCommand(QMenu* menu, const char* name, const QString& caption,
                               const QKeySequence& shortcut) {
  auto* a = menu->addAction(caption);
  a->setObjectName(name);
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  // Registering a name that is already in the map replaces the earlier action.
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
  // addWidget returns the action through which the tool bar shows or hides the widget. It is kept
  // so SetButtonVisible can use it.
  buttonActions_[name] = bar->addWidget(b);
  controls_[name] = b;
  return b;
}

void TMainForm::BuildMenus() {
  auto* bar = menuBar();
  auto* file = bar->addMenu("&File");
  file->setObjectName("FileMenu1");
  // Submenus are registered by their menu actions, so they can be hidden and enabled by name like
  // ordinary commands.
  commands_["FileMenu1"] = file->menuAction();
  AddCommand(file, "FileOpenItem", "&Open...", QKeySequence::Open);
  auto* history = file->addMenu("Recent &Files");
  history->setObjectName("History1");
  commands_["History1"] = history->menuAction();
  AddCommand(file, "FileSaveAsItem", "Save &As...", QKeySequence("Ctrl+S"));
  AddCommand(file, "PatientRecord1", "Patient &Record...");
  file->addSeparator();
  AddCommand(file, "PrintForm1", "&Print Report");
  AddCommand(file, "PrintPreview1", "Prin&t Slide");
  AddCommand(file, "FilePrintItem", "Print Pre&view");
  AddCommand(file, "SaveAsBMP1", "Save as &Bitmap...");
  AddCommand(file, "CopytoClipboard1", "&Copy to Clipboard");
  // The separator is registered as N13 so the long-term edition can hide it together with the
  // export items.
  commands_["N13"] = file->addSeparator();
  AddCommand(file, "ExportResults1", "Export Settings");
  AddCommand(file, "ExportResults2", "Export Results");
  file->addSeparator();
  auto* exitItem = AddCommand(file, "FileExitItem", "E&xit");
  connect(exitItem, &QAction::triggered, this, &TMainForm::FileExit);

  auto* plot = bar->addMenu("&Plot");
  commands_["Plot1"] = plot->menuAction();
  auto* show = plot->addMenu("&Show");
  commands_["Show"] = show->menuAction();
  auto* showRR = AddCommand(show, "ShowRR", "&RR Intervals");
  auto* showHR = AddCommand(show, "ShowHR", "&Heart Rate");
  showRR->setCheckable(true);
  showHR->setCheckable(true);
  AddCommand(plot, "Zoom1", "&Zoom");
  AddCommand(plot, "SetZoom1", "&Set Zoom...");
  AddCommand(plot, "Unzoom1", "&Unzoom");
  auto* paging = plot->addMenu("Paging");
  commands_["Paging1"] = paging->menuAction();
  AddCommand(paging, "Activate1", "On");
  AddCommand(plot, "TimeSegments1", "&Time Segments...");
  AddCommand(plot, "ShowTimeSegments1", "Show Time Se&gments")->setCheckable(true);
  AddCommand(plot, "ShowMarkers1", "Show &Markers")->setCheckable(true);
  AddCommand(plot, "Grid1", "&Grid")->setCheckable(true);
  AddCommand(plot, "Yscale1", "&Y Scale...");
  AddCommand(plot, "imeAxisFormat1", "Time Axis");
  AddCommand(plot, "cformat", "Time Format");
  AddCommand(plot, "ChartEditor2", "Chart &Editor...");
  AddCommand(plot, "DataEditor1", "&Data Editor");

  auto* analyse = bar->addMenu("A&nalyse");
  commands_["Analyse1"] = analyse->menuAction();
  for (const auto& c : kAnalyse1) AddCommand(analyse, c.name, c.caption, QKeySequence(c.key));

  // A second Analyse menu for the long-term edition; ApplyEditionLayout shows only one of the two
  // menus.
  auto* analyseLT = bar->addMenu("Analyse");
  commands_["Analyse2"] = analyseLT->menuAction();
  AddCommand(analyseLT, "thg", "&Tachogram");
  AddCommand(analyseLT, "Statistics2", "&Segmented Statistics");
  AddCommand(analyseLT, "PC1", "&Poincaré Plot");
  AddCommand(analyseLT, "Waterfall1", "&Waterfall");
  AddCommand(analyseLT, "Surface1", "S&urface");
  AddCommand(analyseLT, "Contour1", "&Contour");
  AddCommand(analyseLT, "Fmax1", "&Peak Frequency");
  AddCommand(analyseLT, "Power1", "P&ower");
  AddCommand(analyseLT, "StackedPower1", "S&tacked Power");
  AddCommand(analyseLT, "LFHF1", "&LF/HF");
  AddCommand(analyseLT, "Group1", "&Grouped Display");
  AddCommand(analyseLT, "Results1", "&Results");
  AddCommand(analyseLT, "Results2", "Grouped Results");

  auto* options = bar->addMenu("&Options");
  commands_["Options1"] = options->menuAction();
  auto* presets = options->addMenu("Display &Preset");
  AddCommand(presets, "Standard1", "&Standard")->setCheckable(true);
  AddCommand(presets, "Presentation2", "&Presentation")->setCheckable(true);
  AddCommand(presets, "Custom2", "&Custom")->setCheckable(true);
  auto* prefs = options->addMenu("P&references");
  commands_["Preferences1"] = prefs->menuAction();
  AddCommand(prefs, "Tachogram1", "&Tachogram...");
  AddCommand(prefs, "System1", "&System");
  auto* kinds = options->addMenu("&Input Format");
  // A QActionGroup is exclusive by default, so only one input kind is checked at a time.
  auto* kindGroup = new QActionGroup(this);
  // Item wk selects kind k+1, so w0 is kind 1 and w20 is kind 21.
  for (int k = 0; k < 21; ++k) {
    const std::string name = "w" + std::to_string(k);
    auto* a = AddCommand(kinds, name.c_str(), QString("Input kind %1").arg(k + 1));
    a->setCheckable(true);
    kindGroup->addAction(a);
    connect(a, &QAction::triggered, this, [this, k] { VrstaVhoda(k + 1); });
  }
  // Only these three items get real captions; the others keep "Input kind n".
  Command("w0")->setText("RR-Intervals files (*.RRI)");
  Command("w20")->setText(
      QString::fromStdString("Text Files (*." + ImportOptions.TextFormatExtension + ")"));
  Command("w6")->setText(QString::fromStdString("Finometer™ Format - Beatscope™ files (*." +
                                                ImportOptions.FinometerExtension + ")"));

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
  AddButton(speedBar_, "SbZoom", "Zoom", "Zoom between the markers");
  AddButton(speedBar_, "sbEdZoom", "Set Zoom", "Set Zoom");
  AddButton(speedBar_, "SbUnzoom", "Unzoom", "Unzoom");
  AddButton(speedBar_, "sbShowMar", "Markers", "Show Event Markers")->setCheckable(true);
  AddButton(speedBar_, "sbTseg", "Segments", "Time Segments");
  AddButton(speedBar_, "sbShowSeg", "Show Seg.", "Show Time Segments")->setCheckable(true);
  AddButton(speedBar_, "sbYScale", "Y Scale", "Y Scale");
  AddButton(speedBar_, "sbDataEditor", "Edit", "Data Editor");
  speedBar_->addSeparator();
  AddButton(speedBar_, "sbRR", "RR", "RR Intervals")->setCheckable(true);
  AddButton(speedBar_, "sbHR", "HR", "Heart Rate")->setCheckable(true);
  AddButton(speedBar_, "sbTD", "TD", "Tachogram");
  AddButton(speedBar_, "sbStatistics", "ST", "Statistics");
  AddButton(speedBar_, "sbEBars", "SG", "Segmented Statistics");
  AddButton(speedBar_, "SbTrend", "TR", "Trend");
  AddButton(speedBar_, "sbhistogram", "HI", "Histogram");
  AddButton(speedBar_, "sbScat", "PC", "Poincaré Plot");
  AddButton(speedBar_, "sbCZF", "CZF", "CZF Analysis");
  AddButton(speedBar_, "sbLomb", "LO", "Lomb Periodogram");
  AddButton(speedBar_, "SbAR", "AR", "Autoregressive Spectrum");
  AddButton(speedBar_, "sbFFT", "FFT", "FFT");
  AddButton(speedBar_, "sbHRVres", "RES", "Results");
  speedBar_->addSeparator();
  auto* exitButton = AddButton(speedBar_, "SbExit", "Exit", "Exit");
  connect(exitButton, &QToolButton::clicked, this, &TMainForm::FileExit);

  speedLT_ = addToolBar("SpeedLT");
  speedLT_->setObjectName("SpeedLT");
  speedLT_->setMovable(false);
  struct LTButton {
    const char *name, *caption, *hint;
  };
  const LTButton lt[] = {
      {"sb27", "TD", "Tachogram"},     {"sbStat", "SS", "Segmented Statistics"},
      {"sbPC", "PC", "Poincaré Plot"}, {"sbPC3D", "PC3D", "Poincaré 3-D"},
      {"sbWF", "WF", "Waterfall"},     {"sbSur", "SUR", "Surface"},
      {"sbCon1", "CON", "Contour"},    {"sbCon2", "CON2", "Contour (Continuous)"},
      {"sbPower", "PW", "Power"},      {"sbArea", "SP", "Stacked Power"},
      {"sbLFHF", "LF/HF", "LF/HF"},    {"sb4gr", "4G", "Grouped Display"},
      {"sbRes", "RES", "Results"}};
  for (const auto& b : lt) AddButton(speedLT_, b.name, b.caption, b.hint);
  controls_["sbTD"]->setFixedWidth(30);
  controls_["sbFFT"]->setFixedWidth(30);
  // Stores the width given to the two buttons above in NavButtonWidth.
  NavButtonWidth = 30;
}

void TMainForm::BuildPanels() {
  // The tachogram; drawn once a file is loaded.
  chart1_ = new QCustomPlot(mdi_->viewport());
  chart1_->setObjectName("Chart1");
  chart1_->hide();
  controls_["Chart1"] = chart1_;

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
  QFont big = controls_["LabelPrgName"]->font();
  // The title label is made 8 points larger and bold.
  big.setPointSize(big.pointSize() + 8);
  big.setBold(true);
  controls_["LabelPrgName"]->setFont(big);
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

  auto* logoLabel = new QLabel("veltrasin", mdi_->viewport());
  logoLabel->setObjectName("LabelLogo");
  QFont logoFont = logoLabel->font();
  logoFont.setPointSize(logoFont.pointSize() + 6);
  logoFont.setItalic(true);
  logoLabel->setFont(logoFont);
  controls_["LabelLogo"] = logoLabel;

  // Cursor read-out and segment panel in the status bar.
  panel5_ = new QFrame(this);
  panel5_->setObjectName("Panel5");
  auto* p5 = new QHBoxLayout(panel5_);
  p5->setContentsMargins(4, 0, 4, 0);
  for (const char* name : {"Label11", "Label2", "Label4", "Label7"}) {
    auto* l = new QLabel(panel5_);
    l->setObjectName(name);
    p5->addWidget(l);
    controls_[name] = l;
  }
  label17_ = new QLabel(panel5_);
  label17_->setObjectName("Label17");
  p5->addWidget(label17_);
  controls_["Label17"] = label17_;
  // Read-only. UpdateCommands shows it only when a file is loaded and CommonPreferenceTable[1] is
  // nonzero.
  tsegEdit1_ = new QLineEdit(panel5_);
  tsegEdit1_->setObjectName("TsegEdit1");
  tsegEdit1_->setReadOnly(true);
  tsegEdit1_->setMaximumWidth(60);
  p5->addWidget(tsegEdit1_);
  controls_["TsegEdit1"] = tsegEdit1_;
  statusBar()->addWidget(panel5_, 1);
  panel5_->hide();

  // Holds the "Please wait" notice; it starts hidden and closeEvent hides it again.
  panel16_ = new QFrame(mdi_->viewport());
  panel16_->setObjectName("Panel16");
  panel16_->setFrameShape(QFrame::Panel);
  auto* p16 = new QVBoxLayout(panel16_);
  p16->addWidget(new QLabel("Please wait ...", panel16_));
  panel16_->hide();
  controls_["Panel16"] = panel16_;
}

void TMainForm::ApplyEditionLayout() {
  const bool lt = LongTermEdition;
  // The patient button depends only on the small-animal edition, not on the long-term flag.
  SetButtonVisible("sbPatient", !SmallAnimalEdition);
  for (const char* name : {"sbStatistics", "sbEBars", "SbTrend", "sbhistogram", "sbScat", "sbCZF",
                           "sbLomb", "SbAR", "sbFFT", "sbHRVres", "sbTD"})
    SetButtonVisible(name, !lt);
  for (const char* name : {"Paging1", "Analyse1", "ExportResults1", "ExportResults2", "N13"})
    Command(name)->setVisible(!lt);
  Command("Analyse2")->setVisible(lt);
  speedLT_->setVisible(lt);
  // The same label names the long-term edition's overlap and the other editions' page.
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
  // at() throws std::out_of_range for a name AddButton never registered.
  buttonActions_.at(name)->setVisible(visible);
}

void TMainForm::ApplyViewModeControls() {
  // ViewMode 1 means RR and 2 means HR. Any other value leaves both unchecked, labels the
  // read-outs "HR=" and "dHR=", and uses index 1 for the axis name.
  const bool rr = ViewMode == 1;
  static_cast<QToolButton*>(controls_["sbRR"])->setChecked(rr);
  static_cast<QToolButton*>(controls_["sbHR"])->setChecked(ViewMode == 2);
  Command("ShowRR")->setChecked(rr);
  Command("ShowHR")->setChecked(ViewMode == 2);
  for (const char* name : {"Label11", "Label2", "Label4"})
    static_cast<QLabel*>(controls_[name])->setText(rr ? "RR=" : "HR=");
  static_cast<QLabel*>(controls_["Label7"])->setText(rr ? "dRR=" : "dHR=");
  const int mode = (ViewMode == 2) ? 2 : 1;
  chart1_->yAxis->setLabel(
      QString::fromStdString(ViewModeNames[mode] + " (" + ViewModeUnits[mode] + ")"));
  chart1_->xAxis->setLabel(TimeAxisHMS ? "Time (h:m:s)" : "Time (s)");
  // The marker controls are checked only when markers are switched on and a marker file was found.
  const bool markers = ShowMarkers && MarkerFileFound;
  static_cast<QToolButton*>(controls_["sbShowMar"])->setChecked(markers);
  Command("ShowMarkers1")->setChecked(markers);
}

void TMainForm::NapisiUvod() {
  auto label = [this](const char* name) { return static_cast<QLabel*>(controls_[name]); };
  label("LabelPrgName")->setText(QString::fromStdString(ProgramTitle));
  label("LabelPrg")->setText(QString::fromStdString(ProgramDescription));
  label("LabelVer")->setText(QString::fromStdString(VersionText));
  const auto memory = platform::ReadMemoryStatus();
  // Total memory in kilobytes, grouped by the system locale. For example, 8589934592 bytes gives
  // 8388608, shown as "8,388,608 kB" where commas group thousands.
  const QString physMem = QLocale::system().toString(qlonglong(memory.totalBytes / 1024)) + " kB";
  // The percentage of memory in use. For example, 8 GiB total with 2 GiB available gives 100 - 25
  // = 75. A zero total gives 0 instead of dividing by zero.
  const int load =
      memory.totalBytes ? int(100 - memory.availableBytes * 100 / memory.totalBytes) : 0;
  label("PhysMem")->setText(physMem);
  label("FreeRes")->setText(QString("%1 %").arg(load));
  // A locale that groups thousands with commas writes decimals with points.
  ExportSeparator = physMem.contains(',') ? "," : ";";
  const QString key = QString::fromStdString(CurrentEdition().Key);
  label("Label31")->setText("This is the correct " + key +
                            " module if you use lists of R-to-R intervals.");
  label("Label32")->setText("If you have raw ECG recordings, convert them first");
  label("Label33")->setText("and start the " + key + " File Preparation (FP) module.");
  // Both panels are resized to their new text before Velikost reads their sizes.
  uvod_->adjustSize();
  uvod1_->adjustSize();
  Velikost();
}

void TMainForm::NarisiLogo() {
  static const int beat[52] = {1,  2,   3, 3, 3, 3, 2, 1, 0, 0, 0, 0, 0, -1, -3, 0, 5, 15,
                               35, -10, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7,  8,  8, 9, 9,
                               9,  8,   8, 7, 6, 5, 3, 1, 0, 1, 2, 3, 3, 2,  1,  0};
  QVector<double> x, y;
  // The x values run from 1 to 591. y is zero everywhere except x 500 to 551, which take all 52
  // table entries in order. The axis ranges below frame the curve.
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
  logo_->xAxis->setRange(0, 600);
  logo_->yAxis->setRange(-15, 40);
  logo_->setBackground(QBrush(Qt::white));
  logo_->replot();
}

void TMainForm::Velikost() {
  // Publishes the window's right and bottom edges and the tool bar's height in globals for other
  // code.
  MainFormRight = width() - 1;
  MainFormBottom = height() - 1;
  ToolbarBottom = speedBar_ ? speedBar_->height() + 1 : 0;
  // The null checks let Velikost run before the tool bar or the panels exist.
  if (!mdi_) return;
  const QSize area = mdi_->viewport()->size();
  if (chart1_) chart1_->setGeometry(0, 0, area.width(), area.height());
  // The logo is drawn 1/8 from the left, 1/6 from the top, 3/4 wide and 1/3 high. A 800×600
  // viewport gives (100, 100, 600, 200).
  if (logo_)
    logo_->setGeometry(area.width() / 8, area.height() / 6, area.width() * 3 / 4,
                       area.height() / 3);
  if (auto* l = Control("LabelLogo")) {
    l->adjustSize();
    // The label sits 4 pixels above the logo's top left corner.
    l->move(area.width() / 8, area.height() / 6 - l->height() - 4);
  }
  // uvod_ sits in the bottom-right corner, and uvod1_ sits right-aligned 20 pixels above it.
  if (uvod_) uvod_->move(area.width() - uvod_->width(), area.height() - uvod_->height());
  if (uvod1_) uvod1_->move(area.width() - uvod1_->width(), uvod_->y() - uvod1_->height() - 20);
  // The wait panel is centred horizontally, with its top edge at half the viewport's height.
  if (panel16_) panel16_->move((area.width() - panel16_->width()) / 2, area.height() / 2);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Velikost();
}

void TMainForm::VrstaVhoda(int kind) {
  // Expects kinds 1 to 21. Item w(kind-1) is checked, so a kind outside that range leaves every
  // item unchecked. The setting is written only when state_ holds settings.
  InputKind = static_cast<uint8_t>(kind);
  if (state_.Settings) state_.Settings->WriteInteger("System", "default format", InputKind);
  for (int k = 0; k < 21; ++k) Command(QString("w%1").arg(k))->setChecked(k == kind - 1);
}

void TMainForm::UpdateCommands() {
  const auto& implemented = ImplementedCommands();
  static const std::set<QString> alwaysOn{"FileMenu1", "Options1", "Help1",
                                          "Plot1",     "Analyse1", "Analyse2",
                                          "Show",      "Paging1",  "Preferences1"};
  for (auto& [name, action] : commands_) {
    // Names starting with a lowercase w and at most three characters long are the input kinds w0
    // to w20, and they are left as they are.
    if (name.startsWith('w') && name.size() <= 3) continue;  // input kinds stay usable
    if (alwaysOn.count(name)) continue;
    // Every other command is enabled only if it appears in the implemented set.
    action->setEnabled(implemented.count(name) > 0);
  }
  for (auto& [name, widget] : controls_)
    if (qobject_cast<QToolButton*>(widget)) widget->setEnabled(implemented.count(name) > 0);
  // Export Results needs both ExportEnabled and an entry in the implemented set.
  Command("ExportResults2")->setEnabled(ExportEnabled && implemented.count("ExportResults2"));
  // fileLoaded_ switches the window between the chart view and the start-up view with its logo.
  panel5_->setVisible(fileLoaded_);
  chart1_->setVisible(fileLoaded_);
  uvod_->setVisible(!fileLoaded_);
  uvod1_->setVisible(!fileLoaded_);
  logo_->setVisible(!fileLoaded_);
  Control("LabelLogo")->setVisible(!fileLoaded_);
  tsegEdit1_->setVisible(fileLoaded_ && CommonPreferenceTable[1] != 0);
}

void TMainForm::NerediVidneUkaze() {
  // Marks a file as loaded, so the UpdateCommands call below shows the chart and its status panel.
  fileLoaded_ = true;
  speedBar_->setVisible(true);
  UpdateCommands();
}

void TMainForm::NerediNeVidneUkaze() {
  // UpdateCommands runs first and is then overridden. Every command except the input kinds is
  // disabled, and the Lomb button is the only tool button left enabled. fileLoaded_ is not
  // changed, and the logo is not hidden.
  UpdateCommands();
  for (auto& [name, action] : commands_)
    if (!(name.startsWith('w') && name.size() <= 3)) action->setEnabled(false);
  for (auto& [name, widget] : controls_)
    if (qobject_cast<QToolButton*>(widget)) widget->setEnabled(name == "sbLomb");
  panel5_->hide();
  chart1_->hide();
  uvod_->hide();
  uvod1_->hide();
  tsegEdit1_->hide();
}

void TMainForm::HelpContents1Click() {
  // The help file is looked up in the program folder. If it can be opened, the desktop's default
  // handler opens it.
  const std::string path = ProgramFile(CurrentEdition().HelpProgram);
  if (FileCanBeOpened(path)) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    return;
  }
  auto& prompt = platform::CurrentPrompt();
  prompt.Beep();
  prompt.Message(platform::PromptKind::Information,
                 std::string("Veltrasin ") + CurrentEdition().Key +
                     " Help file is NOT installed on this computer!");
}

void TMainForm::FileExit() {
  // The Lomb exchange files are deleted before the question is asked, so they are gone even when
  // the user answers No.
  ZbrisiTemp("templ.tmp");
  ZbrisiTemp("templ.$$$");
  if (platform::CurrentPrompt().Message(platform::PromptKind::Information, "Do you wish to exit?",
                                        platform::PromptButtons::YesNo) ==
      platform::PromptAnswer::Yes)
    close();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // closing_ makes a second close event accept at once, without running CloseProgram again.
  if (closing_) {
    event->accept();
    return;
  }
  closing_ = true;
  panel16_->hide();
  auto& prompt = platform::CurrentPrompt();
  // Each message returned by CloseProgram is shown as an error, and the window placement is saved
  // whatever they say.
  const auto messages = CloseProgram(state_, prompt, {});
  for (const auto& m : messages) prompt.Message(platform::PromptKind::Error, m);
  SaveWindowPlacement();
  event->accept();
}

void TMainForm::LoadWindowPlacement() {
  if (!registry_) return;
  // Returns nullopt for a missing or non-integer value.
  auto number = [this](const char* name) -> std::optional<int> {
    bool ok = false;
    const int v = QString::fromStdString(registry_->ReadString(name)).toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
  };
  const auto left = number("Left"), top = number("Top"), w = number("Width"), h = number("Height");
  // The stored placement is used only when all four values are present and the size exceeds
  // 100×100. A stored Width of 80, for example, falls back to 1024×700.
  if (left && top && w && h && *w > 100 && *h > 100)
    setGeometry(*left, *top, *w, *h);
  else
    resize(1024, 700);
  // A missing State counts as 2, so the first run opens maximized. Only a stored value other than
  // 2, such as the "0" written by SaveWindowPlacement, keeps the normal size.
  if (number("State").value_or(2) == 2) setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::SaveWindowPlacement() {
  if (!registry_) return;
  // normalGeometry gives the restored size, so a maximized window does not save the screen's size
  // as its own.
  const QRect g = normalGeometry();
  registry_->WriteString("Left", std::to_string(g.left()));
  registry_->WriteString("Top", std::to_string(g.top()));
  registry_->WriteString("Width", std::to_string(g.width()));
  registry_->WriteString("Height", std::to_string(g.height()));
  registry_->WriteString("State", isMaximized() ? "2" : "0");
}

}  // namespace belvaro
