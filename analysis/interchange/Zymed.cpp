/*
 * Reads two holter export formats into RR intervals through a TRRIWriter. The TXT reader skips a
 * header up to the first "Q" line, then turns lines tagged Q, V or A into intervals. The BEA
 * reader turns a list of beat times with class words into intervals between kept beats; the APC,
 * SUBTYPE and ARFCT options shape which beats are kept, and a running-mean ectopic correction
 * adjusts each interval. The options live in the shared ImportOptions, which each importer's
 * Convert reads fresh, and each importer's StoreOptions writes its own share of them to the
 * options section. The BEA preview is read before conversion to supply the header start time and
 * the correction's first reference interval.
 */
#include "analysis/interchange/Zymed.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "analysis/core/Variable.h"
#include "analysis/interchange/EctopicCorrection.h"
#include "platform/IniFile.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

constexpr int kTxtPreviewLines = 4;
// The export keeps a line in 80 characters.
constexpr std::size_t kTxtLineLength = 80;
// Upper bound in ms on a scaled TXT interval; it is applied before any heart-rate conversion.
constexpr double kTxtMaxValue = 3000;
constexpr int kBeaPreviewLines = 31;
constexpr double kMsPerDay = 86400000;

const char* const kSection = "Zymed Format";

// The first word of a compacted line, the second, and what follows them.
struct TWords {
  std::string First, Second, Rest;
};
TWords SplitWords(const std::string& compacted) {
  TWords w;
  w.First = StrBefore(" ", compacted);
  const std::string after = StrAfter(" ", compacted);
  w.Second = StrBefore(" ", after);
  w.Rest = StrAfter(" ", after);
  return w;
}

// The first two blank-separated words of a line, without copying it.
void FirstTwoWords(std::string_view line, std::string_view& first, std::string_view& second) {
  // Each call takes the next word and removes it, along with the blanks before it, from the view.
  // A view of only blanks yields an empty word and becomes empty, so a following call also yields
  // an empty word.
  auto word = [&line]() {
    const size_t b = line.find_first_not_of(' ');
    if (b == std::string_view::npos) {
      line = {};
      return std::string_view{};
    }
    // find gives npos when the word runs to the end of the view; min turns that into the view's
    // size.
    const size_t e = std::min(line.find(' ', b), line.size());
    const std::string_view w = line.substr(b, e - b);
    line.remove_prefix(e);
    return w;
  };
  first = word();
  second = word();
}

// The beat time of a line and its class word (the second word). A time of
// whole milliseconds is read digit by digit as the line is scanned (exact
// below 2^53, the value the general reader gives); anything else the general
// way. False when the line holds no beat time.
bool ReadBeatLine(std::string_view line, double& time, std::string_view& word) {
  const char* p = line.data();
  const char* const end = p + line.size();
  while (p != end && *p == ' ') ++p;
  const char* const digits = p;
  // Summed without sign: the digits of a longer number may wrap round, which
  // is harmless, since such a number is read the general way.
  uint64_t whole = 0;
  // The unsigned cast of *p - '0' tests for 0..9 in one comparison, because characters below '0'
  // wrap round to large values.
  for (; p != end && static_cast<unsigned char>(*p - '0') <= 9; ++p)
    whole = whole * 10 + static_cast<unsigned char>(*p - '0');
  // The general reader takes over when there are no leading digits, more than 15 of them, or
  // digits that run into a character other than a blank, as in "1234.5 NORMAL". "1234 NORMAL"
  // stays on the fast path and gives 1234 and "NORMAL".
  if (p == digits || p - digits > 15 || (p != end && *p != ' ')) {
    std::string_view text;
    FirstTwoWords(line, text, word);
    return TryReadNumber(text, time);
  }
  // Below 10^15: the signed conversion, one instruction.
  time = static_cast<double>(static_cast<int64_t>(whole));
  while (p != end && *p == ' ') ++p;
  const char* const start = p;
  while (p != end && *p != ' ') ++p;
  word = std::string_view(start, static_cast<std::size_t>(p - start));
  return true;
}

// The class words of a beat list the conversion tells apart.
enum class TBeaWord { Other, Normal, Apc, Subtype, Rhythm, Aux, Arfct };
TBeaWord BeaWordOf(std::string_view word) {
  // One comparison per line at most: the length picks the candidate.
  switch (word.size()) {
    case 3:
      return word == "APC" ? TBeaWord::Apc : word == "AUX" ? TBeaWord::Aux : TBeaWord::Other;
    case 5:
      return word == "ARFCT" ? TBeaWord::Arfct : TBeaWord::Other;
    case 6:
      return word == "NORMAL"   ? TBeaWord::Normal
             : word == "RHYTHM" ? TBeaWord::Rhythm
                                : TBeaWord::Other;
    case 7:
      return word == "SUBTYPE" ? TBeaWord::Subtype : TBeaWord::Other;
    default:
      return TBeaWord::Other;
  }
}

}  // namespace

