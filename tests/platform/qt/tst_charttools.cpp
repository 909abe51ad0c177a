// The chart editor and the chart exports.
#include <qcustomplot.h>

#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

#include "platform/qt/BandedGraph.h"
#include "platform/qt/ChartEditor.h"
#include "platform/qt/ChartExport.h"

using namespace platform;

namespace {

// The later tests rely on these values: a blue line as graph 0, bars as plottable 1 (they are not
// a QCPGraph, so graph(1) does not reach them), "Time (s)" on the x axis and a 400×300 chart.
void TwoSeries(QCustomPlot& chart) {
  auto* line = chart.addGraph();
  line->setName("Series1");
  line->setData({0, 1, 2, 3}, {1, 3, 2, 4});
  line->setPen(QPen(Qt::blue));
  auto* bars = new QCPBars(chart.xAxis, chart.yAxis);
  bars->setName("Series2");
  bars->setData({1, 2}, {2, 3});
  bars->setBrush(Qt::red);
  chart.xAxis->setLabel("Time (s)");
  chart.rescaleAxes();
  chart.resize(400, 300);
}

// A trace with a gap over many bars at uneven places, on a grid: drawn in
// bands, every pixel must come out as the library draws it on one thread.
struct TTraceOverBars {
  TBandedGraph* bars;
  TBandedGraph* trace;
};
TTraceOverBars TraceOverBars(QCustomPlot& chart, const QPen& pen, int bars) {
  chart.setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
  // Putting the impulses on a layer below "main" makes the trace draw over them.
  chart.addLayer("bars", chart.layer("main"), QCustomPlot::limBelow);
  auto* impulses = new TBandedGraph(chart.xAxis, chart.yAxis);
  impulses->setLineStyle(QCPGraph::lsImpulse);
  impulses->setLayer("bars");
  impulses->setPen(pen);
  QVector<double> keys, values;
  for (int i = 0; i < bars; ++i) {
    keys.push_back(i * 2.37 + 0.13 * (i % 7));
    values.push_back(10000);
  }
  impulses->setData(keys, values);
  auto* trace = new TBandedGraph(chart.xAxis, chart.yAxis);
  trace->setAdaptiveSampling(true);
  trace->setPen(QPen(pen.color().darker(), pen.widthF()));
  QVector<double> tk, tv;
  // The 20000 trace points span the same keys as the bars, and points 9001 to 9399 are NaN, which
  // leaves the gap in the line.
  for (int i = 0; i < 20000; ++i) {
    tk.push_back(i * bars * 2.37 / 20000);
    tv.push_back(i > 9000 && i < 9400 ? qQNaN() : 600 + 150 * std::sin(i / 37.0) + (i % 13) * 9);
  }
  trace->setData(tk, tv);
  chart.xAxis->setRange(-3.1, bars * 2.37 + 5);
  chart.yAxis->setRange(300, 900);
  chart.xAxis->grid()->setVisible(true);
  chart.yAxis->grid()->setVisible(true);
  chart.resize(900, 500);
  return {impulses, trace};
}

// The reduction of a long trace, in parts and by the library alone.
class TReducingGraph : public TBandedGraph {
 public:
  using TBandedGraph::TBandedGraph;
  // Switches off reducing and sets the banding to `parts` before taking the points from index
  // `from` up to but not including `to`; with more than one part it calls this class's
  // getOptimizedLineData, with one it calls QCPGraph's own, so a single call to Reduced yields
  // either the banded result or the library's result.
  QVector<QCPGraphData> Reduced(int parts, int from, int to) {
    SetReducing(0);
    SetBanding(0, parts);
    QVector<QCPGraphData> out;
    const auto b = data()->constBegin() + from, e = data()->constBegin() + to;
    if (parts > 1)
      getOptimizedLineData(&out, b, e);
    else
      QCPGraph::getOptimizedLineData(&out, b, e);
    return out;
  }
};

// Compares the raw bytes, not the values, so NaN points match each other where == on doubles would
// fail, and 0.0 and -0.0 count as different; the size check comes first so memcmp only reads equal
// lengths.
bool SameBits(const QVector<QCPGraphData>& a, const QVector<QCPGraphData>& b) {
  return a.size() == b.size() &&
         std::memcmp(a.constData(), b.constData(), sizeof(QCPGraphData) * a.size()) == 0;
}

}  // namespace

class TestChartTools : public QObject {
  Q_OBJECT

