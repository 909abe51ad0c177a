#include "analysis/core/RRIFile.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "analysis/core/TextLines.h"
#include "analysis/core/Variable.h"
#include "platform/AtomicFile.h"
#include "platform/Parallel.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

constexpr char Blank = ' ';
constexpr char Tab = '\t';
constexpr char NoSeparator = 0;
constexpr std::size_t BeatCapacity = std::size_t(MaxBeats) + 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A blank in the line makes the blank the separator, a TAB wins over it; a
// line with neither leaves the separator as it was.
char UpdateSeparator(std::string_view compacted, char separator) {
  if (compacted.find(Blank) != std::string_view::npos) separator = Blank;
  if (compacted.find(Tab) != std::string_view::npos) separator = Tab;
  return separator;
}

std::string_view Sep(const char& separator) {
  return separator == NoSeparator ? std::string_view{} : std::string_view(&separator, 1);
}

bool IsNumber(std::string_view s) {
  double v = 0;
  return TryStrToFloat(s, v);
}

// The common form of a data value, digits with an optional fraction and no
// exponent, read without the general conversion. With at most 15 digits the
// digits form an exact integer and ten to the number of decimals is exact,
// so the one division rounds exactly as the general conversion does: the
// value is the same double. False (v untouched) for any other form.
bool ShortDecimal(std::string_view s, double& v) {
  static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const std::size_t n = s.size();
  std::uint64_t digits = 0;  // wraps harmlessly past 15 digits, which are refused
  int count = 0, decimals = 0;
  for (; i < n && IsDigit(s[i]); ++i, ++count) digits = digits * 10 + (s[i] - '0');
  if (i < n && s[i] == '.') {
    for (++i; i < n && IsDigit(s[i]); ++i, ++count, ++decimals) digits = digits * 10 + (s[i] - '0');
  }
  if (count == 0 || count > 15) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) return false;
  v = double(digits) / PowersOfTen[decimals];
  return true;
}

// The number at the start of the text ('.' as decimal point, optional leading
// blanks, sign and exponent); what follows it is ignored, so "81.2x" is 81.2
// and "812,50" is 812. No number, or one a single cannot hold, reads as 0.
double LeadingNumber(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n && (s[i] == Blank || s[i] == Tab)) ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= n) return 0;
  if (!IsDigit(s[i]) && !(s[i] == '.' && i + 1 < n && IsDigit(s[i + 1]))) return 0;
  double v = 0;
  if (!ShortDecimal(s.substr(i), v)) {
    auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + n, v, std::chars_format::general);
    if (ec != std::errc() || !(std::fabs(v) <= FLT_MAX)) return 0;
  }
  return negative ? -v : v;
}

// The value of a data line: the number after the last separator of the line
// compacted on blanks; 0 when the line holds no separator.
double LineValue(std::string_view line, char separator) {
  if (separator == Blank) {
    std::size_t b = line.find_first_not_of(Blank);
    if (b == std::string_view::npos) return 0;
    std::size_t e = line.find_last_not_of(Blank);
    line = line.substr(b, e - b + 1);
  } else if (separator != Tab) {
    return 0;
  }
  std::size_t p = line.rfind(separator);
  if (p == std::string_view::npos) return 0;
  return LeadingNumber(line.substr(p + 1));
}

std::size_t FieldCount(std::string_view compacted, char separator) {
  if (separator == NoSeparator) return 1;
  return static_cast<std::size_t>(std::count(compacted.begin(), compacted.end(), separator)) + 1;
}

// Tries one layout of the header line; true when `time` is a valid clock time.
bool TryHeader(std::string_view time, std::string_view date, RRIRecording& rec) {
  if (!PassesHeaderTimeTest(time)) return false;
  std::string normalised = NormaliseHeaderTime(time);
  double days = 0;
  if (!ParseTimeOfDay(normalised, days)) return false;
  rec.hasHeaderLine = true;
  rec.headerTimeText = normalised;
  rec.headerStartTime = days;
  rec.headerDateText = std::string(date);
  return true;
}

