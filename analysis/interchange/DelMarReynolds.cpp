/*
 * Converts Pathfinder holter beat files into RRI beat lines through a TRRIWriter: the binary DAT
 * file in two layouts, and a text export of time, interval and class. Layout reads the first 132
 * bytes and picks the newer layout (first byte 82 and a "Research" text field) or the older one
 * (first byte 16). ConvertDat then reads the rest of the file a block at a time. In both formats
 * each kept interval is added to a running sum, which becomes the beat's time. Beat classes are
 * filtered by the options held in ImportOptions, which StoreReynoldsOptions writes to the
 * settings; the importers at the end bind signature, conversion and option storage together.
 */
#include "analysis/interchange/DelMarReynolds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "analysis/core/Variable.h"
#include "analysis/interchange/BeatFileMessages.h"
#include "platform/IniFile.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

constexpr uint8_t kOldLayout = 16;  // version 8.25 and earlier
constexpr uint8_t kNewLayout = 82;  // 'R' of "Research", version 8.307 onwards
constexpr std::size_t kNewHeader = 132;
constexpr std::size_t kOldHeader = 128;
constexpr std::size_t kBlock = 128;
constexpr uint8_t kEndBlock = 19;
constexpr const char* kSection = "Reynolds Dat Format";

// The header, enough to tell the layout and read its fields; the beats are
// read a block at a time.
std::vector<uint8_t> DatHead(const std::string& source, bool& ok) {
  // Reads the larger of the two header sizes; Layout checks how many bytes actually came back, so
  // a file too short for a header gives layout 0.
  return FileHead(source, kNewHeader, ok);
}

std::string Text(const std::vector<uint8_t>& bytes, std::size_t from, std::size_t count) {
  // The caller keeps from + count within the bytes: the newer layout's text fields end at 72,
  // inside the 132 bytes Layout has checked.
  std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                   bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
  // The text fields are padded with NULs.
  const std::size_t end = text.find('\0');
  return end == std::string::npos ? text : text.substr(0, end);
}

