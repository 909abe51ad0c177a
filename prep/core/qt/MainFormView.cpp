// The detection run and the ECG and RR views of the main window.
#include <qcustomplot.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <cmath>

#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/QtColors.h"
#include "prep/core/InputKinds.h"
#include "prep/core/RRIOutput.h"
#include "prep/core/qt/MainForm.h"
#include "prep/core/qt/NumEdit.h"
#include "prep/core/qt/SmallDialogs.h"

namespace prep {

namespace {

// Every message box and beep in this file goes through the current prompt.
platform::Prompt& P() { return platform::CurrentPrompt(); }

// A clock time of an axis value in seconds (the clock start included).
QString ClockText(double x, bool leadingZero) {
  // Rounds to the nearest second, then wraps into one day; the double modulo also wraps negative
  // values. Example: 90061.4 becomes 3661, shown as 01:01:01 with leading zeros and as 1:1:01
  // without them; -1 becomes 23:59:59.
  auto s = static_cast<long long>(std::floor(x + 0.5));
  s = ((s % 86400) + 86400) % 86400;
  const auto h = s / 3600, m = s / 60 % 60, sec = s % 60;
  return leadingZero ? QString("%1:%2:%3")
                           .arg(h, 2, 10, QChar('0'))
                           .arg(m, 2, 10, QChar('0'))
                           .arg(sec, 2, 10, QChar('0'))
                     : QString("%1:%2:%3").arg(h).arg(m).arg(sec, 2, 10, QChar('0'));
}

// Axis labels as a clock.
class TClockTicker : public QCPAxisTicker {
 public:
  explicit TClockTicker(bool leadingZero) : leadingZero_(leadingZero) {}

 protected:
  // Whole seconds at least: a clock label has no fractions.
  double getTickStep(const QCPRange& range) override {
    // The default step is rounded to whole seconds and is never below 1 s, so no two ticks share a
    // label.
    return std::max(1.0, std::round(QCPAxisTicker::getTickStep(range)));
  }
  QString getTickLabel(double tick, const QLocale&, QChar, int) override {
    return ClockText(tick, leadingZero_);
  }

 private:
  bool leadingZero_;
};

// Adaptive sampling lets long RR and ECG series draw quickly when zoomed out.
QCPGraph* Line(QCustomPlot* chart, const char* name, const QColor& colour, int width = 1) {
  auto* g = chart->addGraph();
  g->setName(name);
  g->setPen(QPen(colour, width));
  g->setAdaptiveSampling(true);
  return g;
}

// Reads the clock time of a recording's start text as days.
double ClockStartDays() {
  // Returns zero when the axis does not show the time of day, the start time is unknown, or the
  // recording came from the repository.
  if (!(TimeOfDayAxis && StartTimeKnown && !FromRepository)) return 0;
  int h = 0, m = 0, s = 0;
  const std::string t = NormaliseStartTime(RecordingStartTime);
  // Hours and minutes must both be read; seconds are optional. Example: 13:30 gives 48600 / 86400
  // = 0.5625 days.
  if (std::sscanf(t.c_str(), "%d:%d:%d", &h, &m, &s) < 2) return 0;
  return (h * 3600.0 + m * 60.0 + s) / 86400.0;
}

}  // namespace

void TMainForm::BuildCharts() {
  client_ = new QWidget(this);
  client_->setObjectName("ClientArea");
  setCentralWidget(client_);
  // Each chart starts hidden and is registered in controls_. The views decide later which ones are
  // shown.
  auto make = [this](const char* name) {
    auto* c = new QCustomPlot(client_);
    c->setObjectName(name);
    c->setNoAntialiasingOnDrag(true);
    c->hide();
    controls_[name] = c;
    return c;
  };
  chart1_ = make("Chart1");
  chart2_ = make("Chart2");
  chart3_ = make("Chart3");
  chart4_ = make("Chart4");
  chart5_ = make("Chart5");
  // chart1_ holds, in this order: the loaded series (navy), the edited series (red), the viewer's
  // RR excerpt (red circles) and the position line (black).
  series1_ = Line(chart1_, "Series1", QColor("navy"));
  series3_ = Line(chart1_, "Series3", Qt::red);
  series4_ = Line(chart1_, "Series4", Qt::red);
  series4_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, Qt::red, 5));
  series7_ = Line(chart1_, "Series7", Qt::black, 2);
  series5_ = Line(chart3_, "Series5", QColor("navy"));
  ecg_ = Line(chart2_, "FastLineSeries1", QColor("navy"));
  series6_ = Line(chart2_, "Series6", Qt::red);
  crosshair_ = new QCPItemStraightLine(chart1_);
  crosshair_->setVisible(false);
  crosshair_->setSelectable(false);
  // The RR chart zooms by the rectangle the user drags.
  chart1_->setSelectionRectMode(QCP::srmZoom);
  chart1_->setMouseTracking(true);
  chart1_->installEventFilter(this);
  chart1_->xAxis->setLabel("Time (s)");
  chart2_->yAxis->setLabel("");
  // The charts paint every pixel themselves, so Qt skips erasing their background first.
  for (QCustomPlot* c : {chart1_, chart2_, chart3_, chart4_, chart5_})
    c->setAttribute(Qt::WA_OpaquePaintEvent);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // Mouse moves and presses on both charts go to their handlers. Apart from the right press on
  // chart1_, each event then goes on to the base filter and the chart.
  if (watched == chart1_) {
    if (event->type() == QEvent::MouseMove)
      Chart1MouseMove(static_cast<QMouseEvent*>(event)->pos());
    else if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      Chart1MouseDown(e->button(), e->pos());
      // The right button moves the cursor; it starts no zoom rectangle.
      if (e->button() == Qt::RightButton) return true;
    }
  } else if (watched == chart2_) {
    if (event->type() == QEvent::MouseMove)
      Chart2MouseMove(static_cast<QMouseEvent*>(event)->pos());
    else if (event->type() == QEvent::MouseButtonPress)
      Chart2MouseDown(static_cast<QMouseEvent*>(event)->button(),
                      static_cast<QMouseEvent*>(event)->pos());
  }
  return QMainWindow::eventFilter(watched, event);
}

