#pragma once
// What Qt makes by itself at the user's command (a print to a file, a folder
// made with a file dialog's New Folder button) follows the rule of the shared
// work folder (platform/AtomicFile.h) as every file the programs write does:
// in a lab's folder it is the group's, whatever the member's umask.
#include <string>

class QPrinter;

namespace platform {

// Held around one print on `printer`: the file that a print to a file makes
// where nothing was gets the rule once the printer has written it and
// closed it. A file printed over keeps its owner, group and permissions;
// nothing but a file is printed to is touched.
class TPrintedFile {
 public:
  explicit TPrintedFile(const QPrinter& printer);
  ~TPrintedFile();
  TPrintedFile(const TPrintedFile&) = delete;
  TPrintedFile& operator=(const TPrintedFile&) = delete;

 private:
  std::string made_;  // a file the print makes; empty for none
};

// Watches every file dialog of the application, Qt's own among them (the
// print dialog's choice of a file): a folder its New Folder command makes
// gets the rule once the member has named it, before anything is saved in
// it. The dialogs are Qt's own, never the desktop's, whose folders the
// program cannot see being made. Once, after the application object is
// made.
void ShareFoldersMadeInFileDialogs();

}  // namespace platform
