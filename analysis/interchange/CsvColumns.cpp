/*
 * Imports one value column from spreadsheet CSV, Nexfin and Finometer exports as beats. CsvLayout
 * takes the separator and field count from one fixed line of the file. BeginRun builds a TCsvLines
 * run from that layout and prepares the first 24 lines. Probe then checks the start time and the
 * first values of the data column, and only after that does ConvertCsvColumns write anything. The
 * run's TCsvLines is shared state: once a prepared line holds a semicolon, every later line of
 * that run splits at semicolons. The options live in ImportOptions, one group per kind, and are
 * clamped to the file's field count before use.
 */
#include "analysis/interchange/CsvColumns.h"

#include <cmath>

#include "analysis/core/Variable.h"
#include "analysis/interchange/Finometer.h"
#include "analysis/interchange/Nexfin.h"
#include "platform/IniFile.h"
#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

// The tenth line of a spreadsheet or Nexfin file is where CsvLayout finds the separator; a file
// with fewer lines has no layout.
constexpr int kSignatureLine = 10;
constexpr int kTitleLines = 30;  // Finometer: lines looked at for the first data line
// At most 49 pairs are read; the probe stops at the first pair whose second value parses.
constexpr int kProbeLines = 98;  // lines read in pairs after the first data line
constexpr int kPreviewLines = CsvPreviewRows - 1;
constexpr int kShadedRows = 20;  // skipped rows the preview greys at most
// Cap in ms on one interval: RR and heart-rate values are cut to it, as are running-time
// differences, and the probe refuses running-time steps above it.
constexpr double kMaxValue = 3000;
constexpr int kMaxMarkers = 100;
constexpr size_t kMarkerTextLength = 80;
// Wraps start times into one day and turns a Nexfin start time into a fraction of a day.
constexpr int64_t kMsPerDay = 86400000;

// The settings section each kind's options are stored under; any other kind uses the spreadsheet
// section.
const char* Section(int kind) {
  switch (kind) {
    case NexfinKind:
      return "Nexfin Format";
    case FinometerKind:
      return "Finometer Format";
    default:
      return "CSV Format";
  }
}

// The refusal shared by layout and probe failures; the Finometer text names the extension
// currently held in ImportOptions.
std::string ProbeFailedText(int kind) {
  std::string what;
  switch (kind) {
    case NexfinKind:
      what = "a BMEYE\u2122 Nexfin\u2122 CSV";
      break;
    case FinometerKind:
      what = "a Finometer\u2122 " + ImportOptions.FinometerExtension;
      break;
    default:
      what = "an MS-Excel\u2122";
  }
  return "The selected file either is not " + what +
         " compatible file\r\n or the parameters were set incorrectly.";
}

// The start of a line for a message: long lines are cut.
std::string Shown(const std::string& line) {
  return line.size() > 80 ? line.substr(0, 80) + "..." : line;
}

std::string StartTimeRefusal(int kind, const std::string& source, int64_t lineNumber,
                             const std::string& line) {
  const std::string expected = kind == NexfinKind
                                   ? "the time of the beat in ms (a whole number)"
                                   : "the time of the beat (seconds or a clock time h:m:s)";
  return "Line " + std::to_string(lineNumber) + " of the file " + source + " does not begin with " +
         expected + ":\r\n\r\n" + Shown(line) +
         "\r\n\r\nCheck the offset (lines skipped before the data).";
}

// CompactChar with the blank, in place.
void CompactBlanks(std::string& s) {
  // A blank is kept only when a non-blank was written just before it, so leading blanks vanish and
  // runs shrink to one; the check after the loop drops a single trailing blank. Example: "  1  2 "
  // becomes "1 2".
  size_t out = 0;
  for (size_t in = 0; in < s.size(); ++in)
    if (s[in] != ' ' || (out > 0 && s[out - 1] != ' ')) s[out++] = s[in];
  if (out > 0 && s[out - 1] == ' ') --out;
  s.resize(out);
}