// Header detection on the first line: date then time, or time then date (the
// second layout wins when both are times). A line of more than two fields, or
// a candidate that is no valid time, is no header: the line then counts as a
// data line.
void DetectHeader(const std::string& line1, char separator, RRIRecording& rec) {
  if (FieldCount(line1, separator) > 2) return;
  const std::string before = StrBefore(Sep(separator), line1);
  const std::string after = StrAfter(Sep(separator), line1);
  TryHeader(after, before, rec);
  TryHeader(before, after, rec);
}

// A date as header lines write it: three groups of digits joined by one of
// '/', '.' or '-' (12.03.2005, 1/1/00, 2005-03-12).
bool HasDateForm(std::string_view field) {
  char joint = 0;
  int groups = 1;
  std::size_t digits = 0;
  for (char c : field) {
    if (IsDigit(c)) {
      if (++digits > 4) return false;
      continue;
    }
    if ((c != '/' && c != '.' && c != '-') || digits == 0 || (joint && c != joint)) return false;
    joint = c;
    digits = 0;
    ++groups;
  }
  return digits > 0 && groups == 3;
}

// A clock time: the header time test, or h:mm[:ss] with a fraction of a
// second, which that test refuses.
bool HasTimeForm(std::string_view field) {
  if (PassesHeaderTimeTest(field)) return true;
  std::size_t i = 0;
  int groups = 0;
  for (;;) {
    const std::size_t start = i;
    while (i < field.size() && IsDigit(field[i])) ++i;
    if (i == start || i - start > 2) return false;
    if (++groups < 3 && i < field.size() && field[i] == ':') {
      ++i;
      continue;
    }
    break;
  }
  if (groups < 2 || i >= field.size() || field[i] != '.') return false;
  const std::size_t fraction = ++i;
  while (i < field.size() && IsDigit(field[i])) ++i;
  return i > fraction && i == field.size();
}

// A first line of a date and a time that is no valid clock time: a header
// line all the same, never a beat. `time` receives the time field.
bool IsInvalidHeaderLine(const std::string& line1, char separator, std::string& time) {
  if (separator == NoSeparator || FieldCount(line1, separator) != 2) return false;
  const std::string before = StrBefore(Sep(separator), line1);
  const std::string after = StrAfter(Sep(separator), line1);
  if (HasDateForm(before) && HasTimeForm(after))
    time = after;
  else if (HasTimeForm(before) && HasDateForm(after))
    time = before;
  else
    return false;
  return true;
}

std::string InvalidHeaderTimeMessage(const std::string& time) {
  return "'" + time +
         "' is not a valid time!\r\nThe first line of the file (date and start time) was "
         "skipped; the start time of the recording is not known.";
}

std::string NoBeatsMessage(const std::string& fileName) {
  return "Selected file holds no RR intervals!\r\n(" + fileName +
         ": every data line must end with an RR interval in ms greater than 0, after a blank "
         "or a TAB)";
}

// The time (s) of the beat after one at `time`, given its interval (ms) as
// parsed: one rounding to single precision per beat, whichever way the file
// is read.
float NextBeatTime(float time, double intervalMs) {
  return static_cast<float>(double(time) + intervalMs / 1000.0);
}

// The chunks of a long file are read side by side; each beat's time needs
// the parsed double of its interval (not the single stored), summed in beat
// order. Until the sum reaches it, the double waits in the beat's two
// single-precision slots, interval and time, so that no further memory is
// needed.
void Park(double value, float& interval, float& time) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto low = static_cast<std::uint32_t>(bits), high = static_cast<std::uint32_t>(bits >> 32);
  std::memcpy(&interval, &low, sizeof low);
  std::memcpy(&time, &high, sizeof high);
}

double Unpark(const float& interval, const float& time) {
  std::uint32_t low = 0, high = 0;
  std::memcpy(&low, &interval, sizeof low);
  std::memcpy(&high, &time, sizeof high);
  return std::bit_cast<double>(std::uint64_t(high) << 32 | low);
}

