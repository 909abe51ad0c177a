/*
 * Reads a file in blocks and hands out its lines as views into an internal buffer. The caller
 * opens the file, calls Next until it returns false, then uses ErrorText to tell a read error from
 * the end. Before each read, Fill moves the unfinished line to the buffer's front, and it doubles
 * the buffer when one line fills it. A view therefore stays valid only until the next Next or
 * AtEnd.
 */
#include "analysis/core/TextLines.h"

#include <cerrno>
#include <cstring>

namespace belvaro {

namespace {
constexpr std::size_t BlockSize = 1 << 20;
}

TextLineReader::~TextLineReader() {
  if (file_) std::fclose(file_);
}

bool TextLineReader::Open(const std::string& fileName, std::string& error) {
  fileName_ = fileName;
  file_ = fileName.empty() ? nullptr : std::fopen(fileName.c_str(), "rb");
  if (!file_) {
    error = CannotOpenMessage(fileName, fileName.empty() ? "no file name" : std::strerror(errno));
    return false;
  }
  buffer_.resize(BlockSize);
  return true;
}

bool TextLineReader::Fill() {
  if (eof_ || !file_) return false;
  if (begin_ > 0) {  // keep the unfinished line at the front
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a very long line
  std::size_t n = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  if (n == 0) {
    eof_ = true;
    if (std::ferror(file_)) {
      failed_ = true;
      errno_ = errno;
    }
    return false;
  }
  end_ += n;
  return true;
}

// After a refill, only bytes not yet searched are scanned. A CR just before the LF is left out of
// the line.
bool TextLineReader::Next(std::string_view& line) {
  std::size_t searched = begin_;
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const void* nl = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
    if (nl) {
      const char* e = static_cast<const char*>(nl);
      std::size_t next = static_cast<std::size_t>(e - buffer_.data()) + 1;
      if (e > start && e[-1] == '\r') --e;
      line = std::string_view(start, static_cast<std::size_t>(e - start));
      begin_ = next;
      return true;
    }
    std::size_t pending = end_ - begin_;
    if (!Fill()) break;
    searched = begin_ + pending;
  }
  // A read error ends reading without handing out the partial last line.
  if (failed_ || begin_ == end_) return false;
  // The last line has no line end.
  const char* start = buffer_.data() + begin_;
  std::size_t len = end_ - begin_;
  if (start[len - 1] == '\r') --len;
  line = std::string_view(start, len);
  begin_ = end_;
  return true;
}

// May read another block to give its answer.
bool TextLineReader::AtEnd() {
  if (begin_ < end_) return false;
  return !Fill();
}

std::string TextLineReader::ErrorText() const {
  if (!failed_) return {};
  return "Cannot read file " + fileName_ + ": " + std::strerror(errno_);
}

std::string CannotOpenMessage(const std::string& fileName, const std::string& reason) {
  return "Cannot open file " + fileName + ": " + reason;
}

}  // namespace belvaro
