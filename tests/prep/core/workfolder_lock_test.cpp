// The work folder's lock: whatever a copy that ended, a user or another
// computer left at the lock's name, a start either takes the folder or says
// who holds it and what to remove; it never deletes what is not its own.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileLock.h"
#include "platform/LockSeams.h"
#include "platform/ProgramFolder.h"
#include "prep/core/Startup.h"
#include "prep/core/WorkFolderLock.h"
#include "tests/platform/TempFolder.h"
#include "tests/platform/WithoutPermissionOverride.h"

namespace {

namespace fs = std::filesystem;
using platform::PromptKind;
using prep::TLockHolder;
using prep::TWorkFolderLock;
using prep::TWorkFolderLockStart;

constexpr const char* kThisHost = "this-host";
constexpr const char* kOtherHost = "far-host";
// Machine and boot ids as the system gives them.
constexpr const char* kThisMachine = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
constexpr const char* kOtherMachine = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
constexpr const char* kThisBoot = "2b7e1516-28ae-4d2a-abf7-158809cf4f3c";
constexpr const char* kEarlierBoot = "3243f6a8-885a-408d-8131-98a2e0370734";
constexpr const char* kNotes = "my notes for this recording folder\n";
const std::string kDamaged("\0\xff\x12\n\xfe", 5);
constexpr const char* kNumbered = "1\nSubject 17 baseline, 5 min ECG\n";
constexpr const char* kFiveIntervals = "812\n790\n805\n799\n801\n";
// A note of five lines whose first is a number, and one whose third names
// this computer: no program of the lock's on the second line.
constexpr const char* kFiveLineNote = "4242\nbuy milk\ncall the lab\n\n\n";
const std::string kFiveLineNoteOfThisHost = std::string("4242\nbuy milk\n") + kThisHost + "\n\n\n";

TLockHolder Self() { return prep::ThisProcessHolder(kThisHost, kThisMachine, kThisBoot); }

std::string Text(long long pid, const std::string& program, const std::string& host,
                 const std::string& machine = "", const std::string& boot = "") {
  return prep::LockFileText({pid, program, host, machine, boot});
}

// A process id that names no running process: a child that ended and was
// waited for.
pid_t DeadPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// A running process of this test's own program, as a running copy would be.
class RunningCopy {
 public:
  RunningCopy() : pid_(::fork()) {
    if (pid_ == 0) {
      for (;;) ::pause();
    }
  }
  ~RunningCopy() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_;
};

struct InjectedFailure {
  explicit InjectedFailure(std::function<int(int fd)> failure) {
    platform::InjectedLockFailure = std::move(failure);
  }
  ~InjectedFailure() { platform::InjectedLockFailure = nullptr; }
};

// How the file system treats locks: it keeps them; it refuses them on a
// descriptor open for reading only (NFS, CIFS); it keeps none at all.
enum class Locks { Kept, RefusedReadOnly, None };
const Locks kAllLocks[] = {Locks::Kept, Locks::RefusedReadOnly, Locks::None};
const char* NameOf(Locks locks) {
  return locks == Locks::Kept   ? "locks kept"
         : locks == Locks::None ? "no locks"
                                : "read-only refused";
}
std::function<int(int fd)> LockFailureOf(Locks locks) {
  switch (locks) {
    case Locks::Kept:
      return [](int) { return 0; };
    case Locks::RefusedReadOnly:
      return [](int fd) { return (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY ? EBADF : 0; };
    case Locks::None:
      break;
  }
  return [](int) { return ENOLCK; };
}

// A copy of the program in a process of its own: it takes the folder once
// its start is given (a byte on `go`, or the close of it, which starts every
// copy waiting on it at once), says whether it started and whether it holds
// a lock, and keeps what it took until it is ended.
class ChildCopy {
  static constexpr int kChildFds = 500;

 public:
  // `asUser` runs first in the child (another user, say).
  ChildCopy(const std::string& folder, int go, const std::function<void()>& asUser = {}) {
    int said[2], end[2];
    if (::pipe(said) != 0 || ::pipe(end) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // The copy keeps only its own ends: a pipe's end left open in a
      // sibling would keep that pipe from ever ending.
      go = ::dup2(go, kChildFds);
      said[1] = ::dup2(said[1], kChildFds + 1);
      end[0] = ::dup2(end[0], kChildFds + 2);
      ::close_range(3, kChildFds - 1, 0);
      ::close_range(kChildFds + 3, ~0U, 0);
      platform::BeforeHolderLockAct = nullptr;  // the delays are the other copy's
      // However busy the machine, a copy waits for its turn.
      platform::WhileWaitingForTurn = [] { return true; };
      if (asUser) asUser();
      char c = 0;
      while (::read(go, &c, 1) < 0 && errno == EINTR) {
      }
      {
        TWorkFolderLock lock;
        const TWorkFolderLockStart start = lock.Take(folder, Self());
        const std::string report = std::string(1, start.Start ? 'S' : 'R') +
                                   (lock.Holds() ? 'H' : '-') + start.Refusal + '\0' +
                                   start.Notice + '\0';
        if (::write(said[1], report.data(), report.size()) < 0) ::_exit(2);
        while (::read(end[0], &c, 1) != 0) {
        }
      }
      ::_exit(0);
    }
    ::close(said[1]);
    ::close(end[0]);
    said_ = said[0];
    end_ = end[1];
  }
  ~ChildCopy() {
    ::close(end_);
    ::close(said_);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t Pid() const { return pid_; }
  // What the copy said: 'S' started or 'R' refused, 'H' holding a lock or
  // '-', then the refusal.
  std::string Said() {
    if (said_ >= 0 && report_.empty()) {
      char c = 0;
      while (::read(said_, &c, 1) == 1 && c != '\0') report_ += c;
      while (::read(said_, &c, 1) == 1 && c != '\0') notice_ += c;
    }
    return report_;
  }
  // The notice the copy said as it started.
  std::string Notice() {
    Said();
    return notice_;
  }
  bool Started() { return Said().starts_with("S"); }

 private:
  pid_t pid_ = -1;
  int said_ = -1, end_ = -1;
  std::string report_, notice_;
};

// A pipe whose write end starts copies: a byte starts one, its close all.
struct StartSignal {
  int fds[2] = {-1, -1};
  StartSignal() { EXPECT_EQ(::pipe(fds), 0); }
  ~StartSignal() {
    Close();
    ::close(fds[0]);
  }
  void One() { EXPECT_EQ(::write(fds[1], "g", 1), 1); }
  void Close() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
  int Go() const { return fds[0]; }
};

struct ActHook {
  explicit ActHook(std::function<void()> hook) { platform::BeforeHolderLockAct = std::move(hook); }
  ~ActHook() { platform::BeforeHolderLockAct = nullptr; }
};

// `lock` takes `folder` while `other`, waiting for `go`, is let go at the
// lock's act number `act`; one that takes no turn (`otherRunsThrough`) runs to
// its end right there. Where the start has fewer acts, the other comes after.
struct DelayedStart {
  TWorkFolderLockStart start;
  bool delayed = false;  // whether the start had that act
};
DelayedStart TakeLettingAnotherGoAt(TWorkFolderLock& lock, const std::string& folder, int act,
                                    StartSignal& go, ChildCopy& other, bool otherRunsThrough) {
  DelayedStart taken;
  int acts = 0;
  {
    ActHook hook([&] {
      if (acts++ != act) return;
      go.One();
      if (otherRunsThrough) other.Said();
      taken.delayed = true;
    });
    taken.start = lock.Take(folder, Self());
  }
  if (!taken.delayed) go.One();
  return taken;
}

class WorkFolderLockCase : public ::testing::Test {
 protected:
  TempFolder dir_;
  const std::string folder_ = dir_.Path().string();
  const fs::path lock_ = dir_ / prep::WorkFolderLockName;

  std::string OwnText() const { return prep::LockFileText(Self()); }

  // What may stand at the lock's name before copies start, and how to tell
  // afterwards that it is whole under the name it was set aside to (or, for
  // a link, that what it led to is).
  struct Thing {
    const char* name;
    std::function<void()> make;
    std::function<bool(const fs::path& aside)> whole;  // null: nothing is set aside
  };
  std::vector<Thing> Things() const {
    const fs::path notes = dir_ / "notes.txt";
    return {
        {"nothing", [] {}, nullptr},
        {"the lock of a copy that ended",
         [this] { TempFolder::Write(lock_, Text(DeadPid(), Self().ProgramName, kThisHost)); },
         nullptr},
        {"a user's file (a second name)",
         [this, notes] {
           TempFolder::Write(notes, "keep");
           fs::create_hard_link(notes, lock_);
         },
         [](const fs::path& aside) { return TempFolder::Read(aside) == "keep"; }},
        {"a folder",
         [this] {
           fs::create_directory(lock_);
           TempFolder::Write(lock_ / "a.txt", "a");
         },
         [](const fs::path& aside) { return TempFolder::Read(aside / "a.txt") == "a"; }},
        {"a symbolic link",
         [this, notes] {
           TempFolder::Write(notes, "keep");
           fs::create_symlink(notes, lock_);
         },
         nullptr},
        {"a named pipe", [this] { ::mkfifo(lock_.c_str(), 0600); },
         [](const fs::path& aside) { return fs::is_fifo(aside); }},
    };
  }
  // After a round with `thing`: what stood at the name is whole under one
  // name set aside, or gone when it was a lock or a link (what the link led
  // to kept); no private name of a start is left; then the folder is
  // emptied for the next round.
  void ExpectKeptAndClear(const Thing& thing, const std::string& round) {
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir_.Path())) {
      const std::string name = e.path().filename().string();
      if (name.ends_with(".void")) aside.push_back(e.path());
      EXPECT_FALSE(name.starts_with(".")) << round << ": " << name << " left";
    }
    EXPECT_EQ(aside.size(), thing.whole ? 1u : 0u) << round;
    if (thing.whole && aside.size() == 1) {
      EXPECT_TRUE(thing.whole(aside[0])) << round;
    }
    if (fs::exists(dir_ / "notes.txt")) {
      EXPECT_EQ(TempFolder::Read(dir_ / "notes.txt"), "keep") << round;
    }
    for (const auto& e : fs::directory_iterator(dir_.Path())) fs::remove_all(e.path());
  }

  // After a round where copies may not have been kept apart or one was
  // killed: nothing is hidden, what stood at the name is whole there or under
  // one name set aside (a dead lock or a link may be left in sight, set
  // aside), anything else set aside is a copy's lock; then the folder is
  // emptied for the next round.
  void ExpectNothingLostAndClear(const Thing& thing, const std::string& round) {
    int whole = 0;
    for (const auto& e : fs::directory_iterator(dir_.Path())) {
      const std::string name = e.path().filename().string();
      EXPECT_FALSE(name.starts_with(".")) << round << ": " << name << " left";
      if (!name.ends_with(".void")) continue;
      if (thing.whole && thing.whole(e.path())) {
        ++whole;
      } else {
        EXPECT_TRUE(fs::is_symlink(e.path()) ||
                    (fs::is_regular_file(fs::symlink_status(e.path())) &&
                     prep::ParseLockFileText(TempFolder::Read(e.path()), Self()).Pid > 0))
            << round << ": " << name;
      }
    }
    if (thing.whole) {
      EXPECT_EQ(whole + int(thing.whole(lock_)), 1) << round;
    }
    if (fs::exists(dir_ / "notes.txt")) {
      EXPECT_EQ(TempFolder::Read(dir_ / "notes.txt"), "keep") << round;
    }
    for (const auto& e : fs::directory_iterator(dir_.Path())) fs::remove_all(e.path());
  }

  // A second copy of this machine on the folder is refused, naming this one:
  // the lock is held, and by the kernel.
  void ExpectHeldByThisCopy(const std::string& name) {
    EXPECT_EQ(TempFolder::Read(lock_), OwnText()) << name;
    TWorkFolderLock second;
    const TWorkFolderLockStart refused = second.Take(folder_, Self());
    EXPECT_FALSE(refused.Start) << name;
    EXPECT_EQ(refused.Refusal, prep::FolderInUseMessage(folder_, ::getpid())) << name;
  }
};

TEST_F(WorkFolderLockCase, ALockNoCopyOfThisMachineHoldsIsTakenOver) {
  RunningCopy running;
  const pid_t dead = DeadPid();
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty (a copy killed before it wrote)", ""},
      {"a dead process of this machine", Text(dead, "tessina", kThisHost)},
      {"a running process whose lock is free (its id taken again)",
       Text(running.Pid(), Self().ProgramName, kThisHost, kThisMachine, kThisBoot)},
      {"this process's own id, from before", Text(::getpid(), "tessina", kThisHost)},
      {"another host name with this machine's id", Text(dead, "tessina", "renamed", kThisMachine)},
      {"a lock without a host name", Text(dead, "tessina", "")},
  };
  for (const auto& c : cases) {
    TempFolder::Write(lock_, c.bytes);
    {
      TWorkFolderLock lock;
      const TWorkFolderLockStart start = lock.Take(folder_, Self());
      EXPECT_TRUE(start.Start) << c.name << ": " << start.Refusal;
      EXPECT_EQ(start.Notice, "") << c.name;
      EXPECT_TRUE(lock.Holds()) << c.name;
      ExpectHeldByThisCopy(c.name);
    }
    // Its holder removes it when it ends.
    EXPECT_FALSE(fs::exists(fs::symlink_status(lock_))) << c.name;
  }
}

