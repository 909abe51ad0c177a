/*
 * Lays out report pages in millimetres and paints them to printers, PDF files and print preview. A
 * TReportLayout holds items (text, memo, line, frame and chart), each tied to one page or to -1
 * for every page, and tables whose rows flow on across pages. The rows that fit on a page depend
 * on BodyBottom(), so AddReportHeaderFooter, which sets BodyBottomMm, must run before pages are
 * counted or painted. PaintAll counts the pages and calls PaintPage for each one. PaintPage turns
 * millimetres into pixels at ReportDpi and scales to the device's own DPI.
 */
#include "platform/qt/Report.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/qt/QtMadeFiles.h"

namespace platform {

// Compares the trimmed, lower-cased name, so "  ARIAL " maps like "arial"; any unknown name is
// returned unchanged, spacing and case included.
QString ReportFontFamily(const QString& family) {
  const QString f = family.trimmed().toLower();
  if (f == "arial" || f == "helvetica" || f == "news gothic mt" || f == "ms sans serif" ||
      f == "tahoma" || f == "verdana")
    return "Liberation Sans";
  if (f == "times new roman" || f == "times") return "Liberation Serif";
  if (f == "courier new" || f == "courier") return "Liberation Mono";
  return family;
}

QFont ReportQFont(const ReportFont& font) {
  QFont f(ReportFontFamily(font.family));
  // Clamped to 1 px, because QFont ignores a pixel size of zero or less.
  f.setPixelSize(std::max(1, font.heightPx));
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  // Glyph positions must not snap to the coarse device grid.
  f.setHintingPreference(QFont::PreferNoHinting);
  // Outline glyphs scale with the painter's transform, which PaintPage sets when the device DPI
  // differs from ReportDpi.
  f.setStyleStrategy(QFont::ForceOutline);
  return f;
}

TReportLayout::TReportLayout(ReportPaperSize paper, QString caption)
    : paper_(paper), caption_(std::move(caption)) {}

QSizeF TReportLayout::PageMm() const {
  // Portrait A4 in millimetres, otherwise US Letter (8.5 by 11 inches).
  return paper_ == ReportPaperSize::A4 ? QSizeF(210.0, 297.0) : QSizeF(215.9, 279.4);
}

ReportItem& TReportLayout::Add(ReportItem item) {
  items_.push_back(std::move(item));
  // The returned reference lets a caller adjust the item after adding it, as AddReportHeaderFooter
  // does with the warning's colour.
  return items_.back();
}

ReportItem& TReportLayout::Text(const QString& name, double x, double y, const QString& text,
                                const ReportFont& font, Qt::Alignment alignment, double width,
                                double height, int page) {
  ReportItem item;
  item.kind = ReportItemKind::Text;
  item.name = name;
  item.page = page;
  // A width or height of 0 leaves the size to PaintText: the label grows across the page, and its
  // height comes from the font.
  item.mm = QRectF(x, y, width, height);
  item.text = text;
  item.font = font;
  item.alignment = alignment;
  return Add(std::move(item));
}

ReportItem& TReportLayout::Memo(const QString& name, const QRectF& mm, const QString& text,
                                const ReportFont& font, int page) {
  ReportItem item;
  item.kind = ReportItemKind::Memo;
  item.name = name;
  item.page = page;
  item.mm = mm;
  item.text = text;
  item.font = font;
  return Add(std::move(item));
}

ReportItem& TReportLayout::Line(const QString& name, double x1, double y1, double x2, double y2,
                                double penWidthPx, int page) {
  ReportItem item;
  item.kind = ReportItemKind::Line;
  item.name = name;
  item.page = page;
  // The rectangle is built from the two points without normalising, so PaintPage draws from (x1,
  // y1) to (x2, y2) even when x2 < x1.
  item.mm = QRectF(QPointF(x1, y1), QPointF(x2, y2));
  item.penWidthPx = penWidthPx;
  return Add(std::move(item));
}

ReportItem& TReportLayout::Frame(const QString& name, const QRectF& mm, double penWidthPx,
                                 int page) {
  ReportItem item;
  item.kind = ReportItemKind::Frame;
  item.name = name;
  item.page = page;
  item.mm = mm;
  item.penWidthPx = penWidthPx;
  return Add(std::move(item));
}

ReportItem& TReportLayout::Chart(const QString& name, const QRectF& mm, QCustomPlot* chart,
                                 int page) {
  // Reuses the drawable overload with no drawable or owner, then sets the chart; PaintChart uses a
  // set chart before any drawable.
  ReportItem& item = Chart(name, mm, nullptr, nullptr, page);
  item.chart = chart;
  return item;
}

ReportItem& TReportLayout::Chart(const QString& name, const QRectF& mm, TChartDrawable* drawable,
                                 QObject* owner, int page) {
  ReportItem item;
  item.kind = ReportItemKind::Chart;
  item.name = name;
  item.page = page;
  item.mm = mm;
  item.drawable = drawable;
  item.drawableOwner = owner;
  // An item with an owner is painted only while that owner is alive; an item without one is
  // painted every time.
  item.ownedDrawable = owner != nullptr;
  return Add(std::move(item));
}

ReportTable& TReportLayout::Table(ReportTable table) {
  tables_.push_back(std::move(table));
  return tables_.back();
}

ReportItem* TReportLayout::Find(const QString& name) {
  for (auto& item : items_)
    if (item.name == name) return &item;
  return nullptr;
}

const ReportItem* TReportLayout::Find(const QString& name) const {
  for (const auto& item : items_)
    if (item.name == name) return &item;
  return nullptr;
}

bool TReportLayout::SetText(const QString& name, const QString& text) {
  ReportItem* item = Find(name);
  if (!item) return false;
  item->text = text;
  return true;
}

double TReportLayout::BodyBottom() const {
  // A positive BodyBottomMm, set by AddReportHeaderFooter to lie above the footer line, takes
  // precedence over the bottom margin.
  return BodyBottomMm > 0 ? BodyBottomMm : PageMm().height() - BottomMarginMm;
}

namespace {

// Rows that fit between `top` and `bottom` under the column titles; at least
// one, so that a table always advances.
double TitleHeight(const ReportTable& table) {
  // At least one title line, so the column titles always take a row's height.
  return std::max(1, table.titleLines) * table.rowHeightMm;
}

int RowsBetween(const ReportTable& table, double top, double bottom) {
  const double room = bottom - top - TitleHeight(table);
  // The small epsilon keeps an exact fit from being lost to rounding: 225 mm of room at 4.5 mm
  // rows must give 50 rows, not 49.
  return std::max(1, static_cast<int>(std::floor(room / table.rowHeightMm + 1e-9)));
}

}  // namespace

std::pair<int, int> TReportLayout::TableRowsOnPage(const ReportTable& table, int page) const {
  const int rows = static_cast<int>(table.rows.size());
  // k counts pages from the table's first page; a page before it gets no rows.
  const int k = page - table.page;
  if (k < 0) return {0, 0};
  const int first = RowsBetween(table, table.topMm, BodyBottom());
  const int next = RowsBetween(table, table.continueTopMm, BodyBottom());
  // Computed in long so that k times next cannot overflow for a large page number.
  const long begin = k == 0 ? 0 : first + static_cast<long>(k - 1) * next;
  const long end = begin + (k == 0 ? first : next);
  // Both ends are clamped to the row count. With first = 40, next = 50 and 100 rows, pages +0, +1
  // and +2 get [0,40), [40,90) and [90,100); later pages get [100,100).
  return {static_cast<int>(std::min<long>(begin, rows)),
          static_cast<int>(std::min<long>(end, rows))};
}

int TReportLayout::TableLastPage(const ReportTable& table) const {
  const int rows = static_cast<int>(table.rows.size());
  const int first = RowsBetween(table, table.topMm, BodyBottom());
  if (rows <= first) return table.page;
  const int next = RowsBetween(table, table.continueTopMm, BodyBottom());
  // Rounds the rows left after the first page up to whole pages: 100 rows, first 40, next 50 gives
  // table.page + 1 + 59/50 = table.page + 2.
  return table.page + 1 + (rows - first - 1) / next;
}

int TReportLayout::PageCount() const {
  int last = 0;
  // Items on every page (-1) add no page, and PageCount is at least 1 even for an empty layout.
  for (const auto& item : items_) last = std::max(last, item.page);
  for (const auto& table : tables_) last = std::max(last, TableLastPage(table));
  return last + 1;
}

namespace {

QRectF PxRect(const QRectF& mm) {
  return QRectF(MmToPx(mm.left()), MmToPx(mm.top()), MmToPx(mm.width()), MmToPx(mm.height()));
}

void PaintText(QPainter& painter, const ReportItem& item, const QSizeF& pageMm) {
  const QFont font = ReportQFont(item.font);
  painter.setFont(font);
  painter.setPen(item.color);
  const QFontMetricsF metrics(font);
  QRectF mm = item.mm;
  // With no height given, the font's line height in pixels is converted to millimetres at
  // ReportDpi.
  const double heightMm = mm.height() > 0 ? mm.height() : metrics.height() * MmPerInch / ReportDpi;
  if (mm.width() <= 0) {
    // A growing label: anchored at its left edge, or at its right edge when
    // right-aligned.
    if (item.alignment & Qt::AlignRight)
      mm = QRectF(0, mm.top(), mm.left(), heightMm);
    else
      mm = QRectF(mm.left(), mm.top(), pageMm.width() - mm.left(), heightMm);
  } else {
    mm.setHeight(heightMm);
  }
  Qt::Alignment alignment = item.alignment;
  // Without a vertical flag the text is aligned to the top of its box.
  if (!(alignment & Qt::AlignVertical_Mask)) alignment |= Qt::AlignTop;
  // Single line, never wrapped; memos are the wrapping kind.
  painter.drawText(PxRect(mm), static_cast<int>(alignment) | Qt::TextSingleLine, item.text);
}

void PaintMemo(QPainter& painter, const ReportItem& item) {
  painter.setFont(ReportQFont(item.font));
  painter.setPen(item.color);
  painter.save();
  // Wrapped text that runs past the memo's rectangle is clipped rather than spilling over later
  // items.
  painter.setClipRect(PxRect(item.mm));
  painter.drawText(PxRect(item.mm), static_cast<int>(item.alignment) | Qt::TextWordWrap, item.text);
  painter.restore();
}

void PaintChart(QCPPainter& painter, const ReportItem& item) {
  // A QCustomPlot chart goes through its drawable, which also gives the
  // screen its own layout back at the next replot.
  std::optional<TPlotDrawable> plot;
  TChartDrawable* drawable = nullptr;
  if (item.chart) {
    plot.emplace(item.chart);
    drawable = &*plot;
  } else if (item.drawable && !(item.ownedDrawable && item.drawableOwner.isNull())) {
    drawable = item.drawable;
  }
  if (!drawable) return;
  const QRectF r = PxRect(item.mm);
  painter.save();
  // The drawable paints from its own origin into a rectangle rounded to whole pixels, clipped to
  // the item's area.
  painter.translate(r.topLeft());
  painter.setClipRect(QRectF(0, 0, r.width(), r.height()));
  // QCustomPlot's export modes: vectorised output with no cached pixmaps, so the chart reaches a
  // printer or PDF as drawing.
  painter.setMode(QCPPainter::pmVectorized);
  painter.setMode(QCPPainter::pmNoCaching);
  drawable->DrawTo(painter, QRect(0, 0, static_cast<int>(std::lround(r.width())),
                                  static_cast<int>(std::lround(r.height()))));
  painter.restore();
  // The modes are switched off again after restore, so items painted later on the page do not keep
  // them.
  painter.setMode(QCPPainter::pmVectorized, false);
  painter.setMode(QCPPainter::pmNoCaching, false);
}

}  // namespace

void TReportLayout::PaintTable(QCPPainter& painter, const ReportTable& table, int page) const {
  const auto [begin, end] = TableRowsOnPage(table, page);
  // A page with no rows of the table is skipped, except the first page of an empty table, which
  // still gets its titles and frame.
  if (begin >= end && !(page == table.page && table.rows.empty())) return;
  // Only the table's first page starts at topMm; every continuation page starts at continueTopMm.
  const double top = page == table.page ? table.topMm : table.continueTopMm;
  double widthMm = 0;
  for (const auto& c : table.columns) widthMm += c.widthMm;
  const double padMm = 1.0;

  painter.setPen(Qt::black);
  painter.setFont(ReportQFont(table.titleFont));
  double x = table.leftMm;
  for (const auto& c : table.columns) {
    // Each cell is padded 1 mm on both sides, and titles are centred vertically over TitleHeight.
    const QRectF cell(x + padMm, top, c.widthMm - 2 * padMm, TitleHeight(table));
    painter.drawText(PxRect(cell), static_cast<int>(c.alignment | Qt::AlignVCenter), c.title);
    x += c.widthMm;
  }
  painter.setFont(ReportQFont(table.font));
  double y = top + TitleHeight(table);
  for (int r = begin; r < end; ++r) {
    x = table.leftMm;
    const QStringList& row = table.rows[static_cast<std::size_t>(r)];
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      const auto& column = table.columns[c];
      const QRectF cell(x + padMm, y, column.widthMm - 2 * padMm, table.rowHeightMm);
      // A row with fewer fields than columns leaves the remaining cells blank, and fields beyond
      // the last column are not drawn.
      if (static_cast<int>(c) < row.size())
        painter.drawText(PxRect(cell), static_cast<int>(column.alignment | Qt::AlignVCenter),
                         row[static_cast<int>(c)]);
      x += column.widthMm;
    }
    y += table.rowHeightMm;
  }
  if (table.ruled) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // The frame encloses the titles and only this page's rows, since y has advanced past them,
    // with a rule under the titles.
    painter.drawRect(PxRect(QRectF(table.leftMm, top, widthMm, y - top)));
    const double line = MmToPx(top + TitleHeight(table));
    painter.drawLine(QPointF(MmToPx(table.leftMm), line),
                     QPointF(MmToPx(table.leftMm + widthMm), line));
  }
}

