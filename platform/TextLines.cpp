#include "platform/TextLines.h"

#include <fcntl.h>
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
// The rules counting and chunked reading refuse, as ErrorText names them.
constexpr const char* kLoneCrRule = "loneCr (a lone CR ends a line)";
constexpr const char* kCutLongLinesRule = "cutLongLines (an overlong line is cut short)";
}  // namespace

TextLineReader::~TextLineReader() {
  if (file_) std::fclose(file_);
}

bool TextLineReader::Open(const std::string& fileName, std::string& error) {
  return Adopt(fileName, fileName.empty() ? nullptr : std::fopen(fileName.c_str(), "rb"), error);
}

bool TextLineReader::OpenOwn(const std::string& fileName, std::string& error) {
  std::string reason;
  const int fd = OpenOwnFile(fileName, reason);
  std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (fd >= 0 && !file) ::close(fd);
  if (!Adopt(fileName, file, error) && fd < 0) error = reason;
  return file_ != nullptr;
}

bool TextLineReader::Adopt(const std::string& fileName, std::FILE* file, std::string& error) {
  if (file_) std::fclose(file_);
  fileName_ = fileName;
  begin_ = end_ = bufferAt_ = 0;
  size_ = 0;
  lineNumber_ = 0;
  eof_ = failed_ = tooLong_ = changed_ = false;
  refusedCall_ = refusedRule_ = nullptr;
  errno_ = 0;
  file_ = file;
  if (!file_) {
    errno_ = errno;
    failed_ = true;
    error = CannotOpenMessage(fileName, fileName.empty() ? "no file name" : std::strerror(errno_));
    return false;
  }
  struct stat st;
  if (fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode))
    size_ = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
  if (capacity_ != BlockSize) {
    buffer_ = std::make_unique_for_overwrite<char[]>(BlockSize);
    capacity_ = BlockSize;
  }
  return true;
}

int TextLineReader::Percent() const {
  if (size_ == 0) return 100;
  return static_cast<int>(std::min<std::uint64_t>(100, Position() * 100 / size_));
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
    const std::size_t grown = std::max(end_ + 1, std::min(end_ * 2, rules_.maxLine + 2));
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

std::size_t TextLineReader::FindLineEnd(std::size_t from) {
  const char* p = buffer_.get() + from;
  const void* lf = std::memchr(p, '\n', end_ - from);
  if (!rules_.loneCr)
    return lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.get())
              : std::string_view::npos;
  // The first LF, then the first CR before it: two library scans instead of
  // a test per byte.
  const char* stop = lf ? static_cast<const char*>(lf) : buffer_.get() + end_;
  const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(stop - p));
  if (!cr && !lf) return std::string_view::npos;
  std::size_t at =
      static_cast<std::size_t>((cr ? static_cast<const char*>(cr) : stop) - buffer_.get());
  if (cr && at + 1 == end_) {  // is a LF next?
    const std::size_t kept = begin_;
    Fill();  // moves the buffered bytes to the front, also when nothing more comes
    at -= kept - begin_;
  }
  return at;
}

std::size_t TextLineReader::AfterLineEnd(std::size_t at) const {
  return at + (buffer_[at] == '\r' && at + 1 < end_ && buffer_[at + 1] == '\n' ? 2 : 1);
}

bool TextLineReader::TakeLineAt(std::size_t at, std::string_view& line) {
  if (buffer_[at] == '\n') return TakeLine(buffer_.get() + at, line);
  if (!TakeText(buffer_.get() + begin_, at - begin_, line)) return false;
  begin_ = AfterLineEnd(at);
  return true;
}

bool TextLineReader::LongLine(std::string_view& line) {
  if (!rules_.cutLongLines) return FailLongLine();
  cut_.assign(buffer_.get() + begin_, rules_.maxLine);
  // The rest of the line is passed over block by block, never kept.
  std::size_t at = std::string_view::npos;
  for (;;) {
    begin_ = end_;
    if (!Fill()) break;
    at = FindLineEnd(begin_);
    if (at != std::string_view::npos) break;
  }
  if (failed_) return false;
  if (at != std::string_view::npos) begin_ = AfterLineEnd(at);
  line = cut_;
  ++lineNumber_;
  return true;
}

