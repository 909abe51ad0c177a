/*
 * Imports Burdick beat tables. The options live in the global ImportOptions; they are copied into
 * a TBurdickOptions before each conversion and written back after it, so a lowered column
 * persists. The conversion takes its start time and first previous interval from the preview. It
 * opens the file after the offset twice: first to check that the first data line ends in a number,
 * then again to read every line. Each line's interval is added to a running sum, and that sum goes
 * to the writer as the beat time.
 */
#include "analysis/interchange/Burdick.h"

#include <algorithm>
#include <cmath>

#include "analysis/core/Variable.h"
#include "analysis/interchange/EctopicCorrection.h"
#include "platform/IniFile.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

constexpr int kPreviewDataLines = 11;
const char* const kSection = "Burdick Format";

// A ';' anywhere wins over ',' even when the line also holds commas.
char SeparatorOf(const std::string& line1) { return CharInStr(';', line1) ? ';' : ','; }

int FieldCount(const std::string& line, char separator) {
  return static_cast<int>(std::count(line.begin(), line.end(), separator)) + 1;
}

// The fields of a line: the texts before each separator, the last the rest.
std::vector<std::string> SplitFields(const std::string& line, char separator, int count) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (int k = 0; k < count - 1; ++k) {
    const size_t next = line.find(separator, start);
    if (next == std::string::npos) {
      fields.push_back(line.substr(std::min(start, line.size())));
      start = line.size() + 1;
      continue;
    }
    fields.push_back(line.substr(start, next - start));
    start = next + 1;
  }
  fields.push_back(start <= line.size() ? line.substr(start) : "");
  return fields;
}

// An index outside the fields yields empty text, which TryReadNumber rejects, so that line is
// skipped instead of indexing past the end.
std::string FieldAt(const std::vector<std::string>& fields, int index) {
  return index >= 0 && index < static_cast<int>(fields.size()) ? fields[static_cast<size_t>(index)]
                                                               : std::string();
}

}  // namespace

TBurdickOptions BurdickOptions() {
  const auto& io = ImportOptions;
  return {io.BurdickOffset,    io.BurdickRRIColumn, io.BurdickGain,
          io.BurdickECGFormat, io.BurdickRemoveEct, io.BurdickMaxDRRI};
}

// Column, ECGFormat and MaxDRRI are clamped to the widths of their stored fields (0..255 and
// 0..65535); Offset and Gain are stored as given.
void SetBurdickOptions(const TBurdickOptions& o) {
  auto& io = ImportOptions;
  io.BurdickOffset = o.Offset;
  io.BurdickRRIColumn = static_cast<uint8_t>(std::clamp(o.Column, 0, 255));
  io.BurdickGain = o.Gain;
  io.BurdickECGFormat = static_cast<uint16_t>(std::clamp(o.ECGFormat, 0, 65535));
  io.BurdickRemoveEct = o.RemoveEct;
  io.BurdickMaxDRRI = static_cast<uint16_t>(std::clamp(o.MaxDRRI, 0, 65535));
}

bool BurdickSignature(const std::string& source) {
  const std::vector<std::string> lines = ReadFirstLines(source, 1);
  if (lines.empty()) return false;
  const std::string s(1, SeparatorOf(lines[0]));
  // For example, "Msec;Beat;RR;HR" or "Msec,Beat,RR,HR", compared exactly with no spaces allowed.
  return lines[0] == "Msec" + s + "Beat" + s + "RR" + s + "HR";
}

TBurdickPreview BurdickPreview(const std::string& source, TBurdickOptions& options) {
  TBurdickPreview preview;
  const std::vector<std::string> lines = ReadFirstLines(source, kPreviewDataLines + 1);
  if (lines.empty()) return preview;
  const char separator = SeparatorOf(lines[0]);
  const int columns = FieldCount(lines[0], separator);
  // For example, a 4-field header with Column 5 lowers it to 3; Column 2 is left as is.
  options.Column = std::min(options.Column, columns - 1);
  for (size_t k = 0; k < lines.size(); ++k) {
    std::vector<std::string> fields = SplitFields(lines[k], separator, columns);
    fields[0] = CompactChar(fields[0], ' ');
    std::string shown;
    for (const auto& f : fields) shown += f + "\t   ";
    preview.Lines.push_back(shown);
    // Index 1 is the line after the header regardless of Offset. An unreadable value leaves PrevRR
    // at 0.
    if (k == 1) {
      preview.StartText = fields[0];
      TryReadNumber(FieldAt(fields, options.Column), preview.PrevRR);
    }
  }
  preview.Lines.push_back("... etc. ...");
  return preview;
}

