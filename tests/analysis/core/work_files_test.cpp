// The work files of one copy of the analysis program: a folder it made
// itself in the program folder, marked and locked while the copy runs, and
// the sweep of the folders of copies that died.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "analysis/core/Launchers.h"
#include "analysis/core/Startup.h"
#include "analysis/core/TempFiles.h"
#include "analysis/core/Variable.h"
#include "platform/FileLock.h"
#include "platform/LockSeams.h"

using namespace belvaro;
namespace fs = std::filesystem;

namespace {

const char* const kMark = "Belvaro.lock";
const std::vector<std::string> kWorkNames = {LombInputName, LombOutputName, ResampleWorkName};

// A process id no process has any more: a child that has ended and been
// collected.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

std::string FolderOf(pid_t pid) { return "belvaro-" + std::to_string(pid); }

std::string ThisHost() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

std::string MarkOf(pid_t pid, const std::string& host) {
  return std::to_string(pid) + "\n" + host + "\n";
}

// Another holder of a file's lock (another open of it, as another copy has).
int HoldLock(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The access mode (O_RDONLY, O_WRONLY, O_RDWR) this process holds `file`
// open with; -1 when it does not hold it open.
int OpenAccessOf(const fs::path& file) {
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(entry.path(), ec) != file) continue;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    for (std::string key; info >> key;)
      if (key == "flags:") {
        std::string octal;
        info >> octal;
        return std::stoi(octal, nullptr, 8) & O_ACCMODE;
      }
  }
  return -1;
}

class WorkFilesTest : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    ProgramFolder = dir_.string();
  }
  void TearDown() override {
    platform::InjectedLockFailure = nullptr;
    ReleaseWorkFolder();
    TempFolder::TearDown();
  }
  void MakeFolderWith(const std::string& folder, const std::vector<std::string>& files) const {
    fs::create_directories(dir_ / folder);
    for (const std::string& file : files) Write(folder + "/" + file, "0.1 1\r\n");
  }
  // The paths of `names` in `folder`.
  std::vector<fs::path> In(const std::string& folder, const std::vector<std::string>& names) const {
    std::vector<fs::path> paths;
    for (const std::string& name : names) paths.push_back(dir_ / folder / name);
    return paths;
  }
  // The name of the work folder a copy left when it was killed: made by a
  // copy of its own (a child process), with every work file and a writer's
  // temporary in it.
  std::string DeadCopysFolder() const {
    int ready[2];
    if (::pipe(ready) != 0) return {};
    const pid_t copy = ::fork();
    if (copy == 0) {
      std::string error;
      bool made = PrepareWorkFolder(&error);
      for (const std::string& name : kWorkNames)
        made = made && (std::ofstream(WorkFile(name)) << "1000 1000\r\n");
      made = made && (std::ofstream(platform::TemporaryPathOf(WorkFile(LombOutputName),
                                                              std::to_string(::getpid()) + "-0"))
                      << "half");
      const char answer = made ? '1' : '0';
      // Killed, as it were: no exit takes the folder away.
      ::_exit(::write(ready[1], &answer, 1) == 1 ? 0 : 1);
    }
    char answer = 0;
    const bool read = ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
    ::waitpid(copy, nullptr, 0);
    return read && answer == '1' ? FolderOf(copy) : std::string();
  }
  std::string TemporaryIn(const std::string& folder) const {
    for (const auto& entry : fs::directory_iterator(dir_ / folder))
      if (entry.path().filename().string().ends_with(".tmp") &&
          entry.path().filename().string().front() == '.')
        return entry.path().filename().string();
    return {};
  }
};

}  // namespace

