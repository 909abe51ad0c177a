#include "platform/ProgramFolder.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/RootsUmask.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

// "ProgramDir" carries a trailing separator, written as '\' by older installs.
fs::path FromRegistry(std::string text) {
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  return fs::path(text);
}

bool IsExecutable(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

std::string LowerExtension(const fs::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// Settings files, preference sets and common blocks: the user's own once
// seeded.
bool IsUsersSettingsFile(const fs::path& file) { return LowerExtension(file) == ".cfg"; }

// Files the programs only read: a newer install's copy always wins.
bool IsNeverEdited(const fs::path& file) {
  const std::string ext = LowerExtension(file);
  return ext == ".dfl" || ext == ".html" || ext == ".htm" || ext == ".pdf";
}

// What stands at a place in the folder, looked at without following a link.
struct Place {
  bool exists = false;
  struct stat st {};
  std::string failure;  // the place could not be looked at
};

Place LookAt(const fs::path& p) {
  Place place;
  if (::lstat(p.c_str(), &place.st) == 0) {
    place.exists = true;
  } else if (errno != ENOENT) {
    place.failure = "Cannot read " + p.string() + ": " + std::strerror(errno);
  }
  return place;
}

// Why the update keeps out of an existing place; empty when it may go on:
// only regular files and real folders are read, written or entered.
std::string WhatStandsThere(const struct stat& st, bool folderWanted) {
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISDIR(st.st_mode) != folderWanted) return folderWanted ? "a file" : "a folder";
  return {};
}

bool IsReadOnlyFile(const fs::path& file, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0;
}

// Reads a regular file whole, or fails with EFBIG when it holds more than
// `largest` bytes. A link, named pipe or anything else that is not a regular
// file is never opened for longer than it takes to see that (a pipe is
// opened without waiting for a writer).
bool ReadRegularFile(const fs::path& file, std::string& bytes, std::string* failure,
                     std::size_t largest = SIZE_MAX) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  int err = 0;
  if (fd < 0 || ::fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = EINVAL;
  else if (static_cast<std::uintmax_t>(st.st_size) > largest)
    err = EFBIG;
  bytes.clear();
  char buffer[65536];
  while (err == 0) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno != EINTR) err = errno;
    } else if (bytes.size() + static_cast<std::size_t>(n) > largest) {
      err = EFBIG;  // grew while being read
    } else {
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }
  if (fd >= 0) ::close(fd);
  if (err != 0 && failure)
    *failure = "Cannot read file " + file.string() + ": " + std::strerror(err);
  return err == 0;
}

// The owner, group and permissions of a file or folder the update puts in
// place. A file gets them before it takes its name, so that a kill at any
// moment leaves no file with fewer permissions than it should have.
struct Ownership {
  uid_t owner = static_cast<uid_t>(-1);
  gid_t group = static_cast<gid_t>(-1);
  mode_t mode = 0600;
};

// What replaces a file keeps that file's owner, group and permissions.
Ownership OwnershipOf(const struct stat& st) { return {st.st_uid, st.st_gid, st.st_mode & 07777}; }

// What the folder being updated gives its group (and read to others) is
// what every new file or folder in it gets, whatever the umask: in a group's
// shared folder every member can then read and save the settings. Taken from
// the folder itself, not from a folder inside it that another copy of the
// program may have made a moment ago and not yet given its permissions.
// Root's, in a folder of root's that group root or staff may write, as
// root's umask says (AsRootsUmaskSays).
Ownership NewFileIn(const struct stat& folder) {
  return {folder.st_uid, folder.st_gid,
          AsRootsUmaskSays(folder, static_cast<mode_t>(0600 | (folder.st_mode & 064)))};
}

Ownership NewFolderIn(const struct stat& folder) {
  return {folder.st_uid, folder.st_gid,
          AsRootsUmaskSays(folder, static_cast<mode_t>(0700 | (folder.st_mode & (S_ISGID | 075))))};
}

// What root makes belongs to the folder's owner and group, what it replaces
// to the replaced file's, so that a folder root keeps for a group (readable by
// it) stays readable. Another user gives the group where they may (a member
// of it may): a group's folder without the setgid bit would otherwise get
// files of the maker's own group, which the other members cannot read.
bool Give(int fd, const Ownership& ownership) {
  if (::geteuid() != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), ownership.group);
  else if (::fchown(fd, ownership.owner, ownership.group) != 0)
    return false;
  return ::fchmod(fd, ownership.mode) == 0;
}

