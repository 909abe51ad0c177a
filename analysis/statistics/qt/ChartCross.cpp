/*
 * Draws a cross-hair cursor over a QCustomPlot using two straight-line items created on that plot.
 * MoveTo hides the previous cross and converts a widget pixel to axis coordinates. It always shows
 * the vertical line and shows the horizontal one only on request, recording the pixel position in
 * CrossCursorX and CrossCursorY. Erase hides both lines and sets CrossCursorX to -1.
 */
#include "analysis/statistics/qt/ChartCross.h"

#include <qcustomplot.h>

#include "analysis/core/Variable.h"

namespace belvaro {

TChartCross::TChartCross(QCustomPlot* chart)
    : chart_(chart),
      vertical_(new QCPItemStraightLine(chart)),
      horizontal_(new QCPItemStraightLine(chart)) {
  // The lines start hidden, so nothing is drawn before the first MoveTo.
  Erase();
}

void TChartCross::SetColor(const QColor& color) {
  vertical_->setPen(QPen(color));
  horizontal_->setPen(QPen(color));
}

void TChartCross::Erase() {
  vertical_->setVisible(false);
  horizontal_->setVisible(false);
  CrossCursorX = -1;
}

bool TChartCross::MoveTo(const QPoint& pos, bool horizontalLine, double& x, double& y) {
  Erase();
  if (!chart_->axisRect()->rect().contains(pos)) return false;
  x = chart_->xAxis->pixelToCoord(pos.x());
  y = chart_->yAxis->pixelToCoord(pos.y());
  // Two points fix an unbounded line: a constant x with y at 0 and 1 gives a vertical line across
  // the whole axis range.
  vertical_->point1->setCoords(x, 0);
  vertical_->point2->setCoords(x, 1);
  vertical_->setVisible(true);
  horizontal_->point1->setCoords(0, y);
  horizontal_->point2->setCoords(1, y);
  horizontal_->setVisible(horizontalLine);
  CrossCursorX = pos.x();
  CrossCursorY = pos.y();
  return true;
}

}  // namespace belvaro
