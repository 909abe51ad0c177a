#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/LockSeams.h"
#include "platform/TextLines.h"

namespace platform {

std::function<int(int fd)> InjectedLockFailure;
std::function<void()> BeforeHolderLockAct;
std::function<bool()> WhileWaitingForTurn;

LockOutcome TryLockDescriptor(int fd, int* err) {
  int e = InjectedLockFailure ? InjectedLockFailure(fd) : 0;
  if (e == 0) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      e = errno;
      break;
    }
  }
  if (err) *err = e;
  switch (e) {
    case 0:
      return LockOutcome::Held;
    case EWOULDBLOCK:
      return LockOutcome::Busy;
    case ENOLCK:
    case EOPNOTSUPP:
    case EBADF:
    case EINVAL:
      return LockOutcome::Unsupported;
    default:
      return LockOutcome::Failed;
  }
}

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : ".";
}

}  // namespace

LockFileHandle OpenLockFile(const std::filesystem::path& file, mode_t mode, std::string& error) {
  LockFileHandle handle;
  // O_EXCL never follows a link: the file is made here, or it was there.
  handle.fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (handle.fd >= 0) {
    // The umask of whoever made it first must not lock the others out.
    ::fchmod(handle.fd, mode);
    if (struct stat st{}; ::stat(FolderOf(file).c_str(), &st) == 0) GiveFolderGroup(handle.fd, st);
    handle.created = true;
    return handle;
  }
  if (errno != EEXIST) {
    const int err = errno;
    error = CannotOpenMessage(file.string(), std::strerror(err));
    errno = err;
    return handle;
  }
  handle.fd = OpenOwnFile(file.string(), error, O_RDWR);
  if (handle.fd < 0 && (errno == EACCES || errno == EPERM))
    handle.fd = OpenOwnFile(file.string(), error, O_RDONLY);
  // One of this user's that an earlier version made in their own group goes
  // to the folder's group, as a new one does (no one else may give it).
  if (struct stat in{}; handle.fd >= 0 && ::stat(FolderOf(file).c_str(), &in) == 0)
    GiveFolderGroup(handle.fd, in);
  // One made with fewer permissions (a narrower umask, an earlier version)
  // is widened by its owner, so that the others can take it from then on:
  // only a lock file exactly as the programs make it there, empty and open
  // to its owner alone for reading and writing. Any other keeps its mode,
  // its special bits too: a file of the user's.
  struct stat st {};
  constexpr mode_t ownerReadWrite = S_IRUSR | S_IWUSR;
  if (handle.fd >= 0 && ::fstat(handle.fd, &st) == 0 && st.st_uid == ::geteuid() &&
      st.st_size == 0 && (st.st_mode & 07777) == ownerReadWrite && (mode & 0777) != ownerReadWrite)
    ::fchmod(handle.fd, (mode & 0777) | ownerReadWrite);
  return handle;
}

bool IsStillAt(int fd, const std::filesystem::path& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void GiveFolderGroup(int fd, const struct stat& folder) {
  struct stat st {};
  if ((folder.st_mode & S_IWGRP) && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
      st.st_gid != folder.st_gid)
    (void)::fchown(fd, static_cast<uid_t>(-1), folder.st_gid);
}

bool MadeWithoutFolderGroup(const struct stat& folder) {
  return (folder.st_mode & S_IWGRP) && !(folder.st_mode & S_ISGID) && ::getegid() != folder.st_gid;
}

mode_t LockFileModeFor(const std::filesystem::path& folder) {
  struct stat st {};
  mode_t mode = S_IRUSR | S_IWUSR;
  if (::stat(folder.c_str(), &st) != 0) return mode;
  if (st.st_mode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
  if (st.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
  return mode;
}

}  // namespace platform