// The beat times are one running sum in beat order, while the chunks' values
// come in as their workers finish them. The worker that finishes the chunk
// the sum has reached sums it, and every chunk after it that is in by then;
// the others leave theirs for it. So the sum runs beside the parsing.
class TOrderedSum {
 public:
  explicit TOrderedSum(std::size_t from) : reached_(from) {}
  // Lines [first, end) are in; sum(begin, end) runs once for every range, in
  // order of the lines.
  template <class Sum>
  void Done(std::size_t first, std::size_t end, Sum&& sum) {
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_.emplace(first, end);
    if (first != reached_) return;
    for (auto it = waiting_.find(reached_); it != waiting_.end(); it = waiting_.find(reached_)) {
      const auto [begin, stop] = *it;
      waiting_.erase(it);
      lock.unlock();
      sum(begin, stop);
      lock.lock();
      reached_ = stop;
    }
  }

 private:
  std::mutex mutex_;
  std::map<std::size_t, std::size_t> waiting_;
  std::size_t reached_;
};

// Files with less than this after their first beat (a day's recording at a
// high heart rate still) are read line by line. Reading in chunks costs about
// 1.8 times the CPU at every size (two passes, a buffer per worker) and pays
// only in wall time: for a day's recording a few milliseconds, which every
// reload would pay for in CPU.
constexpr long long ChunkedFrom = 4 << 20;
// A worker per 256 KB, each taking about four chunks of 64 to 128 KB. Small
// chunks serve a day's file (about 2 MB): a worker's buffer is then fewer
// pages, whose first touch each costs a fault, and a worker held up by the
// machine keeps less of the file from the others (it opens about 0.5 ms
// sooner in a new process than with chunks of 128 KB). Larger ones serve
// longer files, where the chunks' own cost (a read and a turn of the ordered
// sum each) counts more.
constexpr long long WorkerBytes = 256 << 10;
constexpr long long ChunksPerWorker = 4;
constexpr std::size_t MinChunkBytes = 64 << 10, MaxChunkBytes = 128 << 10;

// Where the beats go as they are read: a recording's own arrays ...
class VectorBeats {
 public:
  VectorBeats(std::vector<float>& intervals, std::vector<float>& times)
      : intervals_(intervals), times_(times) {
    // Reserving the capacity only maps address space; pages are touched as
    // beats arrive, and no beat is ever copied to grow the arrays.
    intervals_.reserve(BeatCapacity);
    times_.reserve(BeatCapacity);
  }
  std::size_t Size() const { return intervals_.size(); }
  void Add(float interval, float time) {
    intervals_.push_back(interval);
    times_.push_back(time);
  }
  void Resize(std::size_t n) {
    intervals_.resize(n);
    times_.resize(n);
  }
  void Pop() {
    intervals_.pop_back();
    times_.pop_back();
  }
  float* Intervals() { return intervals_.data(); }
  float* Times() { return times_.data(); }

 private:
  std::vector<float>& intervals_;
  std::vector<float>& times_;
};

// ... or arrays of the full capacity that hold no beat, every value 0. No
// value is set twice and no page is touched but those of the beats; what lies
// past the beats stays 0, and Clear makes every value 0 again.
class ArrayBeats {
 public:
  ArrayBeats(float* intervals, float* times) : intervals_(intervals), times_(times) {}
  std::size_t Size() const { return size_; }
  void Add(float interval, float time) {
    intervals_[size_] = interval;
    times_[size_] = time;
    ++size_;
  }
  void Resize(std::size_t n) {
    if (n < size_) {
      std::fill(intervals_ + n, intervals_ + size_, 0.0f);
      std::fill(times_ + n, times_ + size_, 0.0f);
    }
    size_ = n;
  }
  void Pop() { Resize(size_ - 1); }
  void Clear() { Resize(0); }
  float* Intervals() { return intervals_; }
  float* Times() { return times_; }

 private:
  float* intervals_;
  float* times_;
  std::size_t size_ = 0;
};

std::string TooManyBeatsMessage() {
  return "Selected file holds more than " + std::to_string(BeatCapacity) +
         " beats!\r\nOnly the first " + std::to_string(BeatCapacity) + " beats were read.";
}

}  // namespace

bool PassesHeaderTimeTest(std::string_view candidate) {
  if (IsNumber(candidate)) return false;
  if (candidate.find_first_of(":.") == std::string_view::npos) return false;
  std::size_t k = candidate.find_first_not_of("0123456789");
  std::size_t last = candidate.rfind(candidate[k]);
  return candidate.size() - last - 1 <= 2;
}

