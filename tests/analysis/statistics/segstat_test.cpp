// Segment geometry, the t-test against scipy, and the segmented statistics
// texts and text file.
#include "analysis/statistics/SegStat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/RRSeries.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/statistics/StretchTexts.h"

namespace belvaro {
namespace {

// Directory of the reference files, taken from the FIXTURE_DIR macro.
const std::string Fixture = FIXTURE_DIR;

// The step is length × percent / 100, so 301 × 50 % = 150.5. With a 300 s step, a window starting
// at 0 begins at segment 0 centred at 150 s. Starting at 1 skips segment 0 and gives segment 1
// centred at 1 × 300 + 150 = 450 s.
TEST(SegStat, Geometry) {
  ResetVariables();
  SegmentLength = 301;
  SegmentStepPercent = 50;
  EXPECT_DOUBLE_EQ(SegStatStep(), 150.5);

  SegmentLength = 300;
  SegmentStepPercent = 100;
  WindowStart = 0;
  EXPECT_EQ(FirstSegmentIndex(SegStatStep()), 0);
  EXPECT_DOUBLE_EQ(SegmentCentre(0, 0), 150);
  WindowStart = 1;
  const int64_t first = FirstSegmentIndex(SegStatStep());
  EXPECT_EQ(first, 1);
  EXPECT_DOUBLE_EQ(SegmentCentre(first, 0), 450);
}

// Each line names its kind first. A "stats" line gives mean, SD and count for two groups with the
// expected t at v[6]. The sample lines store raw samples, and "samples" compares the t of their
// summaries with v[0].
TEST(SegStat, WelchTMatchesScipy) {
  std::ifstream in(Fixture + "/ttest_expected.txt");
  ASSERT_TRUE(in) << "reference missing";
  std::string line;
  std::vector<double> a, b;
  int cases = 0;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string kind;
    ss >> kind;
    std::vector<double> v;
    double x;
    while (ss >> x) v.push_back(x);
    if (kind == "stats") {
      const auto t = WelchT(v[0], v[1], v[2], v[3], v[4], v[5]);
      ASSERT_TRUE(t);
      EXPECT_NEAR(*t, v[6], 1e-10 * std::max(1.0, std::fabs(v[6])));
      ++cases;
    } else if (kind == "sampleA") {
      a = v;
    } else if (kind == "sampleB") {
      b = v;
    } else if (kind == "samples") {
      auto meanSd = [](const std::vector<double>& s) {
        const double m = std::accumulate(s.begin(), s.end(), 0.0) / double(s.size());
        double q = 0;
        for (double y : s) q += (y - m) * (y - m);
        // The SD uses the n - 1 denominator, the sample standard deviation.
        return std::pair{m, std::sqrt(q / double(s.size() - 1))};
      };
      const auto [ma, sa] = meanSd(a);
      const auto [mb, sb] = meanSd(b);
      const auto t = WelchT(ma, sa, double(a.size()), mb, sb, double(b.size()));
      ASSERT_TRUE(t);
      EXPECT_NEAR(*t, v[0], 1e-9);
      ++cases;
    }
  }
  // Exactly five reference cases must have been checked, so a short or misparsed file fails.
  EXPECT_EQ(cases, 5);
  EXPECT_EQ(TTestText(4.0), "4.000000");
  EXPECT_EQ(TTestText(-4.0), "-4.000000");
  // A NaN t is shown as an en dash rather than a number.
  EXPECT_EQ(TTestText(NAN), "\u2013");
  // Both SDs zero, or a zero count in a group, must yield no t value.
  EXPECT_FALSE(WelchT(800, 0, 100, 780, 0, 100));
  EXPECT_FALSE(WelchT(800, 10, 0, 780, 10, 5));
}

// Worked example: (800 - 780) / sqrt(40²/100 + 30²/100) = 20 / sqrt(16 + 9) = 4. Swapping the
// segments flips the sign, while an empty segment or an index of MaxStatSegments yields nothing.
TEST(SegStat, SegmentPairFromTheStore) {
  ResetVariables();
  ViewMode = 1;
  auto& s = SegmentStats;
  s[SegMean][0][2] = 800;
  s[SegSD][0][2] = 40;
  s[SegBeatCount][0][2] = 100;
  s[SegMean][0][5] = 780;
  s[SegSD][0][5] = 30;
  s[SegBeatCount][0][5] = 100;
  EXPECT_DOUBLE_EQ(*SegmentTTest(2, 5), 4.0);
  EXPECT_DOUBLE_EQ(*SegmentTTest(5, 2), -4.0);
  EXPECT_FALSE(SegmentTTest(2, 3));  // segment 3 is empty: no T
  EXPECT_FALSE(SegmentTTest(2, MaxStatSegments));
}

// 9:05 as a fraction of a day plus 7 s gives "9:5:7", with no zero padding. A 50-hour duration
// reads "50:00:00" without wrapping at 24 hours. With the clock off, times are seconds with one
// decimal.
TEST(SegStat, Texts) {
  ResetVariables();
  TimeAxisHMS = true;
  RecordStartTime = (9 * 3600 + 5 * 60) / 86400.0;
  EXPECT_EQ(SegmentTimeLabel(7), "9:5:7");
  WindowStart = 0;
  WindowEnd = 50 * 3600.0;
  EXPECT_EQ(StretchTexts().Duration, "50:00:00");
  TimeAxisHMS = false;
  RecordStartTime = 0;
  EXPECT_EQ(SegmentTimeLabel(150), "150.0");
  EXPECT_EQ(StretchTexts().From, "0.0 s");

  SegmentLength = 300;
  SegmentStepPercent = 50;
  LongTermEdition = true;
  ZoomActive = true;
  WindowEnd = 3600;
  // With both the long-term edition and zoom set, the title adds Duration and Overlapping. With
  // both cleared, these parts are absent.
  EXPECT_EQ(SegStatTitle(),
            "Analysis from 0.0 s to 3600.0 s, Duration= 3600.0 s, Time Segment= 300 s, "
            "Overlapping= 50 %");
  LongTermEdition = false;
  ZoomActive = false;
  EXPECT_EQ(SegStatTitle(), "Analysis from 0.0 s to 3600.0 s, Time Segment= 300 s");
  // No warning is produced at exactly MaxStatSegments, only one above it.
  EXPECT_TRUE(SegStatTooManySegmentsText(MaxStatSegments).empty());
  EXPECT_FALSE(SegStatTooManySegmentsText(MaxStatSegments + 1).empty());
  NNThresholdIndex = 1;
  // Header 9 follows the NN threshold choice, and index 1 gives pNN27.
  EXPECT_EQ(SegStatReportHeaders()[9], "pNN27");
}

// Analyses a real recording whole in non-overlapping 300 s segments, then checks the header, the
// layout of the first segment row and the t-test lines.
TEST(SegStat, TextFileOfARealRecording) {
  testing::LoadSeries(testing::ReadSeries(Fixture + "/../core/rr_mitdb100.txt"));
  RecordDuration = BeatTimes[static_cast<size_t>(LastBeatIndex)];
  WindowStart = 0;
  WindowEnd = RecordDuration;
  SamplingInterval = 0.5;
  SegmentLength = 300;
  SegmentStepPercent = 100;
  SegmentCount = CountSegments(SegmentLength);
  Decimals2 = 2;
  Slot(Common::SegmentedStatistics::Decimals) = 1;
  DataFileTitle = "100.RRI";
  ViewMode = 1;
  CalcAllStatistics();
  const int32_t n = SegStatSegmentCount();
  ASSERT_GT(n, 2);
  const int64_t first = FirstSegmentIndex(SegStatStep());
  ResetTTest();
  auto lines = SegStatTextLines(first, n);
  EXPECT_EQ(lines[0], "Segmented Statistics");
  EXPECT_EQ(lines[5], "  Segment Length  = 300 s");
  EXPECT_EQ(lines[7], "  No. of Segments = " + std::to_string(n));
  EXPECT_EQ(lines[12], "t-test was not performed");
  EXPECT_EQ(lines[15].substr(0, 16), " No.    Time    ");
  ASSERT_EQ(lines.size(), 17u + static_cast<size_t>(n));
  const std::string& row = lines[17];
  // Row width is 3 + 10 + 8 × 12 = 109: a three-character number, a ten-character centre time and
  // eight twelve-character columns. The first row therefore begins with number 1 and centre 150 s.
  ASSERT_EQ(row.size(), 3u + 10u + 8u * 12u);
  EXPECT_EQ(row.substr(0, 13), "  1       150");
  std::ostringstream mean;
  mean.precision(2);
  mean << std::fixed << SegmentStats[SegMean][0][0];
  // The mean column is right-aligned in twelve characters with two decimals, matching Decimals2 =
  // 2.
  EXPECT_EQ(row.substr(13, 12), std::string(12 - mean.str().size(), ' ') + mean.str());

  TTestDone = true;
  TTestValue = 4;
  TTestGroup1 = 0;
  TTestGroup2 = 2;
  lines = SegStatTextLines(first, n);
  EXPECT_EQ(lines[12], "  T value         = 4.000000");
  EXPECT_EQ(lines[13], "  Group 1         = 1");
  EXPECT_EQ(lines[14], "  Group 2         = 3");
  ResetTTest();
}

}  // namespace
}  // namespace belvaro
