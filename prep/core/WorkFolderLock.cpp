#include "prep/core/WorkFolderLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "prep/core/Startup.h"

namespace prep {

namespace fs = std::filesystem;

namespace {

// Openings and locks that find the lock's name taken anew in between; past
// that the copy goes on without a lock rather than wait for whatever keeps
// replacing it.
constexpr int kAttempts = 8;
// "Tessina.lock.1.void" .. ".1000.void" for what is set aside.
constexpr int kAsideNames = 1000;

std::string_view NextLine(std::string_view& text) {
  const std::size_t lf = text.find('\n');
  const std::string_view line = text.substr(0, lf);
  text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
  return line;
}

std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The file name of the program `pid` runs; empty when it cannot be told (no
// such process, or one of another user).
std::string ProgramNameOf(long long pid) {
  char target[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
  if (n <= 0 || n == static_cast<ssize_t>(sizeof target)) return "";
  std::string_view path(target, static_cast<std::size_t>(n));
  // A program replaced on disk while it runs.
  constexpr std::string_view deleted = " (deleted)";
  if (path.ends_with(deleted)) path.remove_suffix(deleted.size());
  return std::string(FileNameOf(path));
}

// QLockFile's rule: the machine id decides where both sides know it, else the
// host name; a lock without either was written here.
bool OnThisMachine(const TLockHolder& holder, const TLockHolder& self) {
  if (!holder.MachineId.empty() && !self.MachineId.empty())
    return holder.MachineId == self.MachineId;
  return holder.HostName.empty() || holder.HostName == self.HostName;
}

// Another process of this machine's present boot runs the program the lock
// names; a process id taken by another program since is no holder.
bool HolderRuns(const TLockHolder& holder, const TLockHolder& self) {
  if (holder.Pid <= 0 || holder.Pid == self.Pid) return false;
  if (!holder.BootId.empty() && !self.BootId.empty() && holder.BootId != self.BootId) return false;
  if (::kill(static_cast<pid_t>(holder.Pid), 0) != 0 && errno == ESRCH) return false;
  const std::string running = ProgramNameOf(holder.Pid);
  return !running.empty() && running == FileNameOf(holder.ProgramName);
}

std::string HostOf(const TLockHolder& holder) {
  return holder.HostName.empty() ? "with the machine id " + holder.MachineId : holder.HostName;
}

// Reads or writes (`io`: pread or pwrite) up to `size` bytes from the file's
// start; how many, short at the file's end or an error.
template <class Io, class Byte>
std::size_t FromStart(Io io, int fd, Byte* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = io(fd, bytes + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// At most the bytes a lock file holds.
std::string ReadText(int fd) {
  std::string text(MaxWorkFolderLockBytes, '\0');
  text.resize(FromStart(::pread, fd, text.data(), text.size()));
  return text;
}

void WriteText(int fd, const std::string& text) {
  // A copy killed with the power leaves its text, not an empty file.
  if (::ftruncate(fd, 0) == 0 && FromStart(::pwrite, fd, text.data(), text.size()) == text.size())
    ::fdatasync(fd);
}

// What stands at the lock's name when it is no lock file of the program; null
// for a lock file: a small regular file that has no other name, so that
// rewriting it changes nothing anyone else keeps.
const char* NotALock(const struct stat& st) {
  if (S_ISREG(st.st_mode))
    return st.st_size > static_cast<off_t>(MaxWorkFolderLockBytes) || st.st_nlink > 1 ? "file"
                                                                                      : nullptr;
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISFIFO(st.st_mode)) return "named pipe";
  if (S_ISSOCK(st.st_mode)) return "socket";
  return "device";
}

// Renames `place` to the first free name "<place>.<n>.void"; 0, or the
// errno of the failure.
int MoveAside(const fs::path& place, fs::path& aside) {
  return platform::RenameToFreeName(
      place,
      [&place](int n) {
        fs::path name = place;
        name += ".";
        name += std::to_string(n);
        name += ".void";
        return name;
      },
      kAsideNames, aside);
}

void Tell(TWorkFolderLockStart& start, platform::PromptKind kind, const std::string& text) {
  start.Notice += (start.Notice.empty() ? "" : "\r\n") + text;
  if (kind == platform::PromptKind::Warning) start.NoticeKind = kind;
}

// Makes the lock's name free for a lock file: a link there is removed, never
// followed; anything else that is no lock file is renamed, never deleted.
// False, said in the notice, when that cannot be done.
bool ClearPlace(const std::string& folder, const fs::path& file, TWorkFolderLockStart& start) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return true;  // nothing there; the opening tells the rest
  const char* what = S_ISLNK(st.st_mode) ? "symbolic link" : NotALock(st);
  if (what == nullptr) return true;
  fs::path aside;
  const int err =
      S_ISLNK(st.st_mode) ? (::unlink(file.c_str()) == 0 ? 0 : errno) : MoveAside(file, aside);
  if (err == 0 && !S_ISLNK(st.st_mode))
    Tell(start, platform::PromptKind::Information,
         LockPlaceSetAsideMessage(what, file.string(), aside.string()));
  if (err == 0 || err == ENOENT) return true;
  Tell(start, platform::PromptKind::Warning,
       LockPlaceBlockedMessage(what, file.string(), std::strerror(err), folder));
  return false;
}

// The opening found something other than a file of its own at the name, or
// none: the name changed after ClearPlace looked.
bool TakenMeanwhile(int err) {
  return err == ELOOP || err == EISDIR || err == EINVAL || err == ENXIO || err == ENOENT;
}

}  // namespace

std::string LockFileText(const TLockHolder& holder) {
  return std::to_string(holder.Pid) + "\n" + holder.ProgramName + "\n" + holder.HostName + "\n" +
         holder.MachineId + "\n" + holder.BootId + "\n";
}

TLockHolder ParseLockFileText(std::string_view text) {
  TLockHolder holder;
  const std::string_view pid = NextLine(text);
  long long value = 0;
  const auto [end, ec] = std::from_chars(pid.data(), pid.data() + pid.size(), value);
  // A process id is a positive pid_t; anything else names no process, and
  // the rest of such a text is no lock's either.
  if (pid.empty() || ec != std::errc() || end != pid.data() + pid.size() || value <= 0 ||
      value > INT_MAX)
    return holder;
  holder.Pid = value;
  holder.ProgramName = NextLine(text);
  holder.HostName = NextLine(text);
  holder.MachineId = NextLine(text);
  holder.BootId = NextLine(text);
  return holder;
}

TLockHolder ThisProcessHolder(const std::string& hostName, const std::string& machineId,
                              const std::string& bootId) {
  TLockHolder self;
  self.Pid = ::getpid();
  self.ProgramName = ProgramNameOf(self.Pid);
  self.HostName = hostName;
  self.MachineId = machineId;
  self.BootId = bootId;
  return self;
}

TWorkFolderLock::~TWorkFolderLock() {
  if (fd_ < 0) return;
  // Where the kernel keeps no lock, another copy may have taken the file
  // over (believing this one gone): then it is that copy's.
  if (wrote_ && platform::IsStillAt(fd_, file_) && (kernelLock_ || ReadText(fd_) == written_))
    ::unlink(file_.c_str());
  ::close(fd_);
}

void TWorkFolderLock::TakeOver(int fd, bool kernelLock, const TLockHolder& self) {
  fd_ = fd;
  kernelLock_ = kernelLock;
  // A file of another user that this one may only read stays as it is: the
  // kernel's lock holds the folder all the same.
  if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) return;
  // A text cut short (a full disk) is this copy's all the same.
  WriteText(fd, LockFileText(self));
  written_ = ReadText(fd);
  wrote_ = true;
}

TWorkFolderLockStart TWorkFolderLock::Take(const std::string& folder, const TLockHolder& self) {
  TWorkFolderLockStart start;
  file_ = fs::path(folder) / WorkFolderLockName;
  const mode_t mode = platform::LockFileModeFor(folder);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!ClearPlace(folder, file_, start)) return start;
    std::string error;
    const int fd = platform::OpenLockFile(file_, mode, error).fd;
    if (fd < 0) {
      if (TakenMeanwhile(errno)) continue;
      return start;  // no lock file can be made here (a folder that cannot be written)
    }
    const platform::LockOutcome outcome = platform::TryLockDescriptor(fd);
    const bool kernelLock =
        outcome == platform::LockOutcome::Held || outcome == platform::LockOutcome::Busy;
    // What came to the name after the look is no more rewritten than what
    // stood there.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || NotALock(opened) != nullptr ||
        (kernelLock && !platform::IsStillAt(fd, file_))) {
      ::close(fd);
      continue;
    }
    const TLockHolder holder = ParseLockFileText(ReadText(fd));
    const bool elsewhere = holder.Pid > 0 && !OnThisMachine(holder, self);
    const bool inUse = outcome == platform::LockOutcome::Busy ||
                       (!kernelLock && !elsewhere && HolderRuns(holder, self));
    if (inUse || elsewhere) {
      ::close(fd);
      start.Start = false;
      start.Refusal =
          inUse ? FolderInUseMessage(folder, holder.Pid, elsewhere ? HostOf(holder) : "")
                : FolderHeldElsewhereMessage(folder, holder.Pid, HostOf(holder), file_.string());
      return start;
    }
    TakeOver(fd, kernelLock, self);
    return start;
  }
  return start;
}

}  // namespace prep
