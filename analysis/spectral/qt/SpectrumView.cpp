/*
 * Builds and drives the spectrum chart of the spectral windows. TSpectrumView creates a
 * QCustomPlot with one area graph per band, a TCrossCursor on the overlay layer and a TResultGrid
 * table floating inside the chart; callers fill the areas and lines, set the axes and look, then
 * fill and place the grid. The grid places itself again on every chart resize. After a mouse drag
 * it stores its position in two common slots, which Place reads back. The cross cursor records its
 * pixel position in CrossCursorX/Y, with X at -1 when nothing is drawn. Free helpers run the
 * spectral dialogs, build and fill the ratio labels, write text files and cut the report
 * tachogram.
 */
#include "analysis/spectral/qt/SpectrumView.h"

#include <qcustomplot.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/shell/qt/AnalysisShell.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "analysis/spectral/qt/SpectralDialogForms.h"
#include "analysis/spectral/qt/YscSpect.h"
#include "platform/AtomicFile.h"
#include "platform/Prompt.h"
#include "platform/qt/NamedLookup.h"
#include "platform/qt/QtColors.h"

namespace belvaro {

using platform::ColorToQColor;

// Maps a preset pattern number to a Qt brush. Numbers outside 0..7 are clamped, so -2 gives a
// solid brush and 12 the diagonal cross.
Qt::BrushStyle AreaBrush(int pattern) {
  static constexpr Qt::BrushStyle styles[] = {
      Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
      Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  return styles[std::clamp(pattern, 0, 7)];
}

// The table is read-only, unselectable, and has no headers or scroll bars. The chart owns it
// through its QObject parent. Watching the viewport feeds the drag in eventFilter, and watching
// the chart places the grid again on each resize.
TResultGrid::TResultGrid(QWidget* chart, const char* name, TCommonSlot leftSlot,
                         TCommonSlot topSlot)
    : QObject(chart), chart_(chart), leftSlot_(leftSlot), topSlot_(topSlot) {
  grid_ = new QTableWidget(chart);
  grid_->setObjectName(name);
  grid_->setColumnCount(6);
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setFocusPolicy(Qt::NoFocus);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Rows are a fixed 18 px; Fill computes the table's height from the same figure.
  grid_->verticalHeader()->setDefaultSectionSize(18);
  grid_->setFont(QFont(chart->font().family(), 8));
  grid_->viewport()->installEventFilter(this);
  chart->installEventFilter(this);
}

void TResultGrid::Fill(const std::vector<std::array<std::string, 6>>& rows) {
  // Cleared on every pass, so no cell keeps a value of an earlier band set.
  grid_->clearContents();
  // Row 0 is the bold head row. Row 0 and column 0 are left-aligned text; all other cells are
  // right-aligned numbers.
  grid_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < 6; ++c) {
      auto* item = new QTableWidgetItem(
          QString::fromStdString(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
      item->setTextAlignment(r == 0 || c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                              : Qt::AlignRight | Qt::AlignVCenter);
      if (r == 0) item->setFont(QFont(grid_->font().family(), 8, QFont::Bold));
      grid_->setItem(r, c, item);
    }
  // The heads set the widths: at least the grid's design widths.
  grid_->resizeColumnsToContents();
  const int widths[6] = {40, 80, 80, 80, 80, 80};
  // Each column gets its design width or its content plus 6 px, whichever is larger, and the total
  // adds 4 px. With narrow contents: 4 + 40 + 5 × 80 = 444 px wide.
  int total = 4;
  for (int c = 0; c < 6; ++c) {
    grid_->setColumnWidth(c, std::max(widths[c], grid_->columnWidth(c) + 6));
    total += grid_->columnWidth(c);
  }
  // The table has no scroll bars, so its fixed height fits every row plus half a row. For example,
  // 3 rows give 3 × 18 + 9 = 63 px.
  grid_->setFixedSize(total, grid_->rowCount() * 18 + 18 / 2);
}

namespace {

constexpr int GridGapPx = 6;  // between the grid and the plot's edges or the data

// The highest data point of the chart's shown line and area series within
// the pixel columns [left, right]: its pixel y (large when none) and value.
std::pair<double, double> HighestUnder(QCustomPlot& chart, double left, double right) {
  // Pixel y grows downward, so the smallest y is the highest point. 1e9 means no point was found,
  // and Place tests for it. Points outside the key axis's range or with a non-finite value never
  // count.
  double top = 1e9, value = 0;
  for (int i = 0; i < chart.graphCount(); ++i) {
    QCPGraph* g = chart.graph(i);
    if (!g->visible()) continue;
    const QCPRange keys = g->keyAxis()->range();
    for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
      if (!keys.contains(it->key) || !std::isfinite(it->value)) continue;
      const double x = g->keyAxis()->coordToPixel(it->key);
      if (x < left || x > right) continue;
      const double y = g->valueAxis()->coordToPixel(it->value);
      if (y < top) {
        top = y;
        value = it->value;
      }
    }
  }
  return {top, value};
}

// The grid at `r` hides the data when a point in its columns lies at or
// above its bottom edge (areas fill down from their points), and the value
// axis when it reaches left of the plot.
bool Hides(QCustomPlot& chart, const QRect& r) {
  if (r.left() < chart.axisRect()->left()) return true;
  // The 3 px half gap also counts a point just below the grid's bottom edge as hidden.
  return HighestUnder(chart, r.left(), r.right()).first <= r.bottom() + GridGapPx / 2;
}

}  // namespace

void TResultGrid::Place() {
  // Where the user last dropped it, kept inside the chart when the window
  // is smaller than it was then.
  grid_->move(std::clamp<int>(Slot(leftSlot_), 0, std::max(0, chart_->width() - grid_->width())),
              std::clamp<int>(Slot(topSlot_), 0, std::max(0, chart_->height() - grid_->height())));
  auto* plot = qobject_cast<QCustomPlot*>(chart_);
  // A hidden grid, or a chart that is not a QCustomPlot, keeps the stored place without any
  // collision test.
  if (!plot || grid_->isHidden()) return;
  LayOutChart(plot);
  // The stored place wins whenever it hides neither the data nor the axis.
  if (!Hides(*plot, grid_->geometry())) return;
  // A top corner of the plot: the right one, unless only the left is free.
  auto corner = [&](bool right) {
    const QRect area = plot->axisRect()->rect();
    // For the right corner, the grid's right edge sits 6 px inside the plot's right edge;
    // QRect::right is width - 1, hence the + 1. For the left corner, the grid sits 6 px in from
    // the plot's left edge.
    const int x = right ? area.right() - GridGapPx - grid_->width() + 1 : area.left() + GridGapPx;
    // A grid wider than the plot keeps whole inside the chart, over the
    // value axis's labels rather than cut at the chart's right edge.
    const int inside = std::max(0, chart_->width() - grid_->width());
    return QRect(
        QPoint(std::min(std::max(x, area.left() + GridGapPx), inside), area.top() + GridGapPx),
        grid_->size());
  };
  // Use the right corner when it is free. Otherwise use the left one only if that is free, else
  // still the right. Example: data peaking at the right end hide the right corner, and a free left
  // corner gives right = false.
  bool right = Hides(*plot, corner(true)) ? Hides(*plot, corner(false)) : true;
  if (right && Hides(*plot, corner(true)) && ValueAxisAutomatic) {
    // Headroom: the value axis rises until the data under the grid lie
    // below it.
    QRect r = corner(true);
    QCPAxis* axis = plot->yAxis;
    const QCPRange range = axis->range();
    const double plotTop = plot->axisRect()->top(), plotHeight = plot->axisRect()->height();
    // Past the grid's sides too: the axis labels may widen with the range.
    const auto [y, v] = HighestUnder(*plot, r.left() - GridGapPx, r.right() + GridGapPx);
    // share is the fraction of the plot height from its top down to the grid's bottom plus the
    // gap.
    const double share = (r.bottom() + GridGapPx - plotTop) / plotHeight;
    // The range stays as it is when no point was found, when the grid lies outside the plot's
    // height, or when it covers 80% or more. The cap keeps the divisor 1 - share at 0.2 or more.
    if (y < 1e9 && share > 0 && share < 0.8 && v > range.lower) {
      // Solves (upper - v) / (upper - lower) = share, so the highest covered value v lands just at
      // the grid's bottom plus the gap. Example: lower 0, v 90, share 0.25 give upper 120, and 90
      // then sits a quarter of the way down from the top.
      const double upper = (v - share * range.lower) / (1 - share);
      // The axis only ever rises here; a smaller result keeps the current range.
      if (upper > range.upper) {
        axis->setRange(range.lower, upper);
        LayOutChart(plot);
        // A queued replot draws once, later from the event loop, instead of at once.
        plot->replot(QCustomPlot::rpQueuedReplot);
      }
    }
  }
  // Place never writes the slots, so the next Place again starts from the user's dropped position.
  grid_->move(corner(right).topLeft());
}

// Chart resizes place the grid again and still go on to the base filter. On the grid's viewport
// only press, move and release are taken; every other event passes through (false).
bool TResultGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == chart_ && event->type() == QEvent::Resize) Place();
  if (watched != grid_->viewport()) return QObject::eventFilter(watched, event);
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease)
    return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  switch (type) {
    case QEvent::MouseButtonPress:
      // Any mouse button starts a drag. dragStart_ is in viewport coordinates.
      dragging_ = true;
      dragStart_ = mouse->pos();
      grid_->viewport()->setCursor(Qt::SizeAllCursor);
      if (DragStarted) DragStarted();
      return true;
    case QEvent::MouseMove:
      // The viewport moves with the grid, so pos() - dragStart_ is how far the cursor has left its
      // press point. Adding it keeps that point under the cursor.
      if (dragging_) grid_->move(grid_->pos() + mouse->pos() - dragStart_);
      // Moves are consumed only during a drag, so hover moves still reach the table.
      return dragging_;
    case QEvent::MouseButtonRelease:
      if (!dragging_) return false;
      grid_->move(grid_->pos() + mouse->pos() - dragStart_);
      dragging_ = false;
      // Only a drop stores a place; Place reads these slots back on the next resize or call.
      Slot(leftSlot_) = grid_->x();
      Slot(topSlot_) = grid_->y();
      grid_->viewport()->unsetCursor();
      return true;
    default:
      return false;
  }
}

