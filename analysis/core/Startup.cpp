#include "analysis/core/Startup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "analysis/core/Editions.h"
#include "analysis/core/Variable.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace fs = std::filesystem;

namespace {

// Digits of a version text with its points removed; -1 when it holds
// anything else or is too large to compare.
long VersionNumber(const std::string& text) {
  if (text.empty()) return -1;
  long n = 0;
  for (char c : text) {
    if (c == '.') continue;
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
    if (n > 65535) return -1;
  }
  return n;
}

const std::string kWorkFolderPrefix = "belvaro-";

std::string WorkFolderName(long pid) { return kWorkFolderPrefix + std::to_string(pid); }

// The process a work folder's name carries; 0 when the name is none.
long WorkFolderPid(const std::string& name) {
  if (name.size() <= kWorkFolderPrefix.size() || name.size() > kWorkFolderPrefix.size() + 10 ||
      name.compare(0, kWorkFolderPrefix.size(), kWorkFolderPrefix) != 0)
    return 0;
  const std::string digits = name.substr(kWorkFolderPrefix.size());
  if (digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  const long pid = std::stol(digits);
  return WorkFolderName(pid) == name ? pid : 0;
}

bool IsRealFolder(const fs::path& folder) {
  std::error_code ec;
  return fs::symlink_status(folder, ec).type() == fs::file_type::directory;
}

// The folder itself (never a link there) opened and locked without waiting:
// the descriptor, or -1 when it cannot be opened or another holds the lock.
// Not inherited by the programs started, so the lock ends with this process.
int LockFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// Deletes the files of a work folder, and with `folderToo` the folder; a link
// inside is deleted, never followed, and a folder inside keeps the folder.
void EmptyWorkFolder(const fs::path& folder, bool folderToo) {
  if (!IsRealFolder(folder)) return;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (it->symlink_status(ignored).type() != fs::file_type::directory)
      fs::remove(it->path(), ignored);
  }
  if (folderToo) fs::remove(folder, ec);
}

// The work folder this copy holds locked; fd -1 when none.
struct THeldWorkFolder {
  std::string Folder;
  int Fd = -1;
};
THeldWorkFolder& HeldWorkFolder() {
  static THeldWorkFolder held;
  return held;
}

}  // namespace

std::string Verzija(const std::string& fileVersion) {
  const auto& e = CurrentEdition();
  ProgramTitle = e.Key;
  ProgramDescription = e.Description;
  std::string version = fileVersion.empty() ? "No version information found" : fileVersion;
  if (!fileVersion.empty()) {
    const auto dot = version.rfind('.');
    if (dot != std::string::npos && std::count(version.begin(), version.end(), '.') >= 3)
      version = version.substr(0, dot);
  }
  if (!LongTermEdition && !SmallAnimalEdition) {
    const long mine = VersionNumber(version), registered = VersionNumber(ProductVersion);
    if (mine >= 0 && registered > mine) version = ProductVersion;
  }
  return version;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string joined;
  for (const auto& a : arguments) joined += a + " ";
  if (!joined.empty()) joined.pop_back();
  return joined;
}

std::string MarkerFileFor(const std::string& dataFile) {
  if (dataFile.size() < 3) return dataFile + "ema";
  return dataFile.substr(0, dataFile.size() - 3) + "ema";
}

std::string WorkFolder() { return ProgramFile(WorkFolderName(::getpid())); }

std::string WorkFile(const std::string& name) { return WorkFolder() + "/" + name; }

