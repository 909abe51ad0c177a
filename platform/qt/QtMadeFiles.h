#pragma once
// What Qt makes by itself at the user's command (a print to a file, a folder
// made with a file dialog's New Folder button) follows the rule of the shared
// work folder (platform/AtomicFile.h) as every file the programs write does:
// in a lab's folder it is the group's, whatever the member's umask.
#include <QString>
#include <memory>

#include "platform/AtomicFile.h"

class QPrinter;

namespace platform {

// Held around one print on `printer`. A print to a PDF file is written
// whole or not at all, as every file the programs write (AtomicFile.h): the
// printer writes a temporary beside the file, which takes the file's name
// only once it is judged whole (Qt reports no failed write of its PDF
// engine), so that a full disk leaves no broken file and an earlier file
// printed over as it was. A new file follows the rule of the shared work
// folder; a file printed over keeps its group and permissions, as a file
// saved over does. The printer names the file again once the print is over.
// Any other print, and the preview's drawing, pass untouched.
class TPrintedFile {
 public:
  explicit TPrintedFile(QPrinter& printer);
  ~TPrintedFile();
  TPrintedFile(const TPrintedFile&) = delete;
  TPrintedFile& operator=(const TPrintedFile&) = delete;

  // False where the file cannot be printed to (a folder this user cannot
  // write, a read-only file): the print is not to begin.
  bool Ready() const { return ready_; }
  // Once the painter has ended: the file, when whole, takes its name. False
  // where it is not whole or cannot take the name; the file named is then
  // as it was, and nothing of the print is left.
  bool Commit();

 private:
  QPrinter& printer_;
  QString target_;  // the file printed to; empty when the print is no file's
  std::unique_ptr<AtomicFileWriter> writer_;
  bool ready_ = true;
};

// Watches every file dialog of the application, Qt's own among them (the
// print dialog's choice of a file): a folder its New Folder command makes
// gets the rule once the member has named it, before anything is saved in
// it. The dialogs are Qt's own, never the desktop's, whose folders the
// program cannot see being made. Once, after the application object is
// made.
void ShareFoldersMadeInFileDialogs();

}  // namespace platform
