#pragma once
// Least-squares lines of the beat series (RR in ms or heart rate in bpm
// against the beat time in s) for the whole record, the analysed stretch and
// each time segment of SegmentLength seconds, with the rows of the trend text
// file and report.
#include <cstdint>
#include <string>
#include <vector>

namespace belvaro {

// One fitted line: Y = A + B*X. Undefined (blank in every text) when fewer
// than three beats or all of them at one time.
struct TTrendFit {
  double A = 0;    // ms or bpm
  double B = 0;    // ms/s or bpm/s
  double R2 = 0;   // R squared
  double SEE = 0;  // standard error of the estimate, ms or bpm
  bool Defined = false;
};

// The least-squares sums of one data set.
struct TTrendSums {
  double Sx = 0, Sy = 0, Sxy = 0, Sxx = 0, Syy = 0;
  int64_t N = 0;
  void Add(double x, double y);  // InpCalc
};
TTrendFit FitLine(const TTrendSums& sums);  // calcit

// Results by data set: 1 the whole record, 2 the analysed stretch, 3 + j
// the segment j (elapsed j*L .. (j+1)*L). Element 0 is unused. Every
// computation fits each of them anew for the current stretch and view.
extern std::vector<TTrendFit> TrendResults;

// The last segment row: D = Round(WindowEnd - L) div L; -1 when none.
int32_t TrendLastSegmentRow();
// DefinirajSerije's fits: SelectStretch, then the whole record, the stretch
// and the segment rows 0 .. D. A segment holds the beats strictly after its
// start up to and including the first beat at or after its end; the scan
// stops at the last beat.
void CalcTrend();
// The beats of segment [start, end): first and last index (last < first
// when none).
std::pair<int32_t, int32_t> TrendSegmentBeats(double start, double end);

// The chart title's two lines.
std::vector<std::string> TrendTitleLines();

// The cells of one row: from and to ("%10.1f" axis seconds, or three blanks
// and h:mm:ss) and A, B, R squared, SEE with Decimals2 in `width`.
struct TTrendRowCells {
  std::string From, To, A, B, R2, SEE;
};
TTrendRowCells TrendRowCells(double from, double to, const TTrendFit& fit, int width);
// A text row: an optional number in 3 characters, then the cells.
std::string TrendRowText(int number, double from, double to, const TTrendFit& fit, int width);

// The "TREND ANALYSIS" text file, without line ends.
std::vector<std::string> TrendTextLines();
bool SaveTrendText(const std::string& path, std::string* error);

}  // namespace belvaro
