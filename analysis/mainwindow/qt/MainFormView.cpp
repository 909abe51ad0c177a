// The tachogram of the main window: charts, read-out panel, display
// preferences, markers, segment bars, zoom, paging and the view dialogs.
#include <qcustomplot.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

#include "analysis/core/Editions.h"
#include "analysis/core/Settings.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/TimeDiagram.h"
#include "analysis/core/Variable.h"
#include "analysis/core/ViewDialogs.h"
#include "analysis/mainwindow/qt/EdZoomDlg.h"
#include "analysis/mainwindow/qt/ExForm.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/mainwindow/qt/MarkerDlg.h"
#include "analysis/mainwindow/qt/PatientDlg.h"
#include "analysis/mainwindow/qt/TachogramReport.h"
#include "analysis/mainwindow/qt/YscDlg.h"
#include "analysis/mainwindow/qt/tSegDlg.h"
#include "analysis/mainwindow/qt/tSegFFTDlg.h"
#include "analysis/shell/qt/About.h"
#include "analysis/shell/qt/SlotColour.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "platform/Colors.h"
#include "platform/Parallel.h"
#include "platform/Prompt.h"
#include "platform/qt/BandedGraph.h"
#include "platform/qt/ChartEditor.h"
#include "platform/qt/ChartExport.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/Report.h"

namespace belvaro {

namespace {

// Labels of the time axis: the time of day as h:n:ss in h:m:s mode, the
// number in seconds mode.
class TTimeTicker : public QCPAxisTickerTime {
 protected:
  // In seconds mode the label comes from the plain number ticker, which skips the time ticker's
  // own format. In h:m:s mode AxisLabelText gives the text. TimeAxisHMS is read on every call, so
  // switching modes needs only a replot, not a new ticker.
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                       int precision) override {
    if (!TimeAxisHMS) return QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
    return QString::fromStdString(AxisLabelText(tick));
  }
  // In seconds mode the plain ticker chooses the step. In h:m:s mode the time ticker chooses it,
  // so ticks fall on whole time units.
  double getTickStep(const QCPRange& range) override {
    if (!TimeAxisHMS) return QCPAxisTicker::getTickStep(range);
    return QCPAxisTickerTime::getTickStep(range);
  }
};

// Coordinates are relative to the filled object (ObjectMode), so 0..1 spans the painted rectangle
// at any size. Directions: 1 bottom to top, 2 left to right, 3 right to left, 5 top-left to
// bottom-right, 6 bottom-left to top-right, 4 radial from the centre with radius 0.7, any other
// value top to bottom. start is placed at 0 and end at 1.
QBrush GradientBrush(const QColor& start, const QColor& end, int direction) {
  QGradient* g = nullptr;
  QLinearGradient linear;
  QRadialGradient radial(0.5, 0.5, 0.7);
  linear.setCoordinateMode(QGradient::ObjectMode);
  radial.setCoordinateMode(QGradient::ObjectMode);
  switch (direction) {
    case 1:
      linear.setStart(0, 1), linear.setFinalStop(0, 0);
      break;
    case 2:
      linear.setStart(0, 0), linear.setFinalStop(1, 0);
      break;
    case 3:
      linear.setStart(1, 0), linear.setFinalStop(0, 0);
      break;
    case 5:
      linear.setStart(0, 0), linear.setFinalStop(1, 1);
      break;
    case 6:
      linear.setStart(0, 1), linear.setFinalStop(1, 0);
      break;
    default:
      linear.setStart(0, 0), linear.setFinalStop(0, 1);
      break;
  }
  // Both gradients are built on every call, and only the chosen one is coloured. The brush made
  // from it holds its own copy, so returning it from this local is fine.
  g = direction == 4 ? static_cast<QGradient*>(&radial) : static_cast<QGradient*>(&linear);
  g->setColorAt(0, start);
  g->setColorAt(1, end);
  return QBrush(*g);
}

// A sunken panel label at least 72 pixels wide, filled automatically so a palette colour shows
// through. The caller registers it in controls_ under its name.
QLabel* ReadoutLabel(QWidget* parent, const char* name, const QString& text = "0") {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  l->setMinimumWidth(72);
  l->setAutoFillBackground(true);
  return l;
}

}  // namespace

// The visible chart is built on the MDI viewport and stays hidden until a file is shown.
// Registering it in controls_ lets code find it by name, as Control("Chart1").
void TMainForm::BuildCharts() {
  chart1_ = new QCustomPlot(mdi_->viewport());
  chart1_->setObjectName("Chart1");
  chart1_->hide();
  controls_["Chart1"] = chart1_;
  chart1_->setNoAntialiasingOnDrag(true);
  chart1_->setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
  // Inserting row 0 moves the axis rectangle down to row 1, so the title element sits above the
  // plot.
  chart1_->plotLayout()->insertRow(0);
  title_ = new QCPTextElement(chart1_, "", QFont(font().family(), 10, QFont::Bold));
  chart1_->plotLayout()->addElement(0, 0, title_);
  chart1_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TTimeTicker));
  // Cursors and markers live on their own layer, so moving them repaints
  // only that layer.
  chart1_->layer("overlay")->setMode(QCPLayer::lmBuffered);

  // Adaptive sampling thins the points drawn for long records; the data itself stays complete.
  auto lineGraph = [](QCustomPlot* plot, const char* name) {
    auto* g = new platform::TBandedGraph(plot->xAxis, plot->yAxis);
    g->setName(name);
    g->setAdaptiveSampling(true);
    g->setLineStyle(QCPGraph::lsLine);
    return g;
  };
  // series1_ carries RR values and series4_ heart rate; FillShownSeries fills only whichever of
  // them is visible.
  series1_ = lineGraph(chart1_, "Series1");
  series4_ = lineGraph(chart1_, "Series4");
  // The segment bars lie beneath the trace: a long record has more bars than
  // the chart has pixels, and the trace must stay visible over them.
  chart1_->addLayer("segments", chart1_->layer("main"), QCustomPlot::limBelow);
  series6_ = new platform::TBandedGraph(chart1_->xAxis, chart1_->yAxis);
  // Impulse style draws each data point as a vertical line from zero. NarisiSegmente gives every
  // bar the value 10000, so bars reach the top of any value range up to that.
  series6_->setLineStyle(QCPGraph::lsImpulse);
  series6_->setName("Series6");
  series6_->setLayer("segments");

  // The whole record as the tachogram report copies it; never shown.
  chart2_ = new QCustomPlot(this);
  chart2_->setObjectName("Chart2");
  // The fixed 640 by 400 size gives the report the same image whatever the window size.
  chart2_->setGeometry(0, 0, 640, 400);
  chart2_->hide();
  controls_["Chart2"] = chart2_;
  overview_ = std::make_unique<TTimeDiagramChart>(chart2_);

  // X is in plot coordinates and y is a ratio of the axis rectangle (0 to 1), so the line spans
  // the full height whatever the value range. Each line starts hidden and unselectable until it is
  // placed.
  auto vertical = [this](const QColor& color, int width) {
    auto* line = new QCPItemStraightLine(chart1_);
    line->setLayer("overlay");
    line->setPen(QPen(color, width));
    line->point1->setTypeX(QCPItemPosition::ptPlotCoords);
    line->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
    line->point2->setTypeX(QCPItemPosition::ptPlotCoords);
    line->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
    line->point1->setCoords(0, 0);
    line->point2->setCoords(0, 1);
    line->setVisible(false);
    line->setSelectable(false);
    return line;
  };
  cursorLine_ = vertical(Qt::red, 1);
  marker1Line_ = vertical(Qt::blue, 2);
  marker2Line_ = vertical(Qt::darkGreen, 2);
  // The factory holds a copy of vertical, which captures this. NarisiMarkerje can therefore add
  // event lines of width 1 later, in any colour.
  eventLineFactory_ = [vertical](const QColor& c) { return vertical(c, 1); };

  chart1_->setMouseTracking(true);
  // Moves and presses reach the cursor and marker handlers with widget pixel positions; the
  // handlers themselves check that the point lies inside the axis rectangle.
  connect(chart1_, &QCustomPlot::mouseMove, this,
          [this](QMouseEvent* e) { Chart1MouseMove(e->pos()); });
  connect(chart1_, &QCustomPlot::mousePress, this,
          [this](QMouseEvent* e) { Chart1MouseDown(e->button(), e->pos()); });
  // A pointer that leaves quickly sends no move outside the plot.
  chart1_->installEventFilter(this);

  // The wait panel while the outside Lomb program runs.
  auto* wait = new QLabel("Wait, processing data ...", chart1_);
  wait->setAlignment(Qt::AlignCenter);
  // The panel is a child of the chart, has a fixed size of 249 by 41 pixels, and stays hidden
  // until it is needed. It is registered in controls_ under "Panel16".
  panel16_ = wait;
  panel16_->setObjectName("Panel16");
  panel16_->setFixedSize(249, 41);
  panel16_->setFrameShape(QFrame::Panel);
  panel16_->setStyleSheet("background: #FFFF00; color: #0000FF; font-weight: bold");
  panel16_->hide();
  controls_["Panel16"] = panel16_;
}