void StripInPlace(std::string& s, const CharSet& chars) {
  s.erase(std::remove_if(s.begin(), s.end(), [&](char c) { return chars.Contains(c); }), s.end());
}

// The columns of `options` brought into 1..fields, and into what the
// settings can hold.
void ClampColumns(TCsvColumnOptions& options, int fields) {
  // A file of more than 255 fields still allows only columns up to 255, and a field count below 1
  // counts as 1. Example: fields 300 and Column 400 give Column 255.
  const int last = std::clamp(fields, 1, CsvMaxColumn);
  options.Column = std::clamp(options.Column, 1, last);
  options.MarkerColumn = std::clamp(options.MarkerColumn, 1, last);
}

// One attempt at a file: the layout, with the lines of the preview prepared
// so that a semicolon in them switches the run as it does in the dialog.
struct TCsvRun {
  // Shared by the probe and the conversion of one run, so a separator switch made while preparing
  // one line holds for all later ones.
  TCsvLines Lines;
  // N, the field count from CsvLayout; Field puts everything after separator N-1 into the last
  // field.
  int Fields;
};

std::optional<TCsvRun> BeginRun(int kind, const std::string& source,
                                std::vector<std::vector<std::string>>* rows) {
  const auto layout = CsvLayout(kind, source);
  if (!layout) return std::nullopt;
  TCsvRun run{TCsvLines(kind, layout->Separator), layout->Fields};
  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return std::nullopt;
  std::string line;
  // Only the first 24 lines are prepared here, and each Prepare can switch the run's separator
  // before the probe reads its own lines.
  for (int k = 0; k < kPreviewLines && in.Next(line); ++k) {
    run.Lines.Prepare(line);
    if (rows) rows->push_back(run.Lines.Split(line, run.Fields));
  }
  return run;
}

// The first data line and the probe of the data column; `startMs` receives
// the start time of the kinds that have one. Empty when the options pass.
std::string Probe(int kind, const std::string& source, TCsvRun& run,
                  const TCsvColumnOptions& options, std::optional<int64_t>& startMs) {
  // The file is opened again from its start, independently of the reader BeginRun used.
  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return "Cannot read file " + source + ".";
  std::string line;
  // A negative offset counts as 0. A file that ends within the offset, or right after it, is
  // refused with the kind's general message.
  const int64_t offset = std::max(0, options.Offset);
  int64_t skipped = 0;
  while (skipped < offset && in.Next(line)) ++skipped;
  if (skipped < offset || !in.Next(line)) return ProbeFailedText(kind);
  std::string first = line;
  CompactBlanks(first);
  run.Lines.Prepare(first);
  // For these two kinds the first field of the first data line must be a start time; spreadsheet
  // files have none and leave startMs empty.
  if (kind == NexfinKind || kind == FinometerKind) {
    const std::string field = run.Lines.Field(first, run.Fields, 1);
    startMs = kind == NexfinKind ? NexfinStartTime(field) : FinometerStartTime(field);
    if (!startMs) return StartTimeRefusal(kind, source, offset + 1, line);
  }
  // Reads the next line and parses its data column; v stays 0 when the line is missing or holds no
  // number.
  auto value = [&](double& v) {
    v = 0;
    if (!in.Next(line)) return false;
    CompactBlanks(line);
    run.Lines.Prepare(line);
    return TryStrToFloat(run.Lines.Field(line, run.Fields, options.Column), v);
  };
  double firstValue = 0, secondValue = 0;
  bool found = false;
  // The first data line is not probed itself: values come from the lines after it, two per step.
  // Only the second value of a pair decides found, so firstValue may still be 0 when the loop
  // ends.
  for (int read = 0; read < kProbeLines && !found; read += 2) {
    value(firstValue);
    found = value(secondValue);
    if (in.Failed()) return "Cannot read file " + source + ".";
  }
  // Comparisons written so that a gain that is no number fails them.
  bool plausible = found;
  // Example: RR values of 812 with gain 1 pass because 812 is at least 10. Running times 1000 then
  // 1812 with gain 1 give a step of 812, inside 0..3000. The heart-rate test ignores the gain, as
  // the conversion does.
  switch (options.ValueKind) {
    case ValueRunningTime: {
      const double d = (secondValue - firstValue) * options.Gain;
      plausible = plausible && d >= 0 && d <= kMaxValue;
      break;
    }
    case ValueHeartRate:
      plausible = plausible && secondValue >= 20;
      break;
    default:
      plausible = plausible && secondValue * options.Gain >= 10;
  }
  return plausible ? "" : ProbeFailedText(kind);
}

