/*
 * Defines the on-disk layouts that pass a recording between programs: a 16-bit sample file ending
 * in a four-word rate trailer, a tab-separated RR text file and an event-marker text file. Writers
 * build the trailer first and commit each file in one step through platform::AtomicFileWriter.
 * Readers work from the end of a sample file, or line by line through platform::ForEachTextLine,
 * so large files are never held whole. Samples are stored little-endian on every host:
 * little-endian processors copy the words as they are, and others convert them through
 * WordFromBytes and WordToBytes.
 */
#include "prep/handover/HandOverFiles.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/TextLines.h"
#include "prep/handover/TextNumbers.h"
#include "shared/Numbers.h"

namespace prep {

// Each path is the work folder joined with one of the fixed names from the header.
fs::path ECGTempFile(const fs::path& workFolder) { return workFolder / ECGTempFileName; }
fs::path UnfilteredECGFile(const fs::path& workFolder) {
  return workFolder / UnfilteredECGFileName;
}
fs::path RRTempFile(const fs::path& workFolder) { return workFolder / RRTempFileName; }
fs::path EventMarkerFile(const fs::path& workFolder) { return workFolder / EventMarkerFileName; }

// ---- Trailer ----

bool MakeTrailer(double samplingRateHz, std::array<std::int16_t, TrailerWords>& words,
                 std::string& error) {
  // nearbyint uses the current rounding mode, which by default rounds halves to even: 499.5 Hz
  // becomes 500 and 500.5 Hz also becomes 500.
  const double rate = std::nearbyint(samplingRateHz);
  // isfinite is tested on the input because NaN fails both range comparisons and would otherwise
  // pass.
  if (!std::isfinite(samplingRateHz) || rate < 1 || rate > MaxTrailerRateHz) {
    error = "The sampling rate of " + FixedDot(samplingRateHz, 0) +
            " Hz cannot be stored in the ECG sample file (1 to 32767 Hz).";
    return false;
  }
  const auto r = static_cast<std::int16_t>(rate);
  // The rate fills the first two words and the two marks fill the last two, which is the layout
  // IsTrailer and InspectSampleFile expect.
  words = {r, r, TrailerMark1, TrailerMark2};
  return true;
}

bool IsTrailer(std::span<const std::int16_t, TrailerWords> lastWords) {
  return lastWords[2] == TrailerMark1 && lastWords[3] == TrailerMark2;
}

bool InspectSampleFile(const fs::path& path, SampleFileInfo& info, std::string& error) {
  // The info is reset first, so a failed call leaves zero words and no trailer.
  info = {};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Cannot open the ECG sample file " + path.string() + ".";
    return false;
  }
  in.seekg(0, std::ios::end);
  const auto bytes = static_cast<std::uint64_t>(in.tellg());
  // An odd last byte is not counted: a 1001-byte file gives 500 words.
  info.words = bytes / 2;
  if (info.words >= TrailerWords) {
    unsigned char raw[2 * TrailerWords];
    // The read starts at the first of the last four words: with 500 words it starts at byte (500 -
    // 4) * 2 = 992.
    in.seekg(static_cast<std::streamoff>((info.words - TrailerWords) * 2));
    if (!in.read(reinterpret_cast<char*>(raw), sizeof raw)) {
      error = "Cannot read the ECG sample file " + path.string() + ".";
      return false;
    }
    std::array<std::int16_t, TrailerWords> w;
    // The words are decoded as little-endian whatever the host's byte order.
    for (int i = 0; i < TrailerWords; ++i) w[i] = WordFromBytes(raw + 2 * i);
    info.hasTrailer = IsTrailer(w);
    // The rate is taken from word 0, the first of the two rate words MakeTrailer writes.
    if (info.hasTrailer) info.trailerRate = w[0];
  }
  return true;
}

// For example, a trailer rate of 1000 Hz gives 1000 / 500 = 2.0 samples per 2 ms.
double RateFactorFromTrailer(const SampleFileInfo& info, double fallback) {
  // A trailer whose rate word is 0 or negative carries no rate.
  return info.hasTrailer && info.trailerRate > 0 ? RateFactorOf(info.trailerRate) : fallback;
}

// ---- Reading and writing samples ----

bool SampleFileReader::Open(const fs::path& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) {
    error = "Cannot open the ECG sample file " + path.string() + ".";
    return false;
  }
  return true;
}

std::size_t SampleFileReader::Read(std::span<std::int16_t> out) {
  if (!file_ || out.empty()) return 0;
  // On a little-endian host the file's bytes already are the words, so they are read straight into
  // the caller's buffer.
  if constexpr (std::endian::native == std::endian::little) {
    // The file's byte order is the processor's: the words are read in place.
    const std::size_t got = std::fread(out.data(), 1, out.size_bytes(), file_);
    // A short read at the end of the file is normal; failed_ is set only when the stream reports
    // an error.
    if (got < out.size_bytes() && std::ferror(file_)) failed_ = true;
    // An odd last byte is not a word; the next read starts after it, as below.
    return got / 2;
  }
  // bytes_ keeps its size between calls, so blocks of the same size read without new allocations.
  bytes_.resize(out.size() * 2);
  const std::size_t got = std::fread(bytes_.data(), 1, bytes_.size(), file_);
  if (got < bytes_.size() && std::ferror(file_)) failed_ = true;
  const std::size_t words = got / 2;
  for (std::size_t i = 0; i < words; ++i) out[i] = WordFromBytes(bytes_.data() + 2 * i);
  return words;
}

