#include "platform/TextLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {
// The first buffer: enough for the lines of any ordinary text; it grows only
// for a longer line. A small first buffer keeps opening a file cheap (no large
// block to map and clear for each file read).
constexpr std::size_t BlockSize = 64 << 10;
}  // namespace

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
  buffer_ = std::make_unique_for_overwrite<char[]>(BlockSize);
  capacity_ = BlockSize;
  return true;
}

bool TextLineReader::Fill() {
  if (eof_ || !file_) return false;
  if (begin_ > 0) {  // keep the unfinished line at the front
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // A very long line: the buffer grows up to the bound (Next refuses a line
  // before it would need more).
  if (end_ == capacity_) {
    const std::size_t grown = std::max(end_ + 1, std::min(end_ * 2, maxLine_ + 2));
    auto larger = std::make_unique_for_overwrite<char[]>(grown);
    std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    capacity_ = grown;
  }
  std::size_t n = std::fread(buffer_.get() + end_, 1, capacity_ - end_, file_);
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

bool TextLineReader::FailLongLine() {
  failed_ = tooLong_ = true;
  ++lineNumber_;
  begin_ = end_ = 0;
  return false;
}

bool TextLineReader::NextSlow(std::string_view& line) {
  if (failed_) return false;
  std::size_t searched = begin_;
  for (;;) {
    const void* nl = std::memchr(buffer_.get() + searched, '\n', end_ - searched);
    if (nl) return TakeLine(static_cast<const char*>(nl), line) || FailLongLine();
    std::size_t pending = end_ - begin_;
    // A CR may still precede the line end: one byte over the bound is kept.
    if (pending > maxLine_ + 1) return FailLongLine();
    if (!Fill()) break;
    searched = begin_ + pending;
  }
  if (failed_ || begin_ == end_) return false;
  // The last line has no line end.
  const char* start = buffer_.get() + begin_;
  std::size_t len = end_ - begin_;
  if (start[len - 1] == '\r') --len;
  if (len > maxLine_) return FailLongLine();
  line = std::string_view(start, len);
  begin_ = end_;
  ++lineNumber_;
  return true;
}

bool TextLineReader::AtEnd() {
  if (begin_ < end_) return false;
  return !Fill();
}

bool TextLineReader::CountToEnd(std::size_t& lines) {
  if (failed_) return false;
  std::size_t count = lineNumber_;
  char last = '\n';
  do {
    if (begin_ == end_) continue;
    count += CountLineEnds(buffer_.get() + begin_, end_ - begin_);
    last = buffer_[end_ - 1];
    begin_ = end_ = 0;
  } while (Fill());
  if (last != '\n') ++count;  // a last line without its line end still counts
  lineNumber_ = count;
  lines = count;
  return !failed_;
}

std::string TextLineReader::ErrorText() const {
  if (!failed_) return {};
  if (tooLong_)
    return "Cannot read file " + fileName_ + ": line " + std::to_string(lineNumber_) +
           " is longer than " + std::to_string(maxLine_) + " characters.";
  return "Cannot read file " + fileName_ + ": " + std::strerror(errno_);
}

// Counted in runs of 255 bytes into a byte-wide sum, which cannot overflow
// within a run, so the loop runs on whole vector registers.
std::size_t CountLineEnds(const char* p, std::size_t n) {
  std::size_t count = 0;
  while (n > 0) {
    const std::size_t run = std::min<std::size_t>(n, 255);
    unsigned char inRun = 0;
    for (std::size_t k = 0; k < run; ++k) inRun += p[k] == '\n' ? 1 : 0;
    count += inRun;
    p += run;
    n -= run;
  }
  return count;
}

std::string CannotOpenMessage(const std::string& fileName, const std::string& reason) {
  return "Cannot open file " + fileName + ": " + reason;
}

bool ReadTextFile(const std::string& fileName, std::string& text, std::string& error) {
  text.clear();
  TextLineReader reader;
  if (!reader.Open(fileName, error)) return false;
  std::string_view line;
  while (reader.Next(line)) {
    text.append(line);
    text += '\n';
  }
  if (reader.Failed()) {
    error = reader.ErrorText();
    text.clear();
    return false;
  }
  return true;
}

bool ForEachTextLine(const std::string& fileName, std::size_t maxLine,
                     const std::function<bool(std::string_view)>& visit, std::string& error) {
  TextLineReader reader;
  if (!reader.Open(fileName, error)) return false;
  reader.SetMaxLineLength(maxLine);
  std::string_view line;
  while (reader.Next(line))
    if (!visit(line)) return true;
  if (reader.Failed()) {
    error = reader.ErrorText();
    return false;
  }
  return true;
}

}  // namespace platform
