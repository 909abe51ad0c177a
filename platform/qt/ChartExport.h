#pragma once
// A chart as a bitmap file, on the clipboard (image and SVG) and on paper
// (the "print slide": the chart alone, scaled to the page).
#include <QByteArray>
#include <QString>

class QCustomPlot;
class QPrinter;
class QWidget;

namespace platform {

// Saves the chart at its shown size as a BMP file, whole or not at all.
bool SaveChartBitmap(QCustomPlot* chart, const QString& fileName, QString* error = nullptr);
// The chart as an SVG document of width x height pixels.
QByteArray ChartSvg(QCustomPlot* chart, int width, int height);
// Puts the chart on the clipboard as an image and as SVG, at its shown size.
void CopyChartToClipboard(QCustomPlot* chart);
// Draws the chart on the printer's page, as large as the margins allow with
// its proportions kept.
void PaintChartPage(QCustomPlot* chart, QPrinter& printer);
// The chart previewer: a modal print preview of the chart with `title`,
// offering page set-up, orientation and printing.
void ChartPrintPreview(QCustomPlot* chart, const QString& title, QWidget* parent = nullptr);

}  // namespace platform
