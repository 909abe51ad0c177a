/*
 * Draws the waterfall and surface charts with QPainter and builds the iso-lines of the contour
 * layer for QCustomPlot. DrawTo first fixes the frequency and value ranges. It then cuts and
 * reduces the grid into a cache that is rebuilt only when the grid version, the frequency range or
 * the plot size changes, and reduces that cache again for the current view. The back of the box,
 * the data, the front edge and the axes follow in that order, so nearer parts cover farther ones.
 * Positions are fractions of a unit box (x frequency, y value, z time) mapped to pixels by
 * TProjection. TIsoLineLayer builds its lines in Rebuild for the axis rect's size, and draw
 * rebuilds them whenever that size has changed.
 */
#include "analysis/timefreq/qt/Chart3DView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace belvaro {

namespace {

// Pixels left around the plot for the value labels on the left, the time labels on the right and
// the frequency labels and title below; the top margin grows by the chart title's height.
constexpr int kLeftMargin = 64, kTopMargin = 16, kRightMargin = 76, kBottomMargin = 44;

QPointF Q(const TPointF& p) { return {p.X, p.Y}; }

QColor Mix(const QColor& a, const QColor& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return QColor::fromRgbF(a.redF() + t * (b.redF() - a.redF()),
                          a.greenF() + t * (b.greenF() - a.greenF()),
                          a.blueF() + t * (b.blueF() - a.blueF()));
}

QString Number(double v) {
  // Times in seconds stay whole numbers, not exponents.
  return std::abs(v) >= 1e4 ? QString::number(v, 'f', 0) : QString::number(v, 'g', 4);
}

// Turns a fractional index into a position by linear interpolation between neighbours. With pos
// {10,20,40}, index 1.25 gives 20+0.25*20=25; an index at or past the last entry returns that
// entry.
double Interp(const std::vector<double>& pos, double index) {
  if (pos.empty()) return 0;
  const int i =
      std::clamp(static_cast<int>(std::floor(index)), 0, static_cast<int>(pos.size()) - 1);
  if (i + 1 >= static_cast<int>(pos.size())) return pos[i];
  return pos[i] + (index - i) * (pos[i + 1] - pos[i]);
}

}  // namespace

// Qt does not erase the widget first, because DrawTo fills the whole rect with the background
// colour before drawing anything.
TChart3D::TChart3D(T3DChartKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(160, 120);
}

// Bumping gridVersion_ forces DrawTo to rebuild its reduced cache even when the new grid has the
// same range and size as the old one.
void TChart3D::SetGrid(TGrid grid) {
  grid_ = std::move(grid);
  ++gridVersion_;
  update();
}

// The cache does not depend on the style or the view, so a rotation step only repaints.
void TChart3D::SetStyle(const T3DChartStyle& style) {
  style_ = style;
  update();
}

void TChart3D::paintEvent(QPaintEvent*) {
  QCPPainter painter(this);
  DrawTo(painter, rect());
}