std::string NormaliseHeaderTime(std::string_view candidate) {
  std::string out(candidate);
  for (char& c : out)
    if (!IsDigit(c) && c != '.' && c != 'A' && c != 'P' && c != 'M' && c != Blank) c = ':';
  return out;
}

bool ParseTimeOfDay(std::string_view text, double& days) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto skipBlanks = [&] {
    while (i < n && text[i] == Blank) ++i;
  };
  auto number = [&](int& value) {
    std::size_t start = i;
    value = 0;
    while (i < n && IsDigit(text[i]) && i - start < 4) value = value * 10 + (text[i++] - '0');
    return i > start && !(i < n && IsDigit(text[i]));
  };
  int h = 0, m = 0, s = 0;
  skipBlanks();
  if (!number(h)) return false;
  if (i < n && text[i] == ':') {
    ++i;
    if (!number(m)) return false;
    if (i < n && text[i] == ':') {
      ++i;
      if (!number(s)) return false;
    }
  }
  skipBlanks();
  if (i + 1 < n && (text[i] == 'A' || text[i] == 'P') && text[i + 1] == 'M') {
    if (h < 1 || h > 12) return false;
    if (text[i] == 'A' && h == 12) h = 0;
    if (text[i] == 'P' && h < 12) h += 12;
    i += 2;
    skipBlanks();
  }
  if (i != n || h > 23 || m > 59 || s > 59) return false;
  days = (h * 3600.0 + m * 60.0 + s) / 86400.0;
  return true;
}

std::string FormatClockTime(double days, bool withMilliseconds) {
  constexpr long long MsPerDay = 86400000;
  long long ms = std::llround(days * double(MsPerDay)) % MsPerDay;
  if (ms < 0) ms += MsPerDay;
  const long long h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, f = ms % 1000;
  char buf[32];
  if (withMilliseconds)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld.%03lld", h, m, s, f);
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", h, m, s);
  return buf;
}

FileStatus ReadRRIFile(const std::string& fileName, RRIRecording& rec) {
  return ReadRRIFile(fileName, rec, 0, 0);
}

namespace {

// One reading of a file's beats into `beats` (which hold none) and of the
// rest of the recording into `rec`, whose arrays are left alone: the first
// lines, then the rest in chunks on workers or line by line.
template <class Beats>
class TBeatFileReading {
 public:
  TBeatFileReading(RRIRecording& rec, Beats& beats) : rec_(rec), beats_(beats) {}

  // False with the failure in `failed` when the file cannot be opened.
  bool Open(const std::string& fileName, FileStatus& failed);
  // Reads the first lines up to the first beat; false when reading must stop.
  bool ReadFirstLines();
  // The lines after the first beat on `workers` workers (0: as the rest's size
  // calls for); false when it is read line by line instead.
  bool ReadRestInChunks(int workers, std::size_t chunkBytes);
  void ReadRestByLine();
  FileStatus Finish(const std::string& fileName);

 private:
  bool Take(std::string_view line);
  // The beat after one at `time`; returns its time.
  float AddBeat(double value, float time) {
    time = NextBeatTime(time, value);
    beats_.Add(static_cast<float>(value), time);
    return time;
  }

