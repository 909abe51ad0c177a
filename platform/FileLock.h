#pragma once
// Advisory locks that keep two copies of the programs from working on the
// same files at once, and never shut a user out: where the file system keeps
// no locks, the work goes on without one, as it did before locks were taken.
//
// The lock is flock(2) on a file opened for writing: network file systems
// (NFS, CIFS) carry flock out as a lock on a byte range, which they grant
// only on a descriptor open for writing. The kernel releases the lock when
// its process ends, however it ends.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace platform {

enum class LockOutcome {
  Held,         // this process holds the lock
  Busy,         // another process holds it
  Unsupported,  // the file system keeps no locks here: go on without one
  Failed,       // the lock file is not a file of its own, or cannot be opened (message)
};

// Takes the exclusive lock on `fd` without waiting. The refusals of a file
// system that keeps no locks (ENOLCK, EOPNOTSUPP, EBADF, EINVAL) give
// Unsupported; `*err` receives the errno of any refusal.
LockOutcome TryLockDescriptor(int fd, int* err = nullptr);

// A lock file: the regular file of its own at `file` (never a link, FIFO,
// device or folder), created when missing with `mode` whatever the umask,
// opened for writing; an empty one of this user's gets what a new one gets
// there (GiveLockFileToFolder; one with text keeps its mode: a user's file).
// Where this user may only read it (made by another user before), it is
// opened for reading, which still locks on local file systems. The
// descriptor is not inherited by programs started.
struct LockFileHandle {
  int fd = -1;
  bool created = false;  // this call made the file
};
// -1 with a message "Cannot open file <name>: <reason>" (errno set) when no
// such file can be had; EACCES/EPERM/EROFS mean this user cannot make or open
// it at all.
LockFileHandle OpenLockFile(const std::filesystem::path& file, mode_t mode, std::string& error);

// Whether the file open as `fd` is still the one at `path` (same device and
// inode; a link at `path` is never it): a holder that ended removes its lock
// file, and whoever opened it before then holds a file nobody else finds.
bool IsStillAt(int fd, const std::filesystem::path& path);

// A file of this user's in a folder its group may write (`folder`, as stat
// gives it) goes to that group, as the folder's setgid bit would give it: a
// member whose own group is another can then open it all the same, where the
// folder lacks that bit. Only a help: one who is no member keeps their own.
void GiveFolderGroup(int fd, const struct stat& folder);
// A lock or turn file of this user's taken over where it stands in `folder`
// (as stat gives it), made under a narrower umask, while the folder was this
// user's alone, or by an earlier version, gets what a new one gets there:
// the folder's group (GiveFolderGroup) and `mode`'s permissions, so that the
// others open it from then on. Bits are only added, never taken away.
void GiveLockFileToFolder(int fd, const struct stat& folder, mode_t mode);
// Whether a file this process makes in `folder` gets another group than the
// folder's, which its members may need to open it: a folder its group may
// write, without the setgid bit, and a maker whose own group is another. Such
// a file takes its name only once given that group.
bool MadeWithoutFolderGroup(const struct stat& folder);

}  // namespace platform