TEST_F(WorkFolderLockCase, ALockWrittenOnAnotherComputerIsReportedWithItsFileAndKept) {
  const struct {
    const char* name;
    std::string bytes;
    std::string host;  // as the message names it
  } cases[] = {
      {"another host name", Text(4242, "tessina", kOtherHost), kOtherHost},
      {"another host name, the long form",
       Text(4242, "tessina-b", kOtherHost, kOtherMachine, kEarlierBoot), kOtherHost},
      // Not "on the computer this-host": that is this computer's name.
      {"this host name with another machine's id", Text(4242, "tessina", kThisHost, kOtherMachine),
       std::string("with the machine id ") + kOtherMachine + ", also named this-host"},
      {"another machine's id alone", Text(4242, "tessina", "", kOtherMachine),
       std::string("with the machine id ") + kOtherMachine},
  };
  for (const bool fileSystemKeepsLocks : {true, false}) {
    InjectedFailure failure(LockFailureOf(fileSystemKeepsLocks ? Locks::Kept : Locks::None));
    for (const auto& c : cases) {
      TempFolder::Write(lock_, c.bytes);
      TWorkFolderLock lock;
      const TWorkFolderLockStart start = lock.Take(folder_, Self());
      EXPECT_FALSE(start.Start) << c.name;
      EXPECT_EQ(start.Refusal,
                prep::FolderHeldElsewhereMessage(folder_, 4242, c.host, lock_.string()))
          << c.name;
      EXPECT_FALSE(lock.Holds()) << c.name;
      EXPECT_EQ(TempFolder::Read(lock_), c.bytes) << c.name;
    }
  }
  EXPECT_EQ(prep::FolderHeldElsewhereMessage("/w", 4242, kOtherHost, "/w/Tessina.lock"),
            "The folder /w is in use by another copy of the program (process 4242 on the "
            "computer far-host).\r\nOnly one copy can work in a folder at a time: close that copy "
            "first.\r\nIf no copy runs on the computer far-host, delete the file /w/Tessina.lock, "
            "then start the program again.");
}

// Whatever holds the kernel's lock keeps the folder, and the refusal names
// the copy the text names only when that process runs (or is of another
// computer): else another program holds the lock file (flock(1) on it, say),
// whatever process id the file holds.
TEST_F(WorkFolderLockCase, ALockHeldByTheKernelRefusesTheStartNamingOnlyAHolderThatRuns) {
  RunningCopy running;
  const std::string heldByAnother = prep::FolderLockHeldMessage(folder_, lock_.string());
  const struct {
    const char* name;
    std::string bytes;
    std::string refusal;
  } cases[] = {
      {"a running copy of this machine", Text(running.Pid(), Self().ProgramName, kThisHost),
       prep::FolderInUseMessage(folder_, running.Pid())},
      {"a copy of another computer", Text(4242, "tessina", kOtherHost),
       prep::FolderInUseMessage(folder_, 4242, kOtherHost)},
      {"a copy that ended", Text(DeadPid(), Self().ProgramName, kThisHost), heldByAnother},
      {"a running process of another program", Text(running.Pid(), "tessina-a", kThisHost),
       heldByAnother},
      // Texts that name no program of the lock's own, whatever process runs.
      {"process 1 and a program of the system", Text(1, "systemd", kThisHost), heldByAnother},
      // Process 1 runs no copy, though its program may not be seen.
      {"process 1 named as a copy", Text(1, "tessina-a", kThisHost), heldByAnother},
      {"a note of five lines", kFiveLineNote, heldByAnother},
      {"a copy of an earlier boot",
       Text(running.Pid(), Self().ProgramName, kThisHost, kThisMachine, kEarlierBoot),
       heldByAnother},
      {"empty", "", heldByAnother},
      {"a user's file", kNotes, heldByAnother},
  };
  for (const auto& c : cases) {
    TempFolder::Write(lock_, c.bytes);
    const int holder = ::open(lock_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    {
      TWorkFolderLock lock;
      const TWorkFolderLockStart start = lock.Take(folder_, Self());
      EXPECT_FALSE(start.Start) << c.name;
      EXPECT_EQ(start.Refusal, c.refusal) << c.name;
      EXPECT_EQ(start.Notice, "") << c.name;
      EXPECT_FALSE(lock.Holds()) << c.name;
    }
    EXPECT_EQ(TempFolder::Read(lock_), c.bytes) << c.name;
    ::close(holder);
  }
  EXPECT_EQ(prep::FolderInUseMessage("/w", 4242, kOtherHost),
            "The folder /w is in use by another copy of the program (process 4242 on the computer "
            "far-host).\r\nOnly one copy can work in a folder at a time: close that copy first.");
  EXPECT_EQ(prep::FolderLockHeldMessage("/w", "/w/Tessina.lock"),
            "The folder /w is busy: another program holds the lock file /w/Tessina.lock, so this "
            "copy cannot tell whether another copy works there.\r\nStart the program again once "
            "that program has ended.");
}

TEST_F(WorkFolderLockCase, WithoutLocksOnTheFileSystemItsTextKeepsOutACopyThatRuns) {
  InjectedFailure failure(LockFailureOf(Locks::None));
  RunningCopy running;
  const pid_t dead = DeadPid();
  const std::string program = Self().ProgramName;
  const struct {
    const char* name;
    std::string bytes;
    bool refused;
  } cases[] = {
      {"a running copy of this machine", Text(running.Pid(), program, kThisHost), true},
      {"a running copy, the long form",
       Text(running.Pid(), program, kThisHost, kThisMachine, kThisBoot), true},
      {"a copy that ended", Text(dead, program, kThisHost), false},
      {"a running process of another program", Text(running.Pid(), "tessina-a", kThisHost), false},
      {"a copy of an earlier boot",
       Text(running.Pid(), program, kThisHost, kThisMachine, kEarlierBoot), false},
      {"empty", "", false},
      {"other text", "shopping list\n", false},
  };
  for (const auto& c : cases) {
    TempFolder::Write(lock_, c.bytes);
    {
      TWorkFolderLock lock;
      const TWorkFolderLockStart start = lock.Take(folder_, Self());
      EXPECT_EQ(start.Start, !c.refused) << c.name;
      EXPECT_EQ(start.Refusal, c.refused ? prep::FolderInUseMessage(folder_, running.Pid()) : "")
          << c.name;
      EXPECT_EQ(TempFolder::Read(lock_), c.refused ? c.bytes : OwnText()) << c.name;
    }
    EXPECT_EQ(fs::exists(lock_), c.refused) << c.name;
  }
}

// A copy started under a file name of its own ("cp tessina-a mytessina"):
// a process that runs a program of that name, with the lock file open (and
// locked, where the kernel keeps locks) as a copy keeps it, or not.
class RenamedCopy {
 public:
  // `user`, where not 0: the copy runs as that user, of the group 65534.
  RenamedCopy(const fs::path& program, const fs::path& lockFile, bool holdsTheFile, bool locks,
              uid_t user = 0) {
    const std::string path = program.string(), lock = lockFile.string();
    char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("1000"), nullptr};
    int exec[2];
    if (::pipe2(exec, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only calls that are safe after a fork: this child never returns.
      if (user != 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                        ::setresuid(user, user, user) != 0))
        ::_exit(1);
      if (holdsTheFile) {
        const int fd = ::open(lock.c_str(), O_RDWR);
        if (fd < 0 || (locks && ::flock(fd, LOCK_EX | LOCK_NB) != 0)) ::_exit(1);
      }
      ::execv(path.c_str(), argv);
      ::_exit(1);
    }
    // The pipe closes once the child runs the program (or has ended).
    ::close(exec[1]);
    char c;
    while (::read(exec[0], &c, 1) < 0 && errno == EINTR) {
    }
    ::close(exec[0]);
  }
  ~RenamedCopy() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  RenamedCopy(const RenamedCopy&) = delete;
  RenamedCopy& operator=(const RenamedCopy&) = delete;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// A copy started under another file name writes that name into its lock: it
// holds the folder all the same, and is named, with the kernel's locks and
// without them; nothing of it is set aside. A text naming a process that
// runs the program it names, but without the lock file open, stays a note:
// it names no copy, and where no kernel's lock keeps the folder it is set
// aside.
TEST_F(WorkFolderLockCase, ACopyStartedUnderAnotherNameHoldsTheFolder) {
  TempFolder programs;
  const fs::path renamed = programs / "mytessina";
  fs::copy_file(fs::exists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep", renamed);
  fs::permissions(renamed, fs::perms::owner_all);
  for (const Locks locks : {Locks::Kept, Locks::None}) {
    for (const bool holdsTheFile : {true, false}) {
      const std::string what = std::string(NameOf(locks)) +
                               (holdsTheFile ? ", the lock file open" : ", the lock file not open");
      TempFolder::Write(lock_, "");
      RenamedCopy copy(renamed, lock_, holdsTheFile, locks == Locks::Kept);
      ASSERT_GT(copy.Pid(), 0) << what;
      const std::string text = Text(copy.Pid(), "mytessina", kThisHost);
      TempFolder::Write(lock_, text);
      // Where the copy does not hold the kernel's lock, something else does.
      const int other = locks == Locks::Kept && !holdsTheFile ? ::open(lock_.c_str(), O_RDWR) : -1;
      if (other >= 0) {
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << what;
      }
      {
        InjectedFailure failure(LockFailureOf(locks));
        TWorkFolderLock lock;
        const TWorkFolderLockStart start = lock.Take(folder_, Self());
        const fs::path aside = dir_ / (std::string(prep::WorkFolderLockName) + ".1.void");
        if (holdsTheFile) {
          EXPECT_FALSE(start.Start) << what;
          EXPECT_EQ(start.Refusal, prep::FolderInUseMessage(folder_, copy.Pid())) << what;
          EXPECT_EQ(TempFolder::Read(lock_), text) << what;
        } else if (locks == Locks::Kept) {
          EXPECT_EQ(start.Refusal, prep::FolderLockHeldMessage(folder_, lock_.string())) << what;
        } else {
          EXPECT_TRUE(start.Start) << what;
          EXPECT_EQ(start.Notice,
                    prep::LockPlaceSetAsideMessage("file", lock_.string(), aside.string()))
              << what;
          EXPECT_EQ(TempFolder::Read(aside), text) << what;
        }
      }
      if (other >= 0) ::close(other);
      for (const auto& e : fs::directory_iterator(dir_.Path())) fs::remove_all(e.path());
    }
  }
}

TEST_F(WorkFolderLockCase, WhatIsNoLockOfTheProgramIsSetAsideUnchanged) {
  const fs::path elsewhere = dir_ / "notes.txt";
  struct Case {
    const char* name;
    const char* what;
    std::function<void()> make;
    std::function<bool(const fs::path& aside)> unchanged;
  };
  const std::string big(prep::MaxWorkFolderLockBytes + 1, 'x');
  std::string intervals;
  for (int k = 0; k < 300; ++k) intervals += std::to_string(780 + k % 40) + "\n";
  const std::string pidAlone = std::to_string(DeadPid()) + "\n";
  const std::string whole = Text(DeadPid(), Self().ProgramName, kThisHost, kThisMachine, kThisBoot);
  const std::string cutShort = whole.substr(0, whole.size() - 1);
  const std::string otherProgram = Text(DeadPid(), "notepad", kThisHost, kThisMachine, kThisBoot);
  const std::vector<Case> cases{
      {"an empty folder", "folder", [&] { fs::create_directory(lock_); },
       [](const fs::path& aside) { return fs::is_directory(aside) && fs::is_empty(aside); }},
      {"a folder of files", "folder",
       [&] {
         fs::create_directories(lock_ / "sub");
         TempFolder::Write(lock_ / "a.txt", "a");
         TempFolder::Write(lock_ / "sub" / "b.txt", "b");
       },
       [](const fs::path& aside) {
         return TempFolder::Read(aside / "a.txt") == "a" &&
                TempFolder::Read(aside / "sub" / "b.txt") == "b";
       }},
      {"a named pipe", "named pipe", [&] { ::mkfifo(lock_.c_str(), 0600); },
       [](const fs::path& aside) { return fs::is_fifo(aside); }},
      {"a file too large for a lock", "file", [&] { TempFolder::Write(lock_, big); },
       [&](const fs::path& aside) { return TempFolder::Read(aside) == big; }},
      // Small, one name, and no holder's text: a user's, never deleted.
      {"a small file of the user's", "file", [&] { TempFolder::Write(lock_, kNotes); },
       [](const fs::path& aside) { return TempFolder::Read(aside) == kNotes; }},
      {"damaged bytes", "file", [&] { TempFolder::Write(lock_, kDamaged); },
       [](const fs::path& aside) { return TempFolder::Read(aside) == kDamaged; }},
      // A first line of digits is no holder's text: only all of it, line for
      // line as a copy writes it, is.
      {"a note whose first line is a number", "file", [&] { TempFolder::Write(lock_, kNumbered); },
       [](const fs::path& aside) { return TempFolder::Read(aside) == kNumbered; }},
      {"RR intervals, five lines as a lock has", "file",
       [&] { TempFolder::Write(lock_, kFiveIntervals); },
       [](const fs::path& aside) { return TempFolder::Read(aside) == kFiveIntervals; }},
      // Five lines, the first a number, whatever the third: only a program
      // of the lock's own on the second makes them a holder's.
      {"a note of five lines", "file", [&] { TempFolder::Write(lock_, kFiveLineNote); },
       [](const fs::path& aside) { return TempFolder::Read(aside) == kFiveLineNote; }},
      {"a note of five lines naming this computer", "file",
       [&] { TempFolder::Write(lock_, kFiveLineNoteOfThisHost); },
       [](const fs::path& aside) { return TempFolder::Read(aside) == kFiveLineNoteOfThisHost; }},
      {"another program's lock", "file", [&] { TempFolder::Write(lock_, otherProgram); },
       [&](const fs::path& aside) { return TempFolder::Read(aside) == otherProgram; }},
      {"RR intervals", "file", [&] { TempFolder::Write(lock_, intervals); },
       [&](const fs::path& aside) { return TempFolder::Read(aside) == intervals; }},
      {"a process id and nothing else", "file", [&] { TempFolder::Write(lock_, pidAlone); },
       [&](const fs::path& aside) { return TempFolder::Read(aside) == pidAlone; }},
      {"a holder's text cut short", "file", [&] { TempFolder::Write(lock_, cutShort); },
       [&](const fs::path& aside) { return TempFolder::Read(aside) == cutShort; }},
      {"a second name of a user's file", "file",
       [&] {
         TempFolder::Write(elsewhere, "keep");
         fs::create_hard_link(elsewhere, lock_);
       },
       [&](const fs::path& aside) {
         return TempFolder::Read(aside) == "keep" && TempFolder::Read(elsewhere) == "keep";
       }},
  };
  // Names earlier set-asides hold, and the first free one.
  const struct {
    std::vector<int> taken;
    int free;
  } names[] = {{{}, 1}, {{1, 3}, 2}, {{1, 2}, 3}};
  const auto asideName = [&](int n) {
    return dir_ / (std::string(prep::WorkFolderLockName) + "." + std::to_string(n) + ".void");
  };
  for (const Locks locks : kAllLocks) {
    InjectedFailure failure(LockFailureOf(locks));
    for (const Case& c : cases) {
      const std::string what = std::string(c.name) + ", " + NameOf(locks);
      for (const auto& n : names) {
        for (const int k : n.taken) TempFolder::Write(asideName(k), "earlier");
        c.make();
        {
          TWorkFolderLock lock;
          const TWorkFolderLockStart start = lock.Take(folder_, Self());
          EXPECT_TRUE(start.Start) << what;
          EXPECT_EQ(start.Notice, prep::LockPlaceSetAsideMessage(c.what, lock_.string(),
                                                                 asideName(n.free).string()))
              << what;
          EXPECT_EQ(start.NoticeKind, PromptKind::Information) << what;
          EXPECT_TRUE(c.unchanged(asideName(n.free))) << what;
          for (const int k : n.taken) EXPECT_EQ(TempFolder::Read(asideName(k)), "earlier") << what;
          // Without the kernel's lock this process's own text does not keep
          // it out.
          if (locks == Locks::None) {
            EXPECT_EQ(TempFolder::Read(lock_), OwnText()) << what;
          } else {
            ExpectHeldByThisCopy(what);
          }
        }
        for (const auto& e : fs::directory_iterator(dir_.Path()))
          if (e.path() != elsewhere) fs::remove_all(e.path());
      }
    }
  }
  EXPECT_EQ(prep::LockPlaceSetAsideMessage("folder", "/w/Tessina.lock", "/w/Tessina.lock.1.void"),
            "The folder /w/Tessina.lock stood in the place of the program's lock.\r\nIt has been "
            "renamed /w/Tessina.lock.1.void, with nothing in it changed.");
}

TEST_F(WorkFolderLockCase, ALinkAtTheLocksNameIsRemovedNeverFollowed) {
  const fs::path target = dir_ / "notes.txt";
  const fs::path missing = dir_ / "missing.txt";
  const fs::path folder = dir_ / "data";
  fs::create_directory(folder);
  for (const fs::path& to : {target, missing, folder}) {
    TempFolder::Write(target, "keep");
    fs::create_symlink(to, lock_);
    {
      TWorkFolderLock lock;
      const TWorkFolderLockStart start = lock.Take(folder_, Self());
      EXPECT_TRUE(start.Start) << to;
      EXPECT_EQ(start.Notice, prep::LockPlaceLinkRemovedMessage(lock_.string(), to.string())) << to;
      EXPECT_EQ(start.NoticeKind, PromptKind::Information) << to;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock_))) << to;
      ExpectHeldByThisCopy(to.string());
    }
    EXPECT_EQ(TempFolder::Read(target), "keep") << to;
    EXPECT_FALSE(fs::exists(missing)) << to;
    EXPECT_TRUE(fs::is_empty(folder)) << to;
  }
  EXPECT_EQ(prep::LockPlaceLinkRemovedMessage("/w/Tessina.lock", "/w/notes.txt"),
            "The symbolic link /w/Tessina.lock to /w/notes.txt stood in the place of the "
            "program's lock.\r\nThe link has been removed; /w/notes.txt is unchanged.");
}