double TMainForm::X(double tS) const { return AxisX(tS, clockStart_); }

std::string TMainForm::TimeLabel(double x) const {
  // Without h:m:s, the time is shown in seconds with one decimal.
  if (!TimeAxisHMS) return FixedDot(x, 1);
  return ClockText(x, HMSLeadingZero).toStdString();
}

void TMainForm::SetTimeAxes() {
  const QString title = TimeAxisHMS ? "Time (h:m:s)" : "Time (s)";
  // chart5_ is left out because its x axis counts beats, not time. The axis frees the ticker it
  // replaces.
  for (QCustomPlot* c : {chart1_, chart2_, chart3_, chart4_}) {
    c->xAxis->setLabel(title);
    if (TimeAxisHMS)
      c->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TClockTicker(HMSLeadingZero)));
    else
      c->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
  }
}

void TMainForm::ApplyRRYAxis() {
  // In auto mode, chart1_ gets its data range plus a tenth on each side, and only when series1_
  // holds data. Example: 600 to 1000 ms becomes 560 to 1040.
  if (YAutoScale) {
    if (series1_->dataCount() > 0) {
      chart1_->yAxis->rescale();
      const QCPRange r = chart1_->yAxis->range();
      chart1_->yAxis->setRange(r.lower - r.size() / 10, r.upper + r.size() / 10);
    }
    chart3_->yAxis->rescale();
  } else {
    // In fixed mode, both RR charts get the same stored range.
    chart1_->yAxis->setRange(YScaleMin, YScaleMax);
    chart3_->yAxis->setRange(YScaleMin, YScaleMax);
  }
}

// ---- Detection run ----

void TMainForm::ReportRunError(const std::string& message) {
  panel7_->hide();
  progress_->hide();
  P().Error(message);
}

void TMainForm::RRDClick(bool) {
  // runs_ counts detection runs; EndOpening compares it to decide whether a new recording replaced
  // the kept one.
  ++runs_;
  Control("Memo1")->show();
  Control("Memo2")->hide();
  NameRunOutputs([this](const std::string& f) { return JeCD(f, true); });
  uvod_->hide();
  uvod1_->hide();
  (void)DeleteHandOverFile(UnfilteredECGFile(WorkFolder));
  if (FilterEnabled) {
    FilterStatus st;
    {
      const platform::BusyCursor busy;
      chart3_->show();
      for (QCPAxis* a : {chart3_->xAxis, chart3_->yAxis}) a->setVisible(false);
      series5_->setVisible(false);
      chart3_->setBackground(palette().button());
      panel7_->setText("Wait, filtering data ...");
      panel7_->show();
      panel7_->raise();
      Velikost();
      chart3_->replot();
      // Events are processed once, so the wait panel paints before the filter blocks the window.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      st = FilterSampleFile(WorkFolder, FilterLowCutoff, FilterHighCutoff, SamplingRate);
    }
    // A filter error is reported, but detection still goes on.
    if (!st.Message.empty()) P().Error(st.Message);
  }
  Control("Panel5")->hide();
  view_ = View::Detection;
  // The editor and turbulence commands stay disabled until EnableAfterLoad runs after loading.
  for (const char* b : {"SbEDI", "sbDedi", "sbPVC", "sbHRT"}) SetEnabled(b, false);
  for (QCustomPlot* c : {chart1_, chart2_, chart4_, chart5_}) c->hide();
  SetEnabled("YScale1", true);
  SetEnabled("Grid1", true);
  for (const char* c : {"Grid2", "ECGWindow1", "ECGWindow2"}) SetEnabled(c, false);
  series5_->data()->clear();
  RR();
}

void TMainForm::RR() {
  ++runs_;
  // Marks the edits saved because the new series replaces the edited one.
  editsUnsaved_ = false;  // a new series replaces the edited one
  for (const char* c : {"FileSaveItem", "FileSaveAsItem", "FileSaveECGItem", "SbSaveAs"})
    SetEnabled(c, true);
  currentMode_ = 2;
  setWindowTitle(QString::fromStdString("R-Wave Detector - " +
                                        std::filesystem::path(RRIFileName).filename().string()));
  // Missing file names fall back to the hand-over files in WorkFolder.
  if (ECGFileName.empty()) ECGFileName = ECGTempFile(WorkFolder).string();
  if (CurrentRRFile.empty()) CurrentRRFile = RRTempFile(WorkFolder).string();
  SampleFileInfo info;
  std::string error;
  // If the sample file cannot be inspected, the run stops before the rate factor changes.
  if (!InspectSampleFile(ECGFileName, info, error)) return ReportRunError(error);
  SetRateFactor(RunRateFactor(info, InputFormat, RateFactor));

  std::string implausible;
  // Input format 21 skips detection and goes straight to loading the RR file.
  if (InputFormat != 21) {
    // The detector chart shows the RR series as it grows, or the wait panel.
    chart3_->show();
    for (QCPAxis* a : {chart3_->xAxis, chart3_->yAxis}) a->setVisible(ShowRWaveGraph);
    series5_->setVisible(ShowRWaveGraph);
    series5_->data()->clear();
    panel7_->setText("Wait, processing data ...");
    panel7_->setVisible(!ShowRWaveGraph);
    panel7_->raise();
    progress_->setValue(0);
    progress_->show();
    Velikost();
    const DetectionOptions options = CurrentDetectionOptions();
    DetectionResult result;
    {
      const platform::BusyCursor busy;
      int blocks = 0;
      result =
          Data2RR(ECGFileName, CurrentRRFile, options, [this, &blocks](const DetectionProgress& p) {
            if (ShowRWaveGraph)
              for (const RRLine& l : p.newLines)
                if (l.rrMs != 0) series5_->addData(l.timeMs / 1000.0, l.rrMs);
            if (++blocks % 64 != 0) return;
            progress_->setValue(
                p.samplesTotal ? static_cast<int>(100.0 * p.samplesDone / p.samplesTotal) : 0);
            if (ShowRWaveGraph) {
              series5_->rescaleAxes();
              chart3_->replot(QCustomPlot::rpImmediateRefresh);
            }
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
          });
    }
    progress_->hide();
    panel7_->hide();
    chart3_->hide();
    // A failed detection returns before the charts are loaded or the view is switched.
    if (!result.ok) return ReportRunError(result.message);
    implausible = CheckDetectionRun(ECGFileName, CurrentRRFile, options);
  }
  PripraviGrafe();
  FileNalozi();
  view_ = View::Editor;
  cursorTime_ = 0;
  maliEDI();
  RedrawPositionLine();
  EnableAfterLoad();
  // One box: an empty series is said first, then what the detector made of
  // the signal and the Rescale that would help.
  if (!CurrentSeriesHasRRIntervals()) {
    P().Beep();
    std::string text = TooFewBeatsMessage(InputFormat == 1 ? ADCFileName : SourceFileName);
    if (!implausible.empty()) text += "\r\n" + implausible;
    P().Message(platform::PromptKind::Warning, text);
  } else if (!implausible.empty()) {
    P().Message(platform::PromptKind::Warning, implausible);
  }
}