// A new folder is made under a temporary name and takes its name only once
// it has its owner and permissions: another copy starting at the same time
// finds it at its name ready for use, or not at all.
bool MakeFolderIn(const fs::path& folder, const Ownership& ownership, std::string* failure) {
  const fs::path made = NextTemporaryName(folder);
  int err = 0;
  if (::mkdir(made.c_str(), 0700) != 0) {
    err = errno;
  } else {
    const int fd = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !Give(fd, ownership)) err = errno;
    if (fd >= 0) ::close(fd);
    if (err == 0 &&
        ::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0) {
      // A file system that cannot rename without replacing replaces at most
      // an empty folder, which another copy made the same way.
      err = (errno == EINVAL || errno == ENOSYS) && ::rename(made.c_str(), folder.c_str()) == 0
                ? 0
                : errno;
    }
    if (err != 0) ::rmdir(made.c_str());
  }
  // Made a moment ago by another copy of the program starting at the same
  // time, which gave it its owner and permissions before it took its name.
  struct stat st {};
  if (err == 0 || ((err == EEXIST || err == ENOTEMPTY) && ::lstat(folder.c_str(), &st) == 0 &&
                   S_ISDIR(st.st_mode)))
    return true;
  *failure = "Cannot create folder " + folder.string() + ": " + std::strerror(err);
  return false;
}

// Writes a shipped file (or the record) whole, with its owner and
// permissions given before it takes its name.
bool WriteShippedFile(const fs::path& file, const std::string& bytes, const Ownership& ownership,
                      std::string* failure) {
  AtomicFileWriter writer;
  if (!writer.Open(file, failure, true, LinkRule::ReplaceName)) return false;
  if (!Give(writer.Descriptor(), ownership)) {
    *failure = "Cannot set the permissions of " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  writer.Write(bytes);
  return writer.Commit(failure);
}

// The name the user database gives `uid`; empty where it gives none.
std::string LoginName(uid_t uid) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[1024];
  return ::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found ? found->pw_name
                                                                                : "";
}

}  // namespace

std::string UserName(uid_t uid) {
  const std::string name = LoginName(uid);
  return name.empty() ? "the user " + std::to_string(uid) : name;
}

