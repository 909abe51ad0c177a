#include "platform/qt/DocumentViewer.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <memory>

#include "platform/ProgramDocument.h"

namespace platform {

DocumentLauncher DesktopOpener(const QString& program) {
  return [program](const QString& target, std::function<void(bool shown)> done) {
    auto* process = new QProcess(QCoreApplication::instance());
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
    QObject::connect(process, &QProcess::finished, process,
                     [finish](int code, QProcess::ExitStatus status) {
                       finish(status == QProcess::NormalExit && code == 0);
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
