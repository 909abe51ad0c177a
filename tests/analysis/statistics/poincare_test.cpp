/*
 * Tests the Poincaré analysis of RR pairs (each interval against the next) over the stretch that
 * AnalyseWhole sets up in the global state. Each test first calls AnalyseWhole, because the
 * computing functions read the stretch indices and the series from globals, and ComputePoincare
 * also writes its results into PoincareResults. The tests check the regression of each interval on
 * the next against reference values and an exact recomputation, SD1, SD2 and the measures derived
 * from them, degenerate stretches, ellipse geometry, axis scaling, and the results text.
 */
#include "analysis/statistics/Poincare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "analysis/core/Variable.h"
#include "analysis/statistics/StatFixture.h"
#include "shared/Numbers.h"

using namespace belvaro;
using namespace belvaro::testing;

// Four beats give three pairs, (800,800), (800,810) and (810,820). The plot keeps only two of
// them, while the text listing and the regression (N = 3) use all three.
TEST(Poincare, ThinningAffectsOnlyThePlot) {
  AnalyseWhole({800, 800, 810, 820});
  const auto points = PoincarePoints(StretchFirstIndex, StretchLastIndex);
  EXPECT_EQ(points.X, (std::vector<double>{800, 810}));
  EXPECT_EQ(points.Y, (std::vector<double>{800, 820}));
  const auto v = ComputePoincare(StretchFirstIndex, StretchLastIndex);
  // Mode 3 lists the pairs with no header lines, unlike mode 2 in ResultsFile.
  const auto pairs = PoincareTextLines(3, v, StretchFirstIndex, StretchLastIndex);
  EXPECT_EQ(pairs, (std::vector<std::string>{"800.0 800.0", "800.0 810.0", "810.0 820.0"}));
  EXPECT_EQ(v.Regression.N, 3);
}

TEST(Poincare, RegressionMatchesScipyOnRecord100) {
  const auto ref = ReadReference(std::string(FIXTURE_DIR) + "/reference_mitdb100.txt");
  AnalyseWhole(Mitdb100());
  const auto v = ComputePoincare(StretchFirstIndex, StretchLastIndex);
  ASSERT_TRUE(v.Regression.RSquaredDefined);
  // Besides matching the reference, the values must also be stored in PoincareResults at index
  // [1][0].
  EXPECT_NEAR(v.Regression.RSquared, ref.at("r2")[0], 1e-9);
  EXPECT_NEAR(v.Regression.SEE, ref.at("see")[0], 1e-8 * ref.at("see")[0]);
  EXPECT_DOUBLE_EQ(PoincareResults.RSquared[1][0], v.Regression.RSquared);
  EXPECT_DOUBLE_EQ(PoincareResults.SEE[1][0], v.Regression.SEE);
}

// A day of beats: single-precision running sums would lose R² and SEE.
TEST(Poincare, RegressionOfADayIsExact) {
  const std::string file = std::string(FIXTURE_DIR) + "/../../../data/RRIsamples/14046.RRI";
  std::ifstream in(file);
  std::vector<float> rr;
  std::string line;
  while (std::getline(in, line)) {
    // The value is the field after the last tab or space, so a line with none is skipped.
    const auto tab = line.find_last_of("\t ");
    if (tab != std::string::npos) rr.push_back(std::stof(line.substr(tab + 1)));
  }
  ASSERT_GT(rr.size(), 100000u);
  AnalyseWhole(rr);
  const auto g = PoincareRegression(StretchFirstIndex, StretchLastIndex);
  // Centred two-pass sums in long double as the check.
  long double mx = 0, my = 0;
  // There are n pairs x = rr[i], y = rr[i + 1], one fewer than the beats.
  const std::size_t n = rr.size() - 1;
  for (std::size_t i = 0; i < n; ++i) {
    mx += rr[i];
    my += rr[i + 1];
  }
  mx /= n;
  my /= n;
  long double sxx = 0, syy = 0, sxy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sxx += (rr[i] - mx) * (rr[i] - mx);
    syy += (rr[i + 1] - my) * (rr[i + 1] - my);
    sxy += (rr[i] - mx) * (rr[i + 1] - my);
  }
  const double r2 = static_cast<double>(sxy * sxy / (sxx * syy));
  // SEE divides the residual sum of squares by n - 2, because the fitted line has two parameters.
  const double see = static_cast<double>(std::sqrt((syy - sxy * sxy / sxx) / (n - 2)));
  EXPECT_NEAR(g.RSquared, r2, 1e-7);
  EXPECT_NEAR(g.SEE, see, 1e-6 * see);
}