int32_t Int32At(const std::vector<uint8_t>& b, std::size_t at) {
  // A little-endian signed 32-bit value: the bytes 3C 00 00 00 give 60.
  return static_cast<int32_t>(
      static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
      (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

// Which layout the bytes hold: 0 none.
int Layout(const std::vector<uint8_t>& b) {
  // The newer layout needs the full 132-byte header, first byte 82, and the text before the first
  // blank of its 64-byte field to be "Research".
  if (b.size() >= kNewHeader && b[0] == kNewLayout && StrBefore(" ", Text(b, 0, 64)) == "Research")
    return kNewLayout;
  // The older layout needs only a 128-byte header; the newer test runs first.
  if (b.size() >= kOldHeader && b[0] == kOldLayout) return kOldLayout;
  return 0;
}

std::string HourMinute(int64_t minutes) {
  // No zero padding: 605 minutes give "10:5"; callers pass 0..1439, so neither part is negative.
  return std::to_string(minutes / 60) + ":" + std::to_string(minutes % 60);
}

std::string Hex(uint8_t value) { return BaseToStr(value, "0123456789ABCDEF", 0); }

// The start time "h:m:00" of the header; empty when it is no time of day, so
// that no header line is written that would load as a beat.
std::string StartTime(const std::vector<uint8_t>& b, int layout) {
  if (layout == kNewLayout) {
    // Minutes since midnight at byte 72; a value outside 0..1439 gives no header.
    const int32_t start = Int32At(b, 72);
    if (start < 0 || start >= 24 * 60) return {};
    return HourMinute(start) + ":00";
  }
  // The older layout's hour and minute bytes are read through their hex digits: a byte whose hex
  // text holds a letter fails TryStrToInt, and with it the whole start time.
  const std::string h = Hex(b[2]), m = Hex(b[3]);
  int32_t hh = 0, mm = 0;
  if (!TryStrToInt(h, hh) || !TryStrToInt(m, mm) || hh > 23 || mm > 59) return {};
  return h + ":" + m + ":00";
}

std::string DatDescription(const std::vector<uint8_t>& b, int layout) {
  if (layout == kNewLayout) {
    // The end is at byte 76 and the duration is wrapped into a day, so a record past midnight
    // reads right: start 1380, end 60 gives -1320, wrapped to 120, shown as "2:0".
    const int64_t start = Int32At(b, 72), end = Int32At(b, 76);
    auto ofDay = [](int64_t minutes) { return ((minutes % 1440) + 1440) % 1440; };
    return "Data format compatible with Pathfinder v8.307 onwards.\r\n\r\n" + Text(b, 0, 64) +
           "\r\n" + Text(b, 64, 8) + "\r\nStart time (hour:minute):\t" + HourMinute(ofDay(start)) +
           "\r\nRecord duration (hour:minute):\t" + HourMinute(ofDay(end - start));
  }
  // The older description shows the two bytes as they are, without the range check StartTime
  // applies.
  return "\r\nData format compatible with Pathfinder v8.25 and previous.\r\n\r\n"
         "Start time (hour:minute):\t" +
         Hex(b[2]) + ":" + Hex(b[3]);
}

std::string BlockMessage(const std::string& source, std::size_t block, const std::string& what) {
  return "Block " + std::to_string(block) + " of the file " + source + " " + what +
         "; nothing was converted.";
}

// Fails when the head or the size cannot be read and returns NotCompatible without a layout; past
// those checks the size is at least 128, so report never divides by zero.
TConversion ConvertDat(const std::string& source, TRRIWriter& out, const TProgress& progress) {
  bool ok = false;
  const std::vector<uint8_t> b = DatHead(source, ok);
  if (!ok) return FailedConversion(ReadErrorMessage(source));
  const int layout = Layout(b);
  if (layout == 0) return NotCompatibleConversion();
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(source, ec);
  if (ec) return FailedConversion(ReadErrorMessage(source));
  // One snapshot of the class options serves the whole file.
  const TReynoldsOptions o = ReynoldsOptions();
  TConversion result;
  result.StoreOptions = true;
  const std::string start = StartTime(b, layout);
  auto report = [&](uint64_t at) {
    if (progress) progress(static_cast<int>(at * 100 / size));
  };

  if (layout == kNewLayout) {
    // Replaces the opening form before any line is written: whole-number times and intervals,
    // TAB-separated.
    out.SetForm({TRRINumberForm::Whole, TRRINumberForm::Whole, '\t'});
    // xx/xx/xx stands for the unknown date; WriteHeader writes nothing when the line would not
    // read back as a header.
    if (!start.empty()) out.WriteHeader("xx/xx/xx", start);
    int64_t sum = 0;
    const bool read =
        ForEachFileBlock(source, kNewHeader, [&](const uint8_t* w, std::size_t n, uint64_t first) {
          // An odd last byte is no word.
          for (std::size_t k = 0; k + 1 < n; k += 2) {
            // Each 16-bit little-endian word holds the class in its top 3 bits and the interval in
            // the low 13: 0x4320 is class 2 with 800, written at the running sum plus 800.
            const unsigned word = w[k] | (w[k + 1] << 8);
            const int64_t rr = word & 0x1FFF;
            if (ReynoldsClassKept(static_cast<int>(word >> 13), o) && rr > 0) {
              sum += rr;
              if (!out.WriteBeat(static_cast<double>(sum), static_cast<double>(rr))) return false;
            }
            // Progress is reported only at offsets whose low 16 bits are zero, about every 64 KiB.
            if (((first + k) & 0xFFFF) == 0) report(first + k);
          }
          return true;
        });
    if (!read) return FailedConversion(ReadErrorMessage(source));
    return result;
  }

  if (!start.empty()) out.WriteHeader("xx/xx/xx", start);
  double sum = 0;
  std::size_t block = 0;
  std::string failure;
  const bool read = ForEachFileBlock(
      source, kOldHeader, [&](const uint8_t* blocks, std::size_t n, uint64_t first) {
        for (std::size_t k = 0; k < n; k += kBlock) {
          const uint8_t* at = blocks + k;
          // A block starting with the end byte stops the walk before it is counted.
          if (at[0] == kEndBlock) return false;  // the end block closes the records
          ++block;
          // Block numbers count from 1; a block shorter than 128 bytes stops the conversion.
          if (n - k < kBlock) {
            failure = BlockMessage(source, block, "is cut off");
            return false;
          }
          // The second byte is the block's used length, its 4 head bytes included; 4 means no
          // record, and more than 128 would read past the block.
          const unsigned length = at[1];
          if (length < 4 || length > kBlock) {
            failure = BlockMessage(source, block, "has the length " + std::to_string(length));
            return false;
          }
          // Records are byte pairs from offset 4: length 10 gives three; an odd length drops its
          // last byte.
          for (std::size_t r = 0; r < (length - 4) / 2; ++r) {
            const uint8_t flag = at[4 + 2 * r];
            const uint8_t low = at[5 + 2 * r];
            const int code = flag & 7;
            const bool inhibited = (flag & 8) != 0, paced = (flag & 32) != 0;
            // The flag's top two bits extend the low byte, in units of 1/128 s: flag 0x42 with low
            // byte 0 gives 256 × 1000 / 128 = 2000 ms.
            const double rr = (low + 256.0 * (flag >> 6)) * 1000.0 / 128.0;
            // Unlike ReynoldsClassKept, a paced or inhibited bit keeps the beat whenever that
            // option is off, whatever the code: code 3 with Aberrant set still passes when its
            // paced bit is set and Paced is off.
            const bool kept = code == 2 || (code == 3 && !o.Aberrant) || (code == 4 && !o.Hrvexc) ||
                              (paced && !o.Paced) || (inhibited && !o.Inhibited);
            if (kept && rr > 0) {
              sum += rr;
              if (!out.WriteBeat(sum, rr)) return false;
            }
          }
          report(first + k);
        }
        return true;
      });
  if (!read) return FailedConversion(ReadErrorMessage(source));
  // A block fault gets its own message only when the read itself reported success.
  if (!failure.empty()) return FailedConversion(failure);
  return result;
}

// ---- Text export -----------------------------------------------------------------

// The three fields of a line split at its first two blanks.
bool SplitThree(const std::string& line, std::string& f1, std::string& f2, std::string& f3) {
  // Splits at the first and second blank, and the third field keeps any later blanks: "12.3 0.812
  // 2" gives "12.3", "0.812" and "2"; two adjacent blanks give an empty middle field.
  const std::size_t a = line.find(' ');
  if (a == std::string::npos) return false;
  const std::size_t c = line.find(' ', a + 1);
  if (c == std::string::npos) return false;
  f1 = line.substr(0, a);
  f2 = line.substr(a + 1, c - a - 1);
  f3 = line.substr(c + 1);
  return true;
}

bool ClassCode(const std::string& field, int32_t& code) {
  // A class with a decimal point or comma, such as "2.0", is no code.
  return field.find_first_of(".,") == std::string::npos && TryStrToInt(field, code);
}

// A text export has at least two lines: a title that holds exactly two blanks once blanks are
// compacted in its first 80 characters, then a beat whose class is 1..10.
bool TextLayoutFits(const std::vector<std::string>& lines) {
  if (lines.size() < 2) return false;
  const std::string first = CompactChar(lines[0].substr(0, 80), ' ');
  if (std::count(first.begin(), first.end(), ' ') != 2) return false;
  std::string f1, f2, f3;
  int32_t code = 0;
  return SplitThree(lines[1], f1, f2, f3) && ClassCode(f3, code) && code >= 1 && code <= 10;
}

TConversion ConvertText(const std::string& source, TRRIWriter& out, const TProgress& progress) {
  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return FailedConversion(ReadErrorMessage(source));
  const TReynoldsOptions o = ReynoldsOptions();
  TConversion result;
  result.StoreOptions = true;
  std::string line, f1, f2, f3;
  int64_t number = 1;
  // The first line is the title; number tracks file line numbers for the messages.
  in.Next(line);
  double sum = 0;
  while (in.Next(line)) {
    ++number;
    // Blank lines are skipped but still counted.
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    int32_t code = 0;
    // Any other line that is no beat ends the whole conversion.
    if (!SplitThree(line, f1, f2, f3) || !ClassCode(f3, code))
      return FailedConversion(
          LineMessage(source, number, "holds no beat (time, RR interval in s, class)."));
    if (!ReynoldsClassKept(code, o)) continue;
    const double x = StrToFloatAnyDecimal(f2);
    // Seconds to ms, sign dropped, capped at 3000: 0.812 gives 812, -0.8 gives 800, 4.5 gives
    // 3000; a NaN gets past std::min and is dropped by isfinite.
    const double rr = std::min(std::fabs(x * 1000), 3000.0);
    if (!std::isfinite(rr) || rr <= 0) continue;
    sum += rr;
    // A refused beat ends the loop but keeps the lines already written; RunImport then checks the
    // writer's capacity and storability.
    if (!out.WriteBeat(sum, rr)) break;
    if (progress) progress(in.Percent());
  }
  if (in.Failed()) return FailedConversion(ReadErrorMessage(source));
  return result;
}

void StoreReynoldsOptions(platform::TBiggerIniFile& ini) {
  const TReynoldsOptions o = ReynoldsOptions();
  ini.WriteBool(kSection, "aberrant", o.Aberrant);
  ini.WriteBool(kSection, "inhibited", o.Inhibited);
  ini.WriteBool(kSection, "paced", o.Paced);
  ini.WriteBool(kSection, "hrvexc", o.Hrvexc);
}

}  // namespace

// A copy of the global ImportOptions, so a change through SetReynoldsOptions reaches only
// conversions started after it.
TReynoldsOptions ReynoldsOptions() {
  const auto& io = ImportOptions;
  return {io.ReynoldsAberrant, io.ReynoldsInhibited, io.ReynoldsPaced, io.ReynoldsHrvexc};
}

void SetReynoldsOptions(const TReynoldsOptions& o) {
  auto& io = ImportOptions;
  io.ReynoldsAberrant = o.Aberrant;
  io.ReynoldsInhibited = o.Inhibited;
  io.ReynoldsPaced = o.Paced;
  io.ReynoldsHrvexc = o.Hrvexc;
}

bool ReynoldsClassKept(int code, const TReynoldsOptions& o) {
  // Class 2 is always written, 3 to 6 unless their removal option is set, and every other class
  // never.
  switch (code) {
    case 2:
      return true;
    case 3:
      return !o.Aberrant;
    case 4:
      return !o.Hrvexc;
    case 5:
      return !o.Inhibited;
    case 6:
      return !o.Paced;
    default:
      return false;
  }
}

std::string ReynoldsDescription(int kind, const std::string& source) {
  if (kind == ReynoldsDatKind) {
    bool ok = false;
    const std::vector<uint8_t> b = DatHead(source, ok);
    const int layout = ok ? Layout(b) : 0;
    return layout == 0 ? std::string() : DatDescription(b, layout);
  }
  // For text, up to 22 lines: the first compacted and cut to 80 characters, the rest as read,
  // joined with CR LF.
  const std::vector<std::string> lines = ReadFirstLines(source, 22);
  if (!TextLayoutFits(lines)) return {};
  std::string text = CompactChar(lines[0].substr(0, 80), ' ');
  for (std::size_t k = 1; k < lines.size(); ++k) text += "\r\n" + lines[k];
  return text;
}

TImporter ReynoldsDatImporter() {
  auto signature = [](const std::string& source) {
    bool ok = false;
    // ok can be ignored because Layout rejects any head too short for a layout.
    return Layout(DatHead(source, ok)) != 0;
  };
  TImporter importer = BeatFileImporter(ReynoldsDatKind, signature, ConvertDat);
  importer.StoreOptions = StoreReynoldsOptions;
  return importer;
}

TImporter ReynoldsTextImporter() {
  auto signature = [](const std::string& source) {
    return TextLayoutFits(ReadFirstLines(source, 2));
  };
  TImporter importer = BeatFileImporter(ReynoldsTextKind, signature, ConvertText);
  // Times and intervals in the real form, TAB-separated.
  importer.Form = {TRRINumberForm::Real23, TRRINumberForm::Real23, '\t'};
  importer.StoreOptions = StoreReynoldsOptions;
  return importer;
}

}  // namespace belvaro