// The folder this copy makes: in the program folder under its process id,
// the user's own, with a mark that says which copy on which machine made it,
// opened for writing and locked (network file systems lock only such a
// file). Deleting a work file deletes this copy's only; exit takes its
// files, the mark and the folder away and gives the lock up, and what it did
// not write keeps the folder.
TEST_F(WorkFilesTest, ACopysFolderIsItsOwnFromFirstUseToExit) {
  EXPECT_EQ(WorkFolder(), "");
  EXPECT_EQ(WorkFile(LombOutputName), "");
  std::string error;
  ASSERT_TRUE(PrepareWorkFolder(&error)) << error;
  const fs::path folder = dir_ / FolderOf(::getpid());
  EXPECT_EQ(fs::path(WorkFolder()), folder);
  EXPECT_EQ(fs::path(WorkFile(LombInputName)), folder / "templ.$$$");
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(Read((folder / kMark).string()), MarkOf(::getpid(), ThisHost()));
  EXPECT_EQ(OpenAccessOf(folder / kMark), O_RDWR);
  EXPECT_EQ(HoldLock(folder / kMark), -1);

  // Deleting a work file deletes this copy's only, and only work files.
  Write(LombOutputName, "program folder's own");
  MakeFolderWith("belvaro-1", {LombOutputName});
  for (const std::string& name : kWorkNames) Write(FolderOf(::getpid()) + "/" + name, "mine");
  Write(FolderOf(::getpid()) + "/notes.txt", "the user's");
  ZbrisiTemp(LombOutputName);
  EXPECT_FALSE(fs::exists(folder / LombOutputName));
  EXPECT_TRUE(fs::exists(dir_ / LombOutputName));
  EXPECT_TRUE(fs::exists(dir_ / "belvaro-1" / LombOutputName));
  ZbrisiTemp("notes.txt");
  EXPECT_TRUE(fs::exists(folder / "notes.txt"));

  ReleaseWorkFolder();
  EXPECT_EQ(WorkFolder(), "");
  for (const std::string& name : kWorkNames) EXPECT_FALSE(fs::exists(folder / name)) << name;
  EXPECT_FALSE(fs::exists(folder / kMark));
  EXPECT_EQ(Read((folder / "notes.txt").string()), "the user's");
  EXPECT_TRUE(fs::exists(dir_ / "belvaro-1" / LombOutputName));
  fs::remove(folder / "notes.txt");
  ASSERT_TRUE(PrepareWorkFolder(&error)) << error;
  ReleaseWorkFolder();
  EXPECT_FALSE(fs::exists(dir_ / FolderOf(::getpid()) / kMark));
}

// What lies at this copy's folder name before it made its folder is not its
// own. Nothing is deleted before the folder is made; a link there is removed
// (only the link); a folder there is left as it is while the copy works
// under another name. Once made, the folder is reached only as the folder
// made: a link put in its place is never followed.
TEST_F(WorkFilesTest, NothingAtTheCopysNameIsFollowedOrEmptied) {
  MakeFolderWith("theirs", kWorkNames);  // a live copy's, say
  const auto theirsUntouched = [this] {
    for (const std::string& name : kWorkNames)
      EXPECT_EQ(Read((dir_ / "theirs" / name).string()), "0.1 1\r\n") << name;
  };
  const fs::path mine = dir_ / FolderOf(::getpid());
  fs::create_directory_symlink(dir_ / "theirs", mine);
  for (const std::string& name : kWorkNames) ZbrisiTemp(name);
  theirsUntouched();
  std::string error;
  ASSERT_TRUE(PrepareWorkFolder(&error)) << error;
  EXPECT_FALSE(fs::is_symlink(mine));
  EXPECT_EQ(fs::path(WorkFolder()), mine);
  theirsUntouched();
  ReleaseWorkFolder();

  fs::create_directory(mine);
  Write(FolderOf(::getpid()) + "/" + LombOutputName, "the user's");
  ASSERT_TRUE(PrepareWorkFolder(&error)) << error;
  const fs::path beside = dir_ / (FolderOf(::getpid()) + "-1");
  EXPECT_EQ(fs::path(WorkFolder()), beside);
  for (const std::string& name : kWorkNames) {
    Write(FolderOf(::getpid()) + "-1/" + name, "mine");
    ZbrisiTemp(name);
    EXPECT_FALSE(fs::exists(beside / name));
  }
  ReleaseWorkFolder();
  EXPECT_FALSE(fs::exists(beside));
  EXPECT_EQ(Read((mine / LombOutputName).string()), "the user's");
  fs::remove_all(mine);

  ASSERT_TRUE(PrepareWorkFolder(&error)) << error;
  Write(FolderOf(::getpid()) + "/" + LombOutputName, "mine");
  fs::rename(mine, dir_ / "moved");
  fs::create_directory_symlink(dir_ / "theirs", mine);
  for (const std::string& name : kWorkNames) ZbrisiTemp(name);
  theirsUntouched();
  EXPECT_FALSE(fs::exists(dir_ / "moved" / LombOutputName));
  ReleaseWorkFolder();
  theirsUntouched();
  EXPECT_TRUE(fs::is_symlink(mine));
}

