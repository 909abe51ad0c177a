/*
 * Draws the whole-record tachogram into a QCustomPlot and holds the chart-look helpers the
 * analysis windows share. The TTimeDiagramChart constructor adds a line graph, a segment-bar graph
 * on a layer beneath the main one, and a stretch-bar series. Draw then restyles the frame through
 * ApplyChartLook, sets tickers, data and ranges, and queues a replot. MarkStretch places the two
 * stretch bars and remembers their top, which Draw keeps when the base of the value axis moves.
 * Time values in Draw and MarkStretch go through ChartTimeValue, so date-time axes take seconds
 * since 1970.
 */
#include "analysis/shell/qt/TimeDiagramChart.h"

#include <qcustomplot.h>

#include <cmath>

#include "analysis/core/Variable.h"
#include "platform/qt/QtColors.h"

namespace belvaro {

namespace {
constexpr double UnixEpochDays = 25569.0;  // 1970-01-01 as a day count from 1899-12-30

// Lines closer than a few pixels of the drawing fade in proportion.
class TSegmentLines : public QCPGraph {
 public:
  // Impulse style draws each point as a vertical line up from value 0; adaptive sampling would
  // merge crowded points into fewer drawn lines.
  TSegmentLines(QCPAxis* key, QCPAxis* value) : QCPGraph(key, value) {
    setLineStyle(lsImpulse);
    setAdaptiveSampling(false);  // every segment its own line
  }

