// Report pages rendered to PDF and read back with the poppler tools.
#include <qcustomplot.h>
#include <unistd.h>

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Prompt.h"
#include "platform/WithoutPermissionOverride.h"
#include "platform/qt/FileDialogDriver.h"
#include "platform/qt/QtMadeFiles.h"
#include "platform/qt/Report.h"
#include "support/FileSizeLimit.h"
#include "support/InjectedRenameFailure.h"

using namespace platform;

namespace {

// Runs a poppler tool with an argument list; its standard output.
QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfText(const QString& pdf) { return RunTool("pdftotext", {"-layout", pdf, "-"}); }

// "Page size: 595.276 x 841.89 pts (A4)" -> the two numbers.
QSizeF PdfPageSize(const QString& pdf) {
  const QString info = RunTool("pdfinfo", {pdf});
  const QRegularExpression re("Page size:\\s+([0-9.]+) x ([0-9.]+) pts");
  const auto m = re.match(info);
  if (!m.hasMatch()) return {};
  return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

int PdfPages(const QString& pdf) {
  const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(RunTool("pdfinfo", {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A minute's polls for each dialog: a slow start under the sanitizers.
constexpr int kMinute = 6000;

// Once the print dialog is up: "Print to File (PDF)" into `pdf`, then Print.
// What a box the dialog shows says goes into `asked`: a question whether to
// print over the file is answered Yes, anything else ends the dialog.
void PrintToPdfInDialog(const QString& pdf, QString* asked) {
  test::WhenModalUp<QPrintDialog>(
      [=](QPrintDialog& dialog) {
        test::WhenModalUp<QMessageBox>(
            [=, &dialog](QMessageBox& box) {
              *asked += box.text();
              if (auto* yes = box.button(QMessageBox::Yes)) return yes->click();
              box.reject();
              QTimer::singleShot(0, [&dialog] { dialog.reject(); });
            },
            100);
        auto* printers = dialog.findChild<QComboBox*>("printers");
        auto* file = dialog.findChild<QLineEdit*>("filename");
        if (!printers || !file) return dialog.reject();
        printers->setCurrentIndex(printers->count() - 1);  // the last row: a file
        file->setText(pdf);
        dialog.accept();
      },
      kMinute);
}

// Once a print preview is up: its Print command, which asks the print dialog
// (PrintToPdfInDialog); `chosen` says that it was there.
void PrintFromPreview(const QString& pdf, QString* asked, bool* chosen) {
  test::WhenModalUp<QPrintPreviewDialog>(
      [=](QPrintPreviewDialog& preview) {
        for (QAction* action : preview.findChildren<QAction*>())
          if (action->text() == "Print") {
            *chosen = true;
            PrintToPdfInDialog(pdf, asked);
            return action->trigger();
          }
        preview.reject();
      },
      kMinute);
}

QByteArray Bytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A chart that counts how often it is drawn.
class TCountedDrawable : public TChartDrawable {
 public:
  int draws = 0;
  QSize DrawSize() const override { return {400, 300}; }
  void DrawTo(QPainter& painter, const QRect& rect) override {
    ++draws;
    painter.drawRect(rect.adjusted(10, 10, -10, -10));
  }
};

// The two prints every print command ends in: a report's, with `drawable`
// on its page, and a chart's.
struct TPrint {
  const char* what;  // as the messages name it
  std::function<bool(QPrinter&, QString*)> print;
};
std::vector<TPrint> Prints(const TReportLayout& layout, TCountedDrawable& drawable) {
  return {{"report", [&](QPrinter& p, QString* e) { return PrintReport(layout, p, e); }},
          {"chart", [&](QPrinter& p, QString* e) { return PaintChartPage(drawable, p, e); }}};
}

// A printer set to print into the PDF file `pdf`, as the print dialog leaves it.
void ToPdf(QPrinter& printer, const QString& pdf) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
}

void WriteEarlier(const QString& file) {
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("earlier");
}

ReportHeader Header() {
  ReportHeader h;
  h.programLine = "Korv - HRV Analysis / Ver. 1.2";
  h.logoWord = "veltrasin";
  h.title = "TACHOGRAM";
  h.fileTitle = "subject-07.RRI";
  h.printedAt = "12.12.2026 14:00";
  return h;
}

}  // namespace

class TestReport : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
      QSKIP("pdftotext (poppler-utils) is not installed");
  }

  void pageSizeFollowsPaper_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<double>("widthPt");
    QTest::addColumn<double>("heightPt");
    QTest::newRow("A4") << 0 << 595.28 << 841.89;
    QTest::newRow("Letter") << 1 << 612.0 << 792.0;
    QTest::newRow("any other value is Letter") << 7 << 612.0 << 792.0;
  }

  void pageSizeFollowsPaper() {
    QFETCH(int, setting);
    QFETCH(double, widthPt);
    QFETCH(double, heightPt);
    QTemporaryDir dir;
    QCustomPlot chart;
    chart.addGraph()->setData({0, 1, 2, 3}, {800, 820, 790, 805});
    chart.xAxis->setLabel("Time (s)");
    chart.rescaleAxes();

    TReportLayout layout(PaperFromSetting(setting), "Time Diagram");
    AddReportHeaderFooter(layout, Header());
    layout.Text("label", 23.8, 47, "Zoomed Data", ReportFont{"Arial", 13}.Italic());
    layout.Chart("QRChart1", QRectF(23.8, 51.9, 165.4, 92.1), &chart);
    layout.Memo("note", QRectF(23.8, 150, 40, 30),
                "A memo wraps its words inside the box it is given here");
    const QString pdf = dir.filePath("r.pdf");
    QString error;
    QVERIFY2(SaveReportPdf(layout, pdf, &error), qPrintable(error));

    const QSizeF size = PdfPageSize(pdf);
    QVERIFY(qAbs(size.width() - widthPt) < 0.5);
    QVERIFY(qAbs(size.height() - heightPt) < 0.5);
    QCOMPARE(PdfPages(pdf), 1);
    const QString text = PdfText(pdf);
    for (const char* s :
         {"Korv - HRV Analysis / Ver. 1.2", "veltrasin", "TACHOGRAM", "subject-07.RRI",
          "12.12.2026 14:00", "Zoomed Data", "Time (s)", "A memo", "inside", "here"})
      QVERIFY2(text.contains(s), s);
    QVERIFY(!text.contains("wraps its words inside the box it is given"));  // on several lines
  }

  // Every row appears exactly once, in order, over as many pages as needed,
  // and the header comes back on each page.
  void longTablePaginatesWithoutLosingRows_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("rows");
    QTest::newRow("A4, 130 rows") << 0 << 130;
    QTest::newRow("Letter, 130 rows") << 1 << 130;
    QTest::newRow("A4, exactly one page") << 0 << -1;
  }

