#pragma once
// A chart holding the whole-record tachogram the reports copy: the line, the
// segment bars and the bars that mark the analysed stretch.
#include <cstdint>

#include "analysis/core/TimeDiagram.h"

class QCustomPlot;
class QCPGraph;
class QCPBars;
class QCPAxis;
class QColor;
class QGradient;

namespace belvaro {

class TTimeDiagramChart {
 public:
  // Draws into `chart` (not owned), adding its three series to it.
  explicit TTimeDiagramChart(QCustomPlot* chart);

  // NarisiTimeDiagram: computes the data from the global state and draws it.
  void NarisiTimeDiagram(TTimeAxisSpan span, bool storeAutoRange);
  void Draw(const TTimeDiagramData& data);
  // Two bars at WindowStart and WindowEnd reaching `height`, in `color`
  // (earlier marks are removed).
  void MarkStretch(double height, const QColor& color);

  QCustomPlot* Chart() const { return chart_; }
  QCPGraph* Line() const { return line_; }
  QCPGraph* SegmentBars() const { return segments_; }
  QCPBars* StretchBars() const { return stretch_; }

 private:
  QCustomPlot* chart_;
  QCPGraph* line_;
  QCPGraph* segments_;
  QCPBars* stretch_;
  double stretchHeight_ = 0;  // top of the stretch marks, kept over a change of base
};

// Segment bars as hairlines from the value 0 up to each point's value,
// fading where they crowd closer than a few pixels, so that a day of short
// segments tints the plot under the traces instead of covering it. Added to
// the chart of `key`; the pen's colour is the bars' colour.
QCPGraph* NewSegmentLines(QCPAxis* key, QCPAxis* value);

// The chart panel's gradient from `start` to `end` in a direction of the
// preference sets (0..6).
QGradient PanelGradient(const QColor& start, const QColor& end, int direction);
// Axis line, ticks, labels and title in `color`; a dotted grid in `grid`.
void StyleAxis(QCPAxis* axis, const QColor& color, const QColor& grid, bool showGrid);
// The frame of a chart in the colours of a preset: panel (plain or a
// gradient from `GradientStart` to the panel colour), back wall, axis lines,
// labels and titles, and the grid of both axes.
struct TChartFrameLook {
  uint32_t Panel = 0, BackWall = 0, Grid = 0, Axis = 0, GradientStart = 0;
  bool BackWallTransparent = false, Gradient = false, ShowGrid = false;
  int GradientDirection = 0;  // 0..6 as the preference sets number them
};
void ApplyChartFrameLook(QCustomPlot* chart, const TChartFrameLook& look);
// Panel colour or gradient, back wall, axis pens and fonts, grid lines: the
// look every analysis chart takes from its preset slots.
void ApplyChartLook(QCustomPlot* chart, const TTimeDiagramLook& look, bool grid);

// Lays the chart out for its present size without drawing it: axis lengths
// and pixel positions, and the ticks of the next drawing, are then those of
// that size.
void LayOutChart(QCustomPlot* chart);

// The time-axis value as the chart's axis takes it: date-times in days
// become seconds since 1970 for the date-time ticker; seconds stay.
double ChartTimeValue(double timeAxisValue, bool dateTimeAxis);

// The panel gradient of a preference set: from `start` to `end` in one of the
// seven directions the sets number (0 top to bottom .. 6 from the bottom left).
QGradient PanelGradient(const QColor& start, const QColor& end, int direction);

}  // namespace belvaro
