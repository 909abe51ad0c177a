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
#include <fstream>
#include <iterator>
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

bool ReadWhole(const fs::path& file, std::string& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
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
  std::string version;
  std::map<std::string, std::string> marks;  // path -> content mark
};

ShippedRecord ReadShippedRecord(const fs::path& folder) {
  ShippedRecord record;
  std::ifstream in(folder / ShippedRecordName, std::ios::binary);
  std::string line;
  if (!std::getline(in, record.version)) return {};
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

bool SeedFolder(const fs::path& target, const fs::path& defaults, std::string* error) {
  std::error_code ec;
  if (!IsFolder(defaults)) return true;
  fs::recursive_directory_iterator it(defaults, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path relative = fs::relative(it->path(), defaults, ec);
    if (ec) break;
    const fs::path destination = target / relative;
    if (it->is_directory(ec)) {
      fs::create_directories(destination, ec);
    } else if (it->is_regular_file(ec) && !IsExecutable(it->path()) &&
               relative != InstalledMarkName && !fs::exists(destination, ec)) {
      fs::copy_file(it->path(), destination, fs::copy_options::skip_existing, ec);
    }
    if (ec) {
      if (error)
        *error = "Cannot copy " + it->path().string() + " to " + destination.string() + ": " +
                 ec.message();
      return false;
    }
  }
  if (ec) {
    if (error) *error = "Cannot read folder " + defaults.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool UpdatePerUserFolder(const fs::path& target, const fs::path& defaults,
                         const std::string& version, std::string* error) {
  const ShippedRecord old = ReadShippedRecord(target);
  if (!SeedFolder(target, defaults, error)) return false;
  if (version.empty() || old.version == version || !IsFolder(defaults)) return true;

  ShippedRecord now{version, {}};
  std::error_code ec;
  fs::recursive_directory_iterator it(defaults, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || IsExecutable(it->path()) || IsUsersSettingsFile(it->path()))
      continue;
    const std::string relative = fs::relative(it->path(), defaults, ec).generic_string();
    if (ec) break;
    std::string shipped, copy;
    if (!ReadWhole(it->path(), shipped)) {
      if (error) *error = "Cannot read " + it->path().string();
      return false;
    }
    const fs::path destination = target / relative;
    const bool haveCopy = ReadWhole(destination, copy);
    const std::string shippedMark = ContentMark(shipped);
    if (haveCopy && copy != shipped) {
      const auto was = old.marks.find(relative);
      const bool untouched = was != old.marks.end() && was->second == ContentMark(copy);
      if (!IsNeverEdited(relative) && !untouched) continue;  // the user's version of it
      if (!WriteOwnFileAtomically(destination, shipped, error)) return false;
    } else if (!haveCopy) {
      continue;  // not seeded (a folder in its place, say): nothing to record
    }
    now.marks[relative] = shippedMark;
  }
  if (ec) {
    if (error) *error = "Cannot read folder " + defaults.string() + ": " + ec.message();
    return false;
  }
  return WriteOwnFileAtomically(target / ShippedRecordName, RecordText(now), error);
}

ProgramFolderChoice ChooseProgramFolder(const ProgramFolderInputs& inputs) {
  using Source = ProgramFolderChoice::Source;
  ProgramFolderChoice choice;
  if (!inputs.registryProgramDir.empty()) {
    const fs::path folder = FromRegistry(inputs.registryProgramDir);
    if (IsFolder(folder)) return {folder, Source::Registry, ""};
  }
  std::error_code ec;
  if (!fs::exists(inputs.executableFolder / InstalledMarkName, ec) &&
      FolderIsWritable(inputs.executableFolder))
    return {inputs.executableFolder, Source::Portable, ""};

  choice.folder = inputs.perUserFolder;
  choice.source = Source::PerUser;
  fs::create_directories(inputs.perUserFolder, ec);
  if (ec) {
    choice.error = "Cannot create folder " + inputs.perUserFolder.string() + ": " + ec.message();
    return choice;
  }
  UpdatePerUserFolder(inputs.perUserFolder, inputs.defaultsFolder, inputs.productVersion,
                      &choice.error);
  return choice;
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