namespace {

// A user as a command takes them: their name, or their number.
std::string UserWord(uid_t uid) {
  const std::string name = LoginName(uid);
  return name.empty() ? std::to_string(uid) : name;
}

// A group's name, or its number where it has none.
std::string GroupName(gid_t gid) {
  struct group entry {};
  struct group* found = nullptr;
  char buffer[4096];
  return ::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found
             ? found->gr_name
             : std::to_string(gid);
}

// A word of a command the user is advised to run, quoted for the shell where
// it needs it (a blank, a quote, '$', a leading '-', ...), so that the
// command copied whole acts on exactly that folder or file.
std::string ShellWord(const std::string& word) {
  constexpr const char* kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+:@%,=-";
  if (!word.empty() && word.front() != '-' && word.find_first_not_of(kPlain) == word.npos)
    return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What of a folder of root's others may write so as to change it: everyone's
// write, and its group's unless that group is root's or staff (which may
// write /usr/local on older systems, and whose members an administrator
// trusts). In a folder above (`above`) the sticky bit keeps them from renaming
// what is not theirs, so there their writing does not count. 0: none.
mode_t OthersWrite(const struct stat& folder, bool above) {
  if (above && (folder.st_mode & S_ISVTX)) return 0;
  mode_t write = folder.st_mode & S_IWOTH;
  if ((folder.st_mode & S_IWGRP) && !IsRootOrStaffGroup(folder.st_gid)) write |= S_IWGRP;
  return write;
}

// Root writes by path, so a folder that another user can change could have a
// folder of it swapped for a link between root's look and its write, and
// root's file would land wherever the link leads. Root therefore updates only
// folders that no one else can change.
bool OthersCanChange(const struct stat& folder) {
  return folder.st_uid != 0 || OthersWrite(folder, false) != 0;
}

// A path as given, absolute, without "." steps and without a trailing
// separator. A ".." step stays: after a link it leads out of the folder the
// link leads to, as the system walks it, not back to where the link lies.
fs::path AbsoluteFolder(const fs::path& folder) {
  std::error_code ec;
  const fs::path given = fs::absolute(folder, ec);
  fs::path at = given.root_path();
  for (const fs::path& step : given.relative_path())
    if (!step.empty() && step != ".") at /= step;
  return at;
}

// The most links the system follows on one path.
constexpr std::size_t kMostLinks = 40;

// A path walked step by step as the system walks it: each link followed where
// it stands, also one that leads nowhere yet (the rest is then taken as
// named), and a ".." taken from where the walk really is.
struct Walk {
  fs::path real;                // where the path really lies
  std::vector<fs::path> links;  // each link met, in the folder it really lies in
  bool loops = false;           // more links than the system follows
};

Walk WalkAsTheSystemDoes(const fs::path& given) {
  Walk walk;
  std::vector<fs::path> rest;  // the steps still to take, the next one last
  for (const fs::path& step : given.relative_path()) rest.insert(rest.begin(), step);
  fs::path at = given.root_path();
  while (!rest.empty()) {
    const fs::path step = rest.back();
    rest.pop_back();
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      at = at.parent_path();
      continue;
    }
    std::error_code ec;
    const fs::path target = fs::read_symlink(at / step, ec);
    if (ec) {
      at /= step;
      continue;
    }
    // A loop of links, or a chain that grows at each step, stops the
    // system: it stops the walk.
    if (walk.links.size() == kMostLinks) {
      walk.loops = true;
      break;
    }
    walk.links.push_back(at / step);
    if (target.is_absolute()) at = target.root_path();
    const fs::path relative = target.relative_path();
    const std::vector<fs::path> steps(relative.begin(), relative.end());
    rest.insert(rest.end(), steps.rbegin(), steps.rend());
  }
  walk.real = at;
  return walk;
}

// Something on the way to a folder that someone other than root can change.
struct Obstacle {
  fs::path folder;  // where it really lies
  std::string why;  // who can change it, as the refusal says it
  // For a folder of root's that only others' write keeps root out of: that
  // write (S_IWGRP where its group is neither root's nor staff, S_IWOTH), its
  // group, and whether it is sticky (it is then the folder itself).
  mode_t write = 0;
  gid_t group = 0;
  bool sticky = false;
};

// What keeps root out of `folder` (as WhyOthersCanChange says), as the system
// walks the path: where it really lies and each folder above (where it is not
// there yet, the nearest that is stands for it), and each link met on the
// way, which must be root's, and each folder above that. Every one of them
// (`all`), or the first. Asked for another `user`, what is theirs is as
// root's: only they and root can change it.
std::vector<Obstacle> ObstaclesTo(const fs::path& folder, bool all, uid_t user = 0) {
  const auto trusted = [user](uid_t uid) { return uid == 0 || uid == user; };
  const fs::path given = AbsoluteFolder(folder);
  const Walk walk = WalkAsTheSystemDoes(given);
  std::vector<Obstacle> found;
  const auto subject = [&](const fs::path& at, bool comma) {
    return at == given || at == walk.real
               ? std::string("it")
               : "the folder " + at.string() + ", which it lies in" + (comma ? "," : "");
  };
  if (walk.loops) {
    found.push_back(
        {given, subject(given, false) + " cannot be looked at: " + std::strerror(ELOOP)});
    return found;
  }
  // Each place once: the folders above are shared by every step.
  const auto add = [&](Obstacle obstacle) {
    if (std::none_of(found.begin(), found.end(),
                     [&](const Obstacle& o) { return o.folder == obstacle.folder; }))
      found.push_back(std::move(obstacle));
  };
  const auto owner = [&](const fs::path& at, uid_t uid) {
    add({at, subject(at, true) + " belongs to " + UserName(uid)});
  };
  // From `at` up: `above` once past the first folder that is there.
  const auto judge = [&](fs::path at, bool above) {
    for (;; at = at.parent_path()) {
      if (!all && !found.empty()) return;
      struct stat st {};
      if (::lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && !trusted(st.st_uid)) {
        owner(at, st.st_uid);
      } else if (::stat(at.c_str(), &st) == 0) {
        if (!trusted(st.st_uid)) {
          owner(at, st.st_uid);
        } else if (const mode_t write = OthersWrite(st, above); write != 0) {
          add({at,
               ((write & S_IWOTH) ? std::string("every user")
                                  : "the group " + GroupName(st.st_gid)) +
                   " can write " + subject(at, false),
               write, st.st_gid, (st.st_mode & S_ISVTX) != 0});
        }
        above = true;
      } else if (errno != ENOENT) {
        add({at, subject(at, true) + " cannot be looked at: " + std::strerror(errno)});
      }
      if (at == at.root_path()) return;
    }
  };
  judge(walk.real, false);
  // A link met on the way can be changed by its owner, and by whoever may
  // write the folder it lies in (but for what a sticky folder keeps theirs).
  // Where it leads is judged as the walk goes on.
  for (const fs::path& link : walk.links) {
    if (!all && !found.empty()) break;
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0 && !trusted(st.st_uid)) owner(link, st.st_uid);
    judge(link.parent_path(), true);
  }
  return found;
}

}  // namespace

std::string WhyOthersCanChange(const fs::path& folder) {
  const std::vector<Obstacle> found = ObstaclesTo(folder, false);
  return found.empty() ? std::string() : found.front().why;
}

bool OnlyThisUserAndRootCanChange(const fs::path& file, std::string* why) {
  const std::vector<Obstacle> found = ObstaclesTo(file, false, ::geteuid());
  if (why) *why = found.empty() ? std::string() : found.front().why;
  return found.empty();
}

