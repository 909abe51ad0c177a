#include "platform/qt/BandedGraph.h"

#include <QImage>
#include <QPaintEngine>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/Parallel.h"

namespace platform {

namespace {

bool Whole(double v) { return std::fabs(v - std::round(v)) < 1e-9; }

bool Valid(const QPointF& p) { return !std::isnan(p.x()) && !std::isnan(p.y()); }

// The longest a line drawn by `painter` can be, in pixels.
double Longest(const QPainter* painter) {
  const QSizeF size = painter->hasClipping()
                          ? painter->clipBoundingRect().size()
                          : QSizeF(painter->device()->width(), painter->device()->height());
  return std::max(size.width(), size.height()) + 1;
}

// Columns an antialiased line may touch beyond its ends' x.
constexpr double Reach = 3;
// Setting up one line costs about as much as stepping this many pixels.
constexpr double LineSetUp = 200;

// What drawing `points` costs, in pixels stepped along: each line's pixels
// up to the longest a line drawn by `painter` can be, and a fixed amount for
// setting up each line.
double Work(const QVector<QPointF>& points, bool pairs, const QPainter* painter) {
  const double longest = Longest(painter);
  double work = 0;
  const qsizetype step = pairs ? 2 : 1;
  for (qsizetype i = 1; i < points.size(); i += step) {
    const QPointF d = points[i] - points[i - 1];
    const double pixels = std::max(std::fabs(d.x()), std::fabs(d.y()));
    if (pixels == pixels) work += LineSetUp + std::min(pixels, longest);  // a gap costs nothing
  }
  return work;
}

// A part's share of the walk through the points' pixel columns.
struct TWalkPart {
  std::vector<int> starts;  // interval starts within the part
  int after = 0;            // the start the part's walk hands on
};

// The walk of getOptimizedLineData through n points d on a linear key axis.
class TColumnWalk {
 public:
  TColumnWalk(const QCPAxis* keyAxis, const QCPGraphData* d, int n)
      : keyAxis_(keyAxis), d_(d), n_(n) {
    const int reversedFactor = keyAxis->pixelOrientation();
    reversedRound_ = reversedFactor == -1 ? 1 : 0;
    firstStart_ = StartKey(0);
    keyEpsilon_ = qAbs(firstStart_ - keyAxis->pixelToCoord(keyAxis->coordToPixel(firstStart_) +
                                                           1.0 * reversedFactor));
  }

  // Each part's walk from its own first point, side by side.
  std::vector<TWalkPart> WalkParts(int parts) const {
    std::vector<TWalkPart> walks(static_cast<size_t>(parts));
    ForEachPart(parts, [&](int p) {
      const PartRange r = RangeOfPart(n_, parts, p);
      Walk(walks[static_cast<size_t>(p)], static_cast<int>(r.begin), static_cast<int>(r.end));
    });
    return walks;
  }

  // The true walk through each part, in order.
  void JoinWalks(std::vector<TWalkPart>& walks) const {
    const int parts = static_cast<int>(walks.size());
    for (int p = 1; p < parts; ++p) {
      TWalkPart& w = walks[static_cast<size_t>(p)];
      const int partEnd = static_cast<int>(RangeOfPart(n_, parts, p).end);
      int t = walks[static_cast<size_t>(p) - 1].after;
      std::vector<int> lead;  // true starts before the walks meet
      for (;;) {
        if (t >= partEnd) {
          w.starts = std::move(lead);
          w.after = t;
          break;
        }
        const auto met = std::lower_bound(w.starts.begin(), w.starts.end(), t);
        if (met != w.starts.end() && *met == t) {
          lead.insert(lead.end(), met, w.starts.end());
          w.starts = std::move(lead);
          break;
        }
        lead.push_back(t);
        t = Next(t);
      }
    }
  }

  // The points of each part's intervals, made side by side.
  std::vector<QVector<QCPGraphData>> MakePoints(const std::vector<TWalkPart>& walks) const {
    const int parts = static_cast<int>(walks.size());
    std::vector<QVector<QCPGraphData>> made(static_cast<size_t>(parts));
    ForEachPart(parts, [&](int p) {
      const std::vector<int>& starts = walks[static_cast<size_t>(p)].starts;
      QVector<QCPGraphData>& out = made[static_cast<size_t>(p)];
      out.reserve(static_cast<qsizetype>(starts.size()) * 4);
      for (size_t k = 0; k < starts.size(); ++k) {
        const int f = starts[k];
        const int g = k + 1 < starts.size() ? starts[k + 1] : walks[static_cast<size_t>(p)].after;
        AddInterval(f, g, out);
      }
    });
    return made;
  }

 private:
  double StartKey(int i) const {
    return keyAxis_->pixelToCoord(
        static_cast<int>(keyAxis_->coordToPixel(d_[i].key) + reversedRound_));
  }

