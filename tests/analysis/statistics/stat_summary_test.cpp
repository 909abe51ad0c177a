/*
 * Checks the summary-statistics texts that are built from global analysis state. A series is
 * loaded with AnalyseWhole, statistics are computed with CalcAllStatistics, PrepareStatTexts fills
 * the text globals, and the row titles, grid cells and text-file lines are read back. Settings
 * such as the NN threshold or decimal places must be set before PrepareStatTexts. The CellFormats
 * test writes SummaryStats directly instead of computing it, and it reads SegmentsAvailable
 * changes through StatTextLines without preparing again.
 */
#include <gtest/gtest.h>

#include "analysis/core/Variable.h"
#include "analysis/statistics/StatFixture.h"
#include "analysis/statistics/StatSummary.h"
#include "analysis/statistics/StatText.h"

using namespace belvaro;
using namespace belvaro::testing;

// Items 0 and 1 are fixed thresholds, and item 2 takes the custom value. A custom value of -20
// yields the NN20 titles.
TEST(StatSummary, ThresholdNamesRowsGridAndFile) {
  AnalyseWhole(Mitdb100());
  struct Case {
    int item;
    double custom;
    const char* count;
    const char* percent;
  };
  for (const Case c :
       {Case{0, 100, "NN50 Count:", "pNN50:"}, Case{1, 100, "NN27 Count:", "pNN27:"},
        Case{2, 100, "NN100 Count:", "pNN100:"}, Case{2, -20, "NN20 Count:", "pNN20:"}}) {
    ChooseNNThreshold(c.item, c.custom);
    CalcAllStatistics();
    PrepareStatTexts();
    EXPECT_EQ(StatRowTitles[17], c.count);
    EXPECT_EQ(StatRowTitles[18], c.percent);
    const auto g = StatGridCells();
    EXPECT_EQ(g.AllData[7][3], std::string("     ") + c.count);
    const auto lines = StatTextLines();
    EXPECT_EQ(lines[27].substr(0, 2 + std::string(c.count).size() - 1),
              "  " + std::string(c.count).substr(0, std::string(c.count).size() - 1));
  }
  // Clicking NN50 still stores the edit's value as the custom entry.
  ChooseNNThreshold(0, 42);
  EXPECT_EQ(NNThresholdIndex, 0);
  EXPECT_EQ(NNThresholdTable[2], 42);
  PrepareStatTexts();
  const auto lines = StatTextLines();
  // The count is right-aligned in twelve characters. A count of 1234 gets eight leading spaces.
  EXPECT_EQ(lines[27], "  NN50 Count       = " +
                           std::string(12 - std::to_string(int(SummaryStats.NN50[0])).size(), ' ') +
                           std::to_string(int(SummaryStats.NN50[0])));
  EXPECT_EQ(lines[28].substr(0, 23), "  pNN50            =   ");
}

// With Decimals1 = 0 the Maximum of 1012 prints with no decimals, while variance and coefficient
// of variation use Decimals2 = 3. The all-data grid is 9 rows by 6 columns.
TEST(StatSummary, CellFormats) {
  AnalyseWhole({1012, 800, 900, 850});
  Decimals1 = 0;
  Decimals2 = 3;
  SummaryStats.Maximum = {1012, 75};
  SummaryStats.Variance = {1234.567, 12.5};
  SummaryStats.CoefVariation = {4.5, 4.25};
  SegmentsAvailable = false;
  SegmentLength = 300;
  DataFileTitle = "100.RRI";
  FileDateText = "3.11.2026";
  FileTimeText = "9:41:07";
  PrepareStatTexts();
  const auto g = StatGridCells();
  ASSERT_EQ(g.AllData.size(), 9u);
  ASSERT_EQ(g.AllData[0].size(), 6u);
  EXPECT_EQ(g.AllData[0][0], "     Maximum:");
  EXPECT_EQ(g.AllData[0][1], "   1012  ms");
  EXPECT_EQ(g.AllData[0][2], "   75  bpm");
  EXPECT_EQ(g.AllData[2][4], "   1234.567  ms*ms");
  EXPECT_EQ(g.AllData[2][5], "   12.500  bpm*bpm");
  EXPECT_EQ(g.AllData[1][4], "   4.500  %");
  // Segments unavailable: zero values in their formats.
  ASSERT_EQ(g.SegmentedData.size(), 5u);
  EXPECT_EQ(g.SegmentedData[0][1], "   300  s");
  EXPECT_EQ(g.SegmentedData[1][1], "   0");
  EXPECT_EQ(g.SegmentedData[2][1], "   0.000  ms");
  EXPECT_EQ(g.SegmentedData[4][2], "   0.000  bpm");
  EXPECT_EQ(g.FileInfo[0][1], "   100.RRI");
  // The file date and time are joined by "  -  ". Row 4 shows 4, the number of values loaded.
  EXPECT_EQ(g.FileInfo[3][1], "   3.11.2026  -  9:41:07");
  EXPECT_EQ(g.FileInfo[4][1], "   4");
  const auto lines = StatTextLines();
  EXPECT_EQ(lines.size(), 31u);  // no "Segmented Data" block
  EXPECT_EQ(lines[11], "  Maximum          =         1012 ms          75 bpm");
  EXPECT_EQ(lines[22], "  Variance         =     1234.567 ms*ms   12.500 bpm*bpm");
  EXPECT_EQ(lines[21], "  Coef. of Variance=        4.500 %        4.250 %");

  SegmentsAvailable = true;
  const auto withSegments = StatTextLines();
  ASSERT_EQ(withSegments.size(), 38u);
  EXPECT_EQ(withSegments[31], "Segmented Data");
  EXPECT_EQ(withSegments[33], "  Segment Length   =          300 s");
}

// A start of 0.5 day is 12:00:00, so a 90 s start reads 12:01:30. An end 25 hours later reads
// 13:01:30 on the clock, while the duration stays 25:00:00.
TEST(StatSummary, StretchTexts) {
  AnalyseWhole({800, 800});
  TimeAxisHMS = true;
  RecordStartTime = 0.5;  // noon
  WindowStart = 90;
  WindowEnd = 25 * 3600.0 + 90;
  StretchEndTime = WindowEnd;
  PrepareStatTexts();
  EXPECT_EQ(StatDurationText, "25:00:00");
  EXPECT_EQ(StatFromText, "12:01:30");
  EXPECT_EQ(StatToText, "13:01:30");
  TimeAxisHMS = false;
  RecordStartTime = 0;
  WindowEnd = 300;
  StretchEndTime = 299.96;
  PrepareStatTexts();
  EXPECT_EQ(StatFromText, "90.0 s");
  EXPECT_EQ(StatToText, "300.0 s");
  // Without the clock, the duration is 300 - 90 = 210.0 s.
  EXPECT_EQ(StatDurationText, "210.0 s");
  EXPECT_EQ(StatTextLines()[1], "of " + DataFileTitle + " from 90.0 s to 300.0 s");
}

TEST(StatSummary, DecimalsEntry) {
  // Only whole numbers from 0 to 10 pass: -1 and 11 are out of range, and 2.5 is not whole.
  for (double ok : {0.0, 3.0, 10.0}) EXPECT_EQ(DecimalsEntryError(ok), "") << ok;
  for (double bad : {-1.0, 11.0, 2.5}) EXPECT_EQ(DecimalsEntryError(bad), "Invalid entry!") << bad;
}
