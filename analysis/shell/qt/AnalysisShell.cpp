/*
 * Shared frame of an analysis window. It builds the menu bar, the speed bar and an optional row
 * warning about non-positive intervals, and it routes the File, Options, Analyse and Help
 * commands. Actions and buttons are registered under their object names in commands_ and buttons_,
 * so the window reaches them through Command and Button. Output goes through std::function hooks
 * that the constructor fills with defaults, while the window supplies MainChart, PrintForm1Click,
 * ApplyPreset and Redraw. Navigation checks the guards, hands the target to the launcher, then
 * Release schedules the window for deletion; released_ turns later navigation into a no-op.
 */
#include "analysis/shell/qt/AnalysisShell.h"

#include <qcustomplot.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <exception>
#include <filesystem>

#include "analysis/core/Editions.h"
#include "analysis/core/Help.h"
#include "analysis/core/OpenFile.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/shell/qt/About.h"
#include "analysis/shell/qt/ReportForms.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/ChartEditor.h"
#include "platform/qt/ChartExport.h"
#include "platform/qt/NamedLookup.h"

namespace belvaro {

namespace {

// Navigation button colours: money green, and sky blue for the window's own.
const char* const ButtonStyle =
    "QToolButton { background: #c0dcc0; border: 1px solid #7f9f7f; border-radius: 2px;"
    " font-size: 8pt; } QToolButton:hover { background: #d4ecd4; }"
    " QToolButton:disabled { color: #808080; }";
// Marks the button of the window's own analysis.
const char* const OwnButtonStyle =
    "QToolButton { background: #a6caf0; border: 1px solid #6f8fb0; border-radius: 2px;"
    " font-size: 8pt; font-weight: bold; }";

// Beeps, then shows the refusal text with the refusal's message kind.
void ShowRefusal(const TGuardRefusal& refusal) {
  auto& prompt = platform::CurrentPrompt();
  prompt.Beep();
  prompt.Message(refusal.Kind, refusal.Text);
}

}  // namespace

TAnalysisShell::TAnalysisShell(QMainWindow* window, TLauncher& launcher,
                               TAnalysisShellOptions options)
    : QObject(window), window_(window), launcher_(launcher), options_(options) {
  // Closing the window deletes it, and with it this shell, which is a QObject child of the window.
  window_->setAttribute(Qt::WA_DeleteOnClose);
  // These are defaults. The hooks are public members, so the owner can replace any of them after
  // construction.
  ShowReportPreview = [this](const platform::TReportLayout& r) {
    platform::PreviewReport(r, window_);
  };
  PrintReport = [this](const platform::TReportLayout& r) {
    return platform::PrintReportWithDialog(r, window_);
  };
  ShowChartPreview = [this](QCustomPlot* chart, const QString& title) {
    platform::ChartPrintPreview(chart, title, window_);
  };
  RunChartEditor = [this](QCustomPlot* chart) { return platform::EditChart(chart, window_); };
  RunPrinterSetup = [this] {
    QPrinter printer;
    QPageSetupDialog dialog(&printer, window_);
    dialog.exec();
  };
  OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  ShowAbout = [this] { ShowAboutBox(window_); };
  // The qualified name reaches the free function, which the member of the same name would
  // otherwise hide.
  CountSegments = [](int32_t length) { return belvaro::CountSegments(length); };

  if (options_.ReportTachogram) {
    // Never shown: it only lays out the tachogram the report copies.
    reportChart_ = new QCustomPlot(window_);
    reportChart_->setObjectName("ReportTachogram");
    reportChart_->setGeometry(0, 0, 640, 400);
    reportChart_->hide();
    reportTachogram_ = std::make_unique<TTimeDiagramChart>(reportChart_);
  }
  // The menus come first because AddButton takes each button's action from commands_ by name.
  BuildMenus();
  BuildToolBar();
  BuildSeriesWarning();
}

TAnalysisShell::~TAnalysisShell() = default;

QAction* TAnalysisShell::AddCommand(QMenu* menu, const char* name, const QString& caption,
                                    const QKeySequence& shortcut) {
  auto* action = menu->addAction(caption);
  action->setObjectName(name);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  // Keyed by object name; a second command with the same name replaces the first entry.
  commands_[name] = action;
  return action;
}

QAction* TAnalysisShell::Command(const QString& name) const {
  return platform::Named(commands_, name, "command");
}

QToolButton* TAnalysisShell::Button(const QString& name) const {
  return platform::Named(buttons_, name, "tool button");
}

bool TAnalysisShell::HasCommand(const QString& name) const {
  return platform::HasNamed(commands_, name);
}

bool TAnalysisShell::HasButton(const QString& name) const {
  return platform::HasNamed(buttons_, name);
}

QMenu* TAnalysisShell::AddMenu(const QString& title, const QString& name) {
  auto* menu = new QMenu(title, window_);
  menu->setObjectName(name);
  // Window menus are inserted before Options, so they sit between File and Options;
  // BuildOptionsMenu must already have run.
  window_->menuBar()->insertMenu(optionsMenu_->menuAction(), menu);
  commands_[name] = menu->menuAction();
  return menu;
}

void TAnalysisShell::BuildMenus() {
  auto* bar = window_->menuBar();
  BuildFileMenu(bar);
  BuildOptionsMenu(bar);
  BuildAnalyseMenu(bar);
  BuildHelpMenu(bar);
}

void TAnalysisShell::BuildFileMenu(QMenuBar* bar) {
  // Report printing and preview exist only when the window has a PreviewBusy slot, an index of 0
  // or more.
  const bool report = options_.PreviewBusyIndex >= 0;
  fileMenu_ = bar->addMenu("&File");
  fileMenu_->setObjectName("File1");
  commands_["File1"] = fileMenu_->menuAction();
  connect(AddCommand(fileMenu_, "FileOpenItem", "Open", QKeySequence("Ctrl+O")),
          &QAction::triggered, this, &TAnalysisShell::SbOpenClick);
  AddCommand(fileMenu_, "FileSaveAsItem", "&Save As...", QKeySequence("Ctrl+S"))
      ->setVisible(options_.SaveAs);
  connect(AddCommand(fileMenu_, "SaveAsBMP1", "Save as BMP File"), &QAction::triggered, this,
          &TAnalysisShell::SaveAsBMP1Click);
  connect(AddCommand(fileMenu_, "CopytoClipboard1", "Copy to Clipboard", QKeySequence("Ctrl+C")),
          &QAction::triggered, this, &TAnalysisShell::CopytoClipboard1Click);
  Command("SaveAsBMP1")->setVisible(options_.ChartExport);
  Command("CopytoClipboard1")->setVisible(options_.ChartExport);
  fileMenu_->addSeparator();
  connect(AddCommand(fileMenu_, "FilePrintItem", "&Print", QKeySequence("Ctrl+P")),
          &QAction::triggered, this, &TAnalysisShell::SbPrintClick);
  connect(AddCommand(fileMenu_, "PrintPreviewItem", "Print Pre&view"), &QAction::triggered, this,
          &TAnalysisShell::sbPreviewClick);
  Command("FilePrintItem")->setVisible(report);
  Command("PrintPreviewItem")->setVisible(report);
  connect(AddCommand(fileMenu_, "PrintPreview1", "Prin&t Slide"), &QAction::triggered, this,
          &TAnalysisShell::PrintPreview1Click);
  Command("PrintPreview1")->setVisible(options_.ChartExport);
  connect(AddCommand(fileMenu_, "FilePrintSetupItem", "P&rinter Setup"), &QAction::triggered, this,
          &TAnalysisShell::FilePrintSetupItemClick);
  Command("FilePrintSetupItem")->setVisible(false);
  // The main window's own action: its enabled state and its Ctrl+E stay
  // one, and reach the user while this window's menus fill the bar.
  if (QAction* exportResults = launcher_.ResultsExportCommand()) {
    fileMenu_->addSeparator();
    fileMenu_->addAction(exportResults);
  }
  fileMenu_->addSeparator();
  // Close does not close the window directly; it navigates back to the tachogram, which also
  // releases this window.
  connect(AddCommand(fileMenu_, "Close1", "Clo&se", QKeySequence("Ctrl+Q")), &QAction::triggered,
          this, [this] { Navigate(AnalysisTarget::Tachogram); });
  connect(AddCommand(fileMenu_, "FileExitItem", "E&xit", QKeySequence("Ctrl+X")),
          &QAction::triggered, this, &TAnalysisShell::Exit1Click);
}

void TAnalysisShell::BuildOptionsMenu(QMenuBar* bar) {
  optionsMenu_ = bar->addMenu("&Options");
  optionsMenu_->setObjectName("Options1");
  commands_["Options1"] = optionsMenu_->menuAction();
  // The group makes the three preset items mutually exclusive.
  auto* presets = new QActionGroup(this);
  struct Preset {
    const char* name;
    const char* caption;
    int set;
  };
  for (const Preset& p :
       {Preset{"Standard1", "&Standard", 1}, Preset{"Presentation2", "&Presentation", 2},
        Preset{"Custom2", "&Custom", 3}}) {
    auto* a = AddCommand(optionsMenu_, p.name, p.caption);
    a->setCheckable(true);
    a->setVisible(options_.PresetMenu);
    presets->addAction(a);
    // The set number is copied so that the lambda captures an int and not the loop variable.
    const int set = p.set;
    connect(a, &QAction::triggered, this, [this, set] { SetPreset(set); });
  }
  optionsMenu_->addSeparator();
  connect(AddCommand(optionsMenu_, "Preferences1", "Preferences"), &QAction::triggered, this,
          &TAnalysisShell::Preferences1Click);
  Command("Preferences1")->setVisible(options_.PreferencePage > 0);
  connect(AddCommand(optionsMenu_, "ChartEditor2", "Chart Editor"), &QAction::triggered, this,
          &TAnalysisShell::ChartEditor2Click);
  Command("ChartEditor2")->setVisible(options_.ChartEditor);
}

void TAnalysisShell::BuildAnalyseMenu(QMenuBar* bar) {
  analyseMenu_ = bar->addMenu("Analyse");
  analyseMenu_->setObjectName("Analyse1");
  commands_["Analyse1"] = analyseMenu_->menuAction();
  for (const auto& entry : NavigationTable) {
    auto* a = AddCommand(analyseMenu_, entry.Button, entry.MenuCaption,
                         QKeySequence(QString::fromLatin1(entry.Shortcut)));
    a->setCheckable(true);
    const bool own = entry.Target == options_.Own;
    a->setChecked(own);
    if (!own) {
      const AnalysisTarget target = entry.Target;
      // The item unchecks itself before navigating, so a refused or completed navigation leaves it
      // unchecked.
      connect(a, &QAction::triggered, this, [this, target, a] {
        a->setChecked(false);
        Navigate(target);
      });
    } else {
      // The window's own item stays checked and does nothing.
      connect(a, &QAction::triggered, a, [a] { a->setChecked(true); });
    }
  }
  // sbHRVres stays in commands_ but is neither shown nor usable from the menu.
  Command("sbHRVres")->setVisible(false);
  Command("sbHRVres")->setEnabled(false);
  // The same rule is repeated in BuildToolBar, so the menu and the navigation buttons appear
  // together.
  const bool navigation =
      options_.NavigationGroup && !(options_.HideNavigationInLongTerm && LongTermEdition);
  analyseMenu_->menuAction()->setVisible(navigation);
  // A hidden menu's items would still answer their keys, over commands of
  // the window that use the same keys.
  if (!navigation)
    for (QAction* a : analyseMenu_->actions()) a->setShortcut({});
}

void TAnalysisShell::BuildHelpMenu(QMenuBar* bar) {
  helpMenu_ = bar->addMenu("&Help");
  helpMenu_->setObjectName("Help1");
  commands_["Help1"] = helpMenu_->menuAction();
  connect(AddCommand(helpMenu_, "HelpContents1", "Help Contents", QKeySequence(Qt::Key_F1)),
          &QAction::triggered, this, &TAnalysisShell::HelpContents1Click);
  connect(AddCommand(helpMenu_, "About1", "About"), &QAction::triggered, this,
          &TAnalysisShell::About1Click);
}

QToolButton* TAnalysisShell::AddButton(const char* name, const QString& caption,
                                       const QString& hint, const char* command) {
  // Clicking the button triggers the named action. The button copies the action's enabled state
  // now and again on every QAction::changed.
  auto* b = new QToolButton(speedBar_);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  speedBar_->addWidget(b);
  buttons_[name] = b;
  QAction* action = Command(command);
  connect(b, &QToolButton::clicked, action, &QAction::trigger);
  b->setEnabled(action->isEnabled());
  connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
  return b;
}

void TAnalysisShell::BuildToolBar() {
  speedBar_ = window_->addToolBar("Speedbar");
  speedBar_->setObjectName("SSpeedbar");
  speedBar_->setMovable(false);
  speedBar_->setFloatable(false);
  AddButton("SbExit", "Exit", "Exit", "FileExitItem");
  AddButton("SbOpen", "Open", "Open", "FileOpenItem");
  if (options_.SaveAs) AddButton("SbSaveAs", "Save", "Save As", "FileSaveAsItem");
  if (options_.PreviewBusyIndex >= 0) {
    AddButton("SbPrint", "Print", "Print", "FilePrintItem");
    AddButton("sbPreview", "Preview", "Print Preview", "PrintPreviewItem");
  }
  const bool navigation =
      options_.NavigationGroup && !(options_.HideNavigationInLongTerm && LongTermEdition);
  if (!navigation) return;

  // A fixed 24-pixel gap separates the file buttons from the navigation buttons.
  auto* spacer = new QWidget(speedBar_);
  spacer->setFixedWidth(24);
  speedBar_->addWidget(spacer);
  for (const auto& entry : NavigationTable) {
    auto* b = new QToolButton(speedBar_);
    b->setObjectName(entry.Button);
    b->setText(entry.Caption);
    b->setToolTip(QString::fromLatin1(entry.Hint));
    b->setFixedSize(30, 25);
    b->setCursor(Qt::PointingHandCursor);
    const bool own = entry.Target == options_.Own;
    b->setStyleSheet(own ? OwnButtonStyle : ButtonStyle);
    QAction* placed = speedBar_->addWidget(b);
    buttons_[entry.Button] = b;
    if (!own) {
      const AnalysisTarget target = entry.Target;
      // The own window's button gets no click handler and only shows its highlight style.
      connect(b, &QToolButton::clicked, this, [this, target] { Navigate(target); });
    }
    // A widget placed in a toolbar is hidden through the QAction that addWidget returns, so the
    // Results button keeps its place in buttons_ but never shows.
    if (entry.Target == AnalysisTarget::Results) placed->setVisible(false);
  }
  if (!LongTermEdition) NavButtonWidth = Button("sbFFT")->width();
}

void TAnalysisShell::BuildSeriesWarning() {
  const TNonPositiveIntervals found = CurrentNonPositiveIntervals();
  const std::string line = NonPositiveIntervalsLine(found);
  // With no non-positive intervals the line is empty, and no warning row is built.
  if (line.empty()) return;
  seriesWarningBar_ = new QToolBar("SeriesWarning", window_);
  seriesWarningBar_->setObjectName("SeriesWarning");
  seriesWarningBar_->setMovable(false);
  seriesWarningBar_->setFloatable(false);
  seriesWarning_ = new QLabel(QString::fromStdString(line), seriesWarningBar_);
  seriesWarning_->setObjectName("SeriesWarningLabel");
  seriesWarning_->setStyleSheet(
      "QLabel { color: #a00000; background: #fff4c8; padding: 2px 6px; }");
  seriesWarning_->setToolTip(QString::fromStdString(NonPositiveIntervalsMessage(found)));
  seriesWarningBar_->addWidget(seriesWarning_);
  // Windows add rows of their own after the shell is built; the warning
  // goes under all of them once they are there.
  window_->installEventFilter(this);
}

// On the first Show, a toolbar break puts the warning on a row of its own below every toolbar the
// window added. Clearing the pointer and removing the filter make this happen once; the event is
// still passed on.
bool TAnalysisShell::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Show && seriesWarningBar_) {
    window_->addToolBarBreak();
    window_->addToolBar(seriesWarningBar_);
    seriesWarningBar_ = nullptr;
    window_->removeEventFilter(this);
  }
  return QObject::eventFilter(watched, event);
}

