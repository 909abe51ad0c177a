#pragma once
// What Qt makes by itself at the user's command (a print to a file, a folder
// made with a file dialog's New Folder button) follows the rule of the shared
// work folder (platform/AtomicFile.h) as every file the programs write does:
// in a lab's folder it is the group's, whatever the member's umask.
#include <QString>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/AtomicFile.h"

class QPrinter;

namespace platform {

// Held around one print on `printer`. A print to a PDF file is written
// whole or not at all, as every file the programs write (AtomicFile.h): the
// printer's output goes through a pipe into the writer's temporary beside
// the file, which takes the file's name only once it is judged whole. The
// writer, not Qt's engine, meets a full disk, a quota or a size limit, so a
// failure is said with the file and the system's reason as a failed save is,
// and leaves no broken file and an earlier file printed over as it was. A new
// file follows the rule of the shared work folder; a file printed over keeps
// its group and permissions, as a file saved over does. The printer names
// the file again once the print is over. Any other print, and the preview's
// drawing, pass untouched. The painter on `printer` ends before this does.
class TPrintedFile {
 public:
  explicit TPrintedFile(QPrinter& printer);
  ~TPrintedFile();
  TPrintedFile(const TPrintedFile&) = delete;
  TPrintedFile& operator=(const TPrintedFile&) = delete;

  // False where the file cannot be printed to (a folder this user cannot
  // write, a read-only file, another user's file in a sticky folder): the
  // print is not to begin; Error() says why.
  bool Ready() const { return ready_; }
  // Once the painter has begun (or failed to): the printer has opened its
  // own end of the pipe.
  void Begun();
  // False once a write of the file has failed: the print can no longer be
  // whole, and the pages still to come would be of no use.
  bool Writing() const { return !failed_.load(); }
  // Once the painter has ended: the file, when whole, takes its name. False
  // where it is not whole or cannot take the name; the file named is then
  // as it was, nothing of the print is left, and Error() says why.
  bool Commit();
  // Once the painter has ended on a print given up partway: nothing of it is
  // kept, and Error() says why where a write had failed.
  void Abandon();

  // Why the print to the file failed, naming the file as a failed save does
  // ("Cannot write file …: No space left on device"); empty for a print to
  // no file, and while nothing has failed.
  const std::string& Error() const { return error_; }
  // Whether the print was refused because of the file at the name (read-only,
  // another user's in a sticky folder): another name would do.
  bool RefusedFile() const { return refusedFile_; }
  // Whether a file stood at the name when the print began: a print that
  // fails leaves it as it was.
  bool PrintsOver() const { return printsOver_; }

 private:
  void EndCopy();
  std::string NotWholeText() const;

  QPrinter& printer_;
  QString target_;  // the file printed to; empty when the print is no file's
  std::unique_ptr<AtomicFileWriter> writer_;
  // The pipe's end the printer opens by name, until it has; the copier that
  // reads the other end into the writer until the printer closes its end.
  int printerEnd_ = -1;
  std::thread copier_;
  std::atomic<bool> failed_{false};
  std::string error_;
  bool ready_ = true;
  bool refusedFile_ = false;
  bool printsOver_ = false;
};

// Whether `pdf` is a whole PDF file as Qt's PDF engine writes it: one that
// a write failing partway would have left short or out of step with its
// cross-reference table is not.
bool IsWholePdf(const std::string& pdf);

// Watches every file dialog of the application, Qt's own among them (the
// print dialog's choice of a file): a folder its New Folder command makes
// gets the rule once the member has named it, before anything is saved in
// it. The dialogs are Qt's own, never the desktop's, whose folders the
// program cannot see being made. Once, after the application object is
// made.
void ShareFoldersMadeInFileDialogs();

}  // namespace platform
