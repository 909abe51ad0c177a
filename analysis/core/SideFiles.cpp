/*
 * Reads and writes the event-marker and patient-record files that sit beside a data file,
 * exchanging their contents only through the globals MarkerTimes, MarkerTexts, MarkerCount and
 * PatientRecord, whose slots count from 1. Loading goes line by line through TextLineReader, while
 * saving first builds the whole text in memory and hands it to WriteWhole, which writes it
 * atomically. Each function returns a FileStatus: a default one means success, a failure carries
 * the error text, and a marker load may also carry warnings.
 */
#include "analysis/core/SideFiles.h"

#include <algorithm>

#include "analysis/core/TextLines.h"
#include "analysis/core/Variable.h"
#include "platform/AtomicFile.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

// Shortens s to at most length bytes; a shorter string is returned unchanged.
std::string Cut(std::string s, std::size_t length) {
  if (s.size() > length) s.resize(length);
  return s;
}

// A text field written on one line: line ends inside it become blanks, so
// the file keeps one line per entry.
std::string OneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\r', ' ');
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

FileStatus WriteWhole(const std::string& fileName, const std::string& content) {
  FileStatus status;
  std::string error;
  // The default FileStatus stands for success; it is replaced only when the atomic write fails,
  // and then the old file on disk stays as it was.
  if (!platform::WriteFileAtomically(fileName, content, &error)) status = {false, error, {}};
  return status;
}

}  // namespace

const CharSet MarkerTextChars = CharSet{' ', '(', ')', '+', ',', '-', '.', ':', ';'} |
                                CharSet::Digits() | CharSet::Range('A', 'Z') |
                                CharSet::Range('a', 'z');

std::string SideFileName(const std::string& dataFileName, std::string_view extension) {
  // Cuts exactly three characters whether or not a dot precedes them: "rec.rri" keeps "rec." and
  // gives "rec.ema", while "ab" keeps nothing and gives just the extension.
  const std::size_t keep = dataFileName.size() >= 3 ? dataFileName.size() - 3 : 0;
  return dataFileName.substr(0, keep) + std::string(extension);
}

std::string KeepCharsInSet(std::string_view s, const CharSet& charSet) {
  return KeepChars(s, charSet);
}

FileStatus LoadMarkerFile(const std::string& fileName) {
  FileStatus status;
  // MarkerCount is cleared first and set only after a clean read, so a failed open or read leaves
  // no markers held.
  MarkerCount = 0;
  TextLineReader reader;
  std::string error;
  if (!reader.Open(fileName, error)) return {false, error, {}};
  int32_t k = 0;
  std::string_view line;
  while (reader.Next(line)) {
    if (KeepChars(line, CharSet::Digits()).empty()) continue;
    // The check comes before the increment, so k stops at MaxMarkers; the warning appears only
    // when a further line with a digit exists.
    if (k == MaxMarkers) {
      status.warnings.push_back("The event-marker file holds more than " +
                                std::to_string(MaxMarkers) + " markers!\r\nOnly the first " +
                                std::to_string(MaxMarkers) + " markers were read.");
      break;
    }
    ++k;
    // The line splits at its first blank or TAB: "1500 Start" gives time "1500" and text "Start".
    const std::size_t sep = line.find_first_of(" \t");
    const std::string_view timeText = line.substr(0, sep);
    const std::string_view text =
        sep == std::string_view::npos ? std::string_view{} : line.substr(sep + 1);
    // The text is cut, passed through CompactChar, cut again, filtered to MarkerTextChars and cut
    // once more, so the stored text never exceeds MarkerTextLength whatever the middle steps
    // return.
    std::string t = Cut(std::string(text), MarkerTextLength);
    t = Cut(CompactChar(t, ' '), MarkerTextLength);
    MarkerTexts[k] = Cut(KeepCharsInSet(t, MarkerTextChars), MarkerTextLength);
    // The file holds milliseconds and the globals hold seconds: "1500" or "1500,0" becomes 1.5.
    MarkerTimes[k] = StrToFloatAnyDecimal(std::string(timeText)) / 1000.0;
  }
  // A read error partway through discards the markers already parsed, because MarkerCount is still
  // 0.
  if (reader.Failed()) return {false, reader.ErrorText(), {}};
  MarkerCount = k;
  return status;
}

FileStatus SaveMarkerFile(const std::string& fileName) {
  std::string out;
  // The clamp keeps the loop inside the arrays; a negative count writes an empty file.
  const int32_t count = std::clamp<int32_t>(MarkerCount, 0, MaxMarkers);
  for (int32_t k = 1; k <= count; ++k) {
    // Seconds go back to milliseconds with two decimals and no padding: 1.5 becomes "1500.00".
    out += FloatStr(MarkerTimes[k] * 1000.0, 0, 2);
    out += '\t';
    out += OneLine(MarkerTexts[k]);
    out += "\r\n";
  }
  return WriteWhole(fileName, out);
}

FileStatus LoadPatientRecord(const std::string& fileName) {
  // The record is cleared first so that an absent file leaves it empty, not holding the previous
  // data file's lines.
  for (auto& l : PatientRecord) l.clear();
  if (!FileCanBeOpened(fileName)) return {};
  TextLineReader reader;
  std::string error;
  if (!reader.Open(fileName, error)) return {false, error, {}};
  std::string_view line;
  // Reading stops at PatientLines or at the end of the file; any later lines are ignored.
  for (int k = 1; k <= PatientLines && reader.Next(line); ++k) PatientRecord[k] = line;
  if (reader.Failed()) return {false, reader.ErrorText(), {}};
  return {};
}

FileStatus SavePatientRecord(const std::string& fileName) {
  if (fileName.empty())
    return {
        false, "No data file is loaded!\r\n(the patient record is saved beside the data file)", {}};
  std::string out;
  // Exactly PatientLines lines are always written, empty ones included, so each field keeps the
  // line number that the PatientLine constants give it.
  for (int k = 1; k <= PatientLines; ++k) {
    out += OneLine(PatientRecord[k]);
    out += "\r\n";
  }
  return WriteWhole(fileName, out);
}

}  // namespace belvaro
