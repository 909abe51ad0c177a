/*
 * Shows the CZF variogram of the analysed stretch. The constructor builds the chart, the result
 * panel, the ratio panel, the menus and the toolbar, then calls IzracunajCZF to compute the
 * variogram and band sums and NarisiCZF to draw them. IzracunajCZF fills the curve and the value
 * labels, and when the stretch is too short it covers the chart with Panel8 and disables the
 * result commands. NarisiCZF draws the three band areas, the titles and the axes from Settings.
 * Commands change Settings or slots and redraw, with updating_ blocking feedback while checks are
 * set from code. Labels and commands are found by object name through labels_ and table_.
 */
#include "analysis/spectral/qt/CZFAn.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "analysis/core/Help.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Settings.h"
#include "analysis/core/Statistics.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "analysis/spectral/qt/SpectralDialogForms.h"
#include "analysis/spectral/qt/SpectralWindow.h"
#include "platform/AtomicFile.h"
#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/QtStrings.h"
#include "shared/Numbers.h"

namespace belvaro {

using platform::ColorToQColor;

namespace {

using platform::Q;

// Index b here matches areas_[b] and, in NarisiCZF, bands b + 1 (VLF, LF, HF).
const char* const AreaNames[3] = {"Series2", "Series3", "Series4"};
const char* const AreaTitles[3] = {"Area 1", "Area 2", "Area 3"};
// The commands a too-short stretch leaves nothing to offer for.
const char* const ResultCommands[] = {"FilePrintItem", "PrintPreviewItem", "PrintPreview1",
                                      "SaveAsBMP1",    "CopytoClipboard1", "FileSaveAsItem"};
// The colour of the caption labels in the result panel.
const QColor Teal(0, 128, 128);
const char* const ValueStyle =
    "QLabel { background: #c8e8f8; border: 1px solid #8fb4c8; padding: 1px 4px; }";

}  // namespace

TCZFanForm::TCZFanForm(TLauncher& launcher, QWidget* parent) : TSpectralWindow(parent) {
  setObjectName("CZFanForm");
  setWindowTitle("CZF Analysis");
  shell_ = new TAnalysisShell(this, launcher, SpectralShellOptions(AnalysisTarget::CZF, 11, 10));
  // BuildChart has to run first: BuildPanel and BuildRatioPanel add their frames to the layouts it
  // sets up on the central widget.
  BuildChart();
  BuildPanel();
  BuildRatioPanel();
  BuildMenus();
  BuildToolBar();
  HookSpectralShell(
      *shell_, this, [this] { return chart_; }, &TCZFanForm::NarisiCZF);

  platform::BusyCursor busy;
  // N and the mean must belong to the current stretch.
  if (!AnalysisDone[Analysis::Statistics]) CalcAllStatistics();
  AnalysisDone[Analysis::CZF] = true;
  const bool fftDone = AnalysisDone[Analysis::FFT];
  // The FFT/CZF ratio labels are shown only when FFT has run; otherwise the two messages saying
  // the ratios are missing are shown instead.
  for (const char* name : {"LabelV", "LabelL", "LabelH"}) Label(name)->setVisible(fftDone);
  for (const char* name : {"LabelVLH", "LabelVLH2"}) Label(name)->setVisible(!fftDone);
  shell_->Opcija();
  CenterPanel8();
  chart_->xAxis->setLabel("Frequency (Hz)");
  shell_->NarisiTimeDiagram();
  // Compute before drawing, because NarisiCZF and GrafAxe read variogram_.
  IzracunajCZF();
  NarisiCZF();
}

TCZFanForm::~TCZFanForm() = default;

QString TCZFanForm::ChartTitle() const { return title_->text(); }
QString TCZFanForm::ChartFoot() const { return foot_->text(); }

// ---- Building ------------------------------------------------------------------------

void TCZFanForm::BuildChart() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  column->addLayout(row, 1);
  chart_ = NewSpectralChart(central, "ChartCZF", font().family(), title_, foot_);
  chart_->setMouseTracking(true);
  // The areas are added before series1_, so the curve is drawn on top of the filled bands.
  for (std::size_t b = 0; b < 3; ++b) {
    auto* g = chart_->addGraph();
    g->setName(AreaTitles[b]);
    g->setObjectName(AreaNames[b]);
    areas_[b] = g;
  }
  series1_ = chart_->addGraph();
  series1_->setName("Series1");