void TMainForm::EnableAfterLoad() {
  SetEnabled("SbEDI", true);
  // A recording from the repository has no clock time.
  SetEnabled("ime1", !FromRepository);
  // Commands that need a recording are enabled only when the loaded series has a non-zero
  // duration.
  const bool any = recordDuration_ != 0;
  for (const char* b : {"sbDedi", "sbPVC", "sbHRT", "SpeedButton1", "SpeedButton4", "SpeedButton5",
                        "Analiza1", "Analiza2", "Analiza3"})
    SetEnabled(b, any);
}

void TMainForm::PripraviGrafe() {
  for (QCPGraph* g : {series1_, ecg_, series3_, series6_, series7_, series4_}) g->data()->clear();
  // The ECG beat arrows are deleted with their chart items, and their pointers are dropped.
  for (QCPItemLine* m : beatMarks_) chart2_->removeItem(m);
  beatMarks_.clear();
  ApplyRRYAxis();
}

void TMainForm::DrawBeats(QCPGraph* graph, const double* timesS, const double* rrMs, int count) {
  // Beat times in seconds become axis positions through X. The points are passed as sorted, so
  // times must ascend.
  QVector<QCPGraphData> points(count);
  for (int i = 0; i < count; ++i) points[i] = QCPGraphData(X(timesS[i]), rrMs[i]);
  graph->data()->set(points, true);
}

void TMainForm::FileNalozi() {
  RRLoadResult r;
  {
    const platform::BusyCursor busy;
    CurrentRRFile = JeCD(CurrentRRFile, false);
    // The clock start is read before loading, so DrawBeats places the beats on the right axis.
    clockStart_ = ClockStartDays();
    r = LoadRRSeries(CurrentRRFile, RRIHeaderWanted());
  }
  // On failure, the navy series and the kept copies stay empty.
  series1_->data()->clear();
  loadedTimesS_.clear();
  loadedRRMs_.clear();
  if (!r.ok) return ReportRunError(r.message);
  if (!r.message.empty()) P().Message(platform::PromptKind::Warning, r.message);
  // The series as loaded is copied. Later edits to BeatTimes and RRIntervals leave these copies
  // unchanged, and RedrawViews draws series1_ from them.
  loadedTimesS_.assign(BeatTimes.begin(), BeatTimes.begin() + BeatCount);
  loadedRRMs_.assign(RRIntervals.begin(), RRIntervals.begin() + BeatCount);
  DrawBeats(series1_, loadedTimesS_.data(), loadedRRMs_.data(), BeatCount);
  rrMin_ = r.rrMin;
  rrMax_ = r.rrMax;
  recordDuration_ = r.endTimeMs / 1000.0;
}

void TMainForm::maliEDI() {
  // Switches to the editor: editor view commands on, viewer ECG window command off.
  Command("SbEDI")->setChecked(true);
  Command("sbDedi")->setChecked(false);
  SetEnabled("ECGWindow1", true);
  SetEnabled("ECGWindow2", false);
  for (const char* c : {"sbShowMar", "ShowMarkers1", "SbZoom", "SbUnzoom", "FileSaveItem",
                        "FileSaveAsItem", "FileSaveECGItem", "SbSaveAs", "Clear1"})
    SetEnabled(c, true);
  // An entry is named after its recording.
  SetEnabled("Save1", !RepositoryEntryStem().empty());
  currentMode_ = 3;
  setWindowTitle(QString::fromStdString("RR Interval Editor - " +
                                        std::filesystem::path(RRIFileName).filename().string()));
  FileNarisi();
  NaloziSource();
}

void TMainForm::FileNarisi() {
  series4_->data()->clear();
  NerediVidneUkaze();
  SetEnabled("Grid2", true);
  // The RR chart spans the sample file: its bytes over 1000 x RateFactor.
  SampleFileInfo info;
  std::string error;
  double spanS = recordDuration_;
  // Uses the recording duration when the sample file cannot be inspected or the rate factor is not
  // positive. The x range is never shorter than 1 s.
  if (InspectSampleFile(ECGFileName, info, error) && RateFactor > 0)
    spanS = std::nearbyint(static_cast<double>(info.words * 2) / (1000.0 * RateFactor));
  chart1_->xAxis->setRange(X(0), X(std::max(spanS, 1.0)));
  ApplyRRYAxis();
  // Redrawing the RR view clears any turbulence marks and redraws the event markers.
  ClearTurbulenceMarks();
  NarisiMarkerje();
  UpdateReadouts();
}