void RunScaleDialog(TYscSpectForm& dialog, const TExecDialog& exec, const TFFTScaleEntry& entry,
                    const std::function<std::optional<std::string>(const TFFTScaleEntry&)>& check,
                    const std::function<void(const TFFTScaleEntry&)>& store) {
  RunCheckedDialog<TFFTScaleEntry>(
      [&](const TFFTScaleEntry& e) -> std::optional<TFFTScaleEntry> {
        dialog.Fill(e);
        if (exec(dialog) != QDialog::Accepted) return std::nullopt;
        return dialog.Entry();
      },
      entry, check, store);
}

void RunAreaLimits(QWidget* owner, const TExecDialog& exec, double& nuLowLimit,
                   TBandLabels labels) {
  auto& dialog = SharedDialog<TAreaDlgForm>(owner);
  dialog.SetThreeBandLayout(false);
  // Same pattern as RunScaleDialog: fill, show, and return the edited limits or nullopt.
  // nuLowLimit is passed by reference to RunBandLimits.
  RunBandLimits(
      [&](const TBandLimitsEntry& e) -> std::optional<TBandLimitsEntry> {
        dialog.Fill(e);
        if (exec(dialog) != QDialog::Accepted) return std::nullopt;
        return dialog.Entry();
      },
      nuLowLimit, labels);
}