  void longTablePaginatesWithoutLosingRows() {
    QFETCH(int, setting);
    QFETCH(int, rows);
    QTemporaryDir dir;
    TReportLayout layout(PaperFromSetting(setting), "Segments");
    AddReportHeaderFooter(layout, Header());
    ReportTable table;
    table.name = "segments";
    table.topMm = 120;
    table.continueTopMm = 45;
    table.columns = {{"Segment", 30, Qt::AlignLeft}, {"Mean RR", 40, Qt::AlignRight}};
    auto& placed = layout.Table(table);
    if (rows < 0) {  // as many rows as fit the first page
      const auto [b, e] = layout.TableRowsOnPage(placed, 0);
      rows = e - b;
      placed.rows.resize(static_cast<std::size_t>(rows) + 1000);
      rows = layout.TableRowsOnPage(placed, 0).second;
    }
    placed.rows.clear();
    for (int r = 1; r <= rows; ++r)
      placed.rows.push_back({QString("seg%1x").arg(r), QString::number(700 + r)});

    // Ranges are contiguous and cover every row.
    int next = 0;
    for (int p = 0; p < layout.PageCount(); ++p) {
      const auto [b, e] = layout.TableRowsOnPage(placed, p);
      QCOMPARE(b, next);
      QVERIFY(e > b);
      next = e;
    }
    QCOMPARE(next, rows);

    const QString pdf = dir.filePath("t.pdf");
    QVERIFY(SaveReportPdf(layout, pdf));
    QCOMPARE(PdfPages(pdf), layout.PageCount());
    if (rows > 100) QVERIFY(layout.PageCount() >= 2);
    const QString text = PdfText(pdf);
    int from = 0;
    for (int r = 1; r <= rows; ++r) {
      const int at = text.indexOf(QString("seg%1x").arg(r), from);
      QVERIFY2(at >= 0, qPrintable(QString("row %1 lost").arg(r)));
      from = at;
    }
    QCOMPARE(text.count("TACHOGRAM"), layout.PageCount());
    QCOMPARE(text.count("Segment "), layout.PageCount());
  }