std::unique_ptr<platform::TReportLayout> TAnalysisShell::NewReportForm(
    const QString& caption, const QString& title, int previewZoomPercent) const {
  // The report form is given the launcher's logo chart.
  return belvaro::NewReportForm(caption, title, launcher_.LogoChart(), previewZoomPercent);
}

void TAnalysisShell::Opcija() {
  // Out-of-range sets are clamped: 0 selects Standard and 7 selects Custom. Preferences is enabled
  // only for Custom.
  const int set = std::clamp<int>(CurrentPreferenceSet, 1, 3);
  Command("Standard1")->setChecked(set == 1);
  Command("Presentation2")->setChecked(set == 2);
  Command("Custom2")->setChecked(set == 3);
  Command("Preferences1")->setEnabled(set == 3);
  if (ApplyPreset) ApplyPreset();
}

void TAnalysisShell::SetPreset(int set) {
  CurrentPreferenceSet = static_cast<uint8_t>(set);
  Opcija();
  if (Redraw) Redraw();
}

void TAnalysisShell::Standard1Click() { SetPreset(1); }
void TAnalysisShell::Presentation2Click() { SetPreset(2); }
void TAnalysisShell::Custom2Click() { SetPreset(3); }

// A cancelled preferences editor changes nothing; a confirmed one switches to the Custom preset.
void TAnalysisShell::Preferences1Click() {
  if (options_.PreferencePage <= 0) return;
  PreferencePage = options_.PreferencePage;
  if (!launcher_.EditPreferences(options_.PreferencePage)) return;
  SetPreset(3);
}