SampleFileReader::~SampleFileReader() {
  if (file_) std::fclose(file_);
}

// Impl keeps the AtomicFileWriter out of the header; bytes is a conversion buffer used only on
// big-endian hosts.
struct SampleFileWriter::Impl {
  platform::AtomicFileWriter writer;
  std::vector<unsigned char> bytes;
};

SampleFileWriter::SampleFileWriter() : impl_(std::make_unique<Impl>()) {}
SampleFileWriter::~SampleFileWriter() = default;

bool SampleFileWriter::Open(const fs::path& target, std::string& error, bool synced) {
  return impl_->writer.Open(target, &error, synced);
}

// Each word takes two bytes on disk.
void SampleFileWriter::Reserve(std::uint64_t words) { impl_->writer.Reserve(2 * words); }

void SampleFileWriter::Write(std::span<const std::int16_t> words) {
  if constexpr (std::endian::native == std::endian::little) {
    impl_->writer.Write(
        std::string_view(reinterpret_cast<const char*>(words.data()), words.size_bytes()));
    return;
  }
  auto& bytes = impl_->bytes;
  bytes.resize(words.size() * 2);
  for (std::size_t i = 0; i < words.size(); ++i) WordToBytes(words[i], bytes.data() + 2 * i);
  impl_->writer.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool SampleFileWriter::Commit(std::string& error) { return impl_->writer.Commit(&error); }

bool WriteSampleFile(const fs::path& path, std::span<const std::int16_t> samples,
                     double samplingRateHz, std::string& error) {
  std::array<std::int16_t, TrailerWords> trailer;
  // The trailer is built before the file is opened, so an unusable rate leaves the target
  // untouched.
  if (!MakeTrailer(samplingRateHz, trailer, error)) return false;
  SampleFileWriter writer;
  if (!writer.Open(path, error)) return false;
  writer.Write(samples);
  writer.Write(trailer);
  // Returning before Commit leaves the target as it was.
  return writer.Commit(error);
}

// ---- RR temp file ----

std::string FormatRRLine(const RRLine& line) {
  return FixedDot(line.timeMs, 2) + '\t' + FixedDot(line.rrMs, 2) + "\r\n";
}

std::string FormatRRHeader(std::string_view date, std::string_view startTime) {
  return std::string(date) + '\t' + std::string(startTime) + "\r\n";
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Next field of blank- or TAB-separated text.
std::string_view NextField(std::string_view& text) {
  // Leading blanks and TABs are skipped, and the field runs to the next blank or TAB. text is
  // advanced past the field: "  12\t34" gives "12" and leaves "\t34".
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  std::size_t j = i;
  while (j < text.size() && !IsBlank(text[j])) ++j;
  auto field = text.substr(i, j - i);
  text.remove_prefix(j);
  return field;
}

}  // namespace

bool ParseRRLine(std::string_view text, RRLine& line) {
  const auto t = NextField(text);
  const auto r = NextField(text);
  // Both fields must be present and both must parse as numbers.
  return !t.empty() && !r.empty() && TryStrToFloat(t, line.timeMs) && TryStrToFloat(r, line.rrMs);
}

bool ForEachRRLine(const fs::path& path, bool skipHeader,
                   const std::function<bool(const RRLine&)>& visit, std::string& error) {
  std::error_code ec;
  // The path is checked here so the message names the file before any reading starts.
  if (!fs::exists(path, ec)) {
    error = "Cannot open the RR file " + path.string() + ".";
    return false;
  }
  // Wide: a file may hold more lines than an int counts.
  std::uint64_t lineNo = 0;
  bool valid = true;
  const bool read = platform::ForEachTextLine(
      path.string(), platform::kMaxTextLineLength,
      [&](std::string_view s) {
        ++lineNo;
        // The skipped header is still counted, so reported line numbers match the lines in the
        // file.
        if (lineNo == 1 && skipHeader) return true;
        while (!s.empty() && s.back() == '\r') s.remove_suffix(1);
        // A line of only blanks and TABs is skipped but still counted.
        if (s.find_first_not_of(" \t") == std::string_view::npos) return true;
        RRLine line;
        if (!ParseRRLine(s, line)) {
          error = "Invalid numeric input in line " + std::to_string(lineNo) + " of " +
                  path.filename().string() + ".";
          // The assignment returns false, which stops the line loop; valid makes the whole call
          // fail whatever ForEachTextLine returns for an early stop.
          return valid = false;
        }
        // When visit returns false the loop stops, while valid stays true, so the call succeeds.
        return visit(line);
      },
      error);
  return read && valid;
}

bool ReadRRTempFile(const fs::path& path, bool skipHeader, RRFileContent& content,
                    std::string& error) {
  // Cleared before reading and again on failure, so the caller never sees a partly read file.
  content = {};
  const bool read = ForEachRRLine(
      path, skipHeader,
      [&](const RRLine& line) {
        content.lines.push_back(line);
        // Lines are not sorted, so endTimeMs is the time of the last line in the file.
        content.endTimeMs = line.timeMs;
        return true;
      },
      error);
  if (!read) content = {};
  return read;
}

// ---- Marker files ----

bool IsMarkerLabelChar(char c) {
  // Explicit character ranges keep the result independent of the locale.
  return c == ' ' || c == '(' || c == ')' || c == '+' || c == ',' || c == '-' || c == '.' ||
         c == ':' || c == ';' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

std::string KeepMarkerLabelChars(std::string_view label) {
  std::string out;
  for (char c : label)
    if (IsMarkerLabelChar(c)) out += c;
  return out;
}

void ReadMarkerFile(const fs::path& path, TMarkerList& list, std::string& warning) {
  // The list is reset first, so a missing file gives an empty list with MarkersPresent false.
  list = {};
  warning.clear();
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  std::size_t lines = 0;
  const bool read = platform::ForEachTextLine(
      path.string(), platform::kMaxTextLineLength,
      [&](std::string_view s) {
        // Every line is counted, including those past the limit, so the warning can report the
        // full number.
        ++lines;
        // Past 255 markers the callback still returns true, so counting runs to the end of the
        // file.
        if (list.MarkerCount >= MaxMarkers) return true;
        while (!s.empty() && s.back() == '\r') s.remove_suffix(1);
        const auto tab = s.find('\t');
        // A line without a TAB is taken whole as the time, with an empty label.
        const auto timeText = tab == std::string_view::npos ? s : s.substr(0, tab);
        const auto label = tab == std::string_view::npos ? std::string_view() : s.substr(tab + 1);
        // Times are stored in ms and held in s: "1 500,5" gives 1500.5 ms, which is 1.5005 s.
        list.MarkerTimes.push_back(StrToFloatAnyDecimal(timeText) / 1000.0);
        list.MarkerLabels.push_back(KeepMarkerLabelChars(label));
        ++list.MarkerCount;
        return true;
      },
      warning);
  if (!read) {
    // An unreadable file gives no markers at all, only its reason.
    list = {};
    return;
  }
  // A readable file sets MarkersPresent even when it holds no lines.
  list.MarkersPresent = true;
  if (lines > static_cast<std::size_t>(MaxMarkers))
    warning = "The event-marker file holds " + std::to_string(lines) +
              " markers; only the first 255 are used.";
}

bool WriteMarkerFile(const fs::path& path, std::span<const MarkerLine> lines, std::string& error) {
  std::string text;
  // Each marker becomes one CR LF line, in the order given.
  for (const auto& l : lines) text += l.time + '\t' + l.label + "\r\n";
  return WriteTextFileAtomically(path, text, error);
}

// ---- Deleting and copying ----

std::string DeleteHandOverFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return {};
  // A false result or a set error code both give the same message.
  if (!fs::remove(path, ec) || ec) return "File I/O error.";
  return {};
}

bool AppendFileTo(const fs::path& source, platform::AtomicFileWriter& out, std::string& error) {
  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (!in) {
    error = "Cannot open " + source.string() + ".";
    return false;
  }
  // The file is copied in 64 KiB blocks, so a large source is never held in memory whole.
  unsigned char block[65536];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0)
    out.Write(std::string_view(reinterpret_cast<const char*>(block), got));
  // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
  const bool readFailed = std::ferror(in) != 0;
  // The source is closed before either result is returned.
  std::fclose(in);
  if (readFailed) {
    error = "Cannot read " + source.string() + ".";
    return false;
  }
  return true;
}

bool CopyFileTXT(const fs::path& source, const fs::path& destination, std::string& error,
                 std::string_view tail) {
  // The source first: a missing one leaves no temporary to remove.
  std::error_code ec;
  if (!fs::exists(source, ec)) {
    error = "Cannot open " + source.string() + ".";
    return false;
  }
  platform::AtomicFileWriter out;
  // A failure in Open or AppendFileTo returns before Commit, leaving the destination as it was.
  if (!out.Open(destination, &error) || !AppendFileTo(source, out, error)) return false;
  // The tail follows the copied bytes directly, with nothing added between them.
  if (!tail.empty()) out.Write(tail);
  return out.Commit(&error);
}

bool WriteTextFileAtomically(const fs::path& path, std::string_view content, std::string& error) {
  return platform::WriteFileAtomically(path, content, &error);
}

}  // namespace prep