namespace {

// FNV-1a: enough to tell whether a copy is still the file put there.
std::string ContentMark(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// The record: the version on the first line, then one line per shipped file,
// its content mark, a blank and its path inside the folder.
struct ShippedRecord {
  bool present = false;
  std::string version;
  std::map<std::string, std::string> marks;  // path -> content mark
};

// A version's numbers, separated by points ("1.0.10").
bool IsVersion(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i])) &&
        (text[i] != '.' || text[i + 1] == '.'))
      return false;
  return true;
}

// True when `version` is later than `than`, compared number by number
// (1.0.10 is later than 1.0.9; 1.0 and 1.0.0 are one version). No version
// (a folder seeded by a build without one) is earlier than any.
bool IsLaterVersion(std::string_view version, std::string_view than) {
  if (!IsVersion(version)) return false;
  if (!IsVersion(than)) return true;
  // The next number of a version, without leading zeros; "" when none is left.
  const auto next = [](std::string_view& text) {
    const std::size_t point = std::min(text.find('.'), text.size());
    std::string_view number = text.substr(0, point);
    text.remove_prefix(std::min(point + 1, text.size()));
    while (!number.empty() && number.front() == '0') number.remove_prefix(1);
    return number;
  };
  while (!version.empty() || !than.empty()) {
    const std::string_view a = next(version), b = next(than);
    if (a.size() != b.size()) return a.size() > b.size();
    if (a != b) return a > b;
  }
  return false;
}

// The record as written by RecordText, every line whole: the record is
// written whole or not at all, so anything else is damaged.
bool ParseShippedRecord(std::string_view bytes, ShippedRecord& record) {
  if (bytes.empty() || bytes.back() != '\n') return false;
  const std::size_t end = bytes.find('\n');
  record.version = std::string(bytes.substr(0, end));
  if (!record.version.empty() && !IsVersion(record.version)) return false;
  for (std::size_t at = end + 1; at < bytes.size();) {
    const std::size_t lineEnd = bytes.find('\n', at);
    const std::string_view line = bytes.substr(at, lineEnd - at);
    at = lineEnd + 1;
    constexpr std::size_t kMarkLength = 16;
    if (line.size() < kMarkLength + 2 || line[kMarkLength] != ' ' ||
        line.find_first_not_of("0123456789abcdef") < kMarkLength)
      return false;
    record.marks[std::string(line.substr(kMarkLength + 1))] =
        std::string(line.substr(0, kMarkLength));
  }
  record.present = true;
  return true;
}

// One line for each shipped file: a record larger than this is none, and is
// not read into memory.
constexpr std::size_t kLargestRecord = std::size_t{1} << 20;

// Reads the folder's record: true when it was read or is absent. A record
// that cannot be read is not taken for an absent one, which would let the
// update claim a version whose files it left old: false, and why.
bool ReadShippedRecord(const fs::path& folder, ShippedRecord& record, std::string* failure) {
  const fs::path file = folder / ShippedRecordName;
  const Place place = LookAt(file);
  if (!place.failure.empty()) {
    *failure = place.failure;
    return false;
  }
  if (!place.exists) return true;
  if (const std::string what = WhatStandsThere(place.st, false); !what.empty()) {
    *failure = "Cannot read file " + file.string() + ": it is " + what;
    return false;
  }
  std::string bytes;
  if (!ReadRegularFile(file, bytes, failure, kLargestRecord)) return false;
  if (!ParseShippedRecord(bytes, record)) {
    *failure = "Cannot read file " + file.string() + ": it is damaged";
    return false;
  }
  return true;
}

// The files a build folder names as shipped (ShippedListName) and the folders
// they lie in, by their paths inside it: true when it names none (no list)
// or they were read; a list that cannot be read says why.
struct ShippedList {
  bool present = false;
  std::set<std::string> files, folders;
};
// A line of the list names a file inside the build folder: never an
// absolute path, one that climbs out with "..", one that names nothing, nor
// one that ends in a carriage return (a list written with CR LF, whose names
// hold no file).
bool IsShippedListLine(const std::string& line) {
  const fs::path path(line);
  if (line.empty() || line.back() == '\r' || path.has_root_path()) return false;
  bool names = false;
  for (const fs::path& step : path) {
    if (step == "..") return false;
    names = names || (!step.empty() && step != ".");
  }
  return names;
}