void RunIndexDialog(QWidget* owner, const TExecDialog& exec, TSmDlgCaller caller, int& value,
                    TCommonSlot slot) {
  auto& dialog = SharedDialog<TSmDlgForm>(owner);
  dialog.Setup(caller, value);
  // A cancelled dialog leaves both value and the slot untouched; on OK both get the same number.
  if (exec(dialog) != QDialog::Accepted) return;
  value = dialog.Value();
  Slot(slot) = value;
}

// Both lines start hidden on the overlay layer and never take clicks. Mouse tracking makes the
// chart report moves with no button held, which the cursor follows.
TCrossCursor::TCrossCursor(QCustomPlot* chart)
    : chart_(chart), v_(new QCPItemStraightLine(chart)), h_(new QCPItemStraightLine(chart)) {
  for (auto* line : {v_, h_}) {
    line->setLayer("overlay");
    line->setVisible(false);
    line->setSelectable(false);
  }
  chart->setMouseTracking(true);
  // After every replot, a hidden vertical line resets CrossCursorX to -1, which MoveCrossCursor
  // reads as no cursor shown.
  QObject::connect(chart, &QCustomPlot::afterReplot, chart, [line = v_] {
    // A drawing clears the cursor; the next mouse move draws it again.
    if (!line->visible()) CrossCursorX = -1;
  });
}

