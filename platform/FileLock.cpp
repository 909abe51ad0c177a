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
std::function<std::string(std::string list)> SeenKernelLockList;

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
  // to the folder's group, as a new one does (no one else may give it). Only
  // an empty one, as the programs make it, also gets a new one's permissions:
  // a file with text at the name is a user's, and keeps its mode.
  struct stat in {};
  struct stat st {};
  if (handle.fd >= 0 && ::stat(FolderOf(file).c_str(), &in) == 0) {
    if (::fstat(handle.fd, &st) == 0 && st.st_size == 0)
      GiveLockFileToFolder(handle.fd, in, mode);
    else
      GiveFolderGroup(handle.fd, in);
  }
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
  // A file with another name elsewhere is someone's file there too: it stays as it is.
  if ((folder.st_mode & S_IWGRP) && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
      (S_ISDIR(st.st_mode) || st.st_nlink == 1) && st.st_gid != folder.st_gid)
    (void)::fchown(fd, static_cast<uid_t>(-1), folder.st_gid);
}

void GiveLockFileToFolder(int fd, const struct stat& folder, mode_t mode) {
  GiveFolderGroup(fd, folder);
  // Read once the group is given, which clears a set-user-ID bit: none is set again.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
      (mode & 0777 & ~st.st_mode) != 0)
    ::fchmod(fd, (st.st_mode & 07777) | (mode & 0777));
}

bool MadeWithoutFolderGroup(const struct stat& folder) {
  return (folder.st_mode & S_IWGRP) && !(folder.st_mode & S_ISGID) && ::getegid() != folder.st_gid;
}

}  // namespace platform