  crossV_ = NewCursorLine(chart_);
  connect(chart_, &QCustomPlot::mouseMove, this,
          [this](QMouseEvent* e) { ChartCZFMouseMove(e->pos()); });
  // CrossCursorX is kept at -1 whenever the cursor line is not shown.
  connect(chart_, &QCustomPlot::afterReplot, this, [this] {
    // A drawing clears the cursor; the next mouse move draws it again.
    if (!crossV_->visible()) CrossCursorX = -1;
  });

  // The too-short message, centred in the chart.
  panel8_ = new QFrame(chart_);
  // A child of the chart so that it lies over the plot; the event filter centres it again when the
  // chart is resized.
  panel8_->setObjectName("Panel8");
  panel8_->setAutoFillBackground(true);
  panel8_->setStyleSheet(
      "QFrame#Panel8 { background: #0000ff; border: 2px outset #8080ff; }"
      " QLabel { color: #ffff00; font-weight: bold; }");
  auto* lines = new QVBoxLayout(panel8_);
  for (const char* line : CZFTooShortLines) {
    auto* l = new QLabel(line, panel8_);
    l->setAlignment(Qt::AlignCenter);
    lines->addWidget(l);
  }
  panel8_->adjustSize();
  panel8_->hide();
  chart_->installEventFilter(this);
  row->addWidget(chart_, 1);
  setCentralWidget(central);
}

// Registers the label in labels_ under `name` so Label(name) can find it later; a name used twice
// replaces the earlier entry.
QLabel* TCZFanForm::ValueLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setStyleSheet(ValueStyle);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setMinimumWidth(86);
  labels_[name] = l;
  return l;
}

void TCZFanForm::BuildPanel() {
  panel3_ = new QFrame(centralWidget());
  panel3_->setObjectName("Panel3");
  panel3_->setFixedWidth(240);
  panel3_->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(panel3_);
  grid->setVerticalSpacing(3);
  QPalette teal = palette();
  teal.setColor(QPalette::WindowText, Teal);
  int r = 0;
  // One row per CZFResultRows entry; IzracunajCZF fills the value labels in the same order.
  for (const TCZFResultRow& row : CZFResultRows) {
    auto* title = new QLabel(row.Title, panel3_);
    title->setPalette(teal);
    grid->addWidget(title, r, 0);
    grid->addWidget(ValueLabel(panel3_, row.Name), r, 1);
    ++r;
  }
  auto* cursor = new QGroupBox("Cursor Position", panel3_);
  auto* cg = new QVBoxLayout(cursor);
  for (const auto& [caption, name] : {std::pair{"Variability (ms*ms)", "spectrumlabel"},
                                      std::pair{"Frequency (Hz)", "freqlabel"}}) {
    auto* title = new QLabel(caption, cursor);
    title->setPalette(teal);
    cg->addWidget(title);
    cg->addWidget(ValueLabel(cursor, name));
    // "cursor" is the placeholder shown while the mouse is outside the plot area.
    Label(name)->setText("cursor");
  }
  grid->addWidget(cursor, r++, 0, 1, 2);
  grid->setRowStretch(r, 1);
  // Depends on BuildChart's layout: the first item of the central column is the row that holds the
  // chart, so the panel goes to the right of the chart.
  static_cast<QHBoxLayout*>(centralWidget()->layout()->itemAt(0)->layout())->addWidget(panel3_);
}

