#include "analysis/statistics/Histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "analysis/core/OpenFile.h"
#include "analysis/core/Resample.h"
#include "analysis/core/Variable.h"
#include "analysis/statistics/StatFixture.h"
#include "analysis/statistics/StatText.h"
#include "shared/Numbers.h"

using namespace belvaro;
using namespace belvaro::testing;

namespace {

THistogramResult Compute(const std::vector<float>& rr, double w, double lo, double hi,
                         int mode = 1) {
  AnalyseWhole(rr);
  ViewMode = static_cast<uint8_t>(mode);
  HistClassInterval[static_cast<std::size_t>(mode)] = w;
  HistRangeMin = lo;
  HistRangeMax = hi;
  return ComputeHistogram();
}

}  // namespace

TEST(Histogram, GridOfTheStandardClassWidth) {
  // 1199.21875 is the lower bound of the class beyond the last one.
  const auto r = Compute({800, 1199.2f, 1199.21875f, 810, 300}, 7.8125, 300, 1200);
  ASSERT_TRUE(r.Computed);
  EXPECT_DOUBLE_EQ(HistLow, 296.875);
  EXPECT_DOUBLE_EQ(HistHigh, 1203.125);
  EXPECT_EQ(HistClassCount, 116);
  EXPECT_EQ(std::accumulate(r.Counts.begin(), r.Counts.end(), 0.0), 4.0);
  EXPECT_EQ(r.Counts.back(), 1.0);  // 1199.2 only
}

TEST(Histogram, BoundaryValueFallsIntoTheUpperClass) {
  // Mid-points 0, 10, 20, ...: 805 is the upper bound of class 800 and the
  // lower bound of class 810.
  const auto r = Compute({805, 805, 790}, 10, 780, 820);
  ASSERT_TRUE(r.Computed);
  ASSERT_DOUBLE_EQ(HistClassMid[1], 780);
  EXPECT_EQ(r.Counts[2], 0.0);  // class 800
  EXPECT_EQ(r.Counts[3], 2.0);  // class 810
  EXPECT_EQ(r.Counts[1], 1.0);  // class 790
}

TEST(Histogram, ModeIsTheFirstOfEqualClassesAndOutsideValuesAreNotCounted) {
  const auto r = Compute({790, 790, 810, 810, 1500, 400}, 10, 780, 820);
  ASSERT_TRUE(r.Computed);
  EXPECT_DOUBLE_EQ(r.Mode, 790);
  double sum = 0;
  for (int j = 1; j <= HistClassCount; ++j) sum += HistClassFreq[j];
  EXPECT_NEAR(sum, 1.0, 1e-12);
  // Four of six beats counted: each bar N f_j is scaled up to 6 / 4 of its count.
  EXPECT_NEAR(r.N * HistClassFreq[2], 3.0, 1e-12);
  EXPECT_NEAR(r.VariabilityIndex, r.N / r.PeakHeight, 1e-12);
  EXPECT_EQ(HistFileCount(r.N, HistClassFreq[2]), 3);
}

