#include "analysis/interchange/NerveExpress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/interchange/BeatFileMessages.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

// Rejects NaN, infinities, zero and negative values.
bool ValidInterval(double x) { return std::isfinite(x) && x > 0; }

// ---- Nerve-Express -----------------------------------------------------------------

bool NerveExpressSignature(const std::string& source) {
  const auto lines = ReadFirstLines(source, 1);
  return !lines.empty() && lines[0] == "<RECORDS>";
}

TConversion ConvertNerveExpress(const std::string& source, TRRIWriter& out,
                                const TProgress& progress) {
  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return FailedConversion(ReadErrorMessage(source));
  std::string line;
  bool dated = false;
  while (!dated && in.Next(line)) dated = StrBefore(">", line) == "<date";
  if (in.Failed()) return FailedConversion(ReadErrorMessage(source));
  if (!dated) return FailedConversion(MissingLineMessage(source, "<date"));
  // A date alone would read back as a first beat, so the RRI file carries no
  // header line; the date has no time of day to give it.
  bool data = false;
  while (!data && in.Next(line)) data = line == "<DATA>";
  if (in.Failed()) return FailedConversion(ReadErrorMessage(source));
  if (!data) return FailedConversion(MissingLineMessage(source, "<DATA>"));

  static const CharSet kept = CharSet::Of(",.0123456789");
  TConversion result;
  result.ReplaceMarkerFile = true;
  double sum = 0;
  std::string sumText = "0";
  bool zero = false, nonZero = false, notZeroOne = false, notZeroOneTwo = false;
  // Each of the four flags fires once, at the first state that meets its condition. The marker
  // line holds the time of the last beat and the state's digits. States 0, 1, 2, 3 in that order
  // give four markers; a first state of 3 sets the last three flags at once.
  auto marker = [&](bool& done, bool applies, const std::string& state) {
    if (done || !applies) return;
    done = true;
    result.MarkerFileText += sumText + "\t" + state + "\r\n";
  };
  bool closed = false;
  while (!closed && in.Next(line)) {
    if (line == "</DATA>") {
      closed = true;
    } else if (line.find('s') != std::string::npos) {
      const std::string s = KeepChars(line, kept);
      marker(zero, s == "0", s);
      marker(nonZero, s != "0", s);
      marker(notZeroOne, s != "0" && s != "1", s);
      marker(notZeroOneTwo, s != "0" && s != "1" && s != "2", s);
    } else if (line.find('d') != std::string::npos) {
      // The line's digits, commas and dots are read as seconds and scaled to ms.
      const double x = StrToFloatAnyDecimal(KeepChars(line, kept)) * 1000;
      if (ValidInterval(x)) {
        sum += x;
        // Only accepted beats move the marker time, so a state met before any beat is marked at
        // "0".
        sumText = FloatStr(sum, 0, 2);
        if (!out.WriteBeat(sum, x)) break;
      }
    }
    if (progress) progress(in.Percent());
  }
  if (in.Failed()) return FailedConversion(ReadErrorMessage(source));
  // A missing "</DATA>" is no failure when the writer filled up first.
  if (!closed && !out.CapacityReached())
    return FailedConversion(MissingLineMessage(source, "</DATA>"));
  return result;
}

// ---- Freeze-Framer -----------------------------------------------------------------

bool FreezeFramerSignature(const std::string& source) {
  const auto lines = ReadFirstLines(source, 2);
  return lines.size() == 2 && ContainsWord("faTrendIBI", lines[1]);
}

TConversion ConvertFreezeFramer(const std::string& source, TRRIWriter& out,
                                const TProgress& progress) {
  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return FailedConversion(ReadErrorMessage(source));
  std::string line;
  // The two header lines are skipped unread.
  for (int k = 0; k < 2 && in.Next(line); ++k) {
  }
  double sum = 0;
  bool closed = false;
  while (!closed && in.Next(line)) {
    if (ContainsWord("faTrendTRG", line)) {
      closed = true;
      continue;
    }
    // The trend is taken as evenly spaced samples, so a line that is no
    // number keeps its place as 0.
    const double x = StrToFloatAnyDecimal(StrReplaceAll(",", ".", line));
    // Non-finite or negative values are left out and do not move the sum, while 0 is written as a
    // beat.
    if (!std::isfinite(x) || x < 0) continue;
    sum += x;
    if (!out.WriteBeat(sum, x)) break;
    if (progress) progress(in.Percent());
  }
  if (in.Failed()) return FailedConversion(ReadErrorMessage(source));
  if (!closed && !out.CapacityReached())
    return FailedConversion(MissingLineMessage(source, "faTrendTRG"));
  return {};
}

