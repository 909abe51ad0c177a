#pragma once
// The files through which the readers hand a recording to the core: the
// temporary sample file with its rate trailer, the filter's work copy, the
// detected RR series and the event-marker lists. Readers and core share no
// memory for recording data, so every layout lives here, once.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class AtomicFileWriter;
}

namespace prep {

namespace fs = std::filesystem;

// One spelling per file name; every caller builds the path through these.
inline constexpr std::string_view ECGTempFileName = "Temp1.tmp";
inline constexpr std::string_view UnfilteredECGFileName = "Temp4.tmp";
inline constexpr std::string_view RRTempFileName = "Temp.tmp";
inline constexpr std::string_view EventMarkerFileName = "Temp.ema";
inline constexpr std::string_view VagusMarkerFileName = "Temp2.ema";
inline constexpr std::string_view VagusMarkerCopyName = "Temp3.ema";
inline constexpr std::string_view WavIntermediateFileName = "TempR.tmp";

fs::path ECGTempFile(const fs::path& workFolder);
fs::path UnfilteredECGFile(const fs::path& workFolder);
fs::path RRTempFile(const fs::path& workFolder);
fs::path EventMarkerFile(const fs::path& workFolder);

// ---- Temporary sample file: 16-bit LE samples, then 4 trailer words ----

inline constexpr int TrailerWords = 4;
inline constexpr std::int16_t TrailerMark1 = 11;
inline constexpr std::int16_t TrailerMark2 = 111;
// The rate word is read back as a signed 16-bit number.
inline constexpr int MaxTrailerRateHz = 32767;

// The four trailer words for a rate in Hz (rounded, halves to even). A rate
// the rate word cannot carry (below 1 or above 32767 Hz) is refused: the
// readers would take it as a different or negative rate.
bool MakeTrailer(double samplingRateHz, std::array<std::int16_t, TrailerWords>& words,
                 std::string& error);

// True when the last two of the four words are 11 and 111; nothing else is checked.
bool IsTrailer(std::span<const std::int16_t, TrailerWords> lastWords);

struct SampleFileInfo {
  std::uint64_t words = 0;       // length in 16-bit words, trailer included
  bool hasTrailer = false;       // last two words are 11 and 111
  std::int16_t trailerRate = 0;  // word 1 when hasTrailer
  // Words that are real samples: all but the trailer when there is one.
  std::uint64_t SampleCount() const { return hasTrailer ? words - TrailerWords : words; }
};

// Reads the size and the last four words. False with a message when the file
// cannot be read.
bool InspectSampleFile(const fs::path& path, SampleFileInfo& info, std::string& error);

// The RateFactor of a sampling rate (Hz): samples per 2 ms, the unit of the
// detector's positions.
constexpr double RateFactorOf(double rateHz) { return rateHz / 500.0; }
// RateFactor (sampling rate / 500) taken from a sample file: the trailer's rate
// when there is one and it is positive, otherwise `fallback`.
double RateFactorFromTrailer(const SampleFileInfo& info, double fallback);

// Little-endian 16-bit words from bytes, and back.
inline std::int16_t WordFromBytes(const unsigned char* b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
}
inline void WordToBytes(std::int16_t w, unsigned char* b) {
  const auto u = static_cast<std::uint16_t>(w);
  b[0] = static_cast<unsigned char>(u & 0xFF);
  b[1] = static_cast<unsigned char>(u >> 8);
}

// Reads 16-bit little-endian words in blocks, so large recordings stream.
class SampleFileReader {
 public:
  bool Open(const fs::path& path, std::string& error);
  // Reads up to out.size() words; returns how many were read (0 at the end).
  std::size_t Read(std::span<std::int16_t> out);
  bool Failed() const { return failed_; }
  ~SampleFileReader();

 private:
  std::FILE* file_ = nullptr;
  std::vector<unsigned char> bytes_;
  bool failed_ = false;
};

// Writes a sample file whole or not at all: samples go to a temporary file in
// the target's folder, which Commit renames over the target. Destroyed without
// Commit, it leaves the target as it was.
class SampleFileWriter {
 public:
  SampleFileWriter();
  ~SampleFileWriter();
  SampleFileWriter(const SampleFileWriter&) = delete;
  SampleFileWriter& operator=(const SampleFileWriter&) = delete;