TEST_F(WorkFolderLockCase, TheHolderRemovesOnlyTheLockItWrote) {
  {
    // Replaced by someone else's file while the copy ran.
    TWorkFolderLock lock;
    ASSERT_TRUE(lock.Take(folder_, Self()).Start);
    TempFolder::Write(dir_ / "other", "someone else's");
    fs::rename(dir_ / "other", lock_);
  }
  EXPECT_EQ(TempFolder::Read(lock_), "someone else's");
  fs::remove(lock_);
  {
    // Taken over by another copy where the file system keeps no locks.
    InjectedFailure failure(LockFailureOf(Locks::None));
    TWorkFolderLock lock;
    ASSERT_TRUE(lock.Take(folder_, Self()).Start);
    TempFolder::Write(lock_, Text(4242, "tessina", kThisHost));
  }
  EXPECT_EQ(TempFolder::Read(lock_), Text(4242, "tessina", kThisHost));
}

// A live copy's lock given a second name (a hard-link snapshot of the
// program folder, a backup tool that links unchanged files) is still the
// live copy's: the next copy is refused by name, and nothing is set aside,
// whether the kernel or the text keeps the lock.
TEST_F(WorkFolderLockCase, AHardLinkToALiveCopysLockRefusesTheNextCopy) {
  for (const bool fileSystemKeepsLocks : {true, false}) {
    InjectedFailure failure(LockFailureOf(fileSystemKeepsLocks ? Locks::Kept : Locks::None));
    StartSignal go;
    ChildCopy live(folder_, go.Go());
    go.One();
    ASSERT_EQ(live.Said(), "SH");
    fs::create_directory(dir_ / "snap");
    fs::create_hard_link(lock_, dir_ / "snap" / prep::WorkFolderLockName);
    const std::string text = TempFolder::Read(lock_);
    for (int copy = 0; copy < 2; ++copy) {
      TWorkFolderLock next;
      const TWorkFolderLockStart start = next.Take(folder_, Self());
      EXPECT_FALSE(start.Start) << fileSystemKeepsLocks;
      EXPECT_EQ(start.Refusal, prep::FolderInUseMessage(folder_, live.Pid()))
          << fileSystemKeepsLocks;
      EXPECT_EQ(start.Notice, "") << fileSystemKeepsLocks;
      EXPECT_FALSE(next.Holds());
    }
    EXPECT_EQ(fs::hard_link_count(lock_), 2u);
    EXPECT_EQ(TempFolder::Read(lock_), text);
    for (const auto& e : fs::directory_iterator(dir_.Path()))
      EXPECT_FALSE(e.path().string().ends_with(".void")) << e.path();
    fs::remove_all(dir_ / "snap");
  }
}

// Copies started at once, whatever stood at the lock's name: exactly one
// starts and holds the lock, every other one is refused naming it, and what
// stood there is set aside once, whole. Where the file system keeps no locks
// at all, nothing takes turns: two copies at once are still kept apart, more
// may not be, but nothing of the user's is lost or hidden.
TEST_F(WorkFolderLockCase, CopiesStartedAtOnceNeverMakeTwoHolders) {
  constexpr int kRounds = 2;
  for (const Locks locks : kAllLocks) {
    InjectedFailure failure(LockFailureOf(locks));
    for (const int kCopies : {2, 3, 8}) {
      const bool exact = locks != Locks::None || kCopies == 2;
      for (const Thing& thing : Things()) {
        for (int round = 0; round < kRounds; ++round) {
          const std::string what = std::string(thing.name) + ", " + NameOf(locks) + ", " +
                                   std::to_string(kCopies) + " copies, round " +
                                   std::to_string(round);
          thing.make();
          {
            StartSignal go;
            std::vector<std::unique_ptr<ChildCopy>> copies;
            for (int c = 0; c < kCopies; ++c)
              copies.push_back(std::make_unique<ChildCopy>(folder_, go.Go()));
            go.Close();
            std::vector<pid_t> started;
            for (auto& copy : copies) {
              if (!copy->Started()) continue;
              started.push_back(copy->Pid());
              EXPECT_EQ(copy->Said(), "SH") << what;
            }
            if (exact) {
              ASSERT_EQ(started.size(), 1u) << what;
              for (auto& copy : copies)
                if (!copy->Started()) {
                  EXPECT_EQ(copy->Said(), "R-" + prep::FolderInUseMessage(folder_, started[0]))
                      << what;
                }
            } else {
              EXPECT_GE(started.size(), 1u) << what;
            }
          }
          if (exact) {
            ExpectKeptAndClear(thing, what);
          } else {
            ExpectNothingLostAndClear(thing, what);
          }
        }
      }
    }
  }
}

// Each file one copy makes and each rename or unlink it does at the lock's
// name is delayed while a second copy starts: where copies take turns, the
// second waits for its turn and is refused naming the first; where nothing
// takes turns, the second runs to its end in between. Either way exactly one
// of them starts, it holds the lock, and what stood at the name is set aside
// once, whole.
TEST_F(WorkFolderLockCase, EveryActOfOneCopyDelayedForAnotherNeverMakesTwoHolders) {
  for (const Locks locks : kAllLocks) {
    InjectedFailure failure(LockFailureOf(locks));
    for (const Thing& thing : Things()) {
      bool delayed = true;
      for (int act = 0; delayed; ++act) {
        const std::string what =
            std::string(thing.name) + ", " + NameOf(locks) + ", act " + std::to_string(act);
        thing.make();
        {
          StartSignal go;
          ChildCopy other(folder_, go.Go());
          TWorkFolderLock first;
          // Without turns the other copy ends before this one acts.
          const auto [start, hadAct] =
              TakeLettingAnotherGoAt(first, folder_, act, go, other, locks == Locks::None);
          delayed = hadAct;
          EXPECT_EQ(int(start.Start) + int(other.Started()), 1) << what << ": " << other.Said();
          if (start.Start) {
            EXPECT_TRUE(first.Holds()) << what;
            EXPECT_EQ(other.Said(), "R-" + prep::FolderInUseMessage(folder_, ::getpid())) << what;
          }
          if (other.Started()) {
            EXPECT_EQ(other.Said(), "SH") << what;
          }
        }
        ExpectKeptAndClear(thing, what);
      }
    }
  }
}

