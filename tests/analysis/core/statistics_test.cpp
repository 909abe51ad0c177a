// The statistics engine against values computed independently (NumPy, SciPy)
// by make_stats_fixture.py, and its behaviour on degenerate stretches.
#include "analysis/core/Statistics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/RRSeries.h"
#include "analysis/core/Variable.h"

using namespace belvaro;
using belvaro::testing::LoadSeries;
using belvaro::testing::ReadSeries;

namespace {

// One case from the fixture file: the RR series, the window and settings to apply, and the
// stretch, segment count and values expected. Each expected value is an RR and heart-rate pair,
// keyed by summary slot or by (array, segment).
struct ExpectedCase {
  std::string name;
  std::vector<float> rr;
  double windowStart = 0, windowEnd = 0, recordDuration = 0, samplingInterval = 0.5;
  int lastSample = 0;
  int segLen = 0, stepPercent = 0, thresholdIndex = 0;
  int first = 0, last = 0, count = 0;
  int segments = 0, stepAfter = 0;
  std::map<int, TStatPair> summary;
  std::map<std::pair<int, int>, TStatPair> seg;  // (array, segment)
  std::map<int, double> centroid, segSummary;
};

// Reads a line-based file in which "case name" starts a case and each later line adds one field to
// it. A source is either "file" followed by a series file in the fixture folder, or the RR values
// written inline. If the file is missing the result is empty, which the caller's check for at
// least seven cases catches.
std::vector<ExpectedCase> ReadExpected() {
  std::ifstream in(std::string(FIXTURE_DIR) + "/stats_expected.txt");
  std::vector<ExpectedCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "case") {
      cases.emplace_back();
      s >> cases.back().name;
      continue;
    }
    // "case" is handled first so that it can open the first case. Lines before any case, blank
    // lines, '#' comments and unknown keys are skipped.
    if (cases.empty() || key.empty() || key[0] == '#') continue;
    ExpectedCase& c = cases.back();
    if (key == "source") {
      std::string kind;
      s >> kind;
      if (kind == "file") {
        std::string file;
        s >> file;
        c.rr = ReadSeries(std::string(FIXTURE_DIR) + "/" + file);
      } else {
        double v;
        while (s >> v) c.rr.push_back(static_cast<float>(v));
      }
    } else if (key == "window") {
      s >> c.windowStart >> c.windowEnd >> c.recordDuration >> c.lastSample >> c.samplingInterval;
    } else if (key == "settings") {
      s >> c.segLen >> c.stepPercent >> c.thresholdIndex;
    } else if (key == "stretch") {
      s >> c.first >> c.last >> c.count;
    } else if (key == "segcount") {
      s >> c.segments >> c.stepAfter;
    } else if (key == "summary") {
      int slot;
      TStatPair v;
      s >> slot >> v[0] >> v[1];
      c.summary[slot] = v;
    } else if (key == "seg") {
      int array, j;
      TStatPair v;
      s >> array >> j >> v[0] >> v[1];
      c.seg[{array, j}] = v;
    } else if (key == "centroid") {
      int j;
      s >> j >> c.centroid[j];
    } else if (key == "segsummary") {
      int k;
      s >> k >> c.segSummary[k];
    }
  }
  return cases;
}

// Absolute error when the expected value is below 1 in size, relative error above. For example, an
// error of 0.0008 against 800 gives 1e-6, while 0.001 against 0.002 gives 1e-3.
double RelativeError(double actual, double expected) {
  return std::fabs(actual - expected) / std::max(1.0, std::fabs(expected));
}

// Sets every global the engine reads from one case. The long-term edition is switched on, and
// MaxSegments is set to 10000.
void Prepare(const ExpectedCase& c) {
  LoadSeries(c.rr);
  LongTermEdition = true;
  WindowStart = c.windowStart;
  WindowEnd = c.windowEnd;
  RecordDuration = c.recordDuration;
  StretchLastSample = c.lastSample;
  SamplingInterval = c.samplingInterval;
  SegmentLength = c.segLen;
  SegmentStepPercent = c.stepPercent;
  NNThresholdIndex = c.thresholdIndex;
  MaxSegments = 10000;
}