void TReportLayout::PaintPage(QCPPainter& painter, int page) const {
  painter.save();
  const QPaintDevice* device = painter.device();
  // Coordinates are pixels at ReportDpi; a device at twice that DPI gets s = 2.
  if (device && device->logicalDpiX() != static_cast<int>(ReportDpi)) {
    const double s = device->logicalDpiX() / ReportDpi;
    painter.scale(s, s);
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  const QSizeF pageMm = PageMm();
  for (const auto& item : items_) {
    // Items on page -1 repeat on every page.
    if (item.page != page && item.page != -1) continue;
    switch (item.kind) {
      case ReportItemKind::Text:
        PaintText(painter, item, pageMm);
        break;
      case ReportItemKind::Memo:
        PaintMemo(painter, item);
        break;
      case ReportItemKind::Line:
        painter.setPen(QPen(item.color, item.penWidthPx, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(MmToPx(item.mm.left()), MmToPx(item.mm.top())),
                         QPointF(MmToPx(item.mm.right()), MmToPx(item.mm.bottom())));
        break;
      case ReportItemKind::Frame:
        painter.setPen(QPen(item.color, item.penWidthPx));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(PxRect(item.mm));
        break;
      case ReportItemKind::Chart:
        PaintChart(painter, item);
        break;
    }
  }
  // Tables are painted after the items, so they lie over them.
  for (const auto& table : tables_) PaintTable(painter, table, page);
  painter.restore();
}

// The y position of the footer line in millimetres, chosen by paper size.
double FooterLineMm(ReportPaperSize paper) { return paper == ReportPaperSize::A4 ? 273.8 : 256.0; }

void AddReportHeaderFooter(TReportLayout& layout, const ReportHeader& header) {
  const ReportFont arial{"Arial", 13};
  const ReportFont gothic{"News Gothic MT", 19};
  const ReportFont logoFont = ReportFont{"Times New Roman", 31}.Bold();
  const QRectF band(21.2, 18.5, 169.7, 12.6);
  // The chart fills the gap between the end of the program line (plus 3 mm) and the start of the
  // logo word, which is centred in its 43.7 mm box at x = 143.1 (minus 1 mm). A gap under 10 mm
  // gets no chart.
  if (header.logoChart) {
    // The logo trace stands between the program line and the maker word:
    // drawn across the band it would strike both texts through.
    auto widthMm = [](const ReportFont& font, const QString& text) {
      return QFontMetricsF(ReportQFont(font)).horizontalAdvance(text) * MmPerInch / ReportDpi;
    };
    const double left = 28.8 + widthMm(arial.Bold(), header.programLine) + 3.0;
    const double right = 143.1 + (43.7 - widthMm(logoFont, header.logoWord)) / 2 - 1.0;
    if (right - left >= 10.0)
      layout.Chart("QRChart3", QRectF(left, band.top(), right - left, band.height()),
                   header.logoChart, -1);
  } else {
    // Without a logo chart, a plain frame marks the band.
    layout.Frame("QRChart3", band, 1, -1);
  }
  layout.Text("QRprogram", 28.8, 23.5, header.programLine, arial.Bold(), Qt::AlignLeft, 0, 0, -1);
  layout.Text("QRLogo", 143.1, 19.6, header.logoWord, logoFont, Qt::AlignHCenter | Qt::AlignVCenter,
              43.7, 10.1, -1);
  ReportFont titleFont = gothic.Bold();
  titleFont.underline = true;
  layout.Text("QRLabel1", 22.0, 35.0, header.title, titleFont, Qt::AlignLeft, 0, 0, -1);
  layout.Text("QRLabel2", 191.5, 35.0, header.fileTitle, gothic, Qt::AlignRight, 0, 0, -1);
  if (!header.warning.isEmpty())
    layout
        .Text("QRWarning", 22.0, 31.4, header.warning, ReportFont{"Arial", 10}.Bold(),
              Qt::AlignLeft, 169.5, 3.4, -1)
        .color = QColor(0xa0, 0, 0);
  const double footer = FooterLineMm(layout.Paper());
  layout.Line("QRShape1", 21.7, footer, 21.7 + 169.6, footer, 4, -1);
  layout.Text("QRSysData1", 192.0, footer + 1.5, header.printedAt, ReportFont{"Arial", 9},
              Qt::AlignRight, 0, 0, -1);
  // Table rows stop 2 mm above the footer line, because BodyBottom() reads this value.
  layout.BodyBottomMm = footer - 2.0;
}

namespace {

QPageLayout PageLayoutOf(const TReportLayout& layout) {
  const QPageSize size(layout.Paper() == ReportPaperSize::A4 ? QPageSize::A4 : QPageSize::Letter);
  // Zero margins, so the layout's millimetres are measured from the paper's corner.
  return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Pages go one after the other; `newPage` starts the next.
template <class NewPage>
bool PaintAll(const TReportLayout& layout, QPaintDevice& device, NewPage newPage, QString* error,
              TPrintedFile* printed = nullptr) {
  QCPPainter painter;
  // Whatever BeginPrint, NextPrintPage or EndPrint reports as failure ends the run with false.
  if (!BeginPrint(painter, device, "report", error, printed)) return false;
  const int pages = layout.PageCount();
  for (int p = 0; p < pages; ++p) {
    // newPage is called before every page but the first, and its failure stops painting.
    if (p > 0 && !NextPrintPage(painter, newPage, "report", error, printed)) return false;
    layout.PaintPage(painter, p);
  }
  return EndPrint(painter, "report", error, printed);
}

void PreparePrinter(const TReportLayout& layout, QPrinter& printer) {
  // With the printer at ReportDpi, PaintPage's scaling check finds the DPI equal once the printer
  // takes that resolution.
  printer.setResolution(static_cast<int>(ReportDpi));
  // Full page: the origin is the paper's corner, not the corner of the printable area.
  printer.setFullPage(true);
  printer.setPageLayout(PageLayoutOf(layout));
  if (!layout.Caption().isEmpty()) printer.setDocName(layout.Caption());
}

}  // namespace

bool PrintReport(const TReportLayout& layout, QPrinter& printer, QString* error) {
  PreparePrinter(layout, printer);
  TPrintedFile printed(printer);
  return PaintAll(
      layout, printer, [&] { return printer.newPage(); }, error, &printed);
}

bool SaveReportPdf(const TReportLayout& layout, const QString& fileName, QString* error) {
  // Drawn in memory, then written like every other file of the programs.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(static_cast<int>(ReportDpi));
    writer.setPageLayout(PageLayoutOf(layout));
    writer.setTitle(layout.Caption());
    writer.setCreator("Belvaro");
    if (!PaintAll(
            layout, writer, [&] { return writer.newPage(); }, error))
      return false;
  }
  // The file is written only after every page has been painted without error.
  return WriteBytesAtomically(fileName, bytes, error);
}

void PreviewReport(const TReportLayout& layout, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  PreparePrinter(layout, printer);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowTitle(layout.Caption().isEmpty() ? QString("Print Preview") : layout.Caption());
  // The zoom is set on the preview widget inside the dialog; if none is found, the dialog's own
  // zoom stays.
  if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) {
    view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    view->setZoomFactor(layout.PreviewZoomPercent / 100.0);
  }
  // Each time the preview asks for pages, the layout is painted through PrintReport.
  ExecPrintPreview(dialog,
                   [&](QPrinter& p, QString* error) { return PrintReport(layout, p, error); });
}

bool PrintReportWithDialog(const TReportLayout& layout, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  PreparePrinter(layout, printer);
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle("Print");
  // Cancelling the dialog returns false without printing or showing any message.
  if (dialog.exec() != QDialog::Accepted) return false;
  QString error;
  if (PrintReport(layout, printer, &error)) return true;
  // A failed print is reported through SayNotPrinted with the error text, and false is returned.
  SayNotPrinted(error);
  return false;
}

}  // namespace platform
