#pragma once
// Chart and side-panel pieces the segmented statistics and trend windows
// share: the time axis, preference colours, the legend below the plot, the
// title element, the nearest-point read-out marker and the value boxes.
#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "analysis/shell/qt/SlotColour.h"

class QCustomPlot;
class QCPAxis;
class QCPGraph;
class QCPItemEllipse;
class QCPItemLine;
class QCPTextElement;
class QLabel;
class QWidget;

namespace belvaro {

// The chart x of an elapsed time t (s): seconds, or a date-time when
// TimeAxisHMS is set.
double ChartX(double elapsed);
// Date-time ("h:mm:ss") or plain ticks by TimeAxisHMS; the title by common
// slot 102.
void SetTimeAxis(QCPAxis* axis);

// Moves the legend below the plot, one row, bold.
void PlaceLegendBelow(QCustomPlot* chart);
// A title element above the plot.
QCPTextElement* AddChartTitle(QCustomPlot* chart);

// Smallest and largest y of a graph's data, widening lo and hi.
void WidenBy(const QCPGraph* graph, double& lo, double& hi);

// A right-aligned value in a small sunken box, starting as "0".
QLabel* SidePanelValue(QWidget* parent, const QString& name);
// A small caption above a value box.
QLabel* SidePanelCaption(QWidget* parent, const QString& name, const QString& text);

// Index of the graph point nearest (in whole pixels) to `mouse`; the lower
// index wins a tie; -1 for an empty graph.
int FindNearestSegmentPoint(const QCPGraph* graph, const QPoint& mouse);

// The dotted circle of radius 20 pixels around the nearest point and the
// line from the mouse to it.
class TNearestMarker {
 public:
  explicit TNearestMarker(QCustomPlot* chart);
  void Show(const QCPGraph* graph, int index, const QPoint& mouse, const QColor& color);
  void Hide();

 private:
  QCustomPlot* chart_;
  QCPItemEllipse* circle_;
  QCPItemLine* line_;
};

}  // namespace belvaro
