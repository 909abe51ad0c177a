#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/AtomicFileSeam.h"
#include "platform/FileLock.h"
#include "platform/Parallel.h"

namespace platform {
namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string Describe(int err) { return std::strerror(err); }

// A temporary left by a process that no longer runs (killed while writing)
// is removed the next time its target is written; those of running processes
// are left alone.
void RemoveStaleTemporariesOf(const std::filesystem::path& target) {
  const std::filesystem::path folder =
      target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string tag = TemporaryTagOf(target, target.parent_path() / it->path().filename());
    if (tag.empty()) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(tag.substr(0, tag.find('-'))));
    if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove(it->path(), ignored);
  }
}

// Makes the rename itself durable: the folder's entry reaches the disk.
void SyncFolder(const std::filesystem::path& target) {
  const std::filesystem::path folder =
      target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A file nobody may write (no write permission bit, or none for this user)
// is not replaced behind its owner's back; root passes access() for every
// file, so the bits are looked at as well.
bool IsReadOnly(const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0;
}

}  // namespace

// Whom a user is named as (platform/ProgramFolder), where a program has the
// user database at hand; a statically linked one that never looks users up
// names them by number instead.
__attribute__((weak)) std::string UserName(uid_t uid);

namespace {

// In a folder with the sticky bit (/tmp, a lab's 1770 or 3770 folder) the
// kernel lets only the file's owner, the folder's owner or root rename
// another file onto it: without this, the file would be written whole and
// only then refused.
std::string StickyRefusal(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  struct stat st {};
  struct stat in {};
  const uid_t self = ::geteuid();
  if (self == 0 || ::lstat(file.c_str(), &st) != 0 || st.st_uid == self ||
      ::stat(folder.c_str(), &in) != 0 || !(in.st_mode & S_ISVTX) || in.st_uid == self)
    return {};
  const std::string owner =
      &UserName != nullptr ? UserName(st.st_uid) : "the user " + std::to_string(st.st_uid);
  return "it belongs to " + owner +
         ", and in this folder only its owner (or the folder's owner) may replace it";
}

// Why `file` (its last name not followed) may not be replaced by a file:
// empty when it is a regular file, a symbolic link or absent. A device, FIFO
// or socket is never turned into a regular file behind whoever uses it.
std::string NotReplaceable(const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device, not a file";
  if (S_ISFIFO(st.st_mode)) return "it is a named pipe, not a file";
  if (S_ISSOCK(st.st_mode)) return "it is a socket, not a file";
  return "it is not a regular file";
}

// The shared work folder (SetSharedWorkFolder), as the system names it where
// it really lies; empty for none.
std::mutex sharedWorkFolderLock;
std::filesystem::path sharedWorkFolder;

bool InSharedWorkFolder(const std::filesystem::path& folder) {
  std::filesystem::path shared;
  {
    std::lock_guard<std::mutex> hold(sharedWorkFolderLock);
    shared = sharedWorkFolder;
  }
  if (shared.empty()) return false;
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(folder, ec);
  if (ec) return false;
  const std::filesystem::path inside = real.lexically_relative(shared);
  return !inside.empty() && *inside.begin() != "..";
}

// Whether this process is a member of `group`, and may so give it a file.
bool IsMemberOf(gid_t group) {
  if (::getegid() == group) return true;
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
  return count > 0 && ::getgroups(count, groups.data()) == count &&
         std::find(groups.begin(), groups.end(), group) != groups.end();
}

// A new file or folder (open as `fd`) in `folder`: where that is the shared
// work folder or lies in it and its group may write it, the folder's group
// and what the folder gives its group (a file its read and write; a folder
// all, and the setgid bit where the folder has it), so that a member whose
// umask shuts the group out, or whose own group is another (no setgid bit),
// makes nothing the other members cannot use. Given before the file takes
// its name. Only for a member of that group: anyone else's is as their umask
// says. Never for root, whose files a group that root or staff may write is
// not to change.
void ShareWithFolderGroup(int fd, const std::filesystem::path& folder, bool isFolder) {
  struct stat in {};
  struct stat st {};
  if (::geteuid() == 0 || !InSharedWorkFolder(folder) || ::stat(folder.c_str(), &in) != 0 ||
      !(in.st_mode & S_IWGRP) || !IsMemberOf(in.st_gid))
    return;
  GiveFolderGroup(fd, in);
  if (::fstat(fd, &st) != 0 || st.st_gid != in.st_gid) return;
  const mode_t group = in.st_mode & (isFolder ? S_IRWXG | S_ISGID : S_IRGRP | S_IWGRP);
  ::fchmod(fd, (st.st_mode & 07777 & ~S_IRWXG) | group);
}

// A file replaced keeps its group where the writer may give it (a member of
// that group may), its owner where root writes (a user's file root saves
// stays the user's), and its permissions, given last: a change of owner or
// group clears the set-ID bits.
void KeepOwnership(int fd, const struct stat& replaced) {
  (void)::fchown(fd, ::geteuid() == 0 ? replaced.st_uid : static_cast<uid_t>(-1), replaced.st_gid);
  ::fchmod(fd, replaced.st_mode & 07777);
}

// Creates a new, unique temporary beside `target`. open() with O_EXCL and mode
// 0666 lets the user's umask decide the permissions, as for any new file, but
// in a shared work folder; an existing target passes its own on.
int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
  struct stat targetStat {};
  const bool targetExists =
      ::lstat(target.c_str(), &targetStat) == 0 && S_ISREG(targetStat.st_mode);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = NextTemporaryName(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (targetExists)
        KeepOwnership(fd, targetStat);
      else
        ShareWithFolderGroup(fd, temporary.has_parent_path() ? temporary.parent_path() : ".",
                             false);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Replacing a file frees its blocks inside the rename, which a large file
// makes take milliseconds. Such a file first gets a second name, one of our
// temporaries, so that the rename only swaps names and the blocks go when
// that name is removed (RemoveReplaced). A crash in between leaves the
// temporary to the next write's sweep. Empty where not worth it or not
// possible (the rename then frees the blocks itself).
constexpr off_t kReplacedAsideFrom = off_t{1} << 20;

std::filesystem::path SetReplacedAside(const std::filesystem::path& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kReplacedAsideFrom)
    return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path name = NextTemporaryName(target);
    if (::link(target.c_str(), name.c_str()) == 0) return name;
    if (errno != EEXIST) return {};
  }
  return {};
}