  RRIRecording& rec_;
  Beats& beats_;
  TextLineReader reader_;
  FileStatus status_;
  char separator_ = NoSeparator;
  bool started_ = false;
  float lastTime_ = 0;
  bool finalZeroDropped_ = false;
  bool overflow_ = false;
};

template <class Beats>
bool TBeatFileReading<Beats>::Open(const std::string& fileName, FileStatus& failed) {
  rec_.headerDateText.clear();
  rec_.headerTimeText.clear();
  rec_.headerStartTime = 0;
  rec_.hasHeaderLine = rec_.hasClockTimes = false;
  rec_.fileLines = -1;
  std::string error;
  if (!reader_.Open(fileName, error)) {
    failed = {false, error, {}};
    return false;
  }
  return true;
}

// The first two lines decide the separator, the header and the time form.
template <class Beats>
bool TBeatFileReading<Beats>::ReadFirstLines() {
  std::string_view view;
  std::string line1, line2;
  bool hasLine1 = reader_.Next(view);
  if (hasLine1) line1.assign(view);
  bool hasLine2 = hasLine1 && reader_.Next(view);
  if (hasLine2) line2.assign(view);
  if (line1.size() >= 3 && line1.compare(0, 3, "\xEF\xBB\xBF") == 0) line1.erase(0, 3);

  const std::string compact1 = CompactChar(line1, Blank);
  separator_ = UpdateSeparator(compact1, NoSeparator);
  if (hasLine1) DetectHeader(compact1, separator_, rec_);
  std::string invalidTime;
  const bool skipLine1 =
      hasLine1 && !rec_.hasHeaderLine && IsInvalidHeaderLine(compact1, separator_, invalidTime);
  if (skipLine1) status_.warnings.push_back(InvalidHeaderTimeMessage(invalidTime));
  const std::string compact2 = CompactChar(line2, Blank);
  separator_ = UpdateSeparator(compact2, separator_);
  if (!compact2.empty() && !IsNumber(StrBefore(Sep(separator_), compact2)))
    rec_.hasClockTimes = true;

  bool go = true;
  if (hasLine1 && !rec_.hasHeaderLine && !skipLine1) go = Take(line1);
  if (go && hasLine2) go = Take(line2);
  while (go && !started_ && reader_.Next(view)) go = Take(view);
  return go;
}

// Returns false when reading must stop.
template <class Beats>
bool TBeatFileReading<Beats>::Take(std::string_view line) {
  const double value = LineValue(line, separator_);
  if (!started_) {
    // Positive as stored: a value below the float's range would be a first 0.
    if (static_cast<float>(value) > 0) {
      beats_.Add(static_cast<float>(value), 0.0f);
      started_ = true;
    }
    return true;
  }
  if (beats_.Size() == BeatCapacity) {
    // A final 0 would be dropped anyway; anything else is past capacity.
    if (value == 0 && reader_.AtEnd()) {
      finalZeroDropped_ = true;
    } else {
      overflow_ = true;
    }
    return false;
  }
  lastTime_ = AddBeat(value, lastTime_);
  return true;
}

template <class Beats>
bool TBeatFileReading<Beats>::ReadRestInChunks(int workers, std::size_t chunkBytes) {
  const long long rest = workers >= 0 ? reader_.RestSize() : -1;
  if (workers == 0 && rest >= ChunkedFrom) {
    workers = platform::PartsFor(rest, WorkerBytes);
    chunkBytes = static_cast<std::size_t>(
        std::clamp<long long>(rest / (ChunksPerWorker * workers), MinChunkBytes, MaxChunkBytes));
  }
  if (!(workers > 0 && rest >= 0)) return false;
  // Every line from here on is a beat up to the capacity; the line past
  // it is read for its value only.
  const std::size_t base = beats_.Size();
  const std::size_t room = BeatCapacity - base;
  std::size_t kept = 0, lines = 0;
  double pastCapacity = 0;
  float time = lastTime_;
  auto sum = [&](std::size_t first, std::size_t end) {
    // Locals, so that the running time stays in a register.
    float* interval = beats_.Intervals();
    float* at = beats_.Times();
    float t = time;
    for (std::size_t i = base + first; i < base + std::min(end, kept); ++i) {
      const double value = Unpark(interval[i], at[i]);
      interval[i] = static_cast<float>(value);
      t = NextBeatTime(t, value);
      at[i] = t;
    }
    time = t;
  };
  TOrderedSum ordered(0);
  const char separator = separator_;
  const bool read = reader_.ReadRestInChunks(
      room + 1, workers, chunkBytes,
      [&](std::size_t count) {
        kept = std::min(count, room);
        beats_.Resize(base + kept);
      },
      [&](std::size_t firstLine, std::string_view text) {
        std::string_view line;
        std::size_t i = base + firstLine;
        float* interval = beats_.Intervals();
        float* at = beats_.Times();
        for (; platform::CutLine(text, line); ++i) {
          const double value = LineValue(line, separator);
          if (i < BeatCapacity)
            Park(value, interval[i], at[i]);
          else
            pastCapacity = value;
        }
        ordered.Done(firstLine, i - base, sum);
      },
      lines);
  if (read && lines > room) {
    // A final 0 would be dropped anyway; anything else is past capacity.
    if (pastCapacity == 0 && lines == room + 1)
      finalZeroDropped_ = true;
    else
      overflow_ = true;
  }
  return true;
}

// After the first beat and below capacity every line simply adds a beat;
// the running time is a local of this loop, so that it stays in a register.
template <class Beats>
void TBeatFileReading<Beats>::ReadRestByLine() {
  std::string_view view;
  const char separator = separator_;
  bool go = true;
  float time = lastTime_;
  while (go && reader_.Next(view)) {
    if (started_ && beats_.Size() < BeatCapacity) {
      time = AddBeat(LineValue(view, separator), time);
    } else {
      lastTime_ = time;
      go = Take(view);
      time = lastTime_;
    }
  }
}

template <class Beats>
FileStatus TBeatFileReading<Beats>::Finish(const std::string& fileName) {
  if (reader_.Failed()) {
    return {false, reader_.ErrorText(), {}};
  }
  if (!started_) {
    return {false, NoBeatsMessage(fileName), {}};
  }
  if (!finalZeroDropped_ && beats_.Size() > 1 && beats_.Intervals()[beats_.Size() - 1] == 0)
    beats_.Pop();
  if (overflow_) status_.warnings.push_back(TooManyBeatsMessage());
  // The lines past the beats kept are counted, not read.
  std::size_t lines = 0;
  if (reader_.CountToEnd(lines)) rec_.fileLines = static_cast<long long>(lines);
  return status_;
}

// Reads the file's beats into `beats` (which hold none) and the rest of the
// recording into `rec`, whose arrays are left alone.
template <class Beats>
FileStatus ReadBeats(const std::string& fileName, RRIRecording& rec, Beats& beats, int workers,
                     std::size_t chunkBytes) {
  TBeatFileReading<Beats> reading(rec, beats);
  FileStatus failed;
  if (!reading.Open(fileName, failed)) return failed;
  if (reading.ReadFirstLines() && !reading.ReadRestInChunks(workers, chunkBytes))
    reading.ReadRestByLine();
  return reading.Finish(fileName);
}

// What a recording sets besides its beats, of which it holds n.
void ApplyRecordingFields(const RRIRecording& rec, std::size_t n) {
  LastBeatIndex = n == 0 ? 0 : static_cast<int32_t>(n - 1);
  HeaderDateText = rec.headerDateText;
  HeaderTimeText = rec.headerTimeText;
  HeaderStartTime = rec.headerStartTime;
  HasHeaderLine = rec.hasHeaderLine;
  HasClockTimes = rec.hasClockTimes;
  RecordStartTime = HeaderStartTime;
}

}  // namespace