TEST(Histogram, MatchesNumpyAndScipyOnRecord100) {
  const auto ref = ReadReference(std::string(FIXTURE_DIR) + "/reference_mitdb100.txt");
  ASSERT_FALSE(ref.empty());
  const auto rr = Mitdb100();
  const auto r = Compute(rr, 7.8125, ref.at("range")[0], ref.at("range")[1]);
  ASSERT_TRUE(r.Computed);
  EXPECT_DOUBLE_EQ(HistLow, ref.at("low")[0]);
  ASSERT_EQ(HistClassCount, static_cast<int>(ref.at("classes")[0]));
  EXPECT_EQ(r.Counts, ref.at("counts"));
  // The engine's mean and variance are the series' own: the moments are
  // the population skewness and excess kurtosis.
  EXPECT_NEAR(r.Skewness, ref.at("skew")[0], 1e-9 * std::fabs(ref.at("skew")[0]));
  EXPECT_NEAR(r.Kurtosis, ref.at("kurtosis")[0], 1e-9 * ref.at("kurtosis")[0]);
  EXPECT_DOUBLE_EQ(HistogramResults[2][0], r.Skewness);
  EXPECT_DOUBLE_EQ(HistogramResults[1][0], r.Kurtosis);
  // The fitted curve: 200 points, its peak F at the mean, base 2.7182.
  ASSERT_EQ(r.CurveX.size(), 200u);
  EXPECT_DOUBLE_EQ(r.CurveX.back(), HistHigh);
  const double F = r.N * 7.8125 / (std::sqrt(2 * 3.14159265359) * r.SD);
  EXPECT_DOUBLE_EQ(r.FUpper, F);
  const double t = (r.CurveX[0] - r.Mean) * (r.CurveX[0] - r.Mean) / (2 * r.SD * r.SD);
  EXPECT_NEAR(r.CurveY[0], F * std::pow(2.7182, -t), 1e-12 * F);
  EXPECT_NEAR(r.Uncertainty, 2 * r.SD / std::sqrt(r.N), 1e-12);
  EXPECT_NEAR(r.Dispersion, r.SD / r.Mean, 1e-15);
}

TEST(Histogram, SwitchingTheQuantityKeepsTheOtherResults) {
  const auto rr = Mitdb100();
  Compute(rr, 7.8125, 500, 1200, 1);
  const auto rrResults = HistogramResults;
  ViewMode = 2;
  HistClassInterval[2] = 1;
  HistRangeMin = 50;
  HistRangeMax = 120;
  ASSERT_TRUE(ComputeHistogram().Computed);
  for (std::size_t p = 0; p < 7; ++p) {
    EXPECT_EQ(HistogramResults[p][0], rrResults[p][0]) << p;
    EXPECT_NE(HistogramResults[p][1], rrResults[p][1]) << p;
  }
}

TEST(Histogram, RefusedWidthsAndGridsChangeNothing) {
  const auto rr = Mitdb100();
  ASSERT_TRUE(Compute(rr, 7.8125, 500, 1200).Computed);
  const int classes = HistClassCount;
  const auto results = HistogramResults;
  struct Case {
    double w, lo, hi;
  };
  for (const Case c : {Case{0, 500, 1200}, Case{-1, 500, 1200}, Case{0.1, 300, 1300},
                       Case{1e-300, 800, 800}, Case{NAN, 500, 1200}}) {
    HistClassInterval[1] = c.w;
    HistRangeMin = c.lo;
    HistRangeMax = c.hi;
    const auto r = ComputeHistogram();
    EXPECT_FALSE(r.Computed) << c.w;
    EXPECT_FALSE(r.Status.empty());
    EXPECT_EQ(HistClassCount, classes);
    EXPECT_EQ(HistogramResults, results);
  }
  // 0.1 ms over a narrow range stays within the arrays.
  HistClassInterval[1] = 0.1;
  HistRangeMin = 800;
  HistRangeMax = 900;
  EXPECT_TRUE(ComputeHistogram().Computed);
  EXPECT_LE(HistClassCount, HistMaxClasses);
}