void TCrossCursor::Draw(const QPoint& pos) {
  // Each line is a QCPItemStraightLine through two points. So (x, 0)–(x, 1) is an endless vertical
  // at x, and (0, y)–(1, y) an endless horizontal at y.
  const double x = chart_->xAxis->pixelToCoord(pos.x());
  const double y = chart_->yAxis->pixelToCoord(pos.y());
  v_->point1->setCoords(x, 0);
  v_->point2->setCoords(x, 1);
  v_->setVisible(true);
  h_->point1->setCoords(0, y);
  h_->point2->setCoords(1, y);
  h_->setVisible(Slot(Common::Spectral::CrossHorizontalLine) == 1);
  // Pixel coordinates are kept, not axis coordinates. CrossCursorX != -1 is how MoveCrossCursor
  // knows a cursor is shown.
  CrossCursorX = pos.x();
  CrossCursorY = pos.y();
}

void TCrossCursor::Erase() {
  v_->setVisible(false);
  h_->setVisible(false);
  // Erase does not replot; callers redraw the overlay.
  CrossCursorX = -1;
}

void TCrossCursor::SetPen(const QPen& pen) {
  v_->setPen(pen);
  h_->setPen(pen);
}

TSpectrumView::TSpectrumView(QWidget* parent, const char* chartName, const char* gridName,
                             const std::array<const char*, BandCount>& areaNames,
                             TCommonSlot gridLeftSlot, TCommonSlot gridTopSlot)
    : QObject(parent) {
  chart_ = NewSpectralChart(parent, chartName, parent->font().family(), title_, foot_);
  chart_->xAxis->setLabel("Frequency (Hz)");
  // The areas are added first, so they hold graph indices 0..BandCount-1, and series from AddLine
  // are drawn over them.
  for (int b = 0; b < BandCount; ++b) {
    auto* g = chart_->addGraph();
    g->setName(QString("Area %1").arg(b));
    g->setObjectName(areaNames[static_cast<std::size_t>(b)]);
    areas_[static_cast<std::size_t>(b)] = g;
  }
  cross_ = std::make_unique<TCrossCursor>(chart_);

  grid_ = new TResultGrid(chart_, gridName, gridLeftSlot, gridTopSlot);
  // Starting a grid drag erases the cross cursor and redraws the overlay.
  grid_->DragStarted = [this] { EraseCross(); };
}

QCPGraph* TSpectrumView::AddLine(const char* name) {
  auto* g = chart_->addGraph();
  g->setName(name);
  g->setObjectName(name);
  return g;
}

void TSpectrumView::SetTitle(const std::string& title, const std::string& foot) {
  title_->setText(QString::fromStdString(title));
  foot_->setText(QString::fromStdString(foot));
}

