// The work files of one copy of the analysis program: a folder of its own in
// the program folder, held under a lock while the copy runs, and the sweep of
// the folders of copies that died.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "analysis/core/Launchers.h"
#include "analysis/core/Startup.h"
#include "analysis/core/TempFiles.h"
#include "analysis/core/Variable.h"

using namespace belvaro;
namespace fs = std::filesystem;

namespace {

// A process id no process has any more: a child that has ended and been
// collected.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

std::string FolderOf(pid_t pid) { return "belvaro-" + std::to_string(pid); }

// Another holder of a folder's lock (another open of it, as another copy has).
int HoldLock(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class WorkFilesTest : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    ProgramFolder = dir_.string();
  }
  void TearDown() override {
    ReleaseWorkFolder();
    TempFolder::TearDown();
  }
  void MakeFolderWith(const std::string& folder, const std::string& file) const {
    fs::create_directories(dir_ / folder);
    Write(folder + "/" + file, "0.1 1\r\n");
  }
};

}  // namespace

// The folder lies in the program folder under this process's id, is the
// user's own and is locked while held; files of a copy that died with the
// same id are gone, a link at its place is replaced, not followed; exit
// takes the folder away and gives the lock up.
TEST_F(WorkFilesTest, ACopysFolderIsItsOwnFromFirstUseToExit) {
  MakeFolderWith(FolderOf(::getpid()), LombOutputName);  // left by a dead copy of this id
  std::string error;
  ASSERT_TRUE(PrepareWorkFolder(&error)) << error;
  EXPECT_EQ(fs::path(WorkFolder()), dir_ / FolderOf(::getpid()));
  EXPECT_EQ(fs::path(WorkFile(LombInputName)), dir_ / FolderOf(::getpid()) / "templ.$$$");
  EXPECT_FALSE(fs::exists(WorkFile(LombOutputName)));
  struct stat st {};
  ASSERT_EQ(::stat(WorkFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(HoldLock(WorkFolder()), -1);

  // Deleting a work file deletes this copy's only.
  Write(LombOutputName, "program folder's own");
  MakeFolderWith("belvaro-1", LombOutputName);
  Write(FolderOf(::getpid()) + "/" + LombOutputName, "mine");
  ZbrisiTemp(LombOutputName);
  EXPECT_FALSE(fs::exists(WorkFile(LombOutputName)));
  EXPECT_TRUE(fs::exists(dir_ / LombOutputName));
  EXPECT_TRUE(fs::exists(dir_ / "belvaro-1" / LombOutputName));

  Write(FolderOf(::getpid()) + "/" + ResampleWorkName, "mine");
  ReleaseWorkFolder();
  EXPECT_FALSE(fs::exists(WorkFolder()));
  EXPECT_TRUE(fs::exists(dir_ / "belvaro-1" / LombOutputName));

  // A link at the folder's place: the folder it leads to is left as it is.
  MakeFolderWith("elsewhere", "kept.txt");
  fs::create_directory_symlink(dir_ / "elsewhere", WorkFolder());
  ASSERT_TRUE(PrepareWorkFolder(&error)) << error;
  EXPECT_FALSE(fs::is_symlink(WorkFolder()));
  EXPECT_TRUE(fs::exists(dir_ / "elsewhere" / "kept.txt"));
  ReleaseWorkFolder();
  const int fd = HoldLock(dir_ / "elsewhere");
  EXPECT_GE(fd, 0);
  ::close(fd);
}

// The sweep at start-up takes away the folders of copies that are gone and
// nothing else: not a running copy's (by its process, or by its lock), not
// this copy's, not a link's target, not a name of another form.
TEST_F(WorkFilesTest, SweepTakesOnlyTheFoldersOfCopiesThatAreGone) {
  const pid_t gone = EndedProcess(), goneLocked = EndedProcess(), goneLinked = EndedProcess();
  MakeFolderWith(FolderOf(gone), LombOutputName);
  Write(FolderOf(gone) + "/.templ.tmp.12-0.tmp", "half");
  MakeFolderWith(FolderOf(goneLocked), LombOutputName);
  const int lock = HoldLock(dir_ / FolderOf(goneLocked));
  ASSERT_GE(lock, 0);
  MakeFolderWith(FolderOf(::getppid()), LombOutputName);  // a running process's
  std::string error;
  ASSERT_TRUE(PrepareWorkFolder(&error)) << error;
  Write(FolderOf(::getpid()) + "/" + LombOutputName, "mine");
  MakeFolderWith("elsewhere", "kept.txt");
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / FolderOf(goneLinked));
  MakeFolderWith("belvaro-0" + std::to_string(gone), LombOutputName);
  Write("belvaro-" + std::to_string(EndedProcess()), "a file, not a folder");

  SweepStaleWorkFolders();
  EXPECT_FALSE(fs::exists(dir_ / FolderOf(gone)));
  const std::vector<fs::path> kept = {dir_ / FolderOf(goneLocked) / LombOutputName,
                                      dir_ / FolderOf(::getppid()) / LombOutputName,
                                      WorkFile(LombOutputName), dir_ / "elsewhere" / "kept.txt",
                                      dir_ / ("belvaro-0" + std::to_string(gone)) / LombOutputName};
  for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::is_symlink(dir_ / FolderOf(goneLinked)));

  // Once its lock is let go, the dead copy's folder goes too.
  ::close(lock);
  SweepStaleWorkFolders();
  EXPECT_FALSE(fs::exists(dir_ / FolderOf(goneLocked)));
}

// A real second copy: its folder stays while it runs and goes with the
// first sweep after it was killed without its exit.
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