 protected:
  void draw(QCPPainter* painter) override {
    const QPen chosen = pen();
    int shown = 0;
    const QCPRange range = keyAxis()->range();
    for (auto it = data()->constBegin(); it != data()->constEnd(); ++it)
      shown += range.contains(it->key) ? 1 : 0;
    // The painter's scale covers export and printing at a size other than the widget's, so spacing
    // is measured in the pixels actually drawn.
    const double scale = std::hypot(painter->transform().m11(), painter->transform().m12());
    // Pixels per shown line across the axis rect; with one shown line or none the spacing is huge,
    // so nothing fades.
    const double spacing =
        shown > 1 ? keyAxis()->axisRect()->width() * (scale > 0 ? scale : 1) / shown : 1e9;
    constexpr double ClearPx = 3;  // lines this far apart keep their colour
    constexpr double Tint = 0.5;   // how much of the bar colour crowded lines add up to
    QColor c = chosen.color();
    // Alpha is 1 - 0.5^spacing: 0.5 at 1 px, 0.75 at 2 px, about 0.16 at 0.25 px. The 1/spacing
    // lines falling in one pixel then composite to about half the bar colour, whatever the
    // crowding.
    if (spacing < ClearPx) c.setAlphaF(static_cast<float>(1 - std::pow(1 - Tint, spacing)));
    QPen hairline(c, 0);
    hairline.setCosmetic(true);
    // The pen is swapped for a cosmetic hairline only while drawing and restored afterwards, so
    // pen() keeps reporting the colour callers set.
    setPen(hairline);
    QCPGraph::draw(painter);
    setPen(chosen);
  }
};
}  // namespace

QCPGraph* NewSegmentLines(QCPAxis* key, QCPAxis* value) { return new TSegmentLines(key, value); }

QGradient PanelGradient(const QColor& start, const QColor& end, int direction) {
  // Directions as the preference sets number them: top to bottom, bottom to
  // top, left to right, right to left, from the centre, from the top left,
  // from the bottom left.
  QGradient g;
  // Direction 0 and any number outside 1..6 fall to the default, top to bottom.
  switch (direction) {
    case 4:
      g = QRadialGradient(0.5, 0.5, 0.7);
      break;
    case 1:
      g = QLinearGradient(0, 1, 0, 0);
      break;
    case 2:
      g = QLinearGradient(0, 0, 1, 0);
      break;
    case 3:
      g = QLinearGradient(1, 0, 0, 0);
      break;
    case 5:
      g = QLinearGradient(0, 0, 1, 1);
      break;
    case 6:
      g = QLinearGradient(0, 1, 1, 0);
      break;
    default:
      g = QLinearGradient(0, 0, 0, 1);
      break;
  }
  // Object mode makes the 0..1 coordinates relative to whatever rectangle the brush fills, so one
  // gradient fits any chart size.
  g.setCoordinateMode(QGradient::ObjectMode);
  g.setColorAt(0, start);
  g.setColorAt(1, end);
  return g;
}

void StyleAxis(QCPAxis* axis, const QColor& color, const QColor& grid, bool showGrid) {
  axis->setBasePen(QPen(color));
  axis->setTickPen(QPen(color));
  axis->setSubTickPen(QPen(color));
  axis->setTickLabelColor(color);
  axis->setLabelColor(color);
  axis->grid()->setVisible(showGrid);
  // A pen width of 0 gives a one-pixel cosmetic grid line at any scale.
  axis->grid()->setPen(QPen(grid, 0, Qt::DotLine));
}

void ApplyChartFrameLook(QCustomPlot* chart, const TChartFrameLook& look) {
  const QColor panel = platform::ColorToQColor(look.Panel);
  // The gradient runs from GradientStart and ends at the panel colour.
  if (look.Gradient)
    chart->setBackground(QBrush(
        PanelGradient(platform::ColorToQColor(look.GradientStart), panel, look.GradientDirection)));
  else
    chart->setBackground(QBrush(panel));
  chart->axisRect()->setBackground(look.BackWallTransparent
                                       ? QBrush(Qt::NoBrush)
                                       : QBrush(platform::ColorToQColor(look.BackWall)));
  const QColor axis = platform::ColorToQColor(look.Axis);
  const QColor grid = platform::ColorToQColor(look.Grid);
  StyleAxis(chart->xAxis, axis, grid, look.ShowGrid);
  StyleAxis(chart->yAxis, axis, grid, look.ShowGrid);
}

void LayOutChart(QCustomPlot* chart) {
  // The viewport must match the widget rect first, because the layout phases below size every
  // element from it, and they run in this order: preparation, margins, layout.
  chart->setViewport(chart->rect());
  for (auto phase :
       {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins, QCPLayoutElement::upLayout})
    chart->plotLayout()->update(phase);
}

double ChartTimeValue(double timeAxisValue, bool dateTimeAxis) {
  // Example: 25569.5 days, noon of 1970-01-01, becomes 43200 seconds.
  return dateTimeAxis ? (timeAxisValue - UnixEpochDays) * 86400.0 : timeAxisValue;
}

TTimeDiagramChart::TTimeDiagramChart(QCustomPlot* chart) : chart_(chart) {
  line_ = chart_->addGraph();
  line_->setName("Series1");
  // Segment bars beneath the trace, as on the tachogram: a whole day holds
  // more bars than the report chart has room for.
  chart_->addLayer("segments", chart_->layer("main"), QCustomPlot::limBelow);
  segments_ = NewSegmentLines(chart_->xAxis, chart_->yAxis);
  segments_->setName("Series7");
  segments_->setLayer("segments");
  stretch_ = new QCPBars(chart_->xAxis, chart_->yAxis);
  stretch_->setName("Series3");
  // Absolute width keeps the stretch marks 2 pixels wide at any zoom, instead of a width in axis
  // units.
  stretch_->setWidthType(QCPBars::wtAbsolute);
  stretch_->setWidth(2);
  chart_->legend->setVisible(false);
}

void TTimeDiagramChart::NarisiTimeDiagram(TTimeAxisSpan span, bool storeAutoRange) {
  Draw(TimeDiagramData(span, storeAutoRange));
}

// The main window's own look struct, on the one frame routine.
void ApplyChartLook(QCustomPlot* chart, const TTimeDiagramLook& look, bool grid) {
  // Aggregate initialisation follows TChartFrameLook's field order: panel, back wall, grid, axis,
  // gradient start, then the three flags and the direction. Reordering the struct's fields would
  // silently swap colours here.
  ApplyChartFrameLook(chart, {look.PanelColor, look.BackWallColor, look.GridColor, look.AxisColor,
                              look.GradientStart, look.BackWallTransparent, look.Gradient, grid,
                              look.GradientDirection});
}

void TTimeDiagramChart::Draw(const TTimeDiagramData& d) {
  const auto& look = d.Look;
  ApplyChartLook(chart_, look, d.Grid);
  chart_->xAxis->setLabel(QString::fromStdString(d.BottomTitle));
  chart_->yAxis->setLabel(QString::fromStdString(d.LeftTitle));
  chart_->yAxis->setPadding(4);

  if (d.DateTimeAxis) {
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    // The UTC spec shows seconds since 1970 as the recorded clock time, with no local-zone shift.
    ticker->setDateTimeFormat("h:m:ss");
    ticker->setDateTimeSpec(Qt::UTC);
    chart_->xAxis->setTicker(ticker);
  } else {
    chart_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
  }
  if (d.YStep > 0) {
    auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
    ticker->setTickStep(d.YStep);
    // With ssMultiples the ticker may use whole multiples of YStep when the step would crowd the
    // axis; YStep 0 or below gives automatic ticks.
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    chart_->yAxis->setTicker(ticker);
  } else {
    chart_->yAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
  }

  QVector<double> x(static_cast<qsizetype>(d.X.size()));
  for (std::size_t i = 0; i < d.X.size(); ++i)
    x[static_cast<qsizetype>(i)] = ChartTimeValue(d.X[i], d.DateTimeAxis);
  // The true flag tells the graph the keys are already sorted, so d.X must be ascending.
  line_->setData(x, QVector<double>(d.Y.begin(), d.Y.end()), true);
  line_->setPen(QPen(platform::ColorToQColor(look.LineColor), look.LineWidth));

  QVector<double> sx, sy;
  for (double v : d.SegmentX) {
    sx << ChartTimeValue(v, d.DateTimeAxis);
    // Every segment bar reaches the same height, SegmentHeight, from 0.
    sy << d.SegmentHeight;
  }
  segments_->setData(sx, sy, true);
  segments_->setPen(QPen(platform::ColorToQColor(look.SegmentBarColor)));
  segments_->setVisible(d.SegmentsVisible);
  // Stretch bars grow from the bottom of the value axis (a bar's value is
  // its length above the base).
  stretch_->setBaseValue(d.YMin);
  for (auto it = stretch_->data()->begin(); it != stretch_->data()->end(); ++it)
    it->value = stretchHeight_ - d.YMin;

  chart_->xAxis->setRange(ChartTimeValue(d.XMin, d.DateTimeAxis),
                          ChartTimeValue(d.XMax, d.DateTimeAxis));
  // A flat or inverted value range is widened to one unit above YMin, so the axis never has zero
  // span.
  chart_->yAxis->setRange(d.YMin, d.YMax > d.YMin ? d.YMax : d.YMin + 1);
  // A queued replot defers drawing to the event loop, so several draws in a row are painted once.
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

void TTimeDiagramChart::MarkStretch(double height, const QColor& color) {
  const bool dt = TimeAxisHMS;
  // setData replaces any earlier marks. The values are lengths above the current base, and
  // TimeAxisHMS picks the time conversion.
  stretch_->setData({ChartTimeValue(TimeAxisValue(WindowStart), dt),
                     ChartTimeValue(TimeAxisValue(WindowEnd), dt)},
                    {height - stretch_->baseValue(), height - stretch_->baseValue()});
  // Kept so that a later Draw can rebase the bars onto a new YMin.
  stretchHeight_ = height;
  stretch_->setPen(QPen(color));
  stretch_->setBrush(color);
  stretch_->setVisible(true);
}

}  // namespace belvaro
