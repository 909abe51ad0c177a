// The trend series, depth labels, segment bars and the series export of the
// time-frequency window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "NumberLocales.h"
#include "analysis/core/StatTypes.h"
#include "analysis/core/Variable.h"
#include "analysis/timefreq/TFSeries.h"
#include "analysis/timefreq/TimeFreqFixture.h"

using namespace belvaro;

namespace {

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(FIXTURE_DIR) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Three segments of 60 s from the record start; segment 1 has no HF power,
// segment 2 a zero mean RR and SD1 0.
void HandResults() {
  belvaro::testing::LoadSeries(std::vector<double>(1000, 800), 0.5);
  TimeAxisHMS = false;
  RecordStartTime = 0;
  SegmentLength = 60;
  SegmentStepPercent = 100;
  TimeFrequencyFirstSegment = 0;
  auto& r = TimeFrequencyResults;
  r = {};
  r.SegmentsDone = 3;
  for (std::size_t s = 0; s < 3; ++s) {
    r.BandPower[2][s] = 400;
    r.BandPower[3][s] = s == 1 ? 0 : 100;
    r.TotalPower[s] = 500;
    r.NuDefined[s] = true;
    r.PeakDefined[2][s] = true;
    r.PeakFrequency[2][s] = 0.1;
    SegmentStats[SegMean][0][s] = s == 2 ? 0 : 800;
    SegmentStatsDefined[SegMean][0][s] = true;
    SegmentStats[SegSD1SD2][0][s] = s == 2 ? 0 : 20;
    SegmentStats[SegSD1SD2][1][s] = 40;
    SegmentStatsDefined[SegSD1SD2][0][s] = SegmentStatsDefined[SegSD1SD2][1][s] = true;
  }
  r.TotalPower[2] = 0;
}

}  // namespace

TEST(TrendSeries, GapsForZeroDivisorsAndTimesAtSegmentCentres) {
  HandResults();
  const TTrendSeries t = Data2Series(false);
  ASSERT_EQ(t.LFHF.Count(), 3u);
  EXPECT_DOUBLE_EQ(t.LFHF.X[0], 30);  // the first segment's centre, L / 2
  EXPECT_DOUBLE_EQ(t.LFHF.X[2], 150);
  EXPECT_DOUBLE_EQ(t.LFHF.Y[0], 4);
  EXPECT_DOUBLE_EQ(t.LFn.Y[0], 0.8);
  EXPECT_DOUBLE_EQ(t.HFn.Y[0], 0.2);
  // No HF: the three ratios have a gap, CCV does not.
  for (const TTFSeries* s : {&t.LFHF, &t.LFn, &t.HFn}) EXPECT_TRUE(std::isnan(s->Y[1])) << s->Name;
  EXPECT_DOUBLE_EQ(t.CCVLF.Y[1], 2.5);  // sqrt(400) x 100 / 800
  EXPECT_DOUBLE_EQ(t.CCVHF.Y[1], 0);
  // Mean RR 0: no CCV; total 0: no percentages; SD1 0: no ratio or CVI.
  EXPECT_TRUE(std::isnan(t.CCVLF.Y[2]));
  EXPECT_TRUE(std::isnan(t.Percent[2].Y[2]));
  EXPECT_DOUBLE_EQ(t.Percent[2].Y[0], 80);
  EXPECT_TRUE(std::isnan(t.CVI.Y[2]));
  EXPECT_TRUE(std::isnan(t.CSI.Y[2]));
  EXPECT_DOUBLE_EQ(t.SD1SD2.Y[2], 0);
  EXPECT_NEAR(t.CVI.Y[0], std::log10(16 * 20 * 40), 1e-12);
  EXPECT_DOUBLE_EQ(t.CSI.Y[0], 2);
  // Bands without a peak: gaps.
  EXPECT_DOUBLE_EQ(t.Peak[2].Y[0], 0.1);
  EXPECT_TRUE(std::isnan(t.Peak[3].Y[0]));
  // n.u. of a segment without a total: a gap.
  TimeFrequencyResults.NuDefined[2] = false;
  EXPECT_TRUE(std::isnan(Data2Series(true).Power[2].Y[2]));
}

TEST(TrendSeries, DepthLabelsAndSegmentBars) {
  belvaro::testing::LoadSeries(std::vector<double>(14400, 800), 0.5);  // 2 h
  RecordStartTime = 0;
  SegmentLength = 60;
  SegmentStepPercent = 100;
  const auto labels = DepthLabels(120);
  ASSERT_EQ(labels.size(), 6u);
  const char* texts[] = {"0:20:0", "0:40:0", "1:0:0", "1:20:0", "1:40:0", "2:0:0"};
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(labels[j].Text, texts[j]);
    EXPECT_DOUBLE_EQ(labels[j].Seconds, 1200.0 * (j + 1));
  }
  // A span under three minutes: step 0, the automatic ticks instead.
  EXPECT_TRUE(DepthLabels(2).empty());
  // Counted from the clock time of the record start (10:30:00).
  RecordStartTime = 10.5 / 24;
  EXPECT_EQ(DepthLabels(120)[0].Text, "10:50:0");
  // Bars from the first grid point after the stretch start to the record end.
  SegmentStepPercent = 50;  // 30-s steps
  WindowStart = 90;
  WindowEnd = 1000;
  const auto bars = SegmentBars();
  ASSERT_FALSE(bars.empty());
  EXPECT_DOUBLE_EQ(bars.front(), 120);
  EXPECT_DOUBLE_EQ(bars.back(), 7200);
}

