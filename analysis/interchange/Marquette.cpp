#include "analysis/interchange/Marquette.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "analysis/core/SideFiles.h"
#include "analysis/core/Variable.h"
#include "analysis/interchange/BeatFileMessages.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

namespace fs = std::filesystem;

// ---- QRS -------------------------------------------------------------------------

constexpr std::size_t kQrsHeader = 512;
constexpr double kQrsUnitMs = 8;

bool QrsSignature(const std::string& source) {
  std::error_code ec;
  const auto size = fs::file_size(source, ec);
  // A header and the closing pair at least.
  if (ec || size < kQrsHeader + 2) return false;
  std::ifstream in(source, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(size - 2));
  char end[2] = {0, 0};
  return static_cast<bool>(in.read(end, 2)) && static_cast<uint8_t>(end[0]) == 0xFF &&
         static_cast<uint8_t>(end[1]) == 0xFF;
}

TConversion ConvertQrs(const std::string& source, TRRIWriter& out, const TProgress& progress) {
  if (!QrsSignature(source)) return NotCompatibleConversion();
  std::error_code ec;
  const uint64_t size = fs::file_size(source, ec);
  if (ec) return FailedConversion(ReadErrorMessage(source));
  // The closing 0xFF 0xFF ends the records; it is no beat. An odd byte
  // before it is no record either. The records are walked a block at a time.
  const uint64_t end = size - 2;
  double sum = 0;
  const bool read =
      ForEachFileBlock(source, kQrsHeader, [&](const uint8_t* b, std::size_t n, uint64_t first) {
        for (std::size_t k = 0; k + 1 < n; k += 2) {
          const uint64_t at = first + k;
          if (at + 2 > end) return false;
          const double rr = b[k] * kQrsUnitMs;
          if (rr > 0) {
            sum += rr;
            if (!out.WriteBeat(sum, rr)) return false;
          }
          if (progress && (at & 0xFFFF) == 0) progress(static_cast<int>(at * 100 / size));
        }
        return true;
      });
  if (!read) return FailedConversion(ReadErrorMessage(source));
  return {};
}

// ---- MIB -------------------------------------------------------------------------

constexpr std::size_t kMibLine = 80;
constexpr int kMibSearch = 30;
constexpr int64_t kMaxRR = 3000;

std::string Key(const std::string& line) { return StrBefore("=", line); }
std::string Value(const std::string& line) {
  const std::size_t k = line.find('=');
  return k == std::string::npos ? std::string() : line.substr(k + 1);
}

std::string Digits(const std::string& line) { return KeepChars(line, CharSet::Digits()); }

// The digits of a line as one number; a run too long for a number is taken as
// the largest interval.
int64_t LineNumber(const std::string& line) {
  std::string d = Digits(line);
  d.erase(0, d.find_first_not_of('0'));
  if (d.size() > 9) return kMaxRR + 1;
  return d.empty() ? 0 : std::stoll(d);
}

bool MibSignature(const std::string& source) {
  for (auto& line : ReadFirstLines(source, kMibSearch))
    if (line.substr(0, kMibLine) == "MIB header") return true;
  return false;
}