// Scans every summary slot, both halves of every segment array and the segment summary for NaN or
// infinity.
bool AllFinite() {
  for (int slot = 0; slot < SummarySlotCount; ++slot)
    for (double v : SummaryStats[slot])
      if (!std::isfinite(v)) return false;
  for (const auto& array : SegmentStats)
    for (const auto& half : array)
      for (double v : half)
        if (!std::isfinite(v)) return false;
  for (double v : SegmentStatsSummary)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

// Each fixture case runs the whole engine after Prepare and checks every listed value to within
// 1e-9 relative error. The largest error seen is kept for the line printed after each case.
TEST(Statistics, MatchesIndependentComputation) {
  const auto cases = ReadExpected();
  ASSERT_GE(cases.size(), 7u);
  constexpr double tolerance = 1e-9;
  for (const ExpectedCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.rr.empty());
    Prepare(c);
    // CountSegments may raise SegmentStepPercent as well as return the count, and stepAfter checks
    // that.
    SegmentCount = CountSegments(SegmentLength);
    EXPECT_EQ(SegmentCount, c.segments);
    EXPECT_EQ(SegmentStepPercent, c.stepAfter);
    CalcAllStatistics();
    EXPECT_TRUE(AnalysisDone[Analysis::Statistics]);
    EXPECT_EQ(StretchFirstIndex, c.first);
    EXPECT_EQ(StretchLastIndex, c.last);
    EXPECT_EQ(StretchBeatCount, c.count);
    // FileLinesText carries the stretch's beat count as text.
    EXPECT_EQ(FileLinesText, std::to_string(c.count));

    double worst = 0;
    for (const auto& [slot, expected] : c.summary) {
      for (int half = 0; half < 2; ++half) {
        EXPECT_TRUE(SummaryStatsDefined[slot][half]) << "slot " << slot;
        const double error = RelativeError(SummaryStats[slot][half], expected[half]);
        worst = std::max(worst, error);
        EXPECT_LE(error, tolerance) << "slot " << slot << " half " << half << ": "
                                    << SummaryStats[slot][half] << " vs " << expected[half];
      }
    }
    // Segment results exist only when there is more than one segment; otherwise the slots from
    // SDANN to SDASD stay undefined.
    const bool segmented = c.segments > 1;
    EXPECT_EQ(SegmentsAvailable, segmented);
    if (!segmented) {
      for (int slot = SlotSDANN; slot <= SlotSDASD; ++slot)
        EXPECT_FALSE(SummaryStatsDefined[slot][0] || SummaryStatsDefined[slot][1]);
    }
    for (const auto& [key, expected] : c.seg) {
      const auto [array, j] = key;
      for (int half = 0; half < 2; ++half) {
        EXPECT_TRUE(SegmentStatsDefined[array][half][j]);
        const double error = RelativeError(SegmentStats[array][half][j], expected[half]);
        worst = std::max(worst, error);
        EXPECT_LE(error, tolerance) << "array " << array << " half " << half << " segment " << j;
      }
    }
    for (const auto& [j, expected] : c.centroid) {
      EXPECT_LE(RelativeError(SegCentroid[j], expected), tolerance) << "centroid " << j;
    }
    for (const auto& [k, expected] : c.segSummary) {
      EXPECT_TRUE(SegmentStatsSummaryDefined[k]);
      const double error = RelativeError(SegmentStatsSummary[k], expected);
      worst = std::max(worst, error);
      EXPECT_LE(error, tolerance) << "segment summary " << k;
    }
    // None of the fixture cases is degenerate, so none of them leaves a status message.
    EXPECT_TRUE(StatisticsStatus.empty()) << StatisticsStatus;
    std::cout << "[ stats    ] " << c.name << ": " << c.summary.size() << " summary slots, "
              << c.seg.size() << " segment rows, largest relative error " << worst << "\n";
  }
}

TEST(Statistics, StudentTableAgreesWithScipyToThreeDecimals) {
  // Each non-comment line holds a degrees-of-freedom label and the 95 % and 99 % values. Line r
  // must match table row r to within half a unit in the third decimal. The extra 1e-12 absorbs
  // binary rounding when a value differs by exactly 0.0005.
  std::ifstream in(std::string(FIXTURE_DIR) + "/student_t_scipy.txt");
  std::string line;
  int row = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    ++row;
    std::istringstream s(line);
    std::string df;
    double t95, t99;
    s >> df >> t95 >> t99;
    ASSERT_LE(row, StudentTRows);
    EXPECT_NEAR(StudentT95[row], t95, 0.0005 + 1e-12) << "df " << df;
    EXPECT_NEAR(StudentT99[row], t99, 0.0005 + 1e-12) << "df " << df;
  }
  EXPECT_EQ(row, StudentTRows);
}

TEST(Statistics, StudentTRowForSampleSize) {
  // Up to N = 41 the row is N - 1. From N = 42 on, rows cover ranges of N: for example, 81 to 90
  // all give row 60, and every N from 202 on gives the last row, 68.
  struct Case {
    int64_t n;
    int row;
  } cases[] = {{2, 1},    {3, 2},    {41, 40},  {42, 40},    {43, 41},  {60, 49},
               {80, 59},  {81, 60},  {90, 60},  {91, 61},    {101, 62}, {120, 62},
               {121, 63}, {201, 67}, {202, 68}, {100000, 68}};
  for (const auto& c : cases) {
    const TStatPair t = StudentTValue(c.n);
    EXPECT_EQ(t[0], StudentT95[c.row]) << "N " << c.n;
    EXPECT_EQ(t[1], StudentT99[c.row]) << "N " << c.n;
  }
  // N = 60 falls on row 49, whose literal 95 % entry is 2.002.
  EXPECT_EQ(StudentTValue(60)[0], 2.002);
  // No degrees of freedom: no interval.
  EXPECT_EQ(StudentTValue(1), (TStatPair{0, 0}));
  EXPECT_EQ(StudentTValue(0), (TStatPair{0, 0}));
}