// The read-out is a two-column grid with captions on the left and values on the right. Every value
// label and swatch is registered in controls_ by name, so SetLabel and SetFieldColor can reach it
// later.
void TMainForm::BuildReadout() {
  panel5_ = new QFrame(mdi_->viewport());
  panel5_->setObjectName("Panel5");
  panel5_->setFrameShape(QFrame::StyledPanel);
  panel5_->setAutoFillBackground(true);
  controls_["Panel5"] = panel5_;
  auto* g = new QGridLayout(panel5_);
  g->setContentsMargins(6, 6, 6, 6);
  g->setVerticalSpacing(3);
  int row = 0;
  // Adds a bold heading row. With a swatch name, a 40 by 8 colour strip goes in column 1 for
  // SetFieldColor to colour; without one, the heading spans both columns.
  auto heading = [&](const QString& text, const char* swatch = nullptr) {
    auto* l = new QLabel("<b>" + text + "</b>", panel5_);
    g->addWidget(l, row, 0, 1, swatch ? 1 : 2);
    if (swatch) {
      auto* s = new QFrame(panel5_);
      s->setObjectName(swatch);
      s->setFixedSize(40, 8);
      s->setAutoFillBackground(true);
      g->addWidget(s, row, 1, Qt::AlignRight | Qt::AlignVCenter);
      controls_[swatch] = s;
    }
    ++row;
  };
  // A caption gets a name, and is registered, only when one is passed. Every value label is
  // registered and starts at "0".
  auto pair = [&](const char* captionName, const QString& caption, const char* valueName) {
    auto* c = new QLabel(caption, panel5_);
    if (captionName) {
      c->setObjectName(captionName);
      controls_[captionName] = c;
    }
    auto* v = ReadoutLabel(panel5_, valueName);
    controls_[valueName] = v;
    g->addWidget(c, row, 0);
    g->addWidget(v, row, 1);
    ++row;
  };
  heading("Cursor", "Cursor1Edit");
  pair(nullptr, "T=", "tempT");
  pair("Label11", "RR=", "TempY");
  heading("Marker 1", "Marker1Edit");
  pair(nullptr, "T=", "Marker1Time");
  pair("Label2", "RR=", "Marker1Y");
  heading("Marker 2", "Marker2Edit");
  pair(nullptr, "T=", "Marker2Time");
  pair("Label4", "RR=", "Marker2Y");
  heading("Difference", "Cursor2Edit");
  pair(nullptr, "dT=", "DTime");
  pair("Label7", "dRR=", "dY");
  heading("Range");
  pair(nullptr, "Tmin=", "LTmin");
  pair(nullptr, "Tmax=", "LTmax");
  pair(nullptr, "dT=", "LTdT");
  heading("Time Segments");
  // The segment bars' colour beside the heading.
  tsegEdit1_ = new QLineEdit(panel5_);
  tsegEdit1_->setObjectName("TsegEdit1");
  tsegEdit1_->setReadOnly(true);
  tsegEdit1_->setFrame(false);
  tsegEdit1_->setFixedSize(40, 8);
  tsegEdit1_->setFocusPolicy(Qt::NoFocus);
  // row - 1 is the "Time Segments" heading row, which heading() has already moved past, so the
  // segment swatch sits beside that heading.
  g->addWidget(tsegEdit1_, row - 1, 1, Qt::AlignRight | Qt::AlignVCenter);
  controls_["TsegEdit1"] = tsegEdit1_;
  pair(nullptr, "Tseg=", "TsegLabel");
  pair(nullptr, "No.=", "Label29");
  // Label17 and the page read-out share one row; PageLabel starts empty.
  label17_ = new QLabel(panel5_);
  label17_->setObjectName("Label17");
  controls_["Label17"] = label17_;
  auto* page = ReadoutLabel(panel5_, "PageLabel", "");
  controls_["PageLabel"] = page;
  g->addWidget(label17_, row, 0);
  g->addWidget(page, row, 1);
  ++row;
  auto* paging = new QLabel("<b>Paging is ON</b>", panel5_);
  paging->setObjectName("Label30");
  paging->setStyleSheet("color: red");
  // Series1AfterDrawValues shows this label whenever PagingActive is set.
  paging->hide();
  controls_["Label30"] = paging;
  g->addWidget(paging, row++, 0, 1, 2);
  checkYAuto_ = new QCheckBox("Y AutoScale", panel5_);
  checkYAuto_->setObjectName("CheckYAuto");
  controls_["CheckYAuto"] = checkYAuto_;
  g->addWidget(checkYAuto_, row++, 0, 1, 2);
  // Stretching the row after the last widget keeps the content packed at the top of the panel.
  g->setRowStretch(row, 1);
  connect(checkYAuto_, &QCheckBox::clicked, this, &TMainForm::CheckYAutoClick);
  panel5_->hide();
}

