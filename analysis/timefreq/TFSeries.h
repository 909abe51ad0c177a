#pragma once
// The trend series of the time-frequency window, built after every run from
// the results store and the statistics engine's per-segment values, the
// time axes' labels and segment bars, and the export of a chart's series to
// a TAB text or an XLS file. GUI-free: the window only draws what is here.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/core/Variable.h"

namespace belvaro {

// One chart series. A NaN value is a gap (a segment whose value is
// undefined or whose divisor is zero).
struct TTFSeries {
  std::string Name;
  bool ThreeD = false;  // X, Y and Z columns in the export
  std::vector<double> X, Y, Z;
  std::size_t Count() const { return Y.size(); }
};

// The trend series by band (ULF .. VHF) and kind.
struct TTrendSeries {
  std::array<TTFSeries, BandCount> Peak, Power, Percent;
  TTFSeries Total;
  TTFSeries LFHF, LFn, HFn, CCVLF, CCVHF;
  TTFSeries SD1, SD2, SD1SD2, CSI, CVI;
};

// A time in seconds from the record start in the unit of the charts' time
// axes: date-time (days) when TimeAxisHMS, else seconds since the clock's zero.
double ChartTime(double seconds);

// Data2Series: every segment of the last run, at its centre.
TTrendSeries Data2Series(bool normalizedUnits);

// Depth labels of the waterfall and surface charts when TimeAxisHMS: six
// labels every Round(S / 6) minutes from the record's clock time, S the
// processed span in whole minutes; none when that step is 0 (automatic ticks
// then). Times in seconds from the record start.
struct TTimeLabel {
  double Seconds;
  std::string Text;
};
std::vector<TTimeLabel> DepthLabels(int32_t segmentsDone);

// Times (s from the record start) of the segment boundary bars: every grid
// step from the first grid point strictly after WindowStart to the record end.
std::vector<double> SegmentBars();

// The chosen name with only its extension replaced: the text before the last
// "." of the file name (not of a folder), then ".txt" or ".xls".
std::string SeriesFileName(const std::string& chosen, bool excel);

// The series of a chart as TAB text: one line per point index, X (when
// written), Y and Z per series, CR LF ends and one more CR LF at the end.
// Numbers carry `decimalPoint` (the locale's, as the user's spreadsheet
// reads them), whatever locale the process runs in.
std::string SeriesText(const std::vector<const TTFSeries*>& series, char decimalPoint = '.');
// The same cells as an XLS (BIFF) stream; false with a message when the rows
// do not fit the format's 16-bit row numbers.
bool SeriesXls(const std::vector<const TTFSeries*>& series, std::string& bytes,
               std::string& message);

}  // namespace belvaro