// The kind's stored options, with both columns clamped into the file's fields.
TCsvColumnOptions UsedOptions(int kind, int fields) {
  TCsvColumnOptions options = CsvColumnOptions(kind);
  ClampColumns(options, fields);
  return options;
}

}  // namespace

// ---- Options -------------------------------------------------------------------------------

TCsvColumnOptions CsvColumnOptions(int kind) {
  // Fields not listed keep their defaults, so Nexfin and spreadsheet options always have marker
  // column 1 and markers off.
  const auto& io = ImportOptions;
  TCsvColumnOptions o;
  switch (kind) {
    case NexfinKind:
      o = {io.NexfinRRIColumn, io.NexfinOffset, io.NexfinGain, io.NexfinECGFormat};
      break;
    case FinometerKind:
      o = {io.FinometerRRIColumn, io.FinometerOffset,        io.FinometerGain,
           io.FinometerECGFormat, io.FinometerMarkersColumn, io.FinometerShowMarkers};
      break;
    default:
      o = {io.CSVRRIColumn, io.CSVOffset, io.CSVGain, io.CSVECGFormat};
  }
  // A stored value kind outside 0..2 falls back to RR intervals in ms.
  if (o.ValueKind < 0 || o.ValueKind > 2) o.ValueKind = ValueRRms;
  return o;
}

void SetCsvColumnOptions(int kind, const TCsvColumnOptions& o) {
  auto& io = ImportOptions;
  // The settings hold columns in a byte, so columns are clamped to 0..255 before narrowing; offset
  // and gain are stored unchanged.
  const auto column = static_cast<uint8_t>(std::clamp(o.Column, 0, 255));
  const auto valueKind = std::clamp(o.ValueKind, 0, 2);
  switch (kind) {
    case NexfinKind:
      io.NexfinRRIColumn = column;
      io.NexfinOffset = o.Offset;
      io.NexfinGain = o.Gain;
      io.NexfinECGFormat = static_cast<uint8_t>(valueKind);
      break;
    case FinometerKind:
      io.FinometerRRIColumn = column;
      io.FinometerMarkersColumn = static_cast<uint8_t>(std::clamp(o.MarkerColumn, 0, 255));
      io.FinometerOffset = o.Offset;
      io.FinometerGain = o.Gain;
      io.FinometerECGFormat = static_cast<uint16_t>(valueKind);
      io.FinometerShowMarkers = o.ShowMarkers;
      break;
    default:
      io.CSVRRIColumn = column;
      io.CSVOffset = o.Offset;
      io.CSVGain = o.Gain;
      io.CSVECGFormat = static_cast<uint16_t>(valueKind);
  }
}

void StoreCsvColumnOptions(int kind, platform::TBiggerIniFile& settings) {
  // Writes what ImportOptions holds for the kind, so new values reach the settings only after
  // SetCsvColumnOptions.
  const TCsvColumnOptions o = CsvColumnOptions(kind);
  const char* section = Section(kind);
  settings.WriteInteger(section, "offset", o.Offset);
  settings.WriteInteger(section, "RRI column", o.Column);
  if (kind == FinometerKind) settings.WriteInteger(section, "Markers column", o.MarkerColumn);
  settings.WriteFloat(section, "gain", o.Gain);
  settings.WriteInteger(section, "ECG format", o.ValueKind);
  if (kind == FinometerKind) settings.WriteBool(section, "show markers", o.ShowMarkers);
}

