/*
 * Decides where a file derived from a source file is written. IsReadOnlyFolder tests the source's
 * folder. RedirectFromReadOnly keeps the name, or puts the same file name in the results folder.
 * JeCD adds the beep and the information box to that choice.
 */
#include "platform/OutputFolder.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/Prompt.h"

namespace platform {

namespace fs = std::filesystem;

bool IsReadOnlyFolder(const fs::path& folder) {
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  struct statvfs info {};
  // A read-only mount answers at once; when statvfs fails, the checks below still decide.
  if (::statvfs(dir.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY)) return true;
  // A folder that does not exist cannot take the file either; the write then
  // fails with its own message, so it is not redirected here.
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return false;
  // access tests this process's own write permission on the folder, so a writable mount with a
  // folder shut to this user also counts as read-only.
  return ::access(dir.c_str(), W_OK) != 0;
}

TOutputRedirect RedirectFromReadOnly(const std::string& fileName, const std::string& resultsFolder,
                                     const std::function<bool(const fs::path&)>& readOnly) {
  const fs::path path(fileName);
  const bool locked =
      readOnly ? readOnly(path.parent_path()) : IsReadOnlyFolder(path.parent_path());
  if (!locked) return {fileName, false};
  // Example: "/mnt/cd/a.dat" with results folder "/home/r" becomes "/home/r/a.dat", marked as
  // redirected.
  return {(fs::path(resultsFolder) / path.filename()).string(), true};
}

std::string ReadOnlySourceMessage(const std::string& resultsFolder) {
  return "A data file from the CD-ROM drive was selected!\r\nThe RRI file will be written on " +
         resultsFolder +
         "\r\n(The Results File Path can be modified in the Options/System/Results menu)";
}

std::string JeCD(const std::string& fileName, bool announce, const std::string& resultsFolder,
                 const std::function<bool(const fs::path&)>& readOnly) {
  const TOutputRedirect out = RedirectFromReadOnly(fileName, resultsFolder, readOnly);
  if (out.Redirected && announce) {
    CurrentPrompt().Beep();
    CurrentPrompt().Message(PromptKind::Information, ReadOnlySourceMessage(resultsFolder));
  }
  return out.Path;
}

}  // namespace platform
