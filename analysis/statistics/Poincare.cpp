/*
 * Derives the Poincaré plot of the stretch from consecutive RR pairs (RR[i], RR[i + 1]). It
 * provides thinned chart points, CalcPoincare's descriptors with their ratios, a least-squares
 * line, the drawn lines and ellipse, the axis range and the text-file forms. ComputePoincare fills
 * the shared PoincareResults and returns a copy whose flags mark which values are blank.
 * PoincareLines draws from the centroid, SD1 and SD2 passed to it. Each function that walks the
 * series clamps its indexes first.
 */
#include "analysis/statistics/Poincare.h"

#include <algorithm>
#include <cmath>

#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/statistics/StatText.h"
#include "shared/Numbers.h"

namespace belvaro {

std::string ScatFromText, ScatToText, ScatDurationText;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Pair indexes limited to the recording.
void Clamp(int32_t& first, int32_t& last) {
  // last may be cut to LastBeatIndex or MaxBeats. Loops stop at last - 1 because each pair also
  // reads RR[i + 1].
  first = std::max<int32_t>(first, 0);
  last = std::min<int32_t>({last, LastBeatIndex, MaxBeats});
}

}  // namespace

TXYSeries PoincarePoints(int32_t first, int32_t last) {
  Clamp(first, last);
  TXYSeries s;
  double px = 0, py = 0;
  for (int32_t i = first; i < last; ++i) {
    const double x = RRIntervals[static_cast<std::size_t>(i)];
    const double y = RRIntervals[static_cast<std::size_t>(i) + 1];
    // RR values 800, 800, 810 give pairs (800, 800) and (800, 810); the second shares x with the
    // first and is not drawn. Because the previous pair starts at 0, 0, an RR of 0 in the first
    // pair also hides that pair.
    if (x != px && y != py) s.Add(x, y);
    px = x;
    py = y;
  }
  return s;
}

TPoincareRegression PoincareRegression(int32_t first, int32_t last) {
  Clamp(first, last);
  TPoincareRegression r;
  // Double sums: single-precision running sums lose the digits R² and SEE
  // depend on over a day of beats.
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int32_t i = first; i < last; ++i) {
    const double x = RRIntervals[static_cast<std::size_t>(i)];
    const double y = RRIntervals[static_cast<std::size_t>(i) + 1];
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
  }
  // n counts pairs. dx, dy and cxy are n times the sums of squared and cross deviations, so slope
  // = cxy / dx and intercept = (sum y - slope sum x) / n. Pairs (1, 1), (2, 2) and (3, 3) give dx
  // = 3·14 - 36 = 6 and cxy = 6, so the slope is 1 and the intercept 0.
  const double n = std::max<int32_t>(last - first, 0);
  r.N = static_cast<int64_t>(n);
  if (n < 1) return r;
  const double dx = n * sxx - sx * sx, dy = n * syy - sy * sy, cxy = n * sxy - sx * sy;
  // Relative to the size of the sums, a difference at rounding level is zero.
  const double tiny = 1e-12;
  // dx is n² times the variance of x, so equal x values give 0 and no slope. R² likewise needs
  // variation in y.
  r.SlopeDefined = dx > tiny * n * sxx;
  if (!r.SlopeDefined) return r;
  r.Slope = cxy / dx;
  r.Intercept = (sy - r.Slope * sx) / n;
  r.RSquaredDefined = dy > tiny * n * syy;
  if (r.RSquaredDefined) {
    const double R = cxy / std::sqrt(dx * dy);
    r.RSquared = R * R;
  }
  r.SEEDefined = n > 2;
  if (r.SEEDefined) {
    // The residual sum of squares of the fitted line, written in raw sums. Rounding can drive it
    // slightly below 0, hence the clamp. SEE divides by n - 2 for the two fitted coefficients.
    double e = syy - r.Intercept * sy - r.Slope * sxy;
    if (e < 0) e = 0;
    r.SEE = std::sqrt(e / (n - 2));
  }
  return r;
}

