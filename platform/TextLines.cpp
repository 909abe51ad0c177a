#include "platform/TextLines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/Parallel.h"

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
    bufferAt_ += begin_;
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
    bufferAt_ += end_;
    begin_ = end_ = 0;
  } while (Fill());
  if (last != '\n') ++count;  // a last line without its line end still counts
  lineNumber_ = count;
  lines = count;
  return !failed_;
}

namespace {

// Reads up to n bytes at offset `at`: the number read (fewer only where the
// file ends), or -1 on an input error (errno set).
long long ReadAt(int fd, char* to, std::size_t n, std::size_t at) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, to + done, n - done, static_cast<off_t>(at + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(done);
}

// A worker's room for one chunk and the end of its last line.
struct ChunkBuffer {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;
  void Reserve(std::size_t bytes) {
    if (bytes <= capacity) return;
    auto larger = std::make_unique_for_overwrite<char[]>(bytes);
    if (data) std::memcpy(larger.get(), data.get(), capacity);
    data = std::move(larger);
    capacity = bytes;
  }
};

// How reading one chunk ended.
struct ChunkOutcome {
  int error = 0;                                  // errno of an input error
  bool changed = false;                           // the file no longer holds what counting found
  std::size_t longLine = std::string_view::npos;  // index of a line beyond the bound
};

// Bytes read at a time past a chunk's end to finish its last line.
constexpr std::size_t LineTailStep = 4096;

}  // namespace

