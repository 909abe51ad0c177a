/*
 * Draws a chart drawable into a white bitmap, an SVG document, the clipboard or printer pages, and
 * each entry point for a bare QCustomPlot pointer wraps it in a TPlotDrawable first. A print runs
 * as BeginPrint, then NextPrintPage for each further page, then EndPrint; each step tells the
 * optional TPrintedFile where the print stands (Begun, Abandon, Commit) and builds its error text
 * through NotPrinted. File output goes through WriteBytesAtomically, so a bitmap lands whole or
 * not at all.
 */
#include "platform/qt/ChartExport.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSvgGenerator>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/Prompt.h"
#include "platform/qt/QtMadeFiles.h"

namespace platform {

namespace {

QImage DrawableImage(TChartDrawable& chart, QSize size) {
  // The size is raised to at least 1x1 so a chart with no shown size still yields a valid image,
  // and the white fill is the background the drawing goes onto.
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  // A QCPPainter is used because every DrawTo may cast its painter to one.
  QCPPainter painter(&image);
  chart.DrawTo(painter, QRect(QPoint(0, 0), image.size()));
  painter.end();
  return image;
}

}  // namespace

QSize TPlotDrawable::DrawSize() const { return chart_ ? chart_->size() : QSize(); }

void TPlotDrawable::DrawTo(QPainter& painter, const QRect& rect) {
  if (!chart_) return;
  // The cast holds because a TChartDrawable is only ever handed a QCPPainter, and every painter
  // built in this file is one.
  auto& qcp = static_cast<QCPPainter&>(painter);
  qcp.save();
  qcp.translate(rect.topLeft());
  // Only devices other than images and pixmaps (printer, PDF, SVG) get vectorized mode; raster
  // targets keep the painter's own mode.
  if (painter.device() && painter.device()->devType() != QInternal::Image &&
      painter.device()->devType() != QInternal::Pixmap)
    qcp.setMode(QCPPainter::pmVectorized);
  // toPainter draws from the origin at the given size, hence the translate before it; save and
  // restore undo the translation and mode for the caller.
  chart_->toPainter(&qcp, rect.width(), rect.height());
  qcp.restore();
  // A queued replot redraws the on-screen chart at its own size once the drawing for another
  // target is done.
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

namespace {

// A print of `what` that failed: to a PDF file, with the file and the reason
// the writer gave, as a failed save says it, and once it had begun, that a
// file it was to print over is as it was; to a device, `onDevice`.
QString NotPrinted(const QString& what, const QString& onDevice, const TPrintedFile* printed,
                   bool begun) {
  // Without a file, or with a file that reported no error, the device's own text is the whole
  // message.
  if (!printed || printed->Error().empty()) return onDevice;
  QString text =
      "The " + what + " could not be printed. " + QString::fromStdString(printed->Error()) + ".";
  // A refused file gets the advice to choose another name; only once the print had begun is a file
  // being printed over said to be unchanged.
  if (printed->RefusedFile())
    text += " Print it under another name.";
  else if (begun && printed->PrintsOver())
    text += " The file already there is as it was.";
  return text;
}

}  // namespace

bool BeginPrint(QPainter& painter, QPaintDevice& device, const QString& what, QString* error,
                TPrintedFile* printed) {
  // Short-circuit: painter.begin is not tried when the file is not Ready, and the file is told
  // Begun whether or not the painter started.
  const bool begun = (!printed || printed->Ready()) && painter.begin(&device);
  if (printed) printed->Begun();
  if (begun) return true;
  if (error)
    *error = NotPrinted(what, "The " + what + " could not be started on the output device.",
                        printed, false);
  return false;
}

bool NextPrintPage(QPainter& painter, const std::function<bool()>& newPage, const QString& what,
                   QString* error, TPrintedFile* printed) {
  // A PDF file that can no longer be written whole takes no more pages.
  if ((!printed || printed->Writing()) && newPage()) return true;
  // The painter is ended before the file is abandoned; the message passes begun as true, since a
  // page had already been drawn.
  painter.end();
  if (printed) printed->Abandon();
  if (error) *error = NotPrinted(what, "The output device refused a new page.", printed, true);
  return false;
}

bool EndPrint(QPainter& painter, const QString& what, QString* error, TPrintedFile* printed) {
  // Ended by the painter, a PDF is judged by what was written.
  const bool ended = painter.end();
  // Commit is asked only when the painter ended; a painter that could not end abandons the file
  // instead, while a failed Commit leaves the file to itself.
  if (ended && (!printed || printed->Commit())) return true;
  if (!ended && printed) printed->Abandon();
  if (error)
    *error = NotPrinted(what, "The " + what + " could not be finished on the output device.",
                        printed, true);
  return false;
}

void SayNotPrinted(const QString& error) { CurrentPrompt().Error(error.toStdString()); }

void ExecPrintPreview(QPrintPreviewDialog& dialog,
                      const std::function<bool(QPrinter&, QString*)>& print) {
  QString failed;
  // The lambda holds `failed` by reference, which is sound because exec() returns before it goes
  // out of scope; paintRequested can fire many times, so only the first error is kept and said
  // once.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* p) {
    QString error;
    if (!print(*p, &error) && failed.isEmpty()) failed = error;
  });
  dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
  dialog.exec();
  if (!failed.isEmpty()) SayNotPrinted(failed);
}

