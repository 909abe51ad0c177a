#include "platform/qt/BandedGraph.h"

#include <QImage>
#include <QPaintEngine>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Parallel.h"

namespace platform {

namespace {

bool Whole(double v) { return std::fabs(v - std::round(v)) < 1e-9; }

bool Valid(const QPointF& p) { return !std::isnan(p.x()) && !std::isnan(p.y()); }

// Columns an antialiased line may touch beyond its ends' x.
constexpr double Reach = 3;

}  // namespace

TBandedGraph::TBandedGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

void TBandedGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const {
  lastBands_ = 1;
  // Only a trace drawn segment by segment can be cut into bands; a polyline
  // drawn whole (exports, patterned pens) joins its segments.
  const bool bySegment = parentPlot() &&
                         parentPlot()->plottingHints().testFlag(QCP::phFastPolylines) &&
                         painter->pen().style() == Qt::SolidLine &&
                         !painter->modes().testFlag(QCPPainter::pmNoCaching);
  if (!bySegment || lines.size() < bandedFrom_ || !DrawInBands(painter, lines, false))
    QCPGraph::drawLinePlot(painter, lines);
}

void TBandedGraph::drawImpulsePlot(QCPPainter* painter, const QVector<QPointF>& lines) const {
  lastBands_ = 1;
  if (lines.size() / 2 < bandedFrom_ || !DrawInBands(painter, lines, true))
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
  // A pen of a pixel or less draws each line on its own; a wider one is
  // outlined and filled, and where it is cut then tells in its pixels.
  if (pen.style() == Qt::NoPen || pen.color().alpha() == 0 || pen.widthF() > 1) return false;
  QPaintDevice* device = painter->device();
  if (!device || !painter->paintEngine() ||
      painter->paintEngine()->type() != QPaintEngine::Raster ||
      painter->modes().testFlag(QCPPainter::pmVectorized) || device->devicePixelRatio() != 1 ||
      painter->opacity() != 1 ||
      painter->compositionMode() != QPainter::CompositionMode_SourceOver || !painter->hasClipping())
    return false;
  // The hint as the library applies it before drawing; it may move the
  // painter by half a pixel, so it comes before the transform is read.
  applyDefaultAntialiasingHint(painter);
  const QTransform transform = painter->transform();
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
    p.setModes(painter->modes());
    p.setAntialiasing(painter->antialiasing());
    p.setRenderHints(painter->renderHints());
    p.setTransform(transform);
    p.setPen(pen);
    p.setBrush(painter->brush());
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
