// Beat editing, premature beats and heart-rate turbulence, the repository,
// the event markers and the ECG text export of the main window.
#include <qcustomplot.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/MarkerDlg.h"
#include "platform/qt/QtColors.h"
#include "prep/core/BeatEditing.h"
#include "prep/core/ECGTextExport.h"
#include "prep/core/RRIOutput.h"
#include "prep/core/Repository.h"
#include "prep/core/qt/MainForm.h"
#include "prep/core/qt/RepositForm.h"
#include "prep/core/qt/RepositoryWait.h"
#include "prep/detect/Turbulence.h"

namespace prep {

namespace {

// Every message box, beep and error in this file goes through the prompt that is current when it
// is called.
platform::Prompt& P() { return platform::CurrentPrompt(); }

// Clamps ActivePreset into 1..PresetTableCount before indexing. A preset of 0 or one past the end
// still picks a real table; for example, 0 reads table 1.
const PresetTable& ActiveTable() {
  return PresetTables[static_cast<std::size_t>(std::clamp(ActivePreset, 1, PresetTableCount))];
}

// Reads the slot of the active table as a packed colour value and converts it to a QColor.
QColor PresetColour(int slot) {
  return platform::ColorToQColor(
      static_cast<std::uint32_t>(ActiveTable()[static_cast<std::size_t>(slot)]));
}

// The chart owns the graph it adds. The returned pointer stays valid until the graph is removed
// from that chart.
QCPGraph* AddLine(QCustomPlot* chart, const char* name, const QColor& colour, int width = 1) {
  auto* g = chart->addGraph();
  g->setName(name);
  g->setPen(QPen(colour, width));
  return g;
}

// Draws a two-point segment from (x1, y1) to (x2, y2). The data is passed as already sorted, so
// QCustomPlot does no sorting of its own.
void SetLine(QCPGraph* g, const TChartLine& l) { g->setData({l.x1, l.x2}, {l.y1, l.y2}, true); }

// A straight-line item is infinite, so the points at y 0 and 1 only fix its direction. The line
// crosses the whole plot whatever the y range is. Because it is not selectable, clicks on it reach
// the chart.
QCPItemStraightLine* VerticalLine(QCustomPlot* chart, double x, const QPen& pen) {
  auto* line = new QCPItemStraightLine(chart);
  line->point1->setCoords(x, 0);
  line->point2->setCoords(x, 1);
  line->setPen(pen);
  line->setSelectable(false);
  return line;
}

// removeItem deletes each item, and the vector is cleared so no pointer to a deleted item is kept.
void RemoveItems(QCustomPlot* chart, std::vector<QCPItemStraightLine*>& items) {
  for (auto* item : items) chart->removeItem(item);
  items.clear();
}

// y range of a chart's graphs with a tenth of their span above and below.
void RescaleWithMargin(QCustomPlot* chart) {
  chart->rescaleAxes();
  for (QCPAxis* axis : {chart->xAxis, chart->yAxis}) {
    const QCPRange r = axis->range();
    // The margin is a tenth of the span for y and a fortieth for x, and a zero span gets a margin
    // of 1. Example: y from 600 to 900 has a span of 300, so the margin is 30 and the axis becomes
    // 570 to 930.
    const double m = r.size() > 0 ? r.size() / (axis == chart->xAxis ? 40 : 10) : 1;
    axis->setRange(r.lower - m, r.upper + m);
  }
}

}  // namespace

// Needs chart2_, chart4_, chart5_ and panel8_ to exist already. The event filter sends chart2_'s
// mouse events through eventFilter to Chart2MouseMove and Chart2MouseDown. The crosshair stays
// hidden until the pointer is inside the axis rectangle.
void TMainForm::BuildEditingControls() {
  // The ECG chart: crosshair, time read-out and the editing clicks.
  crosshair2_ = new QCPItemStraightLine(chart2_);
  crosshair2_->setVisible(false);
  crosshair2_->setSelectable(false);
  chart2_->setMouseTracking(true);
  chart2_->installEventFilter(this);

  // The premature-beat close-up and the averaged turbulence.
  lineSeries2_ = AddLine(chart4_, "LineSeries2", Qt::blue, 2);
  lineSeries2_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 5));
  lineSeries1_ = AddLine(chart4_, "LineSeries1", Qt::red, 3);
  series10_ = AddLine(chart4_, "Series10", QColor("green"), 2);
  series11_ = AddLine(chart4_, "Series11", QColor("green"), 2);
  series12_ = AddLine(chart4_, "Series12", QColor("fuchsia"), 2);
  series13_ = AddLine(chart5_, "Series13", Qt::blue, 2);
  series13_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 5));
  series15_ = AddLine(chart5_, "Series15", QColor("green"), 2);
  series16_ = AddLine(chart5_, "Series16", QColor("green"), 2);
  series17_ = AddLine(chart5_, "Series17", QColor("fuchsia"), 2);
  chart4_->yAxis->setLabel("RR Interval (ms)");
  chart5_->yAxis->setLabel("RR Interval (ms)");
  chart5_->xAxis->setLabel("Beat");

  // The panel's layout is taken to be vertical. Each label is registered in controls_ so
  // Control(name) finds it, and the labels are inserted at the top in this order.
  auto* p8 = static_cast<QVBoxLayout*>(panel8_->layout());
  int at = 0;
  for (const char* name : {"Label5", "LabelTO", "LabelTS", "LabelTS1", "LabelTOA", "LabelTSa"}) {
    auto* l = new QLabel(panel8_);
    l->setObjectName(name);
    controls_[name] = l;
    p8->insertWidget(at++, l);
  }
  p8->insertSpacing(at, 8);
  panel8_->setFrameShape(QFrame::StyledPanel);
  // Each read-out keeps to one line: a wrapped one would push into the next.
  // The side panels are as wide as the longest read-out can be.
  const QMargins margins = p8->contentsMargins();
  // The width is measured on the text made from 9999 and -9999.9999, the widest values the slope
  // read-out is sized for.
  const int longest =
      Control("LabelTS1")
          ->fontMetrics()
          .horizontalAdvance(QString::fromStdString(CloseUpBeatSlopeText(9999, -9999.9999)));
  // The width is the larger of the panel's current width and the text plus both margins, both
  // frame edges and 4 pixels. Panel 5 gets the same width, so the two side panels line up.
  const int sideWidth = std::max(
      panel8_->width(), longest + margins.left() + margins.right() + 2 * panel8_->frameWidth() + 4);
  panel8_->setFixedWidth(sideWidth);
  panel5_->setFixedWidth(sideWidth);
  panel8_->setAutoFillBackground(true);
  const std::pair<const char*, void (TMainForm::*)()> steps[] = {
      {"Firstbt", &TMainForm::FirstbtClick},
      {"Prevbt", &TMainForm::PrevbtClick},
      {"Nextbt", &TMainForm::NextbtClick},
      {"Lastbt", &TMainForm::LastbtClick}};
  for (const auto& [name, handler] : steps) {
    auto* b = static_cast<QPushButton*>(Control(name));
    b->setToolTip(b->text());
    // The handler is captured by value, so each button keeps its own member-function pointer after
    // the loop ends.
    connect(b, &QPushButton::clicked, this, [this, h = handler] { (this->*h)(); });
  }

  // Both buttons are checkable so their state shows which turbulence view is active. SearchPVC and
  // ClearTurbulenceMarks uncheck them.
  for (const char* b : {"sbPVC", "sbHRT"}) Command(b)->setCheckable(true);
  connect(Command("sbPVC"), &QAction::triggered, this, [this] { sbPVCClick(); });
  connect(Command("sbHRT"), &QAction::triggered, this, [this] { sbHRTClick(); });
  connect(Command("Open2"), &QAction::triggered, this, [this] { Open2Click(); });
  connect(Command("Save1"), &QAction::triggered, this, [this] { Save1Click(); });
  connect(Command("Clear1"), &QAction::triggered, this, [this] { Clear1Click(); });
  connect(Command("ShowMarkers1"), &QAction::triggered, this, [this] { sbShowMarClick(); });
  connect(Command("FileSaveECGItem"), &QAction::triggered, this,
          [this] { FileSaveECGItemClick(); });
  // Open2 is enabled from the start because opening from the repository needs no loaded recording.
  SetEnabled("Open2", true);

  // The marker bar: zoom and unzoom of the RR chart and the marker list.
  QWidget* bar = Control("SpeedBarMar");
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 0, 2, 0);
  // Creates a tool button on the marker bar, registers it in controls_ and appends it to the row.
  // The stretch added after the buttons keeps them at the left.
  auto barButton = [this, bar, row](const char* name, const QString& text) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(text);
    controls_[name] = b;
    row->addWidget(b);
    return b;
  };
  // The bar's zoom buttons are the tool bar's commands: enabled with them
  // once a recording is loaded.
  barButton("SpeedButtonZoom", "Zoom")->setDefaultAction(Command("SbZoom"));
  barButton("SpeedButtonUnzoom", "Unzoom")->setDefaultAction(Command("SbUnzoom"));
  connect(barButton("SpeedButton3", "List of Event Markers"), &QToolButton::clicked, this,
          [this] { SpeedButton3Click(); });
  row->addStretch();

  // Both dialogs are created once, owned by the form and shown again on each use.
  repositForm_ = new TRepositForm(this);
  markerDlg_ = new platform::TMarkerDlgForm(this);
}