// Works on any rect of any painter; the painter's state is saved and restored, and drawing is
// clipped to rect, so an export drawing into part of a page leaves the rest untouched.
void TChart3D::DrawTo(QPainter& p, const QRect& rect) {
  p.save();
  p.setClipRect(rect);
  p.fillRect(rect, style_.Background);
  QFont font = p.font();
  font.setPointSize(8);
  p.setFont(font);
  // The title takes one line of the 8-point font plus 4 px; with no title the plot starts right at
  // the top margin.
  const int titleHeight = Title.isEmpty() ? 0 : QFontMetrics(font).height() + 4;
  const QRect plot =
      rect.adjusted(kLeftMargin, kTopMargin + titleHeight, -kRightMargin, -kBottomMargin);
  // Below 10 px in either direction only the background is painted.
  if (plot.width() < 10 || plot.height() < 10) {
    p.restore();
    return;
  }
  if (!Title.isEmpty()) {
    p.setPen(Qt::black);
    p.drawText(QRect(rect.left(), rect.top() + 4, rect.width(), titleHeight), Qt::AlignCenter,
               Title);
  }
  // Ranges: automatic from the data unless fixed.
  f0_ = FrequencyRange.Min;
  f1_ = FrequencyRange.Max;
  if (FrequencyRange.Automatic && grid_.Cols > 0) {
    f0_ = grid_.ColPos.front();
    f1_ = grid_.ColPos.back();
  }
  // An empty or inverted range, such as a fixed 50..50, becomes one unit wide, so the divisions by
  // f1_-f0_ further on never divide by zero.
  if (!(f1_ > f0_)) f1_ = f0_ + 1;
  const TProjection proj(style_.View, plot.left(), plot.top(), plot.width(), plot.height());
  // The spectra cut to the frequency range and reduced to what the plot's
  // pixels can show at any view, once per grid, range and size: a rotation
  // step of the animation only projects and draws.
  const int across = std::max(plot.width(), plot.height());
  // The cache holds half the plot's larger side in both directions. A 600x400 plot gives 300 rows
  // by 300 columns, so later views only reduce it further.
  if (cacheVersion_ != gridVersion_ || cacheF0_ != f0_ || cacheF1_ != f1_ ||
      cacheAcross_ != across) {
    cache_ =
        DecimateMax(ColumnRange(grid_, f0_, f1_), std::max(2, across / 2), std::max(2, across / 2));
    // The top is taken from the cached grid, so the automatic value range follows the same data
    // that is drawn.
    cacheTop_ = RobustGridTop(cache_);
    cacheVersion_ = gridVersion_;
    cacheF0_ = f0_;
    cacheF1_ = f1_;
    cacheAcross_ = across;
  }
  v0_ = ValueRange.Min;
  v1_ = ValueRange.Max;
  if (ValueRange.Automatic) {
    // One artefact segment must not flatten every other spectrum.
    v0_ = 0;
    v1_ = std::max(0.0, cacheTop_);
  }
  // An automatic range over all-negative data arrives here as 0..0 and becomes 0..1.
  if (!(v1_ > v0_)) v1_ = v0_ + 1;
  // Then what this view shows: a spectrum every two pixels of depth, a mesh
  // cell of four pixels; block maxima keep the peaks.
  const int cellPx = kind_ == T3DChartKind::Waterfall ? 2 : 4;
  // The on-screen length in pixels of a floor line between two points of the unit box. depthPx is
  // the longer of the left and right floor edges, widthPx the longer of the front and back edges.
  auto span = [&](double x0, double z0, double x1, double z1) {
    const TPointF a = proj.Map(x0, 0, z0), b = proj.Map(x1, 0, z1);
    return std::hypot(a.X - b.X, a.Y - b.Y);
  };
  const double depthPx = std::max(span(0, 0, 0, 1), span(1, 0, 1, 1));
  const double widthPx = std::max(span(0, 0, 1, 0), span(0, 1, 1, 1));
  const int colPx = kind_ == T3DChartKind::Waterfall ? 1 : cellPx;
  // With a 300 px depth and a 500 px width, a waterfall asks for 150 spectra of 500 columns, and a
  // surface for 75 by 125 cells.
  const TGrid shown = DecimateMax(cache_, std::max(2, static_cast<int>(depthPx) / cellPx),
                                  std::max(2, static_cast<int>(widthPx) / colPx));
  p.setRenderHint(QPainter::Antialiasing, false);
  // The floor and back wall go first so the data covers them; the front vertical edge goes after
  // the data so it stays visible.
  DrawBox(p, proj, true);
  // A polyline or a quad needs at least two columns.
  if (shown.Rows > 0 && shown.Cols > 1) {
    if (kind_ == T3DChartKind::Waterfall)
      DrawWaterfall(p, proj, shown);
    else
      DrawSurface(p, proj, shown);
  }
  DrawBox(p, proj, false);
  DrawAxes(p, proj);
  p.restore();
}

