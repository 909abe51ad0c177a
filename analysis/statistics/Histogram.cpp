/*
 * Builds a histogram of the analysed stretch, of RR intervals or of heart rate as 60000 / RR, on a
 * grid of classes of fixed width, and formats it for the text file and the report.
 * ComputeHistogram checks the width and the grid with HistogramRefusal first. It then lays the
 * grid, counts values and turns the counts into relative frequencies. From these it derives the
 * moments, the fitted normal curve, the mode and the variability index, and writes them into the
 * shared working state and HistogramResults. HistReadOut and HistogramTextLines read that state
 * afterwards, so they show the last accepted computation.
 */
#include "analysis/statistics/Histogram.h"

#include <algorithm>
#include <cmath>

#include "analysis/core/OpenFile.h"
#include "analysis/core/Variable.h"
#include "analysis/statistics/StatText.h"
#include "shared/Numbers.h"

namespace belvaro {

// Index 0 is unused: [1] is the RR class width in ms and [2] the heart-rate width in bpm, matching
// the quantity index q + 1 used throughout.
std::array<double, 3> HistClassInterval{0, 7.8125, 1.0};
double HistRangeMin = 0, HistRangeMax = 0;
double HistLow = 0, HistHigh = 0;
int32_t HistClassCount = 0;
// Both arrays are read from index 1. HistClassFreq holds raw counts during counting and relative
// frequencies after ComputeHistogram.
std::array<double, HistArraySize + 1> HistClassMid{}, HistClassFreq{};
std::array<double, 3> HistAutoMin{}, HistAutoMax{};
bool HistShowBars = true, HistShowLine = false, HistShowGauss = true, HistShowStatistics = true,
     HistShowGrid = true, HistShowTable = false;
double HistBarWidthPercent = 75;
std::string HistFromText, HistToText, HistDurationText;

namespace {

// The constants of the fitted curve, as the computation has always used them.
constexpr double CurvePi = 3.14159265359;
// Raised to -t through HistPower to give the curve's points, rather than going through std::exp.
constexpr double CurveBase = 2.7182;
// Number of curve points, placed from one step past HistLow up to HistHigh.
constexpr int CurvePoints = 200;
// Beyond this many steps of w from zero the grid search is not run: such a
// width can only come from a damaged common block.
constexpr double MaxGridSteps = 1e7;

// 0 selects the RR element of the engine's two-element summaries and 1 the heart-rate element;
// ViewMode 2 is the heart-rate view.
int Quantity() { return ViewMode == 2 ? 1 : 0; }

// Value of beat i in the chosen quantity, e.g. an RR of 800 ms gives 75 bpm. An RR of 0 gives an
// infinite rate, which the counting loop skips as non-finite.
double Value(int32_t i, int q) {
  const double rr = RRIntervals[static_cast<std::size_t>(i)];
  return q == 0 ? rr : 60000.0 / rr;
}

}  // namespace

// Square-and-multiply on the magnitude of n. For x = 2 and n = 5 (binary 101) the result is 2,
// then base 4 and 16, and the result becomes 32. A negative n returns the reciprocal, so 2 to the
// -5 gives 1/32.
double HistIntPower(double x, int64_t n) {
  uint64_t e = static_cast<uint64_t>(n < 0 ? -n : n);
  double result = 1, base = x;
  while (e) {
    if (e & 1) result *= base;
    base *= base;
    e >>= 1;
  }
  return n < 0 ? 1.0 / result : result;
}

double HistPower(double x, double y) {
  if (y == 0) return 1;
  // The bound keeps the cast to int64_t in range; any other y goes through logarithms.
  if (y == std::trunc(y) && std::fabs(y) < 2147483647.0)
    return HistIntPower(x, static_cast<int64_t>(y));
  return std::exp(y * std::log(x));
}

// Scans at most MaxBeats + 1 resampled values, skipping non-finite ones, for the smallest and
// largest value in the shown quantity. Because 60000 / v reverses order, the other quantity's
// minimum comes from the largest value: RR from 600 to 1000 ms gives 60 to 100 bpm. A series that
// is empty or all non-finite leaves both arrays unchanged.
void HistAutoRange(int viewMode) {
  if (ResampledCount <= 0) return;
  const int32_t count = std::min<int32_t>(ResampledCount, MaxBeats + 1);
  double lo = 0, hi = 0;
  bool first = true;
  for (int32_t i = 0; i < count; ++i) {
    const double rr = ResampledRR[static_cast<std::size_t>(i)];
    const double v = viewMode == 2 ? 60000.0 / rr : rr;
    if (!std::isfinite(v)) continue;
    if (first || v < lo) lo = v;
    if (first || v > hi) hi = v;
    first = false;
  }
  if (first) return;
  // own is the shown quantity's index (1 for RR, 2 for heart rate) and other is the remaining one.
  const int own = viewMode == 2 ? 2 : 1, other = 3 - own;
  HistAutoMin[static_cast<std::size_t>(own)] = lo;
  HistAutoMax[static_cast<std::size_t>(own)] = hi;
  // A zero bound would divide by zero, so it gives 0 instead.
  HistAutoMin[static_cast<std::size_t>(other)] = hi != 0 ? 60000.0 / hi : 0;
  HistAutoMax[static_cast<std::size_t>(other)] = lo != 0 ? 60000.0 / lo : 0;
}

// The mid-value is taken on multiples of w counted from zero, while the class index counts from
// HistLow. With w = 8, HistLow = 800 and x = 805, the mid-value is Trunc(809 / 8) * 8 = 808 and
// the index is trunc(9 / 8) = 1, read from HistClassFreq[2] because the arrays start at 1.
// Quantity is n times that relative frequency, and 0 for an invalid w or x.
THistReadOut HistReadOut(double x, double n) {
  THistReadOut r;
  const double w = HistClassInterval[ViewMode == 2 ? 2 : 1];
  if (!(w > 0) || !std::isfinite(x)) return r;
  r.MidValue = static_cast<double>(Trunc((x + w / 2) / w)) * w;
  const double index = std::trunc((x - HistLow + w / 2) / w);
  // Only a class of the grid has a bar to read.
  if (index >= 0 && index < HistClassCount)
    r.Quantity = n * HistClassFreq[static_cast<std::size_t>(index) + 1];
  return r;
}

// Checks in order: the width is positive and finite, the range is finite, then the size of the
// grid. classes adds 2 because the grid can reach one class beyond each end of the range; 300 to
// 1300 ms at w = 0.1 gives 10002 classes and is refused. The reach test bounds the steps that
// ComputeHistogram's grid loops take from zero.
std::string HistogramRefusal(double w, double rangeMin, double rangeMax,
                             const std::string& spreadCause) {
  if (!(w > 0) || !std::isfinite(w))
    return "Invalid class interval!\r\n(Class interval must be > 0)";
  if (!std::isfinite(rangeMin) || !std::isfinite(rangeMax)) return "Invalid histogram range!";
  const double reach = std::max(std::fabs(rangeMin), std::fabs(rangeMax));
  const double classes = (rangeMax - rangeMin) / w + 2;
  if (reach / w > MaxGridSteps || classes > HistMaxClasses)
    return "Too many classes for this class interval!\r\n" +
           (spreadCause.empty() ? "(at most " + std::to_string(HistMaxClasses) +
                                      " classes: increase the class interval)"
                                : spreadCause);
  return {};
}

namespace {
// Intervals of 0 ms or less throw the resampled series far out around them,
// so when the values' own spread is classified, a series that holds any has
// them to thank for a spread too wide: no class interval helps, correcting
// them does. Empty for a range of the user's choosing or a series without.
std::string SpreadCause(int q) {
  // The auto-range arrays count quantities from 1, so q = 0 (RR) uses element 1.
  const auto own = static_cast<std::size_t>(q + 1);
  // The non-positive intervals can only be blamed for a range equal to the whole record's own
  // spread, one the user has not changed.
  if (HistRangeMin != HistAutoMin[own] || HistRangeMax != HistAutoMax[own]) return {};
  const TNonPositiveIntervals found = CurrentNonPositiveIntervals();
  if (found.Count == 0) return {};
  return "The values spread from " + FloatStr(HistRangeMin, 0, 0) + " to " +
         FloatStr(HistRangeMax, 0, 0) + " " + ViewModeUnits[own] + " because " +
         NonPositiveIntervalsLine(found);
}
}  // namespace

// The refusal is checked before any shared state is written, so a refused call returns Computed
// false and leaves the previous histogram intact. Order matters further on: the counts are copied
// out before the same array is normalised, and the curve's peak seeds H before the bars are
// compared with it.
THistogramResult ComputeHistogram() {
  THistogramResult r;
  const int q = Quantity();
  const double w = HistClassInterval[static_cast<std::size_t>(q + 1)];
  const std::string cause = SpreadCause(q);
  r.Status = HistogramRefusal(w, HistRangeMin, HistRangeMax, cause);
  if (!r.Status.empty()) return r;

  // Class grid by repeated addition, as the classes have always been placed.
  double low = -w;
  while (low <= HistRangeMin) low += w;
  // The first loop stops at the first accumulated step above HistRangeMin; stepping back gives the
  // last step at or below it. With w = 8 and a range of 605 to 1003, low stops at 608 and becomes
  // 600, high stops at 1008, and k = Round(408 / 8) = 51 classes with mid-points 600 to 1000.
  low -= w;
  double high = -w;
  while (high <= HistRangeMax) high += w;
  const int64_t k = Round((high - low) / w);
  // Accumulated steps can give more classes than the estimate allowed. The range passed here makes
  // HistogramRefusal's class count k + HistMaxClasses + 2, so that test fails and the message
  // matches the first check.
  if (k > HistMaxClasses) {
    r.Status = HistogramRefusal(w, low, high + HistMaxClasses * w, cause);
    return r;
  }
  r.Computed = true;
  HistLow = low;
  HistHigh = high;
  // A negative k would give an invalid array index, so it is floored at 0, which leaves no
  // classes.
  HistClassCount = static_cast<int32_t>(std::max<int64_t>(k, 0));
  const int32_t K = HistClassCount;
  HistClassMid[1] = HistLow;
  // Mid-points are accumulated from HistLow rather than computed as HistLow + (j - 1) w, and the
  // counting test below compares against these same values.
  for (int32_t j = 2; j <= K + 1; ++j) HistClassMid[j] = HistClassMid[j - 1] + w;
  std::fill(HistClassFreq.begin(), HistClassFreq.end(), 0.0);

  // N is the engine's beat count for the stretch. The moments, frequencies and curve divide by it,
  // while the loops run over the clamped index range.
  const double N = StretchBeatCount;
  const int32_t first = std::max<int32_t>(StretchFirstIndex, 0);
  const int32_t last = std::min<int32_t>({StretchLastIndex, LastBeatIndex, MaxBeats});
  r.N = N;
  r.Mean = SummaryStats.Mean[q];
  r.SD = SummaryStats.SDNN[q];
  r.SE = SummaryStats.SE[q];
  r.Median = SummaryStats.Median[q];
  r.ClassWidth = w;
  const double m = r.Mean, s = r.SD;

  // Moments over the stretch.
  r.MomentsDefined = N > 0 && s > 0 && std::isfinite(s) && m != 0;
  if (r.MomentsDefined) {
    // Uncertainty is two standard errors, e.g. 10 for s = 50 and N = 100; Dispersion is the
    // coefficient of variation s / m.
    r.Uncertainty = 2 * s / std::sqrt(N);
    r.Dispersion = s / m;
    // Rescales the engine's variance from an N - 1 to an N divisor for the central moments.
    // Skewness is then m3 / v^1.5 and Kurtosis the excess m4 / v^2 - 3, which is 0 for a normal
    // distribution.
    const double v = (N - 1) * SummaryStats.Variance[q] / N;
    double s3 = 0, s4 = 0;
    for (int32_t i = first; i <= last; ++i) {
      const double d = Value(i, q) - m;
      s3 += d * d * d;
      s4 += d * d * d * d;
    }
    r.Skewness = v > 0 ? (s3 / N) / std::sqrt(v * v * v) : 0;
    r.Kurtosis = v > 0 ? (s4 / N) / (v * v) - 3 : 0;
    // A zero divisor-N variance leaves the moments undefined even though s was positive.
    r.MomentsDefined = v > 0;
  }

  // Counting: a value belongs to class j when mid_j - w/2 <= x < mid_j + w/2
  // against the accumulated mid-points. The class is found by division and
  // the comparisons are made on it and its neighbours, so that boundaries
  // fall exactly as the test of every class would put them.
  if (K > 0) {
    // origin is the lower edge of class 1. With origin 596, w = 8 and x = 605, guess = floor(9 /
    // 8) + 1 = 2, so classes 1 to 3 are tested and x falls in class 2 (604 to 612). A value more
    // than a class outside the grid is skipped before the cast.
    const double origin = HistClassMid[1] - w / 2;
    for (int32_t i = first; i <= last; ++i) {
      const double x = Value(i, q);
      if (!std::isfinite(x)) continue;
      const double guess = std::floor((x - origin) / w) + 1;
      if (guess < 0 || guess > K + 1) continue;
      const int32_t j0 = static_cast<int32_t>(guess);
      for (int32_t j = std::max(j0 - 1, 1); j <= std::min(j0 + 1, K); ++j)
        if (HistClassMid[j] - w / 2 <= x && x < HistClassMid[j] + w / 2) HistClassFreq[j] += 1;
    }
  }
  // The raw counts are copied now because the next block overwrites HistClassFreq with relative
  // frequencies.
  r.Counts.assign(HistClassFreq.begin() + 1, HistClassFreq.begin() + 1 + K);

  // Relative frequencies among the counted values.
  if (N > 0) {
    // Dividing by N and multiplying by w, then dividing by the sum, cancels both factors, so f_j
    // is c_j over the sum of the counts; counts 3, 5 and 2 give 0.3, 0.5 and 0.2. When nothing was
    // counted the sum stays 0 and every f_j stays 0.
    double sum = 0;
    for (int32_t j = 1; j <= K; ++j)
      if (HistClassFreq[j] > 0) HistClassFreq[j] = HistClassFreq[j] / N * w;
    for (int32_t j = 1; j <= K; ++j) sum += HistClassFreq[j];
    if (sum > 0)
      for (int32_t j = 1; j <= K; ++j)
        if (HistClassFreq[j] > 0) HistClassFreq[j] *= 1 / sum;
  }

  // Fitted curve.
  double H = 0;
  if (r.MomentsDefined) {
    // FUpper is the peak of a normal density scaled to N values in classes of width w: N = 1000, w
    // = 8 and s = 40 give 8000 / (2.5066 * 40), about 79.8. t is the squared standardised distance
    // of x over 2.
    r.FUpper = N * w / (std::sqrt(2 * CurvePi) * s);
    H = r.FUpper;
    for (int k2 = 1; k2 <= CurvePoints; ++k2) {
      const double x = HistLow + k2 * (HistHigh - HistLow) / CurvePoints;
      const double t = (x - m) * (x - m) / (2 * s * s);
      r.CurveX.push_back(x);
      r.CurveY.push_back(r.FUpper * HistPower(CurveBase, -t));
    }
  }
  // H ends as the larger of the curve peak and the tallest bar N f_j. The mode class is the first
  // class with the largest frequency, because the comparison is strict. When any value was counted
  // the frequencies sum to 1, so bars equals N and VariabilityIndex is N / H; N = 500 with a
  // tallest bar of 100 and a lower curve gives 5.
  double best = 0, bars = 0;
  for (int32_t j = 1; j <= K; ++j) {
    const double bar = N * HistClassFreq[j];
    bars += bar;
    if (bar > H) H = bar;
    if (HistClassFreq[j] > best) {
      best = HistClassFreq[j];
      r.ModeClass = j;
    }
  }
  r.PeakHeight = H;
  r.ModeDefined = r.ModeClass > 0 && H > 0;
  if (r.ModeDefined) {
    r.Mode = HistClassMid[r.ModeClass];
    r.VariabilityIndex = bars / H;
  }

  // The seven parameters in the order of HistogramResults' first index. Only the current
  // quantity's element is written, and undefined values are written as 0.
  const std::array<double, 7> values{r.Mode,        r.Kurtosis,   r.Skewness, r.VariabilityIndex,
                                     r.Uncertainty, r.Dispersion, r.FUpper};
  const std::array<bool, 7> defined{r.ModeDefined,   r.MomentsDefined, r.MomentsDefined,
                                    r.ModeDefined,   r.MomentsDefined, r.MomentsDefined,
                                    r.MomentsDefined};
  for (std::size_t p = 0; p < 7; ++p)
    HistogramResults[p][static_cast<std::size_t>(q)] = defined[p] ? values[p] : 0.0;
  return r;
}

// "600,25" becomes "600,2", and text without a comma stays whole. Only a lower bound is clamped,
// so a negative lower edge shows as 0.
std::string HistBoundText(double value, bool clampAtZero) {
  std::string text = FloatToStrDot(clampAtZero && value < 0 ? 0.0 : value);
  // The general text carries the locale's separator; with a decimal comma
  // only one decimal is kept.
  if (const auto comma = text.find(','); comma != std::string::npos)
    text = text.substr(0, comma + 2);
  return text;
}

// Rounds half up for non-negative products: N = 200 and f = 0.0375 give 7.5 + 0.5, which truncates
// to 8.
int64_t HistFileCount(double n, double freq) { return Trunc(n * freq + 0.5); }

namespace {

// The caption is indented by two blanks, padded to 20 characters and followed by "= ", so values
// line up in one column.
std::string Label(const char* caption) { return PadRight(std::string("  ") + caption, 20) + "= "; }

// An undefined value leaves the field blank rather than printing 0.
std::string Fixed(bool defined, double v, int decimals) {
  return defined ? FloatStr(v, 0, decimals) : std::string();
}

}  // namespace

// The class rows come from the shared working state of the last ComputeHistogram. For a refused r,
// K is 0, so there are no rows and the file reports 0 bars. Each row gives the bounds mid ± w/2
// and a count rebuilt from N f_j rather than taken from r.Counts.
std::vector<std::string> HistogramTextLines(const THistogramResult& r) {
  const std::size_t vm = ViewMode == 2 ? 2 : 1;
  const std::string unit = " " + ViewModeUnits[vm];
  const bool ok = r.Computed;
  const bool mo = r.MomentsDefined, md = r.ModeDefined;
  std::vector<std::string> lines;
  lines.push_back("HISTOGRAM ANALYSIS");
  lines.push_back("of " + DataFileTitle + " from " + HistFromText + " to " + HistToText +
                  DurationSuffix(HistDurationText));
  lines.push_back("  ");
  lines.push_back("  ");
  lines.push_back(Label("Class Interval") + Fixed(ok, r.ClassWidth, Decimals1) + unit);
  lines.push_back(Label("Mean") + Fixed(ok, r.Mean, Decimals2) + unit);
  lines.push_back(Label("Std. Deviation") + Fixed(ok, r.SD, Decimals2) + unit);
  lines.push_back(Label("Std. Error") + Fixed(ok, r.SE, Decimals2) + unit);
  lines.push_back(Label("Mode") + Fixed(md, r.Mode, Decimals1) + unit);
  lines.push_back(Label("Median") + Fixed(ok, r.Median, Decimals1) + unit);
  lines.push_back(Label("F(x) Upper") + Fixed(mo, r.FUpper, Decimals2));
  lines.push_back(Label("Uncertainty") + Fixed(mo, r.Uncertainty, Decimals2) + unit);
  lines.push_back(Label("Dispersion") + Fixed(mo, r.Dispersion, Decimals2));
  lines.push_back(Label("Skeweness") + Fixed(mo, r.Skewness, Decimals2));
  lines.push_back(Label("Kurtosis") + Fixed(mo, r.Kurtosis, Decimals2));
  lines.push_back(Label("Variability Index") + Fixed(md, r.VariabilityIndex, Decimals2));
  lines.push_back("  ");
  lines.push_back("  ");
  lines.push_back(ViewModeCodes[vm] + " from  <=> to     Quantity");
  const double w = r.ClassWidth;
  const int32_t K = ok ? HistClassCount : 0;
  for (int32_t j = 1; j <= K; ++j)
    lines.push_back("   " + HistBoundText(HistClassMid[j] - w / 2, true) + "         " +
                    HistBoundText(HistClassMid[j] + w / 2, false) + "         " +
                    std::to_string(HistFileCount(r.N, HistClassFreq[j])));
  lines.push_back("No. of Bars = " + std::to_string(K));
  return lines;
}

std::vector<THistReportCell> HistogramReportCells(const THistogramResult& r) {
  // Same rule as the text file, blank when undefined, with width 10 for the first six cells and 14
  // for the rest.
  auto cell = [](bool defined, double v, int width, int decimals) {
    return defined ? FloatStr(v, width, decimals) : std::string();
  };
  const bool ok = r.Computed, mo = r.MomentsDefined, md = r.ModeDefined;
  return {
      {"Class Interval", "QRLabel35", cell(ok, r.ClassWidth, 10, Decimals2), true},
      {"Mean", "QRLabel30", cell(ok, r.Mean, 10, Decimals2), true},
      {"Std. Deviation", "QRLabel31", cell(ok, r.SD, 10, Decimals2), true},
      {"Std. Error", "QRLabel32", cell(ok, r.SE, 10, Decimals2), true},
      {"Mode", "QRLabel33", cell(md, r.Mode, 10, Decimals1), true},
      {"Median", "QRLabel34", cell(ok, r.Median, 10, Decimals1), true},
      {"F(x) Upper", "QRLabel41", cell(mo, r.FUpper, 14, Decimals2), false},
      {"Uncertainty", "QRLabel37", cell(mo, r.Uncertainty, 14, Decimals2), true},
      {"Dispersion", "QRLabel40", cell(mo, r.Dispersion, 14, Decimals2), false},
      {"Skeweness", "QRLabel38", cell(mo, r.Skewness, 14, Decimals2), false},
      {"Kurtosis", "QRLabel39", cell(mo, r.Kurtosis, 14, Decimals2), false},
      {"Variability Index", "QRLabel36", cell(md, r.VariabilityIndex, 14, Decimals2), false},
  };
}

// Returns empty for an accepted entry. NaN and infinities fail the isfinite test, and both bounds
// are inclusive.
std::string ClassWidthEntryError(double value) {
  return std::isfinite(value) && value >= HistClassWidthMin && value <= HistClassWidthMax
             ? std::string()
             : "Invalid entry!";
}

}  // namespace belvaro
