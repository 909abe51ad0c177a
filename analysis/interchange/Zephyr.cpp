#include "analysis/interchange/Zephyr.h"

#include <cstdint>
#include <cstdlib>

#include "analysis/core/Variable.h"
#include "analysis/interchange/BeatFileMessages.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

constexpr double kMsPerDay = 86400000.0;

std::string Sep(char separator) { return std::string(1, separator); }

// The text of a line up to its first separator.
std::string FirstField(const std::string& line, char separator) {
  const std::size_t k = line.find(separator);
  return k == std::string::npos ? line : line.substr(0, k);
}

// Line 2 (the titles) and line 3 (the first data row) of a compatible file.
bool ReadTitleAndFirstRow(const std::string& source, std::string& titles, std::string& first) {
  const std::vector<std::string> lines = ReadFirstLines(source, 3);
  if (lines.size() < 3) return false;
  titles = lines[1];
  first = lines[2];
  const char separator = ZephyrSeparator(titles);
  if (separator == '\0') return false;
  if (FirstField(titles, separator) != "Timestamp") return false;
  const std::size_t k = titles.find(separator);
  if (ContainsWord("ECG", titles.substr(k + 1))) return false;
  return ZephyrSeparator(first) != '\0';
}

struct TTimeStamp {
  std::string Date, Time;  // the date text and the time text "hh:mm:ss"
  int64_t Ms = 0;          // clock time in ms since midnight
};

// A non-empty run of digits as a whole number below `limit`.
bool WholeBelow(const std::string& text, int64_t limit, int64_t& value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  value = std::strtoll(text.c_str(), nullptr, 10);
  return value < limit;
}

// "date hh:mm:ss.fff" in the first field of the first data row.
bool ReadTimeStamp(std::string row, char separator, TTimeStamp& stamp) {
  while (!row.empty() && row.front() == '"') row.erase(0, 1);
  while (!row.empty() && row.back() == '"') row.pop_back();
  row = CompactChar(row, '"');
  const std::string field = FirstField(row, separator);
  const std::size_t blank = field.find(' ');
  if (blank == std::string::npos) return false;
  stamp.Date = field.substr(0, blank);
  const std::string timePart = field.substr(blank + 1);
  const std::size_t dot = timePart.find('.');
  stamp.Time = timePart.substr(0, dot);
  // The milliseconds come from the time part, so a date with dots does no harm.
  const std::string fraction = dot == std::string::npos ? "" : timePart.substr(dot + 1);
  const std::string msText = fraction.substr(0, fraction.find(':'));
  const std::string h = StrBefore(":", stamp.Time);
  const std::string rest = StrAfter(":", stamp.Time);
  const std::string m = StrBefore(":", rest);
  const std::string s = StrAfter(":", rest);
  int64_t hh = 0, mm = 0, ss = 0, ms = 0;
  if (!WholeBelow(h, 24, hh) || !WholeBelow(m, 60, mm) || !WholeBelow(s, 60, ss)) return false;
  if (!msText.empty() && !WholeBelow(msText, 1000000000, ms)) return false;
  // Digits past the third are fractions of a millisecond.
  for (std::size_t d = msText.size(); d > 3; --d) ms /= 10;
  for (std::size_t d = msText.size(); d < 3 && !msText.empty(); ++d) ms *= 10;
  stamp.Ms = ((hh * 60 + mm) * 60 + ss) * 1000 + ms;
  return true;
}

TConversion ConvertZephyr(const std::string& source, TRRIWriter& out, const TProgress& progress) {
  auto failed = FailedConversion;
  std::string titles, first;
  if (!ReadTitleAndFirstRow(source, titles, first)) return NotCompatibleConversion();
  const char separator = ZephyrSeparator(first);
  TTimeStamp stamp;
  if (!ReadTimeStamp(first, separator, stamp))
    return failed(LineMessage(source, 3, "does not begin with a time stamp (date hh:mm:ss.ms)."));
  RecordStartTime = static_cast<double>(stamp.Ms) / kMsPerDay;
  out.WriteHeader(stamp.Date, stamp.Time);

  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return failed(ReadErrorMessage(source));
  std::string line;
  int64_t number = 0;
  // Titles, column names and the row that gave the time stamp are not converted.
  while (number < 3 && in.Next(line)) ++number;
  int64_t running = 0;
  while (in.Next(line)) {
    ++number;
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    const std::string field = FirstField(StrAfter(Sep(separator), line), separator);
    int32_t rr = 0;
    if (!TryStrToInt(StripChar(field, '"'), rr) || rr < -32768 || rr > 32767)
      return failed(LineMessage(source, number, "holds no RR interval in whole ms."));
    // The device marks alternate beats with a flipped sign: the interval is
    // the magnitude. An interval of 0 is no beat.
    const int64_t interval = std::llabs(static_cast<int64_t>(rr));
    if (interval == 0) continue;
    running += interval;
    if (!out.WriteBeat(static_cast<double>(running), static_cast<double>(interval))) break;
    if (progress) progress(in.Percent());
  }
  if (in.Failed()) return failed(ReadErrorMessage(source));
  return {};
}

}  // namespace

char ZephyrSeparator(const std::string& line) {
  const std::size_t k = line.find_last_of(",;");
  return k == std::string::npos ? '\0' : line[k];
}

TImporter ZephyrImporter() {
  auto signature = [](const std::string& source) {
    std::string titles, first;
    return ReadTitleAndFirstRow(source, titles, first);
  };
  TImporter importer = BeatFileImporter(ZephyrKind, signature, ConvertZephyr);
  importer.Form = {TRRINumberForm::Whole, TRRINumberForm::Whole, '\t'};
  return importer;
}

}  // namespace belvaro
