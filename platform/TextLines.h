#pragma once
// Line-by-line reading of a text file as bytes, in blocks, for every reader of
// text files and every importer. By default CR LF and LF end a line, and a
// line longer than the bound (a few MB, far beyond any real line) ends reading
// with an error naming the file and the line, so memory stays bounded whatever
// the file holds; the importers also take a lone CR as a line end and cut an
// overlong line short instead (TextLineRules). A line end at the end of the
// file gives no extra empty line.
#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

inline constexpr std::size_t kMaxTextLineLength = std::size_t{4} << 20;

// Where a reader's lines end and what an overlong line does.
struct TextLineRules {
  // A lone CR ends a line too (CR LF stays one line end). Without it only LF
  // ends a line, and one CR before it is dropped; another CR is text.
  bool loneCr = false;
  // A line longer than maxLine keeps its first maxLine bytes (the rest up to
  // its line end is passed over) instead of ending reading with an error.
  bool cutLongLines = false;
  // The longest line, in bytes without the line end.
  std::size_t maxLine = kMaxTextLineLength;
};

class TextLineReader {
 public:
  TextLineReader() = default;
  ~TextLineReader();
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // Opens the file, closing one opened before, and reads from its start.
  // False with `error` set (the platform's reason) when the file cannot be
  // opened; Failed is then true.
  bool Open(const std::string& fileName, std::string& error);
  // The same for a file the program finds by itself (see OpenOwnFile).
  bool OpenOwn(const std::string& fileName, std::string& error);
  void SetRules(const TextLineRules& rules) { rules_ = rules; }
  // The longest line accepted, in bytes without the line end.
  void SetMaxLineLength(std::size_t bytes) { rules_.maxLine = bytes; }
  // The next line without its line end; the view is valid until the next call.
  // False at the end of the file, on a read error or a line beyond the bound
  // (see Failed).
  bool Next(std::string_view& line) {
    // A whole line already in the buffer, the common case, is taken inline.
    if (!failed_ && begin_ < end_) {
      const char* nl = rules_.loneCr ? ShortLineEnd<true>() : ShortLineEnd<false>();
      if (!nl) nl = BufferedLineEnd();
      if (nl && TakeLine(nl, line)) return true;
    }
    return NextSlow(line);
  }
  // The same as a copy; `line` is empty when no line follows.
  bool Next(std::string& line) {
    std::string_view view;
    const bool more = Next(view);
    line.assign(view);
    return more;
  }
  // True when no further line follows.
  bool AtEnd();
  // True when reading stopped because of an input error or an overlong line.
  bool Failed() const { return failed_; }
  // Text of the input error, empty when none.
  std::string ErrorText() const;
  // Lines delivered so far.
  std::size_t LineNumber() const { return lineNumber_; }
  // Bytes taken so far (the lines delivered with their line ends) and the
  // file's size when it was opened (0 for no regular file), for progress.
  std::uint64_t Position() const { return bufferAt_ + begin_; }
  std::uint64_t Size() const { return size_; }
  // Percent of the file taken, 0..100; 100 for an empty file.
  int Percent() const;
  // Bytes from the reader's position to the end of the file; -1 when the
  // file is not one that can be read in chunks (no regular file).
  long long RestSize() const;
  // Counting and chunked reading know LF and CR LF as line ends only: with
  // loneCr both fail at once (Failed, and ErrorText names the call and the
  // rule). Chunked reading fails so with cutLongLines too; counting counts a
  // cut line as one, as Next delivers it.
  //
  // The lines from the reader's position to the end of the file, read in
  // chunks of about `chunkBytes` on `workers` threads: first all of them are
  // counted, then the first `limit` of them are handed to `visit` a chunk at
  // a time, chunks side by side, each as the text of its whole lines (line
  // ends included; cut them with CutLine) and the index of its first line
  // among the lines from the position. `counted` is told the number of lines
  // from the position to the end (on the calling thread) before any is
  // visited; `lines` receives it too. Lines past the first `limit` are counted,
  // never bound-checked, as CountToEnd counts them. False when reading fails
  // (an input error, a line beyond the bound among the first `limit`, or a
  // file that changes meanwhile): Failed and ErrorText then tell which, with
  // the number the line has in the file.
  using ChunkVisit = std::function<void(std::size_t firstLine, std::string_view text)>;
  bool ReadRestInChunks(std::size_t limit, int workers, std::size_t chunkBytes,
                        const std::function<void(std::size_t lines)>& counted,
                        const ChunkVisit& visit, std::size_t& lines);
  // Reads on to the end of the file without delivering the lines and gives
  // the number of lines of the whole file (those delivered included): the
  // line ends, and one more for a last line without its end. False when
  // reading fails: lines then counts those before the failure.
  bool CountToEnd(std::size_t& lines);