void TMainForm::NaloziSource() {
  const PresetTable& t = PresetTables[static_cast<std::size_t>(std::clamp(ActivePreset, 1, 3))];
  // The ECG window length comes from preset slot 23 in the viewer, clamped to 2 to 60 s, and from
  // slot 21 otherwise, clamped to 2 to 20 s.
  const double seconds =
      view_ == View::Viewer ? std::clamp(t[23], 2, 60) : std::clamp(t[21], 2, 20);
  const int n = ECGWindowLength(SamplesPerMs, seconds);
  // The gain depends on the input: system gain for format 2 with converter mode 0, one over the
  // display divisor (at least 1) for format 21, otherwise 1.
  const double gain = (ConverterMode == 0 && InputFormat == 2) ? SystemECGGain
                      : InputFormat == 21 ? 1.0 / std::max(1.0, WAVDisplayDivisor)
                                          : 1.0;
  std::string error;
  bool ok = false;
  {
    const platform::BusyCursor busy;
    ok = ReadECGWindow(ECGFileName, cursorTime_, SamplesPerMs, n, gain, ecgWindow_, error);
  }
  ecg_->data()->clear();
  if (!ok) return ReportRunError(error);
  // Copies no more samples than ECGSamples can hold.
  const std::size_t count = std::min(ecgWindow_.samples.size(), ECGSamples.size());
  QVector<QCPGraphData> points(static_cast<int>(count));
  double lo = 0, hi = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::int16_t v = ecgWindow_.samples[k];
    ECGSamples[k] = v;
    points[static_cast<int>(k)] = QCPGraphData(
        X((ecgWindow_.start + static_cast<std::int64_t>(k)) / (1000.0 * SamplesPerMs)), v);
    lo = k == 0 ? v : std::min<double>(lo, v);
    hi = k == 0 ? v : std::max<double>(hi, v);
  }
  ecg_->data()->set(points, true);
  if (count > 0) chart2_->xAxis->setRange(points.front().key, points.back().key);
  // Slot 20 set to 1 fixes the y range at ±2048. Otherwise the range is the data range plus a
  // twentieth, and one extra unit when the signal is flat. Example: -200 to 800 gives -250 to 850.
  const bool fixed = t[20] == 1;
  if (fixed)
    chart2_->yAxis->setRange(-2048, 2048);
  else
    chart2_->yAxis->setRange(lo - (hi - lo) / 20, hi + (hi - lo) / 20 + (hi == lo ? 1 : 0));
  if (view_ == View::Editor) NarisiCrtice();
  if (view_ == View::Viewer) NarisiDelRR();
  chart2_->show();
  // The red centre line sits n/2 samples after the window start. Its ±3000 ends reach past the
  // fixed ±2048 range.
  const double centre = (n / 2 + ecgWindow_.start) / (1000.0 * SamplesPerMs);
  series6_->data()->clear();
  series6_->addData(X(centre), -3000);
  series6_->addData(X(centre), 3000);
  // A newly loaded window is always unzoomed, so only the zoom and paging buttons are enabled.
  ecgZoomed_ = false;
  SetEnabled("BitBtn1", true);
  SetEnabled("BitBtn2", false);
  SetEnabled("BitBtn3", true);
  SetEnabled("BitBtn4", true);
  chart2_->replot();
  UpdateReadouts();
}

// ---- Views ----

void TMainForm::EDIClick() {
  // Nothing happens with neither beats nor an RR file to show.
  if (BeatCount == 0 && CurrentRRFile.empty()) return;
  Velikost();
  Control("Memo1")->show();
  Control("Memo2")->hide();
  Control("BitBtn1")->show();
  Control("BitBtn2")->show();
  SetEnabled("BitBtn3", true);
  SetEnabled("BitBtn4", true);
  view_ = View::Editor;
  maliEDI();
  RedrawPositionLine();
}

void TMainForm::DediClick() {
  if (BeatCount == 0 && CurrentRRFile.empty()) return;
  Velikost();
  series7_->data()->clear();
  Control("BitBtn1")->hide();
  Control("BitBtn2")->hide();
  for (const char* c : {"BitBtn3", "BitBtn4", "sbShowMar", "ShowMarkers1", "SbZoom", "SbUnzoom"})
    SetEnabled(c, true);
  SetChecked("ShowMarkers1", ShowMarkers);
  Control("Memo1")->hide();
  Control("Memo2")->show();
  view_ = View::Viewer;
  Command("sbDedi")->setChecked(true);
  Command("SbEDI")->setChecked(false);
  SetEnabled("ECGWindow1", false);
  SetEnabled("ECGWindow2", true);
  // The viewer shows no beat arrows on the ECG chart.
  for (QCPItemLine* m : beatMarks_) chart2_->removeItem(m);
  beatMarks_.clear();
  currentMode_ = 4;
  setWindowTitle(QString::fromStdString("ECG Viewer - " +
                                        std::filesystem::path(RRIFileName).filename().string()));
  FileNarisi();
  NaloziSource();
  RedrawPositionLine();
}

void TMainForm::RedrawPositionLine() {
  // The line's height comes from the scale mode and the loaded RR minimum and maximum.
  const AxisRange span = PositionLineSpan(YAutoScale, rrMin_, rrMax_);
  series7_->data()->clear();
  series7_->addData(X(cursorTime_), span.lower);
  series7_->addData(X(cursorTime_), span.upper);
  chart1_->replot();
}

