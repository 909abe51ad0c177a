#include "analysis/core/Startup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

#include "analysis/core/Editions.h"
#include "analysis/core/Variable.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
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
// The mark a copy makes in the work folder it made. It tells a later sweep
// that the folder is a copy's and which process on which machine made it,
// and it carries the copy's lock: a lock on a file opened for writing is
// the one network file systems keep.
const char* const kWorkFolderMark = "Belvaro.lock";
// How many names a copy tries when a folder it did not make holds its own.
constexpr int kWorkFolderNames = 100;
// The most of a mark that is read: a process id and a host name.
constexpr std::size_t kMarkMaxBytes = 512;

// The files a copy writes in its work folder. With the temporaries their
// writers leave beside them, nothing else is ever deleted there.
constexpr std::array<const char*, 3> kWorkFileNames = {LombInputName, LombOutputName,
                                                       ResampleWorkName};

bool IsWorkFileName(const std::string& name) {
  return std::find(kWorkFileNames.begin(), kWorkFileNames.end(), name) != kWorkFileNames.end();
}

bool IsWorkFileTemporary(const std::string& name) {
  return std::any_of(kWorkFileNames.begin(), kWorkFileNames.end(), [&](const char* file) {
    return !platform::TemporaryTagOf(file, name).empty();
  });
}

// "belvaro-<pid>", and "belvaro-<pid>-<n>" where the first was taken.
std::string WorkFolderName(long pid, int n) {
  // Appended piece by piece: GCC's Release build misreads a chain of `+` on
  // temporaries as an overlapping copy.
  std::string name = kWorkFolderPrefix;
  name += std::to_string(pid);
  if (n > 0) name.append("-").append(std::to_string(n));
  return name;
}

bool IsDigits(const std::string& text) {
  return !text.empty() && text.size() <= 10 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

// Whether `name` has the form of a work folder's name.
bool IsWorkFolderName(const std::string& name) {
  if (name.compare(0, kWorkFolderPrefix.size(), kWorkFolderPrefix) != 0) return false;
  const std::string rest = name.substr(kWorkFolderPrefix.size());
  const auto dash = rest.find('-');
  return IsDigits(rest.substr(0, dash)) &&
         (dash == std::string::npos || IsDigits(rest.substr(dash + 1)));
}

std::string ThisHost() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return {};
  return host;
}

// What a mark says: "<pid>\n<host>\n". No host (a mark cut short, or a
// machine without a name) tells too little to act on.
std::string MarkText() { return std::to_string(::getpid()) + "\n" + ThisHost() + "\n"; }

struct TMark {
  long Pid = 0;
  std::string Host;
};
std::optional<TMark> ParseMark(const std::string& text) {
  const auto first = text.find('\n');
  if (first == std::string::npos || text.back() != '\n') return std::nullopt;
  const std::string pid = text.substr(0, first);
  std::string host = text.substr(first + 1);
  if (!host.empty()) host.pop_back();
  if (!IsDigits(pid) || host.empty() || host.find('\n') != std::string::npos) return std::nullopt;
  return TMark{std::stol(pid), host};
}

bool SameNode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Deletes `name` inside the folder open as `dirFd` when it is a regular file
// (or, with `linkToo`, a link: the link itself). Nothing is followed.
void RemoveAt(int dirFd, const std::string& name, bool linkToo) {
  struct stat st {};
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISREG(st.st_mode) || (linkToo && S_ISLNK(st.st_mode))) ::unlinkat(dirFd, name.c_str(), 0);
}