void TAnalysisShell::HelpContents1Click() {
  ShowHelpContents([this](const std::string& path) {
    return OpenUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  });
}

void TAnalysisShell::About1Click() { ShowAbout(); }

void TAnalysisShell::SaveAsBMP1Click() {
  QCustomPlot* chart = MainChart ? MainChart() : nullptr;
  if (!chart) return;
  auto name = platform::CurrentPrompt().SaveFileName("Save to Bitmap", ResultsFolder,
                                                     "Bitmap Files (*.bmp)|*.bmp");
  if (!name || name->empty()) return;
  // An extension is added only when none is present: "trace" becomes "trace.BMP", while
  // "trace.png" is kept as it is.
  if (std::filesystem::path(*name).extension().empty()) *name += ".BMP";
  QString error;
  if (!platform::SaveChartBitmap(chart, QString::fromStdString(*name), &error))
    platform::CurrentPrompt().Error(error.toStdString());
  chart->replot();
}

void TAnalysisShell::CopytoClipboard1Click() {
  if (QCustomPlot* chart = MainChart ? MainChart() : nullptr) platform::CopyChartToClipboard(chart);
}

void TAnalysisShell::PrintPreview1Click() {
  QCustomPlot* chart = MainChart ? MainChart() : nullptr;
  if (!chart) return;
  ShowChartPreview(chart, "Print Preview / Data File = " + QString::fromStdString(DataFileTitle));
  chart->replot();
}