// ---- Beat editing ----

void TMainForm::Chart2MouseMove(const QPoint& pos) {
  MoveCrosshair(chart2_, crosshair2_, pos, "Marker2Time");
}

void TMainForm::Chart2MouseDown(Qt::MouseButton button, const QPoint& pos) {
  // Edits are taken only in the editor view, with beats loaded and the click inside the axis
  // rectangle.
  if (view_ != View::Editor || BeatCount == 0 || !chart2_->axisRect()->rect().contains(pos)) return;
  // The axis value includes the clock start in days. Subtracting clockStart_ × 86400 gives seconds
  // from the start of the recording. Example: clockStart_ 0.5 and an axis value of 43210 give t =
  // 10 s. The left button adds a beat and the right button removes one.
  const auto t = static_cast<float>(chart2_->xAxis->pixelToCoord(pos.x()) - clockStart_ * 86400.0);
  if (button == Qt::LeftButton)
    DodajNovega(t);
  else if (button == Qt::RightButton)
    ZbrisiNajblizjega(t);
}

// The red series3_ shows the edited beats over the navy original. NarisiCrtice then redraws the
// beat arrows on the ECG chart to match.
void TMainForm::DrawEditedSeries() {
  DrawBeats(series3_, BeatTimes.data(), RRIntervals.data(), BeatCount);
  chart1_->replot();
  NarisiCrtice();
}

