#pragma once
// MIT (PhysioNet WFDB) records: the header file and the signal storage
// formats 8, 16, 61, 80 and 212 with up to 32 signals in one file.
// GUI-free; the reader window uses it for its preview and its conversion.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace prep {

struct MitSignalInfo {
  std::string fileName;     // field 1: data file, relative to the header's folder
  std::string formatText;   // field 2 as written
  int format = 0;           // field 2 as a number (0 when it is none)
  std::string adcGain;      // field 3 as written (units and baseline included)
  std::string resolution;   // field 4 (bits)
  int adcZero = 0;          // field 5
  int initialValue = 0;     // field 6; the ADC zero when absent
  std::string description;  // the rest of the line after field 8
};

struct MitHeader {
  std::string recordName;
  int signalCount = 0;
  double samplingFrequency = 0;  // Hz
  std::int64_t sampleCount = 0;  // per signal; 0 when absent
  std::string baseTime, baseDate;
  std::vector<MitSignalInfo> signalHeaders;  // one per signal line
  std::vector<std::string> comments;
};

// The storage formats read here.
bool IsSupportedMitFormat(std::string_view formatText);
// Bytes of 8-bit formats are scaled by 16 to the 12-bit range of the others.
int MitFormatScale(int format);
// The range of a sample of the format (format 8: of its running value's start
// and the ADC zero): 12 bits for 212, 16 bits for the others. A header whose
// ADC zero or initial value lies outside it is refused.
struct MitValueRange {
  int low, high;
};
MitValueRange MitFormatRange(int format);

// A record holds at most this many signals; a header that declares more is
// refused before any of its signal lines is looked at.
inline constexpr int MaxMitSignals = 32;

// Checks a header before the reader window opens. ok false with `detail` the
// line that says why (empty when the message has no detail line):
// "The file is a multi-segment record!", "The record has more than 32
// signals!", "File <path> is missing.",
// "Format<f> is not supported.", and a record whose signals lie in different
// files or formats is refused as well.
struct MitCheckResult {
  bool ok = false;
  std::string detail;
};
MitCheckResult CheckMitHeader(std::string_view headerText, const std::filesystem::path& folder);
MitCheckResult CheckMitHeaderFile(const std::filesystem::path& headerPath);

// Parses the header text; false with a message when the record line or a
// signal line is missing or malformed.
bool ParseMitHeader(std::string_view headerText, MitHeader& header, std::string& error);
bool ReadMitHeaderFile(const std::filesystem::path& headerPath, MitHeader& header,
                       std::string& error);

// Digital sample values of the frames of one signal file: each frame holds one
// sample of every signal stored in the file, in signal order. Format 8 keeps a
// running value per signal from its initial value (first differences); 80 is
// offset binary (byte - 128); 212 packs the sample sequence two to three bytes,
// across frame boundaries, a lone last sample in two bytes.
class MitSignalFile {
 public:
  MitSignalFile() = default;
  ~MitSignalFile();
  MitSignalFile(const MitSignalFile&) = delete;
  MitSignalFile& operator=(const MitSignalFile&) = delete;

  // initialValues: one per signal (used by format 8). declaredFrames: the
  // header's sample count per signal (0 when absent), for ShortFileMessage.
  bool Open(const std::filesystem::path& path, int format, int signalCount,
            std::span<const int> initialValues, std::string& error,
            std::int64_t declaredFrames = 0);
  // Fills `frame` (signalCount values); false at the end of the file (a frame
  // whose bytes are incomplete is not delivered).
  bool ReadFrame(std::span<int> frame);
  int SignalCount() const { return signalCount_; }
  std::int64_t FramesRead() const { return framesRead_; }
  // Once reading has ended: a message when the file held fewer frames than its
  // header declares (the frames there were read), else an empty text.
  std::string ShortFileMessage() const;

 private:
  bool NextByte(std::uint8_t& b);
  bool NextSample(int signal, int& value);

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  int format_ = 0;
  int signalCount_ = 0;
  std::int64_t declaredFrames_ = 0, framesRead_ = 0;
  // Format 8: wide, so that no run of differences can overflow it; the
  // delivered value saturates at the int range.
  std::vector<std::int64_t> running_;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  bool havePending_ = false;  // format 212: second sample of a group
  int pending_ = 0;
};

// The record as the reader opens it: the header, the data file of its signals
// (all in one file and one format), and the value the reader works with.
struct MitRecord {
  MitHeader header;
  std::filesystem::path dataFile;
  int format = 0;
};
bool OpenMitRecord(const std::filesystem::path& headerPath, MitRecord& record, std::string& error);

// A signal's digital value as the reader previews and converts it: the ADC
// zero subtracted, the 8-bit formats scaled by 16 (computed wide: a format-8
// running value may lie far from the ADC zero).
inline std::int64_t MitReaderValue(int digital, const MitSignalInfo& signal) {
  return (std::int64_t{digital} - signal.adcZero) * MitFormatScale(signal.format);
}

}  // namespace prep