bool TextLineReader::NextSlow(std::string_view& line) {
  if (failed_) return false;
  std::size_t searched = begin_;
  for (;;) {
    const std::size_t at = FindLineEnd(searched);
    if (at != std::string_view::npos) return TakeLineAt(at, line) || FailLongLine();
    std::size_t pending = end_ - begin_;
    // A CR may still precede the line end: one byte over the bound is kept.
    if (pending > rules_.maxLine + 1) return LongLine(line);
    if (!Fill()) break;
    searched = begin_ + pending;
  }
  if (failed_ || begin_ == end_) return false;
  // The last line has no line end.
  const char* start = buffer_.get() + begin_;
  std::size_t len = end_ - begin_;
  if (start[len - 1] == '\r') --len;
  if (!TakeText(start, len, line)) return FailLongLine();
  begin_ = end_;
  return true;
}

bool TextLineReader::AtEnd() {
  if (begin_ < end_) return false;
  return !Fill();
}

bool TextLineReader::FailRules(const char* call, const char* rule) {
  failed_ = true;
  refusedCall_ = call;
  refusedRule_ = rule;
  begin_ = end_ = 0;
  return false;
}

bool TextLineReader::CountToEnd(std::size_t& lines) {
  lines = lineNumber_;
  if (failed_) return false;
  if (rules_.loneCr) return FailRules("CountToEnd", kLoneCrRule);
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

// The lines of one chunk, read again for the visit by one worker: the chunk's
// bytes, then, for a last line that runs on past the chunk, the bytes up to
// its end.
class ChunkLines {
 public:
  ChunkLines(int fd, std::size_t fileEnd, std::size_t maxLine, ChunkBuffer& buffer,
             ChunkOutcome& out)
      : fd_(fd), fileEnd_(fileEnd), maxLine_(maxLine), buffer_(buffer), out_(out) {}

  // Reads the chunk that begins at `at`; false when that failed.
  bool Load(std::size_t at, std::size_t bytes) {
    at_ = at;
    n_ = bytes;
    return Read(buffer_.data.get(), bytes, at);
  }
  // Offset just past the line that begins at `p`; npos when reading failed
  // or the line (index `index` among those read) is beyond the bound.
  std::size_t PastLine(std::size_t p, std::size_t index) {
    if (p >= n_) {
      out_.changed = true;
      return std::string_view::npos;
    }
    const void* lf = std::memchr(buffer_.data.get() + p, '\n', n_ - p);
    if (lf) return static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data.get()) + 1;
    return PastRunningLine(p, index);
  }
  std::string_view Text(std::size_t from, std::size_t to) const {
    return std::string_view(buffer_.data.get() + from, to - from);
  }

 private:
  // False when reading `want` bytes at `at` failed or found the file shorter.
  bool Read(char* to, std::size_t want, std::size_t at) {
    const long long got = ReadAt(fd_, to, want, at);
    if (got >= 0 && static_cast<std::size_t>(got) == want) return true;
    if (got < 0)
      out_.error = errno;
    else
      out_.changed = true;
    return false;
  }
  // A line of `length` bytes ending at `end` (its CR, if any, not yet taken
  // off): npos when it is beyond the bound, else `past`.
  std::size_t Bounded(std::size_t length, std::size_t end, std::size_t past, std::size_t index) {
    if (length > 0 && buffer_.data[end - 1] == '\r') --length;
    if (length <= maxLine_) return past;
    out_.longLine = index;
    return std::string_view::npos;
  }
  // The line at `lineStart` runs on past the chunk: read on to its end, the
  // end of the file or past the bound.
  std::size_t PastRunningLine(std::size_t lineStart, std::size_t index) {
    for (;;) {
      const std::size_t pending = n_ - lineStart;
      if (pending > maxLine_ + 1) {
        out_.longLine = index;
        return std::string_view::npos;
      }
      const std::size_t step = std::min(LineTailStep, fileEnd_ - (at_ + n_));
      // The last line of the file, without its end.
      if (step == 0) return Bounded(pending, n_, n_, index);
      buffer_.Reserve(n_ + step);
      if (!Read(buffer_.data.get() + n_, step, at_ + n_)) return std::string_view::npos;
      const void* tail = std::memchr(buffer_.data.get() + n_, '\n', step);
      n_ += step;
      if (!tail) continue;
      const std::size_t lfAt =
          static_cast<std::size_t>(static_cast<const char*>(tail) - buffer_.data.get());
      return Bounded(lfAt - lineStart, lfAt, lfAt + 1, index);
    }
  }

  int fd_;
  std::size_t fileEnd_, maxLine_;
  ChunkBuffer& buffer_;
  ChunkOutcome& out_;
  std::size_t at_ = 0, n_ = 0;
};

}  // namespace