// SD1² is half the variance of the successive differences.
TEST(Poincare, SD1IsHalfTheVarianceOfTheDifferences) {
  const std::string file = std::string(SHARED_DATA_DIR) + "/rr/real_rri.txt";
  // The test is skipped, not failed, when the shared data file is absent.
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no " << file;
  std::vector<float> rr;
  std::ifstream in(file);
  std::string line;
  double value;
  while (std::getline(in, line))
    if (TryStrToFloat(line.substr(0, line.find('\r')), value))
      rr.push_back(static_cast<float>(value));
  ASSERT_GT(rr.size(), 100u);
  AnalyseWhole(rr);
  const auto v = ComputePoincare(StretchFirstIndex, StretchLastIndex);
  std::vector<double> d;
  for (std::size_t i = 0; i + 1 < rr.size(); ++i) d.push_back(double(rr[i + 1]) - rr[i]);
  double mean = 0;
  for (double x : d) mean += x;
  mean /= static_cast<double>(d.size());
  double var = 0;
  for (double x : d) var += (x - mean) * (x - mean);
  // Sample variance with an n - 1 divisor. SD1² must equal half of it, with a relative tolerance.
  var /= static_cast<double>(d.size() - 1);
  EXPECT_NEAR(v.SD1 * v.SD1, var / 2, 1e-9 * var);
  EXPECT_NEAR(v.Ratio, v.SD1 / v.SD2, 1e-15);
  EXPECT_NEAR(v.CVI, std::log10(16 * v.SD1 * v.SD2), 1e-12);
  EXPECT_NEAR(v.EllipseArea, M_PI * v.SD1 * v.SD2, 1e-9);
}

TEST(Poincare, DegenerateStretchesBlankInsteadOfDividingByZero) {
  struct Case {
    std::vector<float> rr;
    bool slope, see, ratio, stored;
  };
  for (const Case& c : {Case{{800, 810}, false, false, false, false},  // one pair
                        Case{{800, 800, 800, 800}, false, false, false, true},
                        Case{{800, 810, 800, 810, 800}, true, true, true, false}}) {
    AnalyseWhole(c.rr);
    const auto v = ComputePoincare(StretchFirstIndex, StretchLastIndex);
    const auto& g = v.Regression;
    EXPECT_EQ(g.SlopeDefined, c.slope) << c.rr.size();
    EXPECT_EQ(g.SEEDefined, c.see) << c.rr.size();
    // Even when flagged undefined, R² and SEE hold finite numbers, never NaN or infinity.
    EXPECT_TRUE(std::isfinite(g.RSquared) && std::isfinite(g.SEE));
    if (!c.ratio) {
      EXPECT_FALSE(v.RatioDefined);
      EXPECT_FALSE(v.CSIDefined);
      EXPECT_FALSE(v.CVIDefined);
      if (c.stored) {
        EXPECT_EQ(PoincareResults.SD1, 1e-8);  // the store keeps its replacement
      }
      const auto lines = PoincareTextLines(1, v, StretchFirstIndex, StretchLastIndex);
      // An undefined measure leaves its text field empty after the "=".
      EXPECT_EQ(lines[8], "  SD1/SD2           = ");
      EXPECT_EQ(lines[9], "  CSI               = ");
      const auto l = PoincareLines(v.Centroid, v.SD1, v.SD2);
      // With these spreads no ellipse arcs are produced.
      EXPECT_TRUE(l.Upper.X.empty() && l.Lower.X.empty());
    }
  }
  // The alternating series: R² of a perfect anti-correlation.
  EXPECT_NEAR(PoincareResults.RSquared[1][0], 1.0, 1e-12);
}

