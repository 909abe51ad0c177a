#include "platform/qt/ChartExport.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace platform {

bool SaveChartBitmap(QCustomPlot* chart, const QString& fileName, QString* error) {
  if (!chart) return false;
  const QImage image = chart->toPixmap(chart->width(), chart->height()).toImage();
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = "Cannot create " + fileName + ": " + file.errorString();
    return false;
  }
  if (!image.save(&file, "BMP")) {
    file.cancelWriting();
    if (error) *error = "Cannot write " + fileName;
    return false;
  }
  if (!file.commit()) {
    if (error) *error = "Cannot write " + fileName + ": " + file.errorString();
    return false;
  }
  return true;
}

QByteArray ChartSvg(QCustomPlot* chart, int width, int height) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(QSize(width, height));
  svg.setViewBox(QRect(0, 0, width, height));
  svg.setResolution(96);
  QCPPainter painter;
  if (painter.begin(&svg)) {
    painter.setMode(QCPPainter::pmVectorized);
    chart->toPainter(&painter, width, height);
    painter.end();
  }
  chart->replot(QCustomPlot::rpQueuedReplot);
  return buffer.data();
}

void CopyChartToClipboard(QCustomPlot* chart) {
  if (!chart) return;
  const int w = std::max(1, chart->width()), h = std::max(1, chart->height());
  auto* data = new QMimeData;
  data->setImageData(chart->toPixmap(w, h).toImage());
  data->setData("image/svg+xml", ChartSvg(chart, w, h));
  QApplication::clipboard()->setMimeData(data);
}

void PaintChartPage(QCustomPlot* chart, QPrinter& printer) {
  if (!chart) return;
  // At 96 dpi the chart's point fonts keep their proportion to the plot.
  printer.setResolution(96);
  QCPPainter painter;
  if (!painter.begin(&printer)) return;
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  const double aspect = chart->width() > 0 && chart->height() > 0
                            ? static_cast<double>(chart->width()) / chart->height()
                            : 4.0 / 3.0;
  double cw = page.width(), ch = page.width() / aspect;
  if (ch > page.height()) {
    ch = page.height();
    cw = ch * aspect;
  }
  painter.translate((page.width() - cw) / 2, (page.height() - ch) / 2);
  painter.setMode(QCPPainter::pmVectorized);
  chart->toPainter(&painter, static_cast<int>(cw), static_cast<int>(ch));
  painter.end();
  chart->replot(QCustomPlot::rpQueuedReplot);
}

void ChartPrintPreview(QCustomPlot* chart, const QString& title, QWidget* parent) {
  if (!chart) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setResolution(96);
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowTitle(title);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [chart](QPrinter* p) { PaintChartPage(chart, *p); });
  dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
  dialog.exec();
}

}  // namespace platform