// Full beeps and shows the message the editing routine returned. Only Changed marks the edits
// unsaved and redraws; any other result leaves everything as it was.
void TMainForm::DodajNovega(float clickS) {
  std::string message;
  const EditResult r = prep::DodajNovega(clickS, message);
  if (r == EditResult::Full) {
    P().Beep();
    P().Message(platform::PromptKind::Warning, message);
  }
  if (r == EditResult::Changed) {
    editsUnsaved_ = true;
    DrawEditedSeries();
  }
}

void TMainForm::ZbrisiNajblizjega(float clickS) {
  // perSample is samples per second. Example: SamplesPerMs 0.5 gives 500. A window that starts at
  // sample 5000 and holds 2500 samples spans 10 s to 14.998 s, and those bounds go to the removal
  // routine.
  const double perSample = 1000.0 * SamplesPerMs;
  const double first = ecgWindow_.start / perSample;
  const double last =
      (ecgWindow_.start + static_cast<std::int64_t>(ecgWindow_.samples.size()) - 1) / perSample;
  if (prep::ZbrisiNajblizjega(clickS, first, last) == EditResult::Changed) {
    editsUnsaved_ = true;
    DrawEditedSeries();
  }
}

// ---- Premature beats and turbulence ----

bool TMainForm::SearchPVC() {
  // Refills pvcList_ on every call. With no premature beat found, both turbulence buttons are
  // unchecked and the caller stops.
  pvcList_ = PoisciPVC(RRIntervals.data(), BeatCount);
  if (pvcList_.empty()) {
    P().Message(platform::PromptKind::Information, NoPVCMessage);
    SetChecked("sbPVC", false);
    SetChecked("sbHRT", false);
    return false;
  }
  return true;
}

// The single-beat read-outs and their step buttons, and the averaged read-outs, are shown as
// alternatives, never together.
void TMainForm::ShowTurbulenceLabels(bool average) {
  for (const char* l : {"Label5", "LabelTO", "LabelTS", "LabelTS1"})
    Control(l)->setVisible(!average);
  for (const char* l : {"LabelTOA", "LabelTSa"}) Control(l)->setVisible(average);
  for (const char* b : {"Firstbt", "Prevbt", "Nextbt", "Lastbt"}) Control(b)->setVisible(!average);
}