  // The start of the interval after the one that starts at point f.
  int Next(int f) const {
    const double bound = StartKey(f) + keyEpsilon_;
    int i = f + 1;
    while (i < n_ && d_[i].key < bound) ++i;
    return i;
  }

  void Walk(TWalkPart& w, int from, int partEnd) const {
    w.starts.clear();
    int f = from;
    while (f < partEnd) {
      w.starts.push_back(f);
      f = Next(f);
    }
    w.after = f;
  }

  // The points of the interval of points f .. g - 1.
  void AddInterval(int f, int g, QVector<QCPGraphData>& out) const {
    const QCPGraphData* d = d_;
    if (g - f < 2) {
      out.append(QCPGraphData(d[f].key, d[f].value));
      return;
    }
    const double start = f == 0 ? firstStart_ : StartKey(f);
    const double lastIntervalEndKey = f == 0 ? firstStart_ : d[f - 1].key;
    double minValue = d[f].value, maxValue = d[f].value;
    for (int i = f + 1; i < g; ++i) {
      if (d[i].value < minValue)
        minValue = d[i].value;
      else if (d[i].value > maxValue)
        maxValue = d[i].value;
    }
    if (lastIntervalEndKey < start - keyEpsilon_)
      out.append(QCPGraphData(start + keyEpsilon_ * 0.2, d[f].value));
    out.append(QCPGraphData(start + keyEpsilon_ * 0.25, minValue));
    out.append(QCPGraphData(start + keyEpsilon_ * 0.75, maxValue));
    if (g < n_ && d[g].key > start + keyEpsilon_ * 2)
      out.append(QCPGraphData(start + keyEpsilon_ * 0.8, d[g - 1].value));
  }

