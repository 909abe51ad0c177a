#include "analysis/core/WorkFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "analysis/core/Settings.h"
#include "analysis/core/Variable.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/HolderLock.h"
#include "platform/TextLines.h"

namespace belvaro {

namespace fs = std::filesystem;

namespace {

const std::string kWorkFolderPrefix = "belvaro-";
// The mark a copy makes in the work folder it made. It tells a later sweep
// that the folder is a copy's and which process on which machine made it,
// and it carries the copy's lock: a lock file that names its holder, in the
// text "<pid>\n<host>\n" that copies of earlier versions read too.
const char* const kWorkFolderMark = "Belvaro.lock";
constexpr platform::THolderTextForm kMarkForm = platform::THolderTextForm::PidAndHost;
// How many names a copy tries when a folder it did not make holds its own.
constexpr int kWorkFolderNames = 100;
// The most of a mark that is read: a process id and a host name.
constexpr off_t kMarkMaxBytes = 512;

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

// This copy as its mark names it.
platform::THolder ThisCopy() { return platform::ThisProcessHolder(platform::ThisHostName()); }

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

// Deletes what a copy wrote in the work folder open as `dirFd`: its work
// files (with `linksToo`, a link at their names too: the link only) and the
// temporaries of them. Anything else stays.
void RemoveWorkFiles(int dirFd, bool linksToo) {
  for (const char* name : kWorkFileNames) RemoveAt(dirFd, name, linksToo);
  for (const std::string& name : platform::NamesAt(dirFd))
    if (IsWorkFileTemporary(name)) RemoveAt(dirFd, name, false);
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
// user's own (never a link, a FIFO or a folder, nor a file another user put
// there): opened for writing where it can be, for the lock, and read.
struct TOpenMark {
  int Fd = -1;
  platform::THolder Says;  // Pid 0: the mark says nothing
};
TOpenMark OpenMarkAt(int dirFd) {
  TOpenMark mark;
  struct stat st {};
  if (::fstatat(dirFd, kWorkFolderMark, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
      st.st_uid != ::geteuid() || st.st_size > kMarkMaxBytes)
    return mark;
  mark.Fd = platform::OpenToLockAt(dirFd, kWorkFolderMark, st);
  if (mark.Fd >= 0)
    mark.Says = platform::ParseHolderText(platform::ReadHolderFile(mark.Fd), kMarkForm);
  return mark;
}

// Sweeps the folder `name` of the program folder open as `programFd` when it
// is a work folder whose copy no longer runs: its mark names a copy of this
// machine other than this one that does not run, and nobody holds its lock
// (where the file system keeps locks). Deleting asks both.
void SweepIfStale(int programFd, const std::string& name, const platform::THolder& self) {
  const int dirFd =
      ::openat(programFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return;
  struct stat folder {};
  TOpenMark mark;
  if (::fstat(dirFd, &folder) == 0) mark = OpenMarkAt(dirFd);
  const platform::THolder& says = mark.Says;
  bool stale =
      mark.Fd >= 0 && says.Pid > 0 && platform::OnThisMachine(says, self) && says.Pid != self.Pid;
  if (stale) {
    // A copy of this version holds its mark's kernel lock; one of an earlier
    // version may run without, but a process that started after the mark was
    // written is not the copy that wrote it.
    const platform::LockOutcome lock = platform::TryLockDescriptor(mark.Fd);
    struct stat written {};
    stale = (lock == platform::LockOutcome::Held || lock == platform::LockOutcome::Unsupported) &&
            (!platform::HolderRuns(says, self) ||
             (lock == platform::LockOutcome::Held && ::fstat(mark.Fd, &written) == 0 &&
              platform::ProcessStartedAfter(says.Pid, written.st_mtim)));
  }
  if (stale) {
    RemoveWorkFiles(dirFd, false);
    RemoveAt(dirFd, kWorkFolderMark, false);
  }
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
  std::unique_ptr<platform::THolderLock> Mark;
};
THeldWorkFolder& HeldWorkFolder() {
  static THeldWorkFolder held;
  return held;
}

// Makes `folder` for this copy: false with errno EEXIST when something (a
// folder it did not make) is there already; a link there is removed, never
// followed, and only when it is still the link looked at.
bool MakeWorkFolder(const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    const std::string away =
        platform::TemporaryPathOf(folder, std::to_string(::getpid()) + "-0").string();
    if (platform::TakeAwayIfSame(AT_FDCWD, folder, st, away)) ::unlink(away.c_str());
  }
  return ::mkdir(folder.c_str(), 0700) == 0;
}

// Takes the folder this copy has just made as its work folder: opened, open
// to its owner only, with the mark made, locked where the file system keeps
// locks, and saying which copy it is.
bool TakeWorkFolder(const std::string& folder, std::string* error) {
  auto& held = HeldWorkFolder();
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  auto mark = std::make_unique<platform::THolderLock>();
  platform::THolderLockStart start;
  if (dirFd >= 0) {
    ::fchmod(dirFd, 0700);
    // Whatever the kernel's answer, the folder is this copy's: where the
    // file system keeps no locks, the process named in the mark tells the
    // sweep.
    start = mark->Take(folder, kWorkFolderMark, ThisCopy(), kMarkForm, S_IRUSR | S_IWUSR);
  }
  if (dirFd < 0 || !mark->Holds()) {
    const int err = dirFd < 0 ? errno : start.Error;
    if (error)
      *error = dirFd < 0
                   ? "Cannot create folder " + folder + ": " + std::strerror(err)
                   : platform::CannotOpenMessage((fs::path(folder) / kWorkFolderMark).string(),
                                                 std::strerror(err != 0 ? err : EEXIST));
    if (dirFd >= 0) ::close(dirFd);
    ::rmdir(folder.c_str());
    return false;
  }
  held.Pid = ::getpid();
  held.ProgramFolder = ProgramFolder;
  held.Folder = folder;
  held.DirFd = dirFd;
  held.Mark = std::move(mark);
  return true;
}

}  // namespace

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
  // The mark goes with the lock, when it is still this copy's.
  if (held.Mark) held.Mark->Release();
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
  const platform::THolder self = ThisCopy();
  for (const std::string& name : platform::NamesAt(programFd))
    if (IsWorkFolderName(name)) SweepIfStale(programFd, name, self);
  ::close(programFd);
}

void ZbrisiTemp(const std::string& name) {
  const auto& held = HeldWorkFolder();
  // Before this copy has made its folder there is nothing of its own to delete.
  if (held.DirFd >= 0 && held.Pid == ::getpid() && IsWorkFileName(name))
    RemoveAt(held.DirFd, name, true);
}

}  // namespace belvaro
