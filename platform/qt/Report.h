#pragma once
// Report forms: a report is a layout description (items placed in
// millimetres from the page's top left corner) that one renderer draws on the
// printer, into a PDF file and into the preview alike. A form fills a
// TReportLayout with items and hands it to PrintReport, SaveReportPdf or
// PreviewReport; it writes no paint code of its own.
//
// Every device is driven at 96 dots per inch, so that font heights given in
// pixels and the point fonts of the charts keep the size they have on the
// screen; on a PDF engine (printer, file, preview) the coordinates stay
// fractional, so nothing is lost by the coarse unit.
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/qt/ChartExport.h"

class QCustomPlot;
class QCPPainter;
class QPrinter;
class QWidget;

namespace platform {

enum class ReportPaperSize { A4, Letter };

// The paper of the report setting: 0 is A4, any other value Letter.
inline ReportPaperSize PaperFromSetting(int reportPaper) {
  return reportPaper == 0 ? ReportPaperSize::A4 : ReportPaperSize::Letter;
}

// A font as the report forms name it: a family (Windows names are mapped to
// metric-compatible stand-ins), a height in pixels at 96 dpi, and a style.
struct ReportFont {
  QString family = "Arial";
  int heightPx = 13;
  bool bold = false;
  bool italic = false;
  bool underline = false;

  ReportFont Bold() const {
    ReportFont f = *this;
    f.bold = true;
    return f;
  }
  ReportFont Italic() const {
    ReportFont f = *this;
    f.italic = true;
    return f;
  }
  ReportFont Height(int px) const {
    ReportFont f = *this;
    f.heightPx = px;
    return f;
  }
};

// The installed family that stands in for `family` ("Arial" -> "Liberation
// Sans", "Times New Roman" -> "Liberation Serif", "Courier New" ->
// "Liberation Mono", "News Gothic MT" -> "Liberation Sans"); other names are
// kept.
QString ReportFontFamily(const QString& family);
QFont ReportQFont(const ReportFont& font);

inline constexpr double MmPerInch = 25.4;
inline constexpr double ReportDpi = 96.0;
inline double MmToPx(double mm) { return mm * ReportDpi / MmPerInch; }

enum class ReportItemKind { Text, Memo, Line, Frame, Chart };

// One placed item. Text is one line clipped to its box; a box of width 0
// grows from its left edge (or, right-aligned, from its right edge, which is
// then rect.left()). Memo wraps words inside its box. Line runs from the top
// left to the bottom right of rect (a horizontal line has height 0). Frame is
// a rectangle outline. Chart draws the chart's current state as vectors: a
// QCustomPlot chart, or any chart drawable (the 3-D charts).
struct ReportItem {
  ReportItemKind kind = ReportItemKind::Text;
  QString name;  // the form's component name, so a filler can set it later
  int page = 0;  // 0-based; -1 on every page
  QRectF mm;
  QString text;
  ReportFont font;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
  QColor color = Qt::black;
  double penWidthPx = 1;  // lines and frames
  QPointer<QCustomPlot> chart;
  // A chart of our own drawing; `drawableOwner`, when given, is the object
  // whose end ends the drawable too (the item then draws nothing).
  TChartDrawable* drawable = nullptr;
  QPointer<QObject> drawableOwner;
  bool ownedDrawable = false;
};

struct ReportColumn {
  QString title;
  double widthMm = 20;
  Qt::Alignment alignment = Qt::AlignLeft;
};

// A table that runs over as many pages as its rows need: it starts at
// topMm on its first page and continues at continueTopMm on the following
// pages, repeating the column titles, until all rows are placed above the
// layout's body bottom.
struct ReportTable {
  QString name;
  int page = 0;
  double leftMm = 20;
  double topMm = 50;
  double continueTopMm = 45;
  std::vector<ReportColumn> columns;
  std::vector<QStringList> rows;
  ReportFont font;
  ReportFont titleFont = ReportFont{}.Bold();
  double rowHeightMm = 5;
  int titleLines = 1;  // the title row is this many rows high ("\n" between lines)
  bool ruled = true;   // a line under the titles and around the table
};

class TReportLayout {
 public:
  explicit TReportLayout(ReportPaperSize paper = ReportPaperSize::A4, QString caption = {});

  ReportPaperSize Paper() const { return paper_; }
  // Page size in millimetres: 210 x 297 (A4) or 215.9 x 279.4 (Letter).
  QSizeF PageMm() const;
  QString Caption() const { return caption_; }