// The names in the folder open as `dirFd`.
std::vector<std::string> NamesIn(int dirFd) {
  std::vector<std::string> names;
  const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return names;
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

// Deletes what a copy wrote in the work folder open as `dirFd`: its work
// files (with `linksToo`, a link at their names too: the link only), the
// temporaries of them and then the mark. Anything else stays.
void RemoveWorkFiles(int dirFd, bool linksToo) {
  for (const char* name : kWorkFileNames) RemoveAt(dirFd, name, linksToo);
  for (const std::string& name : NamesIn(dirFd))
    if (IsWorkFileTemporary(name)) RemoveAt(dirFd, name, false);
  RemoveAt(dirFd, kWorkFolderMark, false);
}

// Removes the folder `name` of the folder open as `parentFd` when it is still
// the folder `folder` describes and nothing is left in it.
void RemoveFolderIfEmpty(int parentFd, const std::string& name, const struct stat& folder) {
  struct stat there {};
  if (::fstatat(parentFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(there.st_mode) && SameNode(folder, there))
    ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

// The mark in the folder open as `dirFd`, when it is a regular file of this
// user's own (never a link, a FIFO or a folder): opened for writing where it
// can be, for the lock, and read.
struct TOpenMark {
  int Fd = -1;
  std::optional<TMark> Says;
};
TOpenMark OpenMarkAt(int dirFd) {
  TOpenMark mark;
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  mark.Fd = ::openat(dirFd, kWorkFolderMark, O_RDWR | flags);
  if (mark.Fd < 0 && (errno == EACCES || errno == EPERM))
    mark.Fd = ::openat(dirFd, kWorkFolderMark, O_RDONLY | flags);
  struct stat st {};
  if (mark.Fd < 0 || ::fstat(mark.Fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_uid != ::geteuid() || st.st_size > static_cast<off_t>(kMarkMaxBytes)) {
    if (mark.Fd >= 0) ::close(mark.Fd);
    mark.Fd = -1;
    return mark;
  }
  std::string text(kMarkMaxBytes, '\0');
  const ssize_t got = ::pread(mark.Fd, text.data(), text.size(), 0);
  if (got > 0) mark.Says = ParseMark(text.substr(0, static_cast<std::size_t>(got)));
  return mark;
}

// Whether the copy that wrote `mark` no longer runs, as far as this machine
// can tell: it ran here, and its process is gone. A process that cannot be
// asked may still be the copy.
bool CopyIsGone(const TMark& mark) {
  if (mark.Host != ThisHost() || mark.Pid <= 0 || mark.Pid == ::getpid() ||
      mark.Pid > std::numeric_limits<pid_t>::max())
    return false;
  return ::kill(static_cast<pid_t>(mark.Pid), 0) != 0 && errno == ESRCH;
}

// Sweeps the folder `name` of the program folder open as `programFd` when it
// is a work folder whose copy no longer runs: its process is gone and nobody
// holds its lock (where the file system keeps locks).
void SweepIfStale(int programFd, const std::string& name) {
  const int dirFd =
      ::openat(programFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return;
  struct stat folder {};
  TOpenMark mark;
  if (::fstat(dirFd, &folder) == 0) mark = OpenMarkAt(dirFd);
  bool stale = mark.Fd >= 0 && mark.Says && CopyIsGone(*mark.Says);
  if (stale) {
    const platform::LockOutcome lock = platform::TryLockDescriptor(mark.Fd);
    stale = lock == platform::LockOutcome::Held || lock == platform::LockOutcome::Unsupported;
  }
  if (stale) RemoveWorkFiles(dirFd, false);
  if (mark.Fd >= 0) ::close(mark.Fd);
  ::close(dirFd);
  if (stale) RemoveFolderIfEmpty(programFd, name, folder);
}

// The work folder this copy made and holds; DirFd -1 when none.
struct THeldWorkFolder {
  pid_t Pid = 0;  // the copy that made it (a forked child makes its own)
  std::string ProgramFolder;
  std::string Folder;
  int DirFd = -1;
  int MarkFd = -1;
};
THeldWorkFolder& HeldWorkFolder() {
  static THeldWorkFolder held;
  return held;
}

// Makes `folder` for this copy: false with errno EEXIST when something (a
// folder it did not make) is there already; a link there is removed, never
// followed.
bool MakeWorkFolder(const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(folder.c_str());
  return ::mkdir(folder.c_str(), 0700) == 0;
}

// Takes the folder this copy has just made as its work folder: opened, open
// to its owner only, with the mark made, locked where the file system keeps
// locks, and saying which copy it is.
bool TakeWorkFolder(const std::string& folder, std::string* error) {
  auto& held = HeldWorkFolder();
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  std::string markError;
  platform::LockFileHandle mark;
  if (dirFd >= 0) {
    ::fchmod(dirFd, 0700);
    mark = platform::OpenLockFile(fs::path(folder) / kWorkFolderMark, S_IRUSR | S_IWUSR, markError);
  }
  if (dirFd < 0 || mark.fd < 0) {
    const int err = errno;
    if (error)
      *error = dirFd < 0 ? "Cannot create folder " + folder + ": " + std::strerror(err) : markError;
    if (dirFd >= 0) ::close(dirFd);
    ::rmdir(folder.c_str());
    return false;
  }
  // Whatever the lock's outcome, the folder is this copy's: where the file
  // system keeps no locks, the process named in the mark tells the sweep.
  platform::TryLockDescriptor(mark.fd);
  const std::string text = MarkText();
  if (::pwrite(mark.fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
    ::ftruncate(mark.fd, 0);  // a mark that says nothing is never swept
  held = {::getpid(), ProgramFolder, folder, dirFd, mark.fd};
  return true;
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

std::string WorkFolder() {
  const auto& held = HeldWorkFolder();
  return held.DirFd >= 0 && held.Pid == ::getpid() ? held.Folder : std::string();
}

std::string WorkFile(const std::string& name) {
  const std::string folder = WorkFolder();
  return folder.empty() ? folder : folder + "/" + name;
}

bool PrepareWorkFolder(std::string* error) {
  auto& held = HeldWorkFolder();
  if (held.DirFd >= 0 && held.Pid == ::getpid() && held.ProgramFolder == ProgramFolder &&
      platform::IsStillAt(held.DirFd, held.Folder))
    return true;
  ReleaseWorkFolder();  // another program folder, or the folder was taken away
  for (int n = 0; n < kWorkFolderNames; ++n) {
    const std::string folder = ProgramFile(WorkFolderName(::getpid(), n));
    if (MakeWorkFolder(folder)) return TakeWorkFolder(folder, error);
    // A folder this copy did not make is left as it is, under another name.
    if (errno != EEXIST) {
      if (error) *error = "Cannot create folder " + folder + ": " + std::strerror(errno);
      return false;
    }
  }
  if (error)
    *error = "Cannot create folder " + ProgramFile(WorkFolderName(::getpid(), 0)) +
             ": every name for it is taken";
  return false;
}

void ReleaseWorkFolder() {
  auto& held = HeldWorkFolder();
  if (held.DirFd < 0) return;
  // A forked child leaves the folder to the copy that made it.
  if (held.Pid == ::getpid()) RemoveWorkFiles(held.DirFd, true);
  ::close(held.MarkFd);
  struct stat folder {};
  const bool inPlace = held.Pid == ::getpid() && platform::IsStillAt(held.DirFd, held.Folder) &&
                       ::fstat(held.DirFd, &folder) == 0;
  ::close(held.DirFd);
  if (inPlace) RemoveFolderIfEmpty(AT_FDCWD, held.Folder, folder);
  held = {};
}

void SweepStaleWorkFolders() {
  const int programFd = ::open(ProgramFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (programFd < 0) return;
  for (const std::string& name : NamesIn(programFd))
    if (IsWorkFolderName(name)) SweepIfStale(programFd, name);
  ::close(programFd);
}

void ZbrisiTemp(const std::string& name) {
  const auto& held = HeldWorkFolder();
  // Before this copy has made its folder there is nothing of its own to delete.
  if (held.DirFd >= 0 && held.Pid == ::getpid() && IsWorkFileName(name))
    RemoveAt(held.DirFd, name, true);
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
  const auto choice =
      platform::ChooseProgramFolder({programDir, input.ExecutableFolder, input.PerUserFolder,
                                     input.ShippedDefaultsFolder, input.FileVersion});
  ProgramFolder = choice.folder.string();
  ShippedFolder = input.ExecutableFolder;
  if (!choice.error.empty()) messages.push_back(choice.error);
  // A per-user folder has just been brought to this version's shipped files.
  if (input.Registry && choice.source == platform::ProgramFolderChoice::Source::PerUser &&
      choice.error.empty() && !input.FileVersion.empty() &&
      input.Registry->ReadString("Product version") != input.FileVersion)
    input.Registry->WriteString("Product version", input.FileVersion);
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
  ReadSettingsKeys(*state.Settings, messages, &defaults, input.Registry);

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
