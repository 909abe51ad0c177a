#pragma once
// A chart as a bitmap file, on the clipboard (image and SVG) and on paper
// (the "print slide": the chart alone, scaled to the page).
#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class QCustomPlot;
class QPaintDevice;
class QPainter;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace platform {

class TPrintedFile;

// Anything the chart commands can draw: a QCustomPlot chart or one of our own
// painters (the 3-D charts). It draws into any rectangle of any painter, so
// the screen, an image, the printer and a PDF take the same drawing. The
// painter handed over is always a QCPPainter.
class TChartDrawable {
 public:
  virtual ~TChartDrawable() = default;
  virtual QSize DrawSize() const = 0;  // the shown size in pixels
  virtual void DrawTo(QPainter& painter, const QRect& rect) = 0;
};

// The drawable of a QCustomPlot chart (not owned).
class TPlotDrawable : public TChartDrawable {
 public:
  explicit TPlotDrawable(QCustomPlot* chart) : chart_(chart) {}
  QSize DrawSize() const override;
  void DrawTo(QPainter& painter, const QRect& rect) override;

 private:
  QCustomPlot* chart_;
};

// ---- Printing, shared by the reports and the charts ----
// A print to a PDF file that fails (`printed`: TPrintedFile) says which file
// and the system's reason, as a failed save does, and that a file printed
// over is as it was; a print to a device says that `what` ("report",
// "chart") could not be started or finished on it.
//
// Begins `painter` on `device`, the printer of `printed` when given. Where
// the print cannot start (a printer that cannot begin, a PDF file that this
// user cannot write or replace), false with *error.
bool BeginPrint(QPainter& painter, QPaintDevice& device, const QString& what, QString* error,
                TPrintedFile* printed = nullptr);
// Starts the next page with `newPage`. Where the device refuses it, or the
// PDF file can no longer be written whole, the print is given up: false with
// *error, the painter ended and nothing of the file kept.
bool NextPrintPage(QPainter& painter, const std::function<bool()>& newPage, const QString& what,
                   QString* error, TPrintedFile* printed = nullptr);
// Ends `painter`'s print of `what`: false where the device could not finish
// it (a PDF file that could not be written whole: a full disk, say), with
// *error.
bool EndPrint(QPainter& painter, const QString& what, QString* error,
              TPrintedFile* printed = nullptr);
// A print that could not be made, said as every print command says it.
void SayNotPrinted(const QString& error);
// Runs a print preview whose pages, and the print its Print command makes,
// are drawn by `print` (false with the reason when it cannot). A print that
// could not be made is said once the preview has closed, which Qt does as if
// it had printed.
void ExecPrintPreview(QPrintPreviewDialog& dialog,
                      const std::function<bool(QPrinter&, QString*)>& print);

// Writes `bytes` to `fileName` the way every writer of the programs does
// (platform/AtomicFile: whole or not at all, through a symbolic link, a
// read-only file refused); false with a message naming the file.
bool WriteBytesAtomically(const QString& fileName, const QByteArray& bytes, QString* error);

bool SaveChartBitmap(TChartDrawable& chart, const QString& fileName, QString* error = nullptr);
QByteArray ChartSvg(TChartDrawable& chart, int width, int height);
void CopyChartToClipboard(TChartDrawable& chart);
bool PaintChartPage(TChartDrawable& chart, QPrinter& printer, QString* error = nullptr);
void ChartPrintPreview(TChartDrawable& chart, const QString& title, QWidget* parent = nullptr);

// Saves the chart at its shown size as a BMP file, whole or not at all.
bool SaveChartBitmap(QCustomPlot* chart, const QString& fileName, QString* error = nullptr);
// The chart as an SVG document of width x height pixels.
QByteArray ChartSvg(QCustomPlot* chart, int width, int height);
// Puts the chart on the clipboard as an image and as SVG, at its shown size.
void CopyChartToClipboard(QCustomPlot* chart);
// Draws the chart on the printer's page, as large as the margins allow with
// its proportions kept. False when the printer cannot start; *error then
// holds the reason.
bool PaintChartPage(QCustomPlot* chart, QPrinter& printer, QString* error = nullptr);
// The chart previewer: a modal print preview of the chart with `title`,
// offering page set-up, orientation and printing.
void ChartPrintPreview(QCustomPlot* chart, const QString& title, QWidget* parent = nullptr);

}  // namespace platform
