#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SpectralFixture.h"
#include "analysis/core/Statistics.h"
#include "analysis/spectral/CZFVariogram.h"

using namespace belvaro;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<float> Ramp(int n, float first) {
  std::vector<float> rr(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) rr[static_cast<std::size_t>(i)] = first + static_cast<float>(i);
  return rr;
}

TCZFVariogram Of(const std::vector<float>& rr, double mean, double dt = 0.5) {
  return ComputeCZFVariogram(rr.data(), static_cast<int32_t>(rr.size()), mean, dt);
}

// The texts of the ramp as the window would write them: elapsed seconds,
// no zoom.
void RampTexts() {
  ResetVariables();
  DataFileTitle = "ramp.RRI";
  WindowStart = 0;
  WindowEnd = 20.5;
  BandLow = {0.0, 0.003, 0.04, 0.15, 0.4};
  BandHigh = {0.003, 0.04, 0.15, 0.4, 1.0};
}

}  // namespace

// Five intervals, mean 10 ms: X = 0.1 l, and every value by hand.
// V(1) = (16 + 9 + 4 + 1) / 10, V(2) = (1 + 1 + 1) / 10, V(3) = (9 + 4) / 10,
// V(4) = 4 / 10, and no terms from lag 5 on.
TEST(CZFVariogram, HandComputedSeries) {
  const TCZFVariogram v = Of({8, 12, 9, 11, 10}, 10.0);
  EXPECT_DOUBLE_EQ(v.CZFResolution, 0.1);
  ASSERT_EQ(v.CZFPointCount, 10);  // X(10) = 1.0 reaches 1 / (2 x 0.5 s)
  ASSERT_EQ(v.CZFFrequencies.size(), 11u);
  EXPECT_EQ(v.CZFFrequencies[0], 0.0);
  EXPECT_EQ(v.CZFFrequencies[10], 1.0);
  const double expected[] = {0, 3.0, 0.3, 1.3, 0.4, 0, 0, 0, 0, 0, 0};
  for (std::size_t l = 1; l <= 10; ++l) EXPECT_DOUBLE_EQ(v.CZFVariogram[l], expected[l]) << l;

  // X(1) = 0.1 is LF, 0.2 and 0.3 HF, X(4) = 0.4 exactly is in no band.
  ASSERT_EQ(v.CZFFrequencies[4], CZFSumHFHigh);
  const auto sums = CZFBandSums(v);
  EXPECT_EQ(sums[0], 0.0);
  EXPECT_DOUBLE_EQ(sums[1], 3.0);
  EXPECT_DOUBLE_EQ(sums[2], 1.6);

  // 0.4 x 10 = 4 < 5 beats: long enough; an HF limit of 0.5 gives 5 >= 5.
  EXPECT_FALSE(CZFTooShort(5, 10.0, 0.4));
  EXPECT_TRUE(CZFTooShort(5, 10.0, 0.5));
}

// The ramp 80..120 ms has mean 100 ms, so X = 0.01 l hits the fixed limits
// exactly at lags 4, 15 and 40; V(l) = (41 - l) l² / 82.
TEST(CZFVariogram, FixedLimitsAtTheirExactLags) {
  const TCZFVariogram v = Of(Ramp(41, 80), 100.0);
  ASSERT_EQ(v.CZFPointCount, 100);
  ASSERT_EQ(v.CZFFrequencies[4], CZFSumVLFHigh);
  ASSERT_EQ(v.CZFFrequencies[15], CZFSumLFHigh);
  ASSERT_EQ(v.CZFFrequencies[40], CZFSumHFHigh);
  auto V = [](int l) { return (41.0 - l) * l * l / 82.0; };
  for (int l = 1; l <= 100; ++l)
    EXPECT_DOUBLE_EQ(v.CZFVariogram[static_cast<std::size_t>(l)], l < 41 ? V(l) : 0.0) << l;
  double vlf = 0, lf = 0, hf = 0;
  for (int l = 1; l <= 4; ++l) vlf += V(l);   // X = 0.04 is VLF
  for (int l = 5; l <= 15; ++l) lf += V(l);   // X = 0.15 is LF
  for (int l = 16; l <= 39; ++l) hf += V(l);  // X = 0.4 is no band
  const auto sums = CZFBandSums(v);
  EXPECT_DOUBLE_EQ(sums[0], vlf);
  EXPECT_DOUBLE_EQ(sums[1], lf);
  EXPECT_DOUBLE_EQ(sums[2], hf);

  // 40 beats of mean 100 ms reach 0.4 x 100 = 40 beats exactly: too short.
  EXPECT_FALSE(CZFTooShort(41, 100.0, 0.4));
  EXPECT_TRUE(CZFTooShort(40, 100.0, 0.4));
}

