#pragma once
// The results table of the time-frequency analysis: the information block
// (file, settings, summary values), the 42 selectable columns of per-segment
// values, the delimited text of the save and copy commands and the four file
// kinds. The results window and the reports show these texts; nothing here
// knows Qt.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"

namespace belvaro {

// ---- Columns -------------------------------------------------------------------
inline constexpr int ResColumnCount = 42;
struct TResColumnDef {
  const char* Box;   // check box name: t1..t8, p1..p7, t9..t35
  TCommonSlot Slot;  // common preference slot of the box
};
// Index k - 1 for column k = 1..42, in table order.
extern const std::array<TResColumnDef, ResColumnCount> ResColumns;
// The band (0..4) of a band column (16..35), else -1.
int ResColumnBand(int k);
std::string ResBoxCaption(int k, int viewMode);
std::string ResColumnTitle(int k, int viewMode);
std::string ResColumnUnit(int k, int viewMode);
// The cell of column k for the segment at position j of the last run;
// "---" where the value is undefined or its divisor is 0.
std::string ResCell(int k, int j, int viewMode);
inline constexpr const char* UndefinedCell = "---";

// Column choice from the common slots: a band box only while its band is
// enabled. Index k - 1.
std::array<bool, ResColumnCount> ReadResColumnSlots();
// The choice back to the slots (a box of a disabled band as 0).
void WriteResColumnSlots(const std::array<bool, ResColumnCount>& selected);

// ---- Table ---------------------------------------------------------------------
struct TResTable {
  std::vector<int> Columns;                     // 0 for the time column, then the chosen k
  std::vector<std::vector<std::string>> Cells;  // rows: titles, units, one per segment
  int RowCount() const { return static_cast<int>(Cells.size()); }
  int ColumnCount() const { return static_cast<int>(Columns.size()); }
};
// The table of the last run (TimeFrequencyResults, TimeFrequencyFirstSegment)
// for the chosen columns in the view.
TResTable BuildResTable(const std::array<bool, ResColumnCount>& selected, int viewMode);
// The centre time of segment s: "%5.0f" seconds from the clock start, or the
// clock time h:mm:ss with TimeAxisHMS.
std::string ResTimeCell(int64_t s);

// ---- Information block ------------------------------------------------------------
using TResInfoGrid = std::array<std::array<std::string, 6>, 8>;
struct TResInfoInput {
  int SpectrumKind = 3, WindowKind = 0;
  bool Smoothing = false;
  int SmoothIndex = 12;
  int FFTPoints = 0;
  int SegmentsDone = 0;
  int ViewMode = 1;
};
TResInfoGrid ResInfoGrid(const TResInfoInput& in);
struct TSeqFFTSettings;
// The block's input for a run with `settings` that used `fftPoints` points
// over `segmentsDone` segments, in the view mode shown.
TResInfoInput ResInfoInputOf(const TSeqFFTSettings& settings, int fftPoints, int segmentsDone);
// A duration: "   3725.0 s", or with TimeAxisHMS "   1:02:05 (h:m:s)" (hours
// in total, so 49 h is "49:00:00").
std::string ResDurationText(double seconds);
// "ULF (0 Hz to 0.003 Hz)" or "ULF Band Disabled".
std::string ResBandCaption(int band);

// ---- Text --------------------------------------------------------------------------
// One line per row from `fromRow`, every cell followed by the separator, CR LF.
std::string DelimitedText(const std::vector<std::vector<std::string>>& rows, int fromRow,
                          char separator);
inline constexpr const char* ResSaveFilter =
    "Text - Results (*.TXT)|*.txt|Text - Results with File Info & Settings (*.TXT)|*.txt|"
    "Excel - Results (*.CSV)|*.csv|Excel - Results with File Info & Settings (*.CSV)|*.csv";
// The content of a file of kind 1..4; the table from row 0 with labels, else 2.
std::string ResFileText(int kind, const TResInfoGrid& info, const TResTable& table,
                        bool columnLabels);
// The chosen name with only its extension replaced: ".txt" (kinds 1, 2) or
// ".csv" (3, 4).
std::string ResFileName(const std::string& chosen, int kind);

// ---- Print ---------------------------------------------------------------------------
inline constexpr int ResPrintColumns = 13;
// "Number of Column is 14 !\r\nYou can print only 13 Column!"
std::string ResColumnWarning(int columns);

}  // namespace belvaro
