#pragma once
// A lock file that names its holder: one file at a fixed name in a folder,
// locked by the kernel (FileLock.h) while its holder runs, whose text says
// which process on which machine that is.
//
// The rules, for every lock of this kind:
// - One copy at a time looks at the lock's name and acts on it: it first
//   takes its turn, the kernel's lock on a file of its own beside the lock,
//   waiting a few seconds at most (past that the folder is busy). The holder
//   has written its text before it gives the turn up, so a copy refused by
//   the kernel's lock reads who holds it.
// - The kernel's lock on the lock file decides first: a file another process
//   holds locked has a live holder, whatever its text or its names. What
//   holds a lock is never moved, rewritten or deleted. Its text names the
//   holder only when that process runs (or is of another computer).
// - Only a holder's whole text, line for line as a holder writes it, its
//   program one of the lock's own or the very program that the process it
//   names runs here with the file open (a copy started under another file
//   name), or no text (a copy killed before it wrote), makes a lock file. A dead holder's lock held
//   by the kernel's lock is rewritten in place; anything else at the name is renamed
//   "<name>.<n>.void" and said (a dead lock or a link is then removed), and
//   a new lock file is made.
// - What stands at the turn's name and cannot serve for it (a folder, a link,
//   a file this user can neither lock nor open) stays as it is, and is said
//   where the kernel keeps locks: copies then take no turns.
// - Where the file system keeps no locks at all, the text decides: a holder
//   that runs on this machine, or that cannot be asked, is alive. There
//   nothing takes turns: a new lock file is made whole under a private name
//   first, and two copies started at the same instant are still kept apart;
//   three or more that all clear the same name may not be, and a copy killed
//   in the instant between can leave its private file.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The process a lock file names: process id, the file name of its program,
// host name, machine id and boot id.
struct THolder {
  long long Pid = 0;  // 0: the text names no process (empty, damaged, other text)
  std::string ProgramName, HostName, MachineId, BootId;
};

// The two texts a holder is written in. Copies of earlier versions read
// them, so each lock keeps the one it always had.
enum class THolderTextForm {
  // "<pid>\n<program>\n<host>\n<machine id>\n<boot id>\n": the lines
  // QLockFile writes, each id empty or as the system gives it (hex digits
  // and dashes), or it names no process.
  Full,
  // "<pid>\n<host>\n": no more than that, or it names no process.
  PidAndHost,
};
std::string HolderText(const THolder& holder, THolderTextForm form);
// `programs`: the file names of the lock's own programs, one of which the
// program line must name, or it names no process (a note that happens to
// have five lines); empty: any program line does.
THolder ParseHolderText(std::string_view text, THolderTextForm form,
                        const std::vector<std::string>& programs = {});

// This process, on the machine given by its host name, machine id and boot
// id (empty where unknown).
THolder ThisProcessHolder(const std::string& hostName, const std::string& machineId = "",
                          const std::string& bootId = "");
// The host name of this machine; empty when it has none.
std::string ThisHostName();

// The machine id decides where both sides know it, else the host name; a
// holder without either was written here.
bool OnThisMachine(const THolder& holder, const THolder& self);

// The one rule for "the holder runs", for a holder on this machine: another
// process than `self`, of this machine's present boot (where both boot ids
// are known), that exists and runs the program the text names (one of the
// lock's own programs, where ParseHolderText was given them). A process
// that exists but cannot be inspected (another user's) is taken to be it.
bool HolderRuns(const THolder& holder, const THolder& self);

// Whether a holder that HolderRuns takes to run is seen to run the program
// its text names: where the process cannot be inspected (another user's), by
// the name the system keeps for it. For naming a copy in a message only: a
// copy started through a link of another name is then not named, but never
// taken over either.
bool SeenRunningItsProgram(const THolder& holder);

// Whether the process `pid` of this machine started clearly after the time
// `when` (a file's modification time): then it cannot have written that file.
// False when unknown.
bool ProcessStartedAfter(long long pid, const struct timespec& when);

// What a lock file holds at most; anything larger is no lock.
inline constexpr std::size_t kMaxHolderTextBytes = 4096;

// What can stand at a lock's name.
enum class TPlaceThing {
  LockFile,  // a small regular file with no other name (whose text may be a holder's)
  File,      // a regular file that is too large or has other names
  Folder,
  NamedPipe,
  Socket,
  Device,
  SymbolicLink,
};
// "file", "folder", "named pipe", "socket", "device", "symbolic link" (a
// lock file is a "file" too).
const char* PlaceThingName(TPlaceThing thing);

