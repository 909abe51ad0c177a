#include "platform/HolderLock.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/LockSeams.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Rounds of looking and acting that find the name changed by others in
// between. Each such round ends with one of them holding the lock, so a few
// copies started together need few; past the bound the start is refused
// rather than risk a second holder.
constexpr int kAttempts = 64;
// "<name>.1.void" .. ".1000.void" for what is set aside.
constexpr int kAsideNames = 1000;

void Act() {
  if (BeforeHolderLockAct) BeforeHolderLockAct();
}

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

// A process id: a positive pid_t in decimal digits alone.
long long PidOf(std::string_view text) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value <= 0 ||
      value > INT_MAX || text.front() == '+' || text.front() == '-')
    return 0;
  return value;
}

// The file name of the program `pid` runs: empty when it runs none (a
// process that ended, or a kernel thread); nothing when the process cannot
// be inspected (one of another user).
std::optional<std::string> ProgramNameOf(long long pid) {
  char target[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
  if (n < 0 && (errno == EACCES || errno == EPERM)) return std::nullopt;
  if (n <= 0 || n == static_cast<ssize_t>(sizeof target)) return std::string();
  std::string_view path(target, static_cast<std::size_t>(n));
  // A program replaced on disk while it runs.
  constexpr std::string_view deleted = " (deleted)";
  if (path.ends_with(deleted)) path.remove_suffix(deleted.size());
  return std::string(FileNameOf(path));
}

bool SameThing(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool StatAt(int dirFd, const std::string& name, struct stat& st) {
  return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

TPlaceThing ThingOf(const struct stat& st) {
  if (S_ISREG(st.st_mode))
    return st.st_size > static_cast<off_t>(kMaxHolderTextBytes) || st.st_nlink > 1
               ? TPlaceThing::File
               : TPlaceThing::LockFile;
  if (S_ISLNK(st.st_mode)) return TPlaceThing::SymbolicLink;
  if (S_ISDIR(st.st_mode)) return TPlaceThing::Folder;
  if (S_ISFIFO(st.st_mode)) return TPlaceThing::NamedPipe;
  if (S_ISSOCK(st.st_mode)) return TPlaceThing::Socket;
  return TPlaceThing::Device;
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

bool Writable(int fd) { return (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY; }

// Writes the holder's text over the file open as `fd`: what it holds then.
std::string WriteHolderFile(int fd, const std::string& text) {
  // A copy killed with the power leaves its text, not an empty file.
  if (::ftruncate(fd, 0) == 0 && FromStart(::pwrite, fd, text.data(), text.size()) == text.size())
    ::fdatasync(fd);
  return ReadHolderFile(fd);
}

// A name of this process's own beside the lock, for its new lock file and
// for what it moves out of the way: the name of a writer's temporary.
std::string PrivateName(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  return TemporaryPathOf(name, std::to_string(::getpid()) + '-' + std::to_string(counter++))
      .string();
}

// Gives the thing at `from` the free name `to`; 0 or the errno.
int RenameNoReplace(int dirFd, const std::string& from, const std::string& to) {
  Act();
  if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot rename without replacing: a second name is
  // never made over anything either.
  if (::linkat(dirFd, from.c_str(), dirFd, to.c_str(), 0) != 0) return errno;
  Act();
  ::unlinkat(dirFd, from.c_str(), 0);
  return 0;
}

// The new lock file of a start: made under a private name, locked and
// written before it takes the lock's name; removed unless it did.
class TNewLockFile {
 public:
  TNewLockFile(int dirFd, const std::string& lockName)
      : dirFd_(dirFd), name_(PrivateName(lockName)) {}
  ~TNewLockFile() {
    struct stat mine {};
    struct stat named {};
    if (fd_ >= 0 && ::fstat(fd_, &mine) == 0 && StatAt(dirFd_, name_, named) &&
        SameThing(mine, named))
      ::unlinkat(dirFd_, name_.c_str(), 0);
    if (fd_ >= 0) ::close(fd_);
  }
  TNewLockFile(const TNewLockFile&) = delete;
  TNewLockFile& operator=(const TNewLockFile&) = delete;

  // 0 once made (or made before), else the errno.
  int Make(const std::string& text, mode_t mode) {
    if (fd_ >= 0) return 0;
    fd_ = ::openat(dirFd_, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ < 0) return errno;
    // The umask of whoever made it must not lock the others out.
    ::fchmod(fd_, mode);
    kernelLock_ = TryLockDescriptor(fd_) == LockOutcome::Held;
    written_ = WriteHolderFile(fd_, text);
    return 0;
  }
  const std::string& Name() const { return name_; }
  bool KernelLock() const { return kernelLock_; }
  const std::string& Written() const { return written_; }
  // The descriptor, now the caller's: the file has the lock's name.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int dirFd_;
  std::string name_;
  int fd_ = -1;
  bool kernelLock_ = false;
  std::string written_;
};

// Moves what stands at the private name `from` in `folder` to the first free
// "<name>.<n>.void", named in `aside`; 0 or the errno.
int SetAside(const fs::path& folder, const std::string& from, const std::string& name,
             std::string& aside) {
  fs::path to;
  Act();
  const int err = RenameToFreeName(
      folder / from, [&](int n) { return folder / (name + "." + std::to_string(n) + ".void"); },
      kAsideNames, to);
  aside = to.string();
  return err;
}

// The turn of a copy to clear the lock's name: the kernel's lock on the
// folder, held while this lives.
class TFolderTurn {
 public:
  explicit TFolderTurn(int dirFd) : dirFd_(dirFd), outcome_(TryLockDescriptor(dirFd)) {}
  ~TFolderTurn() {
    if (outcome_ == LockOutcome::Held) ::flock(dirFd_, LOCK_UN);
  }
  TFolderTurn(const TFolderTurn&) = delete;
  TFolderTurn& operator=(const TFolderTurn&) = delete;
  bool Busy() const { return outcome_ == LockOutcome::Busy; }

 private:
  int dirFd_;
  LockOutcome outcome_;
};

}  // namespace

std::string HolderText(const THolder& holder, THolderTextForm form) {
  std::string text = std::to_string(holder.Pid) + "\n";
  if (form == THolderTextForm::Full) text += holder.ProgramName + "\n";
  text += holder.HostName + "\n";
  if (form == THolderTextForm::Full) text += holder.MachineId + "\n" + holder.BootId + "\n";
  return text;
}

THolder ParseHolderText(std::string_view text, THolderTextForm form) {
  THolder holder;
  const long long pid = PidOf(NextLine(text));
  // A text that names no process says nothing else either.
  if (pid == 0) return holder;
  if (form == THolderTextForm::PidAndHost) {
    // Whole, or it tells too little to act on: the host line ends with LF
    // and nothing follows.
    const std::size_t lf = text.find('\n');
    if (lf == 0 || lf == std::string_view::npos || lf + 1 != text.size()) return holder;
    holder.HostName = text.substr(0, lf);
    holder.Pid = pid;
    return holder;
  }
  holder.Pid = pid;
  holder.ProgramName = NextLine(text);
  holder.HostName = NextLine(text);
  holder.MachineId = NextLine(text);
  holder.BootId = NextLine(text);
  return holder;
}

std::string ThisHostName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return {};
  return host;
}

THolder ThisProcessHolder(const std::string& hostName, const std::string& machineId,
                          const std::string& bootId) {
  THolder self;
  self.Pid = ::getpid();
  self.ProgramName = ProgramNameOf(self.Pid).value_or("");
  self.HostName = hostName;
  self.MachineId = machineId;
  self.BootId = bootId;
  return self;
}

bool OnThisMachine(const THolder& holder, const THolder& self) {
  if (!holder.MachineId.empty() && !self.MachineId.empty())
    return holder.MachineId == self.MachineId;
  return holder.HostName.empty() || holder.HostName == self.HostName;
}

bool HolderRuns(const THolder& holder, const THolder& self) {
  if (holder.Pid <= 0 || holder.Pid > INT_MAX || holder.Pid == self.Pid) return false;
  if (!holder.BootId.empty() && !self.BootId.empty() && holder.BootId != self.BootId) return false;
  // EPERM: the process exists, another user's.
  if (::kill(static_cast<pid_t>(holder.Pid), 0) != 0 && errno == ESRCH) return false;
  // A process id taken by another program since is no holder.
  if (holder.ProgramName.empty()) return true;
  const std::optional<std::string> running = ProgramNameOf(holder.Pid);
  return !running || *running == FileNameOf(holder.ProgramName);
}

const char* PlaceThingName(TPlaceThing thing) {
  switch (thing) {
    case TPlaceThing::LockFile:
    case TPlaceThing::File:
      return "file";
    case TPlaceThing::Folder:
      return "folder";
    case TPlaceThing::NamedPipe:
      return "named pipe";
    case TPlaceThing::Socket:
      return "socket";
    case TPlaceThing::Device:
      return "device";
    case TPlaceThing::SymbolicLink:
      return "symbolic link";
  }
  return "file";
}

int OpenToLockAt(int dirFd, const std::string& name, const struct stat& seen) {
  // No link is followed, and a FIFO cannot hold the opening.
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = -1;
  if (S_ISREG(seen.st_mode)) {
    fd = ::openat(dirFd, name.c_str(), O_RDWR | flags);
    if (fd < 0 && (errno == EACCES || errno == EPERM))
      fd = ::openat(dirFd, name.c_str(), O_RDONLY | flags);
  } else if (S_ISDIR(seen.st_mode)) {
    fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | flags);
  } else if (S_ISFIFO(seen.st_mode)) {
    fd = ::openat(dirFd, name.c_str(), O_RDONLY | flags);
  } else {
    // A link cannot carry a lock, and a socket or device is not opened to try.
    errno = EOPNOTSUPP;
    return -1;
  }
  struct stat opened {};
  if (fd < 0) {
    const int err = errno;
    errno = StatAt(dirFd, name, opened) && SameThing(opened, seen) ? err : ESTALE;
    return -1;
  }
  if (::fstat(fd, &opened) != 0 || !SameThing(opened, seen)) {
    ::close(fd);
    errno = ESTALE;
    return -1;
  }
  return fd;
}

bool TakeAwayIfSame(int dirFd, const std::string& name, const struct stat& seen,
                    const std::string& privateName) {
  // Nobody else uses the private name, so a plain rename replaces nothing.
  Act();
  if (::renameat(dirFd, name.c_str(), dirFd, privateName.c_str()) != 0) return false;
  struct stat moved {};
  if (StatAt(dirFd, privateName, moved) && SameThing(moved, seen)) return true;
  // Something else had come to the name: it goes back.
  RenameNoReplace(dirFd, privateName, name);
  return false;
}

std::string ReadHolderFile(int fd) {
  std::string text(kMaxHolderTextBytes, '\0');
  text.resize(FromStart(::pread, fd, text.data(), text.size()));
  return text;
}

void THolderLock::Release() {
  if (fd_ >= 0) {
    struct stat mine {};
    struct stat named {};
    // Where the kernel keeps no lock, another copy may have taken the file
    // over (believing this one gone): then it is that copy's.
    if (owner_ == ::getpid() && mine_ && ::fstat(fd_, &mine) == 0 && StatAt(dirFd_, name_, named) &&
        SameThing(mine, named) && (kernelLock_ || ReadHolderFile(fd_) == written_))
      ::unlinkat(dirFd_, name_.c_str(), 0);
    ::close(fd_);
  }
  if (dirFd_ >= 0) ::close(dirFd_);
  fd_ = dirFd_ = -1;
  owner_ = 0;
  name_.clear();
  kernelLock_ = mine_ = false;
  written_.clear();
}

THolderLockStart THolderLock::Take(const fs::path& folder, const std::string& name,
                                   const THolder& self, THolderTextForm form, mode_t mode) {
  Release();
  THolderLockStart start;
  // Closed after the new lock file, which is removed through it, unless the
  // lock keeps it.
  struct TFolder {
    int fd;
    ~TFolder() {
      if (fd >= 0) ::close(fd);
    }
  } opened{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  const int dirFd = opened.fd;
  if (dirFd < 0) {
    start.Error = errno;
    return start;
  }
  const std::string text = HolderText(self, form);
  TNewLockFile fresh(dirFd, name);
  // This copy holds the file open as `fd` at the name.
  const auto hold = [&](int fd, bool kernelLock, bool mine, const std::string& written) {
    fd_ = fd;
    dirFd_ = dirFd;
    opened.fd = -1;
    owner_ = ::getpid();
    name_ = name;
    kernelLock_ = kernelLock;
    mine_ = mine;
    written_ = written;
    start.Error = 0;
    start.Outcome = THolderLockOutcome::Holds;
    return start;
  };
  const auto unlocked = [&](int fd) {
    if (fd >= 0) ::close(fd);
    start.Outcome = THolderLockOutcome::Unlocked;
    return start;
  };
  // The lock's name could not be cleared of `thing`: said, and the copy goes
  // on without a lock.
  const auto blocked = [&](int fd, TPlaceThing thing, int err) {
    start.Events.push_back({thing, "", "", err});
    return unlocked(fd);
  };

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    struct stat seen {};
    if (!StatAt(dirFd, name, seen)) {
      start.Error = errno;
      if (start.Error != ENOENT) return unlocked(-1);
      // The name is free: the new file takes it whole, or finds it taken.
      start.Error = fresh.Make(text, mode);
      if (start.Error != 0) return unlocked(-1);  // a folder that cannot be written
      start.Error = RenameNoReplace(dirFd, fresh.Name(), name);
      if (start.Error == EEXIST) continue;
      if (start.Error != 0) return unlocked(-1);
      return hold(fresh.Release(), fresh.KernelLock(), true, fresh.Written());
    }
    const TPlaceThing thing = ThingOf(seen);
    const int fd = OpenToLockAt(dirFd, name, seen);
    if (fd < 0 && (errno == ESTALE || errno == ENOENT)) continue;  // changed since the look
    LockOutcome lock = LockOutcome::Unsupported;
    if (fd >= 0) lock = TryLockDescriptor(fd);
    const bool regular = S_ISREG(seen.st_mode);
    // A second name does not keep a file from being a holder's.
    if (regular && fd >= 0 && seen.st_size <= static_cast<off_t>(kMaxHolderTextBytes))
      start.Holder = ParseHolderText(ReadHolderFile(fd), form);
    // The kernel's lock first: whatever holds it is alive.
    if (lock == LockOutcome::Busy) {
      ::close(fd);
      start.Busy = true;
      start.Elsewhere = start.Holder.Pid > 0 && !OnThisMachine(start.Holder, self);
      start.Outcome = THolderLockOutcome::Refused;
      return start;
    }
    // A file that cannot even be read may be a live holder's: it stays.
    if (regular && fd < 0) return blocked(-1, thing, errno);
    const bool kernelLock = lock == LockOutcome::Held;
    // A lock written on another computer is never taken over; where the
    // kernel keeps no lock, a holder that runs here keeps it.
    const bool elsewhere = start.Holder.Pid > 0 && !OnThisMachine(start.Holder, self);
    if (elsewhere || (!kernelLock && HolderRuns(start.Holder, self))) {
      ::close(fd);
      start.Elsewhere = elsewhere;
      start.Outcome = THolderLockOutcome::Refused;
      return start;
    }
    start.Holder = {};
    // Nothing that runs holds what stands there. A lock file of a holder
    // that ended is replaced without a word; anything else is said.
    const bool deadLock = thing == TPlaceThing::LockFile;
    // Where no new file can be made or none can be swapped in, a dead lock
    // file whose kernel lock this copy now holds serves as it is.
    const auto holdInPlace = [&] {
      if (!Writable(fd)) return hold(fd, kernelLock, false, "");
      return hold(fd, kernelLock, true, WriteHolderFile(fd, text));
    };
    const auto stillThere = [&] {
      struct stat now {};
      if (StatAt(dirFd, name, now) && SameThing(now, seen)) return true;
      ::close(fd);
      return false;
    };
    if (const int err = fresh.Make(text, mode); err != 0) {
      if (deadLock && kernelLock && !stillThere()) continue;
      if (deadLock && kernelLock) return holdInPlace();
      if (deadLock) return unlocked(fd);
      return blocked(fd, thing, err);
    }
    // One copy at a time clears the name, so that no copy puts back (below)
    // what another one has just put there. Where the file system keeps no
    // locks the swaps and the looks after them go on alone.
    TFolderTurn turn(dirFd);
    if (turn.Busy()) {
      // Another copy is clearing the name and will hold the lock: look again.
      ::close(fd);
      ::sched_yield();
      continue;
    }
    // The new lock file and the thing at the name change places in one
    // step; then the thing at the private name must be the one looked at.
    Act();
    if (::renameat2(dirFd, fresh.Name().c_str(), dirFd, name.c_str(), RENAME_EXCHANGE) != 0) {
      const int err = errno;
      if (err == ENOENT) {
        ::close(fd);
        continue;
      }
      if (deadLock && kernelLock && !stillThere()) continue;
      if (deadLock && kernelLock) return holdInPlace();
      if (err != EINVAL && err != ENOSYS) return blocked(fd, thing, err);
      // A file system that cannot swap: what stands there is moved to a
      // private name when it is still the thing looked at, and the next
      // round finds the name free.
      const std::string away = PrivateName(name);
      if (TakeAwayIfSame(dirFd, name, seen, away)) {
        if (thing == TPlaceThing::SymbolicLink || deadLock) {
          char target[PATH_MAX];
          const ssize_t n = ::readlinkat(dirFd, away.c_str(), target, sizeof target);
          Act();
          ::unlinkat(dirFd, away.c_str(), 0);
          if (!deadLock)
            start.Events.push_back(
                {thing, n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "", "", 0});
        } else {
          std::string aside;
          const int setAside = SetAside(folder, away, name, aside);
          if (setAside != 0) {
            RenameNoReplace(dirFd, away, name);
            return blocked(fd, thing, setAside);
          }
          start.Events.push_back({thing, "", aside, 0});
        }
      }
      ::close(fd);
      continue;
    }
    struct stat swapped {};
    if (!StatAt(dirFd, fresh.Name(), swapped) || !SameThing(swapped, seen)) {
      // Another copy acted on the name meanwhile: what it put there goes
      // back, and the next round looks at it.
      Act();
      ::renameat2(dirFd, fresh.Name().c_str(), dirFd, name.c_str(), RENAME_EXCHANGE);
      ::close(fd);
      continue;
    }
    // This copy's file has the name; the thing looked at has the private one.
    if (deadLock || thing == TPlaceThing::SymbolicLink) {
      char target[PATH_MAX];
      const ssize_t n = ::readlinkat(dirFd, fresh.Name().c_str(), target, sizeof target);
      Act();
      ::unlinkat(dirFd, fresh.Name().c_str(), 0);
      if (!deadLock)
        start.Events.push_back(
            {thing, n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "", "", 0});
    } else {
      std::string aside;
      const int err = SetAside(folder, fresh.Name(), name, aside);
      if (err != 0) {
        // No free name: the thing goes back where it stood.
        Act();
        ::renameat2(dirFd, fresh.Name().c_str(), dirFd, name.c_str(), RENAME_EXCHANGE);
        return blocked(fd, thing, err);
      }
      start.Events.push_back({thing, "", aside, 0});
    }
    if (fd >= 0) ::close(fd);
    return hold(fresh.Release(), fresh.KernelLock(), true, fresh.Written());
  }
  // Others kept changing the name: refused rather than risk a second holder.
  start.Outcome = THolderLockOutcome::Refused;
  return start;
}

}  // namespace platform