void TCZFanForm::BuildRatioPanel() {
  panel9_ = new QFrame(centralWidget());
  panel9_->setObjectName("Panel9");
  panel9_->setFrameShape(QFrame::StyledPanel);
  auto* row = new QHBoxLayout(panel9_);
  auto* ratios = new QGridLayout;
  // The value label names are the ones IzracunajCZF writes and the constructor shows or hides.
  const std::pair<const char*, const char*> items[] = {{"VLF(FFT) / VLF(CZF)", "LabelV"},
                                                       {"LF(FFT) / LF(CZF)", "LabelL"},
                                                       {"HF(FFT) / HF(CZF)", "LabelH"}};
  for (int i = 0; i < 3; ++i) {
    ratios->addWidget(new QLabel(items[i].first, panel9_), 0, i);
    ratios->addWidget(ValueLabel(panel9_, items[i].second), 1, i);
  }
  QPalette red = palette();
  red.setColor(QPalette::WindowText, Qt::red);
  // The two red messages take rows 2 and 3 and span all three ratio columns.
  for (int i = 0; i < 2; ++i) {
    const char* name = i == 0 ? "LabelVLH" : "LabelVLH2";
    auto* l = new QLabel(CZFRatiosMissingLines[i], panel9_);
    l->setObjectName(name);
    l->setPalette(red);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    labels_[name] = l;
    ratios->addWidget(l, 2 + i, 0, 1, 3);
  }
  row->addLayout(ratios);
  row->addStretch();
  auto* more = new QVBoxLayout;
  more->addWidget(new QLabel("For more information about", panel9_));
  more->addWidget(new QLabel("the CZF Analysis", panel9_));
  auto* link = new QLabel("<a href=\"czf\">click here.</a>", panel9_);
  link->setObjectName("mxLinkLabel1");
  link->setCursor(Qt::PointingHandCursor);
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  labels_["mxLinkLabel1"] = link;
  connect(link, &QLabel::linkActivated, this, [this] { mxLinkLabel2Click(); });
  more->addWidget(link);
  row->addLayout(more);
  // The ratio panel goes below the chart row, in the central column.
  static_cast<QVBoxLayout*>(centralWidget()->layout())->addWidget(panel9_);
}

void TCZFanForm::BuildMenus() {
  QMenu* graph = shell_->AddMenu("&Graph", "Graph1");
  table_.AddItem(graph, "AxisScale1", "&Axis Scale", false, [this] { YAxisScaleClick(); });
  table_.AddItem(graph, "Grid1", "Grid", true, [this] { Grid1Click(); });
  QMenu* area = shell_->AddMenu("&Area", "Area1");
  table_.AddItem(area, "View2", "&Show", true, [this] { View2Click(); });
  // Only a mark, kept for the next window.
  table_.AddItem(area, "Results1", "&Results", true, [this] {
    Slot(Common::CZF::ShowResults) = Command("Results1")->isChecked() ? 1 : 0;
  });
  table_.AddItem(area, "AreaLimits", "&Set Limits", false, [this] { AreaLimitsClick(); });
}

void TCZFanForm::BuildToolBar() {
  QToolBar* bar = AddSpeedBarF(this);
  table_.AddTool(bar, "sbYscale", "Scale", "Axis Scale", false,
                 [this](bool) { YAxisScaleClick(); });
  checkYAuto_ = new QCheckBox("Y Auto Scale", bar);
  checkYAuto_->setObjectName("CheckYAuto");
  bar->addWidget(checkYAuto_);
  connect(checkYAuto_, &QCheckBox::toggled, this, [this](bool on) {
    // Changes made to the check by NarisiCZF while updating_ is set do not run the handler.
    if (!updating_) CheckYAutoClick(on);
  });
  table_.AddTool(bar, "SpeedButton9", "Limits", "Area Limits", false,
                 [this](bool) { AreaLimitsClick(); });
  table_.AddTool(bar, "sbAreaPlot", "Area", "Area", true,
                 [this](bool down) { sbAreaPlotClick(down); });
}

void TCZFanForm::CenterPanel8() {
  panel8_->adjustSize();
  // Centres the panel; for example a 600x400 chart and a 200x80 panel give (200, 160).
  panel8_->move(chart_->width() / 2 - panel8_->width() / 2,
                chart_->height() / 2 - panel8_->height() / 2);
}

