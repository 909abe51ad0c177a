/*
 * Reads the Mini Mitter logger's text export. ReadMiniMitterHead scans the "#" header for the
 * start date and time and for the line whose second character is "-". It then proposes an offset,
 * a separator and a numeric column from the first data row, and builds the preview lines.
 * ConvertMiniMitter rereads that head for the date, time and separator, skips options.Offset
 * lines, and reads each row's chosen column as an interval in ms, summed into beat times. Blank
 * rows and intervals of 3000 ms or more become timeout markers instead. The options live in the
 * shared ImportOptions, are set through SetMiniMitterOptions, and are written back by the
 * importer.
 */
#include "analysis/interchange/MiniMitter.h"

#include <algorithm>

#include "analysis/core/Variable.h"
#include "platform/IniFile.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

constexpr int kPreviewRows = 20;  // the first data row and 19 more
// Intervals at or above this many ms count as timeouts, not beats.
constexpr double kTimeoutMs = 3000;
const char* const kSection = "Mini-Logger Format";

std::string Unquoted(const std::string& s) { return StripChar(s, '"'); }

// Plain text is tried first; only when that fails and the text holds a comma are all commas read
// as dots, so "812,5" gives 812.5.
bool ReadNumber(const std::string& text, double& value) {
  return TryStrToFloat(text, value) ||
         (CharInStr(',', text) && TryStrToFloat(StrReplaceAll(",", ".", text), value));
}

bool IsNumber(const std::string& text) {
  double value = 0;
  return ReadNumber(text, value);
}

// Splits at every separator and keeps empty fields, so "a,,b" gives three fields and "" gives one
// empty field; the result is never empty.
std::vector<std::string> Fields(const std::string& row, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t next = row.find(separator, start);
    fields.push_back(row.substr(start, next == std::string::npos ? next : next - start));
    if (next == std::string::npos) return fields;
    start = next + 1;
  }
}

// Each field is followed by a TAB and three blanks, the last one included.
std::string PreviewRow(const std::string& row, char separator) {
  std::string text;
  for (const auto& f : Fields(row, separator)) text += f + "\t   ";
  return text;
}

}  // namespace

TMiniMitterOptions MiniMitterOptions() {
  return {ImportOptions.MiniLoggerOffset, ImportOptions.MiniLoggerRRIColumn};
}

// The offset is kept to 0..1000 and the column to 0..255 so it fits its byte-sized field; a column
// of 300 is stored as 255.
void SetMiniMitterOptions(const TMiniMitterOptions& o) {
  ImportOptions.MiniLoggerOffset = std::clamp(o.Offset, 0, MiniMitterMaxOffset);
  ImportOptions.MiniLoggerRRIColumn = static_cast<uint8_t>(std::clamp(o.Column, 0, 255));
}

TMiniMitterHead ReadMiniMitterHead(const std::string& source) {
  TMiniMitterHead head;
  platform::TextLineReader in;
  std::string line;
  // Valid stays false when the source cannot be opened, is empty, or does not begin with "#".
  if (!OpenImportSource(in, source) || !in.Next(line) || line.empty() || line[0] != '#')
    return head;
  int read = 0;
  // The first line is already read, so the body handles it before the next read; `read` counts the
  // header lines, the "-" line included.
  for (bool more = true; more; more = in.Next(line)) {
    ++read;
    head.Preview.push_back(line);
    if (CompactChar(StrBefore(":", line), ' ') == "# ON time") {
      const std::string start = CompactChar(StrAfter(":", line), ' ');
      // The date is the text up to the first blank and the time the text after the last one, so
      // any words in between are dropped.
      head.DateText = StrBefore(" ", start);
      head.TimeText = StrAfterLast(" ", start);
    }
    if (read > 1 && line.size() > 1 && line[1] == '-') {
      head.Valid = true;
      break;
    }
  }
  if (!head.Valid) return head;
  head.Offset = read;

  bool found = false;
  if (in.Next(line)) {
    // The separator is chosen from the first line after the header alone; the search then goes on
    // to the first line that holds it or is a bare number.
    head.Separator = CharInStr(';', line) ? ';' : ',';
    do found = CharInStr(head.Separator, line) || IsNumber(Unquoted(line));
    while (!found && in.Next(line));
  }
  if (found) {
    const std::vector<std::string> fields = Fields(line, head.Separator);
    head.Fields = static_cast<int>(fields.size());
    // Column ends as the last numeric field: for the fields "5", "x", "812" it is 2. It stays -1
    // when no field is numeric.
    for (int k = 0; k < head.Fields; ++k)
      if (IsNumber(Unquoted(fields[static_cast<size_t>(k)]))) head.Column = k;
    head.Preview.push_back(PreviewRow(line, head.Separator));
    for (int k = 1; k < kPreviewRows && in.Next(line); ++k)
      head.Preview.push_back(PreviewRow(line, head.Separator));
  }
  // Appended even when no data row was found.
  head.Preview.push_back("... etc. ...");
  return head;
}