TConversion ConvertMib(const std::string& source, TRRIWriter& out, const TProgress& progress) {
  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return FailedConversion(ReadErrorMessage(source));
  std::string line;
  int64_t number = 0;
  auto next = [&] {
    if (!in.Next(line)) return false;
    ++number;
    if (line.size() > kMibLine) line.resize(kMibLine);
    return true;
  };
  bool found = false;
  for (int k = 0; k < kMibSearch && !found && next(); ++k) found = line == "MIB header";
  if (!found) return NotCompatibleConversion();

  // The header up to "End header"; the keys are looked for in their order,
  // each within kMibSearch lines of the one before, so no line past the first
  // keys.size() × kMibSearch can hold one: only those are kept.
  static const std::array<const char*, 6> keys = {"Patient Name",       "Patient ID",
                                                  "Start date",         "Start time",
                                                  "Samples per second", "Software revision"};
  std::vector<std::string> header;
  bool ended = false;
  while (!ended && next()) {
    ended = line == "End header";
    if (!ended && header.size() < keys.size() * kMibSearch) header.push_back(line);
  }
  if (in.Failed()) return FailedConversion(ReadErrorMessage(source));
  if (!ended) return FailedConversion(MissingLineMessage(source, "End header"));
  static const std::array<int, 6> recordLines = {1, 2, 9, 10, 11, 12};
  std::array<std::string, PatientLines + 1> record{};
  std::string dateText, timeText;
  std::size_t from = 0;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    // A key not found leaves its line empty and the search where it was.
    for (std::size_t at = from; at < header.size() && at < from + kMibSearch; ++at) {
      if (Key(header[at]) != keys[k]) continue;
      const std::string& h = header[at];
      record[recordLines[k]] = k < 2 ? Value(h) : h;
      if (k == 2) dateText = MibDateText(Value(CompactChar(h, ' ')));
      if (k == 3) timeText = MibTimeText(Value(CompactChar(h, ' ')));
      from = at + 1;
      break;
    }
  }
  if (!timeText.empty()) out.WriteHeader(dateText, timeText);

  // The first beat line only tells that beats follow.
  if (!next() || Digits(line).empty() || line.find('Q') == std::string::npos)
    return NotCompatibleConversion();
  double sum = 0;
  while (next()) {
    int64_t rr = LineNumber(line);
    if (rr == 0) continue;
    if (rr > kMaxRR) rr = kMaxRR;
    sum += static_cast<double>(rr);
    if (!out.WriteBeat(sum, static_cast<double>(rr))) break;
    if (progress) progress(in.Percent());
  }
  if (in.Failed()) return FailedConversion(ReadErrorMessage(source));

  TConversion result;
  // A patient record already beside the output is the user's: it stays.
  if (!fs::exists(SideFileName(out.FileName(), "rec"))) {
    for (int k = 1; k <= PatientLines; ++k) result.PatientFileText += record[k] + "\r\n";
  }
  return result;
}

}  // namespace

std::string MibDateText(const std::string& value) {
  if (value.find_first_of("/-") != std::string::npos || value.size() < 10) return value;
  return value.substr(0, 2) + "/" + value.substr(3, 2) + "/" + value.substr(6, 4);
}

std::string MibTimeText(const std::string& value) {
  std::string clock = value, half;
  const std::size_t blank = value.find(' ');
  if (blank != std::string::npos) {
    clock = value.substr(0, blank);
    half = value.substr(blank + 1);
  }
  auto digitsFrom = [&](std::size_t at, std::size_t& end) {
    end = at;
    while (end < clock.size() && clock[end] >= '0' && clock[end] <= '9') ++end;
    return at < clock.size() ? clock.substr(at, end - at) : std::string();
  };
  std::size_t end = 0;
  const std::string h = digitsFrom(0, end);
  const std::string m = digitsFrom(end + 1, end);
  const bool hasSeconds = end < clock.size();
  const std::string s = hasSeconds ? digitsFrom(end + 1, end) : "00";
  if (h.empty() || h.size() > 2 || m.size() != 2 || s.size() != 2) return {};
  int hours = std::stoi(h);
  if (half == "PM" && hours >= 1 && hours <= 11) hours += 12;
  if (half == "AM" && hours == 12) hours = 0;
  if (hours > 23 || std::stoi(m) > 59 || std::stoi(s) > 59) return {};
  return std::to_string(hours) + ":" + m + ":" + s;
}

TImporter MarquetteQrsImporter() {
  return BeatFileImporter(MarquetteQrsKind, QrsSignature, ConvertQrs);
}

TImporter MarquetteMibImporter() {
  return BeatFileImporter(MarquetteMibKind, MibSignature, ConvertMib);
}

}  // namespace belvaro
