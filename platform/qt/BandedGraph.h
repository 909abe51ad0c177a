#pragma once
// A chart graph that draws a long trace or a great many bars in bands of
// columns side by side: a long record has far more points and segment bars
// than the chart has pixels, and one thread drawing them all would hold up
// every replot. Every pixel comes out as the chart library alone draws it.
#include <qcustomplot.h>

namespace platform {

class TBandedGraph : public QCPGraph {
 public:
  // Registered with the chart of `keyAxis`, like QCustomPlot::addGraph's.
  TBandedGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);

  // Bands are drawn from `lines` lines on (fewer are drawn on the calling
  // thread, where starting threads would cost more), `bands` of them (0: as
  // many as the processors allow).
  void SetBanding(int lines, int bands = 0) {
    bandedFrom_ = lines;
    bands_ = bands;
  }
  // The bands of the last draw (1 when drawn on the calling thread).
  int LastBands() const { return lastBands_; }

 protected:
  void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;
  void drawImpulsePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;

 private:
  bool DrawInBands(QCPPainter* painter, const QVector<QPointF>& points, bool pairs) const;

  int bandedFrom_ = 512;
  int bands_ = 0;
  mutable int lastBands_ = 1;
};

}  // namespace platform