bool PrepareWorkFolder(std::string* error) {
  auto& held = HeldWorkFolder();
  const std::string folder = WorkFolder();
  if (held.Fd >= 0 && held.Folder == folder && IsRealFolder(folder)) return true;
  ReleaseWorkFolder();  // another program folder, or the folder was taken away
  std::error_code ec;
  // A link at the folder's place is replaced, never followed.
  if (fs::is_symlink(fs::symlink_status(folder, ec))) fs::remove(folder, ec);
  if (!platform::CreateOwnFolders(folder) || (held.Fd = LockFolder(folder)) < 0) {
    if (error) *error = "Cannot create folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  held.Folder = folder;
  // What lies there was left by a copy that died with this process id; the
  // folder becomes the user's own again.
  EmptyWorkFolder(folder, false);
  ::fchmod(held.Fd, 0700);
  return true;
}

void ReleaseWorkFolder() {
  auto& held = HeldWorkFolder();
  if (held.Fd < 0) return;
  EmptyWorkFolder(held.Folder, true);
  ::close(held.Fd);
  held = {};
}

void SweepStaleWorkFolders() {
  std::error_code ec;
  for (fs::directory_iterator it(ProgramFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const long pid = WorkFolderPid(it->path().filename().string());
    if (pid <= 0 || pid == ::getpid() || !IsRealFolder(it->path())) continue;
    // A process of that id may still be the copy (or one that cannot be asked).
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const int fd = LockFolder(it->path());
    if (fd < 0) continue;
    EmptyWorkFolder(it->path(), true);
    ::close(fd);
  }
}

void ZbrisiTemp(const std::string& name) {
  const std::string path = WorkFile(name);
  if (FileCanBeOpened(path)) {
    std::error_code ec;
    fs::remove(path, ec);
  }
}

TStartupState StartProgram(const TStartupInput& input) {
  TStartupState state;
  auto& messages = state.Messages;
  ViewReady = false;
  DecodeEdition(input.Edition);
  SamplingInterval = SmallAnimalEdition ? 0.1 : 0.5;
  if (LongTermEdition) ToolbarBase += 30;

  std::string programDir;
  if (input.Registry) {
    EnsureWindowState(*input.Registry);
    ReadInstallInfo(*input.Registry, programDir);
  }
  // The registry's folder keeps its trailing separator; the choice drops it.
  while (!programDir.empty() && (programDir.back() == '/' || programDir.back() == '\\'))
    programDir.pop_back();
  const auto choice = platform::ChooseProgramFolder(
      {programDir, input.ExecutableFolder, input.PerUserFolder, input.ShippedDefaultsFolder});
  ProgramFolder = choice.folder.string();
  if (!choice.error.empty()) messages.push_back(choice.error);
  SweepStaleWorkFolders();

  VersionText = ("Ver. " + Verzija(input.FileVersion)).substr(0, 20);

  const auto& e = CurrentEdition();
  LoadSettingsTable(e.CustomFile, 3, messages);
  LoadSettingsTable(e.StandardFile, 1, messages);
  LoadSettingsTable(e.PresentationFile, 2, messages);
  LoadCommonSettings(messages);

  state.SettingsPath = ProgramFile(e.SettingsFile);
  const std::string copyPath = ProgramFile(DefaultCopyName(e.SettingsFile));
  std::string text;
  if (!ReadSettingsLines(state.SettingsPath, messages, &text)) {
    // Without its file the program still needs working settings: take the
    // default copy's keys (the file itself is written only at exit).
    ReadSettingsLines(copyPath, messages);
    text.clear();
    for (int i = 1; i <= SettingsFileLineCount; ++i) text += SettingsFileLines[i] + "\r\n";
  }
  state.Settings = std::make_unique<platform::TBiggerIniFile>(state.SettingsPath, text);
  // A key the file lacks takes the default copy's value.
  const platform::TBiggerIniFile defaults(copyPath);
  ReadSettingsKeys(*state.Settings, messages, &defaults);

  state.Settings->WriteInteger("System", "default format", InputKind);

  CrossCursorX = Marker1LineX = Marker2LineX = -1;
  Marker1Index = Marker2Index = -1.0;
  PagingActive = false;

  if (DataFolder.empty()) DataFolder = ProgramFile("RRIsamples");
  if (ExportFileName.empty()) ExportFileName = ProgramFile("RRIsamples") + "/test.CSV";

  if (!input.Arguments.empty() && !input.Arguments.front().empty()) {
    CurrentFileName = JoinCommandLine(input.Arguments);
    DataFolder = fs::path(CurrentFileName).parent_path().string();
    MarkerFileName = MarkerFileFor(CurrentFileName);
    MarkerFileFound = FileCanBeOpened(MarkerFileName);
    state.HasCommandLineFile = true;
  }
  return state;
}

SettingsMessages CloseProgram(TStartupState& state, Prompt& prompt,
                              const std::function<void()>& saveEditedData) {
  SettingsMessages messages;
  ReleaseWorkFolder();
  if (!state.Settings) return messages;
  WriteExitKeys(*state.Settings);
  if (DataEdited &&
      prompt.Message(PromptKind::Confirmation, "Save changes made by Data Editor to RRI file?",
                     PromptButtons::YesNo) == PromptAnswer::Yes &&
      saveEditedData)
    saveEditedData();
  SaveSettingsAtExit(*state.Settings, state.SettingsPath, prompt, messages);
  return messages;
}

}  // namespace belvaro