// A copy killed at any file it makes, rename or unlink it does leaves
// nothing hidden: the next copy starts, holds the lock, and finds what stood
// at the name either there still or set aside in sight, whole.
TEST_F(WorkFolderLockCase, ACopyKilledAtAnyActLeavesNothingHidden) {
  for (const Locks locks : kAllLocks) {
    InjectedFailure failure(LockFailureOf(locks));
    for (const Thing& thing : Things()) {
      bool killed = true;
      for (int act = 0; killed; ++act) {
        const std::string what = std::string(thing.name) + ", " + NameOf(locks) +
                                 ", killed at act " + std::to_string(act);
        thing.make();
        const pid_t child = ::fork();
        if (child == 0) {
          int acts = 0;
          platform::BeforeHolderLockAct = [&] {
            if (acts++ == act) ::raise(SIGKILL);
          };
          TWorkFolderLock lock;
          lock.Take(folder_, Self());
          ::_exit(0);  // done before the act: it ends holding, as a copy that crashed
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        killed = WIFSIGNALED(status);
        {
          TWorkFolderLock next;
          const TWorkFolderLockStart start = next.Take(folder_, Self());
          EXPECT_TRUE(start.Start) << what << ": " << start.Refusal;
          EXPECT_TRUE(next.Holds()) << what;
          ExpectNothingLostAndClear(thing, what);
        }
        fs::remove(lock_);
      }
    }
  }
}

// The turn at the lock's name held by another process: a start waits for
// it, then takes the folder; one whose wait is over says the folder is busy,
// not that a copy runs.
TEST_F(WorkFolderLockCase, AStartWaitsForItsTurnAndSaysWhenTheFolderStaysBusy) {
  const fs::path turnFile = dir_ / prep::WorkFolderTurnName;
  int release[2];
  ASSERT_EQ(::pipe(release), 0);
  StartSignal locked;
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(release[1]);
    const int fd = ::open(turnFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    locked.One();
    char c = 0;
    while (::read(release[0], &c, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
  }
  ::close(release[0]);
  char c = 0;
  ASSERT_EQ(::read(locked.Go(), &c, 1), 1);
  {
    platform::WhileWaitingForTurn = [] { return false; };
    TWorkFolderLock lock;
    const TWorkFolderLockStart start = lock.Take(folder_, Self());
    platform::WhileWaitingForTurn = nullptr;
    EXPECT_FALSE(start.Start);
    EXPECT_EQ(start.Refusal,
              prep::FolderBusyMessage(folder_, turnFile.string(), platform::kTurnWaitSeconds));
    EXPECT_FALSE(lock.Holds());
    EXPECT_FALSE(fs::exists(lock_));
  }
  {
    int waits = 0;
    platform::WhileWaitingForTurn = [&] {
      if (waits++ == 0) ::close(release[1]);  // the other process ends its hold
      return true;
    };
    TWorkFolderLock lock;
    const TWorkFolderLockStart start = lock.Take(folder_, Self());
    platform::WhileWaitingForTurn = nullptr;
    EXPECT_GE(waits, 1);
    EXPECT_TRUE(start.Start) << start.Refusal;
    ExpectHeldByThisCopy("after the wait");
  }
  ::waitpid(holder, nullptr, 0);
  EXPECT_EQ(prep::FolderBusyMessage("/w", "/w/Tessina.lock.turn", 5),
            "The folder /w is busy: another program has kept the file /w/Tessina.lock.turn "
            "locked for more than 5 seconds, so this copy cannot tell whether another copy works "
            "there.\r\nStart the program again in a moment.");
}

// What stands at the turn file's name and cannot serve for it stays as it
// is, its mode too; where the kernel keeps locks it is said, and the copy
// takes the folder all the same. A file this user may only read serves where
// the file system locks a file open for reading.
TEST_F(WorkFolderLockCase, WhatCannotServeAtTheTurnsNameStaysAndIsSaid) {
  const fs::path turn = dir_ / prep::WorkFolderTurnName;
  const fs::path notes = dir_ / "notes.txt";
  const auto modeOf = [](const fs::path& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
  };
  const auto userFile = [&](mode_t mode) {
    return [&, mode] {
      TempFolder::Write(turn, kNotes);
      ::chmod(turn.c_str(), mode);
    };
  };
  const auto userFileKept = [&](mode_t mode) {
    return [&, mode] { return modeOf(turn) == mode && TempFolder::Read(turn) == kNotes; };
  };
  const std::string denied = std::strerror(EACCES);
  const struct {
    const char* name;
    const char* what;
    std::function<void()> make;
    std::function<bool()> kept;
    // The reason a file gives (empty: none); the file serves where locks on
    // a file open for reading are kept.
    std::string reason;
    bool servesReadOnly;
    // A file that cannot be opened, which no process holds, goes aside
    // where the kernel keeps locks and its list tells.
    bool setAsideWhereLocksKept = false;
  } cases[] = {
      {"a folder", "folder",
       [&] {
         fs::create_directory(turn);
         TempFolder::Write(turn / "a.txt", "a");
       },
       [&] { return TempFolder::Read(turn / "a.txt") == "a"; }, "", false},
      {"a named pipe", "named pipe", [&] { ::mkfifo(turn.c_str(), 0600); },
       [&] { return fs::is_fifo(fs::symlink_status(turn)); }, "", false},
      {"a symbolic link", "symbolic link", [&] { fs::create_symlink(notes, turn); },
       [&] { return fs::is_symlink(turn) && modeOf(notes) == 0644; }, "", false},
      {"a file nobody may open", "file", userFile(0), userFileKept(0), denied, false, true},
      {"a file that may only be read", "file", userFile(0444), userFileKept(0444), denied, true},
  };
  for (const Locks locks : kAllLocks) {
    InjectedFailure failure(LockFailureOf(locks));
    for (const auto& c : cases) {
      const std::string what = std::string(c.name) + ", " + NameOf(locks);
      TempFolder::Write(notes, "keep");
      ::chmod(notes.c_str(), 0644);
      c.make();
      const bool aside = c.setAsideWhereLocksKept && locks == Locks::Kept;
      const fs::path asideName = dir_ / (std::string(prep::WorkFolderTurnName) + ".1.void");
      {
        WithoutPermissionOverride asUser;
        TWorkFolderLock lock;
        const TWorkFolderLockStart start = lock.Take(folder_, Self());
        EXPECT_TRUE(start.Start) << what;
        EXPECT_TRUE(lock.Holds()) << what;
        const bool said =
            !aside && locks != Locks::None && !(c.servesReadOnly && locks == Locks::Kept);
        EXPECT_EQ(start.Notice,
                  aside  ? prep::LockTurnSetAsideMessage(turn.string(), asideName.string())
                  : said ? prep::LockTurnBlockedMessage(c.what, turn.string(), c.reason, folder_)
                         : "")
            << what;
        if (said) {
          EXPECT_EQ(start.NoticeKind, PromptKind::Warning) << what;
        }
        if (locks != Locks::None) ExpectHeldByThisCopy(what);
      }
      if (aside) {
        EXPECT_EQ(modeOf(asideName), 0u) << what;
        ::chmod(asideName.c_str(), 0600);
        EXPECT_EQ(TempFolder::Read(asideName), kNotes) << what;
      } else {
        EXPECT_TRUE(c.kept()) << what;
      }
      EXPECT_EQ(TempFolder::Read(notes), "keep") << what;
      for (const auto& e : fs::directory_iterator(dir_.Path())) {
        EXPECT_EQ(e.path().string().ends_with(".void"), aside && e.path() == asideName)
            << what << ": " << e.path();
        fs::remove_all(e.path());
      }
    }
  }
  EXPECT_EQ(prep::LockTurnBlockedMessage("folder", "/w/Tessina.lock.turn", "", "/w"),
            "The folder /w/Tessina.lock.turn stands in the place of the file by which copies of "
            "the program take turns at its lock.\r\nUntil it is removed or renamed, copies take "
            "no turns: one started at the same moment as another may be refused without being "
            "told which copy holds the folder /w.");
  EXPECT_EQ(prep::LockTurnSetAsideMessage("/w/Tessina.lock.turn", "/w/Tessina.lock.turn.1.void"),
            "The file /w/Tessina.lock.turn, by which copies of the program take turns at its lock, "
            "could not be opened, and no copy was using it.\r\nIt has been renamed "
            "/w/Tessina.lock.turn.1.void, with nothing in it changed.");
  EXPECT_EQ(prep::LockTurnBlockedMessage("file", "/w/Tessina.lock.turn", "Permission denied", "/w"),
            "The file /w/Tessina.lock.turn, by which copies of the program take turns at its lock, "
            "cannot be used: Permission denied.\r\nUntil it is removed or renamed, copies take no "
            "turns: one started at the same moment as another may be refused without being told "
            "which copy holds the folder /w.");
}

// A holder that ends (and removes its lock) while a start has opened the
// lock but not yet locked it: the start must not take the file it opened,
// which nobody finds any more, for the lock.
TEST_F(WorkFolderLockCase, AHolderEndingWhileLookedAtLeavesTheNameToTheStart) {
  StartSignal go;
  auto live = std::make_unique<ChildCopy>(folder_, go.Go());
  go.One();
  ASSERT_EQ(live->Said(), "SH");
  struct stat held {};
  ASSERT_EQ(::stat(lock_.c_str(), &held), 0);
  bool ended = false;
  InjectedFailure failure([&](int fd) {
    struct stat st {};
    if (!ended && ::fstat(fd, &st) == 0 && st.st_ino == held.st_ino && st.st_dev == held.st_dev) {
      ended = true;
      live.reset();  // the holder ends and removes its lock file
    }
    return 0;
  });
  TWorkFolderLock lock;
  const TWorkFolderLockStart start = lock.Take(folder_, Self());
  EXPECT_TRUE(ended);
  EXPECT_TRUE(start.Start) << start.Refusal;
  ExpectHeldByThisCopy("after the holder ended");
}

// A process that holds the kernel's lock on a file, as another user's copy
// holds its lock file, until it is ended. `later`: it opens the file now, but
// locks it only on Lock(), under whatever name the file has by then.
class FileHolder {
 public:
  explicit FileHolder(const fs::path& file, bool later = false) {
    int go[2], ready[2];
    if (::pipe(go) != 0 || ::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      // Opened: the file is this process's from now on, whatever its name.
      (void)!::write(ready[1], "o", 1);
      char c = 0;
      while (::read(go[0], &c, 1) < 0 && errno == EINTR) {
      }
      c = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      for (;;) ::pause();
    }
    ::close(go[0]);
    ::close(ready[1]);
    go_ = go[1];
    ready_ = ready[0];
    // Only once the file is open may it be renamed or removed.
    char opened = 0;
    if (pid_ > 0) (void)!::read(ready_, &opened, 1);
    if (!later) Lock();
  }
  ~FileHolder() {
    ::close(go_);
    ::close(ready_);
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  // Locks the file: whether it is held.
  bool Lock() {
    char c = 0;
    held_ = ::write(go_, "g", 1) == 1 && ::read(ready_, &c, 1) == 1 && c == 'y';
    return held_;
  }
  pid_t Pid() const { return pid_; }
  bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int go_ = -1, ready_ = -1;
  bool held_ = false;
};

// A file at the lock's name that this user cannot even read may be a live
// holder's lock: where the kernel keeps locks here, its list of them decides.
// Held, the file keeps the copy out, naming the process; held by none, it is
// set aside with its bytes and the copy takes the lock. Where the list cannot
// tell (locks refused or not kept, as on a network file system) or the file
// cannot be moved (a sticky folder, another user's file), it stays as it is,
// and the copy goes on without a lock, saying what to remove.
TEST_F(WorkFolderLockCase, AFileThatCannotBeReadAtTheNameIsJudgedByTheKernelsLocks) {
  const fs::path aside = dir_ / (std::string(prep::WorkFolderLockName) + ".1.void");
  const std::string stays =
      "The file " + lock_.string() +
      " stands in the place of the program's lock and cannot be read: Permission denied.\r\nThe "
      "program works without its lock: nothing keeps a second copy out of the folder " +
      folder_ + " until " + lock_.string() + " can be read, or is removed or renamed.";
  for (const Locks locks : kAllLocks) {
    for (const bool held : {false, true}) {
      const std::string what = std::string(NameOf(locks)) + (held ? ", held" : ", not held");
      TempFolder::Write(lock_, kNotes);
      ::chmod(lock_.c_str(), 0);
      std::optional<FileHolder> holder;
      if (held) {
        holder.emplace(lock_);
        ASSERT_TRUE(holder->Held()) << what;
      }
      {
        InjectedFailure failure(LockFailureOf(locks));
        WithoutPermissionOverride asUser;
        TWorkFolderLock lock;
        const TWorkFolderLockStart start = lock.Take(folder_, Self());
        if (locks != Locks::Kept) {
          EXPECT_TRUE(start.Start) << what;
          EXPECT_FALSE(lock.Holds()) << what;
          EXPECT_EQ(start.Notice, prep::LockPlaceUnreadableMessage(lock_.string(),
                                                                   std::strerror(EACCES), folder_))
              << what;
          EXPECT_EQ(start.Notice, stays) << what;
        } else if (held) {
          EXPECT_FALSE(start.Start) << what;
          EXPECT_EQ(start.Refusal, prep::FolderInUseMessage(folder_, holder->Pid())) << what;
        } else {
          EXPECT_TRUE(start.Start) << what;
          EXPECT_TRUE(lock.Holds()) << what;
          EXPECT_EQ(start.Notice,
                    prep::LockPlaceSetAsideMessage("file", lock_.string(), aside.string()))
              << what;
          EXPECT_EQ(TempFolder::Read(lock_), OwnText()) << what;
        }
      }
      const fs::path kept = locks == Locks::Kept && !held ? aside : lock_;
      ::chmod(kept.c_str(), 0600);
      EXPECT_EQ(TempFolder::Read(kept), kNotes) << what;
      for (const auto& e : fs::directory_iterator(dir_.Path())) fs::remove_all(e.path());
    }
  }

  // Another user's file in another user's sticky folder cannot be moved: it stays.
  if (::geteuid() != 0) return;
  ASSERT_EQ(::chown(folder_.c_str(), 65533, 65533), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 01777), 0);
  TempFolder::Write(lock_, kNotes);
  ASSERT_EQ(::chown(lock_.c_str(), 65534, 65534), 0);
  ::chmod(lock_.c_str(), 0600);
  {
    WithoutPermissionOverride asUser;
    TWorkFolderLock lock;
    const TWorkFolderLockStart start = lock.Take(folder_, Self());
    EXPECT_TRUE(start.Start);
    EXPECT_FALSE(lock.Holds());
    EXPECT_EQ(start.Notice, prep::LockPlaceUnreadableMessage(lock_.string(), std::strerror(EACCES),
                                                             folder_, platform::UserName(65534),
                                                             ::getpwuid(65534) != nullptr));
  }
  EXPECT_FALSE(fs::exists(aside));
  ASSERT_EQ(::chown(folder_.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
}

// The kernel's list of locks with the minor device number of each lock
// changed by one: on every line, as where the list names another device than
// stat gives the folder's files (a btrfs subvolume), or on the lines of the
// inode `only`, as for a file of the same inode number on another device.
std::string WithMinorShifted(const std::string& list, std::optional<ino_t> only = {}) {
  static const std::regex where(R"(\b([0-9a-f]+):([0-9a-f]+):([0-9]+)\b)");
  std::istringstream lines(list);
  std::string shifted;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, where) && (!only || std::stoull(m[3].str()) == *only)) {
      std::ostringstream minor;
      minor << std::hex << std::setw(2) << std::setfill('0')
            << std::stoul(m[2].str(), nullptr, 16) + 1;
      line =
          m.prefix().str() + m[1].str() + ":" + minor.str() + ":" + m[3].str() + m.suffix().str();
    }
    shifted += line + "\n";
  }
  return shifted;
}

struct SeenKernelList {
  explicit SeenKernelList(std::function<std::string(std::string)> seen) {
    platform::SeenKernelLockList = std::move(seen);
  }
  ~SeenKernelList() { platform::SeenKernelLockList = nullptr; }
};

// The kernel's list judges a lock file this user cannot read only where it
// shows this process's own lock on the folder by the numbers stat gives:
// elsewhere (btrfs) the file stays at its name, held or not, and the copy
// works without its lock. A lock of another device's file with the same inode
// number is no lock on this one.
TEST_F(WorkFolderLockCase, TheKernelsListJudgesAnUnreadableLockOnlyWhereItShowsThisFoldersFiles) {
  const fs::path aside = dir_ / (std::string(prep::WorkFolderLockName) + ".1.void");
  const std::string stays =
      prep::LockPlaceUnreadableMessage(lock_.string(), std::strerror(EACCES), folder_);
  const struct {
    const char* name;
    bool allLines;  // else the lines of the lock file's inode
    bool held;
    bool setAside;
  } cases[] = {
      {"a list naming another device, a lock held by none", true, false, false},
      {"a list naming another device, a held lock", true, true, false},
      {"a held lock of another device's file", false, true, true},
  };
  for (const auto& c : cases) {
    TempFolder::Write(lock_, kNotes);
    ::chmod(lock_.c_str(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(lock_.c_str(), &st), 0);
    std::optional<FileHolder> holder;
    if (c.held) {
      holder.emplace(lock_);
      ASSERT_TRUE(holder->Held()) << c.name;
    }
    {
      const std::optional<ino_t> only = c.allLines ? std::nullopt : std::optional(st.st_ino);
      SeenKernelList seen([only](std::string list) { return WithMinorShifted(list, only); });
      WithoutPermissionOverride asUser;
      TWorkFolderLock lock;
      const TWorkFolderLockStart start = lock.Take(folder_, Self());
      EXPECT_TRUE(start.Start) << c.name << ": " << start.Refusal;
      EXPECT_EQ(lock.Holds(), c.setAside) << c.name;
      EXPECT_EQ(start.Notice,
                c.setAside ? prep::LockPlaceSetAsideMessage("file", lock_.string(), aside.string())
                           : stays)
          << c.name;
    }
    const fs::path kept = c.setAside ? aside : lock_;
    ::chmod(kept.c_str(), 0600);
    EXPECT_EQ(TempFolder::Read(kept), kNotes) << c.name;
    EXPECT_EQ(fs::exists(aside), c.setAside) << c.name;
    holder.reset();
    for (const auto& e : fs::directory_iterator(dir_.Path())) fs::remove_all(e.path());
  }
}

// The kernel's list of locks with the process `from` named `to` on the lines
// of the inode `inode`.
std::string WithHolderNamed(const std::string& list, ino_t inode, pid_t from, pid_t to) {
  std::ostringstream pid, named, where;
  pid << ' ' << from << ' ';
  named << ' ' << to << ' ';
  where << ':' << inode << ' ';
  std::istringstream lines(list);
  std::string shown;
  for (std::string line; std::getline(lines, line);) {
    if (const std::size_t at = line.find(pid.str());
        at != std::string::npos && line.find(where.str()) != std::string::npos)
      line.replace(at, pid.str().size(), named.str());
    shown += line + '\n';
  }
  return shown;
}

// A file locked by a process that then ended, while another that shares its
// opening holds the lock on, as `flock FILE sleep 600` leaves it when the
// flock is killed: the kernel's list names the one that ended. `waitedFor`:
// its parent has waited for it; else it stays a zombie until this ends.
class HeldAfterItsTakerEnded {
 public:
  HeldAfterItsTakerEnded(const fs::path& file, bool waitedFor) {
    int said[2];
    if (::pipe(said) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      const pid_t taker = ::fork();
      if (taker == 0) ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
      siginfo_t info{};
      const int wait = WEXITED | (waitedFor ? 0 : WNOWAIT);
      const pid_t took = taker > 0 && ::waitid(P_PID, taker, &info, wait) == 0 &&
                                 info.si_code == CLD_EXITED && info.si_status == 0
                             ? taker
                             : 0;
      (void)!::write(said[1], &took, sizeof took);
      for (;;) ::pause();
    }
    ::close(said[1]);
    if (pid_ > 0 && ::read(said[0], &taker_, sizeof taker_) != sizeof taker_) taker_ = 0;
    ::close(said[0]);
  }
  ~HeldAfterItsTakerEnded() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  HeldAfterItsTakerEnded(const HeldAfterItsTakerEnded&) = delete;
  HeldAfterItsTakerEnded& operator=(const HeldAfterItsTakerEnded&) = delete;
  // The process that took the lock and ended; 0 where it did not take it.
  pid_t Taker() const { return taker_; }

 private:
  pid_t pid_ = -1;
  pid_t taker_ = 0;
};

// A lock file this user cannot read whose holder the kernel's list names by
// a process that has ended (the list keeps the process that took the lock,
// while one it handed the file to holds it): the start is refused without
// naming a process, also while the ended one is not yet waited for.
TEST_F(WorkFolderLockCase, AHolderTheKernelsListNamesThatHasEndedIsNotNamed) {
  enum class Taker { ListedAsEnded, EndedAndWaitedFor, EndedNotWaitedFor };
  const struct {
    const char* name;
    Taker taker;
  } cases[] = {
      {"a list naming a process that has ended", Taker::ListedAsEnded},
      {"its taker ended and waited for", Taker::EndedAndWaitedFor},
      {"its taker ended, not yet waited for", Taker::EndedNotWaitedFor},
  };
  for (const auto& c : cases) {
    TempFolder::Write(lock_, kNotes);
    struct stat st {};
    ASSERT_EQ(::stat(lock_.c_str(), &st), 0);
    std::optional<FileHolder> holder;
    std::optional<HeldAfterItsTakerEnded> handedOn;
    std::function<std::string(std::string)> seen;
    if (c.taker == Taker::ListedAsEnded) {
      holder.emplace(lock_);
      ASSERT_TRUE(holder->Held()) << c.name;
      seen = [inode = st.st_ino, from = holder->Pid(), to = DeadPid()](std::string list) {
        return WithHolderNamed(list, inode, from, to);
      };
    } else {
      handedOn.emplace(lock_, c.taker == Taker::EndedAndWaitedFor);
      ASSERT_GT(handedOn->Taker(), 0) << c.name;
    }
    // Shut once its holder has it open.
    ::chmod(lock_.c_str(), 0);
    {
      SeenKernelList list(seen);
      WithoutPermissionOverride asUser;
      TWorkFolderLock lock;
      const TWorkFolderLockStart start = lock.Take(folder_, Self());
      EXPECT_FALSE(start.Start) << c.name;
      EXPECT_EQ(start.Refusal, prep::FolderLockHeldMessage(folder_, lock_.string())) << c.name;
      EXPECT_EQ(start.Notice, "") << c.name;
      EXPECT_FALSE(lock.Holds()) << c.name;
    }
    ::chmod(lock_.c_str(), 0600);
    EXPECT_EQ(TempFolder::Read(lock_), kNotes) << c.name;
    holder.reset();
    handedOn.reset();
    for (const auto& e : fs::directory_iterator(dir_.Path())) fs::remove_all(e.path());
  }
}

// Whether this process may start a child in PID and mount namespaces of its
// own, with a /proc of its own: a child tries.
bool MayRunInPidNamespaceOfItsOwn() {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) ::_exit(1);
    const pid_t inside = ::fork();
    if (inside == 0)
      ::_exit(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                      ::mount("proc", "/proc", "proc", 0, nullptr) == 0
                  ? 0
                  : 1);
    int status = 0;
    ::_exit(inside > 0 && ::waitpid(inside, &status, 0) == inside && WIFEXITED(status)
                ? WEXITSTATUS(status)
                : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// What a child copy runs first to go on as a copy in a sandbox does: in a
// PID namespace of its own, with the /proc of that namespace, meeting file
// permissions as a user. The child forks the copy, the first process of the
// namespace, and only waits for it.
void InPidNamespaceOfItsOwn() {
  if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) ::_exit(4);
  const pid_t copy = ::fork();
  if (copy != 0) {
    int status = 0;
    ::_exit(copy > 0 && ::waitpid(copy, &status, 0) == copy && WIFEXITED(status)
                ? WEXITSTATUS(status)
                : 5);
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("proc", "/proc", "proc", 0, nullptr) != 0)
    ::_exit(6);
  // For the rest of the copy's life.
  static WithoutPermissionOverride asUser;
}

// The /proc of another PID namespace lists no lock of a process outside it:
// a copy there leaves a held lock it cannot read where it is, and works
// without its lock, saying so.
TEST_F(WorkFolderLockCase, ACopyInAPidNamespaceOfItsOwnLeavesAHeldLockItCannotReadAsItIs) {
  if (::geteuid() != 0 || !MayRunInPidNamespaceOfItsOwn())
    GTEST_SKIP() << "a PID namespace of its own is not permitted here";
  TempFolder::Write(lock_, kNotes);
  ::chmod(lock_.c_str(), 0);
  FileHolder holder(lock_);
  ASSERT_TRUE(holder.Held());
  {
    StartSignal go;
    ChildCopy sandboxed(folder_, go.Go(), InPidNamespaceOfItsOwn);
    go.One();
    EXPECT_EQ(sandboxed.Said(), "S-");
    EXPECT_EQ(sandboxed.Notice(),
              prep::LockPlaceUnreadableMessage(lock_.string(), std::strerror(EACCES), folder_));
  }
  ::chmod(lock_.c_str(), 0600);
  EXPECT_EQ(TempFolder::Read(lock_), kNotes);
  for (const auto& e : fs::directory_iterator(dir_.Path()))
    EXPECT_FALSE(e.path().string().ends_with(".void")) << e.path();
}

// An unreadable lock's owner takes it (a copy of theirs starts) in the
// instant between its being set aside and the new lock's being made: the
// start gives its new lock up, the file gets its name back byte for byte, and
// the start and every later one are refused, naming that process.
TEST_F(WorkFolderLockCase, AnUnreadableLockTakenAsItIsSetAsideGetsItsNameBack) {
  const fs::path aside = dir_ / (std::string(prep::WorkFolderLockName) + ".1.void");
  TempFolder::Write(lock_, kNotes);
  ::chmod(lock_.c_str(), 0);
  FileHolder owner(lock_, true);
  bool taken = false;
  {
    ActHook hook([&] {
      if (!taken && !fs::exists(lock_) && fs::exists(aside)) taken = owner.Lock();
    });
    WithoutPermissionOverride asUser;
    TWorkFolderLock lock;
    const TWorkFolderLockStart start = lock.Take(folder_, Self());
    EXPECT_TRUE(taken);
    EXPECT_FALSE(start.Start);
    EXPECT_EQ(start.Refusal, prep::FolderInUseMessage(folder_, owner.Pid()));
    EXPECT_EQ(start.Notice, "");
    EXPECT_FALSE(lock.Holds());
    TWorkFolderLock third;
    const TWorkFolderLockStart refused = third.Take(folder_, Self());
    EXPECT_FALSE(refused.Start);
    EXPECT_EQ(refused.Refusal, prep::FolderInUseMessage(folder_, owner.Pid()));
  }
  struct stat st {};
  ASSERT_EQ(::lstat(lock_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0u);
  ::chmod(lock_.c_str(), 0600);
  EXPECT_EQ(TempFolder::Read(lock_), kNotes);
  for (const auto& e : fs::directory_iterator(dir_.Path())) {
    const std::string name = e.path().filename().string();
    EXPECT_FALSE(name.ends_with(".void") || name.starts_with(".")) << name;
  }
}

// A turn's file this user cannot open that another process holds is a turn
// taken: the start waits for it, and where the wait is over says the folder
// is busy, the file left as it is.
TEST_F(WorkFolderLockCase, AnUnreadableTurnFileThatIsHeldIsWaitedFor) {
  const fs::path turn = dir_ / prep::WorkFolderTurnName;
  TempFolder::Write(turn, kNotes);
  ::chmod(turn.c_str(), 0);
  FileHolder holder(turn);
  ASSERT_TRUE(holder.Held());
  int waits = 0;
  platform::WhileWaitingForTurn = [&] { return ++waits < 3; };
  TWorkFolderLockStart start;
  {
    WithoutPermissionOverride asUser;
    TWorkFolderLock lock;
    start = lock.Take(folder_, Self());
    EXPECT_FALSE(lock.Holds());
  }
  platform::WhileWaitingForTurn = nullptr;
  EXPECT_EQ(waits, 3);
  EXPECT_FALSE(start.Start);
  EXPECT_EQ(start.Refusal,
            prep::FolderBusyMessage(folder_, turn.string(), platform::kTurnWaitSeconds));
  EXPECT_EQ(start.Notice, "");
  EXPECT_FALSE(fs::exists(lock_));
  struct stat st {};
  ASSERT_EQ(::lstat(turn.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0u);
  ::chmod(turn.c_str(), 0600);
  EXPECT_EQ(TempFolder::Read(turn), kNotes);
  for (const auto& e : fs::directory_iterator(dir_.Path()))
    EXPECT_FALSE(e.path().string().ends_with(".void")) << e.path();
}

// What copies of an earlier version hid under their private names beside
// the lock when they were ended comes back into sight, said; a private lock
// file of a copy that ended goes.
TEST_F(WorkFolderLockCase, WhatEndedCopiesLeftHiddenComesBackIntoSight) {
  const pid_t dead = DeadPid();
  const auto hidden = [&](int n) {
    return dir_ / (std::string(".") + prep::WorkFolderLockName + "." + std::to_string(dead) + "-" +
                   std::to_string(n) + ".tmp");
  };
  fs::create_directory(hidden(0));
  TempFolder::Write(hidden(0) / "a.txt", "a");
  TempFolder::Write(hidden(1), Text(dead, Self().ProgramName, kThisHost, kThisMachine));
  TempFolder::Write(hidden(2), "");
  TempFolder::Write(hidden(3), Text(dead, "tessina", kOtherHost));  // another computer's: kept
  TWorkFolderLock lock;
  const TWorkFolderLockStart start = lock.Take(folder_, Self());
  EXPECT_TRUE(start.Start);
  const fs::path aside = dir_ / (std::string(prep::WorkFolderLockName) + ".1.void");
  EXPECT_EQ(start.Notice, prep::LockLeftoverMessage("folder", hidden(0).string(), aside.string()));
  EXPECT_EQ(TempFolder::Read(aside / "a.txt"), "a");
  EXPECT_FALSE(fs::exists(hidden(0)));
  EXPECT_FALSE(fs::exists(hidden(1)));
  EXPECT_FALSE(fs::exists(hidden(2)));
  EXPECT_TRUE(fs::exists(hidden(3)));
  ExpectHeldByThisCopy("leftovers");
  EXPECT_EQ(
      prep::LockLeftoverMessage("folder", "/w/.Tessina.lock.7-0.tmp", "/w/Tessina.lock.1.void"),
      "The folder /w/.Tessina.lock.7-0.tmp had been left hidden by a copy of the program "
      "that was ended.\r\nIt has been renamed /w/Tessina.lock.1.void, with nothing in it "
      "changed.");
}

// Two members of one group, each with the umask 077 and a group of their own,
// share the program folder, with the setgid bit and without it (a folder a
// member made): the second member's copy takes its turn on the file the
// first one's made and is refused by name, with nothing to say of the turn's
// file. Where the file system keeps no locks, it cannot look into the first
// one's process, and is refused by name all the same.
// Two members of the group kMembersGroup, each with a group of their own.
constexpr uid_t kFirst = 65534, kSecond = 65533;
constexpr gid_t kMembersGroup = 65534, kFirstsOwn = 65532, kSecondsOwn = 65531;

// What a child copy runs first to become `user`, a member of kMembersGroup
// whose own group is `own`, with the umask 077.
std::function<void()> AsMember(uid_t user, gid_t own) {
  return [user, own] {
    ::umask(077);
    const gid_t member = kMembersGroup;
    if (::setgroups(1, &member) != 0 || ::setresgid(own, own, own) != 0 ||
        ::setresuid(user, user, user) != 0)
      ::_exit(3);
  };
}

TEST_F(WorkFolderLockCase, AnotherUsersCopyRefusesTheSecondByName) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run copies as two users";
  ASSERT_EQ(::chown(folder_.c_str(), 0, kMembersGroup), 0);
  for (const mode_t folderMode : {02770, 0770}) {
    ASSERT_EQ(::chmod(folder_.c_str(), folderMode), 0);
    for (const Locks locks : kAllLocks) {
      SCOPED_TRACE(std::string(NameOf(locks)) +
                   (folderMode & S_ISGID ? ", setgid" : ", no setgid"));
      InjectedFailure failure(LockFailureOf(locks));
      {
        StartSignal go;
        ChildCopy first(folder_, go.Go(), AsMember(kFirst, kFirstsOwn));
        go.One();
        ASSERT_EQ(first.Said(), "SH");
        ChildCopy second(folder_, go.Go(), AsMember(kSecond, kSecondsOwn));
        go.One();
        EXPECT_EQ(second.Said(), "R-" + prep::FolderInUseMessage(folder_, first.Pid()));
        EXPECT_EQ(second.Notice(), "");
      }
      for (const auto& e : fs::directory_iterator(dir_.Path())) {
        EXPECT_FALSE(e.path().string().ends_with(".void")) << e.path();
        fs::remove_all(e.path());
      }
    }
  }
}

// A lock and a turn's file left in a group's folder shut to the other
// members: an earlier version's in their maker's own group (a folder without
// the setgid bit), or open to their maker alone (made while the folder was
// the maker's only, who has since made it the lab's, with the setgid bit or
// without). The maker's next copy takes them over and gives them what new
// ones get there, the folder's group and its read and write, so that another
// member's copy takes its turn and is refused by name. Where such a file
// stays shut to the member, the member is told whose it is and that a copy of
// theirs may hold it, not to remove it.
TEST_F(WorkFolderLockCase, ALockTakenOverGoesToTheFoldersGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run copies as two users";
  ASSERT_EQ(::chown(folder_.c_str(), 0, kMembersGroup), 0);
  const fs::path turn = dir_ / prep::WorkFolderTurnName;
  const auto earlierVersions = [&](const fs::path& file, const std::string& text, mode_t mode) {
    TempFolder::Write(file, text);
    ASSERT_EQ(::chown(file.c_str(), kFirst, kFirstsOwn), 0);
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
  };
  const struct { mode_t folder, files; } cases[] = {{0770, 0660}, {0770, 0600}, {02770, 0600}};
  for (const auto& c : cases) {
    ASSERT_EQ(::chmod(folder_.c_str(), c.folder), 0);
    for (const Locks locks : kAllLocks) {
      std::ostringstream what;
      what << NameOf(locks) << ", folder " << std::oct << c.folder << ", files " << c.files;
      SCOPED_TRACE(what.str());
      earlierVersions(lock_, Text(DeadPid(), "tessina", kThisHost, kThisMachine, kThisBoot),
                      c.files);
      earlierVersions(turn, "", c.files);
      {
        InjectedFailure failure(LockFailureOf(locks));
        StartSignal go;
        ChildCopy first(folder_, go.Go(), AsMember(kFirst, kFirstsOwn));
        go.One();
        ASSERT_EQ(first.Said(), "SH");
        for (const fs::path& file : {lock_, turn}) {
          struct stat st {};
          ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
          EXPECT_EQ(st.st_gid, kMembersGroup) << file;
          EXPECT_EQ(st.st_mode & 07777, 0660u) << file;
        }
        ChildCopy second(folder_, go.Go(), AsMember(kSecond, kSecondsOwn));
        go.One();
        EXPECT_EQ(second.Said(), "R-" + prep::FolderInUseMessage(folder_, first.Pid()));
        EXPECT_EQ(second.Notice(), "");
      }
      for (const auto& e : fs::directory_iterator(dir_.Path())) fs::remove_all(e.path());
    }
  }

  // Not yet taken over, shut to the second member: where the kernel keeps
  // locks, its list shows that no process holds them, so the second member's
  // copy sets them aside with their bytes and takes the lock, and the first
  // member's next copy is refused, naming it. Where the list cannot tell, the
  // second member's copy goes on without its lock, and is told whose the
  // file is.
  for (const Locks locks : kAllLocks) {
    SCOPED_TRACE(std::string(NameOf(locks)) + ", not yet taken over");
    const std::string dead = Text(DeadPid(), "tessina", kThisHost, kThisMachine, kThisBoot);
    earlierVersions(lock_, dead, 0600);
    earlierVersions(turn, "", 0600);
    InjectedFailure failure(LockFailureOf(locks));
    StartSignal go;
    ChildCopy second(folder_, go.Go(), AsMember(kSecond, kSecondsOwn));
    go.One();
    if (locks == Locks::Kept) {
      ASSERT_EQ(second.Said(), "SH");
      const fs::path lockAside = dir_ / (std::string(prep::WorkFolderLockName) + ".1.void");
      const fs::path turnAside = dir_ / (std::string(prep::WorkFolderTurnName) + ".1.void");
      EXPECT_EQ(second.Notice(),
                prep::LockTurnSetAsideMessage(turn.string(), turnAside.string()) + "\r\n" +
                    prep::LockPlaceSetAsideMessage("file", lock_.string(), lockAside.string()));
      EXPECT_EQ(TempFolder::Read(lockAside), dead);
      EXPECT_EQ(TempFolder::Read(turnAside), "");
      ChildCopy first(folder_, go.Go(), AsMember(kFirst, kFirstsOwn));
      go.One();
      EXPECT_EQ(first.Said(), "R-" + prep::FolderInUseMessage(folder_, second.Pid()));
    } else {
      EXPECT_EQ(second.Said(), "S-");
      const std::string owner = platform::UserName(kFirst);
      EXPECT_EQ(second.Notice(), prep::LockPlaceUnreadableMessage(
                                     lock_.string(), std::strerror(EACCES), folder_, owner, true));
      EXPECT_EQ(second.Notice(),
                "The file " + lock_.string() +
                    " stands in the place of the program's lock and cannot be read: Permission "
                    "denied.\r\nIt belongs to " +
                    owner + ": a copy of the program that " + owner +
                    " started may be working in the folder.\r\nThe program works without its "
                    "lock: nothing keeps a second copy out of the folder " +
                    folder_ + " until " + lock_.string() + " can be read: once no copy of " +
                    owner + "'s works there, the next start of the program by " + owner +
                    " takes the lock over and gives it to the folder's group to read and write, "
                    "so that from then on the others' copies are refused while a copy holds it.");
      EXPECT_EQ(second.Notice().find("remove"), std::string::npos);
    }
    for (const auto& e : fs::directory_iterator(dir_.Path())) fs::remove_all(e.path());
  }

  // A lock of root's, or of one who has no account, promises no start of
  // theirs that would take it over.
  for (const uid_t owner : {uid_t{0}, uid_t{65000}}) {
    ASSERT_EQ(::getpwuid(65000), nullptr) << "the test needs a user number without an account";
    TempFolder::Write(lock_, "");
    ASSERT_EQ(::chown(lock_.c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(lock_.c_str(), 0600), 0);
    InjectedFailure failure(LockFailureOf(Locks::None));
    StartSignal go;
    ChildCopy second(folder_, go.Go(), AsMember(kSecond, kSecondsOwn));
    go.One();
    EXPECT_EQ(second.Said(), "S-") << owner;
    EXPECT_EQ(second.Notice(),
              prep::LockPlaceUnreadableMessage(lock_.string(), std::strerror(EACCES), folder_,
                                               platform::UserName(owner), false))
        << owner;
    EXPECT_EQ(second.Notice().find("next start"), std::string::npos) << owner;
    for (const auto& e : fs::directory_iterator(dir_.Path())) fs::remove_all(e.path());
  }
}

// A member's copy working in a folder of the member's alone (its lock open
// to the member only), which is then made the lab's: another member's copy
// cannot read that lock, and is refused by the kernel's list, naming it.
TEST_F(WorkFolderLockCase, ALiveCopysLockNoOtherMemberCanReadKeepsTheirCopiesOut) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run copies as two users";
  ASSERT_EQ(::chown(folder_.c_str(), kFirst, kFirstsOwn), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 0700), 0);
  StartSignal go;
  ChildCopy first(folder_, go.Go(), AsMember(kFirst, kFirstsOwn));
  go.One();
  ASSERT_EQ(first.Said(), "SH");
  struct stat st {};
  ASSERT_EQ(::stat(lock_.c_str(), &st), 0);
  ASSERT_EQ(st.st_mode & 0077, 0u);
  ASSERT_EQ(::chown(folder_.c_str(), kFirst, kMembersGroup), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 02770), 0);
  ChildCopy second(folder_, go.Go(), AsMember(kSecond, kSecondsOwn));
  go.One();
  EXPECT_EQ(second.Said(), "R-" + prep::FolderInUseMessage(folder_, first.Pid()));
  // The turn's file, which no copy held then, went aside; the lock stays.
  EXPECT_EQ(second.Notice(),
            prep::LockTurnSetAsideMessage(
                (dir_ / prep::WorkFolderTurnName).string(),
                (dir_ / (std::string(prep::WorkFolderTurnName) + ".1.void")).string()));
  EXPECT_EQ(TempFolder::Read(lock_),
            Text(first.Pid(), Self().ProgramName, kThisHost, kThisMachine, kThisBoot));
  EXPECT_FALSE(fs::exists(dir_ / (std::string(prep::WorkFolderLockName) + ".1.void")));
}

// A lock file this user cannot read, held by a process that runs another
// program (flock(1) on it, say), is said as a readable one is: another
// program holds it, named by its process, whether this user may look into
// that process or, another user's, only knows the name the system keeps.
TEST_F(WorkFolderLockCase, AnUnreadableLockHeldByAnotherProgramIsSaidAsSuch) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run copies as two users";
  const fs::path program = fs::exists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep";
  const struct {
    const char* name;
    uid_t owner;  // of the lock and the program that holds it
    std::function<void()> asUser;
  } cases[] = {
      {"its own user's", 0, [] { static WithoutPermissionOverride asUser; }},
      {"another member's", kFirst, AsMember(kSecond, kSecondsOwn)},
  };
  ASSERT_EQ(::chown(folder_.c_str(), 0, kMembersGroup), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 02770), 0);
  for (const auto& c : cases) {
    TempFolder::Write(lock_, kNotes);
    ASSERT_EQ(::chown(lock_.c_str(), c.owner, kMembersGroup), 0);
    ASSERT_EQ(::chmod(lock_.c_str(), c.owner == 0 ? 0 : 0600), 0);
    {
      RenamedCopy other(program, lock_, true, true, c.owner);
      ASSERT_GT(other.Pid(), 0) << c.name;
      StartSignal go;
      ChildCopy copy(folder_, go.Go(), c.asUser);
      go.One();
      EXPECT_EQ(copy.Said(),
                "R-" + prep::FolderLockHeldMessage(folder_, lock_.string(), other.Pid()))
          << c.name;
      EXPECT_EQ(copy.Notice(), "") << c.name;
    }
    EXPECT_EQ(TempFolder::Read(lock_), kNotes) << c.name;
    for (const auto& e : fs::directory_iterator(dir_.Path())) {
      EXPECT_FALSE(e.path().string().ends_with(".void")) << c.name << ": " << e.path();
      fs::remove_all(e.path());
    }
  }
  EXPECT_EQ(prep::FolderLockHeldMessage("/w", "/w/Tessina.lock", 4242),
            "The folder /w is busy: another program (process 4242) holds the lock file "
            "/w/Tessina.lock, so this copy cannot tell whether another copy works there.\r\nStart "
            "the program again once that program has ended.");
}