TEST(CZFVariogram, SmallAnimalSamplingReachesFiveHz) {
  const TCZFVariogram v = Of(Ramp(300, 100), 249.5, 0.1);
  EXPECT_GE(v.CZFFrequencies.back(), 5.0);
  EXPECT_LT(v.CZFFrequencies[static_cast<std::size_t>(v.CZFPointCount - 1)], 5.0);
  EXPECT_EQ(v.CZFPointCount, 1248);  // about mean / (2 x 0.1 s)
  // Every lag past the 300 beats is 0.
  EXPECT_EQ(v.CZFVariogram[300], 0.0);
  EXPECT_GT(v.CZFVariogram[299], 0.0);
}

TEST(CZFVariogram, UnusableInputGivesNoCurve) {
  const std::vector<float> rr{800, 810};
  for (double mean : {0.0, -5.0, std::nan("")}) {
    const TCZFVariogram v = Of(rr, mean);
    EXPECT_EQ(v.CZFPointCount, 0) << mean;
    EXPECT_EQ(CZFBandSums(v), (std::array<double, 3>{})) << mean;
    EXPECT_TRUE(CZFTooShort(2, mean, 0.4)) << mean;
  }
  EXPECT_EQ(ComputeCZFVariogram(rr.data(), 0, 800, 0.5).CZFPointCount, 0);
  EXPECT_TRUE(CZFTooShort(0, 800, 0.4));
}

// The stretch's own intervals, N and mean: a stretch that starts later
// leaves the earlier beats out.
TEST(CZFVariogram, StretchFromItsFirstBeat) {
  ResetVariables();
  const std::vector<float> rr{500, 500, 8, 12, 9, 11, 10};
  for (std::size_t i = 0; i < rr.size(); ++i) RRIntervals[i] = rr[i];
  StretchFirstIndex = 2;
  SummaryStats.SampleCount[0] = 5;
  SummaryStats.Mean[0] = 10;
  SamplingInterval = 0.5;
  const TCZFVariogram v = CZFVariogramOfStretch();
  ASSERT_EQ(v.CZFPointCount, 10);
  EXPECT_DOUBLE_EQ(v.CZFVariogram[1], 3.0);
}

// The whole of 100.RRI against the pure-Python variogram
// (make_czf_reference.py), with the statistics engine's N and mean.
TEST(CZFVariogram, Record100MatchesTheReference) {
  ASSERT_TRUE(belvaro::testing::LoadSample100());
  CalcAllStatistics();
  std::map<std::string, double> ref;
  std::ifstream in(FIXTURE_DIR "/czf_100_reference.txt");
  std::string key;
  double value = 0;
  while (in >> key >> value) ref[key] = value;
  ASSERT_EQ(ref.size(), 11u);
  ASSERT_EQ(SummaryStats.SampleCount[0], ref["N"]);
  EXPECT_NEAR(SummaryStats.Mean[0], ref["mean"], 1e-9);
  const TCZFVariogram v = CZFVariogramOfStretch();
  ASSERT_EQ(v.CZFPointCount, static_cast<int32_t>(ref["points"]));
  auto near = [](double got, double expected) {
    EXPECT_NEAR(got, expected, 1e-11 * std::abs(expected));
  };
  near(v.CZFResolution, ref["resolution"]);
  near(v.CZFVariogram[1], ref["V1"]);
  near(v.CZFVariogram[10], ref["V10"]);
  near(v.CZFVariogram[100], ref["V100"]);
  near(v.CZFVariogram.back(), ref["Vlast"]);
  const auto sums = CZFBandSums(v);
  near(sums[0], ref["VLF"]);
  near(sums[1], ref["LF"]);
  near(sums[2], ref["HF"]);
}

