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

  // Bands are drawn from `work` on (the pixels the lines step along, and a
  // fixed amount for setting up each line; less is drawn on the calling
  // thread, where starting threads and copying the pixels would cost more),
  // `bands` of them (0: as many as the processors allow).
  void SetBanding(double work, int bands = 0) {
    bandedFrom_ = work;
    bands_ = bands;
  }
  // A trace of `points` points or more is reduced in parts, `bands` of them
  // as above.
  void SetReducing(int points) { reduceFrom_ = points; }
  // The bands of the last draw (1 when drawn on the calling thread).
  int LastBands() const { return lastBands_; }

 protected:
  // The library's reduction of a long trace to a few points per pixel
  // column, the same points, found in parts side by side.
  void getOptimizedLineData(QVector<QCPGraphData>* lineData,
                            const QCPGraphDataContainer::const_iterator& begin,
                            const QCPGraphDataContainer::const_iterator& end) const override;
  void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;
  void drawImpulsePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;

 private:
  bool DrawInBands(QCPPainter* painter, const QVector<QPointF>& points, bool pairs) const;

  double bandedFrom_ = 300000;
  int reduceFrom_ = 1 << 17;  // points; fewer are reduced on the calling thread
  int bands_ = 0;
  mutable int lastBands_ = 1;
};

}  // namespace platform