// What a child copy runs first to see /proc as a shared server may show it,
// each user's processes hidden from the others (hidepid): a /proc of its own
// in a mount namespace of its own. "invisible" is known only to kernels on
// which each /proc mount keeps options of its own: on an older one the mount
// fails rather than hiding processes from the whole machine.
void HidingOthersProcesses() {
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("proc", "/proc", "proc", 0, "hidepid=invisible") != 0)
    ::_exit(4);
}

// What a child copy runs, once it is a member, to go on as in a sandbox or a
// rootless container (`unshare -U -r`): in a user namespace of its own, as
// its root, where every other user's file is the overflow user's.
void InUserNamespaceOfItsOwn() {
  const std::string uid = "0 " + std::to_string(::geteuid()) + " 1";
  const std::string gid = "0 " + std::to_string(::getegid()) + " 1";
  // A process that has changed its user may not write its own maps else.
  ::prctl(PR_SET_DUMPABLE, 1);
  const auto write = [](const char* file, const std::string& text) {
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0) ::close(fd);
    return written;
  };
  if (::unshare(CLONE_NEWUSER) != 0 || !write("/proc/self/setgroups", "deny") ||
      !write("/proc/self/uid_map", uid) || !write("/proc/self/gid_map", gid))
    ::_exit(5);
}

