#pragma once
// What the statistical window tests share: the main window started on a
// shipped recording, screenshots, and reports rendered to PDF and read back.
#include <qcustomplot.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "platform/Prompt.h"
#include "platform/qt/Report.h"

namespace belvaro::testing {

inline QString Run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline int PdfPages(const QString& pdf) {
  const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(Run("pdfinfo", {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of one page (1-based) of a PDF, laid out.
inline QString PdfPageText(const QString& pdf, int page) {
  return Run("pdftotext",
             {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
}

// Writes the report to `dir`/`name`.pdf (and page images to the screenshot
// folder when set); returns the PDF's path.
inline QString RenderReport(const platform::TReportLayout& layout, const QTemporaryDir& dir,
                            const QString& name) {
  const QString pdf = dir.filePath(name + ".pdf");
  QString error;
  if (!platform::SaveReportPdf(layout, pdf, &error)) qWarning() << error;
  if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR"))
    Run("pdftoppm", {"-png", "-r", "70", pdf, QString("%1/%2").arg(shots, name)});
  return pdf;
}

inline std::filesystem::path Sample(const char* name) {
  return ShippedDataFolder / "RRIsamples" / name;
}

// The main window started on `file`, shown at a fixed size.
inline std::unique_ptr<TMainForm> StartOn(char edition, const QTemporaryDir& dir,
                                          const std::filesystem::path& file) {
  auto form = StartMainForm(edition, InstalledFolder(dir), {file.string()});
  form->show();
  form->setWindowState(Qt::WindowNoState);
  form->resize(1280, 800);
  if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
  return form;
}

inline void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace belvaro::testing