// Removes the dashed averaged-beat lines and the orange single-beat line and unchecks both
// buttons. Callers check again the button they show.
void TMainForm::ClearTurbulenceMarks() {
  RemoveItems(chart1_, series9_);
  if (series8_) {
    chart1_->removeItem(series8_);
    series8_ = nullptr;
  }
  SetChecked("sbPVC", false);
  SetChecked("sbHRT", false);
}

void TMainForm::sbPVCClick() {
  // The search comes first, so a failed search leaves the marks and layout of the current view
  // untouched.
  if (!SearchPVC()) return;
  ClearTurbulenceMarks();
  SetChecked("sbPVC", true);
  // The layout number is set before Velikost lays the window out for the close-up.
  viewLayout_ = 2;
  ShowTurbulenceLabels(false);
  Velikost();
  pvcCurrent_ = 1;
  NarisiPVC();
}

void TMainForm::NarisiPVC() {
  // pvcCurrent_ is 1-based. Clamping it keeps the index valid even if the list shrank since the
  // last search.
  if (pvcList_.empty()) return;
  pvcCurrent_ = std::clamp(pvcCurrent_, 1, PVCCount());
  const int i = pvcList_[static_cast<std::size_t>(pvcCurrent_ - 1)];
  static_cast<QLabel*>(Control("Label5"))
      ->setText(QString::fromStdString(PVCPositionText(pvcCurrent_, PVCCount())));
  // The step buttons are disabled at the ends. Example: with 1 of 5 shown, First and Prev are off
  // and Next and Last are on.
  SetEnabled("Firstbt", pvcCurrent_ != 1);
  SetEnabled("Prevbt", pvcCurrent_ != 1);
  SetEnabled("Nextbt", pvcCurrent_ != PVCCount());
  SetEnabled("Lastbt", pvcCurrent_ != PVCCount());
  const double t = BeatTimes[static_cast<std::size_t>(i)];
  // The premature beat shown, apart from the event markers' colour.
  if (!series8_) series8_ = VerticalLine(chart1_, X(t), QPen(QColor(255, 128, 0), 2));
  // The orange line is made once and only moved afterwards, so repeated steps do not pile up
  // items.
  series8_->point1->setCoords(X(t), 0);
  series8_->point2->setCoords(X(t), 1);
  chart1_->replot();
  // The ECG window and position line follow the beat shown: cursorTime_ is set before NaloziSource
  // and RedrawPositionLine read it.
  cursorTime_ = t;
  NaloziSource();
  RedrawPositionLine();
  NarisiZoomRRI();
}

void TMainForm::NarisiZoomRRI() {
  // Relies on NarisiPVC having checked that pvcList_ is not empty and clamped pvcCurrent_.
  const int n = pvcCurrent_;
  const int i = pvcList_[static_cast<std::size_t>(n - 1)];
  const TPVCCloseUp c = prep::NarisiZoomRRI(RRIntervals.data(), BeatTimes.data(), BeatCount, i);
  QVector<double> xs, ys;
  for (const auto& p : c.points) {
    xs << p[0];
    ys << p[1];
  }
  lineSeries2_->setData(xs, ys, true);
  SetLine(lineSeries1_, c.marker);
  // The fit lines and read-outs are cleared first. A beat whose onset or slope is not valid then
  // shows blanks instead of the previous beat's values.
  for (QCPGraph* g : {series10_, series11_, series12_}) g->data()->clear();
  auto label = [this](const char* name, const std::string& text) {
    static_cast<QLabel*>(Control(name))->setText(QString::fromStdString(text));
  };
  label("LabelTO", "");
  label("LabelTS", "");
  label("LabelTS1", "");
  if (c.onsetValid) {
    SetLine(series10_, c.meanBefore);
    SetLine(series11_, c.meanAfter);
    label("LabelTO", CloseUpOnsetText(n, c.onset));
  }
  if (c.slopeValid) {
    SetLine(series12_, c.slopeLine);
    label("LabelTS", CloseUpSlopeText(n, c.slope));
    label("LabelTS1", CloseUpBeatSlopeText(n, c.slopePerBeat));
  }
  RescaleWithMargin(chart4_);
  chart4_->replot();
}

void TMainForm::FirstbtClick() {
  pvcCurrent_ = 1;
  NarisiPVC();
}

void TMainForm::PrevbtClick() {
  // Both step handlers stop at the ends, so the index never leaves 1..PVCCount.
  if (pvcCurrent_ < 2) return;
  --pvcCurrent_;
  NarisiPVC();
}

void TMainForm::NextbtClick() {
  if (pvcCurrent_ >= PVCCount()) return;
  ++pvcCurrent_;
  NarisiPVC();
}