// Assumes BeatTimes ascend: the loop stops at the first beat past the visible range.
void TMainForm::NarisiCrtice() {
  for (QCPItemLine* m : beatMarks_) chart2_->removeItem(m);
  beatMarks_.clear();
  const QCPRange r = chart2_->xAxis->range();
  const QCPRange y = chart2_->yAxis->range();
  const PresetTable& t = PresetTables[static_cast<std::size_t>(std::clamp(ActivePreset, 1, 3))];
  const QPen pen(platform::ColorToQColor(static_cast<std::uint32_t>(t[79])), 2);
  for (int i = 0; i < BeatCount; ++i) {
    const double x = X(BeatTimes[static_cast<std::size_t>(i)]);
    if (x > r.upper) break;
    if (x < r.lower) continue;
    auto* arrow = new QCPItemLine(chart2_);
    arrow->setPen(pen);
    // Arrows run from 2% to 12% below the top of the ECG range. Example: -250 to 850 (span 1100)
    // gives 828 down to 718.
    arrow->start->setCoords(x, y.upper - y.size() * 0.02);
    arrow->end->setCoords(x, y.upper - y.size() * 0.12);
    arrow->setHead(QCPLineEnding::esSpikeArrow);
    arrow->setSelectable(false);
    beatMarks_.push_back(arrow);
  }
  chart2_->replot();
}

void TMainForm::NarisiDelRR() {
  const PresetTable& t = PresetTables[static_cast<std::size_t>(std::clamp(ActivePreset, 1, 3))];
  const double w = std::clamp(t[23], 2, 60);
  // The excerpt starts where RRExcerptStart puts a window of the viewer's length around the cursor
  // within the recording.
  const double e = RRExcerptStart(cursorTime_, w, recordDuration_);
  series4_->data()->clear();
  for (int i : RRExcerptBeats(BeatTimes.data(), BeatCount, e, w))
    series4_->addData(X(BeatTimes[static_cast<std::size_t>(i)]),
                      RRIntervals[static_cast<std::size_t>(i)]);
  chart1_->replot();
}

void TMainForm::UpdateReadouts() {
  auto set = [this](const char* name, const std::string& text) {
    static_cast<QLabel*>(Control(name))->setText(QString::fromStdString(text));
  };
  set("Marker1Time", TimeLabel(X(cursorTime_)));
  // The ECG read-out shows the time of the window's middle sample, and only once a window is
  // loaded.
  if (!ecgWindow_.samples.empty())
    set("Marker2Time",
        TimeLabel(X((ecgWindow_.start + ecgWindow_.length / 2) / (1000.0 * SamplesPerMs))));
}

bool TMainForm::MoveCrosshair(QCustomPlot* chart, QCPItemStraightLine* line, const QPoint& pos,
                              const char* readout) {
  const bool inside = chart->axisRect()->rect().contains(pos);
  // The crosshair hides outside the axis rectangle. A queued replot merges the many repaints that
  // mouse moves would ask for.
  line->setVisible(inside);
  if (inside) {
    const double x = chart->xAxis->pixelToCoord(pos.x());
    line->point1->setCoords(x, 0);
    line->point2->setCoords(x, 1);
    static_cast<QLabel*>(Control(readout))->setText(QString::fromStdString(TimeLabel(x)));
  }
  chart->replot(QCustomPlot::rpQueuedReplot);
  return inside;
}

void TMainForm::Chart1MouseMove(const QPoint& pos) {
  if (!MoveCrosshair(chart1_, crosshair_, pos, "tempT")) return;
  const double x = crosshair_->point1->coords().x();
  if (ShowMarkers && Markers.MarkersPresent && Markers.MarkerCount > 0) {
    // The nearest marker: boundaries at the midpoints between marker times.
    const int n = std::min<int>(Markers.MarkerCount, static_cast<int>(Markers.MarkerTimes.size()));
    int best = 0;
    for (int i = 1; i < n; ++i) {
      const double mid = X((Markers.MarkerTimes[i - 1] + Markers.MarkerTimes[i]) / 2);
      if (x >= mid) best = i;
    }
    if (n > 0) {
      static_cast<QLabel*>(Control("Label22"))
          ->setText(QString("%1/%2").arg(best + 1).arg(Markers.MarkerCount));
      static_cast<QLabel*>(Control("Label26"))
          ->setText(QString::fromStdString(Markers.MarkerLabels[best]));
      static_cast<QLabel*>(Control("Label24"))
          ->setText(QString::fromStdString(TimeLabel(X(Markers.MarkerTimes[best]))));
    }
  }
}

void TMainForm::Chart1MouseDown(Qt::MouseButton button, const QPoint& pos) {
  if (BeatCount == 0 || !chart1_->axisRect()->rect().contains(pos)) return;
  if (button == Qt::RightButton) {
    // Snaps the clicked axis position to a cursor time with SnapCursor, which gets the sampling
    // rate and the clock start.
    cursorTime_ = SnapCursor(chart1_->xAxis->pixelToCoord(pos.x()), SamplesPerMs, clockStart_);
    if (view_ == View::Viewer) NarisiDelRR();
  } else {
    return;  // the left button draws the zoom rectangle
  }
  SetEnabled("BitBtn3", true);
  SetEnabled("BitBtn4", true);
  RedrawPositionLine();
  // The ECG window is reloaded around the new cursor time.
  NaloziSource();
}

void TMainForm::SbZoomClick() {
  P().Message(platform::PromptKind::Information,
              "You can zoom by drawing a rectangle around\r\nthe RRI Chart area you want to see "
              "in detail.");
}