std::string ClockTimeText(int64_t ms) {
  // The C++ remainder keeps the sign, so a negative time is shifted up into the day. Example:
  // -1000 gives 86399000, shown as "23:59:59".
  ms %= kMsPerDay;
  if (ms < 0) ms += kMsPerDay;
  const int64_t seconds = ms / 1000;
  return std::to_string(seconds / 3600) + ":" + std::to_string(seconds / 60 % 60) + ":" +
         std::to_string(seconds % 60);
}

// ---- Lines and fields --------------------------------------------------------------------

// The lines are changed in place: a long file is read at the speed of its
// disk, not of its copies.
void TCsvLines::Prepare(std::string& s) {
  // Finometer lines keep separator_ as CsvLayout found it and have it turned into TAB, which
  // SplitAt returns for this kind.
  if (kind_ == FinometerKind) {
    CompactBlanks(s);
    if (separator_ != '\t')
      for (char& c : s)
        if (c == separator_) c = '\t';
    return;
  }
  // Quote-comma-quote becomes ';' (a ';' never starts a new match, so one
  // pass from the left gives what repeated searches from the start give);
  // then the quotes go.
  size_t out = 0;
  bool semicolon = false;
  for (size_t in = 0; in < s.size(); ++in) {
    char c = s[in];
    // Example: "1","2" loses its opening quote; the quote-comma-quote after 1 becomes ';' and the
    // closing quote is dropped, leaving 1;2.
    if (c == '"' && in + 2 < s.size() && s[in + 1] == ',' && s[in + 2] == '"') {
      c = ';';
      in += 2;
    }
    if (c == ';') semicolon = true;
    if (c != '"') s[out++] = c;
  }
  s.resize(out);
  // The switch is sticky: nothing here sets separator_ back, so later lines of the run split at
  // ';' even when they hold commas.
  if (semicolon) separator_ = ';';
}

char TCsvLines::SplitAt() const { return kind_ == FinometerKind ? '\t' : separator_; }

std::string TCsvLines::Field(const std::string& prepared, int fields, int column) const {
  // Columns outside 1..fields give an empty field, which fails the number parse of the callers.
  if (column < 1 || column > fields) return "";
  const char at = SplitAt();
  size_t start = 0;
  for (int k = 1; k < column; ++k) {
    const size_t next = prepared.find(at, start);
    if (next == std::string::npos) return "";
    start = next + 1;
  }
  // The last field runs to the end of the line, so separators beyond N fields stay inside it: with
  // fields 3, "a;b;c;d" gives "c;d" for column 3.
  const size_t end = column == fields ? std::string::npos : prepared.find(at, start);
  std::string field = prepared.substr(start, end == std::string::npos ? end : end - start);
  for (char& c : field)
    if (c == ',') c = '.';
  return field;
}

std::vector<std::string> TCsvLines::Split(const std::string& prepared, int fields) const {
  // A row holds at most 1000 columns. Once the line runs out, the remaining columns are empty
  // strings, so every row has the same width.
  const int shown = std::min(fields, CsvPreviewColumns);
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(shown));
  const char at = SplitAt();
  size_t start = 0;
  bool ended = false;
  for (int k = 1; k <= shown; ++k) {
    if (ended) {
      out.emplace_back();
      continue;
    }
    const size_t next = k == fields ? std::string::npos : prepared.find(at, start);
    std::string field = prepared.substr(start, next == std::string::npos ? next : next - start);
    for (char& c : field)
      if (c == ',') c = '.';
    out.push_back(std::move(field));
    if (next == std::string::npos)
      ended = true;
    else
      start = next + 1;
  }
  return out;
}

