/*
 * Finds premature beats in an RR series and measures heart-rate turbulence around them. Onset is
 * the percent change of the mean of the two intervals after the pause against the two before the
 * premature beat; slope is the steepest five-point least-squares line. PoisciPVC yields the
 * indices. NarisiZoomRRI measures one of them against beat times, and HRTAverage measures the mean
 * interval curve of all usable ones. Both feed TRegression windows: reset, add five points, then
 * read calcit.
 */
#include "prep/detect/Turbulence.h"

#include <cmath>

#include "shared/Numbers.h"

namespace prep {

namespace {

// The slope search of both turbulence slopes starts below any real slope.
constexpr double kNoSlope = -100000;

TChartLine LineOf(const TRegression::Result& r, double x1, double x2) {
  return {x1, r.intercept + r.slope * x1, x2, r.intercept + r.slope * x2};
}

}  // namespace

// Starting at 5 leaves five earlier intervals, and stopping at count - 2 keeps RR[i+1] in range.
// Example: 800, 600, 900 ms qualifies, as 600 <= 800 + 200 and 900 >= 720.
std::vector<int> PoisciPVC(const double* rrMs, int count) {
  std::vector<int> found;
  for (int i = 5; i <= count - 2; ++i) {
    const double rr = rrMs[i];
    if (rr >= 300 && rr <= 2000 && rr <= rrMs[i - 1] + 200 && rrMs[i + 1] >= 1.2 * rr)
      found.push_back(i);
  }
  return found;
}

void TRegression::InpCalc(double x, double y) {
  sx_ += x;
  sy_ += y;
  sxy_ += x * y;
  sxx_ += x * x;
  syy_ += y * y;
  ++n_;
}

TRegression::Result TRegression::calcit() const {
  Result r;
  if (n_ == 0) return r;
  const double n = n_;
  // Each spread is n times the centred sum, so the ratios give slope and r² without dividing by n
  // first.
  const double sxx = n * sxx_ - sx_ * sx_;
  const double syy = n * syy_ - sy_ * sy_;
  const double sxy = n * sxy_ - sx_ * sy_;
  r.slope = sxx != 0 ? sxy / sxx : 0;
  r.intercept = (sy_ - r.slope * sx_) / n;
  // Without spread in x or y there is no correlation to speak of.
  const double d = sxx * syy;
  r.r2 = d > 0 ? (sxy * sxy) / d : 0;
  // Residual sum of squares from the raw sums; with two points or fewer there are no degrees of
  // freedom left, so the error stays 0.
  r.standardError =
      n_ > 2 ? std::sqrt(std::max(0.0, syy_ - r.intercept * sy_ - r.slope * sxy_) / (n - 2)) : 0;
  return r;
}

TPVCCloseUp NarisiZoomRRI(const double* rrMs, const double* timesS, int count, int i) {
  TPVCCloseUp c;
  // A beat too near either end returns an empty close-up, with no points and no measures.
  if (i < 2 || i + 1 >= count) return c;
  for (int k = TurbulenceFirstK; k <= TurbulenceLastK; ++k)
    if (i + k >= 0 && i + k < count) c.points.push_back({timesS[i + k], rrMs[i + k]});
  // The marker spans the coupling interval and the pause, stretched at each end by a twentieth of
  // their difference.
  const double d = std::fabs(rrMs[i + 1] - rrMs[i]) * 0.1;
  c.marker = {timesS[i], rrMs[i] - d / 2, timesS[i], rrMs[i + 1] + d / 2};

  if (i + 3 < count) {
    const double pre = rrMs[i - 2] + rrMs[i - 1];
    const double post = rrMs[i + 2] + rrMs[i + 3];
    c.meanBefore = {timesS[i - 2], pre / 2, timesS[i + 3], pre / 2};
    c.meanAfter = {timesS[i + 2], post / 2, timesS[i + 3], post / 2};
    c.onsetValid = pre != 0;
    // Example: pre 1600 and post 1520 give (1520 - 1600) * 100 / 1600 = -5 %.
    c.onset = c.onsetValid ? (post - pre) * 100 / pre : 0;
  }
  // The last window (w = 10, or w = 9 with q = 5) reaches i + 14, hence the bound; on equal slopes
  // the earliest window is kept.
  if (i + 14 < count) {
    c.slopeValid = true;
    double best = kNoSlope;
    TRegression reg;
    for (int w = 2; w <= 10; ++w) {
      reg.ResetCoef();
      for (int q = 0; q <= 4; ++q) reg.InpCalc(timesS[i + w + q], rrMs[i + w + q]);
      const auto r = reg.calcit();
      if (r.slope > best) {
        best = r.slope;
        c.slope = r.slope;
        c.slopeLine = LineOf(r, timesS[i + w], timesS[i + w + 4]);
      }
    }
    best = kNoSlope;
    for (int w = 1; w <= 9; ++w) {
      reg.ResetCoef();
      // x here is a beat number, so this slope is in ms per beat rather than ms per second.
      for (int q = 1; q <= 5; ++q) reg.InpCalc(w + q, rrMs[i + w + q]);
      const auto r = reg.calcit();
      if (r.slope > best) best = c.slopePerBeat = r.slope;
    }
  }
  return c;
}

bool HRTAverage(const double* rrMs, int count, const std::vector<int>& beats, THRTAverage& out) {
  out = THRTAverage{};
  std::array<double, TurbulenceSpan> sum{};
  for (int i : beats) {
    // A beat without all twenty intervals is skipped and not listed in used.
    if (i + TurbulenceFirstK < 0 || i + TurbulenceLastK >= count) continue;
    out.used.push_back(i);
    for (int k = TurbulenceFirstK; k <= TurbulenceLastK; ++k)
      sum[static_cast<std::size_t>(k - TurbulenceFirstK)] +=
          static_cast<double>(Round(rrMs[i + k]));
  }
  if (out.used.empty()) return false;
  const double n = static_cast<double>(out.used.size());
  for (std::size_t k = 0; k < sum.size(); ++k) out.mean[k] = sum[k] / n;

  const double pre = out.Mean(-2) + out.Mean(-1);
  const double post = out.Mean(2) + out.Mean(3);
  out.meanBefore = {-2, pre / 2, 3, pre / 2};
  out.meanAfter = {2, post / 2, 3, post / 2};
  out.onset = pre != 0 ? (post - pre) * 100 / pre : 0;

  double best = kNoSlope;
  int bestS = 1;
  TRegression reg;
  auto window = [&](int s) {
    reg.ResetCoef();
    for (int q = 0; q <= 4; ++q) reg.InpCalc(s + q, out.Mean(s + q));
    return reg.calcit();
  };
  for (int s = 2; s <= 10; ++s) {
    const auto r = window(s);
    if (r.slope > best) {
      best = r.slope;
      bestS = s;
    }
  }
  // Refits the winning window, the first of equal slopes, to get its line in k units.
  const auto r = window(bestS);
  out.slope = r.slope;
  out.slopeLine = LineOf(r, bestS, bestS + 4);
  return true;
}

std::string PVCPositionText(int current, int count) {
  return std::to_string(current) + " / " + std::to_string(count);
}

std::string CloseUpOnsetText(int n, double onset) {
  return "TO [" + std::to_string(n) + "] = " + FloatStr(onset, 0, 4) + " %";
}

std::string CloseUpSlopeText(int n, double slope) {
  return "TS [" + std::to_string(n) + "] = " + FloatStr(slope, 0, 4) + " ms/s";
}

std::string CloseUpBeatSlopeText(int n, double slope) {
  return "TS [" + std::to_string(n) + "] = " + FloatStr(slope, 0, 4) + " ms/beat";
}

std::string AverageOnsetText(double onset) { return "TO = " + FloatStr(onset, 0, 4) + " %"; }

std::string AverageSlopeText(double slope) { return "TS = " + FloatStr(slope, 0, 4) + " ms/beat"; }

}  // namespace prep