void TAnalysisShell::FilePrintSetupItemClick() {
  RunPrinterSetup();
  if (QCustomPlot* chart = MainChart ? MainChart() : nullptr) chart->replot();
}

void TAnalysisShell::ChartEditor2Click() {
  if (QCustomPlot* chart = MainChart ? MainChart() : nullptr) RunChartEditor(chart);
}

void TAnalysisShell::NarisiTimeDiagram() {
  // Redraws the hidden report tachogram, so a report copies the current view; it does nothing
  // without ReportTachogram.
  if (reportTachogram_) reportTachogram_->NarisiTimeDiagram(TTimeAxisSpan::View, false);
}

void TAnalysisShell::sbPreviewClick() {
  const int index = options_.PreviewBusyIndex;
  // An index without a PreviewBusy slot, or a window without PrintForm1Click, leaves the preview
  // unavailable.
  if (index < 0 || index >= static_cast<int>(PreviewBusy.size()) || !PrintForm1Click) return;
  bool& busy = PreviewBusy[static_cast<std::size_t>(index)];
  // The per-window busy flag drops a second preview request that arrives while the first is still
  // being built.
  if (busy) return;
  busy = true;
  try {
    std::unique_ptr<platform::TReportLayout> report;
    {
      // The busy cursor covers only building the report; it is restored before the preview dialog
      // opens.
      platform::BusyCursor cursor;
      NarisiTimeDiagram();
      report = PrintForm1Click();
    }
    if (report) ShowReportPreview(*report);
  } catch (const std::exception& e) {
    platform::CurrentPrompt().Error(e.what());
  }
  // The flag is reset after the catch, so a std::exception thrown while building does not leave
  // the preview blocked.
  busy = false;
}