// Whether a child may run `first` and then `then`: it tries.
bool ChildMay(const std::function<void()>& first, const std::function<void()>& then = {}) {
  const pid_t child = ::fork();
  if (child == 0) {
    first();
    if (then) then();
    ::_exit(0);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// Where /proc hides other users' processes (hidepid, as shared servers are
// hardened), another member's copy that holds the folder can be looked at
// neither by its program nor by the name the system keeps for it: the
// refusal names its process, as a copy no more than as another program,
// whether the member reads the lock file or only the kernel's list tells
// who holds it.
TEST_F(WorkFolderLockCase, AHolderThisUserCannotLookAtIsNamedAsAProcess) {
  if (::geteuid() != 0 || !ChildMay(HidingOthersProcesses))
    GTEST_SKIP() << "a /proc of its own in a mount namespace of its own is not permitted here";
  const auto hidden = [] {
    HidingOthersProcesses();
    AsMember(kSecond, kSecondsOwn)();
  };
  const struct {
    const char* what;
    bool readable;
    Locks locks;
  } cases[] = {{"a lock file the member reads", true, Locks::Kept},
               {"a lock file shut to the member", false, Locks::Kept},
               // Where the file system keeps no locks, its text alone keeps
               // the folder: the hidden holder is no dead one.
               {"a lock file the member reads, no kernel locks", true, Locks::None}};
  for (const auto& [what, readable, locks] : cases) {
    SCOPED_TRACE(what);
    // The lab's folder, or the first member's own, made the lab's while
    // their copy works there: its lock stays shut to the others.
    ASSERT_EQ(
        ::chown(folder_.c_str(), readable ? 0 : kFirst, readable ? kMembersGroup : kFirstsOwn), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), readable ? 02770 : 0700), 0);
    {
      InjectedFailure failure(LockFailureOf(locks));
      StartSignal go;
      ChildCopy first(folder_, go.Go(), AsMember(kFirst, kFirstsOwn));
      go.One();
      ASSERT_EQ(first.Said(), "SH");
      ASSERT_EQ(::chown(folder_.c_str(), kFirst, kMembersGroup), 0);
      ASSERT_EQ(::chmod(folder_.c_str(), 02770), 0);
      ChildCopy second(folder_, go.Go(), hidden);
      go.One();
      EXPECT_EQ(second.Said(),
                "R-" + prep::FolderLockHeldMessage(folder_, lock_.string(), first.Pid(), true));
    }
    for (const auto& e : fs::directory_iterator(dir_.Path())) fs::remove_all(e.path());
  }
  EXPECT_EQ(prep::FolderLockHeldMessage("/w", "/w/Tessina.lock", 4242, true),
            "The folder /w is busy: process 4242, whose program the system hides from this user, "
            "holds the lock file /w/Tessina.lock, so this copy cannot tell whether another copy "
            "works there.\r\nStart the program again once that process has ended.");
}