// Each dialog is created once, with the main form as parent. The function objects send core
// requests for an example message, report preview, report printing and opening a URL to their Qt
// implementations.
void TMainForm::BuildDialogs() {
  edZoomDlg_ = new TEdZoomDlgForm(this);
  tSegDlg_ = new TtSegDlgForm(this);
  tSegFFTDlg_ = new TtSegFFTDlgForm(this);
  tSegFFTDlg_->OnRefresh = [this](const TSegFFTState& s) { LongTermSegmentsRefresh(s); };
  yscDlg_ = new TYscDlgForm(this);
  patientDlg_ = new TPatientDlgForm(this);
  markerDlg_ = new TMarkerDlgForm(this);
  ShowExMessage = [this](bool isPlaceholder, const std::string& formatText, const std::string& note,
                         const TExampleFiles& examples) {
    TExForm box(this);
    ExMessage(box, isPlaceholder, formatText, note, examples);
  };
  ShowReportPreview = [this](const platform::TReportLayout& r) {
    platform::PreviewReport(r, this);
  };
  PrintReport = [this](const platform::TReportLayout& r) {
    return platform::PrintReportWithDialog(r, this);
  };
  OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void TMainForm::ConnectCommands() {
  // Connects a name as a menu action, as a tool button, or as both, whichever exists; a name with
  // neither is skipped. The handler is a member pointer called on this.
  auto on = [this](const char* name, auto handler) {
    if (HasCommand(name))
      connect(Command(name), &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    if (auto* b = HasControl(name) ? qobject_cast<QToolButton*>(Control(name)) : nullptr)
      connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  on("FileOpenItem", &TMainForm::FileOpen);
  on("SbOpen", &TMainForm::FileOpen);
  on("FileSaveAsItem", &TMainForm::FileSaveAs);
  on("ExportResults1", &TMainForm::ExportResults1Click);
  on("ExportResults2", &TMainForm::ExportResults2Click);
  on("SbSaveAs", &TMainForm::FileSaveAs);
  on("PrintPreview1", &TMainForm::PrintPreview1Click);
  on("SaveAsBMP1", &TMainForm::SaveAsBMP1Click);
  on("CopytoClipboard1", &TMainForm::CopytoClipboard1Click);
  on("ShowRR", &TMainForm::ShowRRClick);
  on("ShowHR", &TMainForm::ShowHRClick);
  on("sbRR", &TMainForm::sbRRClick);
  // Both buttons lead to sbRRClick, which reads whether sbRR is pressed to choose the RR or HR
  // view.
  on("sbHR", &TMainForm::sbRRClick);
  on("Zoom1", &TMainForm::Zoom1Click);
  on("SbZoom", &TMainForm::Zoom1Click);
  on("SetZoom1", &TMainForm::sbEdZoomClick);
  on("sbEdZoom", &TMainForm::sbEdZoomClick);
  on("Unzoom1", &TMainForm::Unzoom1Click);
  on("SbUnzoom", &TMainForm::Unzoom1Click);
  on("Off1", &TMainForm::Unzoom1Click);
  on("Activate1", &TMainForm::Activate1Click);
  on("First1", &TMainForm::First1Click);
  on("Previous1", &TMainForm::Previous1Click);
  on("Next1", &TMainForm::Next1Click);
  on("Last1", &TMainForm::Last1Click);
  on("TimeSegments1", &TMainForm::TimeSegments1Click);
  on("sbTseg", &TMainForm::TimeSegments1Click);
  on("ShowTimeSegments1", &TMainForm::ShowTimeSegments1Click);
  on("sbShowSeg", &TMainForm::ShowTimeSegments1Click);
  on("ShowMarkers1", &TMainForm::sbShowMarClick);
  on("sbShowMar", &TMainForm::sbShowMarClick);
  on("Grid1", &TMainForm::Grid1Click);
  on("Yscale1", &TMainForm::Yscale1Click);
  on("sbYScale", &TMainForm::Yscale1Click);
  on("Seconds1", &TMainForm::Seconds1Click);
  on("HMS1", &TMainForm::HMS1Click);
  on("Elapsed1", &TMainForm::Elapsed1Click);
  on("Actual1", &TMainForm::Actual1Click);
  on("Standard1", &TMainForm::Standard1Click);
  on("Presentation2", &TMainForm::Presentation2Click);
  on("Custom2", &TMainForm::Custom2Click);
  on("Statistics1", &TMainForm::Statistics1Click);
  on("sbStatistics", &TMainForm::Statistics1Click);
  on("StatGraph1", &TMainForm::EBars1Click);
  on("sbEBars", &TMainForm::EBars1Click);
  on("sbStat", &TMainForm::EBars1Click);
  on("Statistics2", &TMainForm::EBars1Click);
  on("Trend1", &TMainForm::Trend1Click);
  on("SbTrend", &TMainForm::Trend1Click);
  on("Histogram1", &TMainForm::Histogram1Click);
  on("sbhistogram", &TMainForm::Histogram1Click);
  on("Scatterogram1", &TMainForm::sbScatClick);
  on("sbScat", &TMainForm::sbScatClick);
  on("CZFAnalysis1", &TMainForm::sbCZFClick);
  on("sbCZF", &TMainForm::sbCZFClick);
  on("Lomb1", &TMainForm::sbLombClick);
  on("sbLomb", &TMainForm::sbLombClick);
  on("AR1", &TMainForm::ARClick);
  on("SbAR", &TMainForm::ARClick);
  on("FFT1", &TMainForm::FFT1Click);
  on("sbFFT", &TMainForm::FFT1Click);
  on("Results1", &TMainForm::sbResClick);
  on("sbRes", &TMainForm::sbResClick);
  on("DataEditor1", &TMainForm::sbDataEditorClick);
  on("sbDataEditor", &TMainForm::sbDataEditorClick);
  on("sbHRVres", &TMainForm::sbHRVresClick);
  on("ChartEditor2", &TMainForm::ChartEditor2Click);
  on("Tachogram1", &TMainForm::Preferences1Click);
  on("System1", &TMainForm::System1Click);
  on("PrintForm1", &TMainForm::PrintForm1Click);
  on("SbPrint", &TMainForm::PrintForm1Click);
  on("FilePrintItem", &TMainForm::FilePrintItemClick);
  on("sbPreview", &TMainForm::FilePrintItemClick);
  on("PatientRecord1", &TMainForm::PatientRecord1Click);
  on("sbPatient", &TMainForm::PatientRecord1Click);
  on("SpeedButton1", &TMainForm::SpeedButton1Click);
  on("About2", &TMainForm::About2Click);
  on("Results2", &TMainForm::sbHRVresClick);
  const char* graphButtons[] = {"sbWF",   "sbSur",  "sbCon1", "sbCon2", "sbPower",
                                "sbArea", "sbLFHF", "sb4gr",  "sbPC",   "sbPC3D"};
  const char* graphMenus[] = {"Waterfall1",    "Surface1", "Contour1", "Fmax1", "Power1",
                              "StackedPower1", "LFHF1",    "Group1",   "PC1"};
  // All ten buttons call sbFFTseqClick(-1). Each of the nine menu commands passes its index 0..8;
  // sbPC3D has no menu entry.
  for (int k = 0; k < 10; ++k) {
    connect(static_cast<QToolButton*>(Control(graphButtons[k])), &QToolButton::clicked, this,
            [this] { sbFFTseqClick(-1); });
    if (k < 9)
      connect(Command(graphMenus[k]), &QAction::triggered, this, [this, k] { sbFFTseqClick(k); });
  }
}

// ---- Display preferences ------------------------------------------------------------

void TMainForm::Opcija() {
  // Applies the current preference set to the whole tachogram view: check marks, pens,
  // backgrounds, grid, axes, swatches, cursor and marker lines, segment bars and the value axis.
  // It also sets ViewReady, which sbRRClick and FileNarisi need before they draw.
  Command("Standard1")->setChecked(CurrentPreferenceSet == 1);
  Command("Presentation2")->setChecked(CurrentPreferenceSet == 2);
  Command("Custom2")->setChecked(CurrentPreferenceSet == 3);
  UpdateCommands();  // "Tachogram..." follows the set
  // An empty results folder falls back to "RRIsamples" beside the program.
  if (ResultsFolder.empty()) ResultsFolder = ProgramFile("RRIsamples");

  series1_->setPen(QPen(SlotQColor(Preset::Tachogram::Plot), 1));
  series4_->setPen(QPen(SlotQColor(Preset::Tachogram::Plot), 1));
  SegmentBarColor = SlotColour(Preset::Tachogram::Segment);
  // The marker controls show as on only when the preference is on and the file actually has
  // markers.
  const bool markers = ShowMarkers && MarkerFileFound;
  SetPressed("sbShowMar", markers);
  Command("ShowMarkers1")->setChecked(markers);
  MarkerLineColor = SlotColour(Preset::Tachogram::EventMarker);

  // The gradient runs from EndColor at position 0 to Panel at position 1. The direction slot picks
  // the geometry, as GradientBrush describes.
  if (SlotOn(Preset::Tachogram::GradientVisible))
    chart1_->setBackground(GradientBrush(SlotQColor(Preset::Tachogram::EndColor),
                                         SlotQColor(Preset::Tachogram::Panel),
                                         Slot(Preset::Tachogram::GradientDirection)));
  else
    chart1_->setBackground(QBrush(SlotQColor(Preset::Tachogram::Panel)));
  // With NoBack on, the axis rectangle stays unfilled and the panel background shows through it.
  chart1_->axisRect()->setBackground(SlotOn(Preset::Tachogram::NoBack)
                                         ? QBrush(Qt::NoBrush)
                                         : QBrush(SlotQColor(Preset::Tachogram::PlotBack)));

  ShowGrid = Slot(Common::Tachogram::ShowGrid) == 1;
  Command("Grid1")->setChecked(ShowGrid);
  for (QCPAxis* axis : {chart1_->xAxis, chart1_->yAxis}) {
    axis->grid()->setVisible(ShowGrid);
    axis->grid()->setPen(QPen(SlotQColor(Preset::Tachogram::Grid), 0, Qt::DotLine));
    const QPen axisPen(SlotQColor(Preset::Tachogram::Axis));
    axis->setBasePen(axisPen);
    axis->setTickPen(axisPen);
    axis->setSubTickPen(axisPen);
    axis->setTickLabelColor(SlotQColor(Preset::Tachogram::Axis));
    axis->setLabelColor(SlotQColor(Preset::Tachogram::Axis));
  }
  chart1_->yAxis->setPadding(10);
  title_->setTextColor(SlotQColor(Preset::Tachogram::Title));

  SetFieldColor("Marker1Edit", SlotQColor(Preset::Tachogram::Marker1));
  SetFieldColor("Marker2Edit", SlotQColor(Preset::Tachogram::Marker2));
  SetFieldColor("Cursor1Edit", SlotQColor(Preset::Tachogram::Cursor));
  SetFieldColor("Cursor2Edit", SlotQColor(Preset::Tachogram::Cursor));
  marker1Line_->setPen(QPen(SlotQColor(Preset::Tachogram::Marker1), 2));
  marker2Line_->setPen(QPen(SlotQColor(Preset::Tachogram::Marker2), 2));
  cursorLine_->setPen(QPen(SlotQColor(Preset::Tachogram::Cursor), 1));
  // XOR of the two colours gives a cursor that stands out against the plot background: a cursor of
  // 0x0000FF on a background of 0xFFFFFF gives 0xFFFF00.
  CrossCursorColor =
      SlotColour(Preset::Tachogram::Cursor) ^ SlotColour(Preset::Tachogram::PlotBack);

  ShowSegments = Slot(Common::Tachogram::ShowSegments) != 0;
  tsegEdit1_->setVisible(fileLoaded_ && ShowSegments);
  // The cross horizontal line slot is cleared on every application of a set.
  Slot(Common::Tachogram::CrossHorizontalLine) = 0;
  VrstaVhoda(InputKind);
  SetFixedYRangeFromScale();
  checkYAuto_->setChecked(YAutoScale == 1);
  // Set after the input kind and the fixed Y range are in place, and before ApplyYAxis and the
  // redraws that depend on it.
  ViewReady = true;
  SetFieldColor("TsegEdit1", SlotQColor(Preset::Tachogram::Segment));
  FFTPoints = Slot(Common::Tachogram::FFTPoints);
  SetLabel("TsegLabel", SegmentLengthText());

  ApplyYAxis();

  // The wider-pen slot decides the final width of both graphs; these pens replace the ones set
  // above.
  TachoLineWidth = SlotOn(Preset::Tachogram::WiderPen) ? 2 : 1;
  series1_->setPen(QPen(SlotQColor(Preset::Tachogram::Plot), TachoLineWidth));
  series4_->setPen(QPen(SlotQColor(Preset::Tachogram::Plot), TachoLineWidth));

  Command("Seconds1")->setChecked(!TimeAxisHMS);
  Command("HMS1")->setChecked(TimeAxisHMS);
  chart1_->xAxis->setLabel(TimeAxisHMS ? "Time (h:m:s)" : "Time (s)");

  // The long-term edition shows the overlap in PageLabel; otherwise the segment step is fixed at
  // 100.
  if (LongTermEdition)
    SetLabel("PageLabel", OverlapText());
  else
    SegmentStepPercent = 100;
  // The bars' visibility and the segment controls follow ShowSegments, which was read from the
  // common slot above.
  series6_->setVisible(ShowSegments);
  series6_->setPen(QPen(SlotQColor(Preset::Tachogram::Segment), 1));
  SetPressed("sbShowSeg", ShowSegments);
  Command("ShowTimeSegments1")->setChecked(ShowSegments);
}

void TMainForm::Standard1Click() {
  // Each set choice is stored under System/screen so it persists, then applied and redrawn; the
  // other two set commands do the same with 2 and 3.
  CurrentPreferenceSet = 1;
  if (state_.Settings) state_.Settings->WriteInteger("System", "screen", 1);
  Opcija();
  Series1AfterDrawValues();
}

void TMainForm::Presentation2Click() {
  CurrentPreferenceSet = 2;
  if (state_.Settings) state_.Settings->WriteInteger("System", "screen", 2);
  Opcija();
  Series1AfterDrawValues();
}

void TMainForm::Custom2Click() {
  CurrentPreferenceSet = 3;
  if (state_.Settings) state_.Settings->WriteInteger("System", "screen", 3);
  Opcija();
  Series1AfterDrawValues();
}

// ---- Small helpers -----------------------------------------------------------------------

void TMainForm::SetLabel(const char* name, const std::string& text) {
  // Only QLabel controls take the text; a control of any other type is ignored.
  if (auto* l = qobject_cast<QLabel*>(Control(name))) l->setText(QString::fromStdString(text));
}

void TMainForm::SetPressed(const char* button, bool down) {
  if (auto* b = qobject_cast<QToolButton*>(Control(button))) b->setChecked(down);
}

// False when the control is not a tool button, as well as when the button is unchecked.
bool TMainForm::Pressed(const char* button) const {
  auto* b = qobject_cast<QToolButton*>(Control(button));
  return b && b->isChecked();
}

void TMainForm::ShowRangeTexts(const TRangeTexts& t) {
  SetLabel("LTmin", t.LTmin);
  SetLabel("LTmax", t.LTmax);
  SetLabel("LTdT", t.LTdT);
}

void TMainForm::ShowMarkerLabelsZero() {
  for (const char* name : {"Marker1Time", "Marker1Y", "Marker2Time", "Marker2Y", "DTime", "dY"})
    SetLabel(name, "0");
}

// ---- Drawing ----------------------------------------------------------------------------------

void TMainForm::FileNarisi() {
  // Records what the graphs must show: the point count (clamped at zero), the first key and the
  // step. Bumping the version marks both graphs stale, so FillShownSeries refills them.
  drawn_.count = std::max(ResampledCount, 0);
  drawn_.start = AxisSeconds(0);  // the sum below is AxisSeconds' own
  drawn_.step = SamplingInterval;
  ++drawn_.version;
  // sbRRClick below fills the graph it shows and sets the value axis for it
  // (a pass over the series); before the view is ready it does neither, and
  // they are done here.
  if (!ViewReady) FillShownSeries();
  NerediVidneUkaze();
  DrawBookkeeping();
  ShowRangeTexts(RangeTexts(ViewStart, ViewEnd));
  if (!ViewReady) ApplyYAxis();
  if (LongTermEdition) SetLabel("PageLabel", OverlapText());
  SetLabel("Label29", std::to_string(SegmentCount));
  // Once the view is ready, this is where the shown graph is filled, the value axis is set and the
  // chart is redrawn.
  sbRRClick();
}

// The value axis: range and a whole-number tick step of a tenth of it (none
// for a range narrower than that allows).
void TMainForm::ApplyYAxis() {
  const TYRange y = ApplyYRange();
  // The loop covers only chart1_, the single chart whose value axis this sets.
  for (QCustomPlot* chart : {chart1_}) {
    chart->yAxis->setRange(y.Min, y.Max);
    if (y.Increment > 0) {
      // With the ssNone strategy the step is kept exactly: a range of 400..1400 with an increment
      // of 100 gives 11 ticks.
      auto fixed = QSharedPointer<QCPAxisTickerFixed>(new QCPAxisTickerFixed);
      fixed->setTickStep(double(y.Increment));
      fixed->setScaleStrategy(QCPAxisTickerFixed::ssNone);
      chart->yAxis->setTicker(fixed);
    } else {
      chart->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    }
  }
}

void TMainForm::ApplyXRange() {
  // Converts the view ends to axis seconds. An empty or reversed view is widened to one sampling
  // interval: lo = hi = 12.0 with an interval of 0.5 gives 12.0..12.5, so the axis never gets a
  // zero-width range.
  double lo = AxisSeconds(ViewStart), hi = AxisSeconds(ViewEnd);
  if (!(hi > lo)) hi = lo + SamplingInterval;
  chart1_->xAxis->setRange(lo, hi);
}

void TMainForm::Series1AfterDrawValues() {
  // Does nothing without a loaded file. AfterDraw works out the view from the paging state. Marker
  // read-outs and marker lines are then cleared, because a redraw makes them stale, before
  // segments, event lines, labels, layout, commands and the x range are refreshed and the chart is
  // replotted.
  if (!fileLoaded_) return;
  AfterDraw(paging_);
  ShowMarkerLabelsZero();
  ClearCursorReadout();
  marker1Line_->setVisible(false);
  marker2Line_->setVisible(false);
  ShowRangeTexts(RangeTexts(ViewStart, ViewEnd));
  NarisiSegmente(SegmentLength);
  NarisiMarkerje();
  if (!LongTermEdition) SetLabel("PageLabel", PageText(paging_));
  Control("Label30")->setVisible(PagingActive);
  // A yellow page read-out flags that paging is on.
  Control("PageLabel")->setStyleSheet(PagingActive ? "background: #FFFF00" : "");
  // The read-out panel is hidden while the Lomb wait panel shows or while the chart is hidden.
  panel5_->setVisible(!LombWaitShown && !chart1_->isHidden());
  Velikost();
  UpdateCommands();
  ApplyXRange();
  chart1_->replot();
}

// Writes the points into the shown graphs' own containers: a reopened
// recording of the same length reuses their memory, a new length gets it
// once, without a zero-filled copy first. A hidden graph gives its memory back.
void TMainForm::FillShownSeries() {
  const int32_t n = drawn_.count;
  QCPGraph* graphs[2] = {series1_, series4_};
  for (int k = 0; k < 2; ++k) {
    QCPGraph* g = graphs[k];
    if (!g->visible()) {
      if (g->dataCount() > 0) g->data()->set(QVector<QCPGraphData>(), true);
      seriesVersion_[k] = 0;
      continue;
    }
    // A graph that already holds this version is not rewritten. A hidden graph is reset to version
    // 0, so showing it again always refills it.
    if (seriesVersion_[k] == drawn_.version) continue;
    seriesVersion_[k] = drawn_.version;
    // set(..., true) marks the data as sorted. The container is resized only when the count
    // differs, so a recording of the same length reuses its memory.
    if (g->data()->size() != n) {
      QVector<QCPGraphData> points;
      points.resize(n);
      g->data()->set(points, true);
    }
    if (n == 0) continue;
    // The points are written in place through a pointer to the first element. Keys rise with i, so
    // the sorted flag stays true.
    QCPGraphData* point = &*g->data()->begin();
    const bool heartRate = g == series4_;
    const double start = drawn_.start, step = drawn_.step;
    // The work is split into parts with 131072 passed to PartsFor; each part writes only the
    // indices of its own range.
    const int parts = platform::PartsFor(n, 1 << 17);
    platform::ForEachPart(parts, [&](int part) {
      const platform::PartRange r = platform::RangeOfPart(n, parts, part);
      for (int32_t i = static_cast<int32_t>(r.begin); i < r.end; ++i) {
        const double v = ResampledRR[static_cast<size_t>(i)];
        // Point i sits at start + (i + 1) * step: with start 0 and step 0.5, point 0 is at 0.5 and
        // point 3 at 2.0.
        point[i].key = start + (i + 1) * step;
        // Heart rate is 60000 divided by the RR value in milliseconds: an RR of 800 gives 75. An
        // RR of zero gives 0 instead of a division by zero.
        point[i].value = heartRate ? (v != 0 ? 60000.0 / v : 0.0) : v;
      }
    });
  }
}

void TMainForm::sbRRClick() {
  // Does nothing before Opcija has set ViewReady. A pressed sbRR means the RR view (1); otherwise
  // the HR view (2). Only the shown graph is filled, and the hidden one gives its data back.
  if (!ViewReady) return;
  ViewMode = Pressed("sbRR") ? 1 : 2;
  series1_->setVisible(ViewMode == 1);
  series4_->setVisible(ViewMode == 2);
  FillShownSeries();
  ApplyViewModeControls();
  ApplyYAxis();
  Series1AfterDrawValues();
}

void TMainForm::ShowRRClick() {
  // Presses the button first, so sbRRClick reads the wanted mode from it.
  SetPressed("sbRR", true);
  sbRRClick();
}

void TMainForm::ShowHRClick() {
  SetPressed("sbHR", true);
  sbRRClick();
}

void TMainForm::CheckYAutoClick() {
  if (!ViewReady) return;
  // Opcija re-reads YAutoScale, rebuilding the fixed Y range and the value axis in the new mode.
  YAutoScale = checkYAuto_->isChecked() ? 1 : 0;
  Opcija();
  Series1AfterDrawValues();
}

void TMainForm::Yscale1Click() {
  TYScaleEntries entries{RRScaleMin, RRScaleMax, HRScaleMin, HRScaleMax, YAutoScale == 1};
  for (;;) {
    // Each round refills the dialog with the last entries, so a refused entry comes back for
    // correction. A cancel in any round keeps the old scales.
    yscDlg_->Fill(entries);
    if (yscDlg_->exec() != QDialog::Accepted) return;
    entries = yscDlg_->Entries();
    const std::string error = YScalePairError(entries);
    if (error.empty()) break;
    // Reversed ranges are never stored: the dialog comes back with the entries.
    platform::CurrentPrompt().Error(error);
  }
  // The scales are stored only once YScalePairError reports no error.
  YAutoScale = entries.Auto ? 1 : 0;
  RRScaleMin = entries.RRMin;
  RRScaleMax = entries.RRMax;
  HRScaleMin = entries.HRMin;
  HRScaleMax = entries.HRMax;
  checkYAuto_->setChecked(YAutoScale == 1);
  Opcija();
  // Re-applies the value axis for the current RR or HR view and redraws.
  sbRRClick();
}

void TMainForm::Seconds1Click() {
  // The ticker reads TimeAxisHMS at draw time; Opcija updates the axis label and the check marks.
  TimeAxisHMS = false;
  Opcija();
  Series1AfterDrawValues();
}

void TMainForm::HMS1Click() {
  TimeAxisHMS = true;
  Opcija();
  Series1AfterDrawValues();
}

void TMainForm::Elapsed1Click() {
  // The choice persists under "System"/"time format". With a loaded file, a start time of 0 makes
  // the axis count from the record start. Every axis position changes, so the view is unzoomed and
  // fully redrawn.
  ActualTimeFormat = false;
  Command("Elapsed1")->setChecked(true);
  Command("Actual1")->setChecked(false);
  if (state_.Settings) state_.Settings->WriteBool("System", "time format", false);
  if (!CurrentFileName.empty() && fileLoaded_) {
    RecordStartTime = 0;
    Unzoom1Click();
    FileNarisi();
  }
}

void TMainForm::Actual1Click() {
  // Actual time needs the start time from the file header. When that is 0, the command is refused
  // and both checks are set back to the current format.
  if (HeaderStartTime == 0) {
    auto& prompt = platform::CurrentPrompt();
    prompt.Beep();
    prompt.Message(platform::PromptKind::Information,
                   "No information on the start time of the recording is available.");
    Command("Actual1")->setChecked(ActualTimeFormat);
    Command("Elapsed1")->setChecked(!ActualTimeFormat);
    return;
  }
  ActualTimeFormat = true;
  Command("Elapsed1")->setChecked(false);
  Command("Actual1")->setChecked(true);
  if (state_.Settings) state_.Settings->WriteBool("System", "time format", true);
  if (!CurrentFileName.empty() && fileLoaded_) {
    RecordStartTime = HeaderStartTime;
    Unzoom1Click();
    FileNarisi();
  }
}

// ---- Cursor and markers -----------------------------------------------------------------------

void TMainForm::Chart1MouseMove(const QPoint& pos) {
  // Ignored during the Lomb wait or without a file. Outside the axis rectangle the cursor is
  // cleared. Only the overlay layer is replotted, so each move costs just the cursor repaint.
  if (LombWaitShown || !fileLoaded_) return;
  auto* overlay = chart1_->layer("overlay");
  if (!chart1_->axisRect()->rect().contains(pos)) {
    ClearCursorReadout();
    overlay->replot();
    return;
  }
  const double x = chart1_->xAxis->pixelToCoord(pos.x());
  cursorLine_->point1->setCoords(x, 0);
  cursorLine_->point2->setCoords(x, 1);
  cursorLine_->setVisible(true);
  // Pixel positions of the cross cursor; ClearCursorReadout sets X to -1 when no cursor is shown.
  CrossCursorX = pos.x();
  CrossCursorY = pos.y();
  SetLabel("tempT", CursorTimeText(x));
  SetLabel("TempY", CursorValueText(x));
  if (ShowMarkers && MarkerFileFound) {
    const int32_t m = MarkerAtCursor(x);
    // A result above 0 is the found marker's number, used directly as the index into MarkerTexts.
    // With no marker under the cursor, the previous marker texts stay on screen.
    if (m > 0) {
      SetLabel("Label22", std::to_string(m) + "/" + std::to_string(MarkerCount));
      SetLabel("Label26", MarkerTexts[static_cast<size_t>(m)]);
      SetLabel("Label24", EventMarkerTimeText(m));
    }
  }
  overlay->replot();
}

// The cursor and its read-out belong to one pointer position in one view:
// leaving the chart, a redraw and the RR/HR switch take them away.
void TMainForm::ClearCursorReadout() {
  SetLabel("tempT", "0");
  SetLabel("TempY", "0");
  if (ShowMarkers && MarkerFileFound)
    for (const char* name : {"Label22", "Label24", "Label26"}) SetLabel(name, "");
  cursorLine_->setVisible(false);
  CrossCursorX = -1;
}

void TMainForm::Chart1MouseDown(Qt::MouseButton button, const QPoint& pos) {
  if (LombWaitShown || !fileLoaded_) return;
  if (!chart1_->axisRect()->rect().contains(pos)) return;
  // The left button sets marker 1 and the right button marker 2; other buttons are ignored.
  const int which = button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : 0;
  if (!which) return;
  const double x = chart1_->xAxis->pixelToCoord(pos.x());
  const TMarkerTexts t = SetMarker(which, x);
  SetLabel(which == 1 ? "Marker1Time" : "Marker2Time", t.Time);
  SetLabel(which == 1 ? "Marker1Y" : "Marker2Y", t.Y);
  // The difference labels change only when SetMarker reports a difference.
  if (t.HasDifference) {
    SetLabel("DTime", t.DTime);
    SetLabel("dY", t.DY);
  }
  QCPItemStraightLine* line = which == 1 ? marker1Line_ : marker2Line_;
  line->point1->setCoords(x, 0);
  line->point2->setCoords(x, 1);
  line->setVisible(true);
  (which == 1 ? Marker1LineX : Marker2LineX) = pos.x();
  chart1_->layer("overlay")->replot();
}

void TMainForm::NarisiMarkerje() {
  const bool shown = ShowMarkers && MarkerFileFound;
  SetPressed("sbShowMar", shown);
  Command("ShowMarkers1")->setChecked(shown);
  // The marker toolbar shows only when markers are on, the file has some, and the chart is
  // visible.
  speedBarMar_->setVisible(shown && MarkerCount != 0 && !chart1_->isHidden());
  const int32_t n = shown ? std::clamp(MarkerCount, 0, MaxMarkers) : 0;
  while (static_cast<int32_t>(eventLines_.size()) < n)
    eventLines_.push_back(eventLineFactory_(platform::ColorToQColor(MarkerLineColor)));
  for (int32_t m = 0; m < static_cast<int32_t>(eventLines_.size()); ++m) {
    QCPItemStraightLine* line = eventLines_[static_cast<size_t>(m)];
    line->setVisible(m < n);
    if (m >= n) continue;
    const double x = AxisSeconds(MarkerTimes[static_cast<size_t>(m + 1)]);
    line->setPen(QPen(platform::ColorToQColor(MarkerLineColor), 1));
    line->point1->setCoords(x, 0);
    line->point2->setCoords(x, 1);
  }
}

void TMainForm::sbShowMarClick() {
  // Without markers the command is refused, and both controls are unchecked again.
  if (!MarkerFileFound) {
    platform::CurrentPrompt().Message(platform::PromptKind::Information,
                                      "No Event Markers in this file!");
    SetPressed("sbShowMar", false);
    Command("ShowMarkers1")->setChecked(false);
    return;
  }
  ShowMarkers = !ShowMarkers;
  // The toggle persists under "Markers"/"show".
  if (state_.Settings) state_.Settings->WriteBool("Markers", "show", ShowMarkers);
  NarisiMarkerje();
  chart1_->replot();
}

// ---- Segment bars -------------------------------------------------------------------------

void TMainForm::NarisiSegmente(int32_t segLen) {
  // Over MaxSegments, segment display is switched off entirely, both the controls and the bars.
  // While paging, the bars are left as they are.
  if (SegmentCount > MaxSegments) {
    ShowSegments = false;
    SetPressed("sbShowSeg", false);
    Command("ShowTimeSegments1")->setChecked(false);
    series6_->setVisible(false);
    return;
  }
  if (!ShowSegments || PagingActive) return;
  const std::vector<double> times = SegmentBarTimes(segLen);
  QVector<QCPGraphData> bars(static_cast<int>(times.size()));
  for (size_t k = 0; k < times.size(); ++k)
    bars[static_cast<int>(k)] = QCPGraphData(AxisSeconds(times[k]), 10000);
  series6_->data()->set(bars, true);
  series6_->setVisible(ShowSegments);
  SetPressed("sbShowSeg", ShowSegments);
  Command("ShowTimeSegments1")->setChecked(ShowSegments);
}

void TMainForm::ShowTimeSegments1Click() {
  // The count is too high, so the toggle is refused and both controls are set back to the current
  // ShowSegments.
  if (SegmentCount > MaxSegments) {
    auto& prompt = platform::CurrentPrompt();
    prompt.Beep();
    prompt.Message(platform::PromptKind::Warning, TooManySegmentsText(true));
    SetPressed("sbShowSeg", ShowSegments);
    Command("ShowTimeSegments1")->setChecked(ShowSegments);
    return;
  }
  ShowSegments = !ShowSegments;
  series6_->setVisible(ShowSegments);
  SetPressed("sbShowSeg", ShowSegments);
  Command("ShowTimeSegments1")->setChecked(ShowSegments);
  tsegEdit1_->setVisible(ShowSegments);
  // The slot follows the toggle, so a later Opcija keeps the same choice.
  Slot(Common::Tachogram::ShowSegments) = ShowSegments ? 1 : 0;
  if (ShowSegments) NarisiSegmente(SegmentLength);
  chart1_->replot();
}

// ---- Chart commands ---------------------------------------------------------------------------

void TMainForm::Grid1Click() {
  ShowGrid = !ShowGrid;
  // The slot follows the toggle, so a later Opcija keeps the grid as chosen.
  Slot(Common::Tachogram::ShowGrid) = ShowGrid ? 1 : 0;
  chart1_->xAxis->grid()->setVisible(ShowGrid);
  chart1_->yAxis->grid()->setVisible(ShowGrid);
  Command("Grid1")->setChecked(ShowGrid);
  chart1_->replot();
}

void TMainForm::SaveAsBMP1Click() {
  int index = 1;
  auto name = platform::CurrentPrompt().SaveFileName(
      "Save to Bitmap", ResultsFolder, "Bitmap Files (*.bmp)|*.bmp|PNG Files (*.png)|*.png",
      &index);
  if (!name || name->empty()) return;
  QString file = QString::fromStdString(*name);
  // PNG is chosen by a .png suffix, or by the PNG filter (index 2) without a .bmp suffix. "trace"
  // with filter 2 becomes "trace.png", and "trace.bmp" with filter 2 stays a bitmap. A suffix is
  // added only when there is none, so "trace.jpg" with filter 1 is written as a bitmap under that
  // name.
  const bool png = file.endsWith(".png", Qt::CaseInsensitive) ||
                   (index == 2 && !file.endsWith(".bmp", Qt::CaseInsensitive));
  if (QFileInfo(file).suffix().isEmpty()) file += png ? ".png" : ".BMP";
  QString error;
  bool ok = false;
  if (png) {
    ok = chart1_->savePng(file);
    if (!ok) error = "Cannot write file " + file;
  } else {
    ok = platform::SaveChartBitmap(chart1_, file, &error);
  }
  if (!ok) platform::CurrentPrompt().Error(error.toStdString());
  chart1_->replot();
}

void TMainForm::CopytoClipboard1Click() { platform::CopyChartToClipboard(chart1_); }

void TMainForm::PrintPreview1Click() {
  platform::ChartPrintPreview(
      chart1_, QString::fromStdString("Print Preview / Data File = " + DataFileTitle), this);
  chart1_->replot();
}

void TMainForm::ChartEditor2Click() {
  platform::EditChart(chart1_, this);
  FillShownSeries();  // the editor may show a hidden graph
  chart1_->replot();
}

void TMainForm::RepaintTachogram() {
  if (fileLoaded_) chart1_->replot();
}

std::unique_ptr<platform::TReportLayout> TMainForm::TachogramReportForm() {
  // The hidden overview chart is redrawn over the whole record. Its stretch mark sits at the
  // series maximum when autoscaling, and at the fixed Y maximum otherwise.
  overview_->NarisiTimeDiagram(TTimeAxisSpan::WholeRecord, false);
  double yMin = 0, yMax = 0;
  SeriesMinMax(yMin, yMax);
  overview_->MarkStretch(YAutoScale != 0 ? yMax : TachoFixedYMax, Qt::darkGreen);
  TTachogramReportInput in;
  in.Chart1 = chart1_;
  in.Chart2 = chart2_;
  in.Chart3 = logo_;
  const TRangeTexts t = RangeTexts(ViewStart, ViewEnd);
  in.TminText = QString::fromStdString(t.Tmin);
  in.TmaxText = QString::fromStdString(t.Tmax);
  in.TspanText = QString::fromStdString(t.Tspan);
  // The report's page read-out comes from the paging state.
  in.CurrentPage = paging_.Page;
  in.PageCount = paging_.PageCount();
  return TachogramReport(in);
}

void TMainForm::PrintForm1Click() {
  // Any exception from building or printing the report is shown as an error message.
  try {
    if (auto report = TachogramReportForm()) PrintReport(*report);
  } catch (const std::exception& e) {
    platform::CurrentPrompt().Error(e.what());
  }
}

void TMainForm::FilePrintItemClick() {
  try {
    if (auto report = TachogramReportForm()) ShowReportPreview(*report);
  } catch (const std::exception& e) {
    platform::CurrentPrompt().Error(e.what());
  }
}

void TMainForm::PatientRecord1Click() { sbPatientClick(*patientDlg_); }

void TMainForm::SpeedButton1Click() { belvaro::SpeedButton1Click(*markerDlg_); }

void TMainForm::About2Click() { ShowAboutBox(this); }

// ---- Zoom ------------------------------------------------------------------------------------

void TMainForm::Zoom1Click() {
  const TRefusal r = ZoomToMarkers();
  // When ZoomToMarkers refuses, its message is shown and the view is left untouched.
  if (r.Refused) {
    auto& prompt = platform::CurrentPrompt();
    prompt.Beep();
    prompt.Message(platform::PromptKind::Information, r.Message);
    return;
  }
  ShowMarkerLabelsZero();
  ShowRangeTexts(RangeTexts(ViewStart, ViewEnd));
  SetLabel("Label29", std::to_string(SegmentCount));
  Series1AfterDrawValues();
}

void TMainForm::Unzoom1Click() {
  // Page size 0 and page 1 reset the paging before UnzoomState restores the full view.
  paging_.PointsPerPage = 0;
  paging_.Page = 1;
  UnzoomState();
  ShowMarkerLabelsZero();
  ShowRangeTexts(RangeTexts(ViewStart, ViewEnd));
  SetLabel("Label29", std::to_string(SegmentCount));
  SetPressed("sbShowSeg", ShowSegments);
  Command("ShowTimeSegments1")->setChecked(ShowSegments);
  series6_->setVisible(ShowSegments);
  sbRRClick();
}

void TMainForm::sbEdZoomClick() {
  double start = 0, end = 0;
  for (;;) {
    // Each round refills the dialog from FillZoomDialog. A refused range shows its message, and a
    // cancel leaves the zoom unchanged.
    edZoomDlg_->Fill(FillZoomDialog());
    if (edZoomDlg_->exec() != QDialog::Accepted) return;
    ZoomDialogRange(edZoomDlg_->Fields(), edZoomDlg_->AutoScale(), start, end);
    const TRefusal r = CheckZoomEntry(start, end);
    if (!r.Refused) break;
    platform::CurrentPrompt().Error(r.Message);
  }
  ZoomDialogStart = start;
  ZoomDialogEnd = end;
  ApplyZoomDialog(start, end);
  ShowMarkerLabelsZero();
  // After a dialog zoom the range read-out uses ZoomRangeTexts.
  ShowRangeTexts(ZoomRangeTexts(ViewStart, ViewEnd));
  SetLabel("Label29", std::to_string(SegmentCount));
  Series1AfterDrawValues();
}

// ---- Paging ----------------------------------------------------------------------------------

void TMainForm::Activate1Click() {
  // Switching paging off unzooms fully. Switching it on clears ShowSegments, so the bars are not
  // rebuilt while paging, then starts at page 1 with the size from PagingPointsPerPage.
  PagingActive = !PagingActive;
  if (!PagingActive) {
    Unzoom1Click();
    return;
  }
  ShowSegments = false;
  SetPressed("sbShowSeg", false);
  Command("ShowTimeSegments1")->setChecked(false);
  paging_.PointsPerPage = PagingPointsPerPage();
  paging_.Page = 1;
  Series1AfterDrawValues();
}

void TMainForm::First1Click() {
  if (!PagingActive) return;
  paging_.Page = 1;
  Series1AfterDrawValues();
}

void TMainForm::Next1Click() {
  // Stops at the last page; Previous1Click stops at page 1 in the same way.
  if (!PagingActive || paging_.Page >= paging_.PageCount()) return;
  ++paging_.Page;
  Series1AfterDrawValues();
}

void TMainForm::Previous1Click() {
  if (!PagingActive || paging_.Page <= 1) return;
  --paging_.Page;
  Series1AfterDrawValues();
}

void TMainForm::Last1Click() {
  if (!PagingActive) return;
  paging_.Page = paging_.PageCount();
  Series1AfterDrawValues();
}

// ---- Time segments ---------------------------------------------------------------------------

void TMainForm::LongTermSegmentsRefresh(const TSegFFTState& s) {
  // Called by the FFT segment dialog with its current state. It draws bars at the dialog's length
  // without storing that length in SegmentLength.
  if (LongTermEdition) SetLabel("PageLabel", SegFFTPageLabel(s));
  SetLabel("Label29", s.SegmentsText);
  SetLabel("TsegLabel", std::to_string(static_cast<int64_t>(s.Length)));
  NarisiSegmente(static_cast<int32_t>(s.Length));
  if (fileLoaded_) chart1_->replot();
}

void TMainForm::TimeSegments1Click() {
  auto& prompt = platform::CurrentPrompt();
  // A length refused for too many segments is not kept when the user cancels.
  const int32_t oldLength = SegmentLength, oldStep = SegmentStepSetting;
  const bool oldOverlap = OverlapEnabled;
  bool accepted = false;
  if (!LongTermEdition) {
    tSegDlg_->SetValue(SegmentLength);
    for (;;) {
      if (tSegDlg_->exec() != QDialog::Accepted) break;
      SegmentLength = tSegDlg_->Value();
      SegmentCount = CountSegments(SegmentLength);
      if (SegmentCount > MaxSegments) {
        prompt.Beep();
        prompt.Message(platform::PromptKind::Warning, TooManySegmentsText(false));
        // The dialog reopens. SegmentLength keeps the refused length until it is restored below.
        continue;
      }
      SetLabel("TsegLabel", SegmentLengthText());
      SetLabel("Label29", std::to_string(SegmentCount));
      accepted = true;
      break;
    }
  } else {
    tSegFFTDlg_->Prepare(SegmentLength, SegmentStepSetting, OverlapEnabled, SegmentCount);
    for (;;) {
      if (tSegFFTDlg_->exec() != QDialog::Accepted) break;
      OverlapEnabled = tSegFFTDlg_->CheckOL->isChecked();
      // The step is stored as 100 minus the spin value: a spin value of 25 gives a step of 75.
      SegmentStepSetting = 100 - tSegFFTDlg_->UpDown2->value();
      SegmentLength = tSegFFTDlg_->Length();
      SegmentCount = CountSegments(SegmentLength);
      SetLabel("Label29", std::to_string(SegmentCount));
      if (SegmentCount > MaxSegments) {
        prompt.Beep();
        prompt.Message(platform::PromptKind::Warning, TooManySegmentsText(false));
        continue;
      }
      KeepFFTPoints(tSegFFTDlg_->State().FFTPointsShown);
      SetLabel("TsegLabel", SegmentLengthText());
      accepted = true;
      break;
    }
  }
  // On cancel, the length, step and overlap all return to their values from before the dialog.
  if (!accepted) {
    SegmentLength = oldLength;
    SegmentStepSetting = oldStep;
    OverlapEnabled = oldOverlap;
  }
  // Runs after acceptance and cancel alike, so the count, labels and bars always match the kept
  // length.
  AdjustSegmentStep();
  SegmentCount = CountSegments(SegmentLength);
  SetLabel("Label29", std::to_string(SegmentCount));
  SetLabel("TsegLabel", SegmentLengthText());
  if (LongTermEdition) SetLabel("PageLabel", OverlapText());
  if (ShowSegments) NarisiSegmente(SegmentLength);
  if (fileLoaded_) chart1_->replot();
}

}  // namespace belvaro