bool ReadShippedList(const fs::path& defaults, ShippedList& list, std::string* failure) {
  const fs::path file = defaults / ShippedListName;
  if (!LookAt(file).exists) return true;
  std::string bytes;
  if (!ReadRegularFile(file, bytes, failure, kLargestRecord)) return false;
  list.present = true;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    const std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (!IsShippedListLine(line)) continue;
    const fs::path path = fs::path(line).lexically_normal();
    list.files.insert(path.generic_string());
    for (fs::path folder = path.parent_path(); !folder.empty() && folder != folder.parent_path();
         folder = folder.parent_path())
      list.folders.insert(folder.generic_string());
  }
  // A list that names no file would seed nothing and say nothing.
  if (list.files.empty()) {
    *failure = "Cannot read file " + file.string() + ": it is damaged";
    return false;
  }
  return true;
}

std::string RecordText(const ShippedRecord& record) {
  std::string text = record.version + "\n";
  for (const auto& [path, mark] : record.marks) text += mark + " " + path + "\n";
  return text;
}

// Another user's file that this user may not read (`access` R_OK) or write
// (W_OK).
bool IsShutToThisUser(const fs::path& file, int access = R_OK) {
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid != ::geteuid() &&
         ::access(file.c_str(), access) != 0 && errno == EACCES;
}

// Whom `shutFile` in `folder` belongs to and what mends it: its owner gives
// it, and every other file and folder of theirs there an earlier version made
// in their own group or shut to the group, to the folder's group with the
// group's read and write (folders also its search); else root does. No one
// else can give another's file a group, the folder's owner neither. One
// command for both, so that one round mends all whichever the first file
// shows. find -H enters a folder named through a link, and chmod, which
// follows a link, is given none. Empty where no group shares the folder.
std::string ShutFileMend(const fs::path& folder, const fs::path& shutFile) {
  struct stat file {};
  struct stat in {};
  if (shutFile.empty() || ::lstat(shutFile.c_str(), &file) != 0 ||
      ::stat(folder.c_str(), &in) != 0 || !(in.st_mode & S_IWGRP))
    return {};
  const std::string owner = UserName(file.st_uid), group = GroupName(in.st_gid);
  std::string mend = "the file belongs to " + owner;
  if (file.st_gid != in.st_gid)
    mend += " and to the group " + GroupName(file.st_gid) + ", not to the folder's group " + group;
  else
    mend += ", who has not given the group " + group + " its read and write";
  return mend + ": " + owner + (file.st_uid == 0 ? "" : " or root") +
         " can give it and every other file and folder of theirs in that folder and below it, "
         "their private ones too, to that group with the group's read and write (find -H " +
         ShellWord(folder.string()) + " -user " + ShellWord(UserWord(file.st_uid)) +
         " ! -type l -exec chgrp -h " + ShellWord(group) + " {} + -exec chmod g+rwX {} +).";
}

}  // namespace

std::string SharedFileMend(const fs::path& file, SharedFileUse use) {
  std::error_code ec;
  const fs::path named = fs::absolute(file, ec);
  return !ec && IsShutToThisUser(named, use == SharedFileUse::Read ? R_OK : W_OK)
             ? ShutFileMend(named.parent_path(), named)
             : "";
}