void TMainForm::Unzoom1Click() {
  static_cast<QLabel*>(Control("Marker1Time"))->setText("0");
  static_cast<QLabel*>(Control("Marker2Time"))->setText("0");
  // Shows the whole recording again, from 0 to its duration and at least 1 s.
  chart1_->xAxis->setRange(X(0), X(std::max(recordDuration_, 1.0)));
  ApplyRRYAxis();
  chart1_->replot();
}

void TMainForm::SetECGRange(double lower, double upper) {
  // An empty or reversed range is ignored.
  if (!(upper > lower)) return;
  chart2_->xAxis->setRange(lower, upper);
  if (view_ == View::Editor) NarisiCrtice();
  chart2_->replot();
}

void TMainForm::BitBtn1Click() {
  if (ecg_->dataCount() == 0) return;
  const double lo = ecg_->data()->constBegin()->key, hi = (ecg_->data()->constEnd() - 1)->key;
  // The editor and the viewer each keep their own zoom factor. While zoomed, paging is disabled
  // until the user unzooms.
  const AxisRange r =
      ECGZoomRange(lo, hi, view_ == View::Editor ? editorZoomFactor_ : viewerZoomFactor_);
  SetECGRange(r.lower, r.upper);
  ecgZoomed_ = true;
  for (const char* b : {"BitBtn1", "BitBtn3", "BitBtn4"}) SetEnabled(b, false);
  SetEnabled("BitBtn2", true);
}

void TMainForm::BitBtn2Click() {
  if (ecg_->dataCount() == 0) return;
  const double lo = ecg_->data()->constBegin()->key, hi = (ecg_->data()->constEnd() - 1)->key;
  // The chart's own unzoom follows the widened range: the loaded window.
  SetECGRange(lo, hi);
  ecgZoomed_ = false;
  for (const char* b : {"BitBtn1", "BitBtn3", "BitBtn4"}) SetEnabled(b, true);
  SetEnabled("BitBtn2", false);
}

void TMainForm::AfterECGPage() {
  const QCPRange r = chart2_->xAxis->range();
  const int n = ecgWindow_.length;
  auto sampleX = [this](std::int64_t k) { return X(k / (1000.0 * SamplesPerMs)); };
  // If paging moved the range before or past the loaded window, the cursor goes to the new range's
  // centre and the window is reloaded there. Otherwise only the cursor moves to the centre.
  if (r.lower < sampleX(ecgWindow_.start)) {
    cursorTime_ = r.lower - clockStart_ * 86400 + (r.size() / 2);
    NaloziSource();
  } else if (r.upper > sampleX(ecgWindow_.start + n)) {
    cursorTime_ = r.upper - clockStart_ * 86400 - (r.size() / 2);
    NaloziSource();
  } else {
    cursorTime_ = r.center() - clockStart_ * 86400;
  }
  // NaloziSource resets the x range to the loaded window, so the paged range is set again
  // afterwards.
  chart2_->xAxis->setRange(r);
  if (view_ == View::Editor) NarisiCrtice();
  if (view_ == View::Viewer) NarisiDelRR();
  UpdateReadouts();
  RedrawPositionLine();
  chart2_->replot();
}

void TMainForm::PageForward() {
  if (BeatCount == 0) return;
  int last = BeatCount - 1;
  while (last > 0 && BeatTimes[static_cast<std::size_t>(last)] <= 0) --last;
  SetEnabled("BitBtn3", true);
  const bool can =
      CanPageForward(chart2_->xAxis->range().upper, X(BeatTimes[static_cast<std::size_t>(last)]));
  SetEnabled("BitBtn4", can);
  if (!can) return;
  // Moves the range 5 axis units, that is 5 seconds.
  chart2_->xAxis->moveRange(5);
  AfterECGPage();
}

void TMainForm::PageBack() {
  if (BeatCount == 0) return;
  SetEnabled("BitBtn4", true);
  const bool can = CanPageBack(chart2_->xAxis->range().lower, X(BeatTimes[0]));
  SetEnabled("BitBtn3", can);
  if (!can) return;
  chart2_->xAxis->moveRange(-5);
  AfterECGPage();
}

void TMainForm::Yscale1Click() {
  for (;;) {
    yscDlg_->maxEdit->SetValue(YScaleMax);
    yscDlg_->minEdit->SetValue(YScaleMin);
    yscDlg_->CheckYAuto->setChecked(YAutoScale);
    if (ExecDialog(*yscDlg_) != QDialog::Accepted) return;
    // With auto-scale chosen, the entered minimum and maximum are not stored.
    if (yscDlg_->CheckYAuto->isChecked()) {
      YAutoScale = true;
      break;
    }
    const double mx = yscDlg_->maxEdit->Value(), mn = yscDlg_->minEdit->Value();
    if (!ValidYScale(mn, mx)) {
      P().Beep();
      // OK offers the dialog again; Cancel leaves the settings unchanged.
      if (P().Message(platform::PromptKind::Error, "Invalid Y SCALE entry!   (max<min)",
                      platform::PromptButtons::OkCancel) == platform::PromptAnswer::Ok)
        continue;
      return;
    }
    YAutoScale = false;
    YScaleMax = mx;
    YScaleMin = mn;
    break;
  }
  // The limits are stored as integers, so any fraction is cut off.
  settingsIni_.WriteInteger("Y scale", "minimum", static_cast<std::int64_t>(YScaleMin));
  settingsIni_.WriteInteger("Y scale", "maximum", static_cast<std::int64_t>(YScaleMax));
  settingsIni_.WriteBool("Y scale", "autoscale", YAutoScale);
  ApplyRRYAxis();
  RedrawPositionLine();
}

