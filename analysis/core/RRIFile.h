#pragma once
// The RRI file: the system's own RR-interval text file. An optional first
// line with the recording's date and clock start time, then one line per
// beat whose last field is the RR interval in ms. Beat times are never read
// back; they are rebuilt from the RR values.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace belvaro {

// Outcome of reading or writing a file. `message` is the text the program
// shows when `ok` is false; `warnings` are shown after a read that succeeded
// but left something out.
struct FileStatus {
  bool ok = true;
  std::string message;
  std::vector<std::string> warnings;
};

// What an RRI file holds, before it becomes the current recording.
struct RRIRecording {
  std::vector<float> rrIntervals;  // ms, [0] is the first positive value
  std::vector<float> beatTimes;    // s, [0] = 0, accumulated in single precision
  std::string headerDateText;      // the date field, never parsed
  std::string headerTimeText;      // the time field, normalised
  double headerStartTime = 0;      // days; 0 without header line
  bool hasHeaderLine = false;
  bool hasClockTimes = false;  // data lines carry h:mm:ss.mmm instead of elapsed ms
  // Lines of the file, counted as GetFileInfo counts them; -1 when not known
  // (the read failed, or failed past the beats it kept).
  long long fileLines = -1;
};

struct RRIReadResult {
  FileStatus status;
  RRIRecording recording;
};

// Reads an RRI file (CR LF or LF line ends). Fails with a message when the
// file cannot be read or holds no RR interval above 0; warns when it holds
// more beats than the recording can take (the rest is not read).
RRIReadResult ReadRRIFile(const std::string& fileName);
// The same into `recording`, reusing its memory (repeated loads of long files
// then touch no fresh pages).
FileStatus ReadRRIFile(const std::string& fileName, RRIRecording& recording);
// The same with the lines after the first beat read in chunks of `chunkBytes`
// on `workers` threads (0: as the file's size and the processors call for,
// one by one for a short file; below 0: one by one). The recording and the
// status are the same bit for bit however the file is read.
FileStatus ReadRRIFile(const std::string& fileName, RRIRecording& recording, int workers,
                       std::size_t chunkBytes);

// Makes `recording` the current recording: RRIntervals, BeatTimes,
// LastBeatIndex, the header fields and RecordStartTime.
void ApplyRRIRecording(const RRIRecording& recording);

// The open command's check before loading: true when the first or the second
// field of the file's second line begins with a whole number (a one-line file
// fails). Files that fail are not RRI files.
bool LooksLikeRRIFile(const std::string& fileName);

// Reads CurrentFileName into the current recording. On failure the current
// recording is left as it was. fileLines (when given) receives the file's
// line count (see RRIRecording), so that it need not be read a second time.
FileStatus LoadRRIFile(long long* fileLines = nullptr);

// The first-line test: true when `candidate` looks like a clock time (not a
// number as a whole, holds ':' or '.', at most two characters after the last
// occurrence of its first non-digit character).
bool PassesHeaderTimeTest(std::string_view candidate);
// Replaces every character that is not a digit, '.', 'A', 'P', 'M' or a
// blank by the time separator ':'.
std::string NormaliseHeaderTime(std::string_view candidate);
// Reads a normalised time of day (h[:m[:s]] with optional AM/PM) into a
// fraction of a day; false when it is no valid time.
bool ParseTimeOfDay(std::string_view text, double& days);

// Clock time of `days` (fraction of a day, date part ignored), rounded to the
// millisecond: "h:mm:ss" or, with milliseconds, "h:mm:ss.mmm".
std::string FormatClockTime(double days, bool withMilliseconds);

enum class RRILineForm {
  Elapsed,  // beat time in ms, separator, RR in ms
  Clock,    // h:mm:ss.mmm of start + beat time, separator, RR in ms
};

struct RRIWriteOptions {
  char separator = '\t';  // the analysis program's own Save As uses a blank
  RRILineForm form = RRILineForm::Elapsed;
  bool writeHeader = false;    // date, separator, clock time of the first beat
  std::string headerDateText;  // used when writeHeader
  double startTime = 0;        // days: clock of beat time 0 (header and clock form)
};

// Writes one line per beat (beat time in s, RR in ms; both spans of equal
// length), numbers with two decimals and '.', lines ended by CR LF. The file
// is written whole or not at all: an old file of that name stays intact when
// writing fails.
FileStatus WriteRRIFile(const std::string& fileName, std::span<const float> beatTimes,
                        std::span<const float> rrIntervals, const RRIWriteOptions& options);

// Save As of the analysis program: writes the whole current recording (beats
// 0 to LastBeatIndex) with a blank between the fields, in the form the loaded
// file had: with its header line (elapsed form), in the clock form when the
// data lines carried clock times, else in the elapsed form.
FileStatus SaveRRIFile(const std::string& fileName);

}  // namespace belvaro
