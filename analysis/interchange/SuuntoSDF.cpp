#include "analysis/interchange/SuuntoSDF.h"

#include <algorithm>
#include <cctype>

#include "analysis/interchange/MonitorText.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

constexpr double kMinRR = 100, kMaxRR = 3000;

bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The run of digits of `t` from `pos` on; `pos` ends on the character after it.
std::string DigitRun(const std::string& t, size_t& pos) {
  // A separator skipped at the end of the text leaves nothing to read.
  pos = std::min(pos, t.size());
  const size_t start = pos;
  while (pos < t.size() && Digit(t[pos])) ++pos;
  return t.substr(start, pos - start);
}

// The STARTTIME value of the file, when it has the line.
bool FindStartValue(const std::string& source, std::string& value) {
  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return false;
  std::string line;
  while (in.Next(line)) {
    line = MonitorLine(line);
    if (LineKey(line) == "STARTTIME") {
      value = LineValue(line);
      return true;
    }
  }
  return false;
}

}  // namespace

TSuuntoStart SuuntoStart(const std::string& rawValue) {
  TSuuntoStart start;
  const std::string v = CompactChar(rawValue, ' ');
  const std::string d = StrBefore(" ", v);
  // dd?mm?yyyy becomes dd/mm/yyyy; a shorter date without separators stays.
  if (CharInStr('/', d) || CharInStr('-', d) || d.size() < 10)
    start.DateText = d;
  else
    start.DateText = d.substr(0, 2) + "/" + d.substr(3, 2) + "/" + d.substr(6, 4);
  if (!CharInStr(' ', v)) return start;

  std::string t = StrAfter(" ", v);
  std::string meridiem;
  if (CharInStr(' ', t)) {
    meridiem = StrAfter(" ", t);
    t = StrBefore(" ", t);
  }
  // The hours: the first character, then up to the first non-digit.
  size_t pos = 1;
  while (pos < t.size() && Digit(t[pos])) ++pos;
  int32_t hours = 0;
  if (t.empty() || !TryStrToInt(t.substr(0, pos), hours)) return start;
  if (meridiem == "PM" && hours >= 1 && hours <= 11) hours += 12;
  if (meridiem == "AM" && hours == 12) hours = 0;
  ++pos;  // the separator
  const std::string minutes = DigitRun(t, pos);
  ++pos;
  const std::string seconds = DigitRun(t, pos);
  start.TimeText = std::to_string(hours) + ":" + minutes + ":" + seconds;
  return start;
}

bool SuuntoSignature(const std::string& source) {
  std::string value;
  return FindStartValue(source, value);
}

TConversion ConvertSuunto(const std::string& source, TRRIWriter& out, const TProgress& progress) {
  TConversion result;
  std::string value;
  FindStartValue(source, value);
  const TSuuntoStart start = SuuntoStart(value);
  if (!start.TimeText.empty()) out.WriteHeader(start.DateText, start.TimeText);

  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return BadLineFailure(source, 1, "cannot be read");
  int64_t lineNumber = 0;
  std::string line;
  double x = 0;
  bool started = false;
  // The data begin with the first line that is a non-zero number as a whole.
  while (!started && in.Next(line)) {
    ++lineNumber;
    started = TryStrToFloat(MonitorLine(line), x) && x != 0;
  }
  if (in.Failed()) return BadLineFailure(source, lineNumber + 1, "cannot be read");
  if (!started) {
    result.Result = TConversion::Outcome::NotCompatible;
    return result;
  }
  double sum = 0;
  for (;;) {
    if (x >= kMinRR && x <= kMaxRR) {
      sum += x;
      if (!out.WriteBeat(sum, x)) break;
    }
    if (progress) progress(in.Percent());
    do {
      if (!in.Next(line)) {
        if (in.Failed()) return BadLineFailure(source, lineNumber + 1, "cannot be read");
        return result;
      }
      ++lineNumber;
      line = MonitorLine(line);
    } while (BlankLine(line));
    if (!FirstNumber(line, x)) return BadLineFailure(source, lineNumber);
  }
  return result;
}

TImporter SuuntoImporter() {
  TImporter importer;
  importer.Kind = 20;
  importer.Signature = SuuntoSignature;
  importer.Convert = ConvertSuunto;
  return importer;
}

}  // namespace belvaro