// In a user namespace of its own (a sandbox, a rootless container), a lock
// file of another user's that the member cannot read shows as the overflow
// user's, whether a member's with an account or root's: it is said to belong
// to a user outside, with no start of theirs promised and no mend naming
// them.
TEST_F(WorkFolderLockCase, ALockOfAUserOutsideTheUserNamespaceIsSaidAsSuch) {
  if (::geteuid() != 0 || !ChildMay(AsMember(kSecond, kSecondsOwn), InUserNamespaceOfItsOwn))
    GTEST_SKIP() << "a member's user namespace of its own is not permitted here";
  uid_t overflow = 0;
  ASSERT_TRUE(std::ifstream("/proc/sys/kernel/overflowuid") >> overflow);
  ASSERT_EQ(::chown(folder_.c_str(), 0, kMembersGroup), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 02770), 0);
  const auto sandboxed = [] {
    AsMember(kSecond, kSecondsOwn)();
    InUserNamespaceOfItsOwn();
  };
  for (const uid_t owner : {kFirst, uid_t{0}}) {
    TempFolder::Write(lock_, "");
    ASSERT_EQ(::chown(lock_.c_str(), owner, owner == 0 ? 0 : kFirstsOwn), 0);
    ASSERT_EQ(::chmod(lock_.c_str(), 0600), 0);
    // The kernel's list cannot tell, as on a network file system.
    InjectedFailure failure(LockFailureOf(Locks::None));
    StartSignal go;
    ChildCopy second(folder_, go.Go(), sandboxed);
    go.One();
    EXPECT_EQ(second.Said(), "S-") << owner;
    EXPECT_EQ(second.Notice(),
              prep::LockPlaceUnreadableMessage(lock_.string(), std::strerror(EACCES), folder_,
                                               platform::UserName(overflow), false, true))
        << owner;
    for (const auto& e : fs::directory_iterator(dir_.Path())) fs::remove_all(e.path());
  }
  EXPECT_EQ(prep::LockPlaceUnreadableMessage("/w/Tessina.lock", "Permission denied", "/w", "nobody",
                                             false, true),
            "The file /w/Tessina.lock stands in the place of the program's lock and cannot be "
            "read: Permission denied.\r\nIt belongs to a user outside this sandbox or container "
            "(shown here as nobody): a copy of the program started by that user may be working in "
            "the folder.\r\nThe program works without its lock: nothing keeps a second copy out "
            "of the folder /w until /w/Tessina.lock can be read.");
}