long long TextLineReader::RestSize() const {
  struct stat st;
  if (!file_ || failed_ || fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return std::max<long long>(
      static_cast<long long>(st.st_size) - static_cast<long long>(bufferAt_ + begin_), 0);
}

void TextLineReader::FailChanged() {
  failed_ = changed_ = true;
  begin_ = end_ = 0;
}

bool TextLineReader::ReadRestInChunks(std::size_t limit, int workers, std::size_t chunkBytes,
                                      const std::function<void(std::size_t lines)>& counted,
                                      const ChunkVisit& visit, std::size_t& lines) {
  lines = 0;
  if (!file_ || failed_) return false;
  const int fd = fileno(file_);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    failed_ = true;
    errno_ = errno;
    return false;
  }
  const std::size_t start = bufferAt_ + begin_;
  const std::size_t end = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
  if (end < start) {
    FailChanged();
    return false;
  }
  // A line that lies within one chunk is then never beyond the bound.
  chunkBytes = std::clamp<std::size_t>(chunkBytes, 1, std::max<std::size_t>(maxLine_, 1));
  const std::size_t chunkCount = (end - start + chunkBytes - 1) / chunkBytes;
  if (chunkCount > std::size_t(std::numeric_limits<int>::max())) {
    FailChanged();
    return false;
  }
  const int chunks = static_cast<int>(chunkCount);
  workers = std::clamp(workers, 1, std::max(chunks, 1));
  auto range = [&](int c) {
    const std::size_t s = start + std::size_t(c) * chunkBytes;
    return std::pair{s, std::min(s + chunkBytes, end)};
  };
  // Made here, so that the workers allocate nothing for an ordinary chunk.
  std::vector<ChunkBuffer> buffers(static_cast<std::size_t>(workers));
  for (ChunkBuffer& b : buffers) b.Reserve(std::min(chunkBytes, end - start) + LineTailStep);

  // Counting: the line ends of each chunk and its last byte.
  std::vector<std::size_t> lineEnds(chunkCount);
  std::vector<char> lastByte(chunkCount);
  std::vector<ChunkOutcome> outcome(chunkCount);
  platform::ForEachPartOn(chunks, workers, [&](int c, int w) {
    const auto [s, e] = range(c);
    char* text = buffers[static_cast<std::size_t>(w)].data.get();
    const long long got = ReadAt(fd, text, e - s, s);
    if (got < 0) {
      outcome[static_cast<std::size_t>(c)].error = errno;
    } else if (static_cast<std::size_t>(got) != e - s) {
      outcome[static_cast<std::size_t>(c)].changed = true;
    } else {
      lineEnds[static_cast<std::size_t>(c)] = CountLineEnds(text, e - s);
      lastByte[static_cast<std::size_t>(c)] = text[e - s - 1];
    }
  });
  auto failed = [&]() {
    for (const ChunkOutcome& o : outcome) {
      if (o.error != 0) {
        failed_ = true;
        errno_ = o.error;
        return true;
      }
      if (o.changed) {
        FailChanged();
        return true;
      }
      if (o.longLine != std::string_view::npos) {
        failed_ = tooLong_ = true;
        lineNumber_ += o.longLine + 1;
        begin_ = end_ = 0;
        return true;
      }
    }
    return false;
  };
  if (failed()) return false;
  // first[c]: the lines that begin before chunk c; a line belongs to the
  // chunk it begins in. Lines begin at the start and after every line end
  // but one at the end of the file.
  std::vector<std::size_t> first(chunkCount + 1);
  std::size_t ends = 0;
  for (std::size_t c = 1; c <= chunkCount; ++c) {
    ends += lineEnds[c - 1];
    first[c] = 1 + ends - (lastByte[c - 1] == '\n' ? 1 : 0);
  }
  const std::size_t total = first[chunkCount];
  const std::size_t wanted = std::min(limit, total);
  if (counted) counted(total);

  platform::ForEachPartOn(chunks, workers, [&](int c, int w) {
    const std::size_t k = static_cast<std::size_t>(c);
    if (first[k] >= wanted || first[k + 1] == first[k]) return;
    ChunkOutcome& out = outcome[k];
    ChunkBuffer& buffer = buffers[static_cast<std::size_t>(w)];
    const auto [s, e] = range(c);
    // False when reading `want` bytes at `at` failed or found the file shorter.
    auto read = [&](char* to, std::size_t want, std::size_t at) {
      const long long got = ReadAt(fd, to, want, at);
      if (got >= 0 && static_cast<std::size_t>(got) == want) return true;
      if (got < 0)
        out.error = errno;
      else
        out.changed = true;
      return false;
    };
    std::size_t n = e - s;
    if (!read(buffer.data.get(), n, s)) return;
    std::string_view text(buffer.data.get(), n);
    std::size_t pos = 0;
    if (c > 0 && lastByte[k - 1] != '\n') {  // the chunk begins within a line
      const std::size_t lf = text.find('\n');
      if (lf == std::string_view::npos) {
        out.changed = true;
        return;
      }
      pos = lf + 1;
    }
    const std::size_t own = first[k + 1] - first[k];
    const std::size_t count = std::min(wanted, first[k + 1]) - first[k];
    std::size_t p = pos;
    for (std::size_t line = 0; line < count; ++line) {
      if (p >= n) {
        out.changed = true;
        return;
      }
      const void* lf = std::memchr(buffer.data.get() + p, '\n', n - p);
      if (lf) {
        p = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer.data.get()) + 1;
        continue;
      }
      // The line runs on past the chunk: read on to its end, the end of the
      // file or past the bound.
      const std::size_t lineStart = p;
      for (;;) {
        const std::size_t pending = n - lineStart;
        if (pending > maxLine_ + 1) {
          out.longLine = first[k] + line;
          return;
        }
        const std::size_t step = std::min(LineTailStep, end - (s + n));
        if (step == 0) {  // the last line of the file, without its end
          std::size_t len = pending;
          if (len > 0 && buffer.data[n - 1] == '\r') --len;
          if (len > maxLine_) {
            out.longLine = first[k] + line;
            return;
          }
          p = n;
          break;
        }
        buffer.Reserve(n + step);
        if (!read(buffer.data.get() + n, step, s + n)) return;
        const void* tail = std::memchr(buffer.data.get() + n, '\n', step);
        n += step;
        if (!tail) continue;
        const std::size_t lfAt =
            static_cast<std::size_t>(static_cast<const char*>(tail) - buffer.data.get());
        std::size_t len = lfAt - lineStart;
        if (len > 0 && buffer.data[lfAt - 1] == '\r') --len;
        if (len > maxLine_) {
          out.longLine = first[k] + line;
          return;
        }
        p = lfAt + 1;
        break;
      }
    }
    // Every line of the chunk taken: no further one may begin in it.
    if (count == own && p < e - s) {
      out.changed = true;
      return;
    }
    visit(first[k], std::string_view(buffer.data.get() + pos, p - pos));
  });
  if (failed()) return false;
  lineNumber_ += total;
  lines = total;
  // The reader stands at the end of the file.
  bufferAt_ = end;
  begin_ = end_ = 0;
  eof_ = true;
  return true;
}

std::string TextLineReader::ErrorText() const {
  if (!failed_) return {};
  if (changed_) return "Cannot read file " + fileName_ + ": the file changed while it was read.";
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

bool ReadTextFile(const std::string& fileName, std::string& text, std::string& error,
                  std::size_t maxBytes) {
  text.clear();
  TextLineReader reader;
  if (!reader.Open(fileName, error)) return false;
  reader.SetMaxLineLength(std::min(maxBytes, kMaxTextLineLength));
  std::string_view line;
  while (reader.Next(line)) {
    if (text.size() + line.size() + 1 > maxBytes) {
      error = "Cannot read file " + fileName + ": it is longer than " + std::to_string(maxBytes) +
              " characters.";
      text.clear();
      return false;
    }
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
