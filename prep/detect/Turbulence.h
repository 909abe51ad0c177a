#pragma once
// Premature beats and heart-rate turbulence without the window: the search,
// the regression of the turbulence slope, the close-up of one premature beat
// and the turbulence averaged over all of them.
#include <array>
#include <string>
#include <vector>

namespace prep {

// Interval index k relative to a premature beat i: k = 0 is the coupling
// interval RR[i], k = 1 the compensatory pause; the close-up and the average
// span k = -4..15.
inline constexpr int TurbulenceFirstK = -4;
inline constexpr int TurbulenceLastK = 15;
inline constexpr int TurbulenceSpan = TurbulenceLastK - TurbulenceFirstK + 1;

// Beats i = 5 .. count - 2 with 300 <= RR[i] <= 2000 ms, RR[i] <= RR[i-1] +
// 200 ms and RR[i+1] >= 1.2 RR[i]. A series of fewer than 7 beats has none.
std::vector<int> PoisciPVC(const double* rrMs, int count);

// Least-squares line through the points added since the last ResetCoef.
class TRegression {
 public:
  void ResetCoef() { *this = TRegression{}; }
  void InpCalc(double x, double y);
  struct Result {
    double slope = 0, intercept = 0, r2 = 0, standardError = 0;
  };
  // Results from the points added. Points without spread in x give a slope of
  // 0; equal values of y an r² of 0.
  Result calcit() const;
  int Count() const { return n_; }

 private:
  double sx_ = 0, sy_ = 0, sxy_ = 0, sxx_ = 0, syy_ = 0;
  int n_ = 0;
};

// A line on a chart: from (x1, y1) to (x2, y2).
struct TChartLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The close-up of the premature beat at index i. Times are in s from the
// start of the record. Only intervals inside the series are drawn; TO and the
// two slopes exist only when every interval they need lies inside it.
struct TPVCCloseUp {
  std::vector<std::array<double, 2>> points;  // (time of beat i+k, RR[i+k]) for k = -4..15
  TChartLine marker;                          // at the premature beat
  bool onsetValid = false;
  TChartLine meanBefore, meanAfter;
  double onset = 0;  // %
  bool slopeValid = false;
  double slope = 0;  // ms/s, over beat times
  TChartLine slopeLine;
  double slopePerBeat = 0;  // ms/beat, over beat numbers
};
TPVCCloseUp NarisiZoomRRI(const double* rrMs, const double* timesS, int count, int i);

// The turbulence averaged over the premature beats whose intervals k = -4..15
// all lie in the series; `used` lists those beats.
struct THRTAverage {
  std::vector<int> used;
  std::array<double, TurbulenceSpan> mean{};  // HRTMean[k - TurbulenceFirstK]
  TChartLine meanBefore, meanAfter;
  double onset = 0;  // %
  double slope = 0;  // ms/beat
  TChartLine slopeLine;
  double Mean(int k) const { return mean[static_cast<std::size_t>(k - TurbulenceFirstK)]; }
};
// False, with nothing averaged, when no premature beat has all its intervals.
bool HRTAverage(const double* rrMs, int count, const std::vector<int>& beats, THRTAverage& out);

// The texts of the window.
std::string PVCPositionText(int current, int count);    // "3 / 17"
std::string CloseUpOnsetText(int n, double onset);      // "TO [n] = ... %"
std::string CloseUpSlopeText(int n, double slope);      // "... ms/s"
std::string CloseUpBeatSlopeText(int n, double slope);  // "... ms/beat"
std::string AverageOnsetText(double onset);             // "TO = ... %"
std::string AverageSlopeText(double slope);             // "TS = ... ms/beat"
inline constexpr const char* NoPVCMessage = "No Postamature Ventricular Contractions in this file!";
inline constexpr const char* NoHRTBeatMessage =
    "No premature beat is followed by the 15 intervals that heart-rate turbulence needs.";

}  // namespace prep
