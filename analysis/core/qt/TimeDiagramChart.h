#pragma once
// A chart holding the whole-record tachogram the reports copy: the line, the
// segment bars and the bars that mark the analysed stretch.
#include "analysis/core/TimeDiagram.h"

class QCustomPlot;
class QCPGraph;
class QCPBars;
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
  QCPBars* SegmentBars() const { return segments_; }
  QCPBars* StretchBars() const { return stretch_; }

 private:
  QCustomPlot* chart_;
  QCPGraph* line_;
  QCPBars* segments_;
  QCPBars* stretch_;
  double stretchHeight_ = 0;  // top of the stretch marks, kept over a change of base
};

// Panel colour or gradient, back wall, axis pens and fonts, grid lines: the
// look every analysis chart takes from its preset slots.
void ApplyChartLook(QCustomPlot* chart, const TTimeDiagramLook& look, bool grid);

// The time-axis value as the chart's axis takes it: date-times in days
// become seconds since 1970 for the date-time ticker; seconds stay.
double ChartTimeValue(double timeAxisValue, bool dateTimeAxis);

// The panel gradient of a preference set: from `start` to `end` in one of the
// seven directions the sets number (0 top to bottom .. 6 from the bottom left).
QGradient PanelGradient(const QColor& start, const QColor& end, int direction);

}  // namespace belvaro