TEST(CZFResults, ZeroDivisorsGiveBlanks) {
  struct Case {
    std::array<double, 3> sums;
    std::array<bool, CZFResultRowCount> defined;
  };
  const Case cases[] = {
      {{0, 0, 0}, {true, true, true, true, false, false, false, false, false, false, false}},
      {{5, 0, 0}, {true, true, true, true, true, true, true, false, false, false, false}},
      {{5, 2, 0}, {true, true, true, true, true, true, true, true, true, false, true}},
      {{0, 3, 1.6}, {true, true, true, true, true, true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    const auto values = CZFResultValues(c.sums);
    for (std::size_t i = 0; i < values.size(); ++i)
      EXPECT_EQ(values[i].has_value(), c.defined[i]) << CZFResultRows[i].Title;
  }
  const auto values = CZFResultValues({0, 3, 1.6});
  EXPECT_EQ(CZFValueText(values[3], 2), "4.60");
  EXPECT_EQ(CZFValueText(values[5], 3), "65.217");
  EXPECT_EQ(CZFValueText(values[9], 4), "1.8750");
  EXPECT_EQ(CZFValueText(std::nullopt, 3, 13), std::string(13, ' '));

  TFFTResults fft;
  fft.CoreBandPower = {0, 7, 6, 4, 0};
  const auto ratios = CZFFFTRatios({0, 3, 1.6}, fft);
  EXPECT_FALSE(ratios[0].has_value());  // VLF sum 0
  EXPECT_DOUBLE_EQ(*ratios[1], 2.0);
  EXPECT_DOUBLE_EQ(*ratios[2], 2.5);
}

TEST(CZFTexts, FootAndTimes) {
  RampTexts();
  const TCZFVariogram v = Of(Ramp(41, 80), 100.0);
  EXPECT_EQ(CZFChartFoot(v), "(100 spectral components,   res.=0.01000000 Hz)");
  EXPECT_EQ(FFTFromTo(CZFTimeTexts()), "from 0.0 s to 20.5 s");
  ZoomActive = true;
  WindowStart = 10;
  EXPECT_EQ(FFTFromTo(CZFTimeTexts()), "from 10.0 s to 20.5 s (duration= 10.5 s)");
  ZoomActive = false;
  TimeAxisHMS = true;
  RecordStartTime = 0.5;  // noon
  WindowStart = 0;
  WindowEnd = 90000;  // past a day: the hours run on
  EXPECT_EQ(CZFTimeTexts().From, "12:00:00");
  EXPECT_EQ(CZFTimeTexts().To, "13:00:00");
  EXPECT_EQ(CZFTimeTexts().Duration, "25:00:00");
}

// Golden files written by make_czf_reference.py.
TEST(CZFTexts, TextFilesMatchTheGoldenFiles) {
  RampTexts();
  const TCZFVariogram v = Of(Ramp(41, 80), 100.0);
  const auto times = CZFTimeTexts();
  const std::string variogram = CZFVariogramFileText(v, times);
  EXPECT_EQ(variogram, ReadFile(FIXTURE_DIR "/czf_ramp_variogram.txt"));
  // Seven header lines, then one line per lag.
  EXPECT_EQ(std::count(variogram.begin(), variogram.end(), '\n'), 7 + v.CZFPointCount);

  const auto sums = CZFBandSums(v);
  TFFTResults fft;
  fft.CoreBandPower = {0, 120.0, 95.5, 300.25, 0};
  EXPECT_EQ(CZFResultsFileText(v, times, sums, &fft),
            ReadFile(FIXTURE_DIR "/czf_ramp_results.txt"));
  const std::string nofft = CZFResultsFileText(v, times, sums, nullptr);
  EXPECT_EQ(nofft, ReadFile(FIXTURE_DIR "/czf_ramp_results_nofft.txt"));
  EXPECT_TRUE(nofft.ends_with(
      "\r\n\r\nFFT/CZF ratios cannot be calculated. FFT Analysis is not performed.\r\n"));

  // A zero sum leaves its ratios blank rather than dividing by it.
  const std::string blank = CZFResultsFileText(v, times, {0, 3, 0}, &fft);
  EXPECT_NE(blank.find("\r\nLF/HF              = \r\n"), std::string::npos);
  EXPECT_NE(blank.find("\r\nVLF(FFT)/VLF(CZF)  = \r\n"), std::string::npos);
  EXPECT_NE(blank.find("\r\nLF(FFT)/LF(CZF)    = 31.8333\r\n"), std::string::npos);
}

TEST(CZFTexts, ReportTable) {
  RampTexts();
  const TCZFReportTexts t = CZFReportTexts({10, 30, 60}, nullptr);
  EXPECT_EQ(t.LFHF, "LF/HF = 0.5000");
  EXPECT_EQ(t.VLFShare, "VLF/(LF+HF) = 0.1111");
  EXPECT_EQ(t.Missing, CZFRatiosMissingText);
  EXPECT_EQ(t.FFTRatios[0], "");
  // VLF without an n.u. column; LF and HF with three numeric columns.
  EXPECT_EQ(t.Table[0], "VLF      0.003 - 0.040          10.000       10.000");
  EXPECT_EQ(t.Table[1], "LF       0.040 - 0.150          30.000       30.000       33.333");
  EXPECT_EQ(t.Table[2], "HF       0.150 - 0.400          60.000       60.000       66.667");
  EXPECT_EQ(t.Table[3], "Total                          100.000");

  TFFTResults fft;
  fft.CoreBandPower = {0, 20, 15, 30, 0};
  const TCZFReportTexts f = CZFReportTexts({10, 30, 60}, &fft);
  EXPECT_EQ(f.Missing, "");
  EXPECT_EQ(f.FFTRatios[0], "VLF(FFT)/VLF(CZF) = 2.0000");
  EXPECT_EQ(f.FFTRatios[2], "HF(FFT)/HF(CZF) = 0.5000");
}
