#include "platform/FileLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/ProgramFolder.h"
#include "tests/platform/TempFolder.h"
#include "tests/platform/WithoutPermissionOverride.h"

namespace {

// The lock is never waited for: a second opening is refused at once while
// the first holds it, and gets it once the first is closed.
TEST(FileLock, ASecondOpeningIsRefusedWhileTheFirstHoldsItAndGetsItOnceClosed) {
  TempFolder dir;
  std::string error;
  const auto first = platform::OpenLockFile(dir / "x.lock", 0600, error);
  ASSERT_GE(first.fd, 0) << error;
  EXPECT_TRUE(first.created);
  const auto second = platform::OpenLockFile(dir / "x.lock", 0600, error);
  ASSERT_GE(second.fd, 0) << error;
  EXPECT_FALSE(second.created);
  EXPECT_EQ(platform::TryLockDescriptor(first.fd), platform::LockOutcome::Held);
  int err = 0;
  EXPECT_EQ(platform::TryLockDescriptor(second.fd, &err), platform::LockOutcome::Busy);
  EXPECT_EQ(err, EWOULDBLOCK);
  ::close(first.fd);
  EXPECT_EQ(platform::TryLockDescriptor(second.fd), platform::LockOutcome::Held);
  ::close(second.fd);
}

// A descriptor the kernel refuses to lock, as a file system that keeps no
// locks refuses every one: here one that only names the file (O_PATH),
// which flock refuses with EBADF. The work goes on without the lock, and
// nothing was taken from whoever locks the file next.
TEST(FileLock, AFileSystemThatKeepsNoLocksLetsTheWorkGoOn) {
  TempFolder dir;
  std::string error;
  const auto lock = platform::OpenLockFile(dir / "x.lock", 0600, error);
  ASSERT_GE(lock.fd, 0) << error;
  const int named = ::open((dir / "x.lock").c_str(), O_PATH | O_CLOEXEC);
  ASSERT_GE(named, 0);
  int err = 0;
  EXPECT_EQ(platform::TryLockDescriptor(named, &err), platform::LockOutcome::Unsupported);
  EXPECT_EQ(err, EBADF);
  EXPECT_EQ(platform::TryLockDescriptor(lock.fd, &err), platform::LockOutcome::Held);
  EXPECT_EQ(err, 0);
  ::close(named);
  ::close(lock.fd);
}

TEST(FileLock, TheLockFileIsAFileOfItsOwnOpenForWritingWhateverTheUmask) {
  TempFolder dir;
  std::string error;
  const mode_t old = ::umask(077);
  const auto lock = platform::OpenLockFile(dir / "x.lock", 0660, error);
  ::umask(old);
  ASSERT_GE(lock.fd, 0) << error;
  struct stat st {};
  ASSERT_EQ(::fstat(lock.fd, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(::fcntl(lock.fd, F_GETFL) & O_ACCMODE, O_RDWR);
  EXPECT_NE(::fcntl(lock.fd, F_GETFD) & FD_CLOEXEC, 0);
  ::close(lock.fd);

  TempFolder::Write(dir / "target", "keep");
  std::filesystem::create_symlink(dir / "target", dir / "link.lock");
  std::filesystem::create_directory(dir / "folder.lock");
  ASSERT_EQ(::mkfifo((dir / "fifo.lock").c_str(), 0600), 0);
  for (const char* name : {"link.lock", "folder.lock", "fifo.lock"}) {
    error.clear();
    EXPECT_LT(platform::OpenLockFile(dir / name, 0600, error).fd, 0) << name;
    EXPECT_NE(error.find("Cannot open file"), std::string::npos) << name;
  }
  EXPECT_EQ(TempFolder::Read(dir / "target"), "keep");
}

TEST(FileLock, ALockFileThisUserMayOnlyReadIsOpenedForReading) {
  TempFolder dir;
  TempFolder::Write(dir / "x.lock", "");
  ::chmod((dir / "x.lock").c_str(), 0444);
  WithoutPermissionOverride asUser;
  std::string error;
  const auto lock = platform::OpenLockFile(dir / "x.lock", 0600, error);
  ASSERT_GE(lock.fd, 0) << error;
  EXPECT_EQ(::fcntl(lock.fd, F_GETFL) & O_ACCMODE, O_RDONLY);
  EXPECT_EQ(platform::TryLockDescriptor(lock.fd), platform::LockOutcome::Held);
  ::close(lock.fd);
}

// An empty lock file of this user's made with fewer permissions (a narrower
// umask, while the folder was theirs alone, an earlier version) gets the
// ones a new file gets, so that the others can take it from then on; none it
// has is taken away, its special bits neither. A file of the user's with
// text at that name keeps its mode.
TEST(FileLock, AnEmptyLockFileGetsTheMissingPermissionsAndOneWithTextKeepsItsMode) {
  TempFolder dir;
  const struct {
    const char* name;
    const char* text;
    mode_t before, after;
  } cases[] = {
      {"an empty lock file of a narrower umask", "", 0600, 0660},
      {"an empty file closed to writing", "", 0444, 0664},
      {"a file with text", "notes", 0600, 0600},
      {"a read-only file with text", "notes", 0444, 0444},
      {"an empty file its owner may run", "", 0700, 0760},
      {"an empty file open to the group for reading", "", 0640, 0660},
      {"an empty file open to others for reading", "", 0604, 0664},
      {"an empty file as wide already", "", 0660, 0660},
      {"an empty file that sets the user id", "", 04600, 04660},
      {"an empty file that sets the group id", "", 02600, 02660},
      {"an empty sticky file", "", 01600, 01660},
  };
  WithoutPermissionOverride asUser;
  for (const auto& c : cases) {
    const std::filesystem::path file = dir / "x.lock";
    TempFolder::Write(file, c.text);
    ::chmod(file.c_str(), c.before);
    std::string error;
    const auto lock = platform::OpenLockFile(file, 0660, error);
    ASSERT_GE(lock.fd, 0) << c.name << ": " << error;
    ::close(lock.fd);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after) << c.name;
    EXPECT_EQ(TempFolder::Read(file), c.text) << c.name;
    ::chmod(file.c_str(), 0600);
    std::filesystem::remove(file);
  }
}

TEST(FileLock, TheModeLetsEveryoneWhoMayWriteTheFolderWriteTheLock) {
  TempFolder dir;
  // A member's folder, whatever the umask: root's own is as root's says (below).
  const mode_t umask = ::umask(077);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir.Path().c_str(), 64101, static_cast<gid_t>(-1)), 0);
  }
  const struct {
    mode_t folder, lock;
  } cases[] = {{0700, 0600},  {0755, 0600}, {0770, 0660},
               {02775, 0660}, {0777, 0666}, {01733, 0666}};
  for (const auto& c : cases) {
    ::chmod(dir.Path().c_str(), c.folder);
    EXPECT_EQ(platform::LockFileModeFor(dir.Path()), c.lock) << std::oct << c.folder;
  }
  ::chmod(dir.Path().c_str(), 0700);
  ::umask(umask);
}

// Root's lock and turn files in a folder of root's that staff may write are
// as root's umask (masked as the programs start) says, as root's other files
// there: a umask that shuts the group out gives it nothing.
TEST(FileLock, RootsLockInAFolderOfRootsIsAsRootsUmaskSays) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  constexpr gid_t kStaff = 50;
  TempFolder dir;
  ASSERT_EQ(::chown(dir.Path().c_str(), 0, kStaff), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 02775), 0);
  const mode_t was = ::umask(022);
  for (const auto& [umask, lock] :
       std::vector<std::pair<mode_t, mode_t>>{{077, 0600}, {022, 0640}, {002, 0660}, {000, 0660}}) {
    ::umask(umask);
    platform::MaskOthersWriteForRoot();
    EXPECT_EQ(platform::LockFileModeFor(dir.Path()), lock) << std::oct << umask;
    std::string error;
    const auto made =
        platform::OpenLockFile(dir / "Tessina.lock", platform::LockFileModeFor(dir.Path()), error);
    ASSERT_GE(made.fd, 0) << error;
    ::close(made.fd);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "Tessina.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, lock) << std::oct << umask;
    std::filesystem::remove(dir / "Tessina.lock");
  }
  ::umask(was);
}

}  // namespace