// Asks for an ECG window length in seconds and stores it in `slot` of the
// standard and the custom table alike.
void TMainForm::AskECGWindow(int slot, int maximum) {
  dialg_->setWindowTitle("ECG Window (s)");
  dialg_->stevEdit->SetRange(2, maximum);
  const auto p = static_cast<std::size_t>(std::clamp(ActivePreset, 1, 3));
  dialg_->stevEdit->SetValue(
      std::clamp(PresetTables[p][static_cast<std::size_t>(slot)], 2, maximum));
  if (ExecDialog(*dialg_) != QDialog::Accepted) return;
  // Reads the current value from the active table, but writes the rounded answer to tables 1 and 3
  // only.
  const int v = static_cast<int>(std::nearbyint(dialg_->stevEdit->Value()));
  PresetTables[1][static_cast<std::size_t>(slot)] =
      PresetTables[3][static_cast<std::size_t>(slot)] = v;
  NaloziSource();
}

void TMainForm::ECGWindow1Click() { AskECGWindow(21, 20); }

void TMainForm::ECGWindow2Click() { AskECGWindow(23, 60); }

void TMainForm::Grid1Click() {
  rrGrid_ = !rrGrid_;
  SetChecked("Grid1", rrGrid_);
  // The grid setting is stored in slot 12 of the active table.
  PresetTables[static_cast<std::size_t>(std::clamp(ActivePreset, 1, 3))][12] = rrGrid_;
  for (QCustomPlot* c : {chart1_, chart3_}) {
    c->xAxis->grid()->setVisible(rrGrid_);
    c->yAxis->grid()->setVisible(rrGrid_);
    c->replot();
  }
}

void TMainForm::Grid2Click() {
  ecgGrid_ = !ecgGrid_;
  SetChecked("Grid2", ecgGrid_);
  // The ECG grid setting is stored in slot 74 of the active table.
  PresetTables[static_cast<std::size_t>(std::clamp(ActivePreset, 1, 3))][74] = ecgGrid_;
  chart2_->xAxis->grid()->setVisible(ecgGrid_);
  chart2_->yAxis->grid()->setVisible(ecgGrid_);
  chart2_->replot();
}

void TMainForm::RedrawViews() {
  // Nothing is redrawn without an RR file and beats.
  if (CurrentRRFile.empty() || BeatCount == 0) return;
  // Never from the RR file: it holds the beats as detected, without the edits.
  clockStart_ = ClockStartDays();
  DrawBeats(series1_, loadedTimesS_.data(), loadedRRMs_.data(),
            static_cast<int>(loadedTimesS_.size()));
  // The red line is on show once beats were edited.
  if (!series3_->data()->isEmpty())
    DrawBeats(series3_, BeatTimes.data(), RRIntervals.data(), BeatCount);
  FileNarisi();
  NaloziSource();
  RedrawPositionLine();
}

void TMainForm::SetTimeAxisHMS(bool hms) {
  TimeAxisHMS = hms;
  SetChecked("Seconds1", !hms);
  SetChecked("HMS1", hms);
  settingsIni_.WriteBool("General", "time axis format", hms);
  SetTimeAxes();
  RedrawViews();
}

void TMainForm::Seconds1Click() { SetTimeAxisHMS(false); }

void TMainForm::HMS1Click() { SetTimeAxisHMS(true); }

// ---- Open ----

void TMainForm::Open1Click() {
  if (!EditsMayGo()) return;
  // The recording on show is put aside before any dialog, so a cancelled or failed open can
  // restore it.
  KeepRecording();
  // However the opening ends, an exception included, the window is left
  // holding what it shows.
  struct TEnd {
    TMainForm& form;
    ~TEnd() { form.EndOpening(); }
  } end{*this};
  // A rejected file or "Back" shows the dialog again: a loop, so retries
  // never nest.
  while (OpenOnce()) {
  }
}

bool TMainForm::CommandEnabled(const char* name) const {
  // A name that is a command reports its action's state; any other name reports its widget's
  // state.
  return HasCommand(name) ? Command(name)->isEnabled() : Control(name)->isEnabled();
}

// The commands an opening disables until its recording is loaded.
static constexpr const char* OpeningResets[] = {"sbShowMar", "ShowMarkers1", "SbZoom", "SbUnzoom",
                                                "ime1"};

void TMainForm::KeepRecording() {
  // Only the first call keeps a snapshot; a second call leaves that snapshot unchanged.
  if (kept_) return;
  auto k = std::make_unique<TKeptRecording>();
  k->runs = runs_;
  k->rriFileName = RRIFileName;
  k->currentRRFile = CurrentRRFile;
  k->ecgFileName = ECGFileName;
  k->sourceFileName = SourceFileName;
  k->adcFileName = ADCFileName;
  k->repositoryName = RepositoryName;
  k->markerFileName = MarkerFileName;
  k->recordingDate = RecordingDate;
  k->recordingStartTime = RecordingStartTime;
  k->rrOutputFolder = RROutputFolder;
  k->startTimeKnown = StartTimeKnown;
  k->fromRepository = FromRepository;
  k->editsUnsaved = editsUnsaved_;
  k->inputFormat = InputFormat;
  k->converterMode = ConverterMode;
  k->beatCount = BeatCount;
  k->rateFactor = RateFactor;
  k->wavDisplayDivisor = WAVDisplayDivisor;
  k->markers = Markers;
  for (const char* c : OpeningResets) k->enabled[c] = CommandEnabled(c);
  // The hand-over files of the recording on show wait under another name:
  // a reader that fails or goes back cannot touch them.
  for (const std::filesystem::path& f :
       {ECGTempFile(WorkFolder), RRTempFile(WorkFolder), EventMarkerFile(WorkFolder)}) {
    std::filesystem::path aside = f;
    aside += ".kept";
    std::error_code ec;
    // A leftover .kept file is removed first. Only files that were renamed successfully are
    // listed, so EndOpening puts back just those.
    std::filesystem::remove(aside, ec);
    if (!std::filesystem::exists(f, ec)) continue;
    std::filesystem::rename(f, aside, ec);
    if (!ec) k->movedAside.emplace_back(f.string(), aside.string());
  }
  kept_ = std::move(k);
}