TEST(SeriesExport, FileNameOnlyChangesTheExtension) {
  EXPECT_EQ(SeriesFileName("/data/v1.2/run", false), "/data/v1.2/run.txt");
  EXPECT_EQ(SeriesFileName("/data/v1.2/run.dat", false), "/data/v1.2/run.txt");
  EXPECT_EQ(SeriesFileName("run.1", true), "run.xls");
  EXPECT_EQ(SeriesFileName("/r/out.xls", true), "/r/out.xls");
}

TEST(SeriesExport, TextAndXlsOfTwoSegmentsOfFourBins) {
  // Two 3-D series (plain and smoothed spectra) and a shorter line series.
  TTFSeries plain{"Series2", true, {}, {}, {}}, smooth{"Series6", true, {}, {}, {}};
  for (int seg = 0; seg < 2; ++seg)
    for (int bin = 0; bin < 4; ++bin) {
      plain.X.push_back(bin * 0.25);
      plain.Y.push_back(seg * 10 + bin + 0.5);
      plain.Z.push_back(150 + seg * 300);
    }
  TTFSeries line{"Total", false, {30, 90}, {1, 2}, {}};
  const std::string text = SeriesText({&plain, &smooth, &line});
  EXPECT_EQ(text.substr(0, text.find("\r\n", text.find("\r\n") + 2) + 2),
            "0\t0.5\t150\t\t\t\t30\t1\r\n0.25\t1.5\t150\t\t\t\t90\t2\r\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);  // 8 lines and the closing one
  EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
  // An empty first series: no X columns for any series.
  TTFSeries gaps{"LF/HF", false, {30, 90}, {NAN, NAN}, {}};
  EXPECT_EQ(SeriesText({&gaps, &line}), "\t1\r\n\t2\r\n\r\n");

  std::string xls, message;
  ASSERT_TRUE(SeriesXls({&plain, &line}, xls, message));
  EXPECT_EQ(xls.substr(0, 12), std::string("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00", 12));
  // Dimensions: 8 rows, 5 columns.
  EXPECT_EQ(static_cast<unsigned char>(xls[12 + 6]), 8);
  EXPECT_EQ(static_cast<unsigned char>(xls[12 + 10]), 5);
  // 8 x 3 number cells of the spectra, 2 x 2 of the line and 6 x 2 blanks.
  EXPECT_EQ(xls.size(), 12u + 14 + 28u * 19 + 12u * 11 + 4);
  EXPECT_EQ(xls.substr(xls.size() - 4), std::string("\x0A\x00\x00\x00", 4));
  double first;
  std::memcpy(&first, xls.data() + 12 + 14 + 11, 8);
  EXPECT_EQ(first, 0);
  std::memcpy(&first, xls.data() + 12 + 14 + 19 + 11, 8);
  EXPECT_EQ(first, 0.5);

  TTFSeries big{"Series2", true, {}, {}, {}};
  big.X.assign(65536, 0.5);
  big.Y.assign(65536, 1);
  big.Z.assign(65536, 1);
  EXPECT_FALSE(SeriesXls({&big}, xls, message));
  EXPECT_NE(message.find("text file"), std::string::npos);
  big.X.pop_back();
  big.Y.pop_back();
  big.Z.pop_back();
  EXPECT_TRUE(SeriesXls({&big}, xls, message));
}

// The export of a 2-segment x 4-bin chart against the committed files; the
// XLS file was read back by an independent reader (make_series_xls_check.py,
// python3-xlrd), whose cells are the text export's.
TEST(SeriesExport, GoldenFilesReadBackByAnIndependentReader) {
  TTFSeries plain{"Series3", true, {}, {}, {}}, smooth{"Series23", true, {}, {}, {}};
  for (int seg = 0; seg < 2; ++seg)
    for (int bin = 0; bin < 4; ++bin) {
      plain.X.push_back(bin * 0.125);
      plain.Y.push_back(seg * 0.004 + bin * 0.001 + 0.0005);
      plain.Z.push_back(150 + seg * 300);
    }
  TTFSeries marker{"Series25", true, {0.04, 0.04}, {10, 0}, {0, 0}};
  const std::vector<const TTFSeries*> chart{&plain, &smooth, &marker};
  std::string xls, message;
  ASSERT_TRUE(SeriesXls(chart, xls, message));
  const std::string text = SeriesText(chart);
  if (const char* dir = std::getenv("BELVARO_WRITE_GOLDEN")) {
    std::ofstream(std::string(dir) + "/series_2x4.txt", std::ios::binary) << text;
    std::ofstream(std::string(dir) + "/series_2x4.xls", std::ios::binary) << xls;
  }
  EXPECT_EQ(text, ReadFixture("series_2x4.txt"));
  EXPECT_EQ(xls, ReadFixture("series_2x4.xls"));
  // What the independent reader found in the XLS file, written as text.
  EXPECT_EQ(ReadFixture("series_2x4_xlrd.txt") + "\r\n", text);

  // The decimal point is the one asked for, whatever the process locale.
  std::string withCommas = text;
  std::replace(withCommas.begin(), withCommas.end(), '.', ',');
  for (const char* locale : test_support::kNumberLocales) {
    ENTER_NUMBER_LOCALE(locale);
    EXPECT_EQ(SeriesText(chart), text);
    EXPECT_EQ(SeriesText(chart, ','), withCommas);
  }
}