// The sweep at start-up removes what copies that are gone wrote, and
// nothing else: not a folder without a copy's mark, whatever its name and
// files; not a running copy's (by its process, or by its lock), nor this
// copy's; not a mark of another machine, a mark that says nothing or one
// that is a link; no link or what it leads to; and of a dead copy's folder
// only the work files, their temporaries and the mark, the folder only when
// that leaves it empty.
TEST_F(WorkFilesTest, SweepTakesOnlyWhatCopiesThatAreGoneWrote) {
  struct TSetUp {
    std::vector<fs::path> kept, gone;
    int lock = -1;
  };
  const auto handMade = [this](const std::string& mark) {
    const std::string folder = FolderOf(EndedProcess());
    MakeFolderWith(folder, kWorkNames);
    Write(folder + "/" + kMark, mark);
    return TSetUp{In(folder, {LombInputName, LombOutputName, ResampleWorkName, kMark}), {}};
  };
  const struct {
    const char* what;
    std::function<TSetUp()> make;
  } cases[] = {
      {"a user's folder named like a copy's",
       [&] {
         MakeFolderWith("belvaro-2024", {"summary.txt"});
         return TSetUp{In("belvaro-2024", {"summary.txt"}), {}};
       }},
      {"a user's folder named after a process that is gone, with files named like work files",
       [&] {
         const std::string folder = FolderOf(EndedProcess());
         MakeFolderWith(folder, {"notes.txt", "results.csv", LombOutputName, ResampleWorkName});
         fs::create_directory(dir_ / folder / "sub");
         return TSetUp{
             In(folder, {"notes.txt", "results.csv", LombOutputName, ResampleWorkName, "sub"}), {}};
       }},
      {"a dead copy's folder",
       [&] {
         const std::string folder = DeadCopysFolder();
         return TSetUp{{}, {dir_ / folder}};
       }},
      {"a dead copy's folder the user added to",
       [&] {
         const std::string folder = DeadCopysFolder();
         const std::string temporary = TemporaryIn(folder);
         EXPECT_FALSE(temporary.empty());
         Write(folder + "/notes.txt", "the user's");
         fs::create_directory(dir_ / folder / "sub");
         return TSetUp{
             In(folder, {"notes.txt", "sub"}),
             In(folder, {LombInputName, LombOutputName, ResampleWorkName, kMark, temporary})};
       }},
      {"a dead copy's folder whose lock another holds",
       [&] {
         const std::string folder = DeadCopysFolder();
         return TSetUp{In(folder, {LombInputName, LombOutputName, kMark}),
                       {},
                       HoldLock(dir_ / folder / kMark)};
       }},
      {"a running process's folder",
       [&] {
         const std::string folder = FolderOf(::getppid());
         MakeFolderWith(folder, kWorkNames);
         Write(folder + "/" + kMark, MarkOf(::getppid(), ThisHost()));
         return TSetUp{In(folder, {LombOutputName, kMark}), {}};
       }},
      {"this copy's folder",
       [&] {
         std::string error;
         EXPECT_TRUE(PrepareWorkFolder(&error)) << error;
         Write(FolderOf(::getpid()) + "/" + LombOutputName, "mine");
         return TSetUp{In(FolderOf(::getpid()), {LombOutputName, kMark}), {}};
       }},
      {"a mark of another machine",
       [&] { return handMade(MarkOf(EndedProcess(), "elsewhere.invalid")); }},
      {"a mark that says nothing", [&] { return handMade(""); }},
      {"a mark that is a link",
       [&] {
         const std::string folder = DeadCopysFolder();
         fs::rename(dir_ / folder / kMark, dir_ / "mark");
         fs::create_symlink(dir_ / "mark", dir_ / folder / kMark);
         return TSetUp{{dir_ / "mark", dir_ / folder / kMark, dir_ / folder / LombOutputName}, {}};
       }},
      {"a link at a copy's folder name",
       [&] {
         const std::string folder = DeadCopysFolder();
         fs::rename(dir_ / folder, dir_ / "moved");
         const fs::path link = dir_ / FolderOf(EndedProcess());
         fs::create_directory_symlink(dir_ / "moved", link);
         return TSetUp{{link, dir_ / "moved" / LombOutputName, dir_ / "moved" / kMark}, {}};
       }},
      {"a work file that is a link",
       [&] {
         const std::string folder = DeadCopysFolder();
         Write("outside.txt", "the user's");
         fs::remove(dir_ / folder / LombOutputName);
         fs::create_symlink(dir_ / "outside.txt", dir_ / folder / LombOutputName);
         return TSetUp{{dir_ / "outside.txt", dir_ / folder / LombOutputName},
                       In(folder, {LombInputName, ResampleWorkName, kMark})};
       }},
      {"a file named like a copy's folder",
       [&] {
         const std::string file = FolderOf(EndedProcess());
         Write(file, "a file, not a folder");
         return TSetUp{{dir_ / file}, {}};
       }},
  };
  for (const auto& c : cases) {
    ReleaseWorkFolder();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const TSetUp s = c.make();
    ASSERT_FALSE(s.kept.empty() && s.gone.empty()) << c.what;
    SweepStaleWorkFolders();
    for (const fs::path& p : s.kept)
      EXPECT_TRUE(fs::exists(fs::symlink_status(p))) << c.what << ": " << p;
    for (const fs::path& p : s.gone)
      EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << c.what << ": " << p;
    if (s.lock >= 0) ::close(s.lock);
  }
}