TPoincareValues ComputePoincare(int32_t first, int32_t last) {
  TPoincareValues v;
  auto& p = PoincareResults;
  // The store is cleared first, so a stretch without pairs leaves zeros. The && skips CalcPoincare
  // entirely when last <= first.
  p.SD1 = p.SD2 = p.SD1nu = p.SD2nu = p.dRRt = p.dRRr = p.dRRtnu = p.dRRrnu = p.Centroid = 0;
  v.Defined = last > first && CalcPoincare(first, last, p.Centroid, p.SD1, p.SD1nu, p.dRRt,
                                           p.dRRtnu, p.SD2, p.SD2nu, p.dRRr, p.dRRrnu);
  // The regression runs and is stored even when the descriptors are undefined.
  v.Regression = PoincareRegression(first, last);
  p.RSquared[1][0] = v.Regression.RSquared;
  p.SEE[1][0] = v.Regression.SEE;
  // The copies are taken before the 1e-8 substitution, so the returned values keep real zeros and
  // the flags decide what is blank.
  v.SD1 = p.SD1;
  v.SD2 = p.SD2;
  v.SD1nu = p.SD1nu;
  v.SD2nu = p.SD2nu;
  v.dRRt = p.dRRt;
  v.dRRr = p.dRRr;
  v.dRRtnu = p.dRRtnu;
  v.dRRrnu = p.dRRrnu;
  v.Centroid = p.Centroid;
  if (!v.Defined) return v;
  // The store keeps 1e-8 for a zero divisor; the ratios over it are blank.
  v.RatioDefined = p.SD2 != 0;
  if (p.SD2 == 0) p.SD2 = 1e-8;
  v.CSIDefined = p.SD1 != 0;
  if (p.SD1 == 0) p.SD1 = 1e-8;
  v.dRRRatioDefined = p.dRRr != 0;
  if (p.dRRr == 0) p.dRRr = 1e-8;
  v.CVIDefined = v.RatioDefined && v.CSIDefined;
  // The ratios use the copies, and the flags catch a zero divisor: SD1 = 20 and SD2 = 50 give
  // Ratio 0.4, CSI 2.5 and CVI log10(16000), about 4.20.
  if (v.RatioDefined) v.Ratio = v.SD1 / v.SD2;
  if (v.CSIDefined) v.CSI = v.SD2 / v.SD1;
  if (v.CVIDefined) v.CVI = std::log10(16 * v.SD1 * v.SD2);
  v.EllipseArea = Pi * v.SD1 * v.SD2;
  if (v.dRRRatioDefined) v.dRRRatio = v.dRRt / v.dRRr;
  return v;
}

TPoincareLines PoincareLines(double C, double sd1, double sd2) {
  // r = √2/2 is both cos 45° and sin 45°. It turns distances along and across the identity line
  // into equal x and y offsets, so SD2 = 10 puts the SD2 axis end 7.07 ms further on both axes.
  const double r = std::sqrt(2.0) / 2;
  TPoincareLines l;
  l.SD1Axis.Add(C, C);
  l.SD1Axis.Add(C - sd1 * r, C + sd1 * r);
  l.SD2Axis.Add(C, C);
  l.SD2Axis.Add(C + sd2 * r, C + sd2 * r);
  l.Identity.Add(0, 0);
  l.Identity.Add(2000, 2000);
  l.Perpendicular.Add(C + 3 * sd1 * r, C - 3 * sd1 * r);
  l.Perpendicular.Add(C - 3 * sd1 * r, C + 3 * sd1 * r);
  // The axes and reference lines are always returned; the ellipse needs both half-axes positive.
  if (!(sd1 > 0) || !(sd2 > 0)) return l;

  // h(t) is the ellipse's half-width across the major axis at distance t along it, SD1 · sqrt(1 -
  // (t / SD2)²).
  auto h = [&](double t) {
    const double q = sd1 * sd1 - (t * sd1 / sd2) * (t * sd1 / sd2);
    return q > 0 ? std::sqrt(q) : 0.0;  // rounding near the ends may go below 0
  };
  // Steps of 0.05 ms along the major axis, counted rather than accumulated.
  // The loop ends after the first t that is not below SD2 - 0.05.
  const auto steps = static_cast<int64_t>(std::ceil((2 * sd2 - 0.05) / 0.05));
  // For SD2 = 10, ceil(19.95 / 0.05) gives 399 steps, with t from -9.95 to 9.95, and the ends ±SD2
  // are added as separate points. The clamp bounds the loop for a tiny or huge SD2.
  const int64_t count = std::clamp<int64_t>(steps, 1, 2000000);
  l.UpperBack.Add(C - sd2 * r, C - sd2 * r);
  double prev = 1000000;
  for (int64_t k = 1; k <= count; ++k) {
    const double t = -sd2 + 0.05 * k, hh = h(t);
    // t runs along the identity line and hh across it. A point whose x is not past the previous
    // one goes to the Back series. prev starts at 1e6, so the first point joins UpperBack next to
    // the start point added above.
    const double x = C + (t - hh) * r, y = C + (t + hh) * r;
    (x > prev ? l.Upper : l.UpperBack).Add(x, y);
    prev = x;
  }
  l.Upper.Add(C + sd2 * r, C + sd2 * r);
  l.Lower.Add(C - sd2 * r, C - sd2 * r);
  prev = 0;
  for (int64_t k = 1; k <= count; ++k) {
    const double t = -sd2 + 0.05 * k, hh = h(t);
    // The lower half swaps the signs of hh. prev starts at 0, so its first point joins Lower, and
    // the end point closes LowerBack.
    const double x = C + (t + hh) * r, y = C + (t - hh) * r;
    (x > prev ? l.Lower : l.LowerBack).Add(x, y);
    prev = x;
  }
  l.LowerBack.Add(C + sd2 * r, C + sd2 * r);
  return l;
}

