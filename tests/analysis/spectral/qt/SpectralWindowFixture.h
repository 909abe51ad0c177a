#pragma once
// What the spectral window tests share: a fake main window that records the
// launches, screenshots, file contents and the text of a report's PDF.
#include <qcustomplot.h>

#include <QDir>
#include <QProcess>
#include <QWidget>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/core/qt/FakeLauncher.h"
#include "platform/qt/Report.h"

namespace belvaro::testing {

inline void Shot(QWidget* w, const QString& folder, const QString& name) {
  QDir().mkpath(folder);
  w->grab().save(folder + "/" + name + ".png");
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The report saved as `pdf`, a PNG of its page as folder/name.png, and its
// text as pdftotext lays it out.
inline QString ReportText(const platform::TReportLayout& report, const QString& pdf,
                          const QString& folder, const QString& name) {
  if (!platform::SaveReportPdf(report, pdf)) return {};
  QProcess::execute("pdftoppm", {"-png", "-r", "80", "-singlefile", pdf, folder + "/" + name});
  QProcess text;
  text.start("pdftotext", {"-layout", pdf, "-"});
  text.waitForFinished();
  return QString::fromUtf8(text.readAllStandardOutput());
}

}  // namespace belvaro::testing