std::optional<TCsvLayout> CsvLayout(int kind, const std::string& source) {
  platform::TextLineReader in;
  if (!OpenImportSource(in, source)) return std::nullopt;
  std::string line;
  if (kind == FinometerKind) {
    if (!in.Next(line) || !FinometerSignature(line)) return std::nullopt;
    // The line after the first one that begins with a digit shows the separator.
    for (int looked = 0; looked < kTitleLines && in.Next(line);) {
      ++looked;
      CompactBlanks(line);
      if (!line.empty() && line[0] >= '0' && line[0] <= '9') break;
    }
    // The line after that first digit line gives the separator and, by counting it, the field
    // count N.
    if (!in.Next(line)) return std::nullopt;
    CompactBlanks(line);
    line = CompactChar(line, '\t');
    const char separator = FinometerSeparator(line);
    if (separator == '\0') return std::nullopt;
    return TCsvLayout{separator,
                      static_cast<int>(std::count(line.begin(), line.end(), separator)) + 1};
  }
  // Reads up to the tenth line; a file with fewer lines leaves it empty, and it is refused below.
  for (int k = 0; k < kSignatureLine; ++k)
    if (!in.Next(line)) line.clear();
  char separator = '\0';
  // The last comma or semicolon on the line wins.
  for (char c : line)
    if (c == ',' || c == ';') separator = c;
  if (separator == '\0') return std::nullopt;
  // A Nexfin file must quote its values on that line.
  if (kind == NexfinKind && !CharInStr('"', line)) return std::nullopt;
  TCsvLines lines(kind, separator);
  // Preparing can switch the separator to ';' when the line holds quoted comma-separated values,
  // and N then counts semicolons.
  lines.Prepare(line);
  return TCsvLayout{lines.Separator(),
                    static_cast<int>(std::count(line.begin(), line.end(), lines.Separator())) + 1};
}

TCsvPreview CsvPreview(int kind, const std::string& source) {
  TCsvPreview preview;
  // When the file has no layout, the preview keeps one field and no rows.
  if (const auto run = BeginRun(kind, source, &preview.Rows)) preview.Fields = run->Fields;
  return preview;
}

// ---- Dialog state ---------------------------------------------------------------------------

TCsvDialogState CsvDialogState(int kind, const TCsvColumnOptions& options, int fields) {
  TCsvDialogState s;
  s.Kind = kind;
  s.Fields = std::max(1, fields);
  TCsvColumnOptions o = options;
  // Both columns are clamped against the same field count the dialog steps through, so they start
  // inside 1..Columns().
  ClampColumns(o, s.Fields);
  s.Offset = std::clamp(o.Offset, 0, CsvMaxOffset);
  s.DataColumn = o.Column;
  s.MarkerColumn = o.MarkerColumn;
  s.ValueKind = o.ValueKind;
  s.MarkerControls = kind == FinometerKind;
  s.Markers = s.MarkerControls && o.ShowMarkers;
  // Colouring is always on in a state built here.
  s.Colouring = true;
  return s;
}

void ApplyCsvDialogState(const TCsvDialogState& s, TCsvColumnOptions& options) {
  options.Offset = s.Offset;
  options.Column = s.DataColumn;
  options.ValueKind = s.ValueKind;
  // Only the Finometer kind writes back the marker settings; for the others options keeps what it
  // held.
  if (s.MarkerControls) {
    options.MarkerColumn = s.MarkerColumn;
    options.ShowMarkers = s.Markers;
  }
}

TCsvShade CsvCellShade(const TCsvDialogState& s, int row, int column) {
  if (!s.Colouring) return TCsvShade::Plain;
  // Rows count from 1, so offset 3 greys rows 1..3, and offsets above 20 grey only 20 rows. The
  // skipped shade wins over the data and marker shades.
  if (row <= std::min(s.Offset, kShadedRows)) return TCsvShade::Skipped;
  // When the marker and data columns coincide, the marker shade is shown.
  if (s.Markers && column == s.MarkerColumn) return TCsvShade::Marker;
  if (column == std::min(s.DataColumn, s.Fields)) return TCsvShade::Data;
  return TCsvShade::Plain;
}

