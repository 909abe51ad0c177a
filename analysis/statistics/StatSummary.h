#pragma once
// The summary-statistics window's rules without the window: the row titles,
// the NN threshold choice, the cells of its three grids, the "SUMMARY
// STATISTICS" text file and the decimal-places entry.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace belvaro {

// Row titles 1..28 (element 0 unused); 17 and 18 name the current threshold.
extern std::array<std::string, 29> StatRowTitles;
extern std::string StatFromText, StatToText, StatDurationText;

// The selected NN threshold as text ("50", "27" or the custom value).
std::string NNThresholdText();
// RadioGroup1Click: the chosen item (0..2) becomes NNThresholdIndex and the
// custom entry takes the absolute value of the edit, whichever item is
// chosen. The caller then runs the engine.
void ChooseNNThreshold(int item, double customEdit);

// Rewrites row titles 17 and 18 and the stretch texts.
void PrepareStatTexts();

using TGridCells = std::vector<std::vector<std::string>>;  // [row][column]
struct TStatGrids {
  TGridCells AllData;        // SGrid2, 9 rows x 6 columns
  TGridCells SegmentedData;  // SGrid1, 5 x 3
  TGridCells FileInfo;       // SGrid3, 5 x 2
};
// NarisiStat's cell texts from SummaryStats (call PrepareStatTexts first).
TStatGrids StatGridCells();

// The text file's lines (call PrepareStatTexts first).
std::vector<std::string> StatTextLines();

// "Decimal Places": each entry 0..10; "Invalid entry!" otherwise.
inline constexpr int32_t DecimalsMin = 0, DecimalsMax = 10;
std::string DecimalsEntryError(double value);

}  // namespace belvaro
