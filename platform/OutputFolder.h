#pragma once
// Where a file derived from a source file is written. A source on a medium
// that cannot be written (a CD-ROM, a read-only mount, a folder without write
// permission) sends its derived files to the results folder instead; both
// programs use the same rule and the same announcement.
#include <filesystem>
#include <functional>
#include <string>

namespace platform {

// True when files cannot be created in `folder`.
bool IsReadOnlyFolder(const std::filesystem::path& folder);

struct TOutputRedirect {
  std::string Path;         // where the derived file goes
  bool Redirected = false;  // true when Path lies in the results folder
};

// FileName itself, or the same file name in `resultsFolder` when FileName's
// folder cannot be written. `readOnly` replaces IsReadOnlyFolder (tests).
TOutputRedirect RedirectFromReadOnly(
    const std::string& fileName, const std::string& resultsFolder,
    const std::function<bool(const std::filesystem::path&)>& readOnly = {});

// The announcement shown before a redirected file is written.
std::string ReadOnlySourceMessage(const std::string& resultsFolder);

// The redirection with its announcement: when `announce` is set and the
// output moves, a beep and the information box come first.
std::string JeCD(const std::string& fileName, bool announce, const std::string& resultsFolder,
                 const std::function<bool(const std::filesystem::path&)>& readOnly = {});

}  // namespace platform