bool TCZFanForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == chart_ && event->type() == QEvent::Resize) CenterPanel8();
  // The event is passed on unchanged, so the chart still handles its own resize.
  return QMainWindow::eventFilter(watched, event);
}

// ---- Settings and look -----------------------------------------------------------------

void TCZFanForm::Opcija() {
  Settings = ReadCZFSettings();
  ApplyLook();
  // Guards the programmatic setChecked so the Results1 handler does not write the slot back.
  updating_ = true;
  Command("Results1")->setChecked(Slot(Common::CZF::ShowResults) == 1);
  updating_ = false;
}

void TCZFanForm::ApplyLook() {
  const TCZFLook look = CZFChartLook();
  ApplySpectralLook(chart_, title_, foot_, look.Chart, look.FootColor, Settings.CZFGridShown);
  series1_->setPen(QPen(ColorToQColor(look.LineColor), look.LineWidth));
  for (std::size_t b = 0; b < 3; ++b) {
    const QColor c = ColorToQColor(look.AreaColor[b]);
    areas_[b]->setPen(Qt::NoPen);  // no area lines
    areas_[b]->setBrush(QBrush(c, platform::PresetBrushStyle(look.AreaPattern[b])));
  }
  crossV_->setPen(QPen(ColorToQColor(look.CursorColor), 1, Qt::DotLine));
}

// ---- Computation -----------------------------------------------------------------------

void TCZFanForm::IzracunajCZF() {
  platform::BusyCursor busy;
  // The old cursor position no longer matches the new curve.
  EraseCross();
  variogram_ = CZFVariogramOfStretch();
  // Element 0 is skipped: the curve takes indices 1..points, so both vectors need at least points
  // + 1 entries.
  const auto points = static_cast<std::size_t>(variogram_.CZFPointCount);
  series1_->setData(
      QVector<double>(variogram_.CZFFrequencies.begin() + 1,
                      variogram_.CZFFrequencies.begin() + 1 + static_cast<std::ptrdiff_t>(points)),
      QVector<double>(variogram_.CZFVariogram.begin() + 1,
                      variogram_.CZFVariogram.begin() + 1 + static_cast<std::ptrdiff_t>(points)),
      true);
  // Cleared first so that a too-short stretch does not keep values from an earlier stretch.
  for (const TCZFResultRow& row : CZFResultRows) Label(row.Name)->clear();

  // The too-short test uses N rounded from the first variable's sample count, its mean and the
  // upper limit of band 3 (HF).
  const auto n = static_cast<int32_t>(Round(SummaryStats.SampleCount[0]));
  CZFResultsValid = !CZFTooShort(n, SummaryStats.Mean[0], BandHigh[3]);
  panel8_->setVisible(!CZFResultsValid);
  if (!CZFResultsValid) panel8_->raise();
  // FileSaveAsItemClick also checks CZFResultsValid, because these commands can be reached from
  // other places.
  for (const char* name : ResultCommands) Command(name)->setEnabled(CZFResultsValid);
  if (!CZFResultsValid) return;

  CZFResults = CZFBandSums(variogram_);
  const auto values = CZFResultValues(CZFResults);
  for (std::size_t i = 0; i < CZFResultRows.size(); ++i)
    Label(CZFResultRows[i].Name)->setText(Q(CZFValueText(values[i], CZFResultRows[i].Decimals)));
  // Without FFT results the ratio labels are left empty; they are hidden anyway.
  if (AnalysisDone[Analysis::FFT]) {
    const auto ratios = CZFFFTRatios(CZFResults, FFTResults);
    const char* const names[3] = {"LabelV", "LabelL", "LabelH"};
    for (std::size_t b = 0; b < 3; ++b) Label(names[b])->setText(Q(CZFValueText(ratios[b], 4)));
  }
}

// ---- Chart ------------------------------------------------------------------------------

