#pragma once
// The Poincaré plot of the analysed stretch: the plotted points, the lines
// and ellipse pieces, the descriptors with their ratios, the least-squares
// line of RRn+1 on RRn, the axis range and the three text-file forms.
#include <cstdint>
#include <string>
#include <vector>

namespace belvaro {

struct TXYSeries {
  std::vector<double> X, Y;
  void Add(double x, double y) {
    X.push_back(x);
    Y.push_back(y);
  }
};

// The pairs (RR[i], RR[i + 1]) for i = first .. last - 1, thinned for the
// plot: a pair is drawn only when both its values differ from the previous
// pair's (which starts at 0, 0). Files and results use every pair.
TXYSeries PoincarePoints(int32_t first, int32_t last);

// Least squares of RRn+1 on RRn over the pairs first .. last - 1, the sums in
// double precision. R² needs two distinct RRn and RRn+1 values; SEE needs
// at least three pairs.
struct TPoincareRegression {
  int64_t N = 0;
  bool SlopeDefined = false, RSquaredDefined = false, SEEDefined = false;
  double Slope = 0, Intercept = 0, RSquared = 0, SEE = 0;
};
TPoincareRegression PoincareRegression(int32_t first, int32_t last);

// Every value the window, the file and the report show; a value that cannot
// be computed (too few pairs, a division by zero) is undefined and shown
// blank.
struct TPoincareValues {
  bool Defined = false;  // the descriptors exist (at least one pair)
  double SD1 = 0, SD2 = 0, SD1nu = 0, SD2nu = 0, dRRt = 0, dRRr = 0, dRRtnu = 0, dRRrnu = 0;
  double Centroid = 0;
  bool RatioDefined = false, CSIDefined = false, CVIDefined = false, dRRRatioDefined = false;
  double Ratio = 0, CSI = 0, CVI = 0, EllipseArea = 0, dRRRatio = 0;
  TPoincareRegression Regression;
};
// CalcPoincare and the regression over the stretch; writes PoincareResults
// (SD1, SD2 or dRRr of exactly 0 stored as 1e-8, as the results have always
// carried them) and RSquared[1][0], SEE[1][0].
TPoincareValues ComputePoincare(int32_t first, int32_t last);

// The lines of the plot, each as drawn (two points a line).
struct TPoincareLines {
  TXYSeries SD1Axis, SD2Axis, Identity, Perpendicular;
  // The ellipse: upper half rising (Series5) and falling (Series8), lower
  // half rising (Series7) and falling (Series9). Empty when SD1 or SD2 is 0.
  TXYSeries Upper, UpperBack, Lower, LowerBack;
};
TPoincareLines PoincareLines(double centroid, double sd1, double sd2);

// Axis range of both axes: with auto scale from the plotted RRn+1 values
// (lo = m - (M - m) / 20, hi = M + (M - lo) / 20), else the RR scale.
struct TAxisRange {
  double Lo = 0, Hi = 0, Step = 0;
};
TAxisRange PoincareAxisRange(const std::vector<double>& plottedY, bool autoScale, double scaleMin,
                             double scaleMax);

// The three text-file types: 1 results, 2 pairs with the header, 3 pairs only.
std::vector<std::string> PoincareTextLines(int type, const TPoincareValues& v, int32_t first,
                                           int32_t last);

// The values of the report's and the window's cells, blank when undefined.
std::string PoincareCell(bool defined, double value, int width, int decimals);

extern std::string ScatFromText, ScatToText, ScatDurationText;

}  // namespace belvaro
