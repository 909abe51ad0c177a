#pragma once
// Files are written whole or not at all: the content goes to a temporary file
// in the target's folder, which replaces the target by a rename only once
// everything was written. A failure at any point leaves the old file as it was
// and removes the temporary (unless the writer keeps it, see KeepTemporary). A
// target that is a symbolic link is written through: the file behind the link
// is replaced (its temporary beside it) and the link stays; files the program
// finds by itself replace the link instead (LinkRule::ReplaceName). A
// read-only target is refused, and so is a folder, device, FIFO or socket in
// the target's place: it is never replaced by a file. A file replaced keeps
// its permissions and, where the writer may give them, its group and (root)
// its owner; a new one is made as SetSharedWorkFolder says.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// What a symbolic link at the target's place receives.
enum class LinkRule {
  WriteThrough,  // the file behind the link is replaced; the link stays
  ReplaceName,   // the link itself is replaced (files the program finds by itself)
};

// Writes `content` to `target` whole or not at all. On failure returns false
// and puts a message naming the file into *error (when given).
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view content,
                         std::string* error = nullptr, LinkRule links = LinkRule::WriteThrough);

// The same for a file the program finds by itself at a fixed place (settings
// and preference files, caches, marks; see ReadOwnFile): its own name is
// replaced, never what a link there points to.
bool WriteOwnFileAtomically(const std::filesystem::path& target, std::string_view content,
                            std::string* error = nullptr);

// Creates `folder` and the missing folders above it, each new one open to its
// owner only (0700): what the program keeps there is the user's own. False
// when the folder does not exist afterwards.
bool CreateOwnFolders(const std::filesystem::path& folder);

// The folder the program works in, which a group may share (a lab's program
// folder). A file or folder made in it, or in a folder inside it, where that
// folder's group may write, gets the folder's group and the read and write
// (for a folder, all) the folder gives its group, whatever the umask and
// whether or not the folder has the setgid bit (a folder also gets that bit
// where the folder has it): what one member saves, another opens and saves
// again. Only a member of that group is given it, and never root. Elsewhere
// the umask decides. Empty: none.
void SetSharedWorkFolder(const std::filesystem::path& folder);

// Gives `made`, a file or folder that this process has just made outside the
// writer (a print to a file, a file dialog's new folder), what a new one gets
// where it lies under the rule above. A link, or what is not this user's, is
// left as it is.
void ShareMadeWithFolderGroup(const std::filesystem::path& made);
// The same for what was made and is known by its device and inode: given
// only where what is opened at `made` is still that, never another thing
// renamed onto its name meanwhile.
void ShareMadeWithFolderGroup(const std::filesystem::path& made, dev_t device, ino_t inode);

// Makes the folder `folder` (its parent must be there) under the rule above:
// false with errno when it could not be made (EEXIST: something is there).
bool MakeFolder(const std::filesystem::path& folder);

// Returns once the second names of the large files replaced so far (see
// AtomicFileWriter::Commit) are removed: for whoever removes a folder right
// after writing into it. The program's end waits for them too.
void WaitForReplacedRemovals();

// The file a write of `target` lands in (LinkRule::WriteThrough): a symbolic
// link is followed, a chain of them too, also when its last target does not
// exist yet; a temporary of the write lies beside that file. Empty with errno
// set on a loop.
std::filesystem::path FollowLinks(const std::filesystem::path& target);

// The writer's temporaries of a file lie beside it, named
// ".<file name>.<tag>.tmp", where the tag "<pid>-<n>" names the writing
// process and its n-th temporary. For whoever must find them again.
bool IsTemporaryTag(std::string_view tag);
std::filesystem::path TemporaryPathOf(const std::filesystem::path& file, std::string_view tag);
// This process's next temporary name for `target`, beside it.
std::filesystem::path NextTemporaryName(const std::filesystem::path& target);
// The tag of `temporary` when it is a temporary of `file` in the same folder;
// empty otherwise.
std::string TemporaryTagOf(const std::filesystem::path& file,
                           const std::filesystem::path& temporary);

