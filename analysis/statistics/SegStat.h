#pragma once
// The segmented statistics window without its widgets: segment geometry,
// the two-segment t-test, the read-out, title and summary texts, the rows of
// the text file and the report, and the text file itself.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace belvaro {

// Program-wide t-test result; it outlives the window. Segment numbers are
// indices within the stretch (shown as index + 1); -1 is no pick.
extern int32_t TTestPick1, TTestPick2, TTestGroup1, TTestGroup2;
extern double TTestValue;  // NaN when the pair had no defined T
extern bool TTestDone;
void ResetTTest();

// step = SegmentLength * SegmentStepPercent / 100 (s): an integer product
// divided in floating point.
double SegStatStep();
// Segments of the stretch: SegmentCountStat of the current view, rounded.
int32_t SegStatSegmentCount();
// The message refusing more segments than the per-segment store holds;
// empty when they fit.
std::string SegStatTooManySegmentsText(int32_t count);
// Elapsed time (s) of the centre of segment j of the stretch.
double SegmentCentre(int64_t firstSegmentIndex, int32_t j);

// Welch's t of two samples given by mean, SD and size; empty when the
// denominator is 0 or a size is not positive.
std::optional<double> WelchT(double mean1, double sd1, double n1, double mean2, double sd2,
                             double n2);
// T of segments a and b of the current view from the per-segment arrays.
std::optional<double> SegmentTTest(int32_t a, int32_t b);
// T as shown: six decimals, or "–" when no T is defined.
std::string TTestText(double value);

// The side panel's time of a segment centre: h:m:s of the time of day (no
// padding) or seconds with one decimal.
std::string SegmentTimeLabel(double centre);

struct TSegStatSummaryTexts {
  std::string Count, SDANN, SDNNIndex, SDASD;
};
// From SummaryStats of the current view; SDANN, SDNN index and SDASD with
// the decimals of common slot 7.
TSegStatSummaryTexts SegStatSummaryTexts();

// The chart title of the analysed stretch and segment layout.
std::string SegStatTitle();

// The ten report cells of segment j: number, centre time, mean, mean of dNN,
// 95 % and 99 % confidence intervals, SD, SE, RMSSD, pNN.
std::array<std::string, 10> SegStatReportCells(int64_t firstSegmentIndex, int32_t j);
// The report's ten column headers.
std::array<std::string, 10> SegStatReportHeaders();

// The lines of the "Segmented Statistics" text file, without line ends.
std::vector<std::string> SegStatTextLines(int64_t firstSegmentIndex, int32_t count);
// Writes them with CR LF, whole or not at all; false with *error set on failure.
bool SaveSegStatText(const std::string& path, int64_t firstSegmentIndex, int32_t count,
                     std::string* error);

}  // namespace belvaro
