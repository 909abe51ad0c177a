// Reading the beat file: the parser of its lines, and the whole-file and
// block-by-block reads that feed it.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/TextLines.h"
#include "programs/lomb/LargePages.h"
#include "programs/lomb/Lomb.h"
#include "programs/lomb/LombFft.h"
#include "programs/lomb/LombSteps.h"

namespace lomb {
namespace {

std::string LineText(std::size_t line) { return "line " + std::to_string(line) + ": "; }

std::string LongLineText(std::size_t line) {
  return LineText(line) + "the line is longer than " + std::to_string(kMaxLineBytes) +
         " characters.";
}

std::string FormatMs(double ms) {
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, ms).ptr);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads one number at p (after blanks); advances p past it.
bool ReadNumber(const char*& p, const char* end, double* value) {
  while (p < end && IsBlank(*p)) ++p;
  // Whole numbers, as the analysis program writes them, are read digit by
  // digit: below 2^53 the value is exact, the same as from_chars gives.
  const char* q = p;
  std::uint64_t whole = 0;
  while (q < end && q - p < 15 && *q >= '0' && *q <= '9') whole = whole * 10 + (*q++ - '0');
  if (q > p && (q == end || IsBlank(*q))) {
    *value = static_cast<double>(whole);
    p = q;
    return true;
  }
  auto [next, ec] = std::from_chars(p, end, *value);
  if (ec != std::errc() || next == p || !std::isfinite(*value)) return false;
  p = next;
  return true;
}

}  // namespace

LombInputParser::LombInputParser(LombSeries* series) : series_(series) {
  series_->timeMs.clear();
  series_->rrMs.clear();
}

bool LombInputParser::AddLine(std::string_view text, std::string* error) {
  ++line_;
  if (text.size() > kMaxLineBytes) {
    *error = LongLineText(line_);
    return false;
  }
  const char* q = text.data();
  const char* eol = q + text.size();
  while (q < eol && IsBlank(*q)) ++q;
  if (q == eol) return true;  // blank line
  double t = 0, rr = 0;
  if (!ReadNumber(q, eol, &t) || !ReadNumber(q, eol, &rr)) {
    *error = LineText(line_) + "expected a time and an RR interval (two numbers, ms).";
    return false;
  }
  while (q < eol && IsBlank(*q)) ++q;
  if (q != eol) {
    *error = LineText(line_) + "unexpected text after the RR interval.";
    return false;
  }
  if (t <= 0) {
    *error = LineText(line_) + "the time must be positive.";
    return false;
  }
  if (t > kMaxTimeMs) {
    *error = LineText(line_) + "the time lies beyond " + FormatMs(kMaxTimeMs) + " ms.";
    return false;
  }
  if (!series_->timeMs.empty() && t <= series_->timeMs.back()) {
    *error = LineText(line_) + "the time must be later than on the line before.";
    return false;
  }
  if (rr <= 0) {
    *error = LineText(line_) + "the RR interval must be positive.";
    return false;
  }
  // No interval is longer than the time it ends at; a larger one would
  // overflow the sums of squares.
  if (rr > kMaxTimeMs) {
    *error = LineText(line_) + "the RR interval lies beyond " + FormatMs(kMaxTimeMs) + " ms.";
    return false;
  }
  if (series_->timeMs.size() == kMaxBeats) {
    *error = LineText(line_) + "more than " + std::to_string(kMaxBeats) + " beats.";
    return false;
  }
  series_->timeMs.push_back(t);
  series_->rrMs.push_back(rr);
  return true;
}

bool LombInputParser::Finish(std::string* error) const {
  const std::size_t n = series_->timeMs.size();
  if (n < kMinBeats) {
    *error = "At least " + std::to_string(kMinBeats) + " beats are needed, the file holds " +
             std::to_string(n) + ".";
    return false;
  }
  if (!(series_->timeMs.back() - series_->timeMs.front() >= kMinSpanMs)) {
    *error = "the beat times span less than " + FormatMs(kMinSpanMs) + " ms.";
    return false;
  }
  return true;
}