// The back pass outlines the floor and the three edges of the far wall at z=1. The front pass
// draws only the vertical edge at x=0, z=0.
void TChart3D::DrawBox(QPainter& p, const TProjection& proj, bool back) {
  p.setPen(QPen(style_.Walls, 1));
  p.setBrush(Qt::NoBrush);
  if (back) {
    // Floor and the back wall.
    QPolygonF floor{Q(proj.Map(0, 0, 0)), Q(proj.Map(1, 0, 0)), Q(proj.Map(1, 0, 1)),
                    Q(proj.Map(0, 0, 1))};
    p.drawPolygon(floor);
    p.drawLine(Q(proj.Map(0, 0, 1)), Q(proj.Map(0, 1, 1)));
    p.drawLine(Q(proj.Map(1, 0, 1)), Q(proj.Map(1, 1, 1)));
    p.drawLine(Q(proj.Map(0, 1, 1)), Q(proj.Map(1, 1, 1)));
  } else {
    p.drawLine(Q(proj.Map(0, 0, 0)), Q(proj.Map(0, 1, 0)));
  }
}

// Spectra are sorted by their distance from the viewer, farthest first, so each filled polygon
// hides the spectra behind it. When TimeTo is not above TimeFrom, the depth runs one unit from
// TimeFrom.
void TChart3D::DrawWaterfall(QPainter& p, const TProjection& proj, const TGrid& g) {
  const double t0 = TimeFrom, t1 = TimeTo > TimeFrom ? TimeTo : TimeFrom + 1;
  std::vector<int> order(g.Rows);
  for (int r = 0; r < g.Rows; ++r) order[r] = r;
  auto zOf = [&](int r) { return (g.RowPos[r] - t0) / (t1 - t0); };
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return proj.Distance(0.5, 0, zOf(a)) > proj.Distance(0.5, 0, zOf(b));
  });
  const QPen pen(style_.Pen, style_.PenWidth);
  const QPen water(style_.WaterLinePen, style_.WaterLineWidth);
  QPolygonF poly;
  // Water lines closer than a few pixels to the last one drawn would only
  // paint the floor grey.
  constexpr double WaterGapPx = 4;
  QPointF lastWater(-1e9, -1e9);
  for (int r : order) {
    const double z = zOf(r);
    // Spectra outside the time range are skipped. The 1e-9 tolerance keeps rows lying exactly on
    // either end.
    if (z < -1e-9 || z > 1 + 1e-9) continue;
    const double* row = g.Row(r);
    poly.clear();
    const double xFirst = (g.ColPos.front() - f0_) / (f1_ - f0_);
    const double xLast = (g.ColPos.back() - f0_) / (f1_ - f0_);
    // The polygon starts and ends on the floor below the first and last columns, so the fill
    // closes down to the floor. The polyline below leaves out these two points.
    poly << Q(proj.Map(xFirst, 0, z));
    for (int c = 0; c < g.Cols; ++c) {
      // Values are held inside the box. A NaN passes through clamp unchanged, so the isfinite test
      // puts it on the floor.
      const double y = std::clamp((row[c] - v0_) / (v1_ - v0_), 0.0, 1.0);
      poly << Q(proj.Map((g.ColPos[c] - f0_) / (f1_ - f0_), std::isfinite(y) ? y : 0, z));
    }
    poly << Q(proj.Map(xLast, 0, z));
    if (style_.Filled) {
      p.setPen(Qt::NoPen);
      p.setBrush(style_.Fill);
      p.drawPolygon(poly);
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(poly.constData() + 1, poly.size() - 2);
    // The water line joins the two floor points. One whose midpoint lies under 4 px from the last
    // drawn is skipped; spectra reduced to about 2 px apart therefore get a water line every
    // second spectrum.
    if (style_.WaterLines) {
      const QPointF mid = (poly.first() + poly.last()) / 2;
      if (std::hypot(mid.x() - lastWater.x(), mid.y() - lastWater.y()) >= WaterGapPx) {
        p.setPen(water);
        p.drawLine(poly.first(), poly.last());
        lastWater = mid;
      }
    }
  }
}

