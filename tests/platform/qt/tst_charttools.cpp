// The chart editor and the chart exports.
#include <qcustomplot.h>

#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/qt/ChartEditor.h"
#include "platform/qt/ChartExport.h"

using namespace platform;

namespace {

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

  void bitmapWrittenWhole() {
    QTemporaryDir dir;
    QCustomPlot chart;
    TwoSeries(chart);
    const QString file = dir.filePath("chart.bmp");
    QString error;
    QVERIFY2(SaveChartBitmap(&chart, file, &error), qPrintable(error));
    QImage image(file, "BMP");
    QCOMPARE(image.size(), QSize(400, 300));
    QVERIFY(!SaveChartBitmap(&chart, dir.filePath("no/such/chart.bmp"), &error));
    QVERIFY(error.contains("chart.bmp"));
  }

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

QTEST_MAIN(TestChartTools)
#include "tst_charttools.moc"