  // Margins of the page set-up, in millimetres.
  double TopMarginMm = 18.0;
  double BottomMarginMm = 15.0;
  double LeftMarginMm = 20.0;
  double RightMarginMm = 21.5;
  // Flowing content stops here (the footer sits below); defaults to the page
  // height less the bottom margin.
  double BodyBottomMm = 0;
  int PreviewZoomPercent = 100;

  ReportItem& Add(ReportItem item);
  ReportItem& Text(const QString& name, double x, double y, const QString& text,
                   const ReportFont& font = {}, Qt::Alignment alignment = Qt::AlignLeft,
                   double width = 0, double height = 0, int page = 0);
  ReportItem& Memo(const QString& name, const QRectF& mm, const QString& text,
                   const ReportFont& font = {}, int page = 0);
  ReportItem& Line(const QString& name, double x1, double y1, double x2, double y2,
                   double penWidthPx = 1, int page = 0);
  ReportItem& Frame(const QString& name, const QRectF& mm, double penWidthPx = 1, int page = 0);
  ReportItem& Chart(const QString& name, const QRectF& mm, QCustomPlot* chart, int page = 0);
  // `owner`: the QObject the drawable lives and dies with (for a widget that
  // is a drawable, the widget itself); may be null when it outlives the report.
  ReportItem& Chart(const QString& name, const QRectF& mm, TChartDrawable* drawable, QObject* owner,
                    int page = 0);
  ReportTable& Table(ReportTable table);

  // The first item of that name, or null.
  ReportItem* Find(const QString& name);
  const ReportItem* Find(const QString& name) const;
  // Sets the text of the named item; false when there is none.
  bool SetText(const QString& name, const QString& text);

  const std::vector<ReportItem>& Items() const { return items_; }
  const std::vector<ReportTable>& Tables() const { return tables_; }

  // Pages the report needs: the highest page an item names, and the pages its
  // tables run over. Never less than one (an empty report still prints).
  int PageCount() const;
  // Draws page `page` (0-based) with the page's top left corner at the
  // painter's origin, in pixels at `ReportDpi` (the painter is scaled when its
  // device runs at another resolution).
  void PaintPage(QCPPainter& painter, int page) const;
  // The rows of `table` on `page` as [first, last) indexes.
  std::pair<int, int> TableRowsOnPage(const ReportTable& table, int page) const;

 private:
  double BodyBottom() const;
  int TableLastPage(const ReportTable& table) const;
  void PaintTable(QCPPainter& painter, const ReportTable& table, int page) const;

  ReportPaperSize paper_;
  QString caption_;
  std::vector<ReportItem> items_;
  std::vector<ReportTable> tables_;
};

// The header and footer every report form carries.
struct ReportHeader {
  QCustomPlot* logoChart = nullptr;  // QRChart3 (not owned); a plain frame when absent
  QString programLine;               // QRprogram
  QString logoWord;                  // QRLogo
  QString title;                     // QRLabel1
  QString fileTitle;                 // QRLabel2
  QString printedAt;                 // QRSysData1
  // A one-line warning about the data the report rests on, printed in red
  // between the band and the title; none when empty.
  QString warning;
};
// Places the header (logo chart, program line, maker word, title, data file)
// and the footer (line and date of printing) on every page, and ends the
// flowing body above the footer line.
void AddReportHeaderFooter(TReportLayout& layout, const ReportHeader& header);
// Top of the footer line: 273.8 mm on A4, 256 mm on Letter.
double FooterLineMm(ReportPaperSize paper);

// Draws every page of `layout` on a printer (the printer's resolution, page
// size and margins are set by the layout). False when the printer cannot
// start; *error then holds the reason.
bool PrintReport(const TReportLayout& layout, QPrinter& printer, QString* error = nullptr);
// Writes the report to a PDF file, whole or not at all.
bool SaveReportPdf(const TReportLayout& layout, const QString& fileName, QString* error = nullptr);
// The report's preview, modal; shows every page at the layout's zoom and
// offers printing. A print that cannot be made is said as the print
// command says it.
void PreviewReport(const TReportLayout& layout, QWidget* parent = nullptr);
// The report's print command: the print dialog, then every page to the chosen
// printer. False when cancelled or failed.
bool PrintReportWithDialog(const TReportLayout& layout, QWidget* parent = nullptr);

}  // namespace platform