 private:
  // Starts reading `file` (null: it could not be opened, errno tells why).
  bool Adopt(const std::string& fileName, std::FILE* file, std::string& error);
  bool NextSlow(std::string_view& line);
  // The line end within the next 32 bytes of the buffer, compared 16 at a
  // time (most lines of numbers are shorter); null when there is none, fewer
  // bytes are buffered or it is a CR whose next byte is not buffered.
  template <bool loneCr>
  const char* ShortLineEnd() const {
#if defined(__SSE2__)
    if (end_ - begin_ < 32) return nullptr;
    const char* p = buffer_.get() + begin_;
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (int half = 0; half < 2; ++half, p += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i ends = _mm_cmpeq_epi8(bytes, lf);
      if constexpr (loneCr) ends = _mm_or_si128(ends, _mm_cmpeq_epi8(bytes, cr));
      const int found = _mm_movemask_epi8(ends);
      if (found) {
        const char* at = p + __builtin_ctz(static_cast<unsigned>(found));
        return at + 1 < buffer_.get() + end_ || *at == '\n' ? at : nullptr;
      }
    }
#endif
    return nullptr;
  }
  // The first line end among the bytes buffered, when a LF is among them;
  // null otherwise.
  const char* BufferedLineEnd() const {
    const char* start = buffer_.get() + begin_;
    const char* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    if (!nl || !rules_.loneCr) return nl;
    const void* cr = std::memchr(start, '\r', static_cast<std::size_t>(nl - start));
    return cr ? static_cast<const char*>(cr) : nl;
  }
  // Delivers the line from the front of the buffer to the line end at `nl`
  // (a LF, or with loneCr a CR whose next byte is buffered); false (nothing
  // taken) when it is longer than the bound and not to be cut.
  bool TakeLine(const char* nl, std::string_view& line) {
    const char* start = buffer_.get() + begin_;
    if (*nl == '\r') {
      if (!TakeText(start, static_cast<std::size_t>(nl - start), line)) return false;
      begin_ = static_cast<std::size_t>(nl - buffer_.get()) + (nl[1] == '\n' ? 2 : 1);
      return true;
    }
    const char* e = nl > start && nl[-1] == '\r' ? nl - 1 : nl;
    if (!TakeText(start, static_cast<std::size_t>(e - start), line)) return false;
    begin_ = static_cast<std::size_t>(nl - buffer_.get()) + 1;
    return true;
  }
  // The line of `length` bytes at `start`, cut to the bound when the rules
  // say so; false when it is longer than the bound and not to be cut.
  bool TakeText(const char* start, std::size_t length, std::string_view& line) {
    if (length > rules_.maxLine) {
      if (!rules_.cutLongLines) return false;
      length = rules_.maxLine;
    }
    line = std::string_view(start, length);
    ++lineNumber_;
    return true;
  }
  // Offset in the buffer of the first line end at or after `from`; npos when
  // none is buffered. With loneCr, a CR as the last byte buffered has the next
  // block read, so that a LF after it is seen.
  std::size_t FindLineEnd(std::size_t from);
  // Offset of the byte after the line end at `at` (a CR LF pair is one).
  std::size_t AfterLineEnd(std::size_t at) const;
  // Takes the line from the front of the buffer to the line end at offset `at`.
  bool TakeLineAt(std::size_t at, std::string_view& line);
  // A line longer than the bound with no line end buffered: cut short (read
  // on past its end) or an error.
  bool LongLine(std::string_view& line);
  bool Fill();  // reads one more block; false when nothing more came
  bool FailLongLine();
  void FailChanged();
  // Ends reading: `call` cannot follow the reader's `rule` (a fault of the
  // caller, told in ErrorText).
  bool FailRules(const char* call, const char* rule);
  // The steps of ReadRestInChunks.
  struct ChunkPlan;
  bool PlanChunks(std::size_t chunkBytes, int workers, ChunkPlan& plan);
  void CountChunks(ChunkPlan& plan);
  bool VisitChunks(ChunkPlan& plan, std::size_t wanted, const ChunkVisit& visit);
  bool ChunkFailed(const ChunkPlan& plan);