// Why this user may not replace `file` (its last name not followed), a
// regular file there, by a file written anew: it is read-only, or it is
// another user's in a folder with the sticky bit that is not this user's
// either. Empty where nothing stands in the way. Every writer's Open refuses
// such a file with this reason.
std::string RefusedReplacement(const std::filesystem::path& file);

// Removes the temporaries of `target` (its links followed) that processes no
// longer running left behind, as every Open does. For whoever replaces several
// files together and must first settle what a crash left (see Finish).
void RemoveStaleTemporaries(const std::filesystem::path& target);

// Moves `from` out of the way, to the first of nameOf(1), nameOf(2), ...
// nameOf(count) that nothing holds, never over anything there: 0 with the
// name in `to`, or the errno of the failure (EEXIST when every name is
// taken; `to` is then the last name tried). For what is set aside, never
// deleted.
int RenameToFreeName(const std::filesystem::path& from,
                     const std::function<std::filesystem::path(int n)>& nameOf, int count,
                     std::filesystem::path& to);

// Moves a temporary that its writer kept (AtomicFileWriter::KeepTemporary)
// onto its target, as Commit would have: 0, or the errno of the failure (the
// temporary then stays). For whoever completes files replaced together.
int MoveKeptTemporary(const std::filesystem::path& temporary, const std::filesystem::path& target);

// Streaming form for large files: Open, Write any number of chunks, Commit.
// Destroying the writer (or calling Discard) before Commit removes the
// temporary and leaves the target untouched. Write errors are remembered and
// reported by Commit, so a writing loop need not check every call.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // synced: the content and the rename reach the disk before Commit returns
  // (a crash leaves the old file or the new one whole). A scratch file that a
  // waiting process reads at once and nobody keeps may skip it.
  bool Open(const std::filesystem::path& target, std::string* error = nullptr, bool synced = true,
            LinkRule links = LinkRule::WriteThrough);
  // False once any write has failed.
  bool Write(std::string_view chunk);
  // Ends the writing without replacing the target: the content reaches the
  // disk (when synced) and stays under TemporaryPath() until Commit renames
  // it. For files that are replaced together, once all of them are written.
  // False (with *error) when a write failed; the temporary is then removed.
  bool Finish(std::string* error = nullptr);
  // Renames the temporary onto the target (after Finish, when it was not
  // called). False (with *error) when any write or the rename failed; the
  // target is then unchanged. A large file replaced
  // keeps a second, temporary name until another thread has removed it (or,
  // after a crash, until the target is next written).
  bool Commit(std::string* error = nullptr);
  void Discard();
  // After Finish: the temporary is no longer this writer's to remove, not
  // when the rename fails nor when the writer is discarded. For files
  // replaced together whose swap is recorded elsewhere: whoever completes
  // that record needs every temporary not yet renamed.
  void KeepTemporary() { keep_ = !temporary_.empty() && file_ == nullptr; }

  // Sets aside disk space for `bytes` of content where the file system can,
  // without changing the file's length. Space allocated up front is not
  // allocated when the content goes out, which a rename over an existing file
  // would otherwise force at once. Only a request: the writing goes on
  // whether or not it was granted.
  void Reserve(std::uint64_t bytes);

  bool IsOpen() const { return file_ != nullptr; }
  // The temporary's descriptor while it is open (-1 otherwise): for a writer
  // that gives the file its owner or permissions before it takes its name.
  int Descriptor() const { return file_ ? ::fileno(file_) : -1; }
  const std::filesystem::path& Target() const { return target_; }
  const std::filesystem::path& TemporaryPath() const { return temporary_; }
  // The file the rename replaces: the target with its links followed (the
  // target itself under LinkRule::ReplaceName).
  const std::filesystem::path& ResolvedTarget() const { return resolved_; }

 private:
  std::FILE* file_ = nullptr;
  std::filesystem::path target_;
  std::filesystem::path resolved_;  // target_ with its links followed
  std::filesystem::path temporary_;
  int writeErrno_ = 0;
  bool synced_ = true;
  bool keep_ = false;          // the temporary stays whatever happens (KeepTemporary)
  std::size_t unstarted_ = 0;  // bytes written since the disk was last asked to take them
};

}  // namespace platform
