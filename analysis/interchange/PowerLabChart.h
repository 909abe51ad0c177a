#pragma once
// The PowerLab Chart importer (input kind 19): a text export sampled at a
// fixed rate, the time in seconds in the first column and a beat-to-beat
// channel (RR interval or heart rate) held until the next beat in another.
// One interval is written each time the chosen column's text changes.
#include <string>
#include <vector>

#include "analysis/interchange/ColumnText.h"
#include "analysis/interchange/ImportFrame.h"

namespace belvaro {

// Options of the section "Chart Format": the column importers' options, with
// offsets up to 1000 and the value kinds 0 (RR in ms) and 1 (heart rate).
using TChartOptions = TColumnTextOptions;
TChartOptions ChartOptions();
void SetChartOptions(const TChartOptions& options);

inline constexpr int ChartListedColumns = 16;
inline constexpr int ChartHeadLines = 31;

// The head tests: the 31 first lines, the data start and the sampling.
struct TChartHead {
  bool Valid = false;
  int Offset = 0;                  // proposed: the reference line R - 2
  std::vector<std::string> Lines;  // the kept lines, as the preview shows them
};
TChartHead ReadChartHead(const std::string& source);

// The fields of a line: blank-compacted, cut at the first `count` - 1 TABs
// (the last field keeps the rest, missing fields are empty); a decimal comma
// becomes a point in every field but the first.
std::vector<std::string> ChartFields(const std::string& line, int count);

// Converts with `options`; options.Column is moved to the last field when the
// first data line has fewer. Refuses the file (remark "or the parameters were
// set incorrectly.") when no line after the first data line holds a number in
// the column.
TConversion ConvertChart(const std::string& source, TChartOptions& options, TRRIWriter& out,
                         const TProgress& progress);

TImporter ChartImporter();

}  // namespace belvaro