void TAnalysisShell::SbPrintClick() {
  // Unlike the preview, printing has no busy flag.
  if (options_.PreviewBusyIndex < 0 || !PrintForm1Click) return;
  try {
    NarisiTimeDiagram();
    if (auto report = PrintForm1Click()) PrintReport(*report);
  } catch (const std::exception& e) {
    platform::CurrentPrompt().Error(e.what());
  }
}

void TAnalysisShell::Release() {
  // Runs once, whichever path (navigation, open or long-term launch) reaches it first.
  if (released_) return;
  released_ = true;
  // When the window sits in an MDI sub-window, the frame is deleted with it. deleteLater lets the
  // signal handler that called this finish first.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget()))
    sub->deleteLater();
  else
    window_->deleteLater();
}

bool TAnalysisShell::Navigate(AnalysisTarget target) {
  // Navigating to the own window, to Results or after release is refused without a message.
  if (released_ || target == options_.Own || target == AnalysisTarget::Results) return false;
  if (auto refusal = SpectralGuard(target)) {
    ShowRefusal(*refusal);
    return false;
  }
  if (target == AnalysisTarget::SegmentedStatistics) {
    // The segment count comes from the CountSegments hook for the current SegmentLength, and the
    // segment guard checks it before the launch.
    const int32_t count = CountSegments(SegmentLength);
    if (auto refusal = SegmentGuard(count, options_.LongSegmentTexts)) {
      ShowRefusal(*refusal);
      return false;
    }
  }
  if (target == AnalysisTarget::Lomb) {
    // Nothing may be chosen while the main window waits for the outside
    // Lomb program.
    for (QAction* menu : window_->menuBar()->actions()) menu->setEnabled(false);
  }
  if (target == AnalysisTarget::Tachogram) {
    if (options_.ResetDisplayKindOnReturn) SequentialDisplayKind = 0;
    launcher_.ReturnToTachogram();
  } else if (target == AnalysisTarget::AR && options_.Own == AnalysisTarget::Lomb) {
    launcher_.LaunchARFromLomb();
  } else {
    launcher_.Launch(target);
  }
  Release();
  return true;
}

// Sets the display kind first, returns to the tachogram, opens the time-frequency window, then
// releases this one.
void TAnalysisShell::LaunchLongTerm(int kind) {
  if (released_) return;
  SequentialDisplayKind = kind;
  launcher_.ReturnToTachogram();
  launcher_.LaunchTimeFrequency();
  Release();
}

void TAnalysisShell::SbOpenClick() {
  if (released_) return;
  // The file is opened before the return to the tachogram, and the window is released afterwards.
  launcher_.FileOpen();
  launcher_.ReturnToTachogram();
  Release();
}

void TAnalysisShell::Exit1Click() {
  // The guard pointer clears if the launcher's exit deletes the window. In that case there is
  // nothing left to close.
  QPointer<QWidget> self(window_);
  launcher_.ReturnToTachogram();
  launcher_.FileExit();
  launcher_.RepaintTachogram();
  if (!self) return;
  // Closing the MDI sub-window or the window deletes it through WA_DeleteOnClose; released_ is not
  // set on this path.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget()))
    sub->close();
  else
    window_->close();
}

}  // namespace belvaro