  // A chart that was never shown prints the same the first and second time.
  void sameReportTwice() {
    QTemporaryDir dir;
    QCustomPlot chart;
    TReportLayout layout(ReportPaperSize::Letter);
    layout.Chart("c", QRectF(20, 20, 100, 60), &chart);
    layout.Chart("d", QRectF(20, 100, 170, 120), &chart);
    QVERIFY(SaveReportPdf(layout, dir.filePath("1.pdf")));
    QVERIFY(SaveReportPdf(layout, dir.filePath("2.pdf")));
    QCOMPARE(PdfText(dir.filePath("2.pdf")).split('\n'),
             PdfText(dir.filePath("1.pdf")).split('\n'));
  }

  // The printer path draws the same pages as the PDF writer.
  void printerGetsEveryPage() {
    QTemporaryDir dir;
    TReportLayout layout(ReportPaperSize::Letter, "Rows");
    AddReportHeaderFooter(layout, Header());
    ReportTable table;
    table.columns = {{"Row", 40, Qt::AlignLeft}};
    for (int r = 1; r <= 120; ++r) table.rows.push_back({QString("row%1x").arg(r)});
    layout.Table(table);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath("printed.pdf");
    printer.setOutputFileName(pdf);
    QString error;
    QVERIFY2(PrintReport(layout, printer, &error), qPrintable(error));
    QCOMPARE(PdfPages(pdf), layout.PageCount());
    QVERIFY(qAbs(PdfPageSize(pdf).height() - 792.0) < 0.5);
    const QString text = PdfText(pdf);
    QVERIFY(text.contains("row1x"));
    QVERIFY(text.contains("row120x"));
  }