// Degenerate stretches give no NaN or infinity anywhere: undefined measures
// are 0 with their flag cleared and a status line.
TEST(Statistics, DegenerateStretchesAreFlaggedNotComputed) {
  // Each row lists the slots expected to be undefined in the RR half and in the heart-rate half,
  // plus a phrase the status must contain. Two beats leave only SDSD undefined. A single 0 ms RR
  // leaves only the max/min ratio undefined on the RR side, but a long list of heart-rate slots
  // from Maximum on.
  struct Case {
    const char* name;
    std::vector<float> rr;
    std::vector<int> undefinedRR, undefinedHR;  // slots
    const char* status;
  } cases[] = {
      {"one beat",
       {800},
       {SlotMSD, SlotVariance, SlotSDNN, SlotSE, SlotCI95, SlotCI99, SlotCoefVariation, SlotRMSSD,
        SlotSDSD, SlotLnHRV},
       {SlotMSD, SlotVariance, SlotSDNN, SlotSE, SlotCI95, SlotCI99, SlotCoefVariation, SlotRMSSD,
        SlotSDSD, SlotLnHRV},
       "fewer than 3 beats"},
      {"two beats", {800, 900}, {SlotSDSD}, {SlotSDSD}, "fewer than 3 beats"},
      {"all equal", {750, 750, 750, 750, 750}, {SlotLnHRV}, {SlotLnHRV}, "are equal"},
      {"zero RR",
       {800, 820, 0, 790, 810},
       {SlotMaxMinRatio},
       {SlotMaximum, SlotMaxMinRatio, SlotRange, SlotMSD, SlotVariance, SlotSDNN, SlotSE, SlotCI95,
        SlotCI99, SlotCoefVariation, SlotRMSSD, SlotSDSD, SlotLnHRV},
       "0 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadSeries(c.rr);
    // Ending the window at the last beat's time makes the stretch run to the end of the series.
    RecordDuration = WindowEnd = BeatTimes[LastBeatIndex];
    SegmentLength = 300;
    SegmentStepPercent = 50;
    CalcAllStatistics();
    EXPECT_TRUE(AllFinite());
    EXPECT_NE(StatisticsStatus.find(c.status), std::string::npos) << StatisticsStatus;
    for (int half = 0; half < 2; ++half) {
      const auto& undefined = half == 0 ? c.undefinedRR : c.undefinedHR;
      for (int slot = 0; slot < SummarySlotCount; ++slot) {
        // Segment slots are skipped, because each of these series lasts far less than two 300 s
        // segments.
        if (slot >= SlotSegmentCountStat && slot <= SlotSDASD) continue;
        const bool expectUndefined =
            std::find(undefined.begin(), undefined.end(), slot) != undefined.end();
        EXPECT_EQ(SummaryStatsDefined[slot][half], !expectUndefined)
            << "slot " << slot << " half " << half;
        if (expectUndefined) {
          EXPECT_EQ(SummaryStats[slot][half], 0);
        }
      }
    }
  }
  // The engine's own reading of those stretches: variance 0 is a number, the
  // median of two values is the lower one.
  LoadSeries({750, 750, 750});
  RecordDuration = WindowEnd = BeatTimes[LastBeatIndex];
  CalcAllStatistics();
  EXPECT_EQ(SummaryStats.Variance[0], 0);
  LoadSeries({900, 800});
  RecordDuration = WindowEnd = BeatTimes[LastBeatIndex];
  CalcAllStatistics();
  // 75 is 60000 / 800, the heart rate of the median RR.
  EXPECT_EQ(SummaryStats.Median[0], 800);
  EXPECT_DOUBLE_EQ(SummaryStats.Median[1], 75);
}

TEST(Statistics, StretchWithoutBeats) {
  LoadSeries({800, 810, 790, 805, 795});
  RecordDuration = BeatTimes[LastBeatIndex];
  // A window that starts 10 s after the record ends holds no beats.
  WindowStart = RecordDuration + 10;
  WindowEnd = RecordDuration + 20;
  CalcAllStatistics();
  EXPECT_EQ(StretchBeatCount, 0);
  EXPECT_TRUE(AllFinite());
  for (int slot = SlotMaximum; slot < SummarySlotCount; ++slot) {
    EXPECT_FALSE(SummaryStatsDefined[slot][0]) << slot;
    EXPECT_FALSE(SummaryStatsDefined[slot][1]) << slot;
  }
  EXPECT_NE(StatisticsStatus.find("no beats"), std::string::npos);
}

// An RR of 0 leaves undefined only the heart-rate values of the segment that
// holds it; every other segment and the RR values keep their numbers.
TEST(Statistics, ZeroRRInsideSegmentsIsFlaggedPerSegment) {
  // RR cycles from 1000 to 1060 ms in steps of 10, with a single 0 at beat 150.
  std::vector<float> rr(200, 1000.0f);
  for (size_t i = 0; i < rr.size(); ++i) rr[i] += (i % 7) * 10.0f;
  rr[150] = 0;
  LoadSeries(rr);
  LongTermEdition = true;
  RecordDuration = WindowEnd = BeatTimes[LastBeatIndex];
  SegmentLength = 30;
  // A 100 % step makes the 30 s segments follow each other without overlap, so exactly one
  // segment's heart-rate mean is expected to be undefined.
  SegmentStepPercent = 100;
  MaxSegments = 100;
  SegmentCount = CountSegments(SegmentLength);
  ASSERT_GT(SegmentCount, 4);
  CalcAllStatistics();
  EXPECT_TRUE(AllFinite());
  int undefinedSegments = 0;
  for (int j = 0; j < SegmentCount; ++j) {
    EXPECT_TRUE(SegmentStatsDefined[SegMean][0][j]);
    if (!SegmentStatsDefined[SegMean][1][j]) ++undefinedSegments;
  }
  EXPECT_EQ(undefinedSegments, 1);
  // SDANN over the segment means stays defined for RR, but not for heart rate, where one segment
  // mean is missing.
  EXPECT_TRUE(SummaryStatsDefined[SlotSDANN][0]);
  EXPECT_FALSE(SummaryStatsDefined[SlotSDANN][1]);
  EXPECT_FALSE(StatisticsStatus.empty());
}

TEST(Statistics, ShortStretchLeavesSegmentArraysUntouched) {
  std::vector<float> rr(100, 800.0f);
  for (size_t i = 0; i < rr.size(); i += 2) rr[i] = 850;
  LoadSeries(rr);
  // Fifty RR of 850 and fifty of 800 make 82.5 s, which is less than two 60 s segments. The
  // segment pass therefore does not run, although SegmentCount says 3. The preset values in
  // SegmentStats and SDANN survive, and only SDANN's flag is cleared.
  RecordDuration = WindowEnd = BeatTimes[LastBeatIndex];  // about 82 s
  SegmentLength = 60;
  SegmentStepPercent = 50;
  SegmentCount = 3;
  SegmentStats[SegMean][0][0] = 1234;
  SummaryStats.SDANN = {5, 6};
  CalcAllStatistics();
  EXPECT_FALSE(SegmentsAvailable);
  EXPECT_EQ(SegmentStats[SegMean][0][0], 1234);
  EXPECT_EQ(SummaryStats.SDANN[0], 5);
  EXPECT_FALSE(SummaryStatsDefined[SlotSDANN][0]);
  EXPECT_TRUE(SummaryStatsDefined[SlotMedian][0]);
  // With fifty values of each, the median is the lower middle value, 800.
  EXPECT_EQ(SummaryStats.Median[0], 800);
}

TEST(Statistics, SegmentCountsOutsideTheArraysAreRefused) {
  std::vector<float> rr(3000, 800.0f);
  LoadSeries(rr);
  RecordDuration = WindowEnd = BeatTimes[LastBeatIndex];
  SegmentLength = 10;
  SegmentStepPercent = 100;
  // Counts of 0 and 1, and one past MaxStatSegments, all give no segment results and leave every
  // result finite.
  for (int32_t n : {0, 1, MaxStatSegments + 1}) {
    SCOPED_TRACE(n);
    SegmentCount = n;
    CalcAllStatistics();
    EXPECT_FALSE(SegmentsAvailable);
    EXPECT_TRUE(AllFinite());
  }
  EXPECT_NE(StatisticsStatus.find("10000"), std::string::npos);
}

TEST(Statistics, CountSegments) {
  std::vector<float> rr(200, 1000.0f);
  LoadSeries(rr);
  RecordDuration = BeatTimes[LastBeatIndex];
  // Segments start every SegmentLength × SegmentStepPercent / 100 seconds, from the first multiple
  // of that step at or after WindowStart, and a segment counts if it ends by WindowEnd. Length 1
  // at 50 % gives 0.5 s, which rounds to 0, so the percent is raised to 51 and the step becomes
  // 0.51 s. Starts 0 to 194 times 0.51 then end by 100 s, giving 195 segments. A window shorter
  // than two lengths counts 0.
  struct Case {
    double start, end;
    int segLen, stepBefore, stepAfter, maxSegments;
    int32_t count;
    bool showSegments;
  } cases[] = {
      {0, 100, 1, 50, 51, 1000, 195, true},  // 0.5 s rounds to 0: the step is raised
      {0, 100, 10, 50, 50, 1000, 19, true},  // ends at 10, 15, ..., 100
      {3, 100, 10, 50, 50, 1000, 18, true},  // first start at or after 3 s: 5 s
      {0, 100, 10, 100, 100, 5, 10, false},  // more than MaxSegments
      {0, 19.9, 10, 50, 50, 1000, 0, true},  // shorter than two segments
      {0, 100, 0, 50, 50, 1000, 0, true},    // no length: nothing to count
      {0, 100, 3, 10, 17, 1000, 191, true},  // 0.3 .. 0.48 round to 0; 0.51 to 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segLen);
    WindowStart = c.start;
    WindowEnd = c.end;
    SegmentStepPercent = c.stepBefore;
    MaxSegments = c.maxSegments;
    // Set true before each case so that the over-limit case can be seen clearing it, while its
    // count is still returned.
    ShowSegments = true;
    const int32_t count = CountSegments(c.segLen);
    EXPECT_EQ(SegmentStepPercent, c.stepAfter);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(ShowSegments, c.showSegments);
  }
}

TEST(Statistics, PoincareDescriptors) {
  // RR falling throughout: every across-line distance is negative, so the
  // spread must come from the values themselves, not from a search seeded at 0.
  LoadSeries({900, 850, 790, 700, 640});
  double centroid, sd1, sd1nu, drrt, drrtnu, sd2, sd2nu, drrr, drrrnu;
  ASSERT_TRUE(CalcPoincare(0, 4, centroid, sd1, sd1nu, drrt, drrtnu, sd2, sd2nu, drrr, drrrnu));
  const double r2 = std::sqrt(2.0);
  // The centroid is the mean of the first RR of each successive pair, here the first four values:
  // 3240 / 4 = 810.
  EXPECT_DOUBLE_EQ(centroid, (900 + 850 + 790 + 700) / 4.0);
  EXPECT_NEAR(drrt, (90 - 50) / r2, 1e-12);  // a = -50, -60, -90, -60 over root 2
  // The along-line values come from the pair sums 1750, 1640, 1490 and 1340; their range, 410, is
  // divided by root 2.
  EXPECT_NEAR(drrr, (1750 - 1340) / r2, 1e-12);
  EXPECT_NEAR(drrtnu, 100 * drrt / centroid, 1e-9);
  const double a[] = {-50 / r2, -60 / r2, -90 / r2, -60 / r2};
  const double mean = (a[0] + a[1] + a[2] + a[3]) / 4;
  double squares = 0;
  for (double v : a) squares += (v - mean) * (v - mean);
  // SD1 is the sample standard deviation of the across-line values, so the four squared deviations
  // are divided by 3.
  EXPECT_NEAR(sd1, std::sqrt(squares / 3), 1e-12);
  EXPECT_NEAR(sd1nu, 100 * sd1 / centroid, 1e-9);

  // One pair has no spread; a range past the last beat stops at it.
  EXPECT_FALSE(CalcPoincare(0, 1, centroid, sd1, sd1nu, drrt, drrtnu, sd2, sd2nu, drrr, drrrnu));
  // The failed call still writes SD1 as 0, and the centroid as the single pair's first value, 900.
  EXPECT_EQ(sd1, 0);
  EXPECT_EQ(centroid, 900);
  // Indices 2 to 99 stop at the last beat, index 4. That leaves the pairs (790, 700) and (700,
  // 640), so the centroid is 745.
  ASSERT_TRUE(CalcPoincare(2, 99, centroid, sd1, sd1nu, drrt, drrtnu, sd2, sd2nu, drrr, drrrnu));
  EXPECT_DOUBLE_EQ(centroid, (790 + 700) / 2.0);
}

TEST(Statistics, StretchEndingExactlyOnABeat) {
  // Beats every 0.5 s; the zoom ends at 5.0 s where a beat lies: the beat at
  // the end bound is outside the stretch, and the count says so too.
  std::vector<float> rr(40, 500.0f);
  LoadSeries(rr);
  RecordDuration = 19.5;
  SamplingInterval = 0.5;
  WindowStart = 1.0;
  WindowEnd = 5.0;
  StretchLastSample = 9;  // end bound (9 + 1) * 0.5 = 5.0 s
  SelectStretch();
  EXPECT_EQ(StretchFirstIndex, 2);
  EXPECT_EQ(StretchLastIndex, 9);
  // The count is last minus first plus one: 9 - 2 + 1 = 8 here, and 39 - 2 + 1 = 38 below.
  EXPECT_EQ(StretchBeatCount, 8);
  // An end bound past the last beat runs the stretch to the last beat.
  StretchLastSample = 99;
  SelectStretch();
  EXPECT_EQ(StretchLastIndex, 39);
  EXPECT_EQ(StretchBeatCount, 38);
}

TEST(Statistics, OtherEditionsLeavePoincareArraysAlone) {
  std::vector<float> rr(400, 800.0f);
  for (size_t i = 0; i < rr.size(); ++i) rr[i] += (i % 5) * 12.0f;
  LoadSeries(rr);
  LongTermEdition = false;
  RecordDuration = WindowEnd = BeatTimes[LastBeatIndex];
  SegmentLength = 60;
  SegmentStepPercent = 50;
  MaxSegments = 100;
  SegmentCount = CountSegments(SegmentLength);
  // In the short-term edition, the SD1/SD2 segment array and segment summary entry 9 keep their
  // preset values, summary entries 0 to 6 read 0, and the standard deviation array is still
  // filled.
  SegmentStats[SegSD1SD2][0][0] = 42;
  SegmentStatsSummary[9] = 7;
  CalcAllStatistics();
  ASSERT_TRUE(SegmentsAvailable);
  EXPECT_EQ(SegmentStats[SegSD1SD2][0][0], 42);
  EXPECT_EQ(SegmentStatsSummary[9], 7);
  for (int q = 0; q < 7; ++q) EXPECT_EQ(SegmentStatsSummary[q], 0);
  EXPECT_GT(SegmentStats[SegSD][0][0], 0);
}

TEST(Statistics, SummaryStatsSlotsFollowTheirOrder) {
  // Slot indexing and named members share storage: s[15] reads pNN50, s[22] reads LnHRV, and
  // s[SlotMedian] is the very object s.Median.
  TSummaryStats s;
  s.SampleCount = {1, 1};
  s.pNN50 = {15, 15};
  s.LnHRV = {22, 22};
  EXPECT_EQ(s[SlotSampleCount][0], 1);
  EXPECT_EQ(s[15][0], 15);
  EXPECT_EQ(s[22][1], 22);
  EXPECT_EQ(&s[SlotMedian], &s.Median);
}

namespace {

// Beat times (samples) of an MIT annotation file.
std::vector<int64_t> ReadBeatAnnotations(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // Each little-endian 16-bit word holds a code in its top 6 bits and a value in its low 10 bits.
  auto word = [&](size_t k) { return int(bytes[2 * k]) | (int(bytes[2 * k + 1]) << 8); };
  const std::set<int> beatCodes = {1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                   11, 13, 16, 25, 30, 34, 35, 38, 41};
  std::vector<int64_t> beats;
  int64_t time = 0;
  // A zero word ends the scan. Code 59 adds a 32-bit increment taken from the next two words, high
  // word first. Code 63 skips (value + 1) / 2 words, its value bytes rounded up to whole words.
  // Any other code below 59 adds its value to the time and records a beat if it is in beatCodes.
  // Codes 60 to 62 are passed over.
  for (size_t k = 0; k < bytes.size() / 2;) {
    const int w = word(k++), code = w >> 10, value = w & 0x3FF;
    if (code == 0 && value == 0) break;
    if (code == 59) {
      // Stops when the increment's two words would run past the end of the data.
      if (k + 1 >= bytes.size() / 2) break;
      time += (int64_t(word(k)) << 16) | word(k + 1);
      k += 2;
    } else if (code == 63) {
      k += (value + 1) / 2;
    } else if (code < 59) {
      time += value;
      if (beatCodes.count(code)) beats.push_back(time);
    }
  }
  return beats;
}

}  // namespace

// A day-long recording: every segment's beats as the literal scan from the
// first beat of the recording finds them.
TEST(Statistics, LongRecordSegmentsMatchAFullScan) {
  const std::string path = std::string(SHARED_DATA_DIR) + "/ltdb/14046.atr";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "not found: " << path;
  const std::vector<int64_t> beats = ReadBeatAnnotations(path);
  ASSERT_GT(beats.size(), 50000u);
  std::vector<float> rr;
  // RR in milliseconds from sample counts at 128 samples per second, rounded to hundredths: 100
  // samples give 781.25 ms.
  for (size_t i = 1; i < beats.size(); ++i)
    rr.push_back(
        static_cast<float>(std::round((beats[i] - beats[i - 1]) * 1000.0 / 128 * 100) / 100));
  LoadSeries(rr);
  LongTermEdition = true;
  RecordDuration = WindowEnd = BeatTimes[LastBeatIndex];
  WindowStart = 3600;
  SegmentLength = 300;
  SegmentStepPercent = 50;
  MaxSegments = 10000;
  SegmentCount = CountSegments(SegmentLength);
  ASSERT_GT(SegmentCount, 100);
  CalcAllStatistics();
  ASSERT_TRUE(SegmentsAvailable);
  EXPECT_TRUE(AllFinite());

  // 300 s segments at a 50 % step give a 150 s step, so a window from 3600 s puts the first
  // segment at start index 24.
  const double step = 150;
  const int64_t s0 = 24;  // 24 * 150 s = 3600 s
  for (int j = 0; j < SegmentCount; ++j) {
    const double start = (s0 + j) * step, end = start + SegmentLength;
    int64_t count = 0;
    double sum = 0;
    // Beat 0 never counts, and a beat counts once its time is past the segment start. The scan
    // stops after counting the first beat at or past the end, so that beat belongs to the segment.
    for (int i = 0; i <= LastBeatIndex; ++i) {
      if (i > 0 && BeatTimes[i] > start) {
        ++count;
        sum += RRIntervals[i];
      }
      if (BeatTimes[i] >= end) break;
    }
    ASSERT_EQ(SegmentStats[SegBeatCount][0][j], count) << "segment " << j;
    EXPECT_NEAR(SegmentStats[SegMean][0][j], sum / count, 1e-9 * sum / count) << "segment " << j;
  }
  std::cout << "[ stats    ] ltdb 14046: " << LastBeatIndex + 1 << " beats, " << SegmentCount
            << " segments checked\n";
}

namespace {

// Every result of the engine as raw bytes, to compare runs bit for bit.
std::string ResultBytes() {
  // Copies each result object byte for byte, so signed zeros and NaN bit patterns must match too.
  // It then appends the status, the line text and the availability flag.
  std::string bytes;
  auto add = [&](const auto& object) {
    bytes.append(reinterpret_cast<const char*>(&object), sizeof object);
  };
  add(SummaryStats);
  add(SummaryStatsDefined);
  add(SegmentStats);
  add(SegmentStatsDefined);
  add(SegCentroid);
  add(SegCentroidDefined);
  add(SegmentStatsSummary);
  add(SegmentStatsSummaryDefined);
  bytes += StatisticsStatus + "|" + FileLinesText + "|" + std::to_string(SegmentsAvailable);
  return bytes;
}

// Results that a run does not write keep this pattern, the same before every run.
void FillResultsWithPattern() {
  // After the reset, every segment array and centroid holds -1234.5 and the median holds -1. An
  // entry that one run writes and another skips then shows up as a byte difference.
  ResetStatisticsResults();
  for (auto& array : SegmentStats)
    for (auto& half : array) half.fill(-1234.5);
  SegCentroid.fill(-1234.5);
  SummaryStats.Median = {-1, -1};
}

}  // namespace

// The engine splits long stretches into jobs on several threads; the results
// must not depend on how many: odd series included (beat times that go back,
// RR of 0, pauses longer than a segment), whole records and zooms.
TEST(Statistics, AnyNumberOfPartsGivesTheSameBits) {
  std::mt19937 random(99);
  std::normal_distribution<double> noise(850, 70);
  std::vector<float> varied(60000);
  // RR drawn around 850 ms with a standard deviation of 70, rounded to hundredths, with every
  // 1009th value a 4000 ms pause.
  for (auto& rr : varied) rr = static_cast<float>(std::round(noise(random) * 100) / 100);
  for (size_t i = 0; i < varied.size(); i += 1009) varied[i] = 4000;  // pauses
  std::vector<float> backwards = varied;
  // Beat times go back by more than the distance between two ranges of
  // segments, so that their bounds must be found by scanning.
  backwards[20000] = -2.5e6f;
  backwards[40000] = -400;
  std::vector<float> zeros = varied;
  for (size_t i = 5; i < zeros.size(); i += 3001) zeros[i] = 0;
  zeros[30000] = 400000;  // a gap longer than several segments
  struct Case {
    const char* name;
    const std::vector<float>& rr;
    int segLen, stepPercent;
    double zoomFrom, zoomTo;  // fractions of the record
    bool longTerm;
  } cases[] = {
      {"varied whole", varied, 300, 50, 0, 1, true},
      {"varied zoom, short steps", varied, 120, 10, 0.1, 0.8, true},
      {"varied short-term edition", varied, 60, 100, 0, 1, false},
      {"beat times going back", backwards, 180, 50, 0, 1, true},
      {"beat times going back, zoom", backwards, 30, 25, 0.2, 0.9, true},
      {"zeros and a gap", zeros, 300, 50, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadSeries(c.rr);
    RecordDuration = BeatTimes[LastBeatIndex];
    SamplingInterval = 0.5;
    WindowStart = c.zoomFrom * RecordDuration;
    WindowEnd = c.zoomTo * RecordDuration;
    // This puts the end bound, (StretchLastSample + 1) × 0.5 s, at WindowEnd rounded down to a
    // half second.
    StretchLastSample = static_cast<int32_t>(WindowEnd / SamplingInterval) - 1;
    LongTermEdition = c.longTerm;
    SegmentLength = c.segLen;
    SegmentStepPercent = c.stepPercent;
    MaxSegments = 10000;
    SegmentCount = CountSegments(SegmentLength);
    ASSERT_GT(SegmentCount, 20);
    FillResultsWithPattern();
    // The one-part run is the reference; runs in 2, 3 and 8 parts must reproduce its bytes after
    // the same refill.
    CalcAllStatistics(1);
    ASSERT_TRUE(SegmentsAvailable);
    const std::string one = ResultBytes();
    for (int parts : {2, 3, 8}) {
      FillResultsWithPattern();
      CalcAllStatistics(parts);
      EXPECT_TRUE(ResultBytes() == one) << parts << " parts";
    }
  }
}

// The median counts values in buckets and orders only the middle bucket; it
// must give the value that ordering all of them gives, with the same bits.
TEST(Statistics, MedianEqualsThatOfOrderingACopy) {
  auto ordered = [](std::vector<float> values) {
    // Copies the values to positions 1 to n and partly orders them so that position (n + 1) / 2
    // holds that rank. This is the middle of an odd count and the lower middle of an even one, so
    // 900 and 800 give 800.
    std::vector<float> copy(values.size() + 1);
    std::copy(values.begin(), values.end(), copy.begin() + 1);
    auto middle = copy.begin() + static_cast<std::ptrdiff_t>((values.size() + 1) / 2);
    std::nth_element(copy.begin() + 1, middle, copy.end());
    return *middle;
  };
  std::mt19937 random(5);
  std::uniform_real_distribution<float> wide(-1e30f, 1e30f);
  // spread covers values up to ±1e30, steps has 13 distinct values 0.25 apart, twoValues
  // alternates 3e7 and 300, and tinyAndHuge mixes values near 1e-30 with values up to 1e30.
  std::vector<float> spread(20001), steps(30000), twoValues(10000, 300), tinyAndHuge;
  for (auto& v : spread) v = wide(random);
  for (size_t i = 0; i < steps.size(); ++i) steps[i] = 700.0f + static_cast<float>(i % 13) * 0.25f;
  for (size_t i = 0; i < twoValues.size(); i += 2) twoValues[i] = 3e7f;
  for (int i = 0; i < 5001; ++i) tinyAndHuge.push_back(i % 2 ? 1e-30f * i : 1e30f / (i + 1));
  std::vector<float> zeros(9999, 0.0f);  // both signs of 0 in the middle
  for (size_t i = 0; i < zeros.size(); i += 2) zeros[i] = -0.0f;
  for (size_t i = 0; i < zeros.size(); i += 7) zeros[i] = 650;
  std::vector<float> withNaN(5000, 800);
  for (size_t i = 0; i < withNaN.size(); ++i) withNaN[i] += static_cast<float>(i % 41);
  withNaN[100] = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::pair<const char*, std::vector<float>>> cases = {
      {"one value", {812.5f}},
      {"two values", {900, 800}},
      {"odd count", {5, 1, 4, 2, 3}},
      {"spread over the floats", spread},
      {"few distinct values", steps},
      {"two values far apart", twoValues},
      {"tiny and huge", tinyAndHuge},
      {"signed zeros", zeros},
      {"a NaN", withNaN},
  };
  for (const auto& [name, values] : cases) {
    SCOPED_TRACE(name);
    LoadSeries(values);
    RecordDuration = WindowEnd = BeatTimes[LastBeatIndex];
    // CalcMedian is called on its own, so the stretch it works on is set here by hand to cover
    // every beat.
    StretchFirstIndex = 0;
    StretchLastIndex = LastBeatIndex;
    StretchBeatCount = LastBeatIndex + 1;
    CalcMedian();
    // A value that is not a number is kept as 0 (undefined).
    const double expected = std::isfinite(ordered(values)) ? ordered(values) : 0.0;
    EXPECT_EQ(std::bit_cast<uint64_t>(SummaryStats.Median[0]), std::bit_cast<uint64_t>(expected))
        << SummaryStats.Median[0] << " vs " << expected;
  }
}

// One RR value near the largest a file may hold makes a stretch of about
// 10^35 s: counting its segments must end at once, with the largest count,
// and the segment statistics are refused instead of computed.
TEST(Statistics, AbsurdlyLongStretchIsCountedAtOnce) {
  std::vector<float> rr(50, 800.0f);
  rr[20] = 3.0e38f;
  LoadSeries(rr);
  RecordDuration = WindowEnd = BeatTimes[LastBeatIndex];
  // 3e38 ms is about 3e35 s, yet the record length is still a finite number.
  ASSERT_TRUE(std::isfinite(RecordDuration));
  SegmentLength = 300;
  SegmentStepPercent = 50;
  MaxSegments = 10000;
  ShowSegments = true;
  SegmentCount = CountSegments(SegmentLength);
  // The count stops at the largest int32_t, which is far over MaxSegments and so clears
  // ShowSegments.
  EXPECT_EQ(SegmentCount, std::numeric_limits<int32_t>::max());
  EXPECT_FALSE(ShowSegments);
  CalcAllStatistics();
  EXPECT_FALSE(SegmentsAvailable);
  EXPECT_NE(StatisticsStatus.find("10000"), std::string::npos);
}

// The count found by jumping is the count found by stepping through every
// segment, for stretches where the two could differ by rounding.
TEST(Statistics, SegmentCountMatchesSteppingThroughSegments) {
  // 100000 beats of 864 to about 870 ms make roughly a day.
  std::vector<float> rr(100000, 864.0f);
  for (size_t i = 0; i < rr.size(); ++i) rr[i] += static_cast<float>(i % 17) * 0.37f;
  LoadSeries(rr);
  RecordDuration = BeatTimes[LastBeatIndex];
  std::mt19937 random(3);
  std::uniform_real_distribution<double> fraction(0, 1);
  const int lengths[] = {1, 2, 3, 7, 30, 60, 180, 300, 301, 3600};
  const int steps[] = {1, 10, 25, 33, 50, 51, 99, 100};
  for (int k = 0; k < 300; ++k) {
    const int segLen = lengths[k % 10], stepPercent = steps[k % 8];
    // Every third window starts at 0 and every fifth ends at the record's end; the others fall at
    // random within the record.
    WindowStart = k % 3 == 0 ? 0 : fraction(random) * RecordDuration / 2;
    WindowEnd = k % 5 == 0 ? RecordDuration : WindowStart + fraction(random) * RecordDuration / 2;
    SegmentStepPercent = stepPercent;
    MaxSegments = 1000000;
    const int32_t count = CountSegments(segLen);
    // The step is taken from SegmentStepPercent after CountSegments, which may have raised it.
    const double step = segLen * double(SegmentStepPercent) / 100.0;
    const int64_t s = FirstSegmentIndex(step);
    int64_t stepped = 0;
    // Stepping counts segments from FirstSegmentIndex while each one ends by WindowEnd, and only
    // for windows at least two lengths long; CountSegments must give the same number.
    if (2.0 * segLen <= WindowEnd - WindowStart)
      while ((s + stepped) * step + segLen <= WindowEnd) ++stepped;
    ASSERT_EQ(count, stepped) << "length " << segLen << " step " << stepPercent << " window "
                              << WindowStart << " .. " << WindowEnd;
  }
}