// The removals of replaced files' second names, on workers of the pool. Each
// is waited for once it has ended (when the next starts), by
// WaitForReplacedRemovals, or at the latest when the program ends, so that no
// name outlives the program and no removal runs on behind someone who
// removes the folder.
class TReplacedRemovals {
 public:
  ~TReplacedRemovals() { WaitAll(); }
  void Start(const std::filesystem::path& aside) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    const auto remove = [aside, done] {
      std::error_code ignored;
      std::filesystem::remove(aside, ignored);
      done->store(true, std::memory_order_release);
    };
    std::vector<TRemoval> ended;
    {
      std::lock_guard<std::mutex> hold(lock_);
      for (auto it = running_.begin(); it != running_.end();) {
        if (it->done->load(std::memory_order_acquire)) {
          ended.push_back(std::move(*it));
          it = running_.erase(it);
        } else {
          ++it;
        }
      }
      TRemoval removal{Task(), done};
      if (removal.task.Start(remove))
        running_.push_back(std::move(removal));
      else
        remove();  // no worker to be had
    }
    // Destroying the ended tasks waits for them: they are over.
    ended.clear();
  }
  void WaitAll() {
    std::vector<TRemoval> all;
    {
      std::lock_guard<std::mutex> hold(lock_);
      all.swap(running_);
    }
    all.clear();
  }

 private:
  struct TRemoval {
    Task task;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex lock_;
  std::vector<TRemoval> running_;
};

TReplacedRemovals& ReplacedRemovals() {
  static TReplacedRemovals removals;
  return removals;
}

// Removes the replaced file's second name on a worker: nobody waits for its
// blocks to be freed.
void RemoveReplaced(const std::filesystem::path& aside) { ReplacedRemovals().Start(aside); }

}  // namespace

namespace {

// The rename that puts a written temporary in its target's place: 0, or the
// errno of the failure. The tests' seam, when linked in, may fail it.
int RenameOnto(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  if (&seam::RenameFailure != nullptr)
    if (const int injected = seam::RenameFailure(target)) return injected;
  return ::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
}

}  // namespace

int MoveKeptTemporary(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  const int err = RenameOnto(temporary, target);
  if (err == 0) SyncFolder(target);
  return err;
}

int RenameToFreeName(const std::filesystem::path& from,
                     const std::function<std::filesystem::path(int n)>& nameOf, int count,
                     std::filesystem::path& to) {
  for (int n = 1; n <= count; ++n) {
    to = nameOf(n);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system that cannot rename without replacing: look first.
      struct stat st {};
      if (::lstat(to.c_str(), &st) == 0) continue;
      if (errno != ENOENT) return errno;
      if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    }
    if (errno != EEXIST && errno != ENOTEMPTY) return errno;
  }
  return EEXIST;
}