TAxisRange PoincareAxisRange(const std::vector<double>& y, bool autoScale, double scaleMin,
                             double scaleMax) {
  TAxisRange a;
  if (autoScale && !y.empty()) {
    // Values from 600 to 1000 give Lo = 600 - 20 = 580, Hi = 1000 + 420 / 20 = 1021 and Step =
    // Round(44.1) = 44. An empty y falls back to the given scale even with auto scale on.
    const auto [mn, mx] = std::minmax_element(y.begin(), y.end());
    a.Lo = *mn - (*mx - *mn) / 20;
    a.Hi = *mx + (*mx - a.Lo) / 20;
  } else {
    a.Lo = scaleMin;
    a.Hi = scaleMax;
  }
  a.Step = static_cast<double>(Round((a.Hi - a.Lo) / 10));
  return a;
}

std::string PoincareCell(bool defined, double value, int width, int decimals) {
  // Non-finite values are blank as well, so an infinite or NaN value never prints.
  return defined && std::isfinite(value) ? FloatStr(value, width, decimals) : std::string();
}

std::vector<std::string> PoincareTextLines(int type, const TPoincareValues& v, int32_t first,
                                           int32_t last) {
  std::vector<std::string> lines;
  // Types 1 and 2 carry the header. Any type other than 1 writes the pairs, so type 3 writes them
  // without a header.
  if (type == 1 || type == 2) {
    lines.push_back("POINCARE ANALYSIS");
    lines.push_back("of " + DataFileTitle + " from " + ScatFromText + " to " + ScatToText +
                    DurationSuffix(ScatDurationText));
    lines.push_back("  ");
    lines.push_back("  ");
  }
  if (type == 1) {
    const bool d = v.Defined;
    const auto& g = v.Regression;
    const std::pair<const char*, std::string> rows[] = {
        {"  SD1 abs. (ms)     = ", PoincareCell(d, v.SD1, 10, Decimals2)},
        {"  SD2 abs. (ms)     = ", PoincareCell(d, v.SD2, 10, Decimals2)},
        {"  SD1 norm. (n.u.)  = ", PoincareCell(d, v.SD1nu, 10, Decimals2)},
        {"  SD2 norm. (n.u.)  = ", PoincareCell(d, v.SD2nu, 10, Decimals2)},
        {"  SD1/SD2           = ", PoincareCell(v.RatioDefined, v.Ratio, 10, Decimals2)},
        {"  CSI               = ", PoincareCell(v.CSIDefined, v.CSI, 10, Decimals2)},
        {"  CVI               = ", PoincareCell(v.CVIDefined, v.CVI, 10, Decimals2)},
        {"  dRRt abs. (ms)    = ", PoincareCell(d, v.dRRt, 10, Decimals2)},
        {"  dRRr abs. (ms)    = ", PoincareCell(d, v.dRRr, 10, Decimals2)},
        {"  dRRt norm. (n.u.) = ", PoincareCell(d, v.dRRtnu, 10, Decimals2)},
        {"  dRRr norm. (n.u.) = ", PoincareCell(d, v.dRRrnu, 10, Decimals2)},
        {"  dRRt/dRRr         = ", PoincareCell(v.dRRRatioDefined, v.dRRRatio, 10, Decimals2)},
        {"  Centroid (ms)     = ", PoincareCell(d, v.Centroid, 10, Decimals2)},
        {"  Ell. Area (ms*ms) = ", PoincareCell(d, v.EllipseArea, 10, Decimals2)},
        {"  sqr.R             = ", PoincareCell(g.RSquaredDefined, g.RSquared, 10, Decimals2)},
        {"  SEE               = ", PoincareCell(g.SEEDefined, g.SEE, 10, Decimals2)},
    };
    for (const auto& [label, value] : rows) lines.push_back(label + value);
  } else {
    Clamp(first, last);
    // The pairs come from the clamped range, one decimal each and without thinning, unlike
    // PoincarePoints.
    lines.reserve(lines.size() + static_cast<std::size_t>(std::max(last - first, 0)));
    for (int32_t i = first; i < last; ++i)
      lines.push_back(FloatStr(RRIntervals[static_cast<std::size_t>(i)], 0, 1) + " " +
                      FloatStr(RRIntervals[static_cast<std::size_t>(i) + 1], 0, 1));
  }
  return lines;
}

}  // namespace belvaro
