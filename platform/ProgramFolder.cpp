#include "platform/ProgramFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
               !fs::exists(destination, ec)) {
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

ProgramFolderChoice ChooseProgramFolder(const ProgramFolderInputs& inputs) {
  using Source = ProgramFolderChoice::Source;
  ProgramFolderChoice choice;
  if (!inputs.registryProgramDir.empty()) {
    const fs::path folder = FromRegistry(inputs.registryProgramDir);
    if (IsFolder(folder)) return {folder, Source::Registry, ""};
  }
  if (FolderIsWritable(inputs.executableFolder))
    return {inputs.executableFolder, Source::Portable, ""};

  choice.folder = inputs.perUserFolder;
  choice.source = Source::PerUser;
  std::error_code ec;
  fs::create_directories(inputs.perUserFolder, ec);
  if (ec) {
    choice.error = "Cannot create folder " + inputs.perUserFolder.string() + ": " + ec.message();
    return choice;
  }
  SeedFolder(inputs.perUserFolder, inputs.defaultsFolder, &choice.error);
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
