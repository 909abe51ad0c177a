// The analysis launchers of the main window and the return to the tachogram.
#include <qcustomplot.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "analysis/core/Launchers.h"
#include "analysis/core/Resample.h"
#include "analysis/core/Settings.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"

namespace belvaro {

namespace {
// Index k is the button that sbFFTseqClick(k) presses. This order is also the order of the down
// states passed to ChooseSequentialDisplayKind.
const char* const kGraphButtons[10] = {"sbWF",   "sbSur",  "sbCon1", "sbCon2", "sbPower",
                                       "sbArea", "sbLFHF", "sb4gr",  "sbPC",   "sbPC3D"};
// Button looks of the tachogram and Lomb buttons: sunken sky blue for the
// window shown, money green otherwise.
const char* const kCurrentLook = "background: #A6CAF0; border: 1px inset gray";
const char* const kNormalLook = "background: #C0DCC0";
}  // namespace

// The target is not used; pressing sb27 raises the other buttons of its exclusive group.
void TMainForm::ResetLongTermButtons(AnalysisTarget target) {
  // The exclusive group puts every other button up when the tachogram goes down.
  (void)target;
  SetPressed("sb27", true);
}

// With hideWaitPanel the Lomb wait panel is hidden before the check, whatever its result. The
// time-frequency, results and data-editor launchers pass false, so the panel stays up.
bool TMainForm::PassesLaunchCheck(AnalysisTarget target, bool hideWaitPanel) {
  if (hideWaitPanel) panel16_->hide();
  const TLaunchCheck check = CheckLaunch(target);
  if (check.Ok) return true;
  auto& prompt = platform::CurrentPrompt();
  prompt.Beep();
  prompt.Message(check.Kind, check.Message);
  // After a refusal for a target that needs the segment rule, the long-term buttons go back to the
  // tachogram button.
  if (NeedsSegmentRule(target)) ResetLongTermButtons(target);
  return false;
}

void TMainForm::LaunchWindow(AnalysisTarget target) {
  auto& factories = AnalysisFactoriesTable();
  auto it = factories.find(target);
  if (it == factories.end()) return;  // its command stays disabled until the window exists
  // The marker tool bar stays only for the statistics window.
  if (target != AnalysisTarget::Statistics) speedBarMar_->hide();
  if (target == AnalysisTarget::DataEditor) CloseWindow1Click(nullptr);
  if (target != AnalysisTarget::DataEditor) chart1_->show();
  // One analysis window at a time: one left through the main window's own
  // commands goes as though the user had left it.
  ReleaseAnalysisWindow();
  // A factory may return null; then no window is added, but the tool bar, read-out and tachogram
  // are still hidden below.
  if (QWidget* window = it->second(*this)) {
    QMdiSubWindow* sub = mdi_->addSubWindow(window, Qt::FramelessWindowHint);
    // Closing the window deletes the sub-window, and its destroyed signal then restores the main
    // menus.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    analysisSub_ = sub;
    connect(sub, &QObject::destroyed, this, [this](QObject* gone) {
      // Menus are restored only when the destroyed window is the current one or none is current. A
      // window released earlier, which is deleted later, cannot strip a newer window's menus.
      if (analysisSub_.data() == nullptr || analysisSub_.data() == gone) RestoreOwnMenus();
    });
    MergeMenus(sub);
    sub->showMaximized();
  }
  // The tachogram's tool bar is hidden and disabled while an analysis window is shown;
  // Timedomainplot1Click turns it back on.
  speedBar_->hide();
  speedBar_->setEnabled(false);
  panel5_->hide();
  chart1_->hide();
}

void TMainForm::Statistics1Click() {
  if (PassesLaunchCheck(AnalysisTarget::Statistics)) LaunchWindow(AnalysisTarget::Statistics);
}
void TMainForm::EBars1Click() {
  if (PassesLaunchCheck(AnalysisTarget::SegmentedStatistics))
    LaunchWindow(AnalysisTarget::SegmentedStatistics);
}
void TMainForm::Trend1Click() {
  if (PassesLaunchCheck(AnalysisTarget::Trend)) LaunchWindow(AnalysisTarget::Trend);
}
void TMainForm::Histogram1Click() {
  if (PassesLaunchCheck(AnalysisTarget::Histogram)) LaunchWindow(AnalysisTarget::Histogram);
}
void TMainForm::sbScatClick() {
  if (PassesLaunchCheck(AnalysisTarget::Poincare)) LaunchWindow(AnalysisTarget::Poincare);
}
void TMainForm::sbCZFClick() {
  if (PassesLaunchCheck(AnalysisTarget::CZF)) LaunchWindow(AnalysisTarget::CZF);
}
void TMainForm::ARClick() {
  if (PassesLaunchCheck(AnalysisTarget::AR)) LaunchWindow(AnalysisTarget::AR);
}
void TMainForm::FFT1Click() {
  if (PassesLaunchCheck(AnalysisTarget::FFT)) LaunchWindow(AnalysisTarget::FFT);
}

// The wait panel appears only when the Lomb results must be computed again. It is centred on the
// tachogram, so a chart of 800x600 and a panel of 200x100 put it at (300, 250). The window is
// launched either way.
void TMainForm::sbLombClick() {
  if (!PassesLaunchCheck(AnalysisTarget::Lomb)) return;
  if (DecideLombRecompute(WorkFile(LombOutputName))) {
    NerediNeVidneUkaze();
    LombWaitShown = true;
    Control("sbTD")->setStyleSheet(kNormalLook);
    Control("sbLomb")->setStyleSheet(kCurrentLook);
    panel16_->move(chart1_->width() / 2 - panel16_->width() / 2,
                   chart1_->height() / 2 - panel16_->height() / 2);
    panel16_->show();
    panel16_->raise();
  }
  LaunchWindow(AnalysisTarget::Lomb);
}

// The two button looks are switched back to the tachogram before the AR window is launched.
void TMainForm::LaunchARFromLomb() {
  panel16_->hide();
  Control("sbLomb")->setStyleSheet(kNormalLook);
  Control("sbTD")->setStyleSheet(kCurrentLook);
  ARClick();
}

void TMainForm::sbFFTseqClick(int button) {
  // The button is pressed before the check, so it stays down even when the launch is refused; -1
  // or a value over 9 leaves the buttons as they are.
  if (button >= 0 && button < 10) SetPressed(kGraphButtons[button], true);
  if (!PassesLaunchCheck(AnalysisTarget::TimeFrequency, false)) return;
  std::array<bool, 10> down{};
  // Takes the down state of all ten graph buttons, in kGraphButtons order.
  for (int k = 0; k < 10; ++k) down[static_cast<size_t>(k)] = Pressed(kGraphButtons[k]);
  ChooseSequentialDisplayKind(down);
  LaunchWindow(AnalysisTarget::TimeFrequency);
}

void TMainForm::sbResClick() {
  if (PassesLaunchCheck(AnalysisTarget::TimeFrequencyResults, false))
    LaunchWindow(AnalysisTarget::TimeFrequencyResults);
}

void TMainForm::sbDataEditorClick() {
  if (PassesLaunchCheck(AnalysisTarget::DataEditor, false))
    LaunchWindow(AnalysisTarget::DataEditor);
}

// Sends each target to its own launcher, so its launch check runs. The tachogram target returns to
// the tachogram, and Count does nothing.
void TMainForm::Launch(AnalysisTarget target) {
  switch (target) {
    case AnalysisTarget::Tachogram:
      Timedomainplot1Click();
      break;
    case AnalysisTarget::Statistics:
      Statistics1Click();
      break;
    case AnalysisTarget::SegmentedStatistics:
      EBars1Click();
      break;
    case AnalysisTarget::Trend:
      Trend1Click();
      break;
    case AnalysisTarget::Histogram:
      Histogram1Click();
      break;
    case AnalysisTarget::Poincare:
      sbScatClick();
      break;
    case AnalysisTarget::CZF:
      sbCZFClick();
      break;
    case AnalysisTarget::Lomb:
      sbLombClick();
      break;
    case AnalysisTarget::AR:
      ARClick();
      break;
    case AnalysisTarget::FFT:
      FFT1Click();
      break;
    case AnalysisTarget::Results:
      sbHRVresClick();
      break;
    case AnalysisTarget::TimeFrequency:
      LaunchTimeFrequency();
      break;
    case AnalysisTarget::TimeFrequencyResults:
      sbResClick();
      break;
    case AnalysisTarget::DataEditor:
      sbDataEditorClick();
      break;
    case AnalysisTarget::Count:
      break;
  }
}

void TMainForm::CloseWindow1Click(QWidget*) {}

// The pointer is cleared before the menus are restored and the window goes. deleteLater defers the
// deletion to the event loop instead of doing it inside the current call.
void TMainForm::ReleaseAnalysisWindow() {
  QMdiSubWindow* sub = AnalysisSubWindow();
  analysisSub_ = nullptr;
  RestoreOwnMenus();
  if (!sub) return;
  sub->hide();
  sub->deleteLater();
}

// Merging happens only when the sub-window holds a QMainWindow with a QMenuBar; otherwise the main
// bar keeps its own menus. The main window's menus and any earlier merged ones come out of the
// bar. The analysis window's own top-level menu actions then go in, the same action objects.
void TMainForm::MergeMenus(QMdiSubWindow* sub) {
  auto* window = sub ? qobject_cast<QMainWindow*>(sub->widget()) : nullptr;
  QMenuBar* own = window ? qobject_cast<QMenuBar*>(window->menuWidget()) : nullptr;
  if (!own) return;
  QMenuBar* bar = menuBar();
  for (QAction* a : ownMenus_) bar->removeAction(a);
  for (const QPointer<QAction>& a : mergedMenus_)
    if (a) bar->removeAction(a);
  mergedMenus_.clear();
  for (QAction* a : own->actions()) {
    bar->addAction(a);
    mergedMenus_.push_back(a);
  }
  own->hide();
  // The event filter moves to the new bar only when the bar changes, so one bar is never filtered
  // twice.
  if (mergedBar_.data() != own) {
    if (mergedBar_) mergedBar_->removeEventFilter(this);
    mergedBar_ = own;
    own->installEventFilter(this);
  }
}

void TMainForm::RestoreOwnMenus() {
  QMenuBar* bar = menuBar();
  for (const QPointer<QAction>& a : mergedMenus_)
    if (a) bar->removeAction(a);
  mergedMenus_.clear();
  if (mergedBar_) mergedBar_->removeEventFilter(this);
  mergedBar_ = nullptr;
  // The bar is left alone when it already holds exactly the own menus in order. Otherwise they are
  // removed and added back, which also restores their order.
  if (bar->actions() == ownMenus_) return;
  for (QAction* a : ownMenus_) bar->removeAction(a);
  bar->addActions(ownMenus_);
}

void TMainForm::sbHRVresClick() {}

void TMainForm::Timedomainplot1Click() {
  {
    const platform::BusyCursor busy;
    // The window that returns releases itself; its menus leave the bar now.
    analysisSub_ = nullptr;
    RestoreOwnMenus();
    panel16_->hide();
    NerediVidneUkaze();
    Control("sbLomb")->setStyleSheet(kNormalLook);
    Control("sbTD")->setStyleSheet(kCurrentLook);
    // The marker bar returns only when markers are switched on, a marker file was found and at
    // least one marker was loaded.
    speedBarMar_->setVisible(ShowMarkers && MarkerFileFound && MarkerCount != 0);
    Opcija();
    chart1_->show();
    setWindowTitle(QString::fromStdString(ProgramDescription + " - " + DataFileTitle));
    speedBar_->setEnabled(true);
    speedBar_->show();
    // The cursor read-out stays hidden while the Lomb wait panel is up.
    panel5_->setVisible(!LombWaitShown);
    SetPressed("sb27", true);
    // HasCommand guards against commands this edition lacks, since Command throws std::logic_error
    // for an unknown name.
    for (const char* name : {"Statistics1", "StatGraph1", "Trend1", "Histogram1", "Scatterogram1",
                             "CZFAnalysis1", "Lomb1", "AR1", "FFT1", "Results2"})
      if (HasCommand(name)) Command(name)->setChecked(false);
    // ViewMode 1 presses the RR button; any other value presses the heart-rate button.
    SetPressed(ViewMode == 1 ? "sbRR" : "sbHR", true);
    checkYAuto_->setChecked(YAutoScale == 1);
  }
  // The redraw runs after the busy cursor's scope ends, once every button and the Y check box
  // match the settings.
  sbRRClick();
  Velikost();
}

// Resamples the intervals already in memory with the current SamplingInterval and redraws;
// TimedomainOldplot instead reads the file again through FileNalozi.
void TMainForm::TimedomainNewplot() {
  RedrawKeepingView([this] {
    const TResampleStatus resampled = ResampleRR(SamplingInterval);
    if (!resampled.Complete)
      platform::CurrentPrompt().Message(platform::PromptKind::Warning, resampled.Message);
    ZbrisiTemp(ResampleWorkName);
    NoteRecordingChanged();
    FileNarisi();
  });
  chart1_->replot();
}

void TMainForm::TimedomainOldplot() {
  RedrawKeepingView([this] { FileNalozi(); });
}

// Draws the recording anew (redraw) and puts the markers, the shown range and
// the zoom back as they were.
void TMainForm::RedrawKeepingView(const std::function<void()>& redraw) {
  Opcija();
  // The markers, shown range and stretch are saved here and written back after redraw, whatever
  // the redraw did to them.
  const int32_t line1 = Marker1LineX, line2 = Marker2LineX;
  const double viewStart = ViewStart, viewEnd = ViewEnd;
  const int32_t first = StretchFirstSample, last = StretchLastSample;
  redraw();
  Marker1LineX = line1;
  Marker2LineX = line2;
  ViewStart = viewStart;
  ViewEnd = viewEnd;
  StretchFirstSample = first;
  StretchLastSample = last;
  // Exactly one of Elapsed1 and Actual1 is checked: Actual1 only with a non-zero start time in
  // actual-time format.
  Command("Elapsed1")->setChecked(RecordStartTime == 0 || !ActualTimeFormat);
  Command("Actual1")->setChecked(RecordStartTime != 0 && ActualTimeFormat);
  // The zoom is applied again only when both markers are set (-1 means unset); markers at 100 and
  // 500 call Zoom1Click.
  if (Marker1LineX != -1 && Marker2LineX != -1) Zoom1Click();
  chart1_->show();
  setWindowTitle(QString::fromStdString(ProgramDescription + " - " + DataFileTitle));
  speedBar_->setEnabled(true);
  speedBar_->show();
  panel5_->setVisible(!LombWaitShown);
}

}  // namespace belvaro
