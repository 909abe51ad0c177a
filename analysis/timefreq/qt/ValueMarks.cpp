/*
 * Attaches to a QCustomPlot graph a child layerable that, at each replot, writes the value of each
 * visible point in a small box above it. SetValueMarks creates it on first show and afterwards
 * only toggles its visibility; MarksOf finds it again by object name among the graph's direct
 * children.
 */
#include "analysis/timefreq/qt/ValueMarks.h"

#include <qcustomplot.h>

#include <cmath>

namespace belvaro {
namespace {

// Drawn on the graph's layer after it; reads the graph's data at each replot.
class TValueMarks : public QCPLayerable {
 public:
  explicit TValueMarks(QCPGraph* graph)
      : QCPLayerable(graph->parentPlot(), graph->layer() ? graph->layer()->name() : QString()),
        graph_(graph) {
    setObjectName(MarksName());
    setParent(graph);  // freed with its graph
  }
  static QString MarksName() { return "ValueMarks"; }

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
    applyAntialiasingHint(painter, false, QCP::aeOther);
  }
  void draw(QCPPainter* painter) override {
    // The QPointer is null once the graph is gone, so nothing is drawn then.
    if (!graph_ || !graph_->visible() || !graph_->keyAxis() || !graph_->valueAxis()) return;
    QCPAxis* keyAxis = graph_->keyAxis();
    QCPAxis* valueAxis = graph_->valueAxis();
    const QCPRange keys = keyAxis->range();
    const QRect clip = keyAxis->axisRect()->rect();
    QFont font = painter->font();
    font.setPointSizeF(7);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const QColor ink = graph_->pen().color();
    double lastRight = -1e300;
    const auto data = graph_->data();
    // With expandedRange false, findBegin and findEnd visit only points whose keys lie inside the
    // key axis range.
    for (auto it = data->findBegin(keys.lower, false); it != data->findEnd(keys.upper, false);
         ++it) {
      if (!std::isfinite(it->value)) continue;
      const double x = keyAxis->coordToPixel(it->key);
      const double y = valueAxis->coordToPixel(it->value);
      const QString text = QString::number(it->value, 'g', 4);
      QRectF box(0, 0, metrics.horizontalAdvance(text) + 4, metrics.height());
      // Left to right, a box starting less than 2 px past the last drawn box's right edge is
      // skipped: after one ending at x = 100, a box at 101 is dropped and one at 102 drawn;
      // lastRight starts at -1e300, so the first always passes.
      box.moveCenter(QPointF(x, y - metrics.height()));
      if (box.left() < lastRight + 2 || !clip.contains(QPoint(int(x), int(y)))) continue;
      lastRight = box.right();
      painter->setPen(QPen(ink));
      painter->setBrush(QColor(255, 255, 225));
      painter->drawRect(box);
      painter->drawText(box, Qt::AlignCenter, text);
    }
  }

 private:
  QPointer<QCPGraph> graph_;
};

TValueMarks* MarksOf(const QCPGraph* graph) {
  return graph
             ? graph->findChild<TValueMarks*>(TValueMarks::MarksName(), Qt::FindDirectChildrenOnly)
             : nullptr;
}

}  // namespace

void SetValueMarks(QCPGraph* graph, bool visible) {
  if (!graph) return;
  TValueMarks* marks = MarksOf(graph);
  // Hiding marks never created creates nothing, and ValueMarksShown then reports false.
  if (!marks && !visible) return;
  if (!marks) marks = new TValueMarks(graph);
  marks->setVisible(visible);
  // Queued, so several toggles in a row cause one repaint.
  graph->parentPlot()->replot(QCustomPlot::rpQueuedReplot);
}

bool ValueMarksShown(const QCPGraph* graph) {
  const TValueMarks* marks = MarksOf(graph);
  return marks && marks->visible();
}

}  // namespace belvaro
