#pragma once
// The CSV results export: one row of the chosen results of the performed
// analyses, appended to the study's results file. The columns are data
// tables over the results store; the window half only supplies the locale's
// formats and runs the command.
#include <string>
#include <vector>

namespace belvaro {

enum TExportGroup : int {
  GroupInfo,
  GroupStat,
  GroupHist,
  GroupScat,
  GroupCzf,
  GroupLo,
  GroupAr,
  GroupFft
};

// Index of the analysis-done flag each group needs (0: none).
int ExportGroupAnalysis(int group);
// The name the not-performed question gives the group's analysis.
const char* ExportGroupAnalysisName(int group);

// The Poincaré store keeps R² and SEE as tables of rows of 4; the export
// reads row 2, column 1 of each.
inline constexpr int PoincareRow = 2 - 1, PoincareColumn = 1 - 1;

// What the running locale decides.
struct TExportFormat {
  char DecimalPoint = '.';
  std::string Separator = ",";
  std::string Today;  // today's date in the short date format
};

struct TExportColumn {
  int Group = 0;
  int Item = 0;  // 1-based item of the group
  std::string Label;
};
// The selected columns in row order, without the columns of disabled bands.
std::vector<TExportColumn> ExportColumns();
// The label of item `item` of `group`, prefix included.
std::string ExportLabel(int group, int item);

// The label row and the data row, each cell followed by the separator, no
// line end.
std::string ExportLabelRow(const TExportFormat& format);
std::string ExportDataRow(const TExportFormat& format);

// The analyses that have selected columns but were not performed, joined by
// ", " with " and " before the last; empty when none.
std::string NotPerformedAnalyses();

// A text cell made safe for the file: separators and line breaks removed, and
// an apostrophe before a text a spreadsheet would run as a formula.
std::string ExportTextCell(const std::string& text);

// The export command: questions through the current prompt, the file written
// whole or not at all. Does nothing without a results file or a loaded file.
// Returns true when a row was written.
bool ExportResultsToExcel(const TExportFormat& format);

}  // namespace belvaro
