#pragma once
// Where the program keeps its settings, preference sets, examples and
// temporary files.
//
// The folder is the registry's "ProgramDir" when that is set and names a
// folder this user can open; otherwise the executable's own folder when it
// can be written (a portable install) and is not an installed program
// folder; otherwise a per-user folder, created on first start. The
// registry's and the per-user folder are seeded with the shipped files and
// brought up to date when another version is installed
// (UpdateProgramFolder). A folder that cannot be written also stands for a
// CD-ROM drive: results of files found there go elsewhere.
#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProgramFolderInputs {
  std::string registryProgramDir;          // "ProgramDir" as read; "" when absent
  std::filesystem::path executableFolder;  // folder of the running program
  std::filesystem::path perUserFolder;     // e.g. the desktop's application-data folder
  std::filesystem::path defaultsFolder;    // the shipped files (beside the executable)
  std::string productVersion;              // of the running program; "" never refreshes
};

// The mark an install leaves in its program folder: that folder belongs to
// the package manager, so even a user who could write it (root) works in a
// per-user folder instead.
inline constexpr const char* InstalledMarkName = ".installed";
// What a per-user folder knows of the shipped files it was given: the
// version that seeded or last refreshed it and the content of each file as
// it was put there.
inline constexpr const char* ShippedRecordName = ".shipped";
// What a build folder ships, one path inside it a line: copies of the
// programs run there leave their own files beside the shipped ones (a lock,
// a work folder), which no folder seeded from it takes. A folder without it
// (an install's, which no run writes) ships every file but the programs.
inline constexpr const char* ShippedListName = ".shipped-files";

struct ProgramFolderChoice {
  enum class Source { Registry, Portable, PerUser };
  std::filesystem::path folder;
  Source source = Source::Portable;
  // For the user, once the program's window is up. `error`: the folder could
  // not be made, or bringing it to this version stopped (the folder is still
  // the best choice there is). `notice`: shipped files left out because
  // something else stands in their place.
  std::string error;
  std::string notice;
};

// A user as messages name them: by the user database's name, else "the user
// <number>".
std::string UserName(uid_t uid);

// Chooses the folder (and makes a per-user one); nothing is put into it yet.
ProgramFolderChoice ChooseProgramFolder(const ProgramFolderInputs& inputs);
// Why the folder that "ProgramDir" names (`folder`, without its trailing
// separator) is no folder to work in, as the user is told it: "is not there",
// "is not a folder", or, where this user can neither enter nor read it
// (another user's private folder), "cannot be opened: " and the system's
// reason. Empty where it serves, also where it cannot be written (a
// read-only folder).
std::string WhyProgramDirServesNot(const std::filesystem::path& folder);
// For the user, once the program's window is up, where the registry's
// "ProgramDir" (`programDir`, as read from `registryFile`) names no folder
// to work in: why (WhyProgramDirServesNot) and where the program works
// instead (`worksIn`). Empty where it is unset or names a folder that serves.
std::string ProgramDirAbsentMessage(const std::string& programDir,
                                    const std::filesystem::path& registryFile,
                                    const std::filesystem::path& worksIn);
// Why someone other than root can change `folder`, or a folder it lies in,
// on its path as the system walks it (each link followed where it stands, a
// ".." after a link leading out of where the link leads); empty when only
// root can. Only root can where the folder, where it really lies, and each
// folder above it belong to root and are writable by no one else, but by
// their group where that is root's or staff, and, for a folder above, but
// where the sticky bit keeps others from renaming what is not theirs; and
// where each link met on the way belongs to root and lies in such a folder.
// Where the folder is not there yet, the nearest folder above it that is
// decides (a link that leads nowhere yet: where it leads). A path with more
// links than the system follows cannot be looked at.
std::string WhyOthersCanChange(const std::filesystem::path& folder);
// Whether no one but this user and root can change `file`, or a folder it
// lies in, on its path as the system walks it: the rule above, with this
// user trusted as an owner besides root. What another user can change is not
// to be run. Where another can, *why says who can change what, as
// WhyOthersCanChange does ("it" is `file`).
bool OnlyThisUserAndRootCanChange(const std::filesystem::path& file, std::string* why = nullptr);

// The mode that lets everyone who may write `folder` open a lock file in it
// for writing: read and write for the owner, and for the group and the others
// where the folder gives them write permission.
// Root's in a folder of root's that group root or staff may write: no more
// than root's umask leaves (AsRootsUmaskSays).
mode_t LockFileModeFor(const std::filesystem::path& folder);

// Run as root, first thing: what the program makes (folders, settings, lock
// and work files) is writable by no other user, whatever the umask (some
// containers and scripts set 000), or the next start would refuse the
// folders the first one made. Root's group keeps what the umask gives it, as
// the rule above allows. Nothing for any other user.
void MaskOthersWriteForRoot();

// First thing too: a write past the file-size limit (ulimit -f, fsize in
// limits.conf) fails with EFBIG, said and cleaned up as every failed write
// is, instead of ending the program by SIGXFSZ with the session's unsaved
// work and a temporary left beside the file.
void FailWritesPastFileSizeLimit();

