#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {
namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string Describe(int err) { return std::strerror(err); }

// Creates a new, unique temporary beside `target`. open() with O_EXCL and mode
// 0666 lets the user's umask decide the permissions, as for any new file; an
// existing target passes its own permissions on.
int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path folder = target.parent_path();
  struct stat targetStat {};
  const bool targetExists = ::stat(target.c_str(), &targetStat) == 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = ".";
    name += target.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(counter++);
    name += ".tmp";
    temporary = folder.empty() ? std::filesystem::path(name) : folder / name;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (targetExists) ::fchmod(fd, targetStat.st_mode & 07777);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view content,
                         std::string* error) {
  AtomicFileWriter writer;
  if (!writer.Open(target, error)) return false;
  writer.Write(content);
  return writer.Commit(error);
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Open(const std::filesystem::path& target, std::string* error) {
  Discard();
  target_ = target;
  writeErrno_ = 0;
  std::error_code ec;
  if (std::filesystem::is_directory(target, ec)) {
    SetError(error, "Cannot create file " + target.string() + ": it is a folder");
    return false;
  }
  const int fd = CreateTemporary(target, temporary_);
  if (fd < 0) {
    SetError(error, "Cannot create file " + target.string() + ": " + Describe(errno));
    temporary_.clear();
    return false;
  }
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    const int err = errno;
    ::close(fd);
    std::filesystem::remove(temporary_, ec);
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
  return true;
}

bool AtomicFileWriter::Commit(std::string* error) {
  if (!file_) {
    SetError(error, "Cannot write file " + target_.string() + ": it is not open");
    return false;
  }
  if (std::fflush(file_) != 0 && writeErrno_ == 0) writeErrno_ = errno != 0 ? errno : EIO;
  if (std::fclose(file_) != 0 && writeErrno_ == 0) writeErrno_ = errno != 0 ? errno : EIO;
  file_ = nullptr;
  std::error_code ec;
  if (writeErrno_ != 0) {
    std::filesystem::remove(temporary_, ec);
    SetError(error, "Cannot write file " + target_.string() + ": " + Describe(writeErrno_));
    return false;
  }
  std::filesystem::rename(temporary_, target_, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    SetError(error, "Cannot write file " + target_.string() + ": " + ec.message());
    return false;
  }
  temporary_.clear();
  return true;
}

void AtomicFileWriter::Discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
    temporary_.clear();
  }
}

}  // namespace platform
