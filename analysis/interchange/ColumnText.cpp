/*
 * Imports plain column text (input kind 21) and provides ColumnImporter, which wraps any column
 * conversion with loading and storing of its options. The signature accepts a long file unless its
 * opening lines match the marks tested below. The conversion probes the lines after the offset to
 * choose the separator and field count, then reads one column per line. According to ValueKind,
 * each value is treated as an interval, a heart rate or a running time, and the resulting whole-ms
 * intervals are written with their cumulative sum.
 */
#include "analysis/interchange/ColumnText.h"

#include <algorithm>

#include "analysis/core/Variable.h"
#include "platform/IniFile.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

constexpr int kSignatureLines = 33;
constexpr int kProbeLines = 28;
constexpr int kMaxFields = 64;
// This caps an interval (and a value before its heart-rate conversion) at 3000.
constexpr double kMaxValue = 3000;

// The N fields of a data line; the last takes the rest of the line, and
// fields past the last separator are empty.
std::string_view Field(std::string_view line, char separator, int fieldCount, int index) {
  if (fieldCount <= 1) return line;
  size_t start = 0;
  for (int k = 0; k < index; ++k) {
    const size_t next = line.find(separator, start);
    if (next == std::string_view::npos) return {};
    start = next + 1;
  }
  if (index == fieldCount - 1) return line.substr(start);
  const size_t end = line.find(separator, start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// A field keeps only what a number can hold; a decimal comma becomes a point.
// `number` is the caller's buffer, reused from line to line.
bool ReadValue(std::string_view line, char separator, int fieldCount, int column,
               std::string& number, double& value) {
  static const CharSet numberChars = CharSet::Of("+,-.0123456789Ee");
  const std::string_view field = Field(line, separator, fieldCount, column);
  number.resize(field.size());
  size_t kept = 0;
  for (const char c : field)
    if (numberChars.Contains(c)) number[kept++] = c == ',' ? '.' : c;
  number.resize(kept);
  return TryStrToFloat(number, value);
}

}  // namespace

TColumnTextOptions ColumnTextOptions() {
  const auto& io = ImportOptions;
  return {io.TextOffset[1], io.TextRRIColumn[1], io.TextGain[1], io.TextECGFormat[1]};
}

void SetColumnTextOptions(const TColumnTextOptions& o) {
  auto& io = ImportOptions;
  // Only slot 1 of the per-format arrays is used here. Column is clamped to the columns the format
  // allows, and ValueKind to 0..2.
  io.TextOffset[1] = static_cast<uint8_t>(std::clamp(o.Offset, 0, 255));
  io.TextRRIColumn[1] = static_cast<uint8_t>(std::clamp(o.Column, 0, ColumnTextColumns - 1));
  io.TextGain[1] = o.Gain;
  io.TextECGFormat[1] = static_cast<uint8_t>(std::clamp(o.ValueKind, 0, 2));
}

void WriteColumnOptions(platform::TBiggerIniFile& ini, const char* section,
                        const TColumnTextOptions& o) {
  ini.WriteInteger(section, "offset", o.Offset);
  ini.WriteInteger(section, "RRI column", o.Column);
  ini.WriteFloat(section, "gain", o.Gain);
  ini.WriteInteger(section, "ECG format", o.ValueKind);
}

std::string CompactLine(const std::string& line) {
  std::string compact = CompactChar(line, ' ');
  // Without a TAB the second pass would only copy.
  if (compact.find('\t') != std::string::npos) compact = CompactChar(compact, '\t');
  return compact;
}

bool ColumnTextSignature(const std::string& source) {
  std::vector<std::string> lines = ReadFirstLines(source, kSignatureLines);
  // Files with fewer than 33 lines are never claimed.
  if (static_cast<int>(lines.size()) < kSignatureLines) return false;
  for (auto& l : lines) l = CompactChar(l, ' ');
  if (ContainsWord("Study", lines[0])) return false;
  // This rejects a first line with exactly two blanks whose last two words are equal. For example,
  // "X Y Y": b1 is 1, b2 is 3, and "Y" equals "Y".
  const size_t b1 = lines[0].find(' ');
  if (b1 != std::string::npos) {
    const size_t b2 = lines[0].find(' ', b1 + 1);
    if (b2 != std::string::npos && lines[0].find(' ', b2 + 1) == std::string::npos &&
        lines[0].substr(b1 + 1, b2 - b1 - 1) == lines[0].substr(b2 + 1))
      return false;
  }
  // Any other file of 33 or more lines is accepted unless its fourth line is exactly "Patient
  // demographics".
  return lines[3] != "Patient demographics";
}

std::vector<std::string> ColumnTextPreview(const std::string& source) {
  std::vector<std::string> lines = ReadFirstLines(source, ColumnTextPreviewLines);
  lines.push_back("... etc. ...");
  return lines;
}

// The priority runs TAB, then ';', then ',', then blank, because later tests overwrite earlier
// ones. With both commas and blanks, ',' is chosen only if some comma is directly followed by a
// blank. For example, "800, 75" gives ',' while "1,5 800" gives ' '. A line with none of these
// gives '\0'.
char ColumnTextSeparator(const std::string& line) {
  char separator = '\0';
  const bool blank = CharInStr(' ', line), comma = CharInStr(',', line);
  if (blank) separator = ' ';
  if (comma && blank) {
    for (size_t p = line.find(','); p != std::string::npos; p = line.find(',', p + 1))
      if (p + 1 < line.size() && line[p + 1] == ' ') separator = ',';
  }
  if (comma && !blank) separator = ',';
  if (CharInStr(';', line)) separator = ';';
  if (CharInStr('\t', line)) separator = '\t';
  return separator;
}

TConversion ConvertColumnText(const std::string& source, TColumnTextOptions& options,
                              TRRIWriter& out, const TProgress& progress) {
  TConversion result;
  auto readFailed = [&] {
    result.Result = TConversion::Outcome::Failed;
    result.Message = "Cannot read file " + source + ".";
    return result;
  };
  char separator = '\0';
  int fieldCount = 1;
  double value = 0;
  std::string number;
  platform::TextLineReader in;
  // The first callback sets the separator and the field count, capped at 64, from a line and
  // lowers Column to fit. The second reports whether a line yields a value. The same reader in is
  // then read on below.
  result = ProbeColumns(
      in, source, options.Offset, kProbeLines,
      [&](const std::string& line) {
        const std::string first = CompactLine(line);
        separator = ColumnTextSeparator(first);
        fieldCount =
            separator == '\0'
                ? 1
                : std::min(kMaxFields,
                           static_cast<int>(std::count(first.begin(), first.end(), separator)) + 1);
        if (options.Column > fieldCount - 1) options.Column = fieldCount - 1;
      },
      [&](const std::string& line) {
        return ReadValue(CompactLine(line), separator, fieldCount, options.Column, number, value);
      },
      UnreadableSource(source));
  if (result.Result != TConversion::Outcome::Converted) return result;
  std::string line;
  double cumulative = 0, previous = 0;
  bool hasPrevious = false;
  while (in.Next(line)) {
    std::string text = CompactLine(line);
    // With TAB columns, blanks inside the fields are removed entirely.
    if (separator == '\t') text = StripChar(text, ' ');
    if (ReadValue(text, separator, fieldCount, options.Column, number, value)) {
      // Gain scales intervals and running times but not heart rates.
      if (options.ValueKind != ValueHeartRate) value *= options.Gain;
      if (value < 0) value = 1.0;
      bool write = false;
      int64_t rr = 0;
      if (options.ValueKind == ValueRunningTime) {
        if (hasPrevious) {
          // The interval is the truncated difference of successive times, capped at 3000. For
          // example, 1000 then 1812 gives 812. The first readable line only sets previous.
          rr = std::min<int64_t>(Trunc(value - previous), static_cast<int64_t>(kMaxValue));
          // Times that stand still or run backwards give no interval.
          write = rr > 0;
        }
      } else {
        if (value > kMaxValue) value = kMaxValue;
        // A heart rate of 0 has no interval.
        if (options.ValueKind == ValueHeartRate) value = value > 0 ? 60000 / value : -1;
        rr = Trunc(value);
        write = value >= 0;
      }
      if (write) {
        cumulative += static_cast<double>(rr);
        // If the writer refuses a beat, the loop ends and the result is still returned as
        // converted.
        if (!out.WriteBeat(cumulative, static_cast<double>(rr))) break;
      }
      previous = value;
      hasPrevious = true;
    }
    if (progress) progress(in.Percent());
  }
  // A read error during the main loop gives the "Cannot read file" message.
  if (in.Failed()) return readFailed();
  return result;
}

// The options are fetched through get before each conversion and stored through set afterwards, so
// a Column lowered during the conversion persists. StoreOptions writes the current options under
// section.
TImporter ColumnImporter(int kind, TRRILineForm form,
                         std::function<bool(const std::string&)> signature, const char* section,
                         TColumnTextOptions (*get)(), void (*set)(const TColumnTextOptions&),
                         TColumnConversion convert) {
  TImporter importer;
  importer.Kind = kind;
  importer.Form = form;
  importer.Signature = std::move(signature);
  importer.Convert = [get, set, convert](const std::string& source, TRRIWriter& out,
                                         const TProgress& progress) {
    TColumnTextOptions options = get();
    TConversion result = convert(source, options, out, progress);
    set(options);
    return result;
  };
  importer.StoreOptions = [section, get](platform::TBiggerIniFile& ini) {
    WriteColumnOptions(ini, section, get());
  };
  return importer;
}

TImporter ColumnTextImporter() {
  // This is kind 21; its lines are written as Real23 and Whole numbers separated by a blank.
  return ColumnImporter(21, {TRRINumberForm::Real23, TRRINumberForm::Whole, ' '},
                        ColumnTextSignature, "Text Format", ColumnTextOptions, SetColumnTextOptions,
                        ConvertColumnText);
}

}  // namespace belvaro