// Copies the current values out of the shared ImportOptions, in the order TZymedOptions declares
// its fields.
TZymedOptions ZymedOptions() {
  const auto& io = ImportOptions;
  return {io.ZymedECGFormatOne, io.ZymedAPC,       io.ZymedSUBTYPE, io.ZymedARFCT,
          io.ZymedAESC,         io.ZymedRemoveEct, io.ZymedMaxDRRI};
}

void SetZymedOptions(const TZymedOptions& o) {
  auto& io = ImportOptions;
  // Both integers are stored as 16-bit values, so out-of-range ints are clamped to 0..65535 rather
  // than wrapped. The 5..100 range of MaxDRRI is not enforced here.
  io.ZymedECGFormatOne = static_cast<uint16_t>(std::clamp(o.ECGFormatOne, 0, 65535));
  io.ZymedAPC = o.APC;
  io.ZymedSUBTYPE = o.SUBTYPE;
  io.ZymedARFCT = o.ARFCT;
  io.ZymedAESC = o.AESC;
  io.ZymedRemoveEct = o.RemoveEct;
  io.ZymedMaxDRRI = static_cast<uint16_t>(std::clamp(o.MaxDRRI, 0, 65535));
}

// ---- TXT -------------------------------------------------------------------------------

std::vector<std::string> ZymedTxtPreview(const std::string& source) {
  // Each preview line is cut to the export's 80 characters.
  std::vector<std::string> lines = ReadFirstLines(source, kTxtPreviewLines);
  for (auto& l : lines) l.resize(std::min(l.size(), kTxtLineLength));
  return lines;
}

bool ZymedTxtSignature(const std::string& source) {
  const std::vector<std::string> lines = ZymedTxtPreview(source);
  return !lines.empty() && ContainsWord("Study", lines[0]);
}

TConversion ConvertZymedTxt(const std::string& source, const TZymedOptions& options, double scale,
                            TRRIWriter& out, const TProgress& progress) {
  // Written as !(scale > 0) so that a NaN scale fails along with zero and negative ones; isfinite
  // catches infinity.
  if (!(scale > 0) || !std::isfinite(scale))
    return FailedConversion(
        "The scale of text files ([Text Format] \"scale\" = " + FloatToStrDot(scale) +
        ") must be greater than 0; nothing was converted.\r\nSet it in the options.");
  TConversion result;
  result.StoreOptions = true;
  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return UnreadableSource(source);
  std::string line;
  int lineNumber = 0;
  // The header runs to the first line that begins with "Q"; its value is not used.
  bool headerDone = false;
  while (!headerDone && in.Next(line)) {
    ++lineNumber;
    // The Q line that ends the header is consumed here, so the data begin with the line after it.
    headerDone = !line.empty() && line[0] == 'Q';
  }
  if (in.Failed()) return UnreadableSource(source);
  if (!headerDone)
    return FailedConversion("The file " + source +
                            " ends before its first \"Q\" interval line; nothing was converted.");

  static const CharSet upper = CharSet::Range('A', 'Z');
  const bool heartRate = options.ECGFormatOne == 1;
  double sum = 0;
  int32_t pending = 0;
  while (in.Next(line)) {
    ++lineNumber;
    if (line.size() > kTxtLineLength) line.resize(kTxtLineLength);
    const char tag = line.empty() ? '\0' : line[0];
    if (tag != 'Q' && tag != 'V' && tag != 'A') continue;
    // Every uppercase letter, the tag among them, is stripped and tabs become blanks, leaving only
    // the number for TryStrToInt.
    std::string digits = StripChars(line, upper);
    std::replace(digits.begin(), digits.end(), '\t', ' ');
    int32_t value = 0;
    if (!TryStrToInt(digits, value))
      return FailedConversion("Line " + std::to_string(lineNumber) + " of the file " + source +
                              " holds no whole interval:\r\n" + line);
    // A V value always replaces the waiting value; an A value waits only when nothing is waiting
    // already.
    if (tag == 'V') {
      pending = value;
    } else if (tag == 'A') {
      if (pending == 0) pending = value;
    } else {
      // With a waiting value, the Q interval is averaged with it and written twice, once for each
      // beat: V 900 then Q 700 gives 800 twice, raising the sum by 800 and then to 1600. Without a
      // waiting value, the Q value is written once.
      double x = pending != 0 ? (static_cast<double>(pending) + value) / 2 : value;
      if (x != 0) {
        // The magnitude is scaled and capped at 3000 before the heart-rate conversion: with scale
        // 1, a rate of 75 bpm becomes 60000 / 75 = 800 ms.
        x = std::min(std::fabs(x) * scale, kTxtMaxValue);
        if (heartRate) x = 60000 / x;
        const int copies = pending != 0 ? 2 : 1;
        for (int k = 0; k < copies; ++k) {
          sum += x;
          // When the writer takes no more beats, the conversion ends as a success.
          if (!out.WriteBeat(sum, x)) return result;
        }
      }
      // A zero interval writes nothing but still clears the waiting value.
      pending = 0;
    }
    if (progress) progress(in.Percent());
  }
  if (in.Failed()) return UnreadableSource(source);
  return result;
}

