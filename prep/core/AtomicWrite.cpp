/*
 * Writes a file whole or not at all. Open creates a uniquely named hidden temporary file in the
 * target's folder, Write appends to it, and Commit closes it and renames it over the target. A
 * failed Open or Commit removes the temporary file and leaves the target as it was. So does
 * destroying the writer before Commit.
 */
#include "prep/core/AtomicWrite.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace prep {

AtomicWriter::~AtomicWriter() {
  if (file_) {
    std::fclose(file_);
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
  }
}

bool AtomicWriter::Open(const std::filesystem::path& target, std::string& error) {
  target_ = target;
  std::string pattern =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp replaces the six X characters in place, so pattern then holds the temporary file's
  // real name.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    error = "Cannot create " + target.string() + ".";
    return false;
  }
  temp_ = pattern;
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
    error = "Cannot create " + target.string() + ".";
    return false;
  }
  return true;
}

void AtomicWriter::Write(const void* data, std::size_t size) {
  // After one failed write, later writes do nothing; the failure is only reported by Commit.
  if (!file_ || failed_ || size == 0) return;
  if (std::fwrite(data, 1, size, file_) != size) failed_ = true;
}

bool AtomicWriter::Commit(std::string& error) {
  if (!file_) {
    error = "Cannot write " + target_.string() + ".";
    return false;
  }
  const bool closeFailed = std::fclose(file_) != 0;
  file_ = nullptr;
  std::error_code ec;
  if (failed_ || closeFailed) {
    std::filesystem::remove(temp_, ec);
    error = "Cannot write " + target_.string() + " (disk full?).";
    return false;
  }
  std::filesystem::rename(temp_, target_, ec);
  if (ec) {
    std::filesystem::remove(temp_, ec);
    error = "Cannot write " + target_.string() + ".";
    return false;
  }
  return true;
}

}  // namespace prep
