#pragma once
// What the spreadsheet CSV, Nexfin and Finometer importers share: one column
// of a separated file carries the series (RR intervals, heart rates or
// running times), a probe of the first lines tests the options before
// anything is written, and one option dialog serves all three. The formats
// differ in their signature, their separator, a start time taken from the
// first data line and, for Finometer, a second column of event markers.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/interchange/ColumnText.h"
#include "analysis/interchange/ImportFrame.h"

namespace platform {
class TBiggerIniFile;
}

namespace belvaro {

inline constexpr int NexfinKind = 3;
inline constexpr int FinometerKind = 7;
inline constexpr int SpreadsheetCsvKind = 14;

// The options of one of the three kinds (its own settings section).
struct TCsvColumnOptions {
  int Column = 1;  // data column, counted from 1
  int Offset = 0;  // lines skipped before the data
  double Gain = 1;
  int ValueKind = ValueRRms;
  int MarkerColumn = 1;      // Finometer: marker column, counted from 1
  bool ShowMarkers = false;  // Finometer: read markers from the marker column
};
TCsvColumnOptions CsvColumnOptions(int kind);
void SetCsvColumnOptions(int kind, const TCsvColumnOptions& options);
void StoreCsvColumnOptions(int kind, platform::TBiggerIniFile& settings);

// The time of day of `ms` since midnight as "h:m:s", without leading zeros
// and without the milliseconds (45296789 gives "12:34:56"); times past a day
// or before midnight wrap into the day.
std::string ClockTimeText(int64_t ms);

// ---- Lines and fields --------------------------------------------------------------
// How the lines of one run are split. A spreadsheet line turns its quoted
// values into semicolon-separated ones, and once a prepared line holds a
// semicolon the run splits at semicolons. A Finometer line has its
// separator turned into TAB.
class TCsvLines {
 public:
  TCsvLines(int kind, char separator) : kind_(kind), separator_(separator) {}
  // Makes `line` ready to split (and switches the run's separator when needed).
  void Prepare(std::string& line);
  // Field `column` (from 1) of `fields` fields of a prepared line: the text
  // before the next separator, the rest for the last field, empty past the
  // end of the line; a decimal comma becomes a point.
  std::string Field(const std::string& prepared, int fields, int column) const;
  std::vector<std::string> Split(const std::string& prepared, int fields) const;
  // The character prepared lines are split at.
  char SplitAt() const;
  char Separator() const { return separator_; }

 private:
  int kind_;
  char separator_;
};

// The layout of a file: its separator and its number of fields N; nothing
// when the file does not have the kind's layout.
struct TCsvLayout {
  char Separator = ',';
  int Fields = 1;
};
std::optional<TCsvLayout> CsvLayout(int kind, const std::string& source);

// ---- Preview -----------------------------------------------------------------------------
inline constexpr int CsvPreviewRows = 25;  // rows 1..24 from the file, row 25 "... etc. ..."
inline constexpr int CsvMaxOffset = 21;
// The last column the settings can hold (they keep it in a byte).
inline constexpr int CsvMaxColumn = 255;
// Columns the preview table shows at most (the column choice reaches all N).
inline constexpr int CsvPreviewColumns = 1000;

struct TCsvPreview {
  int Fields = 1;                              // N
  std::vector<std::vector<std::string>> Rows;  // lines 1..24, each min(N, CsvPreviewColumns) fields
};
TCsvPreview CsvPreview(int kind, const std::string& source);

// ---- The option dialog's state -----------------------------------------------------
// What the dialog shows and changes; the window half only draws it.
struct TCsvDialogState {
  int Kind = SpreadsheetCsvKind;
  int Offset = 0;        // 0..21
  int DataColumn = 1;    // 1..Columns()
  int MarkerColumn = 1;  // 1..Columns()
  int Fields = 1;
  int ValueKind = ValueRRms;
  bool MarkerControls = false;  // the kind has a marker column (Finometer)
  bool Markers = false;         // the marker column is in use
  bool Colouring = false;       // a preview is loaded and is coloured

  void OffsetDown() { Offset = std::max(0, Offset - 1); }
  void OffsetUp() { Offset = std::min(CsvMaxOffset, Offset + 1); }
  // The columns that can be chosen.
  int Columns() const { return std::min(Fields, CsvMaxColumn); }
  void DataColumnDown() { DataColumn = DataColumn <= 1 ? Columns() : DataColumn - 1; }
  void DataColumnUp() { DataColumn = DataColumn >= Columns() ? 1 : DataColumn + 1; }
  void MarkerColumnDown() { MarkerColumn = MarkerColumn <= 1 ? Columns() : MarkerColumn - 1; }
  void MarkerColumnUp() { MarkerColumn = MarkerColumn >= Columns() ? 1 : MarkerColumn + 1; }
};
// The state for `options` over a file of `fields` columns: columns outside
// 1..fields (at most 255) are brought into it, the offset into 0..21.
TCsvDialogState CsvDialogState(int kind, const TCsvColumnOptions& options, int fields);
void ApplyCsvDialogState(const TCsvDialogState& state, TCsvColumnOptions& options);

// Shades of the preview cells.
enum class TCsvShade { Plain, Skipped, Data, Marker, White };
// Cell of row 1..25, column 1..Fields of the preview table.
TCsvShade CsvCellShade(const TCsvDialogState& state, int row, int column);
// Row 0..Fields-1 of the column list.
TCsvShade CsvListShade(const TCsvDialogState& state, int row);

// The dialog's caption and name of the value kind ("RRI", "HR", "Running Time").
std::string CsvDialogCaption(int kind, const std::string& source);
std::string CsvValueName(int valueKind);

// ---- Probe and conversion -----------------------------------------------------------------
// Tries the kind's options on the file: the start time of the first data
// line (Nexfin, Finometer), the marker column (Finometer) and the first
// values of the data column. Empty when they pass; otherwise the message.
std::string CheckCsvColumnOptions(int kind, const std::string& source);

// Converts `source` by the kind's options into `out`.
TConversion ConvertCsvColumns(int kind, const std::string& source, TRRIWriter& out,
                              const TProgress& progress);

// The importer of one of the three kinds over its options in ImportOptions.
TImporter CsvColumnImporter(int kind);

}  // namespace belvaro