// Unlike the waterfall, rows outside the time range are clamped onto the box's near or far edge
// instead of being dropped.
void TChart3D::DrawSurface(QPainter& p, const TProjection& proj, const TGrid& g) {
  const double t0 = TimeFrom, t1 = TimeTo > TimeFrom ? TimeTo : TimeFrom + 1;
  auto x = [&](int c) { return (g.ColPos[c] - f0_) / (f1_ - f0_); };
  auto z = [&](int r) { return std::clamp((g.RowPos[r] - t0) / (t1 - t0), 0.0, 1.0); };
  auto y = [&](int r, int c) {
    const double v = (g.At(r, c) - v0_) / (v1_ - v0_);
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
  };
  auto colour = [&](double yMean) {
    return style_.ColorRange ? Mix(style_.LowColor, style_.HighColor, yMean) : style_.Fill;
  };
  // Painter's order on a height field under a parallel projection: rows and
  // columns each from the far side.
  const bool rowsBackward = proj.Distance(0.5, 0, 1) > proj.Distance(0.5, 0, 0);
  const bool colsBackward = proj.Distance(1, 0, 0.5) > proj.Distance(0, 0, 0.5);
  const QPen wire(style_.Pen, style_.PenWidth);
  // Closes one edge row or column down to the floor: its top points in order, then the floor
  // points back in reverse. It is filled with the low end of the colour range, darkened.
  auto skirt = [&](bool alongRows, int fixed) {
    // One edge of the mesh closed down to the floor.
    QPolygonF poly;
    const int n = alongRows ? g.Cols : g.Rows;
    for (int k = 0; k < n; ++k) {
      const int r = alongRows ? fixed : k, c = alongRows ? k : fixed;
      poly << Q(proj.Map(x(c), y(r, c), z(r)));
    }
    for (int k = n - 1; k >= 0; --k) {
      const int r = alongRows ? fixed : k, c = alongRows ? k : fixed;
      poly << Q(proj.Map(x(c), 0, z(r)));
    }
    p.setPen(style_.WireFrame ? wire : QPen(colour(0).darker(130), 1));
    p.setBrush(style_.WireFrame ? QBrush(Qt::NoBrush) : QBrush(colour(0).darker(115)));
    p.drawPolygon(poly);
  };
  // The far skirts are drawn before the mesh and the near skirts after it, so the near skirts
  // cover the mesh's lower edge and the far ones are covered.
  const int backRow = rowsBackward ? g.Rows - 1 : 0, frontRow = g.Rows - 1 - backRow;
  const int backCol = colsBackward ? g.Cols - 1 : 0, frontCol = g.Cols - 1 - backCol;
  if (style_.SideSkirts && g.Rows > 1) {
    skirt(true, backRow);
    skirt(false, backCol);
  }
  QPolygonF quad(4);
  for (int i = 0; i + 1 < g.Rows; ++i) {
    const int r = rowsBackward ? g.Rows - 2 - i : i;
    for (int j = 0; j + 1 < g.Cols; ++j) {
      const int c = colsBackward ? g.Cols - 2 - j : j;
      const double y00 = y(r, c), y01 = y(r, c + 1), y11 = y(r + 1, c + 1), y10 = y(r + 1, c);
      quad[0] = Q(proj.Map(x(c), y00, z(r)));
      quad[1] = Q(proj.Map(x(c + 1), y01, z(r)));
      quad[2] = Q(proj.Map(x(c + 1), y11, z(r + 1)));
      quad[3] = Q(proj.Map(x(c), y10, z(r + 1)));
      // In wire-frame mode each cell is filled with the background, so nearer cells hide the lines
      // of the cells behind them.
      if (style_.WireFrame) {
        p.setPen(wire);
        p.setBrush(style_.Background);
      } else {
        // The cell colour comes from the mean of its four corner heights. The outline uses the
        // same colour, so no line shows between neighbouring cells.
        const QColor fill = colour((y00 + y01 + y11 + y10) / 4);
        p.setPen(QPen(fill, 1));
        p.setBrush(fill);
      }
      p.drawPolygon(quad);
    }
  }
  if (style_.SideSkirts && g.Rows > 1) {
    skirt(true, frontRow);
    skirt(false, frontCol);
  }
}