bool WriteBytesAtomically(const QString& fileName, const QByteArray& bytes, QString* error) {
  std::string text;
  if (WriteFileAtomically(
          fileName.toStdString(),
          std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), &text))
    return true;
  if (error) *error = QString::fromStdString(text);
  return false;
}

bool SaveChartBitmap(TChartDrawable& chart, const QString& fileName, QString* error) {
  const QImage image = DrawableImage(chart, chart.DrawSize());
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The BMP is encoded into memory first, so the file itself is written in one atomic step.
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP")) {
    if (error) *error = "Cannot write " + fileName;
    return false;
  }
  return WriteBytesAtomically(fileName, bytes, error);
}

QByteArray ChartSvg(TChartDrawable& chart, int width, int height) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(QSize(width, height));
  svg.setViewBox(QRect(0, 0, width, height));
  svg.setResolution(96);
  QCPPainter painter;
  // When the SVG painter cannot begin, whatever the buffer holds (nothing drawn) is returned.
  if (painter.begin(&svg)) {
    painter.setMode(QCPPainter::pmVectorized);
    chart.DrawTo(painter, QRect(0, 0, width, height));
    painter.end();
  }
  return buffer.data();
}

void CopyChartToClipboard(TChartDrawable& chart) {
  // One clamped size serves both the image and the SVG, so the two clipboard formats match.
  const QSize size = chart.DrawSize().expandedTo(QSize(1, 1));
  auto* data = new QMimeData;
  data->setImageData(DrawableImage(chart, size));
  data->setData("image/svg+xml", ChartSvg(chart, size.width(), size.height()));
  // The clipboard takes ownership of the QMimeData allocated above.
  QApplication::clipboard()->setMimeData(data);
}

bool PaintChartPage(TChartDrawable& chart, QPrinter& printer, QString* error) {
  // At 96 dpi the chart's point fonts keep their proportion to the plot.
  printer.setResolution(96);
  TPrintedFile printed(printer);
  QCPPainter painter;
  if (!BeginPrint(painter, printer, "chart", error, &printed)) return false;
  painter.setMode(QCPPainter::pmVectorized);
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  const QSize size = chart.DrawSize();
  // An empty chart falls back to 4:3. The chart is first fitted to the page width, then to the
  // height if too tall: page 1000x700 with a 400x400 chart gives 1000 high, too tall, so 700x700
  // placed 150 in from the left.
  const double aspect = size.width() > 0 && size.height() > 0
                            ? static_cast<double>(size.width()) / size.height()
                            : 4.0 / 3.0;
  double cw = page.width(), ch = page.width() / aspect;
  if (ch > page.height()) {
    ch = page.height();
    cw = ch * aspect;
  }
  // The rectangle is centred in the paint rectangle, each coordinate truncated to whole pixels.
  chart.DrawTo(painter, QRect(static_cast<int>((page.width() - cw) / 2),
                              static_cast<int>((page.height() - ch) / 2), static_cast<int>(cw),
                              static_cast<int>(ch)));
  return EndPrint(painter, "chart", error, &printed);
}

void ChartPrintPreview(TChartDrawable& chart, const QString& title, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setResolution(96);
  // Landscape is where the preview starts; the user can change it in the dialog.
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowTitle(title);
  ExecPrintPreview(
      dialog, [&chart](QPrinter& p, QString* error) { return PaintChartPage(chart, p, error); });
}

bool SaveChartBitmap(QCustomPlot* chart, const QString& fileName, QString* error) {
  // A null chart gives false without touching *error.
  if (!chart) return false;
  TPlotDrawable d(chart);
  return SaveChartBitmap(d, fileName, error);
}

QByteArray ChartSvg(QCustomPlot* chart, int width, int height) {
  // No null check here: TPlotDrawable draws nothing for a null chart, so the SVG comes out empty
  // of content.
  TPlotDrawable d(chart);
  return ChartSvg(d, width, height);
}

void CopyChartToClipboard(QCustomPlot* chart) {
  if (!chart) return;
  TPlotDrawable d(chart);
  CopyChartToClipboard(d);
}

bool PaintChartPage(QCustomPlot* chart, QPrinter& printer, QString* error) {
  if (!chart) return false;
  TPlotDrawable d(chart);
  return PaintChartPage(d, printer, error);
}

void ChartPrintPreview(QCustomPlot* chart, const QString& title, QWidget* parent) {
  if (!chart) return;
  TPlotDrawable d(chart);
  ChartPrintPreview(d, title, parent);
}

}  // namespace platform