TImporter ZymedTxtImporter() {
  TImporter importer;
  importer.Kind = 17;
  importer.Form = {TRRINumberForm::TwoDecimals, TRRINumberForm::TwoDecimals, '\t'};
  importer.Signature = ZymedTxtSignature;
  importer.Convert = [](const std::string& source, TRRIWriter& out, const TProgress& progress) {
    return ConvertZymedTxt(source, ZymedOptions(), ImportOptions.TextScale, out, progress);
  };
  // Only ECGFormatOne is stored by the TXT importer; the scale it uses belongs to another section.
  importer.StoreOptions = [](platform::TBiggerIniFile& ini) {
    ini.WriteInteger(kSection, "ECG format (one)", ZymedOptions().ECGFormatOne);
  };
  return importer;
}

// ---- BEA -------------------------------------------------------------------------------

bool ZymedBeaSignature(const std::string& source) {
  const std::vector<std::string> lines = ReadFirstLines(source, 1);
  if (lines.empty()) return false;
  const std::string line = CompactChar(lines[0], ' ');
  double time = 0;
  // The first word of the compacted line must read as a number, and nothing after the blank may
  // hold a digit: "1234 NORMAL" matches, while "1234 5678" does not.
  if (!CharInStr(' ', line) || !TryReadNumber(StrBefore(" ", line), time)) return false;
  const std::string rest = StrAfter(" ", line);
  return std::none_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TBeaPreview ZymedBeaPreview(const std::string& source) {
  TBeaPreview preview;
  std::vector<std::string> lines = ReadFirstLines(source, kBeaPreviewLines + 1);
  for (int k = 0; k < kBeaPreviewLines && k < static_cast<int>(lines.size()); ++k)
    preview.Lines.push_back(lines[static_cast<size_t>(k)]);
  preview.Lines.push_back("... etc. ...");
  double previous = 0, day = 0;
  for (size_t k = 1; k < lines.size(); ++k) {
    const TWords w = SplitWords(CompactChar(lines[k], ' '));
    if (k == 1) preview.StartText = w.First;
    double time = 0;
    // Only NORMAL beats count, except those whose remaining words are exactly RHYTHM or AUX.
    if (w.Second != "NORMAL" || w.Rest == "RHYTHM" || w.Rest == "AUX" ||
        !TryReadNumber(w.First, time))
      continue;
    // Each time is raised to at least 1 ms and offset by the days already passed.
    time = std::max(time, 1.0) + day;
    // A day-long recording passes midnight: its beat times start again at 0.
    if (!preview.NormalTimes.empty() && time < previous - kMsPerDay / 2) {
      day += kMsPerDay;
      time += kMsPerDay;
    }
    preview.NormalTimes.push_back(time);
    previous = time;
  }
  return preview;
}

// The span of the times divided by the number of gaps between them: 1000, 1800 and 2600 give (2600
// - 1000) / 2 = 800 ms.
double BeaFirstReference(const std::vector<double>& normalTimes) {
  if (normalTimes.size() < 2) return 0;
  return (normalTimes.back() - normalTimes.front()) / static_cast<double>(normalTimes.size() - 1);
}

TConversion ConvertZymedBea(const std::string& source, const TZymedOptions& options,
                            TRRIWriter& out, const TProgress& progress) {
  TConversion result;
  result.StoreOptions = true;
  // The preview is read before the source is opened for conversion; it supplies the start time and
  // the correction's first reference.
  const TBeaPreview preview = ZymedBeaPreview(source);
  double start = 0;
  if (TryReadNumber(preview.StartText, start)) out.WriteHeader("1/1/00", HeaderClockText(start));
  TRunningMeanCorrection correction(options.RemoveEct, options.MaxDRRI,
                                    BeaFirstReference(preview.NormalTimes));
  double sum = 0;
  bool full = false;
  auto write = [&](double interval) {
    // Trunc's own conversion for what fits, without its call per beat.
    const int64_t raw =
        interval > -0x1p63 && interval < 0x1p63 ? static_cast<int64_t>(interval) : Trunc(interval);
    // Beats at one time, or out of order, give no interval.
    if (raw <= 0 || full) return;
    // Each positive interval passes through the running-mean correction before it is added to the
    // running sum.
    const int64_t rr = correction.Correct(raw);
    sum += static_cast<double>(rr);
    // Once the writer refuses a beat, later calls do nothing and the read loop stops.
    full = !out.WriteBeat(sum, static_cast<double>(rr));
  };

  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return UnreadableSource(source);
  std::string_view line;
  double prev = 0, subTime = 0, day = 0, last = 0;
  bool started = false, apcPending = false, subPending = false;
  int shown = -1;
  uint64_t nextPercentAt = 0;  // the first position whose percent may differ from the last
  while (!full && in.Next(line)) {
    // Told once per percent, not once per line.
    if (progress && in.Position() >= nextPercentAt) {
      if (const int percent = in.Percent(); percent != shown) {
        progress(percent);
        shown = percent;
      }
      // The next check is at the first byte position at or above (shown + 1) percent of the size,
      // rounded up: a size of 1000 with shown at 4 gives (5000 + 99) / 100 = 50. Checks stop at
      // 100 percent or for an empty file.
      nextPercentAt = shown >= 100 || in.Size() == 0
                          ? UINT64_MAX
                          : ((static_cast<uint64_t>(shown) + 1) * in.Size() + 99) / 100;
    }
    std::string_view text;
    double v = 0;
    // The list ends at the first line without a beat time (an empty last line).
    if (!ReadBeatLine(line, v, text)) break;
    v = std::max(v, 1.0) + day;
    // This is the same midnight rule as the preview, but it compares with the previous line of any
    // class, not only NORMAL beats.
    if (last > 0 && v < last - kMsPerDay / 2) {
      day += kMsPerDay;
      v += kMsPerDay;
    }
    last = v;
    // Before the first beat there is no interval to write.
    if (apcPending) {
      apcPending = false;
      // The APC beat is moved halfway between the previous kept beat and this line: prev 1000, APC
      // 1500 and next 2200 give two intervals of 600, with prev moved to 1600. Trunc before the
      // halving keeps whole ms.
      const double half = static_cast<double>(Trunc(v - prev) / 2);
      if (started) write(half);
      prev += half;
    }
    const TBeaWord word = BeaWordOf(text);
    // With APC on, the APC line itself is dropped; its interval is settled on the next line,
    // before that line's own word is looked at.
    if (word == TBeaWord::Apc && options.APC) {
      apcPending = true;
      continue;
    }
    // A waiting SUBTYPE beat is settled by the next non-APC line. If that line is NORMAL, the
    // SUBTYPE beat is dropped, the interval runs to the NORMAL beat, and that beat is fully
    // handled here. Otherwise the SUBTYPE beat is kept at its own time, and this line is then
    // handled as usual below.
    if (subPending) {
      subPending = false;
      if (word != TBeaWord::Normal) {
        if (started) write(subTime - prev);
        prev = subTime;
        started = true;
      } else {
        if (started) write(v - prev);
        prev = v;
        started = true;
        continue;
      }
    }
    if (word == TBeaWord::Subtype && options.SUBTYPE) {
      subTime = v;
      subPending = true;
      continue;
    }
    // RHYTHM and AUX lines are never beats; ARFCT lines are dropped only when the ARFCT option is
    // on.
    if (word == TBeaWord::Rhythm || word == TBeaWord::Aux) continue;
    if (word == TBeaWord::Arfct && options.ARFCT) continue;
    // The first kept beat only sets prev; each later one writes the interval from the previous
    // kept beat.
    if (started) write(v - prev);
    prev = v;
    started = true;
  }
  // A read error fails the conversion, unlike an early stop at a line without a beat time.
  if (in.Failed()) return UnreadableSource(source);
  return result;
}

TImporter ZymedBeaImporter() {
  TImporter importer;
  importer.Kind = 16;
  importer.Form = {TRRINumberForm::Real23, TRRINumberForm::Whole, ' '};
  importer.Signature = ZymedBeaSignature;
  importer.Convert = [](const std::string& source, TRRIWriter& out, const TProgress& progress) {
    return ConvertZymedBea(source, ZymedOptions(), out, progress);
  };
  // The BEA importer stores every option except ECGFormatOne, which belongs to the TXT importer.
  importer.StoreOptions = [](platform::TBiggerIniFile& ini) {
    const TZymedOptions o = ZymedOptions();
    ini.WriteBool(kSection, "APC", o.APC);
    ini.WriteBool(kSection, "SUBTYPE", o.SUBTYPE);
    ini.WriteBool(kSection, "ARFCT", o.ARFCT);
    ini.WriteBool(kSection, "AESC", o.AESC);
    ini.WriteBool(kSection, "remove ect", o.RemoveEct);
    ini.WriteInteger(kSection, "max. dRRI", o.MaxDRRI);
  };
  return importer;
}

}  // namespace belvaro