// setData is told the keys are already sorted, so each AreaX must be ascending. A band shows only
// when show is set and BandEnabled holds it, and hidden areas are also skipped by the grid's
// collision test.
void TSpectrumView::FillAreas(const TFFTPass& pass, bool show) {
  for (std::size_t b = 0; b < BandCount; ++b) {
    areas_[b]->setData(QVector<double>(pass.AreaX[b].begin(), pass.AreaX[b].end()),
                       QVector<double>(pass.AreaY[b].begin(), pass.AreaY[b].end()), true);
    areas_[b]->setVisible(show && BandEnabled[b]);
  }
}

std::unique_ptr<TSpectrumView> NewSpectrumRow(QMainWindow* window, const char* chartName,
                                              const char* gridName,
                                              const std::function<void(const QPoint&)>& mouseMove) {
  auto* central = new QWidget(window);
  auto* row = new QHBoxLayout(central);
  // Zero margins and spacing leave the chart flush with the window. Stretch 1 gives the chart all
  // the spare width of the row.
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  window->setCentralWidget(central);
  auto view = std::make_unique<TSpectrumView>(
      central, chartName, gridName,
      std::array<const char*, BandCount>{"Series6", "Series2", "Series3", "Series4", "Series7"},
      Common::AR::ResultsLeft, Common::AR::ResultsTop);
  row->addWidget(view->Chart(), 1);
  // The window is the connection's context, so the forwarding ends with the window. The callback
  // is copied into the lambda.
  QObject::connect(view->Chart(), &QCustomPlot::mouseMove, window,
                   [mouseMove](QMouseEvent* e) { mouseMove(e->pos()); });
  return view;
}

// Pen and brush share the band's colour; the pattern only changes the brush fill.
void ApplyAreaLook(const std::array<QCPGraph*, BandCount>& areas, const TFFTLook& look) {
  for (std::size_t b = 0; b < BandCount; ++b) {
    const QColor c = ColorToQColor(look.AreaColor[b]);
    areas[b]->setPen(QPen(c));
    areas[b]->setBrush(QBrush(c, AreaBrush(look.AreaPattern[b])));
  }
}

void TSpectrumView::ApplyLook(const TFFTLook& look) {
  ApplySpectralLook(chart_, title_, foot_, look.Chart, look.FootColor, SpectralGridOn);
  ApplyAreaLook(areas_, look);
  const QPen cursor(ColorToQColor(look.CursorColor), 1, Qt::DotLine);
  cross_->SetPen(cursor);
}

void TSpectrumView::SetXAxis(bool automatic, double min, double max, double dataMax) {
  // A fixed range needs automatic off and max > min. Otherwise, for example with 5..5, the
  // automatic range is used.
  if (!automatic && max > min) return SetFixedAxis(chart_->xAxis, min, max);
  chart_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
  // A dataMax of 0, a negative one or NaN gives 0..1, so the axis never has zero width.
  chart_->xAxis->setRange(0, dataMax > 0 ? dataMax : 1);
}

void TSpectrumView::SetYAxis(bool automatic, double min, double max,
                             const std::vector<double>& shown) {
  // The flag mirrors which branch runs below, so Place raises only an automatic axis. Call this
  // before PlaceGrid.
  grid_->ValueAxisAutomatic = automatic || !(max > min);
  if (!automatic && max > min) return SetFixedAxis(chart_->yAxis, min, max);
  chart_->yAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
  // hi is the largest finite shown value, at least 0, and 1 when none is positive. Example: a peak
  // of 200 gives 0..210, 5% above it.
  double hi = 0;
  for (double y : shown)
    if (std::isfinite(y)) hi = std::max(hi, y);
  if (hi <= 0) hi = 1;
  chart_->yAxis->setRange(0, hi * 1.05);
}

void TSpectrumView::ShowGridLines(bool on) {
  chart_->xAxis->grid()->setVisible(on);
  chart_->yAxis->grid()->setVisible(on);
}

