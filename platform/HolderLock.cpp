#include "platform/HolderLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/LockSeams.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Rounds of looking and acting at the lock's name. Inside a turn only
// something outside the programs changes the name, and each round either
// ends the start or clears the name of one thing; past the bound the name is
// taken to be busy.
constexpr int kRounds = 4;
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

// A machine or boot id as the system gives it (/etc/machine-id: 32 hex
// digits; boot_id, and other systems' ids: 36 with dashes), or none.
bool IsSystemId(std::string_view id) {
  return id.empty() || (id.size() >= 32 && id.size() <= 36 &&
                        id.find_first_not_of("0123456789abcdefABCDEF-") == std::string_view::npos);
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

// The text of a small file of the system (under /proc); empty when unreadable.
std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether the name the system keeps for the process `pid` is `program`'s: a
// process gone has none, and the system keeps at most 15 characters of the
// program's file name.
bool KeptNameIs(long long pid, const std::string& program) {
  std::string name = ReadSmallFile("/proc/" + std::to_string(pid) + "/comm");
  if (name.ends_with('\n')) name.pop_back();
  return !name.empty() && std::string(FileNameOf(program)).substr(0, 15) == name;
}

// Whether the process `pid` no longer runs: gone, or ended and not yet
// waited for by its parent.
bool Ended(long long pid) {
  if (pid <= 0 || pid > INT_MAX || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
    return true;
  // The state follows the program's name, which may hold anything but ends
  // with the last ')'.
  const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && stat.size() > close + 2 &&
         (stat[close + 2] == 'Z' || stat[close + 2] == 'X');
}

// Whether this user can look at neither the program of the running process
// `pid` nor the name the system keeps for it: /proc mounted with hidepid
// hides other users' processes. Whether it runs a copy is then not known.
bool Hidden(long long pid) {
  return !Ended(pid) && ProgramNameOf(pid).value_or("").empty() &&
         ReadSmallFile("/proc/" + std::to_string(pid) + "/comm").empty();
}

// Whether the process `pid` runs one of `programs` (any, where none are
// given): by its program's file name, or by the name the system keeps for it
// where that cannot be looked at (another user's process).
bool RunsOneOf(long long pid, const std::vector<std::string>& programs) {
  if (programs.empty()) return true;
  const std::string running = ProgramNameOf(pid).value_or("");
  return std::any_of(programs.begin(), programs.end(), [&](const std::string& program) {
    return running.empty() ? KeptNameIs(pid, program) : FileNameOf(program) == running;
  });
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

bool StillAt(int dirFd, const std::string& name, int fd) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && StatAt(dirFd, name, named) && SameThing(opened, named);
}

TPlaceThing ThingAt(int dirFd, const std::string& name) {
  struct stat st {};
  return StatAt(dirFd, name, st) ? ThingOf(st) : TPlaceThing::File;
}

std::string LinkTarget(int dirFd, const std::string& name) {
  char target[PATH_MAX];
  const ssize_t n = ::readlinkat(dirFd, name.c_str(), target, sizeof target);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Whether the process `pid` has the file `file` open, as every holder keeps
// its lock file open; nothing where its descriptors cannot be looked at
// (another user's process).
std::optional<bool> HasOpen(long long pid, const struct stat& file) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  const int dirFd = ::open(fds.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return errno == EACCES || errno == EPERM ? std::nullopt : std::optional(false);
  bool open = false;
  for (const std::string& fd : NamesAt(dirFd)) {
    struct stat st {};
    if (fd != "." && fd != ".." && ::fstatat(dirFd, fd.c_str(), &st, 0) == 0 && SameThing(st, file))
      open = true;
  }
  ::close(dirFd);
  return open;
}

// A text that names no program of the lock's own is still a holder's when
// the process it names runs here the very program it names (a copy started
// under a file name of its own writes that name) and has `file` open. A note
// that happens to name a process and its program (1, systemd) stays a note.
// Where the kernel's lock works and was free (`lock` Held), no copy holds
// the file, as every copy holds that lock where it works: a note. Where that
// process cannot be looked into, the name the system keeps for it decides,
// but only where no kernel's lock (Busy) keeps the folder anyway: then a live
// copy is never set aside, and a refusal names no process it cannot be sure
// of.
bool RunsTheProgramItNames(const THolder& holder, const THolder& self, const struct stat& file,
                           LockOutcome lock) {
  if (lock == LockOutcome::Held || holder.Pid <= 0 || holder.ProgramName.empty() ||
      !OnThisMachine(holder, self) || !HolderRuns(holder, self) || !SeenRunningItsProgram(holder))
    return false;
  return HasOpen(holder.Pid, file).value_or(lock != LockOutcome::Busy);
}

// One look at what stands at the lock's name: a regular file is opened, its
// kernel lock tried and its text read.
struct TLook {
  TLook(int dirFd, const std::string& name, THolderTextForm form,
        const std::vector<std::string>& programs, const THolder& self) {
    if (!StatAt(dirFd, name, Seen)) {
      Free = errno == ENOENT;
      Error = Free ? 0 : errno;
      return;
    }
    Thing = ThingOf(Seen);
    if (!S_ISREG(Seen.st_mode)) {
      // No lock file, but held open all the same: while it is, no new thing
      // at the name can get its inode number and pass for it.
      Fd = ::openat(dirFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
      struct stat opened {};
      Changed = Fd < 0 || ::fstat(Fd, &opened) != 0 || !SameThing(opened, Seen);
      return;
    }
    Fd = OpenToLockAt(dirFd, name, Seen);
    if (Fd < 0) {
      Changed = errno == ESTALE || errno == ENOENT;
      Unreadable = !Changed;
      Error = Changed ? 0 : errno;
      return;
    }
    Lock = TryLockDescriptor(Fd);
    // A holder that ends removes its file: one locked after that is no
    // longer the file at the name.
    if (Lock == LockOutcome::Held && !StillAt(dirFd, name, Fd)) {
      Changed = true;
      return;
    }
    if (Seen.st_size > static_cast<off_t>(kMaxHolderTextBytes)) return;
    const std::string text = ReadHolderFile(Fd);
    Holder = ParseHolderText(text, form, programs);
    if (Holder.Pid == 0 && !programs.empty()) {
      const THolder named = ParseHolderText(text, form);
      if (RunsTheProgramItNames(named, self, Seen, Lock)) Holder = named;
    }
    // Only a holder's text is a lock, or none: a copy ended before it wrote.
    LockText = text.empty() || Holder.Pid > 0;
  }
  ~TLook() {
    if (Fd >= 0) ::close(Fd);
  }
  TLook(const TLook&) = delete;
  TLook& operator=(const TLook&) = delete;

  bool Free = false;        // nothing there
  bool Changed = false;     // something else came between the look and the opening
  bool Unreadable = false;  // a regular file that cannot be opened (Error)
  int Error = 0;
  struct stat Seen {};
  TPlaceThing Thing = TPlaceThing::File;
  int Fd = -1;  // open on what was seen (a regular file for reading or writing)
  LockOutcome Lock = LockOutcome::Unsupported;
  THolder Holder;         // what its text names
  bool LockText = false;  // a holder's text, or empty
};

// What the kernel's list of the locks on this computer (/proc/locks) says of
// a file that this user cannot open to try its lock.
enum class TKernelList {
  Unknown,  // the list cannot be read, or cannot be trusted for this folder
  Free,     // no process holds a lock on the file
  Held,     // a process holds one (KernelHolder names it)
};

// Local file systems whose locks this computer's kernel alone keeps, and
// whose files its list names by the numbers stat gives them. Any other may
// keep its locks on another computer (a network or cluster file system,
// FUSE) or name its files otherwise (overlay; btrfs, whose list names the
// file system's device, not the subvolume's): not trusted.
bool LocksKeptHere(int dirFd) {
  struct statfs fs {};
  if (::fstatfs(dirFd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // XFS
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0xF2F52010:  // F2FS
    case 0x3153464A:  // JFS
    case 0x52654973:  // ReiserFS
    case 0x3434:      // NILFS2
    case 0x482B:      // HFS+
    case 0x4D44:      // FAT (msdos, vfat)
    case 0x2011BAB0:  // exFAT
    case 0x5346544E:  // NTFS
    case 0x7366746E:  // NTFS (ntfs3)
      return true;
    default:
      return false;
  }
}

// Whether this process is in the system's first PID namespace, the one whose
// list of locks shows every process's: the list seen in a sandbox's or a
// container's leaves out the locks of all processes outside it. The kernel
// gives the first one a fixed inode number.
bool InFirstPidNamespace() {
  struct stat st {};
  return ::stat("/proc/self/ns/pid", &st) == 0 && st.st_ino == 0xEFFFFFFCU;
}

// The processes that hold a lock on the file `file` (device and inode) by
// the kernel's list, 0 for a lock that names none (an open file
// description's, listed as -1); nothing when the list cannot be read.
std::optional<std::vector<long long>> KernelLockHolders(const struct stat& file) {
  std::ifstream in("/proc/locks");
  if (!in) return std::nullopt;
  std::ostringstream read;
  read << in.rdbuf();
  std::istringstream list(SeenKernelLockList ? SeenKernelLockList(read.str()) : read.str());
  std::vector<long long> holders;
  // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has
  // "->" after the number and holds nothing.
  for (std::string line; std::getline(list, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, where;
    if (!(fields >> number >> kind) || kind == "->" || !(fields >> mode >> access >> pid >> where))
      continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    char tail = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu%c", &major, &minor, &inode, &tail) != 3) continue;
    if (major == ::major(file.st_dev) && minor == ::minor(file.st_dev) && inode == file.st_ino)
      holders.push_back(std::max(0LL, std::atoll(pid.c_str())));
  }
  return holders;
}

// Whether the kernel's list tells what holds the files of the folder open as
// `dirFd`: read in the system's first PID namespace, of a local file system
// whose locks the kernel keeps, seen in the list by the numbers stat gives
// (this process's own lock on the folder is found).
bool KernelListServes(int dirFd) {
  if (!InFirstPidNamespace() || !LocksKeptHere(dirFd)) return false;
  const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool seen = false;
  // A shared lock: another start looking at the same moment takes one too.
  if ((!InjectedLockFailure || InjectedLockFailure(fd) == 0) &&
      ::flock(fd, LOCK_SH | LOCK_NB) == 0 && ::fstat(fd, &st) == 0) {
    const auto holders = KernelLockHolders(st);
    seen = holders && std::count(holders->begin(), holders->end(), ::getpid()) > 0;
  }
  ::close(fd);
  return seen;
}

// What the kernel's list says of the file `file` in the folder open as
// `dirFd`; `holder`: the first process that holds it, 0 where unnamed.
TKernelList JudgeByKernelList(int dirFd, const struct stat& file, long long& holder) {
  if (!KernelListServes(dirFd)) return TKernelList::Unknown;
  const auto holders = KernelLockHolders(file);
  if (!holders) return TKernelList::Unknown;
  if (holders->empty()) return TKernelList::Free;
  holder = holders->front();
  return TKernelList::Held;
}

// A name of this process's own beside the lock, where a new lock file is made
// whole before it takes the lock's name: only where nothing takes turns.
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

// A new lock file at the free name `name`, locked and holding `text`: the
// descriptor, or -1 with errno (EEXIST: the name is taken). A copy alone at
// the name makes it there; others make it whole under a private name first,
// so that whoever finds it at the name finds it written.
struct TNewLock {
  int Fd = -1;
  bool KernelLock = false;
  std::string Written;
};
TNewLock MakeLockFile(int dirFd, const std::string& name, const std::string& text, mode_t mode,
                      bool alone) {
  TNewLock made;
  // Nor does a file that must still be given the folder's group take the
  // name at once: a member whose own group is another would find it shut.
  struct stat folder {};
  const bool regroup = ::fstat(dirFd, &folder) == 0 && MadeWithoutFolderGroup(folder);
  const std::string at = alone && !regroup ? name : PrivateName(name);
  Act();
  made.Fd = ::openat(dirFd, at.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (made.Fd < 0) return made;
  // The umask of whoever made it must not lock the others out.
  ::fchmod(made.Fd, mode);
  if (regroup) {
    Act();
    GiveFolderGroup(made.Fd, folder);
  }
  made.KernelLock = TryLockDescriptor(made.Fd) == LockOutcome::Held;
  made.Written = WriteHolderFile(made.Fd, text);
  if (at != name) {
    if (const int err = RenameNoReplace(dirFd, at, name); err != 0) {
      ::unlinkat(dirFd, at.c_str(), 0);
      ::close(made.Fd);
      made.Fd = -1;
      errno = err;
    }
  }
  return made;
}

// Moves the thing `seen` at `from` to the first free "<name>.<n>.void",
// named in `aside`: 0, ESTALE when `from` held something else by then (put
// back, or left at `aside` when `from` was taken again meanwhile: `*other` is
// set), or the errno of a move that could not be made.
int MoveAside(int dirFd, const fs::path& folder, const std::string& from, const std::string& name,
              const struct stat& seen, std::string& aside, bool* other) {
  fs::path to;
  Act();
  const int err = RenameToFreeName(
      folder / from, [&](int n) { return folder / (name + "." + std::to_string(n) + ".void"); },
      kAsideNames, to);
  if (err != 0) return err == ENOENT ? ESTALE : err;
  aside = to.filename().string();
  struct stat moved {};
  if (StatAt(dirFd, aside, moved) && SameThing(moved, seen)) return 0;
  *other = RenameNoReplace(dirFd, aside, from) != 0;
  return ESTALE;
}

// Gives the file set aside as `aside` its name `name` back, where this copy's
// new lock open as `fd` stands: true when it is at its name again. The names
// are swapped, so that the name is never empty, and this copy's file then
// goes; where they cannot be swapped, the file goes back over this copy's
// own only.
bool GiveNameBack(int dirFd, const std::string& aside, const std::string& name, int fd) {
  struct stat mine {};
  if (::fstat(fd, &mine) != 0) return false;
  Act();
  if (::renameat2(dirFd, aside.c_str(), dirFd, name.c_str(), RENAME_EXCHANGE) == 0) {
    struct stat swapped {};
    if (StatAt(dirFd, aside, swapped) && SameThing(swapped, mine)) {
      Act();
      ::unlinkat(dirFd, aside.c_str(), 0);
    }
    return true;
  }
  if ((errno != EINVAL && errno != ENOSYS) || !StillAt(dirFd, name, fd)) return false;
  Act();
  return ::renameat(dirFd, aside.c_str(), dirFd, name.c_str()) == 0;
}

// What a look found that is no lock of a running holder, set aside at the
// lock's name `name` (or where it was found, `from`): a dead lock or a link
// goes, anything else stays under its new name; what became of it is said in
// `events`. 0, ESTALE or the errno of MoveAside.
int Clear(int dirFd, const fs::path& folder, const std::string& from, const std::string& name,
          const TLook& look, std::vector<TPlaceEvent>& events) {
  std::string aside;
  bool other = false;
  const int err = MoveAside(dirFd, folder, from, name, look.Seen, aside, &other);
  const std::string hidden = from == name ? "" : (folder / from).string();
  if (other) events.push_back({ThingAt(dirFd, aside), "", (folder / aside).string(), 0, hidden});
  if (err != 0) return err;
  if (look.LockText || look.Thing == TPlaceThing::SymbolicLink) {
    const std::string target = LinkTarget(dirFd, aside);
    Act();
    ::unlinkat(dirFd, aside.c_str(), 0);
    if (!look.LockText) events.push_back({look.Thing, target, "", 0, hidden});
  } else {
    events.push_back({look.Thing, "", (folder / aside).string(), 0, hidden});
  }
  return 0;
}

// What copies that were ended left under private names beside the lock
// (".<name>.<pid>-<n>.tmp" of a process that no longer runs): their own new
// lock files (empty, or naming a holder of this machine that is gone) are
// removed; anything else, what an earlier version moved out of the lock's
// way, comes back into sight as "<name>.<n>.void".
void UncoverLeftovers(int dirFd, const fs::path& folder, const std::string& name,
                      const THolder& self, THolderTextForm form,
                      const std::vector<std::string>& programs, std::vector<TPlaceEvent>& events) {
  for (const std::string& entry : NamesAt(dirFd)) {
    const std::string tag = TemporaryTagOf(name, entry);
    if (tag.empty()) continue;
    const long long pid = std::atoll(tag.c_str());
    if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const TLook look(dirFd, entry, form, programs, self);
    if (look.Free || look.Changed || look.Unreadable || look.Lock == LockOutcome::Busy) continue;
    if (!look.LockText) {
      Clear(dirFd, folder, entry, name, look, events);
    } else if (look.Holder.Pid == 0 ||
               (OnThisMachine(look.Holder, self) && !HolderRuns(look.Holder, self))) {
      Act();
      ::unlinkat(dirFd, entry.c_str(), 0);
    }
  }
}

// `self` asking whether a holder runs as if it were another process, so
// that this process counts as one that runs.
THolder AskingAsAnother(const THolder& self) {
  THolder asker = self;
  asker.Pid = 0;
  return asker;
}

// Whether the process of this machine's present boot that `holder` names
// runs, but this user cannot look at it (Hidden): whether it is the copy its
// text names is not known, so it is named as a process alone.
bool HidesItsProgram(const THolder& holder, const THolder& self) {
  THolder anyProgram = holder;
  anyProgram.ProgramName.clear();
  return HolderRuns(anyProgram, AskingAsAnother(self)) && Hidden(holder.Pid);
}

// The turn's file `name` in `folder`, made whole with the folder's group
// under a private name before it takes its name, where a file made at the
// name would have the maker's own group (MadeWithoutFolderGroup): a member
// whose own group is another never finds it there shut to them. What a copy
// killed on the way left under such a name goes first. Elsewhere, and where
// this fails, the turn's file is made at its name.
void MakeTurnFileForTheGroup(const fs::path& folder, const std::string& name, mode_t mode) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !MadeWithoutFolderGroup(st)) return;
  RemoveStaleTemporaries(folder / name);
  const std::string made = (folder / PrivateName(name)).string();
  Act();
  const int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return;
  ::fchmod(fd, mode);
  Act();
  GiveFolderGroup(fd, st);
  ::close(fd);
  if (RenameNoReplace(AT_FDCWD, made, (folder / name).string()) != 0) ::unlink(made.c_str());
}

// The turn of a copy at the lock's name: the kernel's lock on a file of its
// own beside the lock (`name`), opened for writing so that it locks wherever
// the lock file does, and waited for up to kTurnWaitSeconds. Alone(): this
// copy is the only one looking at the lock's name.
class TTurn {
 public:
  TTurn(int dirFd, const fs::path& folder, const std::string& name, mode_t mode) {
    if (name.empty()) {
      alone_ = true;  // the folder is this copy's own
      return;
    }
    const fs::path file = folder / name;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kTurnWaitSeconds);
    for (;;) {
      // No turn can be had here (a folder nobody may write, something else at
      // its name): the lock's name is looked at as where no locks are kept.
      // What stands at the name and cannot serve stays as it is; a link, a
      // named pipe or a device is not even opened.
      struct stat st {};
      const bool there = ::lstat(file.c_str(), &st) == 0;
      if (there && !S_ISREG(st.st_mode)) {
        Block(ThingOf(st), 0);
        return;
      }
      std::string error;
      if (!there) MakeTurnFileForTheGroup(folder, name, mode);
      fd_ = OpenLockFile(file, mode, error).fd;
      int err = errno;
      LockOutcome lock = LockOutcome::Busy;
      if (fd_ < 0 && there && (err == EACCES || err == EPERM)) {
        // A file this user cannot open: the kernel's list tells whether a
        // copy takes its turn on it now (then this one waits), or whether it
        // can go aside for a turn's file that serves.
        long long holder = 0;
        const TKernelList judged = JudgeByKernelList(dirFd, st, holder);
        if (judged == TKernelList::Free) {
          std::string aside;
          bool other = false;
          const int moved = MoveAside(dirFd, folder, name, name, st, aside, &other);
          if (moved == 0)
            aside_ = TPlaceEvent{TPlaceThing::File, "", (folder / aside).string(), 0, "", true};
          if (moved == 0 || moved == ESTALE) continue;
        }
        if (judged != TKernelList::Held) {
          Block(ThingOf(st), err);
          return;
        }
      } else if (fd_ < 0) {
        if (there && err != ENOENT) Block(ThingOf(st), err);
        return;
      } else {
        lock = TryLockDescriptor(fd_, &err);
      }
      if (lock == LockOutcome::Held && IsStillAt(fd_, file)) {
        alone_ = true;
        return;
      }
      // A file this user may only read, where the file system locks only
      // what is open for writing (EBADF), cannot serve; one that keeps no
      // locks at all gives no turns anyway.
      const bool readOnly = fd_ >= 0 && !Writable(fd_);
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      if (lock == LockOutcome::Failed)
        Block(TPlaceThing::File, err);
      else if (lock == LockOutcome::Unsupported && readOnly && err == EBADF)
        Block(TPlaceThing::File, EACCES);
      if (lock != LockOutcome::Held && lock != LockOutcome::Busy) return;
      const bool wait =
          WhileWaitingForTurn ? WhileWaitingForTurn() : std::chrono::steady_clock::now() < until;
      if (lock == LockOutcome::Busy && !wait) {
        busy_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~TTurn() {
    if (fd_ >= 0) ::close(fd_);
  }
  TTurn(const TTurn&) = delete;
  TTurn& operator=(const TTurn&) = delete;
  bool Alone() const { return alone_; }
  bool Busy() const { return busy_; }
  // What stands at the turn's name and cannot serve for it (Turn set).
  const std::optional<TPlaceEvent>& Blocked() const { return blocked_; }
  // A file at the turn's name that no process held and this user could not
  // open, set aside (Turn set).
  const std::optional<TPlaceEvent>& SetAside() const { return aside_; }

 private:
  void Block(TPlaceThing thing, int err) { blocked_ = TPlaceEvent{thing, "", "", err, "", true}; }

  int fd_ = -1;
  bool alone_ = false;
  bool busy_ = false;
  std::optional<TPlaceEvent> blocked_;
  std::optional<TPlaceEvent> aside_;
};

}  // namespace

std::string HolderText(const THolder& holder, THolderTextForm form) {
  std::string text = std::to_string(holder.Pid) + "\n";
  if (form == THolderTextForm::Full) text += holder.ProgramName + "\n";
  text += holder.HostName + "\n";
  if (form == THolderTextForm::Full) text += holder.MachineId + "\n" + holder.BootId + "\n";
  return text;
}

THolder ParseHolderText(std::string_view text, THolderTextForm form,
                        const std::vector<std::string>& programs) {
  THolder holder;
  // Only the whole text, line for line as a holder writes it, names a
  // holder: anything else (a user's file whose first line is a number, a
  // note of five lines) is no lock, and says nothing.
  const auto lines = std::count(text.begin(), text.end(), '\n');
  if (lines != (form == THolderTextForm::Full ? 5 : 2) || !text.ends_with('\n')) return holder;
  const long long pid = PidOf(NextLine(text));
  if (pid == 0) return holder;
  holder.Pid = pid;
  if (form == THolderTextForm::Full) {
    holder.ProgramName = NextLine(text);
    if (!programs.empty() &&
        std::find(programs.begin(), programs.end(), holder.ProgramName) == programs.end())
      return THolder();
  }
  holder.HostName = NextLine(text);
  if (form == THolderTextForm::PidAndHost) return holder.HostName.empty() ? THolder() : holder;
  holder.MachineId = NextLine(text);
  holder.BootId = NextLine(text);
  return IsSystemId(holder.MachineId) && IsSystemId(holder.BootId) ? holder : THolder();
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
  // A process id taken by another program since is no holder; one whose
  // program the system hides from this user (hidepid) may be the copy, and
  // keeps what it holds.
  if (holder.ProgramName.empty()) return true;
  const std::optional<std::string> running = ProgramNameOf(holder.Pid);
  return !running || *running == FileNameOf(holder.ProgramName) || Hidden(holder.Pid);
}

bool SeenRunningItsProgram(const THolder& holder) {
  return holder.ProgramName.empty() || ProgramNameOf(holder.Pid) ||
         KeptNameIs(holder.Pid, holder.ProgramName);
}

bool ProcessStartedAfter(long long pid, const struct timespec& when) {
  // The start in clock ticks after boot: the 22nd field, counted after the
  // program's name, which may hold anything but ends with the last ')'.
  const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int n = 3; n <= 22 && (fields >> field); ++n) {
  }
  const long long ticks = std::atoll(field.c_str());
  // The boot time, in whole seconds since the epoch.
  const std::string all = ReadSmallFile("/proc/stat");
  const std::size_t at = all.find("\nbtime ");
  const long hz = ::sysconf(_SC_CLK_TCK);
  if (!fields || ticks <= 0 || at == std::string::npos || hz <= 0) return false;
  const long long boot = std::atoll(all.c_str() + at + 7);
  // Both times are known to a second or so: clearly after means two more.
  return boot + ticks / hz > static_cast<long long>(when.tv_sec) + 2;
}

std::vector<std::string> NamesAt(int dirFd) {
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
                                   const THolder& self, THolderTextForm form, mode_t mode,
                                   const std::string& turnName,
                                   const std::vector<std::string>& programs) {
  Release();
  THolderLockStart start;
  // Kept by the lock, which removes its file through it; else closed here.
  struct TFolder {
    int fd;
    ~TFolder() {
      if (fd >= 0) ::close(fd);
    }
  } dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  const auto unlocked = [&](int err, std::optional<TPlaceThing> blocked = {},
                            bool unreadable = false) {
    if (blocked) start.Events.push_back({*blocked, "", "", err, "", false, unreadable});
    start.Error = err;
    start.Outcome = THolderLockOutcome::Unlocked;
    return start;
  };
  if (dir.fd < 0) return unlocked(errno);
  // One copy at a time looks and acts, so a refused copy reads a holder's whole text.
  const TTurn turn(dir.fd, folder, turnName, mode);
  if (turn.SetAside()) start.Events.push_back(*turn.SetAside());
  if (turn.Busy()) {
    start.Error = EWOULDBLOCK;
    start.Outcome = THolderLockOutcome::FolderBusy;
    return start;
  }
  UncoverLeftovers(dir.fd, folder, name, self, form, programs, start.Events);
  const std::string text = HolderText(self, form);
  // What keeps copies from taking turns is said where the kernel keeps locks
  // (without them nothing takes turns anyway).
  const auto sayTurnBlocked = [&] {
    if (turn.Blocked()) start.Events.push_back(*turn.Blocked());
  };
  const auto hold = [&](int fd, bool kernelLock, bool mine, std::string written) {
    fd_ = fd, dirFd_ = std::exchange(dir.fd, -1), owner_ = ::getpid(), name_ = name;
    kernelLock_ = kernelLock, mine_ = mine, written_ = std::move(written);
    if (kernelLock) sayTurnBlocked();
    start.Error = 0;
    start.Outcome = THolderLockOutcome::Holds;
    return start;
  };
  // A file this user could not read, set aside because no process held it,
  // and the event that says where it went.
  struct TUnreadableAside {
    struct stat Seen;
    std::size_t Event;
  };
  std::optional<TUnreadableAside> unreadableAside;
  // Refused by the process that the kernel's list shows holding a file at the
  // lock's name: a copy where it runs one of the lock's programs, else
  // another program, named as such, or a process alone where this user cannot
  // look at it. The list keeps naming the process that took the lock after it
  // has ended, while another it handed the file to (a program it started)
  // holds it: no process is named then.
  const auto refusedByHolder = [&](long long holder) {
    start.Busy = true;
    start.Outcome = THolderLockOutcome::Refused;
    if (Ended(holder)) return start;
    if (RunsOneOf(holder, programs)) {
      start.Holder.Pid = holder;
    } else {
      start.OtherPid = holder;
      start.OtherHidden = Hidden(holder);
    }
    return start;
  };
  for (int round = 0; round < kRounds; ++round) {
    TLook look(dir.fd, name, form, programs, self);
    if (look.Changed) continue;
    if (look.Unreadable) {
      // A file that cannot even be read may be a live holder's: the kernel's
      // list tells, where it can. Held, it keeps this copy out as any held
      // lock does; held by no process, it goes aside as anything else at the
      // name does. Elsewhere, and where it cannot be moved, it stays.
      long long holder = 0;
      const TKernelList judged = JudgeByKernelList(dir.fd, look.Seen, holder);
      if (judged == TKernelList::Held) {
        sayTurnBlocked();
        return refusedByHolder(holder);
      }
      if (judged == TKernelList::Free) {
        const int err = Clear(dir.fd, folder, name, name, look, start.Events);
        if (err == 0) unreadableAside = TUnreadableAside{look.Seen, start.Events.size() - 1};
        if (err == 0 || err == ESTALE) continue;
      }
      return unlocked(look.Error, look.Thing, true);
    }
    if (look.Error != 0) return unlocked(look.Error);
    if (look.Free) {
      TNewLock made = MakeLockFile(dir.fd, name, text, mode, turn.Alone());
      if (made.Fd < 0 && errno == EEXIST) continue;
      if (made.Fd < 0) return unlocked(errno);  // a folder that cannot be written
      hold(made.Fd, made.KernelLock, true, std::move(made.Written));
      // A process that took the file set aside in the instant before it went
      // (its owner's copy) works on it: this one gives its new lock up and is
      // refused. The file gets its name back, so that the next copy is
      // refused by it too, and is then no longer said to be set aside.
      long long holder = 0;
      if (unreadableAside &&
          JudgeByKernelList(dirFd_, unreadableAside->Seen, holder) == TKernelList::Held) {
        auto& events = start.Events;
        const std::string aside =
            fs::path(events[unreadableAside->Event].Aside).filename().string();
        if (GiveNameBack(dirFd_, aside, name, fd_))
          events.erase(events.begin() + static_cast<std::ptrdiff_t>(unreadableAside->Event));
        Release();
        return refusedByHolder(holder);
      }
      return start;
    }
    // The kernel's lock first: whatever holds it is alive. A lock written on
    // another computer is never taken over; where the kernel keeps no lock, a
    // holder that runs here keeps it.
    start.Busy = look.Lock == LockOutcome::Busy;
    start.Elsewhere = look.Holder.Pid > 0 && !OnThisMachine(look.Holder, self);
    if (start.Busy || start.Elsewhere ||
        (look.Lock != LockOutcome::Held && HolderRuns(look.Holder, self))) {
      // The kernel's lock held by whatever the text names, when that runs
      // here (this process too, holding it through another opening); else
      // by another program, whatever process id the file holds.
      // One whose program the system hides is named as a process alone.
      if (!start.Elsewhere && HidesItsProgram(look.Holder, self))
        start.OtherPid = look.Holder.Pid, start.OtherHidden = true;
      else if (!start.Busy || start.Elsewhere ||
               (HolderRuns(look.Holder, AskingAsAnother(self)) &&
                SeenRunningItsProgram(look.Holder)))
        start.Holder = look.Holder;
      if (start.Busy) sayTurnBlocked();
      start.Outcome = THolderLockOutcome::Refused;
      return start;
    }
    // A dead holder's lock that this copy now holds by the kernel's lock is
    // rewritten in place, when no other name of it would change with it.
    const bool held = look.Lock == LockOutcome::Held;
    const auto holdInPlace = [&] {
      const int fd = std::exchange(look.Fd, -1);
      if (!Writable(fd)) return hold(fd, true, false, "");
      // One left in its maker's own group or shut to the others (while the
      // folder was one user's, or by an earlier version) gets what a new one
      // would: the other members read who holds it.
      if (struct stat in{}; ::fstat(dir.fd, &in) == 0) GiveLockFileToFolder(fd, in, mode);
      return hold(fd, true, true, WriteHolderFile(fd, text));
    };
    if (look.LockText && held && look.Seen.st_nlink == 1 && Writable(look.Fd)) return holdInPlace();
    const int err = Clear(dir.fd, folder, name, name, look, start.Events);
    if (err == ESTALE) continue;
    // Nothing can be moved here: a dead lock this copy holds serves as it is.
    if (err != 0 && look.LockText && held) return holdInPlace();
    if (err != 0) return look.LockText ? unlocked(err) : unlocked(err, look.Thing);
  }
  // The name kept changing under this copy's eyes.
  start.Error = ESTALE;
  start.Outcome = THolderLockOutcome::FolderBusy;
  return start;
}

}  // namespace platform