TEST(Poincare, EllipseAndLines) {
  // r is cos 45° = sin 45°, which rotates coordinates onto the identity line. For example, the SD1
  // axis ends at x = 800 - 20 × 0.7071 ≈ 785.86.
  const double C = 800, sd1 = 20, sd2 = 50, r = std::sqrt(2.0) / 2;
  const auto l = PoincareLines(C, sd1, sd2);
  EXPECT_DOUBLE_EQ(l.SD1Axis.X[1], C - sd1 * r);
  EXPECT_DOUBLE_EQ(l.SD2Axis.Y[1], C + sd2 * r);
  EXPECT_EQ(l.Identity.X, (std::vector<double>{0, 2000}));
  EXPECT_DOUBLE_EQ(l.Perpendicular.X[0], C + 3 * sd1 * r);
  // Every point of the ellipse lies on it: (u/SD2)² + (v/SD1)² = 1 along and
  // across the identity line.
  for (const TXYSeries* s : {&l.Upper, &l.UpperBack, &l.Lower, &l.LowerBack})
    for (std::size_t i = 0; i < s->X.size(); ++i) {
      // u runs along the identity line from the centroid and v across it; 1e-3 allows for the step
      // size of the arcs.
      const double u = (s->X[i] + s->Y[i] - 2 * C) * r, v = (s->Y[i] - s->X[i]) * r;
      EXPECT_NEAR(u * u / (sd2 * sd2) + v * v / (sd1 * sd1), 1.0, 1e-3);
    }
  // 0.05 ms steps from -SD2 over the major axis, in four X-ordered pieces.
  EXPECT_EQ(l.Upper.X.size() + l.UpperBack.X.size(), 1999u + 2);
  for (std::size_t i = 1; i < l.Upper.X.size(); ++i) EXPECT_GT(l.Upper.X[i], l.Upper.X[i - 1]);
}

TEST(Poincare, AxisRange) {
  // With the flag set, the limits come from the values: 600..1000 becomes 580..1021 with step 44.
  // Without it, the given 300..1500 is kept and the step is 120, a tenth of that span.
  const auto a = PoincareAxisRange({600, 1000, 800}, true, 300, 1500);
  EXPECT_DOUBLE_EQ(a.Lo, 580);
  EXPECT_DOUBLE_EQ(a.Hi, 1021);
  EXPECT_DOUBLE_EQ(a.Step, 44);
  const auto f = PoincareAxisRange({600, 1000}, false, 300, 1500);
  EXPECT_DOUBLE_EQ(f.Lo, 300);
  EXPECT_DOUBLE_EQ(f.Hi, 1500);
  EXPECT_DOUBLE_EQ(f.Step, 120);
}

TEST(Poincare, ResultsFile) {
  AnalyseWhole(Mitdb100());
  DataFileTitle = "100.RRI";
  ScatFromText = "0.0 s";
  ScatToText = "1805.6 s";
  ScatDurationText = "1805.6 s";
  // Three decimals, so the results lines match "%10.3f".
  Decimals2 = 3;
  const auto v = ComputePoincare(StretchFirstIndex, StretchLastIndex);
  const auto lines = PoincareTextLines(1, v, StretchFirstIndex, StretchLastIndex);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], "POINCARE ANALYSIS");
  EXPECT_EQ(lines[1], "of 100.RRI from 0.0 s to 1805.6 s");
  char expected[64];
  std::snprintf(expected, sizeof expected, "  SD1 abs. (ms)     = %10.3f", v.SD1);
  EXPECT_EQ(lines[4], expected);
  std::snprintf(expected, sizeof expected, "  Ell. Area (ms*ms) = %10.3f", v.EllipseArea);
  EXPECT_EQ(lines[17], expected);
  EXPECT_EQ(lines[19].substr(0, 22), "  SEE               = ");
  const auto withHeader = PoincareTextLines(2, v, StretchFirstIndex, StretchLastIndex);
  // Mode 2 writes four header lines, then one "x y" line per pair at one decimal.
  EXPECT_EQ(withHeader.size(), 4u + LastBeatIndex);
  EXPECT_EQ(withHeader[4], "813.9 811.1");
}