  // synced: as for platform::AtomicFileWriter; a work-folder file that is
  // made again from its source on the next run may skip it.
  bool Open(const fs::path& target, std::string& error, bool synced = true);
  // Disk space for `words` words, set aside where the file system can.
  void Reserve(std::uint64_t words);
  void Write(std::span<const std::int16_t> words);
  void Write(std::int16_t word) { Write(std::span<const std::int16_t>(&word, 1)); }
  bool Commit(std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes samples followed by the trailer of `samplingRateHz`.
bool WriteSampleFile(const fs::path& path, std::span<const std::int16_t> samples,
                     double samplingRateHz, std::string& error);

// ---- RR temp file: "t<TAB>rr" lines in ms, two decimals, CR LF ----

struct RRLine {
  double timeMs = 0;  // beat time from the first sample
  double rrMs = 0;    // interval ending at this beat; 0 carries no interval
};

// "1234.50\t812.00\r\n", '.' whatever the locale.
std::string FormatRRLine(const RRLine& line);
// The optional first line: date, TAB, start time.
std::string FormatRRHeader(std::string_view date, std::string_view startTime);

// Parses one beat line: two numbers separated by any run of blanks or TABs,
// '.' as the only decimal point. False for anything else (a ',' included).
bool ParseRRLine(std::string_view text, RRLine& line);

struct RRFileContent {
  std::vector<RRLine> lines;  // every beat line, rr = 0 lines included
  double endTimeMs = 0;       // time of the last line read
};

// Hands each beat line of an RR temp file to `visit` in file order, one line
// in memory at a time; skipHeader drops the first line, blank lines are
// skipped. Reading stops early, with success, when `visit` returns false. A
// line that is not two numbers stops the load with "Invalid numeric input" and
// its line number.
bool ForEachRRLine(const fs::path& path, bool skipHeader,
                   const std::function<bool(const RRLine&)>& visit, std::string& error);

// Reads a whole RR temp file into memory, by the rules of ForEachRRLine: for
// files the program made and knows to be small. A file from outside is read
// with ForEachRRLine into storage of bounded size.
bool ReadRRTempFile(const fs::path& path, bool skipHeader, RRFileContent& content,
                    std::string& error);

// ---- Event-marker files: "time ms<TAB>label" ----

// MarkerCount is a byte: at most 255 markers are held.
inline constexpr int MaxMarkers = 255;

struct TMarkerList {
  std::vector<double> MarkerTimes;        // s
  std::vector<std::string> MarkerLabels;  // label characters only
  int MarkerCount = 0;
  bool MarkersPresent = false;
};

// The 71 characters a marker label keeps.
bool IsMarkerLabelChar(char c);
std::string KeepMarkerLabelChars(std::string_view label);

// Reads a marker file into `list`. A missing file gives an empty list with
// MarkersPresent false and no warning; so does a file that cannot be read or
// holds an overlong line, with the reason as the warning. More than 255 lines
// keep the first 255 and return a warning text; otherwise the warning is empty.
void ReadMarkerFile(const fs::path& path, TMarkerList& list, std::string& warning);

// Writes marker lines (time text, TAB, label) whole or not at all.
struct MarkerLine {
  std::string time;  // as the writer formats it (ms)
  std::string label;
};
bool WriteMarkerFile(const fs::path& path, std::span<const MarkerLine> lines, std::string& error);

// ---- Deleting and copying hand-over files ----

// Deletes a hand-over file when it exists. Returns "File I/O error." when it
// exists but cannot be removed, else an empty text.
std::string DeleteHandOverFile(const fs::path& path);

// Writes the bytes of `source` to `out` a block at a time. False with a
// message naming the source when it cannot be read; write errors are left to
// the writer's Commit or Finish.
bool AppendFileTo(const fs::path& source, platform::AtomicFileWriter& out, std::string& error);

// Copies a file byte for byte, followed by `tail`; the destination is written
// whole or not at all.
bool CopyFileTXT(const fs::path& source, const fs::path& destination, std::string& error,
                 std::string_view tail = {});

// Writes text whole or not at all.
bool WriteTextFileAtomically(const fs::path& path, std::string_view content, std::string& error);

}  // namespace prep