FileStatus ReadRRIFile(const std::string& fileName, RRIRecording& rec, int workers,
                       std::size_t chunkBytes) {
  rec.rrIntervals.clear();
  rec.beatTimes.clear();
  VectorBeats beats(rec.rrIntervals, rec.beatTimes);
  return ReadBeats(fileName, rec, beats, workers, chunkBytes);
}

RRIReadResult ReadRRIFile(const std::string& fileName) {
  RRIReadResult result;
  result.status = ReadRRIFile(fileName, result.recording);
  return result;
}

bool LooksLikeRRIFile(const std::string& fileName) {
  TextLineReader reader;
  std::string error;
  if (!reader.Open(fileName, error)) return false;
  std::string_view line;
  std::string second;
  if (reader.Next(line) && reader.Next(line)) second.assign(line);
  std::string compact = CompactChar(second, Blank);
  std::replace(compact.begin(), compact.end(), Blank, Tab);
  const std::string tab(1, Tab);
  for (std::string field : {StrBefore(tab, compact), StrAfter(tab, compact)}) {
    field = StrBefore(".", StrBefore(",", field));
    std::int32_t value = 0;
    if (TryStrToInt(field, value)) return true;
  }
  return false;
}

void ApplyRRIRecording(const RRIRecording& rec) {
  const std::size_t n = std::min(rec.rrIntervals.size(), BeatCapacity);
  // Values past the new end belong to no beat. Everything past the last beat
  // is zero already (every writer of the arrays keeps it so), so only the
  // beats of the previous recording that lie past the new end are cleared:
  // a fresh process then never touches the pages of the unused capacity.
  const std::size_t used =
      std::min(static_cast<std::size_t>(LastBeatIndex) + 1, RRIntervals.size());
  // A long recording is copied in parts side by side.
  const int parts = platform::PartsFor(static_cast<long long>(n), 1 << 17);
  platform::ForEachPart(parts, [&](int part) {
    const platform::PartRange r = platform::RangeOfPart(static_cast<long long>(n), parts, part);
    std::copy(rec.rrIntervals.begin() + r.begin, rec.rrIntervals.begin() + r.end,
              RRIntervals.begin() + r.begin);
    std::copy(rec.beatTimes.begin() + r.begin, rec.beatTimes.begin() + r.end,
              BeatTimes.begin() + r.begin);
  });
  if (used > n) {
    std::fill(RRIntervals.begin() + n, RRIntervals.begin() + used, 0.0f);
    std::fill(BeatTimes.begin() + n, BeatTimes.begin() + used, 0.0f);
  }
  ApplyRecordingFields(rec, n);
}