void TCZFanForm::NarisiCZF() {
  // Syncs the auto check, the area button and the area menu item with Settings without running
  // their handlers.
  updating_ = true;
  checkYAuto_->setChecked(CZFLeftAxisAutomatic());
  Button("sbAreaPlot")->setChecked(Settings.CZFAreaShown);
  Command("View2")->setChecked(Settings.CZFAreaShown);
  updating_ = false;
  platform::BusyCursor busy;
  // Area visibility is stored here, so View2Click and sbAreaPlotClick only need to change
  // Settings.
  Slot(Common::CZF::ShowArea) = Settings.CZFAreaShown ? 1 : 0;
  chart_->yAxis->setLabel(CZFLeftAxisTitle);
  for (std::size_t b = 0; b < 3; ++b) {
    // The settings' limits of VLF, LF and HF (bands 1..3).
    const TCZFArea a = CZFBandArea(variogram_, BandLow[b + 1], BandHigh[b + 1]);
    areas_[b]->setData(QVector<double>(a.X.begin(), a.X.end()),
                       QVector<double>(a.Y.begin(), a.Y.end()), true);
    areas_[b]->setVisible(Settings.CZFAreaShown);
  }
  title_->setText(QString(CZFChartTitleText) + "\n" + Q(FFTFromTo(CZFTimeTexts())));
  foot_->setText(Q(CZFChartFoot(variogram_)));
  // The axes are set after the data so that the automatic ranges see the new values.
  GrafAxe();
  EraseCross();
  chart_->replot();
}