// The chunks of the rest of the file, the workers' buffers and what each
// chunk was found to hold.
struct TextLineReader::ChunkPlan {
  int fd = -1;
  std::size_t start = 0, end = 0, chunkBytes = 0, chunkCount = 0;
  int chunks = 0, workers = 1;
  std::vector<ChunkBuffer> buffers;
  std::vector<std::size_t> lineEnds;
  std::vector<char> lastByte;
  std::vector<ChunkOutcome> outcome;
  // first[c]: the lines that begin before chunk c.
  std::vector<std::size_t> first;

  std::pair<std::size_t, std::size_t> Range(int c) const {
    const std::size_t s = start + std::size_t(c) * chunkBytes;
    return {s, std::min(s + chunkBytes, end)};
  }
};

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

bool TextLineReader::PlanChunks(std::size_t chunkBytes, int workers, ChunkPlan& plan) {
  plan.fd = fileno(file_);
  struct stat st;
  if (fstat(plan.fd, &st) != 0) {
    failed_ = true;
    errno_ = errno;
    return false;
  }
  plan.start = bufferAt_ + begin_;
  plan.end = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
  if (plan.end < plan.start) {
    FailChanged();
    return false;
  }
  // A line that lies within one chunk is then never beyond the bound.
  plan.chunkBytes =
      std::clamp<std::size_t>(chunkBytes, 1, std::max<std::size_t>(rules_.maxLine, 1));
  plan.chunkCount = (plan.end - plan.start + plan.chunkBytes - 1) / plan.chunkBytes;
  if (plan.chunkCount > std::size_t(std::numeric_limits<int>::max())) {
    FailChanged();
    return false;
  }
  plan.chunks = static_cast<int>(plan.chunkCount);
  plan.workers = std::clamp(workers, 1, std::max(plan.chunks, 1));
  // Made here, so that the workers allocate nothing for an ordinary chunk.
  plan.buffers.resize(static_cast<std::size_t>(plan.workers));
  for (ChunkBuffer& b : plan.buffers)
    b.Reserve(std::min(plan.chunkBytes, plan.end - plan.start) + LineTailStep);
  plan.lineEnds.assign(plan.chunkCount, 0);
  plan.lastByte.assign(plan.chunkCount, 0);
  plan.outcome.assign(plan.chunkCount, {});
  return true;
}

// The line ends of each chunk and its last byte, then the lines before each
// chunk. A line belongs to the chunk it begins in; lines begin at the start
// and after every line end but one at the end of the file.
void TextLineReader::CountChunks(ChunkPlan& plan) {
  platform::ForEachPartOn(plan.chunks, plan.workers, [&](int c, int w) {
    const auto [s, e] = plan.Range(c);
    const std::size_t k = static_cast<std::size_t>(c);
    char* text = plan.buffers[static_cast<std::size_t>(w)].data.get();
    const long long got = ReadAt(plan.fd, text, e - s, s);
    if (got < 0) {
      plan.outcome[k].error = errno;
    } else if (static_cast<std::size_t>(got) != e - s) {
      plan.outcome[k].changed = true;
    } else {
      plan.lineEnds[k] = CountLineEnds(text, e - s);
      plan.lastByte[k] = text[e - s - 1];
    }
  });
  plan.first.assign(plan.chunkCount + 1, 0);
  std::size_t ends = 0;
  for (std::size_t c = 1; c <= plan.chunkCount; ++c) {
    ends += plan.lineEnds[c - 1];
    plan.first[c] = 1 + ends - (plan.lastByte[c - 1] == '\n' ? 1 : 0);
  }
}

// Each chunk that holds some of the first `wanted` lines, read again and
// handed to `visit` as the text of its whole lines.
bool TextLineReader::VisitChunks(ChunkPlan& plan, std::size_t wanted, const ChunkVisit& visit) {
  const std::vector<std::size_t>& first = plan.first;
  platform::ForEachPartOn(plan.chunks, plan.workers, [&](int c, int w) {
    const std::size_t k = static_cast<std::size_t>(c);
    if (first[k] >= wanted || first[k + 1] == first[k]) return;
    ChunkOutcome& out = plan.outcome[k];
    ChunkLines chunk(plan.fd, plan.end, rules_.maxLine, plan.buffers[static_cast<std::size_t>(w)],
                     out);
    const auto [s, e] = plan.Range(c);
    if (!chunk.Load(s, e - s)) return;
    std::size_t pos = 0;
    if (c > 0 && plan.lastByte[k - 1] != '\n') {  // the chunk begins within a line
      const std::size_t lf = chunk.Text(0, e - s).find('\n');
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
      p = chunk.PastLine(p, first[k] + line);
      if (p == std::string_view::npos) return;
    }
    // Every line of the chunk taken: no further one may begin in it.
    if (count == own && p < e - s) {
      out.changed = true;
      return;
    }
    visit(first[k], chunk.Text(pos, p));
  });
  return !ChunkFailed(plan);
}