// Something that is no lock stood at the lock's name, and what became of it.
struct TPlaceEvent {
  TPlaceThing What = TPlaceThing::File;
  std::string LinkTarget;  // a link: where it led
  std::string Aside;       // set aside under this name (empty for a link: removed)
  int Error = 0;           // non-zero: it could not be moved out of the way (errno)
  // Where it stood when not at the lock's name: the private name under which
  // a copy that was ended had left it.
  std::string Hidden;
  // It stands at the turn's name, where it cannot serve for the turn, and
  // stays there (Error: why a file cannot, when known): copies take no turns.
  bool Turn = false;
  // A file at the lock's name that cannot be read (Error: why): it may be a
  // live holder's, and stays.
  bool Unreadable = false;
};

enum class THolderLockOutcome {
  Holds,     // this process holds the lock (Kernel tells whether by the kernel's lock)
  Refused,   // another copy holds it (Holder, Busy, Elsewhere, OtherPid say which)
  Unlocked,  // no lock can be had here: go on without one, as before locks were taken
  // The turn was not had within kTurnWaitSeconds (Error EWOULDBLOCK), or
  // the name kept changing (ESTALE).
  FolderBusy,
};

// The longest a start waits for its turn at the lock's name.
inline constexpr int kTurnWaitSeconds = 5;

struct THolderLockStart {
  THolderLockOutcome Outcome = THolderLockOutcome::Unlocked;
  // Refused: what the holder's file says. Nothing (Pid 0) where the kernel's
  // lock is held (Busy) and the text names neither a process of this machine
  // that runs nor one of another computer: another program holds it.
  THolder Holder;
  bool Busy = false;       // Refused: the kernel's lock is held
  bool Elsewhere = false;  // Refused: the text names another machine
  // Refused, Busy, no Holder: the process that holds the lock where it is
  // named but not as a copy (0: none named, as where the process the
  // kernel's list shows holding the file has ended): one of another program
  // that the kernel's list shows holding a file at the lock's name this user
  // cannot read, or one this user cannot look at (OtherHidden).
  long long OtherPid = 0;
  // OtherPid's program and the name the system keeps for it are hidden from
  // this user (/proc mounted with hidepid): whether it is a copy is not known.
  bool OtherHidden = false;
  std::vector<TPlaceEvent> Events;
  int Error = 0;  // Unlocked: why no lock file could be made or opened (errno), when known
};

// Opens the thing that stands at `name` in the folder open as `dirFd` so
// that it can carry a lock (a regular file for writing where this user may,
// else for reading; a folder; a named pipe), when it is still the thing
// `seen` describes: the descriptor; -1 for a thing that cannot be opened so
// (a link, socket or device: errno EOPNOTSUPP), or when the name holds
// another thing by now (errno ESTALE) or none.
int OpenToLockAt(int dirFd, const std::string& name, const struct stat& seen);

// Moves the thing at `name` in the folder open as `dirFd` to the private
// name `privateName` when it is the thing `seen` describes, and back when it
// is not: true when it is now at `privateName`. For whoever must remove or set
// aside what it looked at, never something that came after.
bool TakeAwayIfSame(int dirFd, const std::string& name, const struct stat& seen,
                    const std::string& privateName);

// The names in the folder open as `dirFd` ("." and ".." among them).
std::vector<std::string> NamesAt(int dirFd);

// The text of the file open as `fd`, at most kMaxHolderTextBytes bytes.
std::string ReadHolderFile(int fd);

class THolderLock {
 public:
  THolderLock() = default;
  // The lock file goes with its holder, when it is still the one this copy
  // made and, where the kernel keeps no lock, still says what it wrote.
  ~THolderLock() { Release(); }
  THolderLock(const THolderLock&) = delete;
  THolderLock& operator=(const THolderLock&) = delete;

  // Takes the lock `name` in `folder` for `self`, its file made with `mode`
  // (whatever the umask), in the turn kept by the file `turnName` beside it
  // (made with `mode` too; empty: the folder is this copy's own). A text is
  // a holder's only when it names one of `programs` (ParseHolderText), or
  // the program that the process it names runs here with the file open.
  // Something that is no lock of a running holder is set aside under
  // "<name>.<n>.void" (n = 1..1000), a link removed.
  THolderLockStart Take(const std::filesystem::path& folder, const std::string& name,
                        const THolder& self, THolderTextForm form, mode_t mode,
                        const std::string& turnName = "",
                        const std::vector<std::string>& programs = {});

  bool Holds() const { return fd_ >= 0; }
  // The lock is the kernel's, not the text's alone.
  bool KernelLock() const { return kernelLock_; }
  // Gives the lock up (see the destructor). A process forked from the holder
  // only closes its descriptors: the file is its parent's.
  void Release();

 private:
  int fd_ = -1;
  int dirFd_ = -1;
  pid_t owner_ = 0;
  std::string name_;
  bool kernelLock_ = false;
  bool mine_ = false;    // this copy made or wrote the file
  std::string written_;  // what the file held once written
};

}  // namespace platform