bool FolderIsWritable(const fs::path& folder) {
  if (!IsFolder(folder)) return false;
  for (int attempt = 0; attempt < 10; ++attempt) {
    const fs::path probe =
        folder / (".write-probe-" + std::to_string(::getpid()) + "-" + std::to_string(attempt));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

FolderUpdate UpdateProgramFolder(const fs::path& target, const fs::path& defaults,
                                 const std::string& version) {
  FolderUpdate update;
  ShippedRecord old;
  if (!IsFolder(defaults)) return update;
  if (!ReadShippedRecord(target, old, &update.failure)) {
    if (const fs::path record = target / ShippedRecordName; IsShutToThisUser(record))
      update.shutFile = record;
    else if (LookAt(record).exists)
      update.unreadableRecord = record;
    return update;
  }
  if (old.present && !IsLaterVersion(version, old.version)) return update;
  ShippedList list;
  if (!ReadShippedList(defaults, list, &update.failure)) return update;
  const bool root = ::geteuid() == 0;
  const bool refresh = !version.empty();
  // A folder that cannot be looked at gives nothing to its group; the first
  // write into it says why.
  struct stat folderStat {};
  (void)::stat(target.c_str(), &folderStat);
  const Ownership newFile = NewFileIn(folderStat), newFolder = NewFolderIn(folderStat);

  ShippedRecord now{true, version, {}};
  std::error_code ec;
  fs::recursive_directory_iterator it(defaults, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path relativePath = fs::relative(it->path(), defaults, ec);
    if (ec) break;
    const std::string relative = relativePath.generic_string();
    const fs::path destination = target / relativePath;
    std::error_code ignored;
    const bool folder = it->is_directory(ignored);
    if (folder && fs::equivalent(it->path(), target, ignored)) {  // set up among the shipped files
      it.disable_recursion_pending();
      continue;
    }
    if (!folder && (!it->is_regular_file(ignored) || IsExecutable(it->path()) ||
                    relative == InstalledMarkName || relative == ShippedRecordName))
      continue;
    // What a run of the programs left in a build folder is not shipped.
    if (list.present && !(folder ? list.folders : list.files).contains(relative)) {
      if (folder) it.disable_recursion_pending();
      continue;
    }

    const Place place = LookAt(destination);
    if (!place.failure.empty()) {
      update.failure = place.failure;
      return update;
    }
    if (place.exists) {
      std::string what = WhatStandsThere(place.st, folder);
      if (what.empty() && folder && root && OthersCanChange(place.st))
        what = "a folder that other users can change";
      if (!what.empty()) {
        update.passedOver.push_back({relative, what});
        if (folder) it.disable_recursion_pending();
        continue;
      }
    }
    // What a copy killed on the way left beside it: a folder it made under a
    // temporary name stays hidden for good once another copy made the folder.
    RemoveStaleTemporaries(destination);
    if (folder) {
      if (!place.exists && !MakeFolderIn(destination, newFolder, &update.failure)) return update;
      continue;
    }

    std::string shipped, copy;
    if (!ReadRegularFile(it->path(), shipped, &update.failure)) return update;
    if (!place.exists) {
      if (!WriteShippedFile(destination, shipped, newFile, &update.failure)) return update;
    } else {
      if (!refresh || IsUsersSettingsFile(relativePath)) continue;
      if (!ReadRegularFile(destination, copy, &update.failure)) {
        if (IsShutToThisUser(destination)) update.shutFile = destination;
        return update;
      }
      if (copy != shipped) {
        const auto was = old.marks.find(relative);
        const bool untouched = was != old.marks.end() && was->second == ContentMark(copy);
        if (!IsNeverEdited(relativePath) && !untouched) continue;  // the user's version of it
        if (IsReadOnlyFile(destination, place.st)) {
          update.passedOver.push_back({relative, "read-only"});
          continue;
        }
        if (!WriteShippedFile(destination, shipped, OwnershipOf(place.st), &update.failure))
          return update;
      }
    }
    now.marks[relative] = ContentMark(shipped);
  }
  if (ec) {
    update.failure = "Cannot read folder " + defaults.string() + ": " + ec.message();
    return update;
  }
  const fs::path record = target / ShippedRecordName;
  const Place was = LookAt(record);
  WriteShippedFile(record, RecordText(now),
                   was.exists && S_ISREG(was.st.st_mode) ? OwnershipOf(was.st) : newFile,
                   &update.failure);
  return update;
}

std::string FolderUpdateStoppedMessage(const fs::path& folder, const std::string& version,
                                       const std::string& failure, const fs::path& unreadableRecord,
                                       const fs::path& shutFile) {
  std::string text = "Updating the folder " + folder.string() + " to the installed version " +
                     version + " stopped at a file:\r\n" + failure +
                     "\r\nYour own files in the folder are untouched; ";
  // Removing it would not help: the next file of theirs stops the update
  // again. Their owner mends them all at once.
  if (const std::string mend = ShutFileMend(folder, shutFile); !mend.empty())
    return text + mend + " The next start of the program then brings the folder up to date.";
  // Every start would stop at the same record: without it, the update goes
  // on as in a folder seeded before versions were recorded.
  if (!unreadableRecord.empty())
    return text + "remove " + unreadableRecord.string() +
           " and the next start of the program brings the folder up to date, keeping your "
           "settings, preference sets and every example that differs from the shipped one.";
  return text + "the next start of the program tries again.";
}

std::string PassedOverMessage(const fs::path& folder, const std::string& version,
                              const std::vector<PassedOver>& passedOver) {
  std::string text = "Updating the folder " + folder.string() + " to the installed version " +
                     version +
                     " left out these shipped files, because something that is not a writable "
                     "file of your own stands in their place (it was neither read nor changed):";
  for (const auto& p : passedOver) text += "\r\n" + p.path + ": " + p.what;
  return text;
}

namespace {

// Whether the executable's folder is a portable install's, which the program
// works in. Root, which can write nearly any folder, puts no probe into one
// that another user can change: it may not work there anyway.
bool IsPortableFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::exists(folder / InstalledMarkName, ec)) return false;
  if (::geteuid() == 0 && !WhyOthersCanChange(folder).empty())
    return ::access(folder.c_str(), W_OK) == 0;
  return FolderIsWritable(folder);
}

// The folder ChooseProgramFolder takes, not made yet.
ProgramFolderChoice PickProgramFolder(const ProgramFolderInputs& inputs) {
  using Source = ProgramFolderChoice::Source;
  if (!inputs.registryProgramDir.empty()) {
    const fs::path folder = FromRegistry(inputs.registryProgramDir);
    if (WhyProgramDirServesNot(folder).empty()) return {folder, Source::Registry, "", ""};
  }
  if (IsPortableFolder(inputs.executableFolder))
    return {inputs.executableFolder, Source::Portable, "", ""};
  return {inputs.perUserFolder, Source::PerUser, "", ""};
}

// The folder itself when it is there, else the nearest folder above it that
// is, in which it would be made. A link counts as there, also one that leads
// nowhere yet: the folder would be made where it leads.
fs::path NearestThere(fs::path at) {
  std::error_code ec;
  while (at != at.root_path() && !fs::exists(fs::symlink_status(at, ec))) at = at.parent_path();
  return at;
}

// The home the user database names for `uid`; empty where it names none.
std::string HomeOf(uid_t uid) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[1024];
  return ::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir
             ? found->pw_dir
             : "";
}

