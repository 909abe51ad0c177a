#pragma once
// Local documents handed to QDesktopServices::openUrl (help, the CZF paper)
// go to the desktop's opener here, and one it cannot show is reported. Qt
// counts a document as shown once the opener (xdg-open) has started, yet the
// opener may then find no program for it and end with an error: the user
// would see nothing happen.
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

namespace platform {

// Starts a viewer for `target` (a path, or a file URL with a section) and
// calls `done` once it is known whether the document was shown.
using DocumentLauncher =
    std::function<void(const QString& target, std::function<void(bool shown)> done)>;

// How long a viewer shows a document at least before the user closes it:
// an opener that fails sooner failed to show it.
inline constexpr std::chrono::milliseconds kShortestViewing{3000};

// The desktop's opener `program` started with the target as its one argument
// (no shell): not shown when it cannot be started, says that it found no
// program for the document (xdg-open's end 3), or fails in any other way
// before `shortestViewing` has passed. One still running when the program
// ends is left running.
DocumentLauncher DesktopOpener(const QString& program = "xdg-open",
                               std::chrono::milliseconds shortestViewing = kShortestViewing);

// While it exists, file URLs opened through QDesktopServices::openUrl go to
// `launch`; a document not shown is said by ProgramDocumentNotShown.
class TDocumentViewer : public QObject {
  Q_OBJECT

 public:
  explicit TDocumentViewer(DocumentLauncher launch = DesktopOpener(), QObject* parent = nullptr);
  ~TDocumentViewer() override;

 public slots:
  void Open(const QUrl& url);

 private:
  DocumentLauncher launch_;
};

}  // namespace platform