// ---- MiniAnalysis ------------------------------------------------------------------

std::string Field(const std::string& line, int index) {
  std::size_t start = 0;
  for (int k = 1; k < index; ++k) {
    start = line.find('\t', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  const std::size_t end = line.find('\t', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool IsNumberText(const std::string& text) {
  double v = 0;
  return TryStrToFloat(text, v);
}

struct TMiniLayout {
  char Thousands = ',';
};

// Field 2 of a line as a time in ms.
bool MiniTime(const std::string& line, const TMiniLayout& layout, double& ms) {
  // The thousands mark is removed, then the remaining commas become dots. With "." as thousands,
  // "1.234,5" becomes "1234.5"; with ",", "1,234.5" becomes "1234.5".
  std::string text = StripChar(Field(line, 2), layout.Thousands);
  text = StrReplaceAll(",", ".", text);
  return TryStrToFloat(text, ms) && std::isfinite(ms);
}

TMiniLayout MiniLayoutOf(const std::string& line) {
  TMiniLayout layout;
  // A comma in field 3 marks commas as decimal marks, so dots are then taken as thousands.
  if (Field(line, 3).find(',') != std::string::npos) layout.Thousands = '.';
  return layout;
}

bool IsTitleRow(const std::string& line) {
  // 18 fields means 17 TABs.
  return std::count(line.begin(), line.end(), '\t') + 1 == 18;
}

bool MiniAnalysisSignature(const std::string& source) {
  const auto lines = ReadFirstLines(source, 1);
  return !lines.empty() && (IsNumberText(Field(lines[0], 1)) || IsTitleRow(lines[0]));
}

TConversion ConvertMiniAnalysis(const std::string& source, TRRIWriter& out,
                                const TProgress& progress) {
  const std::string noTime = "holds no beat time in ms in its second field.";
  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return FailedConversion(ReadErrorMessage(source));
  std::string line;
  int64_t number = 0;
  // A title row of 18 fields gives way to the first beat line for the
  // separators and the first beat time.
  bool first = true;
  TMiniLayout layout;
  double t0 = 0;
  while (in.Next(line)) {
    ++number;
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    layout = MiniLayoutOf(line);
    if (MiniTime(line, layout, t0)) {
      first = false;
      break;
    }
    if (number > 1 || !IsTitleRow(line))
      return FailedConversion(LineMessage(source, number, noTime));
  }
  if (in.Failed()) return FailedConversion(ReadErrorMessage(source));
  if (first) return NotCompatibleConversion();
  // previous starts at 0, so the first positive interval always passes the half test.
  double sum = 0, previous = 0;
  while (in.Next(line)) {
    ++number;
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    double t = 0;
    if (!MiniTime(line, layout, t)) return FailedConversion(LineMessage(source, number, noTime));
    const double d = t - t0;
    // An interval of at most half the one before is a double detection.
    if (ValidInterval(d) && d > previous / 2 && !out.WriteBeat(sum + d, d)) break;
    t0 = t;
    // The sum moves whether or not the beat was written, so later beat times stay on the
    // recording's clock.
    sum += d;
    previous = d;
    if (progress) progress(in.Percent());
  }
  if (in.Failed()) return FailedConversion(ReadErrorMessage(source));
  return {};
}

}  // namespace

TImporter NerveExpressImporter() {
  return BeatFileImporter(NerveExpressKind, NerveExpressSignature, ConvertNerveExpress);
}
TImporter FreezeFramerImporter() {
  return BeatFileImporter(FreezeFramerKind, FreezeFramerSignature, ConvertFreezeFramer);
}
TImporter MiniAnalysisImporter() {
  return BeatFileImporter(MiniAnalysisKind, MiniAnalysisSignature, ConvertMiniAnalysis);
}

}  // namespace belvaro
