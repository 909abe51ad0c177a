#pragma once
// The statistical windows in a test: the main window started on a shipped
// recording, the window launched through its launcher, scripted prompts,
// and the looks (window PNGs and report PDFs) saved when
// BELVARO_SCREENSHOT_DIR names a folder.
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "analysis/mainwindow/qt/MainFormFixture.h"
#include "platform/Prompt.h"
#include "platform/qt/Report.h"

namespace belvaro::testing {

inline std::string SampleFile(const char* name) {
  return (ShippedDataFolder / "RRIsamples" / name).string();
}

class TStatWindowSession {
 public:
  explicit TStatWindowSession(const char* sample = "100.RRI", char edition = 'a') {
    folder_ = InstalledFolder(dir_);
    scoped_ = std::make_unique<platform::ScopedPrompt>(prompt);
    main = StartMainForm(edition, folder_, {SampleFile(sample)});
    main->resize(1280, 800);
    main->show();
  }
  ~TStatWindowSession() {
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  template <class Form>
  Form* Window() const {
    return main->findChild<Form*>();
  }

  platform::ScriptedPrompt prompt;
  std::unique_ptr<TMainForm> main;
  QString TempPath(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
  std::string folder_;
  std::unique_ptr<platform::ScopedPrompt> scoped_;
};

inline QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline void SaveLook(QWidget* widget, const QString& name) {
  if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR")) {
    QTest::qWait(50);
    widget->grab().save(QString("%1/%2.png").arg(shots, name));
  }
}

// The report as a PDF and its text by pdftotext; the PDF and a PNG of each
// page go to the screenshot folder when one is named.
inline QString ReportText(const platform::TReportLayout& layout, const QString& pdf,
                          const QString& name) {
  QString error;
  if (!platform::SaveReportPdf(layout, pdf, &error)) return "error: " + error;
  if (const char* shots = std::getenv("BELVARO_SCREENSHOT_DIR")) {
    QFile::remove(QString("%1/%2.pdf").arg(shots, name));
    QFile::copy(pdf, QString("%1/%2.pdf").arg(shots, name));
    RunTool("pdftoppm", {"-png", "-r", "70", pdf, QString("%1/%2").arg(shots, name)});
  }
  return RunTool("pdftotext", {"-layout", pdf, "-"});
}

}  // namespace belvaro::testing