TConversion ConvertBurdick(const std::string& source, TBurdickOptions& options, TRRIWriter& out,
                           const TProgress& progress) {
  // The negated test also rejects NaN, since NaN > 0 is false. A gain of 0, a negative gain or an
  // infinite gain stops the conversion before the file is opened.
  if (!(options.Gain > 0) || !std::isfinite(options.Gain))
    return FailedConversion(
        "The gain of Burdick files ([Burdick Format] \"gain\" = " + FloatToStrDot(options.Gain) +
        ") must be greater than 0; nothing was converted.\r\nSet it in the settings "
        "file.");
  const TBurdickPreview preview = BurdickPreview(source, options);
  const std::vector<std::string> head = ReadFirstLines(source, 1);
  // With no readable first line, ',' is assumed.
  const char separator = head.empty() ? ',' : SeparatorOf(head[0]);

  platform::TextLineReader in;
  if (!OpenAfterOffset(in, source, options.Offset)) return UnreadableSource(source);
  std::string line;
  // The first data line must end in a number, or the offset is wrong.
  double number = 0;
  // The text after the last separator is the heart-rate field. If it does not parse, the offset
  // has landed on a non-data line.
  if (!in.Next(line) ||
      !TryReadNumber(StrAfterLast(std::string(1, separator), CompactChar(line, ' ')), number))
    return FailedConversion("Selected file is not a Burdick\u2122 TXB compatible file!");
  // The field count is taken from the first data line, not from the header, and Column is lowered
  // again to fit it.
  const int columns = FieldCount(CompactChar(line, ' '), separator);
  options.Column = std::min(options.Column, columns - 1);

  TConversion result;
  result.StoreOptions = true;
  double start = 0;
  // A header line is written only when the preview's start field parses as a number.
  if (TryReadNumber(preview.StartText, start)) out.WriteHeader("1/1/00", HeaderClockText(start));
  // The file is reopened because the check above consumed the first data line, which must also be
  // converted.
  if (!OpenAfterOffset(in, source, options.Offset)) return UnreadableSource(source);
  double sum = 0, prevRR = preview.PrevRR;
  while (in.Next(line)) {
    if (progress) progress(in.Percent());
    const std::vector<std::string> fields = SplitFields(line, separator, columns);
    double x = 0;
    if (!TryReadNumber(FieldAt(fields, options.Column), x)) continue;
    x *= options.Gain;
    // Negative values become 1 rather than being dropped.
    if (x < 0) x = 1;
    if (options.ECGFormat == 1) {
      // A heart rate of 0 has no interval.
      if (x == 0) continue;
      // For example, 75 bpm gives 60000 / 75 = 800 ms.
      x = 60000 / x;
    }
    // When the value falls outside the band that DeviationBand builds from the previous interval
    // and MaxDRRI, it is replaced.
    if (options.RemoveEct && !DeviationBand(prevRR, options.MaxDRRI).Holds(x)) {
      // The heart rate of the line gives the interval; without one the line goes.
      const std::string hrText = CompactChar(FieldAt(fields, 3), ' ');
      double hr = 0;
      if (hrText == "-1" || !TryReadNumber(hrText, hr) || !(hr > 0)) continue;
      // For example, a heart rate of 75 with gain 1 gives Round(800) = 800 ms. The replacement
      // then becomes prevRR for the next line.
      x = static_cast<double>(Round(60000 / (hr * options.Gain)));
    }
    // No interval of 0 ms or less reaches the file.
    if (!(x > 0) || !std::isfinite(x)) continue;
    sum += x;
    // If the writer refuses a beat, the loop ends and the result is still returned as converted.
    if (!out.WriteBeat(sum, x)) break;
    prevRR = x;
  }
  // A read error overrides any beats already written.
  if (in.Failed()) return UnreadableSource(source);
  return result;
}

// This is input kind 4. Each conversion starts from the global options and stores back what it
// changed.
TImporter BurdickImporter() {
  TImporter importer;
  importer.Kind = 4;
  importer.Form = {TRRINumberForm::TwoDecimals, TRRINumberForm::TwoDecimals, '\t'};
  importer.Signature = BurdickSignature;
  importer.Convert = [](const std::string& source, TRRIWriter& out, const TProgress& progress) {
    TBurdickOptions options = BurdickOptions();
    TConversion result = ConvertBurdick(source, options, out, progress);
    SetBurdickOptions(options);
    return result;
  };
  importer.StoreOptions = [](platform::TBiggerIniFile& ini) {
    const TBurdickOptions o = BurdickOptions();
    ini.WriteInteger(kSection, "offset", o.Offset);
    ini.WriteInteger(kSection, "RRI column", o.Column);
    ini.WriteString(kSection, "gain", FloatToStrDot(o.Gain));
    ini.WriteInteger(kSection, "ECG format", o.ECGFormat);
    ini.WriteBool(kSection, "remove ect", o.RemoveEct);
    ini.WriteInteger(kSection, "max. dRRI", o.MaxDRRI);
  };
  return importer;
}

}  // namespace belvaro