std::string MiniMitterField(const std::string& row, char separator, int column) {
  const std::vector<std::string> fields = Fields(Unquoted(row), separator);
  // Quotes are stripped from the whole row before splitting; a negative column gives the first
  // field.
  return fields[static_cast<size_t>(std::clamp(column, 0, static_cast<int>(fields.size()) - 1))];
}

TConversion ConvertMiniMitter(const std::string& source, const TMiniMitterOptions& options,
                              TRRIWriter& out, const TProgress& progress) {
  TConversion result;
  const TMiniMitterHead head = ReadMiniMitterHead(source);
  // The header goes out before the source is opened, with empty texts when the head was not valid.
  out.WriteHeader(head.DateText, head.TimeText);
  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return BadLineFailure(source, 1, "cannot be read");
  std::string line;
  int64_t lineNumber = 0;
  // Skipped lines are counted, so error messages give the file's own line numbers.
  for (; lineNumber < options.Offset && in.Next(line); ++lineNumber) {
  }
  int timeouts = 0;
  double sum = 0;
  // Writes "sum<separator>count" with the running time in two decimals; the timed-out interval
  // itself is never added to the sum.
  auto timeout = [&](const char* separator) {
    ++timeouts;
    result.MarkerFileText += FloatStr(sum, 0, 2) + separator + std::to_string(timeouts) + "\r\n";
  };
  while (in.Next(line)) {
    ++lineNumber;
    if (CompactChar(Unquoted(line), ' ').empty()) {
      timeout(" ");
    } else {
      double x = 0;
      if (!ReadNumber(MiniMitterField(line, head.Separator, options.Column), x))
        return BadLineFailure(source, lineNumber, "holds no number in the chosen column");
      if (x >= kTimeoutMs) {
        timeout("\t");
      } else {
        // A negative interval is kept as a 1 ms beat.
        if (x < 0) x = 1;
        // An interval of 0 is no beat.
        if (x > 0) {
          sum += x;
          // A refused beat ends the loop, and the markers read so far are still returned.
          if (!out.WriteBeat(sum, x)) break;
        }
      }
    }
    if (timeouts > MaxMarkers) {
      // Over MaxMarkers timeouts, the markers gathered so far are discarded along with everything
      // else.
      result = {};
      result.Result = TConversion::Outcome::Failed;
      result.Message = "Number of Timeouts is more than " + std::to_string(MaxMarkers) + "!";
      return result;
    }
    if (progress) progress(in.Percent());
  }
  // A read failure is reported at the line that could not be read.
  if (in.Failed()) return BadLineFailure(source, lineNumber + 1, "cannot be read");
  result.ReplaceMarkerFile = true;
  return result;
}

TImporter MiniMitterImporter() {
  TImporter importer;
  importer.Kind = 12;
  importer.Signature = [](const std::string& source) { return ReadMiniMitterHead(source).Valid; };
  importer.Convert = [](const std::string& source, TRRIWriter& out, const TProgress& progress) {
    TConversion result = ConvertMiniMitter(source, MiniMitterOptions(), out, progress);
    // The confirmed options are kept whatever the conversion gives.
    result.StoreOptions = true;
    return result;
  };
  // Writes the current options, not the ones proposed by a file's head.
  importer.StoreOptions = [](platform::TBiggerIniFile& ini) {
    const TMiniMitterOptions o = MiniMitterOptions();
    ini.WriteInteger(kSection, "offset", o.Offset);
    ini.WriteInteger(kSection, "RRI column", o.Column);
  };
  return importer;
}

}  // namespace belvaro