FileStatus LoadRRIFile(long long* fileLines) {
  // Kept between loads so that its pages are not mapped afresh each time.
  static RRIRecording scratch;
  FileStatus status;
  if (LastBeatIndex == 0 && RRIntervals[0] == 0 && BeatTimes[0] == 0) {
    // No recording is loaded, so none can be lost: the beats are read
    // straight into the arrays, without a second copy of them to map and
    // fill. A read that fails leaves the arrays as they were, all 0.
    ArrayBeats beats(RRIntervals.data(), BeatTimes.data());
    try {
      status = ReadBeats(CurrentFileName, scratch, beats, 0, 0);
    } catch (...) {
      beats.Clear();
      throw;
    }
    if (status.ok)
      ApplyRecordingFields(scratch, beats.Size());
    else
      beats.Clear();
  } else {
    status = ReadRRIFile(CurrentFileName, scratch);
    if (status.ok) ApplyRRIRecording(scratch);
  }
  if (fileLines) *fileLines = scratch.fileLines;
  return status;
}

FileStatus WriteRRIFile(const std::string& fileName, std::span<const float> beatTimes,
                        std::span<const float> rrIntervals, const RRIWriteOptions& options) {
  FileStatus status;
  std::string error;
  platform::AtomicFileWriter writer;
  if (!writer.Open(fileName, &error)) return {false, error, {}};
  const std::size_t n = std::min(beatTimes.size(), rrIntervals.size());
  constexpr std::size_t ChunkSize = 1 << 20;
  std::string out;
  out.reserve(ChunkSize + 128);
  if (options.writeHeader) {
    const double first = n > 0 ? beatTimes[0] : 0.0;
    out += options.headerDateText;
    out += options.separator;
    out += FormatClockTime(options.startTime + first / 86400.0, false);
    out += "\r\n";
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (options.form == RRILineForm::Clock)
      out += FormatClockTime(options.startTime + double(beatTimes[i]) / 86400.0, true);
    else
      out += FloatStr(1000.0 * double(beatTimes[i]), 0, 2);
    out += options.separator;
    out += FloatStr(rrIntervals[i], 0, 2);
    out += "\r\n";
    if (out.size() >= ChunkSize) {
      writer.Write(out);
      out.clear();
    }
  }
  writer.Write(out);
  if (!writer.Commit(&error)) status = {false, error, {}};
  return status;
}

FileStatus SaveRRIFile(const std::string& fileName) {
  RRIWriteOptions options;
  options.separator = Blank;
  options.writeHeader = HasHeaderLine;
  options.headerDateText = HeaderDateText;
  options.startTime = HeaderStartTime;
  options.form = (HasClockTimes && !HasHeaderLine) ? RRILineForm::Clock : RRILineForm::Elapsed;
  const std::size_t n = static_cast<std::size_t>(LastBeatIndex) + 1;
  return WriteRRIFile(fileName, std::span<const float>(BeatTimes.data(), n),
                      std::span<const float>(RRIntervals.data(), n), options);
}

}  // namespace belvaro