// Whether HOME is the home of the user the program runs as (or unset).
bool InOwnHome() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return true;
  const std::string own = HomeOf(::geteuid());
  std::error_code ec;
  return !own.empty() && fs::equivalent(home, own, ec);
}

// Whether `folder` (where it really lies) is root's home, as the user
// database names it, or lies in it: there no one else has a claim, so a
// write for others may be taken away. Never where that home is "/".
bool InRootsHome(const fs::path& folder) {
  const std::string home = HomeOf(0);
  if (home.empty() || AbsoluteFolder(home) == "/") return false;
  const fs::path relative =
      folder.lexically_relative(WalkAsTheSystemDoes(AbsoluteFolder(home)).real);
  return !relative.empty() && *relative.begin() != "..";
}

// The folder to be made straight in `sticky` on the way to `named`, as the
// system walks it; empty where the way does not pass through `sticky`.
fs::path MadeStraightIn(const fs::path& sticky, const fs::path& named) {
  const fs::path relative = WalkAsTheSystemDoes(named).real.lexically_relative(sticky);
  if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".") return {};
  return sticky / *relative.begin();
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

}  // namespace

std::string WhyProgramDirServesNot(const fs::path& folder) {
  struct stat st {};
  int err = ::stat(folder.c_str(), &st) == 0 ? 0 : errno;
  if (err == ENOENT || err == ENOTDIR) return "is not there";
  if (err == 0 && !S_ISDIR(st.st_mode)) return "is not a folder";
  // Another user's private folder: every file in it would be refused. One
  // that can be read but not written still serves, as a read-only folder.
  if (err == 0 && ::faccessat(AT_FDCWD, folder.c_str(), R_OK | X_OK, AT_EACCESS) != 0) err = errno;
  return err == 0 ? std::string() : std::string("cannot be opened: ") + std::strerror(err);
}

ProgramFolderChoice ChooseProgramFolder(const ProgramFolderInputs& inputs) {
  ProgramFolderChoice choice = PickProgramFolder(inputs);
  if (choice.source != ProgramFolderChoice::Source::PerUser) return choice;
  std::error_code ec;
  fs::create_directories(choice.folder, ec);
  if (ec) choice.error = "Cannot create folder " + choice.folder.string() + ": " + ec.message();
  return choice;
}

std::string ProgramDirAbsentMessage(const std::string& programDir, const fs::path& registryFile,
                                    const fs::path& worksIn) {
  if (programDir.empty()) return {};
  const fs::path named = FromRegistry(programDir);
  const std::string why = WhyProgramDirServesNot(named);
  if (why.empty()) return {};
  return "The folder " + named.string() + " that \"ProgramDir\" names in " + registryFile.string() +
         " " + why + ".\r\nThe program works in " + worksIn.string() + " instead.";
}