void TMainForm::EndOpening() {
  if (!kept_) return;
  const std::unique_ptr<TKeptRecording> k = std::move(kept_);
  std::error_code ec;
  // A changed run count means detection ran during the opening, so the new recording stays and the
  // kept files are removed.
  if (runs_ != k->runs) {
    // A new recording took over: what waited goes.
    for (const auto& [file, aside] : k->movedAside) std::filesystem::remove(aside, ec);
    return;
  }
  // No run started: the recording on show is given back whole, files first.
  for (const std::filesystem::path& f :
       {ECGTempFile(WorkFolder), RRTempFile(WorkFolder), EventMarkerFile(WorkFolder)})
    std::filesystem::remove(f, ec);
  for (const auto& [file, aside] : k->movedAside) std::filesystem::rename(aside, file, ec);
  RRIFileName = k->rriFileName;
  CurrentRRFile = k->currentRRFile;
  ECGFileName = k->ecgFileName;
  SourceFileName = k->sourceFileName;
  ADCFileName = k->adcFileName;
  RepositoryName = k->repositoryName;
  MarkerFileName = k->markerFileName;
  RecordingDate = k->recordingDate;
  RecordingStartTime = k->recordingStartTime;
  RROutputFolder = k->rrOutputFolder;
  StartTimeKnown = k->startTimeKnown;
  FromRepository = k->fromRepository;
  editsUnsaved_ = k->editsUnsaved;
  ConverterMode = k->converterMode;
  BeatCount = k->beatCount;
  SetRateFactor(k->rateFactor);
  WAVDisplayDivisor = k->wavDisplayDivisor;
  Markers = k->markers;
  // A loaded recording keeps its input kind, which its display depends on;
  // an empty window keeps the kind chosen as the new default.
  if (!k->rriFileName.empty() && InputFormat != k->inputFormat) {
    InputFormat = k->inputFormat;
    Vrstavhoda();
    ChooseActiveDetector();
  }
  for (const auto& [name, on] : k->enabled) SetEnabled(name.c_str(), on);
  Velikost();
  // Redraws the markers only when a layout is set.
  if (viewLayout_ != 0) NarisiMarkerje();
}

bool TMainForm::OpenOnce() {
  // Returns true when the caller should show the dialog again, and false when it is cancelled.
  uvod_->hide();
  uvod1_->hide();
  SetEnabled("ime1", false);
  const std::string filter =
      OpenDialogFilter(ECGFileExtension, Format(FormatSection::Text).TextExtension);
  int row = 1;
  if (InputFormat >= 1 && InputFormat <= InputKindCount) {
    SourceFolder = SourceDirectoryOf(InputFormat);
    row = RowOfInputKind(InputFormat);
  }
  std::string file;
  // A file given on the command line is used instead of the dialog.
  if (openFromCommandLine_) {
    file = commandLineFile_;
  } else {
    const auto name = P().OpenFileName("Open", SourceFolder, filter, &row);
    if (!name) return false;
    file = *name;
  }
  SourceFolder = std::filesystem::path(file).parent_path().string();
  // The kind follows the row, never the file's extension.
  const int kind = InputKindOfRow(row);
  InputFormat = kind;
  SourceDirectoryOf(kind) = SourceFolder;
  RRIFileName.clear();
  Vrstavhoda();
  WriteSourceDirectories(settingsIni_);

  // Nothing of the previous recording stays on show.
  // Hidden with zero height, but free to grow: the layout shows it again
  // once the new recording has markers.
  QWidget* bar = Control("SpeedBarMar");
  bar->hide();
  bar->resize(bar->width(), 0);
  for (const char* c : {"sbShowMar", "ShowMarkers1", "SbZoom", "SbUnzoom"}) SetEnabled(c, false);
  FromRepository = false;
  BeatCount = 0;
  Markers = {};
  // A marker file that cannot be deleted is reported, and the opening goes on.
  if (const auto e = DeleteHandOverFile(EventMarkerFile(WorkFolder)); !e.empty()) P().Error(e);
  ChooseActiveDetector();
  StartTimeKnown = InputKindKnowsStartTime(kind);
  RROutputFolder = RRIPathIsECGPath ? SourceFolder : RRFolder;
  SetEnabled("ime1", StartTimeKnown);

  // Kind 1 is stored as the converter's input with converter mode 0; every other kind is stored as
  // the source file.
  if (kind == 1) {
    ADCFileName = file;
    ConverterMode = 0;
  } else {
    SourceFileName = file;
  }
  bool again = false;
  if (FormatOpenHandlerRegistered(kind)) {
    // The registered handler reads the file and tells whether to show the dialog again.
    again = Handlers()[kind](*this);
  } else {
    P().Error("Reading this format is not available in this version of the program.");
    again = true;
  }
  // A command-line file is opened once, whatever its handler did.
  openFromCommandLine_ = false;
  // The repository keeps the stem of the file that was opened last.
  RepositoryName = file;
  return again;
}

void TMainForm::CheckInputKindItem() {
  // Checks only the menu item whose row maps to the current input format.
  for (int row = 1; row <= InputKindCount; ++row)
    SetChecked(std::string(InputKindRows()[static_cast<std::size_t>(row - 1)].menuName).c_str(),
               InputKindOfRow(row) == InputFormat);
}

void TMainForm::Vrstavhoda() {
  CheckInputKindItem();
  // Saves the current input format as the default format in the settings.
  settingsIni_.WriteInteger("General", "default format", InputFormat);
}

void TMainForm::WClick(int row) {
  // Choosing a format row sets the input format, saves it as the default and opens a file straight
  // away.
  InputFormat = InputKindOfRow(row);
  Vrstavhoda();
  Open1Click();
}

}  // namespace prep
