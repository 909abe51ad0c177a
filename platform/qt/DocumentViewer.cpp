#include "platform/qt/DocumentViewer.h"

#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <memory>

#include "platform/ProgramDocument.h"

namespace platform {

namespace {

// xdg-open's end when it found no program for the document.
constexpr int kNoViewerFound = 3;

// The openers' owner, never deleted. The application deletes its children as
// it ends, and deleting a QProcess kills its program and reports that end
// (the report's box would come when there is no application left). An opener
// still running when the program ends is a viewer showing the document
// (xdg-open without a desktop waits for the viewer it started): it is left
// running, and nothing is said of it.
QObject* Openers() {
  static QObject* const openers = new QObject;
  return openers;
}

}  // namespace

DocumentLauncher DesktopOpener(const QString& program, std::chrono::milliseconds shortestViewing) {
  return [program, shortestViewing](const QString& target, std::function<void(bool shown)> done) {
    auto* process = new QProcess(Openers());
    const auto started = std::chrono::steady_clock::now();
    // Told once: an opener that fails to start also reports its end.
    auto report = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto finish = [process, report](bool shown) {
      if (*report) {
        const auto told = std::move(*report);
        *report = nullptr;
        told(shown);
      }
      process->deleteLater();
    };
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [finish](QProcess::ProcessError error) {
                       if (error == QProcess::FailedToStart) finish(false);
                     });
    // Any other failure is xdg-open's 4, which says no more than that its
    // opener failed: a desktop's opener (gio open, exo-open) that found no
    // program for the document, at once, or, where xdg-open waits for the
    // viewer, a viewer the user closed, once it has been shown.
    QObject::connect(
        process, &QProcess::finished, process,
        [finish, started, shortestViewing](int code, QProcess::ExitStatus status) {
          const bool viewed = std::chrono::steady_clock::now() - started >= shortestViewing;
          finish(status != QProcess::NormalExit || code == 0 || (code != kNoViewerFound && viewed));
        });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, {target});
  };
}

TDocumentViewer::TDocumentViewer(DocumentLauncher launch, QObject* parent)
    : QObject(parent), launch_(std::move(launch)) {
  QDesktopServices::setUrlHandler("file", this, "Open");
}

TDocumentViewer::~TDocumentViewer() { QDesktopServices::unsetUrlHandler("file"); }

void TDocumentViewer::Open(const QUrl& url) {
  const std::string path = url.toLocalFile().toStdString();
  // A section travels in the URL; a whole document as its path.
  const QString target = url.hasFragment() ? url.toString(QUrl::FullyEncoded) : url.toLocalFile();
  launch_(target, [path](bool shown) {
    if (!shown) ProgramDocumentNotShown(path);
  });
}

}  // namespace platform