std::filesystem::path FollowLinks(const std::filesystem::path& target) {
  std::filesystem::path file = target;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) return file;
    const std::filesystem::path next = std::filesystem::read_symlink(file, ec);
    if (ec) return file;
    file = next.is_absolute() ? next : file.parent_path() / next;
  }
  errno = ELOOP;
  return {};
}

bool IsTemporaryTag(std::string_view tag) {
  const auto digits = [](std::string_view d, std::size_t most) {
    return !d.empty() && d.size() <= most && d.find_first_not_of("0123456789") == d.npos;
  };
  const auto dash = tag.find('-');
  return dash != std::string_view::npos && digits(tag.substr(0, dash), 9) &&
         digits(tag.substr(dash + 1), 20);
}

std::filesystem::path NextTemporaryName(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  return TemporaryPathOf(target, std::to_string(::getpid()) + '-' + std::to_string(counter++));
}

std::filesystem::path TemporaryPathOf(const std::filesystem::path& file, std::string_view tag) {
  std::string name = ".";
  name += file.filename().string();
  name += '.';
  name += tag;
  name += ".tmp";
  return file.parent_path().empty() ? std::filesystem::path(name) : file.parent_path() / name;
}

std::string TemporaryTagOf(const std::filesystem::path& file,
                           const std::filesystem::path& temporary) {
  const std::string name = temporary.filename().string();
  std::string prefix = ".";
  prefix += file.filename().string();
  prefix += '.';
  if (temporary.parent_path() != file.parent_path() || !name.starts_with(prefix) ||
      !name.ends_with(".tmp") || name.size() < prefix.size() + 4)
    return {};
  std::string tag = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  return IsTemporaryTag(tag) ? tag : std::string();
}

void WaitForReplacedRemovals() { ReplacedRemovals().WaitAll(); }

std::string RefusedReplacement(const std::filesystem::path& file) {
  if (IsReadOnly(file)) return "it is read-only";
  return StickyRefusal(file);
}

void RemoveStaleTemporaries(const std::filesystem::path& target) {
  const std::filesystem::path resolved = FollowLinks(target);
  if (!resolved.empty()) RemoveStaleTemporariesOf(resolved);
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view content,
                         std::string* error, LinkRule links) {
  AtomicFileWriter writer;
  if (!writer.Open(target, error, true, links)) return false;
  writer.Write(content);
  return writer.Commit(error);
}

bool WriteOwnFileAtomically(const std::filesystem::path& target, std::string_view content,
                            std::string* error) {
  return WriteFileAtomically(target, content, error, LinkRule::ReplaceName);
}

bool CreateOwnFolders(const std::filesystem::path& folder) {
  std::error_code ec;
  if (folder.empty() || std::filesystem::is_directory(folder, ec)) return !folder.empty();
  const std::filesystem::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder && !CreateOwnFolders(parent)) return false;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return std::filesystem::is_directory(folder, ec);
}

void SetSharedWorkFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path real =
      folder.empty() ? folder : std::filesystem::weakly_canonical(folder, ec);
  if (ec) real.clear();
  std::lock_guard<std::mutex> hold(sharedWorkFolderLock);
  sharedWorkFolder = std::move(real);
}

namespace {

// `identity`: the device and inode `made` must still have once opened; none
// where it was just made by its name.
void ShareMade(const std::filesystem::path& made, const struct stat* identity) {
  const int fd = ::open(made.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
      (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) &&
      (!identity || (st.st_dev == identity->st_dev && st.st_ino == identity->st_ino)))
    ShareWithFolderGroup(fd, made.has_parent_path() ? made.parent_path() : ".",
                         S_ISDIR(st.st_mode));
  ::close(fd);
}

}  // namespace

void ShareMadeWithFolderGroup(const std::filesystem::path& made) { ShareMade(made, nullptr); }

void ShareMadeWithFolderGroup(const std::filesystem::path& made, dev_t device, ino_t inode) {
  struct stat identity {};
  identity.st_dev = device;
  identity.st_ino = inode;
  ShareMade(made, &identity);
}