// Where the file system keeps no locks (each refusal it gives), the copy
// works on without its lock, and the process a mark names decides the
// sweep: a dead copy's folder goes, a running copy's and this copy's stay.
TEST_F(WorkFilesTest, WithoutLocksTheMarksProcessDecides) {
  for (const int err : {ENOLCK, EOPNOTSUPP, EBADF, EINVAL}) {
    ReleaseWorkFolder();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    platform::InjectedLockFailure = [err](int) { return err; };
    const std::string dead = DeadCopysFolder();
    ASSERT_FALSE(dead.empty()) << err;
    const std::string running = FolderOf(::getppid());
    MakeFolderWith(running, {LombOutputName});
    Write(running + "/" + kMark, MarkOf(::getppid(), ThisHost()));
    std::string error;
    ASSERT_TRUE(PrepareWorkFolder(&error)) << err << ": " << error;
    EXPECT_EQ(Read(WorkFolder() + "/" + kMark), MarkOf(::getpid(), ThisHost()));
    Write(FolderOf(::getpid()) + "/" + LombOutputName, "mine");
    SweepStaleWorkFolders();
    EXPECT_FALSE(fs::exists(dir_ / dead)) << err;
    EXPECT_TRUE(fs::exists(dir_ / running / LombOutputName)) << err;
    EXPECT_TRUE(fs::exists(WorkFile(LombOutputName))) << err;
    const std::string mine = WorkFolder();
    ReleaseWorkFolder();
    EXPECT_FALSE(fs::exists(mine)) << err;
  }
}

// A real second copy: its folder stays while it runs and goes with the
// first sweep after it was killed without its exit.
// A mark whose lock nobody holds names a process that runs: the copy that
// wrote it, when that process ran before the mark was written (a copy of an
// earlier version, which holds no lock); another program that took the id
// again, when it started after. Its folder stays in the first case only.
TEST_F(WorkFilesTest, AMarksProcessThatStartedAfterItWasWrittenIsNoCopy) {
  const pid_t running = ::fork();
  if (running == 0) {
    for (;;) ::pause();
  }
  const struct {
    const char* what;
    time_t writtenAgo;
    bool kept;
  } cases[] = {
      {"written after the process started", 0, true},
      {"written an hour before the process started", 3600, false},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string folder = FolderOf(running);
    MakeFolderWith(folder, kWorkNames);
    Write(folder + "/" + kMark, MarkOf(running, ThisHost()));
    const struct timespec times[2] = {{::time(nullptr) - c.writtenAgo, 0},
                                      {::time(nullptr) - c.writtenAgo, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / folder / kMark).c_str(), times, 0), 0);
    SweepStaleWorkFolders();
    EXPECT_EQ(fs::exists(dir_ / folder / kMark), c.kept) << c.what;
    EXPECT_EQ(fs::exists(dir_ / folder / LombOutputName), c.kept) << c.what;
  }
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);
}

TEST_F(WorkFilesTest, AKilledCopysFolderIsSweptOnceItIsGone) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t copy = ::fork();
  if (copy == 0) {
    std::string error;
    const bool made =
        PrepareWorkFolder(&error) && (std::ofstream(WorkFile(LombInputName)) << "1000 1000\r\n");
    const char answer = made ? '1' : '0';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(answer, '1');
  const fs::path theirs = dir_ / FolderOf(copy) / LombInputName;
  SweepStaleWorkFolders();
  EXPECT_TRUE(fs::exists(theirs));
  ::kill(copy, SIGKILL);
  ::waitpid(copy, nullptr, 0);
  SweepStaleWorkFolders();
  EXPECT_FALSE(fs::exists(theirs.parent_path()));
}

// A mark is this user's own or no mark at all: a dead copy's folder whose
// mark another user put there (or owns) is left as it is, whatever it says.
TEST_F(WorkFilesTest, AMarkOfAnotherUserIsNeverSwept) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a mark to another user";
  const std::string folder = DeadCopysFolder();
  ASSERT_FALSE(folder.empty());
  ASSERT_EQ(::chown((dir_ / folder / kMark).c_str(), 65534, 65534), 0);
  SweepStaleWorkFolders();
  EXPECT_TRUE(fs::exists(dir_ / folder / LombInputName));
  EXPECT_TRUE(fs::exists(dir_ / folder / kMark));
  // Given back, it goes with the next sweep.
  ASSERT_EQ(::chown((dir_ / folder / kMark).c_str(), 0, 0), 0);
  SweepStaleWorkFolders();
  EXPECT_FALSE(fs::exists(dir_ / folder));
}