// True, with the reader failed, when a chunk met an input error, a changed
// file or a line beyond the bound (the first such chunk tells).
bool TextLineReader::ChunkFailed(const ChunkPlan& plan) {
  for (const ChunkOutcome& o : plan.outcome) {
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
}

bool TextLineReader::ReadRestInChunks(std::size_t limit, int workers, std::size_t chunkBytes,
                                      const std::function<void(std::size_t lines)>& counted,
                                      const ChunkVisit& visit, std::size_t& lines) {
  lines = 0;
  if (!file_ || failed_) return false;
  if (rules_.loneCr || rules_.cutLongLines)
    return FailRules("ReadRestInChunks", rules_.loneCr ? kLoneCrRule : kCutLongLinesRule);
  ChunkPlan plan;
  if (!PlanChunks(chunkBytes, workers, plan)) return false;
  CountChunks(plan);
  if (ChunkFailed(plan)) return false;
  const std::size_t total = plan.first[plan.chunkCount];
  if (counted) counted(total);
  if (!VisitChunks(plan, std::min(limit, total), visit)) return false;
  lineNumber_ += total;
  lines = total;
  // The reader stands at the end of the file.
  bufferAt_ = plan.end;
  begin_ = end_ = 0;
  eof_ = true;
  return true;
}

std::string TextLineReader::ErrorText() const {
  if (!failed_) return {};
  if (refusedCall_)
    return "Cannot read file " + fileName_ + ": TextLineReader::" + refusedCall_ +
           " cannot follow the rule " + refusedRule_ + "; this is a fault of the program.";
  if (changed_) return "Cannot read file " + fileName_ + ": the file changed while it was read.";
  if (tooLong_)
    return "Cannot read file " + fileName_ + ": line " + std::to_string(lineNumber_) +
           " is longer than " + std::to_string(rules_.maxLine) + " characters.";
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

namespace {

bool ReadWholeText(TextLineReader& reader, const std::string& fileName, std::string& text,
                   std::string& error, std::size_t maxBytes) {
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

}  // namespace

bool ReadTextFile(const std::string& fileName, std::string& text, std::string& error,
                  std::size_t maxBytes) {
  text.clear();
  TextLineReader reader;
  return reader.Open(fileName, error) && ReadWholeText(reader, fileName, text, error, maxBytes);
}

bool ReadOwnTextFile(const std::string& fileName, std::string& text, std::string& error,
                     std::size_t maxBytes) {
  text.clear();
  TextLineReader reader;
  return reader.OpenOwn(fileName, error) && ReadWholeText(reader, fileName, text, error, maxBytes);
}

int OpenOwnFile(const std::string& fileName, std::string& error, int access) {
  if (fileName.empty()) {
    error = CannotOpenMessage(fileName, "no file name");
    return -1;
  }
  // No link is followed, and a FIFO or device cannot hold the open.
  const int fd = ::open(fileName.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    // A folder refuses an opening for writing before its type is looked at.
    error = CannotOpenMessage(
        fileName, err == EISDIR ? "it is a folder"
                  : err == ELOOP && ::lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)
                      ? "it is a symbolic link, not a file of its own"
                      : std::strerror(err));
    errno = err;
    return -1;
  }
  struct stat st {};
  const bool statFailed = ::fstat(fd, &st) != 0;
  if (statFailed || !S_ISREG(st.st_mode)) {
    // errno means something only when fstat failed: after a successful one
    // it still holds whatever an earlier call left (EEXIST of an O_EXCL open).
    const bool folder = !statFailed && S_ISDIR(st.st_mode);
    const int err = statFailed ? errno : folder ? EISDIR : EINVAL;
    ::close(fd);
    error = CannotOpenMessage(fileName, statFailed ? std::strerror(err)
                                        : folder   ? "it is a folder"
                                                   : "it is not a regular file");
    errno = err;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool ReadOwnFile(const std::string& fileName, std::size_t maxBytes, std::string& bytes,
                 std::string& error) {
  bytes.clear();
  const int fd = OpenOwnFile(fileName, error);
  if (fd < 0) return false;
  // One byte past the bound tells a file that is too long, whatever its size
  // says while it grows.
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "Cannot read file " + fileName + ": " + std::strerror(errno);
      break;
    }
    if (got == 0) {
      ::close(fd);
      return true;
    }
    if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
      error = "Cannot read file " + fileName + ": it is longer than " + std::to_string(maxBytes) +
              " bytes.";
      break;
    }
    bytes.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  bytes.clear();
  return false;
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