namespace {

// Parses `text`; parsed(bytes) is called, when given, each time another
// `step` bytes from the start have been parsed.
template <class Parsed>
bool ParseLines(std::string_view text, LombSeries* series, std::string* error, std::size_t step,
                const Parsed& parsed) {
  LombInputParser parser(series);
  const char* const start = text.data();
  std::size_t next = step;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    if (!parser.AddLine(text.substr(0, nl), error)) return false;
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
    if (static_cast<std::size_t>(text.data() - start) >= next) {
      parsed(static_cast<std::size_t>(text.data() - start));
      next += step;
    }
  }
  return parser.Finish(error);
}

}  // namespace

bool ParseLombInput(std::string_view text, LombSeries* series, std::string* error) {
  return ParseLines(text, series, error, SIZE_MAX, [](std::size_t) {});
}

namespace {

// Files up to this size are read in one piece: the beats are then counted
// before they are parsed, which sizes the arrays and lets the plan of the
// periodogram's transform be made while the parsing goes on. A million beats
// take about 15 MB.
constexpr std::size_t kWholeReadBytes = std::size_t{64} << 20;
// The parsed part of a whole text goes back to the system in steps of this.
constexpr std::size_t kReleaseStep = std::size_t{128} << 10;

// Guesses the beats of a whole input text from its line count and its first
// and last times, and has the FFT layer plan the periodogram's transform for
// them ahead. A wrong guess (blank lines, a bad line) costs only the planning.
void PlanAheadFor(std::string_view text, std::size_t lines) {
  const auto firstNumber = [](std::string_view line, double* value) {
    const char* p = line.data();
    return ReadNumber(p, p + line.size(), value);
  };
  std::string_view last = text;
  while (!last.empty() && (last.back() == '\n' || IsBlank(last.back()))) last.remove_suffix(1);
  const std::size_t lastStart = last.rfind('\n');
  if (lastStart != std::string_view::npos) last.remove_prefix(lastStart + 1);
  double first = 0, end = 0;
  if (!firstNumber(text.substr(0, text.find('\n')), &first) || !firstNumber(last, &end)) return;
  // Only a series the reader will accept: a shorter span would ask for a
  // grid beyond every bound.
  if (!(end - first >= kMinSpanMs)) return;
  const double spanS = end / 1000.0 - first / 1000.0;  // as DensityOf forms it
  if (lines < kMinBeats || lines > kMaxBeats || !(spanS > 0) || !std::isfinite(spanS)) return;
  PlanRealForwardFftAhead(detail::GridFftLength(ChooseLombGrid(lines, spanS)));
}

// The text of a whole input file, in pages brought in by one call rather
// than by a fault each. From half a large page on, the text is given whole
// large pages: a day's beats (1.4 MB) then come in as one page instead of
// 340 (the memory is freed once the beats are parsed).
class WholeFile {
 public:
  WholeFile() = default;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile() { UnmapLargePages(data_, capacity_); }
  void Allocate(std::size_t bytes) {
    constexpr std::size_t large = kLargePageBytes;
    capacity_ =
        bytes >= large / 2 ? (bytes + large - 1) / large * large : std::max<std::size_t>(bytes, 1);
    data_ = static_cast<char*>(MapLargePages(capacity_, true));
    if (!data_) throw std::bad_alloc();
  }
  char* data() { return data_; }
  // Hands the whole pages of the first `bytes` back to the system.
  void Release(std::size_t bytes) {
    const std::size_t upTo = bytes / Page() * Page();
    if (upTo > released_) {
      ::madvise(data_ + released_, upTo - released_, MADV_DONTNEED);
      released_ = upTo;
    }
  }
  // Hands back the pages after the text (the room up to a whole large page).
  void ReleaseRoom() {
    const std::size_t end = (size + Page() - 1) / Page() * Page();
    if (end < capacity_) ::madvise(data_ + end, capacity_ - end, MADV_DONTNEED);
  }
  std::size_t size = 0;