// A program run as root works only where no other user can change a folder
// (WhyOthersCanChange): the program folder ChooseProgramFolder takes, the
// folder of `registryFile` (where the registry keeps its values) and
// `workFolder` (another folder the program works in; "" for none), each
// judged where it is not there yet by the nearest folder above it that is. Else root's files could
// be led elsewhere by a link, or be left as root's in another user's folder, which that user could
// then no longer use. For root, before anything is made or written: the
// start's message, which names those folders, why and what to do; the program
// then ends. Empty when root may work there, and for every other user.
std::string RootStartRefusal(const ProgramFolderInputs& inputs,
                             const std::filesystem::path& registryFile,
                             const std::filesystem::path& workFolder = {});
// Brings the chosen registry's or per-user folder to the running version's
// shipped files (UpdateProgramFolder) and puts what the user must hear into
// choice.error and choice.notice. For a program that must hold its folder
// before anything there is written, once it holds it.
void BringProgramFolderUpToDate(ProgramFolderChoice& choice, const ProgramFolderInputs& inputs);

// True when a file can be created in `folder` (probed by creating and removing
// one). False for a missing folder, a read-only mount or no permission.
bool FolderIsWritable(const std::filesystem::path& folder);

// A shipped file left out of a folder, by its path inside the folder, and
// what stands in its place ("a folder", "read-only", ...).
struct PassedOver {
  std::string path;
  std::string what;
};

struct FolderUpdate {
  // Empty when the folder is at the version; else the reader's or writer's
  // message naming the file it stopped at (the record then stays as it was,
  // so the next start tries again).
  std::string failure;
  // The folder's record, when it is there and cannot be read: every start
  // stops at it until it is removed.
  std::filesystem::path unreadableRecord;
  // A file of another user's there that this user may not read (one an
  // earlier version made in its maker's own group): every start stops at it
  // until its owner gives it to the folder's group.
  std::filesystem::path shutFile;
  std::vector<PassedOver> passedOver;
};

// Brings the shipped files of a program folder to `version`, once per
// version and only forward: nothing happens when the folder's record names
// that version or a later one (1.0.10 is later than 1.0.9), so a file the
// user deleted stays deleted until the next version and an older program
// uses the folder as it stands. A record that cannot be read (damaged, a
// link, too large, an error) stops the update before anything is written.
// Otherwise every shipped file the folder lacks is copied (executables
// excepted: in an install the shipped files lie beside the programs; where
// `defaults` names its shipped files, ShippedListName, only those), and the
// shipped files the user does not edit are replaced whole by the shipped
// ones: default copies (.dfl), help documents and papers (.html, .pdf), and
// any other shipped file (the examples) whose copy is still as it was put
// there. Settings files, preference sets and common blocks (.cfg), an example
// the user changed and every file that is not shipped stay as they are; an
// empty version never replaces anything.
// Only regular files are read or written: where a folder, link, named pipe,
// device or a read-only file stands, the shipped file is passed over and
// named. New files and folders get the permissions `target` gives its group
// (a group's shared folder stays usable by all its members), never more than
// read for others, before they take their names; root's, in a folder of
// root's, no more than root's umask leaves. Root is given only a folder
// that no other user can change (RootStartRefusal); a folder inside it that
// others can change is passed over. What root makes belongs to the folder's
// owner and group, what it replaces keeps the replaced file's owner, group
// and permissions. What a copy killed on the way left under a temporary name
// beside a shipped file or folder is removed as the update passes it. Copies
// of the program that update one folder at the same time leave it whole.
FolderUpdate UpdateProgramFolder(const std::filesystem::path& target,
                                 const std::filesystem::path& defaults, const std::string& version);

// The user's messages for an update that stopped (at the folder's record,
// `unreadableRecord`, when that cannot be read; at another user's file this
// user may not read, `shutFile`), and for the files it left out.
std::string FolderUpdateStoppedMessage(const std::filesystem::path& folder,
                                       const std::string& version, const std::string& failure,
                                       const std::filesystem::path& unreadableRecord = {},
                                       const std::filesystem::path& shutFile = {});
std::string PassedOverMessage(const std::filesystem::path& folder, const std::string& version,
                              const std::vector<PassedOver>& passedOver);

// Where `file` is another user's that this user may not read (or, for
// Write, may not write), in a folder its group may write (an earlier version
// made it in its maker's own group, or shut to the group): whose it is and
// the one command with which its owner or root gives it, and every other
// file and folder of its owner's in that folder and below it, to the
// folder's group with the group's read and write, as the update's message
// says it. Empty otherwise, also for this user's own file.
enum class SharedFileUse { Read, Write };
std::string SharedFileMend(const std::filesystem::path& file,
                           SharedFileUse use = SharedFileUse::Read);

// Temporary files go to the program folder when it can be written, otherwise
// to the per-user runtime folder (created when missing).
std::filesystem::path TemporaryFilesFolder(const std::filesystem::path& programFolder,
                                           const std::filesystem::path& runtimeFolder);

// Last modification time of a file, read with stat(): the file is never
// opened, so a read-only file or one open elsewhere is no obstacle. Nothing
// when the file does not exist.
std::optional<std::time_t> FileModificationTime(const std::filesystem::path& file);

}  // namespace platform
