// Least-squares trend lines against scipy.stats.linregress, the segment rows
// and the trend text file.
#include "analysis/statistics/Trend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "analysis/core/RRSeries.h"
#include "analysis/core/Variable.h"

namespace belvaro {
namespace {

using testing::LoadSeries;
using testing::ReadSeries;

// Directory of the reference files, taken from the FIXTURE_DIR macro.
const std::string Fixture = FIXTURE_DIR;

void LoadReferenceSeries() {
  LoadSeries(ReadSeries(Fixture + "/trend_series.txt"));
  RecordDuration = BeatTimes[static_cast<size_t>(LastBeatIndex)];
  SamplingInterval = 0.5;
  SegmentLength = 60;
  Decimals2 = 2;
}

// Compares A, B, R² and SEE with a tolerance scaled by max(1, |ref|). For A = 800 at 1e-9, the
// allowed error is 8e-7.
void ExpectFit(const TTrendFit& fit, const std::vector<double>& ref, const std::string& what) {
  ASSERT_TRUE(fit.Defined) << what;
  const double got[4] = {fit.A, fit.B, fit.R2, fit.SEE};
  // SEE comes from the sums (Syy - A*Sy - B*Sxy), which cancel to about 1e-7
  // of Syy; the coefficients are far more exact.
  const double tolerance[4] = {1e-9, 1e-9, 1e-9, 1e-6};
  for (size_t k = 0; k < 4; ++k)
    EXPECT_NEAR(got[k], ref[k], tolerance[k] * std::max(1.0, std::fabs(ref[k])))
        << what << " value " << k;
}

// Reference lines carry view, window start, window end, a row name and values, grouped by their
// first three fields into four cases. An end above 1000 marks the whole record: WindowEnd becomes
// the record duration and zoom is off. StretchLastSample is the end over 0.5 s minus one, so 300 s
// gives 599.
TEST(Trend, MatchesLinregressForWholeStretchAndSegments) {
  std::ifstream in(Fixture + "/trend_expected.txt");
  ASSERT_TRUE(in) << "reference missing";
  struct Case {
    int view;
    double ws, we;
  };
  std::map<std::tuple<int, double, double>, std::map<std::string, std::vector<double>>> expected;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    int view;
    double ws, we;
    std::string name;
    ss >> view >> ws >> we >> name;
    std::vector<double> v;
    double x;
    while (ss >> x) v.push_back(x);
    expected[{view, ws, we}][name] = v;
  }
  ASSERT_EQ(expected.size(), 4u);
  for (const auto& [key, rows] : expected) {
    LoadReferenceSeries();
    ViewMode = static_cast<uint8_t>(std::get<0>(key));
    WindowStart = std::get<1>(key);
    const bool whole = std::get<2>(key) > 1000;
    WindowEnd = whole ? RecordDuration : std::get<2>(key);
    StretchLastSample = static_cast<int32_t>(WindowEnd / SamplingInterval) - 1;
    ZoomActive = !whole;
    CalcTrend();
    const std::string what =
        "view " + std::to_string(ViewMode) + " from " + std::to_string(WindowStart) + ": ";
    // Index 1 is the whole record, 2 the stretch and 3 + j segment j. The size check then rules
    // out extra rows.
    ExpectFit(TrendResults[1], rows.at("whole"), what + "whole");
    ExpectFit(TrendResults[2], rows.at("stretch"), what + "stretch");
    size_t segments = 0;
    for (const auto& [name, ref] : rows)
      if (name.rfind("seg", 0) == 0) {
        // Names "seg" followed by the segment index j.
        const int j = std::stoi(name.substr(3));
        ExpectFit(TrendResults.at(static_cast<size_t>(j) + 3), ref, what + name);
        ++segments;
      }
    EXPECT_EQ(TrendResults.size(), segments + 3) << what;
  }
}

// Two points, or points all at one time, give an undefined fit. Flat data gives a defined fit with
// A = 800, B = 0 and SEE = 0.
TEST(Trend, DegenerateDataSetsAreBlank) {
  TTrendSums two;
  two.Add(1, 800);
  two.Add(2, 810);
  EXPECT_FALSE(FitLine(two).Defined);
  TTrendSums sameTime;
  for (int k = 0; k < 5; ++k) sameTime.Add(3.0, 800 + k);
  EXPECT_FALSE(FitLine(sameTime).Defined);
  TTrendSums flat;
  for (int k = 0; k < 5; ++k) flat.Add(k, 800);
  const TTrendFit f = FitLine(flat);
  ASSERT_TRUE(f.Defined);
  EXPECT_DOUBLE_EQ(f.A, 800);
  EXPECT_DOUBLE_EQ(f.B, 0);
  EXPECT_DOUBLE_EQ(f.SEE, 0);

  Decimals2 = 2;
  // A blank fit prints the row number, from and to times, then 56 spaces, one fourteen-character
  // blank for each of the four values.
  EXPECT_EQ(TrendRowText(4, 0, 30, TTrendFit{}, 14),
            "  4       0.0      30.0" + std::string(56, ' '));
}

TEST(Trend, SegmentRowsFollowTheStretchEnd) {
  // 89.5 s with 30 s segments: Round(59.5) = 60, three rows 0-30, 30-60, 60-90.
  LoadSeries(std::vector<float>(180, 500.0f));  // a beat every 0.5 s up to 89.5 s
  RecordDuration = BeatTimes[static_cast<size_t>(LastBeatIndex)];
  ASSERT_FLOAT_EQ(RecordDuration, 89.5);
  SegmentLength = 30;
  WindowStart = 0;
  WindowEnd = 89.5;
  // The last row index is zero-based, so 2 means three rows.
  EXPECT_EQ(TrendLastSegmentRow(), 2);
  // The last segment stops at the last beat: beats after 60 s up to 89.5 s.
  const auto [first, last] = TrendSegmentBeats(60, 90);
  EXPECT_FLOAT_EQ(BeatTimes[static_cast<size_t>(first)], 60.5f);
  EXPECT_EQ(last, LastBeatIndex);
  // A middle segment takes the first beat at or after its end.
  const auto [f1, l1] = TrendSegmentBeats(30, 60);
  EXPECT_FLOAT_EQ(BeatTimes[static_cast<size_t>(f1)], 30.5f);
  EXPECT_FLOAT_EQ(BeatTimes[static_cast<size_t>(l1)], 60.0f);
  // A segment past the last beat holds none.
  const auto [f2, l2] = TrendSegmentBeats(90, 120);
  // A last index below the first marks an empty segment.
  EXPECT_LT(l2, f2);
}

TEST(Trend, EveryRowIsFittedForTheCurrentStretch) {
  // A stretch starting after the first segment still fits every row shown,
  // and a second file leaves nothing of the first.
  LoadReferenceSeries();
  ViewMode = 1;
  WindowStart = 0;
  WindowEnd = RecordDuration;
  CalcTrend();
  const size_t longRows = TrendResults.size();
  LoadSeries(std::vector<float>(400, 750.0f));
  RecordDuration = BeatTimes[static_cast<size_t>(LastBeatIndex)];
  SegmentLength = 60;
  WindowStart = 130;
  WindowEnd = 250;
  StretchLastSample = 499;
  SamplingInterval = 0.5;
  CalcTrend();
  EXPECT_LT(TrendResults.size(), longRows);
  ASSERT_EQ(TrendResults.size(), 3u + 4u);  // rows 0..3: Round(190) div 60 = 3
  for (size_t d = 3; d < TrendResults.size(); ++d) {
    ASSERT_TRUE(TrendResults[d].Defined) << d;
    EXPECT_NEAR(TrendResults[d].A, 750, 1e-6) << d;
    EXPECT_NEAR(TrendResults[d].B, 0, 1e-9) << d;
  }
}

TEST(Trend, TextFileLines) {
  LoadSeries(std::vector<float>(240, 1000.0f));
  RecordDuration = BeatTimes[static_cast<size_t>(LastBeatIndex)];  // 239 s
  SegmentLength = 60;
  Decimals2 = 3;
  ViewMode = 1;
  WindowStart = 0;
  WindowEnd = RecordDuration;
  DataFileTitle = "flat.RRI";
  CalcTrend();
  auto lines = TrendTextLines();
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[0], "TREND ANALYSIS");
  EXPECT_EQ(lines[1], "of flat.RRI from 0.0 s to 239.0 s");
  EXPECT_EQ(lines[4], "  Curvefit Equation : Linear  Y = A + B*X");
  EXPECT_EQ(lines[7], "     from       to       Coef. A       Coef. B         R*R         SEE");
  EXPECT_EQ(lines[9],
            "       0.0     239.0      1000.000         0.000         0.000         0.000");
  EXPECT_EQ(lines[10], "  ");
  // Round(179) div 60 = 2: rows 1 to 3.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[13].substr(0, 23), "  3     120.0     180.0");

  TimeAxisHMS = true;
  ZoomActive = true;
  ActualTimeFormat = false;
  RecordStartTime = (9 * 3600 + 5 * 60) / 86400.0;
  WindowStart = 7;
  WindowEnd = 187;
  StretchLastSample = 373;
  SamplingInterval = 0.5;
  CalcTrend();
  lines = TrendTextLines();
  EXPECT_EQ(lines[1], "of flat.RRI from 9:05:07 to 9:08:07 (duration= 0:03:00)");
  EXPECT_EQ(lines[9].substr(0, 20), "   9:05:00   9:08:59");
  EXPECT_EQ(lines[10], "  ");
  EXPECT_EQ(lines[11].substr(0, 20), "   9:05:07   9:08:07");
  TimeAxisHMS = false;
  ZoomActive = false;
  RecordStartTime = 0;
}

}  // namespace
}  // namespace belvaro