// tick draws a 4 px mark in the direction `along` and puts its label in a 120x16 box offset by
// (dx,dy). For right or left alignment the box's right or left edge sits at the offset point;
// otherwise the box is centred on it.
void TChart3D::DrawAxes(QPainter& p, const TProjection& proj) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  const QFontMetrics fm(p.font());
  auto tick = [&](const TPointF& at, const TPointF& along, const QString& text, int dx, int dy,
                  Qt::Alignment align) {
    const QPointF a = Q(at);
    p.drawLine(a, a + QPointF(along.X, along.Y));
    QRectF box(a.x() + dx - 60, a.y() + dy - 8, 120, 16);
    if (align & Qt::AlignRight) box.moveRight(a.x() + dx);
    if (align & Qt::AlignLeft) box.moveLeft(a.x() + dx);
    p.drawText(box, static_cast<int>(align | Qt::AlignVCenter), text);
  };
  // Frequency along the front floor edge, labels below.
  p.drawLine(Q(proj.Map(0, 0, 0)), Q(proj.Map(1, 0, 0)));
  for (double f : NiceTicks(f0_, f1_, 6))
    tick(proj.Map((f - f0_) / (f1_ - f0_), 0, 0), {0, 4}, Number(f), 0, 14, Qt::AlignHCenter);
  // Values up the front left edge, labels to the left.
  p.drawLine(Q(proj.Map(0, 0, 0)), Q(proj.Map(0, 1, 0)));
  for (double v : NiceTicks(v0_, v1_, 5))
    tick(proj.Map(0, (v - v0_) / (v1_ - v0_), 0), {-4, 0}, Number(v), -6, 0, Qt::AlignRight);
  // Time along the right floor edge, labels to the right.
  const double t0 = TimeFrom, t1 = TimeTo > TimeFrom ? TimeTo : TimeFrom + 1;
  p.drawLine(Q(proj.Map(1, 0, 0)), Q(proj.Map(1, 0, 1)));
  // Custom time labels replace the automatic ticks. Either way, only labels inside
  // TimeFrom..TimeTo are drawn.
  std::vector<std::pair<double, QString>> labels = TimeLabels;
  if (labels.empty())
    for (double t : NiceTicks(t0, t1, 6)) labels.emplace_back(t, Number(t));
  for (const auto& [t, text] : labels)
    if (t >= t0 - 1e-9 && t <= t1 + 1e-9)
      tick(proj.Map(1, 0, (t - t0) / (t1 - t0)), {4, 0}, text, 8, 0, Qt::AlignLeft);
  // Tick labels are always drawn; only the three axis titles depend on the style.
  if (!style_.AxisTitles) return;
  const QPointF fMid = Q(proj.Map(0.5, 0, 0));
  p.drawText(QRectF(fMid.x() - 100, fMid.y() + 22, 200, 16), Qt::AlignCenter, FrequencyTitle);
  const QPointF vMid = Q(proj.Map(0, 0.5, 0));
  p.save();
  // The value title is rotated to read upwards, centred 48 px left of the middle of the value
  // edge.
  p.translate(vMid.x() - 48, vMid.y());
  p.rotate(-90);
  p.drawText(QRectF(-120, -8, 240, 16), Qt::AlignCenter, ValueTitle);
  p.restore();
  // The time title sits past the far end of the time edge, in a box as wide as its text.
  const QPointF tEnd = Q(proj.Map(1, 0, 1));
  p.drawText(QRectF(tEnd.x() + 8, tEnd.y() - 24, fm.horizontalAdvance(TimeTitle) + 4, 16),
             Qt::AlignLeft | Qt::AlignVCenter, TimeTitle);
}