  const QCPAxis* keyAxis_;
  const QCPGraphData* d_;
  int n_;
  int reversedRound_ = 0;
  double firstStart_ = 0, keyEpsilon_ = 0;
};

}  // namespace

TBandedGraph::TBandedGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

// The library walks the points once: a pixel column's interval starts at its
// first point, and the next starts at the first point at least a pixel's
// width past the interval's start. Each interval then gives its first point
// alone, or its first value, smallest, largest and last value at fixed places
// within the column. Here each part first walks its points from its own first
// point as if an interval started there; the true walk, carried on from the
// part before, soon meets one of those starts (the column's start is the same
// from any of its points), and from there on the part's walk is the true one.
// Every point is then made exactly as the library makes it.
void TBandedGraph::getOptimizedLineData(QVector<QCPGraphData>* lineData,
                                        const QCPGraphDataContainer::const_iterator& begin,
                                        const QCPGraphDataContainer::const_iterator& end) const {
  QCPAxis* keyAxis = mKeyAxis.data();
  const int n = static_cast<int>(end - begin);
  const int parts = bands_ > 0 ? std::min(bands_, std::max(n / 2, 1)) : PartsFor(n, 1 << 16);
  if (!lineData || !keyAxis || !mValueAxis || n < reduceFrom_ || parts < 2 || !mAdaptiveSampling ||
      keyAxis->scaleType() != QCPAxis::stLinear) {
    QCPGraph::getOptimizedLineData(lineData, begin, end);
    return;
  }
  const QCPGraphData* d = &*begin;
  const double keyPixelSpan =
      qAbs(keyAxis->coordToPixel(d[0].key) - keyAxis->coordToPixel(d[n - 1].key));
  if (!(2 * keyPixelSpan + 2 < static_cast<double>(std::numeric_limits<int>::max())) ||
      n < static_cast<int>(2 * keyPixelSpan + 2)) {
    QCPGraph::getOptimizedLineData(lineData, begin, end);  // not reduced at all
    return;
  }
  const TColumnWalk columns(keyAxis, d, n);
  std::vector<TWalkPart> walks = columns.WalkParts(parts);
  columns.JoinWalks(walks);
  std::vector<QVector<QCPGraphData>> made = columns.MakePoints(walks);
  qsizetype total = 0;
  for (const auto& out : made) total += out.size();
  lineData->reserve(lineData->size() + total);
  for (const auto& out : made) lineData->append(out);
}

void TBandedGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const {
  lastBands_ = 1;
  // Only a trace drawn segment by segment can be cut into bands; a polyline
  // drawn whole (exports, patterned pens) joins its segments.
  const bool bySegment = parentPlot() &&
                         parentPlot()->plottingHints().testFlag(QCP::phFastPolylines) &&
                         painter->pen().style() == Qt::SolidLine &&
                         !painter->modes().testFlag(QCPPainter::pmNoCaching);
  if (!bySegment || Work(lines, false, painter) < bandedFrom_ ||
      !DrawInBands(painter, lines, false))
    QCPGraph::drawLinePlot(painter, lines);
}

void TBandedGraph::drawImpulsePlot(QCPPainter* painter, const QVector<QPointF>& lines) const {
  lastBands_ = 1;
  if (Work(lines, true, painter) < bandedFrom_ || !DrawInBands(painter, lines, true))
    QCPGraph::drawImpulsePlot(painter, lines);
}

// Each band's painter draws on the whole device, so every line is placed and
// clipped exactly as one painter would do it, but its clip lets it write only
// its own columns, and it is handed only the lines that reach them, in their
// order. The bands draw into a copy of the pixels drawn so far, which is then
// put back pixel for pixel. Anything but a plain raster device drawn unscaled
// (vector output, a printer, a scaled export) is left to the library.
bool TBandedGraph::DrawInBands(QCPPainter* painter, const QVector<QPointF>& points,
                               bool pairs) const {
  const QPen pen = painter->pen();
  const QBrush brush = painter->brush();
  const QCPPainter::PainterModes modes = painter->modes();
  // A pen of a pixel or less draws each line on its own; a wider one is
  // outlined and filled, and where it is cut then tells in its pixels.
  if (pen.style() == Qt::NoPen || pen.color().alpha() == 0 || pen.widthF() > 1) return false;
  QPaintDevice* device = painter->device();
  if (!device || !painter->paintEngine() ||
      painter->paintEngine()->type() != QPaintEngine::Raster ||
      modes.testFlag(QCPPainter::pmVectorized) || device->devicePixelRatio() != 1 ||
      painter->opacity() != 1 ||
      painter->compositionMode() != QPainter::CompositionMode_SourceOver || !painter->hasClipping())
    return false;
  // The hint as the library applies it before drawing; it may move the
  // painter by half a pixel, so it comes before the transform is read.
  applyDefaultAntialiasingHint(painter);
  const QTransform transform = painter->transform();
  const bool antialiasing = painter->antialiasing();
  const QPainter::RenderHints hints = painter->renderHints();
  if (transform.type() > QTransform::TxTranslate) return false;
  // The clip in device pixels; only a whole-pixel rectangle is taken.
  if (painter->clipRegion().rectCount() != 1) return false;
  const QRectF clipF = painter->clipBoundingRect().translated(transform.dx(), transform.dy());
  if (!Whole(clipF.left()) || !Whole(clipF.top()) || !Whole(clipF.right()) ||
      !Whole(clipF.bottom()))
    return false;
  QImage image;
  if (device->devType() == QInternal::Pixmap)
    image = static_cast<QPixmap*>(device)->toImage();  // a copy while painted on
  else if (device->devType() == QInternal::Image)
    image = static_cast<QImage*>(device)->copy();
  else
    return false;
  const QRect area = clipF.toRect() & image.rect();
  if (area.isEmpty()) return true;

  const int bands = bands_ > 0 ? std::min(bands_, area.width()) : PartsFor(area.width(), 64);
  const double dx = transform.dx();
  const QPointF gap(std::numeric_limits<double>::quiet_NaN(),
                    std::numeric_limits<double>::quiet_NaN());
  uchar* bits = image.bits();
  ForEachPart(bands, [&](int band) {
    const PartRange columns = RangeOfPart(area.width(), bands, band);
    const double left = area.left() + static_cast<double>(columns.begin);
    const double right = area.left() + static_cast<double>(columns.end);  // past the band
    auto reaches = [&](const QPointF& a, const QPointF& b) {
      const double lo = std::min(a.x(), b.x()) + dx - Reach,
                   hi = std::max(a.x(), b.x()) + dx + Reach;
      return hi >= left && lo < right;
    };
    // The lines of this band; a trace's runs of segments are kept apart by
    // a gap point, which the library draws as a break.
    QVector<QPointF> own;
    if (pairs) {
      for (qsizetype i = 0; i + 1 < points.size(); i += 2)
        if (reaches(points[i], points[i + 1])) own << points[i] << points[i + 1];
    } else {
      qsizetype last = -1;  // the point that ends `own`
      for (qsizetype i = 1; i < points.size(); ++i) {
        if (!Valid(points[i - 1]) || !Valid(points[i]) || !reaches(points[i - 1], points[i]))
          continue;
        if (last != i - 1) {
          if (!own.isEmpty()) own << gap;
          own << points[i - 1];
        }
        own << points[i];
        last = i;
      }
    }
    if (own.isEmpty()) return;
    QImage whole(bits, image.width(), image.height(), image.bytesPerLine(), image.format());
    QCPPainter p(&whole);
    p.setClipRect(
        QRect(static_cast<int>(left), area.top(), static_cast<int>(right - left), area.height()));
    p.setModes(modes);
    p.setAntialiasing(antialiasing);
    p.setRenderHints(hints);
    p.setTransform(transform);
    p.setPen(pen);
    p.setBrush(brush);
    if (pairs)
      QCPGraph::drawImpulsePlot(&p, own);
    else
      QCPGraph::drawLinePlot(&p, own);
  });
  painter->save();
  painter->resetTransform();
  painter->setCompositionMode(QPainter::CompositionMode_Source);
  painter->drawImage(area.topLeft(), image, area);
  painter->restore();
  lastBands_ = bands;
  return true;
}

}  // namespace platform