void TSpectrumView::EraseCross() {
  cross_->Erase();
  // Only the overlay layer is redrawn; the spectrum stays as drawn.
  chart_->layer("overlay")->replot();
}

bool MoveCrossCursor(QCustomPlot* chart, TCrossCursor& cross, const QPoint& pos) {
  // A shown cursor is erased first, so a move outside the plot still removes it.
  if (CrossCursorX != -1) cross.Erase();
  const bool inside = chart->axisRect()->rect().contains(pos);
  if (inside) cross.Draw(pos);
  chart->layer("overlay")->replot();
  return inside;
}

bool TSpectrumView::DrawCross(const QPoint& pos) { return MoveCrossCursor(chart_, *cross_, pos); }

double TSpectrumView::FrequencyAt(const QPoint& pos) const {
  // There is no bounds check: a point outside the plot gives the frequency its pixel would have on
  // the extended axis.
  return chart_->xAxis->pixelToCoord(pos.x());
}

QLabel* ValueLabel(QWidget* parent, const char* name, std::map<QString, QLabel*>& labels) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setMinimumWidth(64);
  // A repeated name replaces the earlier entry in the map; the older widget stays.
  labels[name] = l;
  return l;
}

void AddRatioRows(QGridLayout* grid, int row, const std::array<const char*, 5>& names,
                  std::map<QString, QLabel*>& labels) {
  const char* const captions[5] = {
      "LF/HF:", "LF/(LF+HF):", "HF/(LF+HF):", "CCVLF (%):", "CCVHF (%):"};
  QWidget* parent = grid->parentWidget();
  // Fills rows row..row+4 with the caption in column 0 and the value label in column 1, both
  // parented to the layout's widget.
  for (std::size_t i = 0; i < 5; ++i) {
    grid->addWidget(new QLabel(captions[i], parent), row + static_cast<int>(i), 0);
    grid->addWidget(ValueLabel(parent, names[i], labels), row + static_cast<int>(i), 1);
  }
}

void ShowRatios(const TFFTRatioTexts& t, const std::array<const char*, 5>& names,
                std::map<QString, QLabel*>& labels) {
  // texts follows the caption order of AddRatioRows, so names must be the same array that was
  // passed there.
  const std::string* texts[5] = {&t.LFHF, &t.LFShare, &t.HFShare, &t.CCVLF, &t.CCVHF};
  for (std::size_t i = 0; i < 5; ++i)
    platform::Named(labels, names[i], "label")->setText(QString::fromStdString(*texts[i]));
}

void WriteTextFile(const std::string& path, const std::string& text) {
  std::string error;
  // Nothing is returned; a failure shows the error text through the current prompt.
  if (!platform::WriteFileAtomically(path, text, &error)) platform::CurrentPrompt().Error(error);
}

void DrawAnalysedTachogram(TAnalysisShell& shell, int points) {
  TTimeDiagramChart* tacho = shell.ReportTachogram();
  // Without a report tachogram, nothing is drawn.
  if (!tacho) return;
  TTimeDiagramData d = TimeDiagramData(TTimeAxisSpan::View, false);
  std::size_t first = 0;
  const double start = TimeAxisValue(ViewStart);
  while (first < d.X.size() && d.X[first] < start) ++first;
  // Samples before the view's start are skipped, then points + 1 are kept, or fewer at the
  // record's end. Example: X = 0..9, start 2.5, points 3 give first 3 and last 7, so samples 3 to
  // 6 are kept.
  const std::size_t last = std::min(d.X.size(), first + static_cast<std::size_t>(points) + 1);
  d.X.assign(d.X.begin() + static_cast<std::ptrdiff_t>(first),
             d.X.begin() + static_cast<std::ptrdiff_t>(last));
  // Y is cut with X's indices, so it must be at least as long as X.
  d.Y.assign(d.Y.begin() + static_cast<std::ptrdiff_t>(first),
             d.Y.begin() + static_cast<std::ptrdiff_t>(last));
  tacho->Draw(d);
}

}  // namespace belvaro