bool MakeFolder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0777) != 0) return false;
  ShareMadeWithFolderGroup(folder);
  return true;
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Open(const std::filesystem::path& target, std::string* error, bool synced,
                            LinkRule links) {
  Discard();
  target_ = target;
  synced_ = synced;
  writeErrno_ = 0;
  unstarted_ = 0;
  resolved_ = links == LinkRule::ReplaceName ? target : FollowLinks(target);
  if (resolved_.empty()) {
    SetError(error, "Cannot create file " + target.string() + ": " + Describe(errno));
    return false;
  }
  if (const std::string why = NotReplaceable(resolved_); !why.empty()) {
    SetError(error, (why == "it is a folder" ? "Cannot create file " : "Cannot write file ") +
                        target.string() + ": " + why);
    return false;
  }
  if (const std::string why = RefusedReplacement(resolved_); !why.empty()) {
    SetError(error, "Cannot write file " + target.string() + ": " + why);
    return false;
  }
  RemoveStaleTemporariesOf(resolved_);
  const int fd = CreateTemporary(resolved_, temporary_);
  if (fd < 0) {
    SetError(error, "Cannot create file " + target.string() + ": " + Describe(errno));
    temporary_.clear();
    return false;
  }
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    const int err = errno;
    ::close(fd);
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    temporary_.clear();
    SetError(error, "Cannot create file " + target.string() + ": " + Describe(err));
    return false;
  }
  return true;
}

bool AtomicFileWriter::Write(std::string_view chunk) {
  if (!file_ || writeErrno_ != 0) return false;
  if (!chunk.empty() && std::fwrite(chunk.data(), 1, chunk.size(), file_) != chunk.size()) {
    writeErrno_ = errno != 0 ? errno : EIO;
    return false;
  }
#if defined(__linux__)
  // A synced file's content starts on its way to the disk while the rest is
  // being made: the sync at Commit then waits for little more than the last
  // part. Only a request; Commit's sync remains the guarantee.
  constexpr std::size_t kStartWriteback = std::size_t{1} << 17;
  unstarted_ += chunk.size();
  if (synced_ && unstarted_ >= kStartWriteback) {
    if (std::fflush(file_) != 0) {
      writeErrno_ = errno != 0 ? errno : EIO;
      return false;
    }
    ::sync_file_range(::fileno(file_), 0, 0, SYNC_FILE_RANGE_WRITE);
    unstarted_ = 0;
  }
#endif
  return true;
}

bool AtomicFileWriter::Finish(std::string* error) {
  if (!file_) {
    if (!temporary_.empty()) return true;  // finished before
    SetError(error, "Cannot write file " + target_.string() + ": it is not open");
    return false;
  }
  // The content reaches the disk before the rename makes it the target: a
  // crash then leaves the old file or the whole new one.
  if (std::fflush(file_) != 0 && writeErrno_ == 0) writeErrno_ = errno != 0 ? errno : EIO;
  if (synced_ && writeErrno_ == 0) {
    if (&seam::SyncFailure != nullptr) writeErrno_ = seam::SyncFailure(resolved_);
    if (writeErrno_ == 0 && ::fsync(::fileno(file_)) != 0) writeErrno_ = errno != 0 ? errno : EIO;
  }
  if (std::fclose(file_) != 0 && writeErrno_ == 0) writeErrno_ = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (writeErrno_ != 0) {
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
    temporary_.clear();
    SetError(error, "Cannot write file " + target_.string() + ": " + Describe(writeErrno_));
    return false;
  }
  return true;
}

bool AtomicFileWriter::Commit(std::string* error) {
  if (!Finish(error)) return false;
  std::error_code ec;
  const std::filesystem::path aside = SetReplacedAside(resolved_);
  if (const int err = RenameOnto(temporary_, resolved_))
    ec = std::error_code(err, std::generic_category());
  if (ec && !aside.empty()) {
    std::error_code ignored;
    std::filesystem::remove(aside, ignored);
  }
  if (ec) {
    Discard();
    SetError(error, "Cannot write file " + target_.string() + ": " + ec.message());
    return false;
  }
  temporary_.clear();
  keep_ = false;
  if (synced_) SyncFolder(resolved_);
  // After the folder's sync, which would otherwise wait for the freeing.
  if (!aside.empty()) RemoveReplaced(aside);
  return true;
}

void AtomicFileWriter::Discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty() && !keep_) {
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
  }
  temporary_.clear();
  keep_ = false;
}

void AtomicFileWriter::Reserve(std::uint64_t bytes) {
#if defined(__linux__)
  if (file_ && bytes > 0)
    ::fallocate(::fileno(file_), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes));
#else
  (void)bytes;
#endif
}

}  // namespace platform