TCsvShade CsvListShade(const TCsvDialogState& s, int row) {
  // List rows count from 0, so column c is row c-1.
  if (s.Markers && row == s.MarkerColumn - 1) return TCsvShade::Marker;
  if (row == std::min(s.DataColumn, s.Fields) - 1) return TCsvShade::Data;
  return TCsvShade::White;
}

std::string CsvDialogCaption(int kind, const std::string& source) {
  switch (kind) {
    case NexfinKind:
      return "Nexfin\u2122 Data File - " + source;
    case FinometerKind:
      // Shows only the file name, the part after the last slash or backslash, or the whole path
      // when there is neither.
      return "Finometer\u2122 " + ImportOptions.FinometerExtension + " file - " +
             source.substr(source.find_last_of("/\\") + 1);
    default:
      return "MS-Excel\u2122 CSV file - " + source;
  }
}

std::string CsvValueName(int valueKind) {
  switch (valueKind) {
    case ValueHeartRate:
      return "HR";
    case ValueRunningTime:
      return "Running Time";
    default:
      return "RRI";
  }
}

// ---- Probe and conversion ------------------------------------------------------------------

std::string CheckCsvColumnOptions(int kind, const std::string& source) {
  auto run = BeginRun(kind, source, nullptr);
  if (!run) return ProbeFailedText(kind);
  const TCsvColumnOptions options = UsedOptions(kind, run->Fields);
  // The clamped options go back into ImportOptions before the probe, even when the probe then
  // refuses the file.
  SetCsvColumnOptions(kind, options);
  if (kind == FinometerKind && options.ShowMarkers && options.MarkerColumn == options.Column)
    return "The parameters are set incorrectly.\r\n\r\nThe marker column is the same as the "
           "signal column.";
  std::optional<int64_t> startMs;
  std::string refusal = Probe(kind, source, *run, options, startMs);
  // Only a Nexfin start time is kept, as a fraction of a day: 43200000 ms gives 0.5.
  if (kind == NexfinKind && startMs)
    RecordStartTime = static_cast<double>(*startMs) / static_cast<double>(kMsPerDay);
  return refusal;
}