mode_t LockFileModeFor(const std::filesystem::path& folder) {
  struct stat st {};
  mode_t mode = S_IRUSR | S_IWUSR;
  if (::stat(folder.c_str(), &st) != 0) return mode;
  if (st.st_mode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
  if (st.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
  return AsRootsUmaskSays(st, mode);
}

void MaskOthersWriteForRoot() {
  if (::geteuid() == 0) ::umask(::umask(0) | S_IWOTH);
}

void FailWritesPastFileSizeLimit() { ::signal(SIGXFSZ, SIG_IGN); }

std::string RootStartRefusal(const ProgramFolderInputs& inputs, const fs::path& registryFile,
                             const fs::path& workFolder) {
  if (::geteuid() != 0) return {};
  const ProgramFolderChoice choice = PickProgramFolder(inputs);
  const std::pair<const char*, fs::path> places[] = {
      {"the program folder", choice.folder},
      {"the registry's folder", registryFile.parent_path()},
      {"the work folder", workFolder == choice.folder ? fs::path() : workFolder}};
  std::string refused;
  // What mends it, without taking anything from another user: root's own
  // folders in its home lose every user's write (`chmods`, every one of them
  // on the way, so that one round is enough); a folder to be made straight in
  // a sticky folder (/tmp) is made by root first (`mkdirs`); a group's folder
  // is worked in by its members (`groups`), one that every user may write by
  // any user who works there (`open`); any other by whoever owns it or works
  // in it (`others`).
  std::vector<std::string> chmods, mkdirs, groups;
  mode_t chmodWrite = 0;  // what the chmod takes: S_IWGRP, S_IWOTH or both
  bool others = false, open = false;
  // Root's own home mends it only where the refused folders come from the
  // home: not where root was started from a user's portable install.
  bool ownHomeMends = !InOwnHome();
  const auto once = [](std::vector<std::string>& list, const std::string& item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
  };
  for (const auto& [what, folder] : places) {
    if (folder.empty()) continue;
    const fs::path named = AbsoluteFolder(folder), there = NearestThere(named);
    const std::vector<Obstacle> found = ObstaclesTo(there, true);
    if (found.empty()) continue;
    refused += std::string("\r\n") + what + " " + named.string();
    if (there != named) refused += ", to be made in " + there.string();
    refused += ": " + found.front().why;
    if (folder == choice.folder && choice.source == ProgramFolderChoice::Source::Portable)
      ownHomeMends = false;
    for (const Obstacle& o : found) {
      const fs::path first = o.sticky && there != named ? MadeStraightIn(o.folder, named) : "";
      if (o.write != 0 && !o.sticky && InRootsHome(o.folder)) {
        // No other user works in root's home: not a group's members either.
        once(chmods, o.folder.string());
        chmodWrite |= o.write;
      } else if (!first.empty()) {
        once(mkdirs, first.string());
      } else if (o.write == S_IWGRP && !o.sticky) {
        once(groups, GroupName(o.group));
      } else if (o.write != 0) {
        open = true;
      } else {
        others = true;
      }
    }
  }
  if (refused.empty()) return {};
  std::string advice = "\r\nNothing has been made or changed.";
  const std::string orOwnHome =
      ownHomeMends ? ", or as root with root's own home (sudo without -E)" : "";
  if (others)
    advice +=
        " Start the program as the user who owns these folders or works in them" + orOwnHome + ".";
  else if (open)
    advice += " Start the program as a user who works in these folders" + orOwnHome +
              ", or name another folder.";
  else if (!groups.empty())
    advice += " Start the program as a member of the group" +
              std::string(groups.size() > 1 ? "s " : " ") + Listed(groups) + orOwnHome + ".";
  for (const std::string& first : mkdirs)
    advice += " Make " + first + " first as root (mkdir -m 755 " + ShellWord(first) +
              "), or name another folder.";
  if (!chmods.empty()) {
    const bool group = chmodWrite & S_IWGRP, everyone = chmodWrite & S_IWOTH;
    std::string command = std::string("chmod ") + (group ? "g" : "") + (everyone ? "o" : "") + "-w";
    for (const std::string& folder : chmods) command += " " + ShellWord(folder);
    advice += std::string(" Root's own folders in its home need ") +
              (group && everyone ? "their group's and every user's"
               : group           ? "their group's"
                                 : "every user's") +
              " write removed for root to work there (" + command + ").";
  }
  return "A program run as root works only in folders that no other user can change, so that no "
         "link can lead its files elsewhere and none of them is left as root's where another user "
         "works. Another user can change these:" +
         refused + advice;
}

void BringProgramFolderUpToDate(ProgramFolderChoice& choice, const ProgramFolderInputs& inputs) {
  std::error_code ec;
  if (choice.source == ProgramFolderChoice::Source::Portable ||
      fs::equivalent(choice.folder, inputs.defaultsFolder, ec))
    return;  // the shipped files are the folder's own
  const FolderUpdate update =
      UpdateProgramFolder(choice.folder, inputs.defaultsFolder, inputs.productVersion);
  if (!update.failure.empty())
    choice.error = FolderUpdateStoppedMessage(choice.folder, inputs.productVersion, update.failure,
                                              update.unreadableRecord, update.shutFile);
  if (!update.passedOver.empty())
    choice.notice = PassedOverMessage(choice.folder, inputs.productVersion, update.passedOver);
}

fs::path TemporaryFilesFolder(const fs::path& programFolder, const fs::path& runtimeFolder) {
  if (FolderIsWritable(programFolder)) return programFolder;
  std::error_code ec;
  fs::create_directories(runtimeFolder, ec);
  return runtimeFolder;
}

std::optional<std::time_t> FileModificationTime(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return st.st_mtime;
}

}  // namespace platform
