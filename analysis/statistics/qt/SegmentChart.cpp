/*
 * Helpers for the segmented statistics chart: they map elapsed time to x values and set up the
 * time axis, read colours and settings from the preference tables, add the legend and title rows,
 * widen a value range, and build the side-panel labels. FindNearestSegmentPoint and TNearestMarker
 * work as a pair: the finder returns the index of the data point closest to the mouse in screen
 * pixels, and Show takes that index to draw a dotted circle around the point and a line from the
 * mouse to it.
 */
#include "analysis/statistics/qt/SegmentChart.h"

#include <qcustomplot.h>

#include <QFrame>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "analysis/core/TimeDiagram.h"
#include "analysis/core/Variable.h"
#include "analysis/shell/qt/TimeDiagramChart.h"
#include "platform/qt/QtColors.h"

namespace belvaro {

double ChartX(double elapsed) { return ChartTimeValue(TimeAxisValue(elapsed), TimeAxisHMS); }

void SetTimeAxis(QCPAxis* axis) {
  if (TimeAxisHMS) {
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat("h:mm:ss");
    // QCPAxisTickerDateTime reads keys as seconds since the epoch, so UTC keeps a local time-zone
    // offset out of the h:mm:ss labels.
    ticker->setDateTimeSpec(Qt::UTC);
    axis->setTicker(ticker);
  } else {
    axis->setTicker(QSharedPointer<QCPAxisTicker>::create());
  }
  axis->ticker()->setTickCount(8);
  axis->setLabel(CommonSlot(102) != 0 ? "Time (h:m:s)" : "Time (s)");
}

int SetSlot(int k) {
  // Clamping keeps the table index within 1..3, so a set of 0 reads table 1 and a set of 5 reads
  // table 3, and row 0 is never read.
  const int set = std::clamp<int>(CurrentPreferenceSet, 1, 3);
  return PreferenceTables[static_cast<size_t>(set)][static_cast<size_t>(k)];
}

int CommonSlot(int k) { return CommonPreferenceTable[static_cast<size_t>(k)]; }

// The slot holds the colour as an int, which is cast to uint32_t for the conversion.
QColor SlotColor(int k) { return platform::ColorToQColor(static_cast<uint32_t>(SetSlot(k))); }

void PlaceLegendBelow(QCustomPlot* chart) {
  chart->legend->setVisible(true);
  // The legend fills across first and wraps after 8 entries, so 10 series give one row of 8 and a
  // second row of 2.
  chart->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
  chart->legend->setWrap(8);
  QFont font = chart->legend->font();
  font.setBold(true);
  chart->legend->setFont(font);
  chart->legend->setBorderPen(Qt::NoPen);
  chart->legend->setBrush(Qt::NoBrush);
  // The legend goes in a new row below every existing layout element, and the near-zero stretch
  // factor leaves it only the height it needs, so the plot keeps the rest.
  const int row = chart->plotLayout()->rowCount();
  chart->plotLayout()->addElement(row, 0, chart->legend);
  chart->plotLayout()->setRowStretchFactor(row, 0.001);
}

QCPTextElement* AddChartTitle(QCustomPlot* chart) {
  // Inserting row 0 pushes the existing layout down. The title starts empty and the caller sets
  // its text later.
  chart->plotLayout()->insertRow(0);
  auto* title = new QCPTextElement(chart, "", QFont("Arial", 9));
  chart->plotLayout()->addElement(0, 0, title);
  return title;
}

// The caller must seed lo and hi. NaN gaps are skipped so they cannot spoil the min and max, and
// an empty graph leaves both unchanged.
void WidenBy(const QCPGraph* g, double& lo, double& hi) {
  for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
    if (std::isnan(it->value)) continue;
    lo = std::min(lo, it->value);
    hi = std::max(hi, it->value);
  }
}

QLabel* SidePanelValue(QWidget* parent, const QString& name) {
  auto* label = new QLabel("0", parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setMinimumHeight(18);
  return label;
}

QLabel* SidePanelCaption(QWidget* parent, const QString& name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  QFont f = label->font();
  f.setPointSize(8);
  label->setFont(f);
  return label;
}

int FindNearestSegmentPoint(const QCPGraph* graph, const QPoint& mouse) {
  // Distances are rounded pixels, and the strict < keeps the earlier index on a tie. An empty
  // graph returns -1, and so does one whose points all lie 10000 px or more away.
  int best = 10000, result = -1;
  int i = 0;
  for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it, ++i) {
    const double dx = graph->keyAxis()->coordToPixel(it->key) - mouse.x();
    const double dy = graph->valueAxis()->coordToPixel(it->value) - mouse.y();
    const int d = static_cast<int>(std::lround(std::sqrt(dx * dx + dy * dy)));
    if (d < best) {
      best = d;
      result = i;
    }
  }
  return result;
}

TNearestMarker::TNearestMarker(QCustomPlot* chart)
    : chart_(chart), circle_(new QCPItemEllipse(chart)), line_(new QCPItemLine(chart)) {
  // Absolute positions are screen pixels, so after any axis or range change the marker stays put
  // until Show is called again.
  for (auto* p : {circle_->topLeft, circle_->bottomRight, line_->start, line_->end})
    p->setType(QCPItemPosition::ptAbsolute);
  circle_->setBrush(Qt::NoBrush);
  circle_->setSelectable(false);
  line_->setSelectable(false);
  Hide();
}

void TNearestMarker::Show(const QCPGraph* graph, int index, const QPoint& mouse,
                          const QColor& color) {
  // This also covers the -1 that FindNearestSegmentPoint returns when it finds no point.
  if (index < 0 || index >= graph->dataCount()) {
    Hide();
    return;
  }
  const auto point = graph->data()->at(index);
  const QPointF p(graph->keyAxis()->coordToPixel(point->key),
                  graph->valueAxis()->coordToPixel(point->value));
  // The circle has a radius of 20 px, drawn around the point's pixel position.
  circle_->topLeft->setCoords(p.x() - 20, p.y() - 20);
  circle_->bottomRight->setCoords(p.x() + 20, p.y() + 20);
  circle_->setPen(QPen(color, 1, Qt::DotLine));
  line_->start->setCoords(mouse);
  line_->end->setCoords(p);
  line_->setPen(QPen(color, 1));
  circle_->setVisible(true);
  line_->setVisible(true);
}

void TNearestMarker::Hide() {
  circle_->setVisible(false);
  line_->setVisible(false);
}

}  // namespace belvaro
