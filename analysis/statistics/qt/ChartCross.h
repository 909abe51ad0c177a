#pragma once
// The cross cursor of the statistical charts: a vertical line through the
// mouse and, where asked, a horizontal one, drawn as overlay items; its
// position goes to CrossCursorX and CrossCursorY (-1 when none is drawn).
#include <QColor>
#include <QPoint>

class QCustomPlot;
class QCPItemStraightLine;

namespace belvaro {

class TChartCross {
 public:
  explicit TChartCross(QCustomPlot* chart);

  void SetColor(const QColor& color);
  void Erase();
  // Erases the last cross and draws one at `pos` when it lies inside the plot
  // rectangle; x and y receive its axis values then. False outside.
  bool MoveTo(const QPoint& pos, bool horizontalLine, double& x, double& y);

 private:
  QCustomPlot* chart_;
  QCPItemStraightLine* vertical_;
  QCPItemStraightLine* horizontal_;
};

}  // namespace belvaro