  // The preview shows every page at the report's zoom.
  void previewShowsEveryPage() {
    TReportLayout layout(ReportPaperSize::A4, "Rows");
    layout.PreviewZoomPercent = 80;
    ReportTable table;
    table.columns = {{"Row", 40, Qt::AlignLeft}};
    for (int r = 1; r <= 150; ++r) table.rows.push_back({QString::number(r)});
    layout.Table(table);
    int pages = -1;
    double zoom = 0;
    QString title;
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget()));
      auto* dialog = QApplication::activeModalWidget();
      auto* view = dialog->findChild<QPrintPreviewWidget*>();
      QTRY_VERIFY(view->pageCount() > 0);
      pages = view->pageCount();
      zoom = view->zoomFactor();
      title = dialog->windowTitle();
      if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR")) {
        dialog->resize(1000, 800);
        QTest::qWait(50);
        dialog->grab().save(QString("%1/report-preview.png").arg(shots));
      }
      dialog->close();
    });
    PreviewReport(layout);
    QCOMPARE(pages, layout.PageCount());
    QVERIFY(pages >= 3);
    QCOMPARE(zoom, 0.8);
    QCOMPARE(title, QString("Rows"));
  }

  // A print from a preview, the report's or a chart's, that cannot be made
  // (a PDF file in a folder this user cannot write) is said as the Print
  // command says it once the preview has closed; a print that is made says
  // nothing.
  void previewPrintThatCannotBeMadeIsSaid() {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    TReportLayout layout;
    layout.Text("QRLabel1", 20, 20, "Printed from the preview");
    QCustomPlot chart;
    chart.addGraph()->setData({0, 1, 2}, {1, 3, 2});
    chart.resize(400, 300);
    const struct {
      const char* name;
      std::function<void()> preview;
      QString said;  // {} for the file
    } previews[] = {{"report", [&] { PreviewReport(layout); },
                     "The report could not be printed. Cannot create file {}: Permission denied."},
                    {"chart", [&] { ChartPrintPreview(&chart, "Print Preview"); },
                     "The chart could not be printed. Cannot create file {}: Permission denied."}};
    for (const auto& p : previews) {
      for (const bool writable : {true, false}) {
        const QByteArray name = QByteArray(p.name) + (writable ? " (writable)" : " (0555)");
        QTemporaryDir dir;
        const QString folder = dir.filePath("out"), pdf = folder + "/printed.pdf";
        QVERIFY(QDir().mkdir(folder));
        if (!writable)
          QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                    QFile::ReadGroup | QFile::ExeGroup |
                                                    QFile::ReadOther | QFile::ExeOther));
        ScriptedPrompt prompt;
        ScopedPrompt shown(prompt);
        bool chosen = false;
        QString refused;  // what the print dialog said of the file, if it refused it
        PrintFromPreview(pdf, &refused, &chosen);
        {
          // Root meets the folder's permissions as a member does.
          WithoutPermissionOverride asUser;
          QVERIFY(asUser.Active() || ::geteuid() != 0);
          p.preview();
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(chosen, name);
        QVERIFY2(refused.isEmpty(), qPrintable(name + ": " + refused));
        QVERIFY2(QFileInfo::exists(pdf) == writable, name);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), writable ? 1 : 0);
        if (writable) {
          QVERIFY2(prompt.Messages().empty(), name);
          QCOMPARE(PdfPages(pdf), 1);
          continue;
        }
        QVERIFY2(prompt.Messages().size() == 1, name);
        QVERIFY2(prompt.Messages()[0].kind == PromptKind::Error, name);
        QCOMPARE(QString::fromStdString(prompt.Messages()[0].text),
                 QString(p.said).replace("{}", pdf));
      }
    }
  }

  // A PDF that cannot be written whole (a full disk, a quota; here a limit
  // on the size of a file), printed by the Print command, from a report's
  // preview or as a chart, is said with the file and the system's reason, as
  // a failed save is: the file it was to print over is byte for byte as it
  // was, and nothing of the print is left beside it. Without the limit the
  // same print replaces it.
  void aPdfThatCannotBeWrittenWholeIsSaidAndKeepsTheEarlierFile() {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    TReportLayout layout;
    AddReportHeaderFooter(layout, Header());
    layout.Text("QRLabel1", 20, 50, "Printed on a full disk");
    QCustomPlot chart;
    chart.addGraph()->setData({0, 1, 2}, {1, 3, 2});
    chart.xAxis->setLabel("Time (s)");
    chart.resize(400, 300);
    // A report of many pages, whose file fails long before its last.
    TReportLayout pages;
    AddReportHeaderFooter(pages, Header());
    ReportTable table;
    table.topMm = table.continueTopMm = 45;
    table.columns = {{"Segment", 30, Qt::AlignLeft}, {"Mean RR", 40, Qt::AlignRight}};
    for (int r = 1; r <= 2400; ++r)
      table.rows.push_back({QString("seg%1").arg(r), QString::number(700 + r)});
    pages.Table(table);
    const int many = pages.PageCount();
    QVERIFY(many >= 40);
    const struct {
      const char* name;
      bool fromPreview;
      std::function<void()> print;
      QString what;  // as the message names it
      int pages;
    } prints[] = {
        {"the Print command", false, [&] { PrintReportWithDialog(layout); }, "report", 1},
        {"the Print command, many pages", false, [&] { PrintReportWithDialog(pages); }, "report",
         many},
        {"a report's preview", true, [&] { PreviewReport(layout); }, "report", 1},
        {"a chart's print", true, [&] { ChartPrintPreview(&chart, "Print Preview"); }, "chart", 1}};
    constexpr rlim_t kLimit = 4096;
    for (const auto& p : prints) {
      QTemporaryDir dir;
      const QString pdf = dir.filePath("printed.pdf");
      QString asked;  // the dialog's question whether to print over the file
      const auto print = [&](ScriptedPrompt& prompt) {
        ScopedPrompt shown(prompt);
        bool chosen = !p.fromPreview;
        if (p.fromPreview)
          PrintFromPreview(pdf, &asked, &chosen);
        else
          PrintToPdfInDialog(pdf, &asked);
        p.print();
        return chosen;
      };
      ScriptedPrompt first;
      QVERIFY2(print(first), p.name);
      QVERIFY2(first.Messages().empty(), p.name);
      const QByteArray earlier = Bytes(pdf);
      QVERIFY2(static_cast<rlim_t>(earlier.size()) > kLimit, p.name);
      QCOMPARE(PdfPages(pdf), p.pages);

      ScriptedPrompt full;
      {
        const test_support::FileSizeLimit limit(kLimit);
        QVERIFY2(print(full), p.name);
      }
      QVERIFY2(full.Messages().size() == 1, p.name);
      QVERIFY2(full.Messages()[0].kind == PromptKind::Error, p.name);
      QCOMPARE(QString::fromStdString(full.Messages()[0].text),
               "The " + p.what + " could not be printed. Cannot write file " + pdf +
                   ": File too large. The file already there is as it was.");
      QVERIFY2(Bytes(pdf) == earlier, p.name);
      QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"printed.pdf"});

      // Once there is room, the print replaces it whole.
      ScriptedPrompt again;
      QVERIFY2(print(again), p.name);
      QVERIFY2(again.Messages().empty(), p.name);
      QCOMPARE(PdfPages(pdf), p.pages);
      QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"printed.pdf"});
    }
  }

  // Where the file cannot be replaced (read-only, for root too; a writable
  // file in a folder this user cannot write) a report's or a chart's print
  // is refused before anything is drawn, with the file and why: the file is
  // as it was and nothing is left beside it.
  void aFileThatCannotBeReplacedIsRefusedBeforeAnyPage() {
    TCountedDrawable drawable;
    TReportLayout layout;
    layout.Chart("QRChart1", QRectF(20, 20, 100, 80), &drawable, nullptr, 0);
    const struct {
      const char* name;
      bool asUser;       // root's power over permissions put aside
      bool shutFolder;   // else a read-only file
      const char* said;  // {} for the file
    } cases[] = {{"read-only file", false, false,
                  "Cannot write file {}: it is read-only. Print it under another name."},
                 {"folder not writable", true, true, "Cannot create file {}: Permission denied."}};
    for (const auto& p : Prints(layout, drawable)) {
      for (const auto& c : cases) {
        const QByteArray name = QByteArray(p.what) + ", " + c.name;
        QTemporaryDir dir;
        const QString folder = dir.filePath("out"), pdf = folder + "/kept.pdf";
        QVERIFY(QDir().mkdir(folder));
        WriteEarlier(pdf);
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const auto entered = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QVERIFY(c.shutFolder ? QFile::setPermissions(folder, readOnly | entered)
                             : QFile::setPermissions(pdf, readOnly));
        drawable.draws = 0;
        QPrinter printer;
        ToPdf(printer, pdf);
        QString error;
        bool printed = false;
        {
          std::optional<WithoutPermissionOverride> asUser;
          if (c.asUser) asUser.emplace();
          printed = p.print(printer, &error);
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(!printed, name);
        QVERIFY2(drawable.draws == 0, name);
        QCOMPARE(error, "The " + QString(p.what) + " could not be printed. " +
                            QString(c.said).replace("{}", pdf));
        QCOMPARE(Bytes(pdf), QByteArray("earlier"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.pdf"});
        QCOMPARE(printer.outputFileName(), pdf);
      }
    }
  }

  // A print whose file fails at the very end, its sync or its rename onto
  // the name, is said with the file and the reason: the file printed over is
  // as it was and nothing is left beside it. The next print replaces it.
  void aFailedSyncOrRenameAtTheEndIsSaidAndKeepsTheFile() {
    TCountedDrawable drawable;
    TReportLayout layout;
    layout.Chart("QRChart1", QRectF(20, 20, 100, 80), &drawable, nullptr, 0);
    for (const auto& p : Prints(layout, drawable)) {
      for (const bool sync : {true, false}) {
        const QByteArray name = QByteArray(p.what) + (sync ? ", sync" : ", rename");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("kept.pdf");
        WriteEarlier(pdf);
        const auto failing = [&](const std::filesystem::path& target) {
          return target == pdf.toStdString() ? (sync ? EIO : EPERM) : 0;
        };
        QPrinter printer;
        ToPdf(printer, pdf);
        QString error;
        drawable.draws = 0;
        {
          std::optional<test_support::InjectedSyncFailure> syncFails;
          std::optional<test_support::InjectedRenameFailure> renameFails;
          if (sync)
            syncFails.emplace(failing);
          else
            renameFails.emplace(failing);
          QVERIFY2(!p.print(printer, &error), name);
        }
        QVERIFY2(drawable.draws == 1, name);
        QCOMPARE(error, "The " + QString(p.what) + " could not be printed. Cannot write file " +
                            pdf + ": " + (sync ? "Input/output error" : "Operation not permitted") +
                            ". The file already there is as it was.");
        QCOMPARE(Bytes(pdf), QByteArray("earlier"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.pdf"});
        QVERIFY2(p.print(printer, &error), qPrintable(error));
        QCOMPARE(PdfPages(pdf), 1);
      }
    }
  }

  // What the judge of a printed PDF refuses: each way a write failing
  // partway leaves the file Qt's engine writes.
  void aDamagedPdfIsNotTakenAsWhole() {
    QByteArray whole;
    {
      QBuffer buffer(&whole);
      buffer.open(QIODevice::WriteOnly);
      QPdfWriter writer(&buffer);
      QPainter painter(&writer);
      painter.drawText(100, 100, "A page");
      writer.newPage();
      painter.drawLine(0, 0, 300, 300);
    }
    const std::string pdf = whole.toStdString();
    QVERIFY(IsWholePdf(pdf));
    const std::size_t table = pdf.rfind("\nxref\n") + 1, trailer = pdf.rfind("trailer");
    const std::size_t entry = pdf.find(" 00000 n", table) - 10;  // the first object's offset
    const auto replaced = [&](std::size_t at, std::size_t length, const std::string& by) {
      return std::string(pdf).replace(at, length, by);
    };
    const auto shifted = [&](std::size_t at) {  // a number there, one more
      std::size_t end = at;
      while (std::isdigit(static_cast<unsigned char>(pdf[end]))) ++end;
      std::string number = std::to_string(std::stoull(pdf.substr(at, end - at)) + 1);
      number.insert(0, (end - at) > number.size() ? (end - at) - number.size() : 0, '0');
      return replaced(at, end - at, number);
    };
    const std::size_t startxref = pdf.rfind("startxref") + 10;
    const std::size_t lastEntry = pdf.rfind(" n \n", trailer) - 16;
    const struct {
      const char* name;
      std::string pdf;
    } damaged[] = {
        {"no %PDF-", replaced(0, 5, "%PDX-")},
        {"no %%EOF", pdf.substr(0, pdf.rfind("%%EOF"))},
        {"cut before its table", pdf.substr(0, table)},
        {"startxref off the table", shifted(startxref)},
        {"an object's offset off", shifted(entry)},
        {"a table entry short", replaced(lastEntry, trailer - lastEntry, "")},
        {"no trailer", replaced(trailer, 7, "trailor")},
        // A section that starts at the last number there is: no count reaches past it.
        {"a section past every number", replaced(table + 5, 1, "9223372036854775807")},
        {"empty", ""},
    };
    for (const auto& d : damaged) QVERIFY2(!IsWholePdf(d.pdf), d.name);
  }

  void emptyReportStillHasAPage() {
    QTemporaryDir dir;
    TReportLayout layout;
    QCOMPARE(layout.PageCount(), 1);
    const QString pdf = dir.filePath("e.pdf");
    QVERIFY(SaveReportPdf(layout, pdf));
    QCOMPARE(PdfPages(pdf), 1);
  }

  void unwritableTargetLeavesNothing() {
    QTemporaryDir dir;
    TReportLayout layout;
    QString error;
    QVERIFY(!SaveReportPdf(layout, dir.filePath("missing/r.pdf"), &error));
    QVERIFY(error.contains("r.pdf"));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  }

  // The Qt-side writers (report PDF, chart bitmap) behave like every writer
  // of the programs: a symbolic link is written through to its file and stays
  // a link; a read-only file is refused by name and kept.
  void writersThroughLinkAndReadOnlyFile() {
    TReportLayout layout;
    QCustomPlot chart;
    chart.addGraph()->setData({0, 1, 2}, {1, 3, 2});
    chart.resize(400, 300);
    struct Writer {
      const char* name;
      std::function<bool(const QString&, QString*)> save;
      std::function<bool(const QString&)> readsBack;
    };
    const Writer writers[] = {
        {"r.pdf", [&](const QString& f, QString* e) { return SaveReportPdf(layout, f, e); },
         [](const QString& f) { return PdfPages(f) == 1; }},
        {"c.bmp", [&](const QString& f, QString* e) { return SaveChartBitmap(&chart, f, e); },
         [](const QString& f) { return QImage(f, "BMP").size() == QSize(400, 300); }},
    };
    for (const auto& w : writers) {
      QTemporaryDir dir;
      QDir(dir.path()).mkpath("data");
      const QString real = dir.filePath(QString("data/") + w.name), link = dir.filePath(w.name);
      QFile::link(real, link);
      QString error;
      QVERIFY2(w.save(link, &error), qPrintable(error));
      QVERIFY2(QFileInfo(link).isSymLink(), w.name);
      QVERIFY2(w.readsBack(real), w.name);
      QCOMPARE(QDir(dir.filePath("data")).entryList(QDir::Files | QDir::Hidden).size(), 1);

      const QString locked = dir.filePath(QString("locked-") + w.name);
      {
        QFile f(locked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
      }
      QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
      QVERIFY2(!w.save(locked, &error), w.name);
      QCOMPARE(error, "Cannot write file " + locked + ": it is read-only");
      QFile f(locked);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.readAll(), QByteArray("old"));
    }
  }

  void windowsFontsHaveStandIns() {
    QCOMPARE(ReportFontFamily("Arial"), QString("Liberation Sans"));
    QCOMPARE(ReportFontFamily("Times New Roman"), QString("Liberation Serif"));
    QCOMPARE(ReportFontFamily("Courier New"), QString("Liberation Mono"));
    QCOMPARE(ReportFontFamily("News Gothic MT"), QString("Liberation Sans"));
    QCOMPARE(QFontInfo(ReportQFont({"Arial", 13})).family(), QString("Liberation Sans"));
  }

  void textsCanBeSetByName() {
    TReportLayout layout;
    layout.Text("QRtmin", 10, 10, "");
    QVERIFY(layout.SetText("QRtmin", "0:00:10"));
    QCOMPARE(layout.Find("QRtmin")->text, QString("0:00:10"));
    QVERIFY(!layout.SetText("nothing", "x"));
  }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
