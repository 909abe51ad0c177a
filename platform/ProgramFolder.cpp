#include "platform/ProgramFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "platform/AtomicFile.h"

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

// Root passes every permission check, so a file another user put into its
// folder would be read and replaced on that user's behalf.
bool OthersFileForRoot(const struct stat& st) { return ::geteuid() == 0 && st.st_uid != 0; }

// Why the update keeps out of an existing place; empty when it may go on:
// only regular files and real folders are read, written or entered.
std::string WhatStandsThere(const struct stat& st, bool folderWanted) {
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISDIR(st.st_mode) != folderWanted) return folderWanted ? "a file" : "a folder";
  if (OthersFileForRoot(st)) return folderWanted ? "another user's folder" : "another user's file";
  return {};
}

bool IsReadOnlyFile(const fs::path& file, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0;
}

// Reads a regular file whole. A link, named pipe or anything else that is
// not a regular file is never opened for longer than it takes to see that
// (a pipe is opened without waiting for a writer).
bool ReadRegularFile(const fs::path& file, std::string& bytes, std::string* failure) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = fd < 0 ? errno : EINVAL;
    if (fd >= 0) ::close(fd);
    if (failure) *failure = "Cannot read file " + file.string() + ": " + std::strerror(err);
    return false;
  }
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (failure) *failure = "Cannot read file " + file.string() + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

// What the folder `folder` gives its group (and read to others) is what a
// new file or folder in it gets, whatever the umask: in a group's shared
// folder every member can then read and save the settings.
mode_t NewFileMode(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return 0600;
  return 0600 | (st.st_mode & 060) | (st.st_mode & 004);
}

mode_t NewFolderMode(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return 0700;
  return 0700 | (st.st_mode & (S_ISGID | 070)) | (st.st_mode & 005);
}

bool MakeFolderIn(const fs::path& folder, std::string* failure) {
  if (::mkdir(folder.c_str(), 0700) != 0 ||
      ::chmod(folder.c_str(), NewFolderMode(folder.parent_path())) != 0) {
    *failure = "Cannot create folder " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool WriteNewFile(const fs::path& file, const std::string& bytes, std::string* failure) {
  if (!WriteOwnFileAtomically(file, bytes, failure)) return false;
  if (::fchmodat(AT_FDCWD, file.c_str(), NewFileMode(file.parent_path()), 0) != 0) {
    *failure = "Cannot set the permissions of " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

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

ShippedRecord ReadShippedRecord(const fs::path& folder) {
  ShippedRecord record;
  std::string bytes;
  const Place place = LookAt(folder / ShippedRecordName);
  if (!place.exists || !WhatStandsThere(place.st, false).empty() ||
      !ReadRegularFile(folder / ShippedRecordName, bytes, nullptr))
    return record;
  std::istringstream in(bytes);
  std::string line;
  if (!std::getline(in, record.version)) return record;
  record.present = true;
  while (std::getline(in, line)) {
    const auto blank = line.find(' ');
    if (blank != std::string::npos) record.marks[line.substr(blank + 1)] = line.substr(0, blank);
  }
  return record;
}

std::string RecordText(const ShippedRecord& record) {
  std::string text = record.version + "\n";
  for (const auto& [path, mark] : record.marks) text += mark + " " + path + "\n";
  return text;
}

}  // namespace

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
  const ShippedRecord old = ReadShippedRecord(target);
  if ((old.present && old.version == version) || !IsFolder(defaults)) return update;
  const bool refresh = !version.empty();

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

    const Place place = LookAt(destination);
    if (!place.failure.empty()) {
      update.failure = place.failure;
      return update;
    }
    if (place.exists) {
      if (const std::string what = WhatStandsThere(place.st, folder); !what.empty()) {
        update.passedOver.push_back({relative, what});
        if (folder) it.disable_recursion_pending();
        continue;
      }
    }
    if (folder) {
      if (!place.exists && !MakeFolderIn(destination, &update.failure)) return update;
      continue;
    }

    std::string shipped, copy;
    if (!ReadRegularFile(it->path(), shipped, &update.failure)) return update;
    if (!place.exists) {
      if (!WriteNewFile(destination, shipped, &update.failure)) return update;
    } else {
      if (!refresh || IsUsersSettingsFile(relativePath)) continue;
      if (!ReadRegularFile(destination, copy, &update.failure)) return update;
      if (copy != shipped) {
        const auto was = old.marks.find(relative);
        const bool untouched = was != old.marks.end() && was->second == ContentMark(copy);
        if (!IsNeverEdited(relativePath) && !untouched) continue;  // the user's version of it
        if (IsReadOnlyFile(destination, place.st)) {
          update.passedOver.push_back({relative, "read-only"});
          continue;
        }
        if (!WriteOwnFileAtomically(destination, shipped, &update.failure)) return update;
      }
    }
    now.marks[relative] = ContentMark(shipped);
  }
  if (ec) {
    update.failure = "Cannot read folder " + defaults.string() + ": " + ec.message();
    return update;
  }
  const fs::path record = target / ShippedRecordName;
  const bool newRecord = !LookAt(record).exists;
  std::string failure;
  if (newRecord ? !WriteNewFile(record, RecordText(now), &failure)
                : !WriteOwnFileAtomically(record, RecordText(now), &failure))
    update.failure = failure;
  return update;
}

std::string FolderUpdateStoppedMessage(const fs::path& folder, const std::string& version,
                                       const std::string& failure) {
  return "Updating the folder " + folder.string() + " to the installed version " + version +
         " stopped at a file:\r\n" + failure +
         "\r\nYour own files in the folder are untouched; the next start of the program tries "
         "again.";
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

ProgramFolderChoice ChooseProgramFolder(const ProgramFolderInputs& inputs) {
  using Source = ProgramFolderChoice::Source;
  ProgramFolderChoice choice;
  if (!inputs.registryProgramDir.empty()) {
    const fs::path folder = FromRegistry(inputs.registryProgramDir);
    if (IsFolder(folder)) {
      choice.folder = folder;
      choice.source = Source::Registry;
      return choice;
    }
  }
  std::error_code ec;
  if (!fs::exists(inputs.executableFolder / InstalledMarkName, ec) &&
      FolderIsWritable(inputs.executableFolder))
    return {inputs.executableFolder, Source::Portable, "", ""};

  choice.folder = inputs.perUserFolder;
  choice.source = Source::PerUser;
  fs::create_directories(inputs.perUserFolder, ec);
  if (ec) {
    choice.error = "Cannot create folder " + inputs.perUserFolder.string() + ": " + ec.message();
    return choice;
  }
  return choice;
}

void BringProgramFolderUpToDate(ProgramFolderChoice& choice, const ProgramFolderInputs& inputs) {
  std::error_code ec;
  if (choice.source == ProgramFolderChoice::Source::Portable ||
      fs::equivalent(choice.folder, inputs.defaultsFolder, ec))
    return;  // the shipped files are the folder's own
  const FolderUpdate update =
      UpdateProgramFolder(choice.folder, inputs.defaultsFolder, inputs.productVersion);
  if (!update.failure.empty())
    choice.error = FolderUpdateStoppedMessage(choice.folder, inputs.productVersion, update.failure);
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