 private slots:
  void editorChangesChartOnlyOnOk() {
    QCustomPlot chart;
    TwoSeries(chart);
    {
      TChartEditor editor(&chart);
      QCOMPARE(editor.SeriesList()->count(), 2);
      QCOMPARE(editor.AxisTitle(false)->text(), QString("Time (s)"));
      editor.AxisTitle(true)->setText("RR Interval (ms)");
      editor.AxisMin(true)->setValue(-5);
      editor.AxisMax(true)->setValue(50);
      editor.SeriesList()->setCurrentRow(0);
      editor.SetSeriesColor(Qt::darkGreen);
      editor.PenWidth()->setValue(3);
      editor.PenStyle()->setCurrentText("Dash");
      editor.PointStyle()->setCurrentText("Circle");
      editor.SeriesList()->setCurrentRow(1);  // the first series' edits stay
      editor.SetSeriesColor(Qt::yellow);
      QVERIFY(!editor.PointStyle()->isEnabled());  // bars carry no points
      if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR")) {
        editor.show();
        QTest::qWait(30);
        editor.grab().save(QString("%1/charteditor.png").arg(shots));
      }
      editor.reject();
    }
    QCOMPARE(chart.yAxis->label(), QString());
    QCOMPARE(chart.graph(0)->pen().color(), QColor(Qt::blue));

