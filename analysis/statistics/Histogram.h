#pragma once
// The histogram of the analysed stretch: classes of a fixed width of the RR
// interval (ms) or the heart rate (bpm), relative frequencies, the moments,
// the fitted normal curve, mode and variability index; its text file and
// the values of its report. State of the histogram unit lives for the whole
// program run.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace belvaro {

// Both class arrays hold 5000 elements: at most 4999 classes and one more
// mid-point.
inline constexpr int HistArraySize = 5000;
inline constexpr int HistMaxClasses = HistArraySize - 1;

// ---- Parameters and working state (indexes from 1) ---------------------------
extern std::array<double, 3> HistClassInterval;  // [1] RR (ms), [2] heart rate (bpm)
extern double HistRangeMin, HistRangeMax;        // value range classified
extern double HistLow, HistHigh;                 // first mid-point, end of the grid
extern int32_t HistClassCount;                   // K
extern std::array<double, HistArraySize + 1> HistClassMid, HistClassFreq;  // [1..5000]
extern std::array<double, 3> HistAutoMin, HistAutoMax;  // whole record, per quantity

// ---- View flags of the window --------------------------------------------------
extern bool HistShowBars, HistShowLine, HistShowGauss, HistShowStatistics, HistShowGrid,
    HistShowTable;
extern double HistBarWidthPercent;
extern std::string HistFromText, HistToText, HistDurationText;

// HistAutoMin and HistAutoMax of both quantities from the whole record's
// resampled series as shown in `viewMode` (the report tachogram's line): its
// smallest and largest value, the other quantity by 60000 / value.
void HistAutoRange(int viewMode);

// The cursor read-out over the chart at value x: the class mid-value
// Trunc((x + w/2) / w) * w and the bar N f_j of the class under it (0
// outside the classes).
struct THistReadOut {
  double MidValue = 0, Quantity = 0;
};
THistReadOut HistReadOut(double x, double n);

// x raised to a real power y: 1 for y = 0, square-and-multiply for a whole y
// below 2147483647 in size, else exp(y ln x).
double HistPower(double x, double y);
double HistIntPower(double x, int64_t n);

struct THistogramResult {
  bool Computed = false;  // false: refused, Status says why; nothing was changed
  std::string Status;
  double N = 0, Mean = 0, SD = 0, SE = 0, Median = 0, ClassWidth = 0;
  // Undefined for N = 0 or s = 0 (blank in window, file and report).
  bool MomentsDefined = false;
  double Uncertainty = 0, Dispersion = 0, Skewness = 0, Kurtosis = 0, FUpper = 0;
  // Undefined when no value was counted.
  bool ModeDefined = false;
  int32_t ModeClass = 0;
  double Mode = 0, VariabilityIndex = 0;
  double PeakHeight = 0;               // H
  std::vector<double> Counts;          // raw count c_j of class j = 1..K at [j - 1]
  std::vector<double> CurveX, CurveY;  // the 200 points of the fitted curve
};

// Checks the class width and the grid it needs before anything is changed:
// empty when the computation can run. A grid of too many classes is refused
// with `spreadCause` when given, else with the advice to widen the classes.
std::string HistogramRefusal(double classWidth, double rangeMin, double rangeMax,
                             const std::string& spreadCause = {});

// The computation for ViewMode over the stretch StretchFirstIndex ..
// StretchLastIndex with the engine's summary measures: rewrites the working
// state and the current quantity's element of every HistogramResults pair.
// A refused class width or grid changes nothing.
THistogramResult ComputeHistogram();

// The class table's bound text: the general text of the value (0 for a
// negative lower bound), cut one character after a decimal comma.
std::string HistBoundText(double value, bool clampAtZero);
// The count of class j as the text file writes it: Trunc(N f_j + 0.5).
int64_t HistFileCount(double n, double freq);

// The "HISTOGRAM ANALYSIS" text file of the last computation.
std::vector<std::string> HistogramTextLines(const THistogramResult& r);

// The twelve value cells of the report, in the order Class Interval, Mean,
// Std. Deviation, Std. Error, Mode, Median, F(x) Upper, Uncertainty,
// Dispersion, Skeweness, Kurtosis, Variability Index.
struct THistReportCell {
  const char* Caption;
  const char* Name;  // the value label of the form
  std::string Value;
  bool Unit;  // the quantity's unit is shown beside it
};
std::vector<THistReportCell> HistogramReportCells(const THistogramResult& r);

// The class width entry of "Set Class Interval": 0.1 .. 100.
inline constexpr double HistClassWidthMin = 0.1, HistClassWidthMax = 100.0;
std::string ClassWidthEntryError(double value);

}  // namespace belvaro