  std::FILE* file_ = nullptr;
  std::string fileName_;
  // Not cleared when made: only the bytes read into it are ever touched.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0, end_ = 0;
  std::size_t bufferAt_ = 0;  // offset in the file of buffer_[0]
  std::uint64_t size_ = 0;
  TextLineRules rules_;
  std::string cut_;  // a line cut short, for the view
  std::size_t lineNumber_ = 0;
  bool eof_ = false, failed_ = false, tooLong_ = false, changed_ = false;
  const char *refusedCall_ = nullptr, *refusedRule_ = nullptr;
  int errno_ = 0;
};

// Cuts the next line off `text` as TextLineReader::Next delivers it: up to
// its LF, without the LF and one CR before it; a last line without LF loses
// one CR at its end. False when text is empty.
inline bool CutLine(std::string_view& text, std::string_view& line) {
  if (text.empty()) return false;
  const std::size_t lf = text.find('\n');
  std::size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
  std::size_t len = lf == std::string_view::npos ? text.size() : lf;
  if (len > 0 && text[len - 1] == '\r') --len;
  line = text.substr(0, len);
  text.remove_prefix(next);
  return true;
}

// Number of line ends ('\n') in n bytes of text.
std::size_t CountLineEnds(const char* text, std::size_t n);

// "Cannot open file <name>: <reason>", the message of every reader.
std::string CannotOpenMessage(const std::string& fileName, const std::string& reason);

// What a file read whole may hold. Such files (settings, preference and header
// files) have a few hundred short lines; a larger one is refused rather than
// held in memory.
inline constexpr std::size_t kMaxWholeTextFileBytes = std::size_t{1} << 20;

// The whole file as text, read line by line: every line is followed by LF
// (CR LF becomes LF, a last line without an end gets one). False with a
// message when the file cannot be opened or read, or its text (or one line)
// is longer than `maxBytes`.
bool ReadTextFile(const std::string& fileName, std::string& text, std::string& error,
                  std::size_t maxBytes = kMaxWholeTextFileBytes);

// Files the programs find by themselves at a fixed place (settings and
// preference files, caches, marks), as opposed to files a user names, are
// read only when they are regular files themselves: a symbolic link, a
// folder, a FIFO or a device at their place is refused without being opened
// for reading, so nothing there can block the program or lead it elsewhere.
// (They are written by replacing their own name: WriteOwnFileAtomically.)
//
// Opens such a file for reading (or with the access mode `access`, O_RDWR
// for a lock file): the descriptor (blocking from then on), or -1 with
// "Cannot open file <name>: <reason>" in `error`.
int OpenOwnFile(const std::string& fileName, std::string& error, int access = O_RDONLY);

// Such a file whole, as bytes. False with a message when it cannot be opened
// or read, or holds more than `maxBytes` bytes.
bool ReadOwnFile(const std::string& fileName, std::size_t maxBytes, std::string& bytes,
                 std::string& error);

// ReadTextFile for such a file.
bool ReadOwnTextFile(const std::string& fileName, std::string& text, std::string& error,
                     std::size_t maxBytes = kMaxWholeTextFileBytes);

// Calls `visit` with each line (without its line end) until it returns false
// or the file ends. False with a message when the file cannot be opened or
// read or holds a line longer than `maxLine` bytes; the lines before it have
// been visited.
bool ForEachTextLine(const std::string& fileName, std::size_t maxLine,
                     const std::function<bool(std::string_view)>& visit, std::string& error);

}  // namespace platform