 private:
  static std::size_t Page() {
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
  }
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t released_ = 0;
};

// Reads a regular file of at most kWholeReadBytes whole; false when it is not
// one (the caller then reads it in blocks). *failed on a read error.
bool ReadWhole(std::FILE* f, WholeFile* file, bool* failed) {
  struct stat st {};
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<std::uint64_t>(st.st_size) > kWholeReadBytes)
    return false;
  // What the file holds when it is opened; anything written to it later is
  // not part of this run's input.
  const auto size = static_cast<std::size_t>(st.st_size);
  file->Allocate(size);
  while (file->size < size) {
    const ::ssize_t r = ::read(::fileno(f), file->data() + file->size, size - file->size);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      *failed = true;
      return true;
    }
    if (r == 0) break;
    file->size += static_cast<std::size_t>(r);
  }
  file->ReleaseRoom();
  return true;
}

}  // namespace

namespace detail {

bool ReadInput(const std::string& path, LombSeries* series, std::string* error, bool planAhead) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot read the beat file \"" + path + "\".";
    return false;
  }
  WholeFile file;
  bool readError = false;
  if (ReadWhole(f, &file, &readError)) {
    std::fclose(f);
    if (readError) {
      *error = "cannot read the beat file \"" + path + "\".";
      return false;
    }
    const std::string_view whole(file.data(), file.size);
    // One line per beat, apart from blank lines: the arrays are sized once.
    std::size_t lines = platform::CountLineEnds(whole.data(), whole.size());
    if (!whole.empty() && whole.back() != '\n') ++lines;
    if (planAhead) PlanAheadFor(whole, lines);
    series->timeMs.reserve(std::min(lines, kMaxBeats));
    series->rrMs.reserve(std::min(lines, kMaxBeats));
    // The parsed text goes back to the system as the beats take its place:
    // the transform's plan and memory may well be there before the parsing
    // ends.
    if (ParseLines(whole, series, error, kReleaseStep,
                   [&file](std::size_t parsed) { file.Release(parsed); }))
      return true;
    *error = "\"" + path + "\", " + *error;
    return false;
  }
  LombInputParser parser(series);
  // A block and the unfinished line before it; a line longer than
  // kMaxLineBytes is refused before more of it is read. 64 KiB blocks read as
  // fast as larger ones, and a beat file of a few lines does not make the
  // program fill a megabyte.
  std::vector<char> buffer(std::size_t{1} << 16);
  std::size_t kept = 0;
  bool ok = true;
  for (;;) {
    const std::size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, f);
    if (got == 0) {
      readError = std::ferror(f) != 0;
      if (!readError && kept > 0) ok = parser.AddLine(std::string_view(buffer.data(), kept), error);
      break;
    }
    const char* p = buffer.data();
    const char* end = p + kept + got;
    while (ok) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (!nl) break;
      ok = parser.AddLine(std::string_view(p, nl - p), error);
      p = nl + 1;
    }
    if (!ok) break;
    kept = static_cast<std::size_t>(end - p);
    if (kept > kMaxLineBytes) {
      *error = LongLineText(parser.LineNumber() + 1);
      ok = false;
      break;
    }
    std::memmove(buffer.data(), p, kept);
  }
  std::fclose(f);
  if (readError) {
    *error = "cannot read the beat file \"" + path + "\".";
    return false;
  }
  if (ok) ok = parser.Finish(error);
  if (!ok) *error = "\"" + path + "\", " + *error;
  return ok;
}

}  // namespace detail

bool ReadLombInputFile(const std::string& path, LombSeries* series, std::string* error) {
  return detail::ReadInput(path, series, error, false);
}

}  // namespace lomb