TConversion ConvertCsvColumns(int kind, const std::string& source, TRRIWriter& out,
                              const TProgress& progress) {
  TConversion result;
  // A Finometer conversion reports that it replaces the marker file even when no marker is read.
  result.ReplaceMarkerFile = kind == FinometerKind;
  auto failed = [&](const std::string& message) {
    result.Result = TConversion::Outcome::Failed;
    result.Message = message;
    return result;
  };
  auto run = BeginRun(kind, source, nullptr);
  if (!run) return failed(ProbeFailedText(kind));
  const TCsvColumnOptions options = UsedOptions(kind, run->Fields);
  // The probe runs again: its lines may switch the run to semicolons.
  std::optional<int64_t> startMs;
  // The offset, start-time and value checks of the probe apply here too; a refusal ends the
  // conversion before anything is written.
  if (const std::string refusal = Probe(kind, source, *run, options, startMs); !refusal.empty())
    return failed(refusal);
  if (startMs) out.WriteHeader(kind == NexfinKind ? "0/0/00" : "1/1/00", ClockTimeText(*startMs));

  platform::TextLineReader in;
  // Reading restarts after the offset, so the first data line is read again and can give a beat.
  if (!OpenAfterOffset(in, source, options.Offset))
    return failed("Cannot read file " + source + ".");
  std::string line;
  // What the spreadsheet lines lose before a value is read.
  static const CharSet stripped =
      CharSet::Of("\t\"[\\]^_`") | CharSet::Range('A', 'Z') | CharSet::Range('a', 'z');
  const int fields = run->Fields;
  const int valueKind = options.ValueKind;
  bool markers = kind == FinometerKind && options.ShowMarkers;
  int markerCount = 0;
  double cumulative = 0, previous = 0;
  bool hasPrevious = false;
  while (in.Next(line)) {
    CompactBlanks(line);
    run->Lines.Prepare(line);
    if (kind != FinometerKind) StripInPlace(line, stripped);
    const std::string& prepared = line;
    double value = 0;
    if (TryStrToFloat(run->Lines.Field(prepared, fields, options.Column), value)) {
      // The gain scales RR values and running times; heart rates are used as read.
      if (valueKind != ValueHeartRate) value *= options.Gain;
      // Finometer running times keep their sign after the first one.
      const bool raise = kind != FinometerKind || valueKind != ValueRunningTime || !hasPrevious;
      // Negative values become 1, except Finometer running times after the first; their
      // differences can then be negative and are dropped below.
      if (raise && value < 0) value = 1.0;
      bool write = false;
      double rr = 0;
      if (valueKind == ValueRunningTime) {
        if (hasPrevious) {
          // A running time gives the whole-ms difference to the previous parsed value, at most
          // 3000: 1000 then 1812 gives 812. The first value only sets previous.
          rr = static_cast<double>(std::min<int64_t>(Trunc(value - previous), 3000));
          write = true;
        }
      } else {
        // RR values and heart rates are capped at 3000 first; a heart rate of 75 then gives 60000
        // / 75 = 800 ms, and a heart rate of 0 gives no finite interval.
        if (value > kMaxValue) value = kMaxValue;
        if (valueKind == ValueHeartRate) value = 60000 / value;
        rr = value;
        write = true;
      }
      // Times that stand still or run backwards, a heart rate or gain of 0
      // give no interval.
      if (write && std::isfinite(rr) && rr > 0) {
        // The beat time is the running sum of the written intervals, starting from 0.
        cumulative += rr;
        // A beat the writer refuses ends the loop; what was gathered so far is returned unless the
        // reader failed.
        if (!out.WriteBeat(cumulative, rr)) break;
        if (markers) {
          const std::string text = run->Lines.Field(prepared, fields, options.MarkerColumn);
          if (!text.empty()) {
            // The 101st non-empty marker drops all markers: the text gathered so far is cleared,
            // marker reading stops and the stored option is switched off.
            if (markerCount == kMaxMarkers) {
              result.Warnings.push_back(
                  "Number of Event Markers is more than 100!\r\nThe file has either no MARKER "
                  "column or the column number were set incorrectly.\r\rThe EMA file will not be "
                  "created.");
              markers = false;
              ImportOptions.FinometerShowMarkers = false;
              result.MarkerFileText.clear();
            } else {
              ++markerCount;
              // Each marker line holds the rounded beat time and at most 80 characters of the
              // marker field.
              result.MarkerFileText += std::to_string(Round(cumulative)) + "\t" +
                                       text.substr(0, kMarkerTextLength) + "\r\n";
            }
          }
        }
      }
      // previous moves on every parsed value, written or not, so a dropped running-time step still
      // becomes the reference for the next one.
      previous = value;
      hasPrevious = true;
    }
    if (progress) progress(in.Percent());
  }
  // A read error at any point discards the gathered result.
  if (in.Failed()) return failed("Cannot read file " + source + ".");
  return result;
}

TImporter CsvColumnImporter(int kind) {
  TImporter importer;
  importer.Kind = kind;
  // Each closure captures the kind, so this one function builds the importers of all three kinds.
  importer.Signature = [kind](const std::string& source) {
    return CsvLayout(kind, source).has_value();
  };
  importer.CheckOptions = [kind](const std::string& source) {
    return CheckCsvColumnOptions(kind, source);
  };
  importer.Convert = [kind](const std::string& source, TRRIWriter& out, const TProgress& progress) {
    return ConvertCsvColumns(kind, source, out, progress);
  };
  importer.StoreOptions = [kind](platform::TBiggerIniFile& settings) {
    StoreCsvColumnOptions(kind, settings);
  };
  return importer;
}

}  // namespace belvaro