void TCZFanForm::GrafAxe() {
  // lo and hi start at 0, so an automatic range always includes zero and non-finite values are
  // skipped; values 0..200 with margin 0.05 give 0..210, and all zeros give 0..1.
  auto automatic = [](QCPAxis* axis, const QVector<double>& values, double margin) {
    // A default ticker replaces whatever ticker the axis had before.
    axis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    double lo = 0, hi = 0;
    for (double v : values)
      if (std::isfinite(v)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    if (hi <= lo) hi = lo + 1;
    axis->setRange(lo, hi + (hi - lo) * margin);
  };
  const auto& x = variogram_.CZFFrequencies;
  const auto& y = variogram_.CZFVariogram;
  // A fixed range that is not ordered (a damaged slot) falls back to the data.
  if (!CZFBottomAxisAutomatic() && Settings.CZFFreqMax > Settings.CZFFreqMin)
    SetFixedAxis(chart_->xAxis, Settings.CZFFreqMin, Settings.CZFFreqMax);
  else
    automatic(chart_->xAxis, QVector<double>(x.begin(), x.end()), 0);
  if (!CZFLeftAxisAutomatic() && Settings.CZFVarMax > Settings.CZFVarMin)
    SetFixedAxis(chart_->yAxis, Settings.CZFVarMin, Settings.CZFVarMax);
  else
    automatic(chart_->yAxis, QVector<double>(y.begin(), y.end()), 0.05);
  chart_->xAxis->grid()->setVisible(Settings.CZFGridShown);
  chart_->yAxis->grid()->setVisible(Settings.CZFGridShown);
  updating_ = true;
  // Keeps the Grid1 check in step when the grid changes from anywhere.
  Command("Grid1")->setChecked(Settings.CZFGridShown);
  updating_ = false;
}

// ---- Commands -----------------------------------------------------------------------------

void TCZFanForm::Grid1Click() {
  // Toggles the grid, stores it in the slot and redraws everything.
  Settings.CZFGridShown = !Settings.CZFGridShown;
  Slot(Common::CZF::ShowGrid) = Settings.CZFGridShown ? 1 : 0;
  NarisiCZF();
}

void TCZFanForm::View2Click() {
  Settings.CZFAreaShown = !Settings.CZFAreaShown;
  NarisiCZF();
}

void TCZFanForm::sbAreaPlotClick(bool down) {
  // Takes the state from the button instead of toggling, so button and setting cannot drift apart.
  Settings.CZFAreaShown = down;
  NarisiCZF();
}

// Only the axes change, so the curve and the areas are not rebuilt.
void TCZFanForm::CheckYAutoClick(bool checked) {
  Slot(Common::CZF::LeftAxisAutomatic) = checked ? 1 : 0;
  GrafAxe();
  chart_->replot();
}

void TCZFanForm::YAxisScaleClick() {
  auto& dialog = SharedDialog<TXYscDlgForm>(this);
  // The lambda returns nullopt on Cancel, otherwise the dialog's entry; CheckCZFScale and
  // StoreCZFScale are passed in as the check and the store into Settings.
  RunCheckedDialog<TXYScaleEntry>(
      [&](const TXYScaleEntry& e) -> std::optional<TXYScaleEntry> {
        dialog.Fill(e);
        if (ExecDialog(dialog) != QDialog::Accepted) return std::nullopt;
        return dialog.Entry();
      },
      LoadCZFScale(Settings), CheckCZFScale,
      [this](const TXYScaleEntry& e) { StoreCZFScale(e, Settings); });
  // Redraws whether or not the scale was changed.
  NarisiCZF();
}

void TCZFanForm::AreaLimitsClick() {
  auto& dialog = SharedDialog<TAreaDlgForm>(this);
  dialog.SetThreeBandLayout(true);
  RunCZFBandLimits([&](const TBandLimitsEntry& e) -> std::optional<TBandLimitsEntry> {
    dialog.Fill(e);
    if (ExecDialog(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.Entry();
  });
  // The dialog serves the five-band windows too; cancelled or not, the
  // stretch is computed again with the limits now set.
  dialog.SetThreeBandLayout(false);
  IzracunajCZF();
  NarisiCZF();
}

void TCZFanForm::mxLinkLabel2Click() {
  const std::string path = ShippedDocument(CZFDocumentName);
  OpenProgramDocument(
      path, CZFDocumentMissingText(path), CZFDocumentNotOpenedText(path),
      [this](const std::string& p) { return shell_->OpenUrl(QUrl::fromLocalFile(Q(p))); });
}

// ---- Text files ---------------------------------------------------------------------------

void TCZFanForm::FileSaveAsItemClick() {
  // There is nothing to save while the too-short panel is shown.
  if (!CZFResultsValid) return;
  const auto chosen = AskTextFileName(CZFExportFilter, Common::CZF::FileType, 2);
  if (!chosen) return;
  const auto& [name, index] = *chosen;
  platform::BusyCursor busy;
  chart_->replot();
  const TFFTTimeTexts times = CZFTimeTexts();
  const std::string text =
      index == 1 ? CZFVariogramFileText(variogram_, times)
                 : CZFResultsFileText(variogram_, times, CZFResults,
                                      AnalysisDone[Analysis::FFT] ? &FFTResults : nullptr);
  std::string error;
  // A failed write only reports the error through the prompt.
  if (!platform::WriteFileAtomically(name, text, &error)) platform::CurrentPrompt().Error(error);
}

// ---- Cursor -------------------------------------------------------------------------------

void TCZFanForm::EraseCross() {
  crossV_->setVisible(false);
  CrossCursorX = -1;
}

void TCZFanForm::ChartCZFMouseMove(const QPoint& pos) {
  // Any earlier cursor is hidden first, so at most one line is shown.
  if (CrossCursorX != -1) EraseCross();
  QLabel* freq = Label("freqlabel");
  QLabel* value = Label("spectrumlabel");
  // Outside the plot area both labels go back to the placeholder and no line is drawn.
  if (!chart_->axisRect()->rect().contains(pos)) {
    freq->setText("cursor");
    value->setText("cursor");
    chart_->layer("overlay")->replot();
    return;
  }
  const double f = chart_->xAxis->pixelToCoord(pos.x());
  crossV_->point1->setCoords(f, 0);
  crossV_->point2->setCoords(f, 1);
  crossV_->setVisible(true);
  CrossCursorX = pos.x();
  CrossCursorY = pos.y();
  freq->setText(Q(FloatStr(f, 0, 3)));
  // When CZFCursorValue gives no value, the placeholder is shown instead of a number.
  const auto v = CZFCursorValue(variogram_, f);
  value->setText(v ? Q(FloatStr(*v, 0, 2)) : QString("cursor"));
  // Only the overlay layer is replotted, not the whole chart.
  chart_->layer("overlay")->replot();
}

}  // namespace belvaro