// A turn's file with another name elsewhere (a hard link to a file of the
// member's) is used for the turn but given neither the folder's group nor
// permissions: the file elsewhere stays as it was.
TEST_F(WorkFolderLockCase, ATurnFileWithAnotherNameElsewhereIsLeftAsItIs) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run copies as two users";
  ASSERT_EQ(::chown(folder_.c_str(), 0, kMembersGroup), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 02770), 0);
  TempFolder elsewhere;
  const fs::path own = elsewhere / "elsewhere";
  TempFolder::Write(own, "");
  ASSERT_EQ(::chown(own.c_str(), kFirst, kFirstsOwn), 0);
  ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
  fs::create_hard_link(own, dir_ / prep::WorkFolderTurnName);
  {
    StartSignal go;
    ChildCopy first(folder_, go.Go(), AsMember(kFirst, kFirstsOwn));
    go.One();
    EXPECT_EQ(first.Said(), "SH");
  }
  struct stat st {};
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_gid, kFirstsOwn);
  EXPECT_EQ(st.st_uid, kFirst);
}

// In a group's folder without the setgid bit, a member whose own group is
// another starts at each act of a copy that has yet another group (each file
// it makes, each group it gives, each rename): the lock's files never stand
// at their names shut to the member, so exactly one of the two starts,
// whether or not the file system keeps locks, and also where a turn's file
// is shut to the member (an earlier version's): where the kernel keeps locks
// the member waits while a copy holds it, then sets it aside; elsewhere it
// keeps the member from taking turns.
TEST_F(WorkFolderLockCase, AMemberStartingAtEachActOfAnothersStartNeverMakesTwoHolders) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run copies as two users";
  ASSERT_EQ(::chown(folder_.c_str(), 0, kMembersGroup), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 0770), 0);
  ASSERT_NE(::getegid(), kMembersGroup);
  const auto asMember = AsMember(kSecond, kSecondsOwn);
  const fs::path turn = dir_ / prep::WorkFolderTurnName;
  for (const bool shutTurn : {false, true}) {
    for (const Locks locks : kAllLocks) {
      InjectedFailure failure(LockFailureOf(locks));
      bool delayed = true;
      for (int act = 0; delayed; ++act) {
        const std::string what = std::string(NameOf(locks)) + (shutTurn ? ", turn shut" : "") +
                                 ", act " + std::to_string(act);
        if (shutTurn) {
          // Another member's, which no copy here may give to the group.
          TempFolder::Write(turn, "");
          ASSERT_EQ(::chown(turn.c_str(), kFirst, kFirstsOwn), 0);
          ASSERT_EQ(::chmod(turn.c_str(), 0600), 0);
        }
        {
          StartSignal go;
          ChildCopy member(folder_, go.Go(), asMember);
          TWorkFolderLock first;
          // Without turns the member's copy ends before this one acts. A
          // turn's file shut to the member is waited for where the kernel's
          // list shows it held, then set aside.
          const bool noTurns = locks == Locks::None || (shutTurn && locks != Locks::Kept);
          const auto [start, hadAct] =
              TakeLettingAnotherGoAt(first, folder_, act, go, member, noTurns);
          delayed = hadAct;
          EXPECT_EQ(int(start.Start) + int(member.Started()), 1) << what << ": " << member.Said();
          if (!shutTurn) {
            EXPECT_EQ(member.Notice(), "") << what;
            EXPECT_EQ(start.Notice, "") << what;
          }
        }
        for (const auto& e : fs::directory_iterator(dir_.Path())) {
          EXPECT_FALSE(e.path().filename().string().starts_with(".")) << what << ": " << e.path();
          fs::remove_all(e.path());
        }
      }
    }
  }
}

// Seen by a user who cannot look into another user's processes: a copy of
// that user's started under another name holds the folder, named where no
// kernel's lock keeps it; a note at the lock's name naming a process of
// theirs and its program, or one no longer running the program named, is set
// aside byte for byte where the kernel's lock works and is free, as for
// root.
TEST_F(WorkFolderLockCase, ANoteNamingAnotherUsersProcessStaysANote) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run copies as two users";
  constexpr uid_t kFirst = 65534, kSecond = 65533;
  constexpr gid_t kGroup = 65534;
  ASSERT_EQ(::chown(folder_.c_str(), 0, kGroup), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 02770), 0);
  TempFolder programs;
  ASSERT_EQ(::chmod(programs.Path().c_str(), 0755), 0);
  const fs::path renamed = programs / "mytessina";
  fs::copy_file(fs::exists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep", renamed);
  ASSERT_EQ(::chmod(renamed.c_str(), 0755), 0);
  std::string init = TempFolder::Read("/proc/1/comm");
  if (!init.empty() && init.back() == '\n') init.pop_back();
  const auto asSecond = [] {
    ::umask(077);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kGroup, kGroup, kGroup) != 0 ||
        ::setresuid(kSecond, kSecond, kSecond) != 0)
      ::_exit(3);
  };
  enum class Seen { Named, HeldByAnother, SetAside };
  struct Case {
    const char* what;
    Locks locks;
    bool copyHoldsTheFile;
    const char* program;  // named on line 2; "" for the first user's copy, "init" for pid 1's
    Seen seen;
  };
  const Case cases[] = {
      {"the first user's renamed copy", Locks::Kept, true, "", Seen::HeldByAnother},
      {"the first user's renamed copy", Locks::None, true, "", Seen::Named},
      {"a note naming the first user's process", Locks::Kept, false, "", Seen::SetAside},
      {"a note naming process 1", Locks::Kept, false, "init", Seen::SetAside},
      {"a process no longer running the program named", Locks::Kept, false, "yourtessina",
       Seen::SetAside},
      {"a process no longer running the program named", Locks::None, false, "yourtessina",
       Seen::SetAside},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.what) + ", " + NameOf(c.locks);
    TempFolder::Write(lock_, "");
    ASSERT_EQ(::chown(lock_.c_str(), kFirst, kGroup), 0);
    ASSERT_EQ(::chmod(lock_.c_str(), 0660), 0);
    RenamedCopy copy(renamed, lock_, c.copyHoldsTheFile, c.locks == Locks::Kept, kFirst);
    ASSERT_GT(copy.Pid(), 0) << what;
    const bool init1 = std::string(c.program) == "init";
    const pid_t pid = init1 ? 1 : copy.Pid();
    const std::string text = Text(pid,
                                  init1        ? init
                                  : *c.program ? c.program
                                               : "mytessina",
                                  kThisHost);
    TempFolder::Write(lock_, text);
    {
      InjectedFailure failure(LockFailureOf(c.locks));
      StartSignal go;
      ChildCopy second(folder_, go.Go(), asSecond);
      go.One();
      const fs::path aside = dir_ / (std::string(prep::WorkFolderLockName) + ".1.void");
      switch (c.seen) {
        case Seen::Named:
          EXPECT_EQ(second.Said(), "R-" + prep::FolderInUseMessage(folder_, copy.Pid())) << what;
          EXPECT_EQ(TempFolder::Read(lock_), text) << what;
          break;
        case Seen::HeldByAnother:
          EXPECT_EQ(second.Said(), "R-" + prep::FolderLockHeldMessage(folder_, lock_.string()))
              << what;
          EXPECT_EQ(TempFolder::Read(lock_), text) << what;
          break;
        case Seen::SetAside:
          EXPECT_EQ(second.Said(), "SH") << what;
          EXPECT_EQ(second.Notice(),
                    prep::LockPlaceSetAsideMessage("file", lock_.string(), aside.string()))
              << what;
          EXPECT_EQ(TempFolder::Read(aside), text) << what;
          break;
      }
    }
    for (const auto& e : fs::directory_iterator(dir_.Path())) fs::remove_all(e.path());
  }
}

TEST_F(WorkFolderLockCase, AFolderThatCannotBeWrittenIsUsedWithoutALock) {
  const fs::path readOnly = dir_ / "ro";
  fs::create_directories(readOnly / prep::WorkFolderLockName);
  TempFolder::Write(readOnly / prep::WorkFolderLockName / "a.txt", "a");
  const fs::path empty = dir_ / "ro-empty";
  fs::create_directory(empty);
  const fs::path withLock = dir_ / "ro-lock";
  fs::create_directory(withLock);
  TempFolder::Write(withLock / prep::WorkFolderLockName, Text(DeadPid(), "tessina", kThisHost));
  ::chmod(readOnly.c_str(), 0555);
  ::chmod(empty.c_str(), 0555);
  ::chmod(withLock.c_str(), 0555);
  WithoutPermissionOverride asUser;
  {
    // No lock file can be made: the copy starts, and says that nothing keeps
    // a second one out.
    TWorkFolderLock lock;
    const TWorkFolderLockStart start = lock.Take(empty.string(), Self());
    EXPECT_TRUE(start.Start);
    EXPECT_EQ(start.Notice,
              prep::LockUnavailableMessage((empty / prep::WorkFolderLockName).string(),
                                           std::strerror(EACCES), empty.string()));
    EXPECT_EQ(start.NoticeKind, PromptKind::Warning);
    EXPECT_FALSE(lock.Holds());
    EXPECT_TRUE(fs::is_empty(empty));
  }
  {
    // What stands at the lock's name cannot be moved: the user is told what
    // to remove, and the copy starts.
    const fs::path place = readOnly / prep::WorkFolderLockName;
    TWorkFolderLock lock;
    const TWorkFolderLockStart start = lock.Take(readOnly.string(), Self());
    EXPECT_TRUE(start.Start);
    EXPECT_EQ(start.Notice,
              prep::LockPlaceBlockedMessage("folder", place.string(), std::strerror(EACCES),
                                            readOnly.string()));
    EXPECT_EQ(start.NoticeKind, PromptKind::Warning);
    EXPECT_FALSE(lock.Holds());
    EXPECT_EQ(TempFolder::Read(place / "a.txt"), "a");
  }
  {
    // The lock of a copy that ended, where no new file can be made: the
    // kernel's lock on it holds the folder, and it names this copy.
    const fs::path place = withLock / prep::WorkFolderLockName;
    TWorkFolderLock lock;
    const TWorkFolderLockStart start = lock.Take(withLock.string(), Self());
    EXPECT_TRUE(start.Start);
    EXPECT_EQ(start.Notice, "");
    EXPECT_TRUE(lock.Holds());
    EXPECT_EQ(TempFolder::Read(place), OwnText());
    TWorkFolderLock second;
    EXPECT_EQ(second.Take(withLock.string(), Self()).Refusal,
              prep::FolderInUseMessage(withLock.string(), ::getpid()));
  }
  ::chmod(readOnly.c_str(), 0755);
  ::chmod(empty.c_str(), 0755);
  ::chmod(withLock.c_str(), 0755);
  EXPECT_EQ(prep::LockUnavailableMessage("/w/Tessina.lock", "Permission denied", "/w"),
            "No lock file can be made at /w/Tessina.lock: Permission denied.\r\nThe program works "
            "without its lock: nothing keeps a second copy out of the folder /w.");
}

}  // namespace