void TMainForm::LastbtClick() {
  pvcCurrent_ = PVCCount();
  NarisiPVC();
}

void TMainForm::sbHRTClick() {
  // Either failure returns before ClearTurbulenceMarks, so the current view stays as it was.
  if (!SearchPVC()) return;
  THRTAverage a;
  if (!HRTAverage(RRIntervals.data(), BeatCount, pvcList_, a)) {
    P().Message(platform::PromptKind::Information, NoHRTBeatMessage);
    SetChecked("sbHRT", false);
    return;
  }
  ClearTurbulenceMarks();
  SetChecked("sbHRT", true);
  viewLayout_ = 3;
  ShowTurbulenceLabels(true);
  Velikost();
  const QPen arrow(QColor(255, 128, 0), 1, Qt::DashLine);
  // Each beat the average used gets a dashed orange line on the RR chart.
  for (int i : a.used)
    series9_.push_back(VerticalLine(chart1_, X(BeatTimes[static_cast<std::size_t>(i)]), arrow));
  QVector<double> ks, means;
  // One mean per beat offset from TurbulenceFirstK to TurbulenceLastK, both included, is plotted
  // against its offset.
  for (int k = TurbulenceFirstK; k <= TurbulenceLastK; ++k) {
    ks << k;
    means << a.Mean(k);
  }
  series13_->setData(ks, means, true);
  SetLine(series15_, a.meanBefore);
  SetLine(series16_, a.meanAfter);
  SetLine(series17_, a.slopeLine);
  static_cast<QLabel*>(Control("LabelTOA"))
      ->setText(QString::fromStdString(AverageOnsetText(a.onset)));
  static_cast<QLabel*>(Control("LabelTSa"))
      ->setText(QString::fromStdString(AverageSlopeText(a.slope)));
  RescaleWithMargin(chart5_);
  // Widens the x range by half a beat at each end, so the end points are not drawn on the axis
  // edge. Example: offsets from -2 to 15 would give -2.5 to 15.5.
  chart5_->xAxis->setRange(TurbulenceFirstK - 0.5, TurbulenceLastK + 0.5);
  chart5_->replot();
  chart1_->replot();
}

// ---- Repository ----

std::string TMainForm::RepositoryEntryStem() const {
  // The repository name wins; the source file name is used only when no repository name is set.
  return RepositoryStem(RepositoryName.empty() ? SourceFileName : RepositoryName);
}

void TMainForm::Save1Click() {
  const std::string stem = RepositoryEntryStem();
  // SeriesToSave is checked before the stem, so a missing series is reported first.
  if (!SeriesToSave(EmptyRRSeriesMessage, NoRRSeriesMessage)) return;
  if (stem.empty()) {
    P().Message(platform::PromptKind::Warning, NoRRSeriesMessage);
    return;
  }
  const auto entry = RepositoryEntryFiles(RepositoryFolder(WorkFolder), stem);
  // An existing entry file is replaced only after the user answers Yes. Any other answer ends the
  // save.
  if (FileCanBeOpened(entry.rpr.string()) &&
      P().Message(platform::PromptKind::Warning, RepositoryReplaceQuestion(entry.rpr),
                  platform::PromptButtons::YesNo) != platform::PromptAnswer::Yes)
    return;
  std::string error;
  bool ok = false;
  {
    // The wait scope lasts only while the entry is saved and closes before any message is shown.
    const RepositoryWaitScope wait;
    ok = SaveRepositoryEntry(
        WorkFolder, entry, std::span(BeatTimes.data(), static_cast<std::size_t>(BeatCount)),
        std::span(RRIntervals.data(), static_cast<std::size_t>(BeatCount)), RateFactor, error);
  }
  if (!ok) return P().Error(error);
  // editsUnsaved_ is cleared only after a successful save.
  editsUnsaved_ = false;
  P().Message(platform::PromptKind::Information, RepositorySavedMessage);
}