// Intervals of 0 ms throw the resampled series far out, and with it the
// range of the values; refused for too many classes, the message names them
// where they are the cause, and keeps its advice where they are not.
TEST(Histogram, TooManyClassesNamesIntervalsOfZeroOrLess) {
  std::vector<float> rr;
  for (int i = 0; i < 600; ++i) rr.push_back(static_cast<float>(1000 + 300 * std::sin(0.3 * i)));
  std::vector<float> zeros = rr;
  zeros.insert(zeros.begin() + 300, {0.0f, 0.0f});
  const std::string advice =
      "Too many classes for this class interval!\r\n(at most 4999 classes: increase the class "
      "interval)";
  struct Case {
    const char* name;
    const std::vector<float>* series;
    double w;
    bool ownRange;  // the values' own spread, else 0 .. 60000 ms
    bool named;
  };
  for (const Case c : {Case{"own spread, zeros", &zeros, 7.8125, true, true},
                       Case{"range chosen, zeros", &zeros, 7.8125, false, false},
                       Case{"own spread, no zeros", &rr, 0.1, true, false}}) {
    AnalyseWhole(*c.series);
    SamplingInterval = 0.5;
    ResampleRR(SamplingInterval);
    HistAutoRange(1);
    HistClassInterval[1] = c.w;
    HistRangeMin = c.ownRange ? HistAutoMin[1] : 0;
    HistRangeMax = c.ownRange ? HistAutoMax[1] : 60000;
    const auto r = ComputeHistogram();
    ASSERT_FALSE(r.Computed) << c.name;
    const TNonPositiveIntervals found = CurrentNonPositiveIntervals();
    if (!c.named) {
      EXPECT_EQ(r.Status, advice) << c.name;
      continue;
    }
    ASSERT_EQ(found.Count, 2);
    EXPECT_EQ(r.Status, "Too many classes for this class interval!\r\nThe values spread from " +
                            FloatStr(HistRangeMin, 0, 0) + " to " + FloatStr(HistRangeMax, 0, 0) +
                            " ms because " + NonPositiveIntervalsLine(found))
        << c.name;
    EXPECT_LT(HistRangeMin, 0);  // the spread is the zeros', not the beats'
  }
}

TEST(Histogram, ConstantOrEmptyStretchBlanksTheMoments) {
  auto r = Compute({800, 800, 800, 800}, 7.8125, 700, 900);
  ASSERT_TRUE(r.Computed);
  EXPECT_FALSE(r.MomentsDefined);
  EXPECT_TRUE(r.CurveX.empty());
  EXPECT_TRUE(r.ModeDefined);
  EXPECT_DOUBLE_EQ(r.Mode, 796.875);  // classes are centred on multiples of w
  EXPECT_EQ(HistogramResults[6][0], 0.0);
  const auto lines = HistogramTextLines(r);
  EXPECT_EQ(lines[10], "  F(x) Upper        = ");
  EXPECT_EQ(lines[13], "  Skeweness         = ");
  // A range that excludes every value: no mode.
  HistRangeMin = 1000;
  HistRangeMax = 1100;
  r = ComputeHistogram();
  EXPECT_FALSE(r.ModeDefined);
  EXPECT_EQ(HistogramTextLines(r)[8], "  Mode              =  ms");
  StretchBeatCount = 0;
  r = ComputeHistogram();
  EXPECT_FALSE(r.MomentsDefined);
  EXPECT_FALSE(r.ModeDefined);
}

TEST(Histogram, Power) {
  EXPECT_EQ(HistPower(2.7182, 0), 1.0);
  EXPECT_DOUBLE_EQ(HistPower(2, 10), 1024);
  EXPECT_DOUBLE_EQ(HistPower(2, -3), 0.125);
  EXPECT_DOUBLE_EQ(HistPower(2.7182, -0.5), std::exp(-0.5 * std::log(2.7182)));
  EXPECT_DOUBLE_EQ(HistPower(3, 4e9), std::exp(4e9 * std::log(3)));
}