TIsoLineLayer::TIsoLineLayer(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {}

// The grid is stored with the orientation and the lines are rebuilt at once.
void TIsoLineLayer::SetGrid(const TGrid& grid, bool swapped) {
  grid_ = grid;
  swapped_ = swapped;
  Rebuild();
}

// Grids smaller than 2x2 give no lines. Before the axes exist, a 600x600 plot is assumed.
void TIsoLineLayer::Rebuild() {
  lines_.clear();
  if (grid_.Rows < 2 || grid_.Cols < 2) return;
  // Only as many cells as the plot has pixels; block maxima keep the peaks.
  int w = 600, h = 600;
  if (mKeyAxis && mValueAxis) {
    w = std::max(100, mKeyAxis->axisRect()->width());
    h = std::max(100, mKeyAxis->axisRect()->height());
  }
  builtFor_ = QSize(w, h);
  // Each cell targets two pixels. Unswapped, rows run up the height: an 800x400 axis rect gives
  // 200 rows by 400 columns. Swapped, rows lie across the width.
  const TGrid g = swapped_ ? DecimateMax(grid_, w / 2, h / 2) : DecimateMax(grid_, h / 2, w / 2);
  // The lowest and highest finite values bound the levels; the top is then lowered to the robust
  // top of the grid.
  double lo = 1e300, hi = -1e300;
  for (double v : g.Values)
    if (std::isfinite(v)) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  // Levels over the range most segments span, not up to one artefact's peak.
  hi = std::min(hi, RobustGridTop(g));
  for (double level : AutoLevels(lo, hi, Levels)) {
    auto pieces = IsoLines(g, level);
    // Index units to the chart's coordinates.
    for (TSegment2& s : pieces)
      for (TPointF* q : {&s.A, &s.B}) *q = {Interp(g.ColPos, q->X), Interp(g.RowPos, q->Y)};
    lines_.emplace_back(level, std::move(pieces));
  }
}

// The key axis spans the first to last position of whichever grid direction lies on it; an empty
// grid reports no range.
QCPRange TIsoLineLayer::getKeyRange(bool& found, QCP::SignDomain) const {
  const auto& pos = swapped_ ? grid_.RowPos : grid_.ColPos;
  found = !pos.empty();
  return found ? QCPRange(pos.front(), pos.back()) : QCPRange();
}

QCPRange TIsoLineLayer::getValueRange(bool& found, QCP::SignDomain, const QCPRange&) const {
  const auto& pos = swapped_ ? grid_.ColPos : grid_.RowPos;
  found = !pos.empty();
  return found ? QCPRange(pos.front(), pos.back()) : QCPRange();
}

void TIsoLineLayer::draw(QCPPainter* painter) {
  // The lines follow the plot's size: built for another size, they are
  // built again.
  if (mKeyAxis && builtFor_ != QSize(std::max(100, mKeyAxis->axisRect()->width()),
                                     std::max(100, mKeyAxis->axisRect()->height())))
    Rebuild();
  if (lines_.empty()) return;
  // The first and last levels bound the palette, so each level's colour is its place between them.
  const double lo = lines_.front().first, hi = lines_.back().first;
  QVector<QLineF> segs;
  for (const auto& [level, pieces] : lines_) {
    segs.clear();
    segs.reserve(static_cast<int>(pieces.size()));
    for (const TSegment2& s : pieces) {
      // Columns are frequencies, rows times.
      const QPointF a = swapped_ ? coordsToPixels(s.A.Y, s.A.X) : coordsToPixels(s.A.X, s.A.Y);
      const QPointF b = swapped_ ? coordsToPixels(s.B.Y, s.B.X) : coordsToPixels(s.B.X, s.B.Y);
      segs.append(QLineF(a, b));
    }
    const QColor c(QRgb(PaletteColor(level, lo, hi, Palette, Stepped, Steps)));
    painter->setPen(QPen(c, LineWidth));
    painter->drawLines(segs);
  }
}

void TIsoLineLayer::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  // The legend shows one line in the palette's middle colour.
  painter->setPen(QPen(QColor(QRgb(Palette[1])), LineWidth));
  painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

}  // namespace belvaro