void TMainForm::Open2Click() {
  // EditsMayGo runs first, so unsaved edits are dealt with before anything is hidden.
  if (!EditsMayGo()) return;
  uvod_->hide();
  uvod1_->hide();
  std::filesystem::path selection;
  // The dialog is shown again until the user picks an entry whose file can be opened, or cancels.
  for (;;) {
    repositForm_->Prepare(RepositoryFolder(WorkFolder), true);
    if (ExecDialog(*repositForm_) != QDialog::Accepted) return;
    selection = repositForm_->RepositorySelection();
    if (!selection.empty() && FileCanBeOpened(selection.string())) break;
  }
  std::string error;
  TRepositoryOpenResult opened;
  bool ok = false;
  {
    const RepositoryWaitScope wait;
    ok = OpenRepositoryEntry(WorkFolder, RepositoryEntryOf(selection), opened, error);
  }
  // A failed open leaves the hand-over files and the loaded recording as they were.
  if (!ok) return P().Error(error);
  if (!opened.warning.empty()) P().Message(platform::PromptKind::Warning, opened.warning);

  // After a successful open, the form reads from the hand-over files in WorkFolder. FromRepository
  // also keeps ClockStartDays at zero and ime1 disabled.
  editsUnsaved_ = false;
  RRIFileName = RepositoryName = selection.string();
  RROutputFolder = RRIPathIsECGPath ? SourceFolder : RRFolder;
  MarkerFileName = EventMarkerFile(WorkFolder).string();
  std::string warning;
  ReadMarkerFile(MarkerFileName, Markers, warning);
  if (!warning.empty()) P().Message(platform::PromptKind::Warning, warning);
  CurrentRRFile = RRTempFile(WorkFolder).string();
  ECGFileName = ECGTempFile(WorkFolder).string();
  FromRepository = true;
  SetRateFactor(opened.rateFactor);
  // Charts are cleared before the series is loaded, and the editor view is shown from the start of
  // the recording.
  PripraviGrafe();
  FileNalozi();
  cursorTime_ = 0;
  EDIClick();
  EnableAfterLoad();
}

void TMainForm::Clear1Click() {
  // Shows the same dialog prepared with false instead of true; its result is not used.
  repositForm_->Prepare(RepositoryFolder(WorkFolder), false);
  ExecDialog(*repositForm_);
}

// ---- Event markers and ECG text export ----

void TMainForm::sbShowMarClick() {
  // With no markers, the command stays unchecked and the setting is left alone.
  if (!Markers.MarkersPresent) {
    P().Message(platform::PromptKind::Information, NoMarkersMessage);
    SetChecked("ShowMarkers1", false);
    return;
  }
  ShowMarkers = !ShowMarkers;
  SetChecked("ShowMarkers1", ShowMarkers);
  Velikost();
  // The choice is saved in the settings, then the lines are redrawn.
  settingsIni_.WriteBool("Markers", "show", ShowMarkers);
  NarisiMarkerje();
}

void TMainForm::NarisiMarkerje() {
  // Old lines are removed first, so each call draws the markers once.
  RemoveItems(chart1_, markerLines_);
  const bool show = ShowMarkers && Markers.MarkersPresent;
  SetChecked("ShowMarkers1", show);
  if (show) {
    const QPen pen(PresetColour(13), 1);
    // Draws only as many lines as both the marker count and the stored times allow.
    const int n = std::min<int>(Markers.MarkerCount, static_cast<int>(Markers.MarkerTimes.size()));
    for (int k = 0; k < n; ++k)
      markerLines_.push_back(
          VerticalLine(chart1_, X(Markers.MarkerTimes[static_cast<std::size_t>(k)]), pen));
  }
  chart1_->replot();
}

void TMainForm::SpeedButton3Click() {
  markerDlg_->Fill(MarkerListText(Markers, clockStart_, TimeAxisHMS));
  ExecDialog(*markerDlg_);
  chart1_->replot();
}

void TMainForm::FileSaveECGItemClick() {
  // Ends at once if the save dialog is cancelled.
  const auto name = P().SaveFileName("Save ECG As TXT File", ECGFolder, "ECG files (*.TXT)|*.TXT");
  if (!name) return;
  std::filesystem::path target = *name;
  // A name without an extension gets .TXT appended.
  if (target.extension().empty()) target += ".TXT";
  chart1_->replot();
  std::string error;
  bool ok = false;
  {
    const platform::BusyCursor busy;
    progress_->setValue(0);
    progress_->show();
    int calls = 0;
    ok = ExportECGText(ECGFileName, target, RateFactor, error, [&](double done) {
      // The progress bar is updated on every 16th callback only. Example: done 0.42 shows 42. User
      // input is excluded from the event processing, so the window repaints but clicks wait until
      // the export ends.
      if (++calls % 16 != 0) return;
      progress_->setValue(static_cast<int>(100 * done));
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    progress_->hide();
  }
  if (!ok) P().Error(error);
}

}  // namespace prep