TEST(Histogram, TextFile) {
  auto r = Compute({3, 5, 9, 12, 14, 30}, 7.8125, 0, 30);
  ASSERT_TRUE(r.Computed);
  DataFileTitle = "100.RRI";
  HistFromText = "0.0 s";
  HistToText = "0.1 s";
  HistDurationText = "0.1 s";
  Decimals1 = 2;
  ActualTimeFormat = false;
  ZoomActive = false;
  auto lines = HistogramTextLines(r);
  ASSERT_EQ(lines.size(), 19u + HistClassCount + 1);
  EXPECT_EQ(lines[0], "HISTOGRAM ANALYSIS");
  EXPECT_EQ(lines[1], "of 100.RRI from 0.0 s to 0.1 s");
  EXPECT_EQ(lines[2], "  ");
  EXPECT_EQ(lines[4], "  Class Interval    = 7.81 ms");
  EXPECT_EQ(lines[15].substr(0, 22), "  Variability Index = ");
  EXPECT_EQ(lines[18], "RR from  <=> to     Quantity");
  // The first class is centred on 0: its lower bound is written as 0. Five
  // of six values are counted (30 lies beyond the last class), so a bar is
  // N f = 6/5 of its count.
  EXPECT_EQ(lines[19], "   0         3.90625         1");
  EXPECT_EQ(lines[20], "   3.90625         11.71875         2");
  EXPECT_EQ(lines.back(), "No. of Bars = " + std::to_string(HistClassCount));
  ZoomActive = true;
  EXPECT_EQ(HistogramTextLines(r)[1], "of 100.RRI from 0.0 s to 0.1 s (duration= 0.1 s)");

  // Written with CR LF after every line.
  const std::string file = ::testing::TempDir() + "/hist.txt";
  std::string error;
  ASSERT_TRUE(WriteTextLines(file, lines, error)) << error;
  std::ifstream in(file, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all.substr(0, 20), "HISTOGRAM ANALYSIS\r\n");
  EXPECT_EQ(all.substr(all.size() - 2), "\r\n");
  EXPECT_FALSE(WriteTextLines(::testing::TempDir() + "/missing/dir/x.txt", lines, error));
  EXPECT_FALSE(error.empty());
}

TEST(Histogram, BoundTextsAndReportCells) {
  EXPECT_EQ(HistBoundText(-3.9, true), "0");
  EXPECT_EQ(HistBoundText(-3.9, false), "-3.9");
  EXPECT_EQ(HistBoundText(292.96875, false), "292.96875");
  auto r = Compute(Mitdb100(), 7.8125, 500, 1200);
  Decimals1 = 1;
  Decimals2 = 2;
  const auto cells = HistogramReportCells(r);
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_EQ(cells[0].Value, "      7.81");  // "%10.2f"
  EXPECT_EQ(cells[6].Value.size(), 14u);
  EXPECT_STREQ(cells[11].Caption, "Variability Index");
  EXPECT_EQ(ClassWidthEntryError(0.1), "");
  EXPECT_EQ(ClassWidthEntryError(100), "");
  EXPECT_EQ(ClassWidthEntryError(0.09), "Invalid entry!");
  EXPECT_EQ(ClassWidthEntryError(100.5), "Invalid entry!");
}

TEST(Histogram, AutoRangeAndReadOut) {
  AnalyseWhole({800, 810});
  ResampledCount = 3;
  ResampledRR[0] = 600;
  ResampledRR[1] = 1000;
  ResampledRR[2] = 750;
  HistAutoRange(1);
  EXPECT_EQ(HistAutoMin[1], 600);
  EXPECT_EQ(HistAutoMax[1], 1000);
  EXPECT_EQ(HistAutoMin[2], 60);
  EXPECT_EQ(HistAutoMax[2], 100);
  HistAutoRange(2);  // the line in heart rate gives the same four values
  EXPECT_DOUBLE_EQ(HistAutoMin[1], 600);
  EXPECT_DOUBLE_EQ(HistAutoMax[2], 100);

  const auto r = Compute({805, 805, 790}, 10, 780, 820);
  auto o = HistReadOut(806, r.N);
  EXPECT_DOUBLE_EQ(o.MidValue, 810);
  EXPECT_DOUBLE_EQ(o.Quantity, 2);
  // Beyond the classes nothing is read.
  for (double x : {-1e9, 700.0, 900.0, 1e12, double(NAN)})
    EXPECT_EQ(HistReadOut(x, r.N).Quantity, 0) << x;
}