    // The color set before any row is chosen is expected on graph 0, so the test relies on the
    // editor starting with the first series selected.
    TChartEditor editor(&chart);
    editor.AxisTitle(true)->setText("RR Interval (ms)");
    editor.AxisMin(true)->setValue(-5);
    editor.AxisMax(true)->setValue(50);
    editor.SetSeriesColor(Qt::darkGreen);
    editor.PenWidth()->setValue(3);
    editor.PenStyle()->setCurrentText("Dash");
    editor.PointStyle()->setCurrentText("Circle");
    editor.SeriesList()->setCurrentRow(1);
    editor.SetSeriesColor(Qt::yellow);
    editor.accept();
    QCOMPARE(chart.yAxis->label(), QString("RR Interval (ms)"));
    QCOMPARE(chart.yAxis->range().lower, -5.0);
    QCOMPARE(chart.yAxis->range().upper, 50.0);
    QCOMPARE(chart.graph(0)->pen().color(), QColor(Qt::darkGreen));
    QCOMPARE(chart.graph(0)->pen().widthF(), 3.0);
    QCOMPARE(chart.graph(0)->pen().style(), Qt::DashLine);
    QCOMPARE(chart.graph(0)->scatterStyle().shape(), QCPScatterStyle::ssCircle);
    QCOMPARE(chart.plottable(1)->brush().color(), QColor(Qt::yellow));
  }

  void bandedGraphsMatchOneThread() {
    struct Case {
      QPen pen;
      int bars;
      double zoom;  // shown part of the key range
      int bands;    // drawn with 5 asked for
    };
    // `bands` is what LastBands must report when 5 are asked for; the case with a 2-wide pen
    // expects 1.
    const Case cases[] = {
        {QPen(QColor(0, 128, 255), 1), 1500, 1, 5},     // denser than the pixels
        {QPen(QColor(255, 0, 0, 120), 1), 1500, 1, 5},  // see-through
        {QPen(QColor(90, 90, 90), 1), 1500, 0.137, 5},  // zoomed in, cut at the edges
        {QPen(QColor(0, 160, 0), 2), 600, 1, 1},        // wider: left to the library
    };
    for (const Case& c : cases) {
      QCustomPlot chart;
      const TTraceOverBars graphs = TraceOverBars(chart, c.pen, c.bars);
      // Zoomed cases show a window that starts at key 101.7 and covers `zoom` of the key span:
      // 1500 × 2.37 × 0.137 ≈ 487 keys wide, which cuts bars and trace at both edges.
      if (c.zoom < 1) chart.xAxis->setRange(101.7, 101.7 + c.bars * 2.37 * c.zoom);
      // Each call draws three ways at the same pixel count: the widget grab, an export at 900×500,
      // and a 450×250 export at scale 2.
      auto draw = [&](int bands) {
        for (TBandedGraph* g : {graphs.bars, graphs.trace}) {
          // Both draws set the banding and reducing of both graphs: one band is drawn with qInf
          // and INT_MAX, five bands with 0.
          g->SetBanding(bands > 1 ? 0 : qInf(), bands);
          g->SetReducing(bands > 1 ? 0 : std::numeric_limits<int>::max());
        }
        chart.replot();
        const QImage shown = chart.grab().toImage();
        const QImage exported = chart.toPixmap(900, 500).toImage();
        const QImage scaled = chart.toPixmap(450, 250, 2.0).toImage();
        chart.replot();
        const std::pair<int, int> bandsUsed{graphs.bars->LastBands(), graphs.trace->LastBands()};
        return std::make_tuple(shown, bandsUsed, exported, scaled);
      };
      const auto [shown1, bands1, exported1, scaled1] = draw(1);
      const auto [shown5, bands5, exported5, scaled5] = draw(5);
      QCOMPARE(bands1, std::make_pair(1, 1));
      QCOMPARE(bands5, std::make_pair(c.bands, c.bands));
      // QImage == compares every pixel, so the banded drawing must match the single-band one
      // exactly.
      QVERIFY(shown1 == shown5);
      QVERIFY(exported1 == exported5);
      QVERIFY(scaled1 == scaled5);
      // Both graphs are there at all: the chart differs without either.
      for (TBandedGraph* g : {graphs.bars, graphs.trace}) {
        // Hiding each graph in turn must change the image; otherwise the images could match only
        // because that graph drew nothing.
        g->setVisible(false);
        chart.replot();
        QVERIFY(chart.grab().toImage() != shown1);
        g->setVisible(true);
      }
    }
  }

  void longTraceReducedInPartsAsByTheLibrary() {
    struct Case {
      const char* name;
      int points;
      double gapEvery;  // keys jump ahead every so many points (0: never)
      bool reversed;
      bool withNaN;
      // `to` counts points from the end: "a stretch" reduces indices 12345 up to 300000 − 23456 =
      // 276544.
      int from, to;  // the points reduced, `to` from the end
    };
    const Case cases[] = {
        {"even", 200000, 0, false, false, 0, 0},
        {"gaps", 200000, 4999, false, false, 0, 0},
        {"reversed", 150001, 0, true, false, 0, 0},
        {"values missing", 200000, 0, false, true, 0, 0},
        {"a stretch", 300000, 7001, false, false, 12345, 23456},
    };
    for (const Case& c : cases) {
      QCustomPlot chart;
      chart.resize(901, 400);
      auto* trace = new TReducingGraph(chart.xAxis, chart.yAxis);
      QVector<double> keys, values;
      double key = 3.25;
      for (int i = 0; i < c.points; ++i) {
        // Keys rise by 0.5, 0.51, 0.52 in turn, plus 900 whenever i is a multiple of gapEvery (i =
        // 0 included), so they stay strictly increasing.
        key += 0.5 + 0.01 * (i % 3) + (c.gapEvery > 0 && i % int(c.gapEvery) == 0 ? 900 : 0);
        keys.push_back(key);
        values.push_back(
            c.withNaN && i % 977 < 3 ? qQNaN() : 500 + 80 * std::sin(i / 91.0) + (i * 7919LL % 61));
      }
      // The third argument tells QCustomPlot the keys are already sorted.
      trace->setData(keys, values, true);
      chart.xAxis->setRange(keys.front(), keys.back());
      chart.xAxis->setRangeReversed(c.reversed);
      chart.replot();  // lays the axes out
      const QVector<QCPGraphData> library = trace->Reduced(1, c.from, c.points - c.to);
      // Fewer than a tenth of the input points shows the reduction took place: for 200000 points,
      // under 20000.
      QVERIFY2(library.size() < (c.points - c.from - c.to) / 10, c.name);  // reduced at all
      for (int parts : {2, 3, 8})
        QVERIFY2(SameBits(trace->Reduced(parts, c.from, c.points - c.to), library), c.name);
    }
  }

  void bitmapWrittenWhole() {
    QTemporaryDir dir;
    QCustomPlot chart;
    TwoSeries(chart);
    const QString file = dir.filePath("chart.bmp");
    QString error;
    QVERIFY2(SaveChartBitmap(&chart, file, &error), qPrintable(error));
    QImage image(file, "BMP");
    // The saved bitmap keeps the chart's 400×300 size.
    QCOMPARE(image.size(), QSize(400, 300));
    // A folder that does not exist must fail, and the error must name the file.
    QVERIFY(!SaveChartBitmap(&chart, dir.filePath("no/such/chart.bmp"), &error));
    QVERIFY(error.contains("chart.bmp"));
  }

  // The clipboard must hold both a bitmap and an SVG, and the SVG must carry the axis label as
  // text.
  void clipboardHoldsImageAndSvg() {
    QCustomPlot chart;
    TwoSeries(chart);
    CopyChartToClipboard(&chart);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    QVERIFY(data->hasImage());
    const QByteArray svg = data->data("image/svg+xml");
    QVERIFY(svg.contains("<svg"));
    QVERIFY(svg.contains("Time (s)"));
  }
};

// QTEST_MAIN creates the application and runs each private slot as a test.
QTEST_MAIN(TestChartTools)
#include "tst_charttools.moc"
