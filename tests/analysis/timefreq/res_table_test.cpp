// The results table: information block, columns, cells, delimited text and
// the four file kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/timefreq/FFTResTable.h"
#include "analysis/timefreq/SeqFFT.h"
#include "analysis/timefreq/TimeFreqFixture.h"

using namespace belvaro;
using belvaro::testing::LoadSeries;

namespace {

// Turns 1-based column numbers into the 0-based flags that the table builder takes, so every
// number must lie in 1..ResColumnCount.
std::array<bool, ResColumnCount> Columns(std::initializer_list<int> ks) {
  std::array<bool, ResColumnCount> a{};
  for (int k : ks) a[static_cast<std::size_t>(k - 1)] = true;
  return a;
}

// The default spectrum settings on the segment settings in force.
TSeqFFTSettings InForce() {
  TSeqFFTSettings s;
  ReadSegmentSettings(s);
  return s;
}

// A run as the windows make it: computed, then kept in the program's state.
bool RunAndKeep() {
  // Keeping the run fills TimeFrequencyResults and the segment statistics that ResInfoGrid,
  // BuildResTable and ResCell read afterwards.
  const TSeqFFTRun run = RunSequentialFFT(InForce());
  KeepSequentialFFTRun(run);
  return run.Valid;
}

// Two or more segments of a known series with statistics and spectra.
void Computed(double seconds = 1200, int32_t length = 300) {
  // There is one value per 0.5 s, so the default 1200 s gives 2400 values.
  std::vector<double> rr(static_cast<std::size_t>(seconds / 0.5));
  for (std::size_t i = 0; i < rr.size(); ++i)
    rr[i] = 800 + 30 * std::sin(0.2 * i) + 10 * std::sin(0.05 * i);
  LoadSeries(rr, 0.5);
  SegmentLength = length;
  FFTPoints = 512;
  // ASSERT_TRUE returns only from this void helper, so the calling test goes on after a failed run
  // unless it checks for the failure itself.
  ASSERT_TRUE(RunAndKeep());
}

}  // namespace

TEST(ResInfo, DurationTexts) {
  ResetVariables();
  struct Case {
    bool hms;
    double seconds;
    const char* text;
  } cases[] = {{false, 3725, "   3725.0 s"},
               {true, 3725, "   1:02:05 (h:m:s)"},
               {true, 49 * 3600.0, "   49:00:00 (h:m:s)"},
               {true, 86401, "   24:00:01 (h:m:s)"},
               {true, 59, "   0:00:59 (h:m:s)"}};
  // Plain seconds keep one decimal. In h:m:s form the hours are not padded and do not wrap at a
  // day, so 86401 s reads 24:00:01 and 49 hours read 49:00:00.
  for (const Case& c : cases) {
    TimeAxisHMS = c.hms;
    EXPECT_EQ(ResDurationText(c.seconds), c.text);
  }
}

TEST(ResInfo, GridTexts) {
  Computed();
  FileDateText = "01.02.2003";
  FileTimeText = "10:11:12";
  StretchEndTime = WindowEnd;
  SummaryStats[SlotSDANN] = {12.345678, 1.5};
  SummaryStatsDefined[SlotSDANN] = {true, true};
  SegmentStatsSummary[6] = std::log(16.0 * 20 * 50);  // the engine keeps ln
  SegmentStatsSummaryDefined[6] = true;
  SegmentStatsSummaryDefined[0] = false;
  BandEnabled[4] = false;
  TResInfoInput in;
  in.SpectrumKind = 3;
  in.WindowKind = 7;
  in.FFTPoints = 512;
  in.SegmentsDone = TimeFrequencyResults.SegmentsDone;
  in.ViewMode = 1;
  // With 1200 s cut into 300 s segments, four segments are done. In view 1, SDANN's first value
  // shows to four decimals in ms, and the ln kept in summary slot 6 shows as log10(16000) to four
  // places.
  TResInfoGrid g = ResInfoGrid(in);
  EXPECT_EQ(g[0][0] + g[0][1], "     Created:           01.02.2003  10:11:12");
  EXPECT_EQ(g[0][3], "   12.3457 ms");
  EXPECT_EQ(g[0][5], "   512");
  EXPECT_EQ(g[1][5], "   Power");
  EXPECT_EQ(g[2][5], "   Blackman Exact");
  EXPECT_EQ(g[2][1], "   0.0 to 1200.0 s");
  EXPECT_EQ(g[3][1], "   1200.0 s");
  EXPECT_EQ(g[3][3], "   ---");
  EXPECT_EQ(g[4][1], "   4");
  EXPECT_EQ(g[5][1], "   300 s");
  EXPECT_EQ(g[6][1], "   None");
  EXPECT_EQ(g[7][1], "   None");
  EXPECT_EQ(g[7][3], "   " + FloatStr(std::log10(16000.0), 0, 4));
  EXPECT_EQ(g[3][5], "   0 Hz to 0.003 Hz");
  EXPECT_EQ(g[5][5], "   0.04 Hz to 0.15 Hz");
  EXPECT_EQ(g[7][5], "   VHF Band Disabled");
  EXPECT_EQ(ResBandCaption(2), "LF (0.04 Hz to 0.15 Hz)");
  EXPECT_EQ(ResBandCaption(4), "VHF Band Disabled");

  SegmentStepPercent = 50;
  in.Smoothing = true;
  in.ViewMode = 2;  // "%0.4f" in both views
  // View 2 takes SDANN's second value, 1.5, still to four decimals but in bpm.
  g = ResInfoGrid(in);
  EXPECT_EQ(g[6][1], "   50 %");
  EXPECT_EQ(g[7][1], "   Yes (Index = 12)");
  EXPECT_EQ(g[0][3], "   1.5000 bpm");
}

TEST(ResTable, TitlesUnitsAndTimes) {
  Computed();
  // With no boxes set, only the Time column is built: a title row, a unit row and one row for each
  // of the four segments. The first segment is timed at 150 s, the middle of 0 to 300 s.
  TResTable t = BuildResTable({}, 1);  // all boxes clear
  ASSERT_EQ(t.ColumnCount(), 1);
  ASSERT_EQ(t.RowCount(), 6);
  EXPECT_EQ(t.Cells[0][0], "Time");
  EXPECT_EQ(t.Cells[1][0], "(s)");
  EXPECT_EQ(t.Cells[2][0], "  150");

  // In view 2 the heart-rate columns carry bpm, while captions asked for in view 1 give ms, as
  // Mean dRRI shows. Ratio columns have a single space as their unit.
  t = BuildResTable(Columns({1, 2, 8, 9, 16, 19, 38, 41}), 2);
  const std::vector<std::string> titles = {"Time",     "Mean HR",   "Mean dHR", "pNN50", "SD1",
                                           "ULF Fmax", "ULF Power", "LF/HF",    "CCVLF"};
  const std::vector<std::string> units = {"(s)",  "(bpm)", "(bpm)", "(%)", "(ms)",
                                          "(Hz)", "(%)",   " ",     "(%)"};
  EXPECT_EQ(t.Cells[0], titles);
  EXPECT_EQ(t.Cells[1], units);
  EXPECT_EQ(ResBoxCaption(1, 2), "Mean HR (bpm)");
  EXPECT_EQ(ResBoxCaption(3, 1), "95% Conf. I. (ms)");
  EXPECT_EQ(ResBoxCaption(2, 1), "Mean dRRI (ms)");
  EXPECT_EQ(ResBoxCaption(8, 2), "pNN50 (%)");
  EXPECT_EQ(ResBoxCaption(36, 1), "Total Power (ms*ms)");
  EXPECT_EQ(ResColumnUnit(40, 1), " ");
  EXPECT_EQ(ResColumnUnit(33, 1), "(ms*ms)");
  EXPECT_EQ(ResBoxCaption(27, 1), "LF Power (%)");
  EXPECT_EQ(ResBoxCaption(16, 1), "ULF max. Freq (Hz)");
  EXPECT_EQ(ResColumnTitle(37, 1), "Tot. Power");
}

TEST(ResTable, StretchOffTheGridAndClockTimes) {
  LoadSeries(std::vector<double>(4000, 800), 0.5);
  WindowStart = 95;
  SegmentLength = 60;
  SegmentStepPercent = 50;
  FFTPoints = 64;
  ASSERT_TRUE(RunAndKeep());
  // Segment times are counted from zero, not from WindowStart. With 60 s segments moved 30 s each,
  // the first segment after 95 s is number 4, spanning 120 to 180 s, and its middle is 150.
  EXPECT_EQ(TimeFrequencyFirstSegment, 4);
  TResTable t = BuildResTable({}, 1);
  EXPECT_EQ(t.Cells[2][0], "  150");

  TimeAxisHMS = true;
  // The record starts at 23:59, given as a fraction of a day. The middle of the first 240 s
  // segment is 120 s in, so it falls two minutes later and shows as 0:01:00 after midnight.
  RecordStartTime = (23 * 3600 + 59 * 60) / 86400.0;
  WindowStart = 0;
  SegmentLength = 240;
  SegmentStepPercent = 100;
  ASSERT_TRUE(RunAndKeep());
  t = BuildResTable({}, 1);
  EXPECT_EQ(t.Cells[1][0], "(h:m:s)");
  EXPECT_EQ(t.Cells[2][0], "0:01:00");
}

TEST(ResTable, DisabledBandsAndUndefinedCells) {
  Computed();
  BandEnabled[0] = false;
  for (int k = 1; k <= ResColumnCount; ++k)
    Slot(ResColumns[static_cast<std::size_t>(k - 1)].Slot) = 1;
  // Every box is ticked, but reading them back drops the four ULF columns because band 0 is
  // disabled. Writing stores that choice, so a ULF box slot then reads 0.
  auto selected = ReadResColumnSlots();
  EXPECT_FALSE(selected[15]);  // ULF boxes
  EXPECT_TRUE(selected[19]);
  WriteResColumnSlots(selected);
  EXPECT_EQ(Slot(Common::TimeFrequency::ResultsBoxT9), 0);
  EXPECT_EQ(Slot(Common::TimeFrequency::ResultsBoxT13), 1);
  TResTable t = BuildResTable(selected, 1);
  EXPECT_EQ(t.ColumnCount(), 1 + ResColumnCount - 4);

  // HF 0: the three ratios; total 0: the percentages; no n.u.; no peak.
  auto& r = TimeFrequencyResults;
  // The second index is the segment, so only segment 1 loses its HF power, total, n.u. and peak,
  // and segment 0 still gets a numeric LF/HF.
  r.BandPower[3][1] = 0;
  r.TotalPower[1] = 0;
  r.NuDefined[1] = false;
  r.PeakDefined[2][1] = false;
  for (int k : {38, 39, 40, 27, 26, 37, 24}) EXPECT_EQ(ResCell(k, 1, 1), "---") << k;
  EXPECT_NE(ResCell(38, 0, 1), "---");
  // With SD1/SD2 undefined for segment 1, columns 9, 13, 14 and 15 all show ---.
  SegmentStatsDefined[SegSD1SD2][0][1] = false;
  for (int k : {9, 13, 14, 15}) EXPECT_EQ(ResCell(k, 1, 1), "---") << k;
}

TEST(ResTable, CellValues) {
  Computed();
  const auto p = std::size_t{0};
  const double lf = TimeFrequencyResults.BandPower[2][p], hf = TimeFrequencyResults.BandPower[3][p];
  EXPECT_EQ(ResCell(38, 0, 1), FloatStr(lf / hf, 0, 3));
  EXPECT_EQ(ResCell(39, 0, 1), FloatStr(lf / (lf + hf), 0, 3));
  EXPECT_EQ(ResCell(27, 0, 1), FloatStr(100 * lf / TimeFrequencyResults.TotalPower[p], 0, 2));
  // CCV divides by the RR mean in both views.
  SegmentStats[SegMean][0][p] = 800;
  SegmentStats[SegMean][1][p] = 75;
  SegmentStatsDefined[SegMean][0][p] = SegmentStatsDefined[SegMean][1][p] = true;
  // Even in view 2, where the mean reads 75 bpm, CCVLF is sqrt(LF) * 100 / 800, divided by the RR
  // mean.
  EXPECT_EQ(ResCell(41, 0, 2), FloatStr(std::sqrt(lf) * 100 / 800, 0, 3));
  EXPECT_EQ(ResCell(1, 0, 2), "75.000");
  SegmentStats[SegSD1SD2][0][p] = 20;
  SegmentStats[SegSD1SD2][1][p] = 50;
  SegmentStatsDefined[SegSD1SD2][0][p] = SegmentStatsDefined[SegSD1SD2][1][p] = true;
  // With SD1 at 20 and SD2 at 50, column 15 shows log10(16 * 20 * 50) = log10(16000), and column
  // 14 shows 50 / 20 = 2.500.
  EXPECT_EQ(ResCell(15, 0, 1), FloatStr(std::log10(16000.0), 0, 3));
  EXPECT_EQ(ResCell(14, 0, 1), "2.500");
}

TEST(ResFile, DelimitedTextAndNames) {
  const std::vector<std::vector<std::string>> rows = {
      {"Time", "LF/HF"}, {"(s)", " "}, {"  150", "---"}};
  // Every cell, the last one included, is followed by the delimiter, and each row ends in CRLF. A
  // start row of 2 leaves out the title and unit rows.
  EXPECT_EQ(DelimitedText(rows, 0, '\t'), "Time\tLF/HF\t\r\n(s)\t \t\r\n  150\t---\t\r\n");
  EXPECT_EQ(DelimitedText(rows, 2, ','), "  150,---,\r\n");
  // Only the extension after the file name's last dot is replaced, whatever its case, and dots in
  // directory names stay. Kind 3 gives .csv, while kinds 1 and 2 give .txt.
  EXPECT_EQ(ResFileName("/data/v1.2/run", 1), "/data/v1.2/run.txt");
  EXPECT_EQ(ResFileName("/data/v1.2/run.TXT", 3), "/data/v1.2/run.csv");
  EXPECT_EQ(ResFileName("/data/run.old.csv", 2), "/data/run.old.txt");
  EXPECT_EQ(ResColumnWarning(14), "Number of Column is 14 !\r\nYou can print only 13 Column!");
}

// Golden files of the four kinds on a fixed table.
TEST(ResFile, FourKinds) {
  Computed();
  FileDateText = "01.02.2003";
  FileTimeText = "10:11:12";
  StretchEndTime = WindowEnd;
  SummaryStats = {};
  SummaryStatsDefined = {};
  SegmentStatsSummary = {};
  SegmentStatsSummaryDefined = {};
  TResInfoInput in;
  in.FFTPoints = 512;
  in.SegmentsDone = TimeFrequencyResults.SegmentsDone;
  const TResInfoGrid info = ResInfoGrid(in);
  TResTable table;
  // The table cells are fixed by hand, so only the information grid comes from the computed run.
  table.Columns = {0, 38};
  table.Cells = {{"Time", "LF/HF"}, {"(s)", " "}, {"  150", "1.234"}, {"  450", "---"}};
  for (int kind = 1; kind <= 4; ++kind) {
    for (bool labels : {true, false}) {
      const std::string text = ResFileText(kind, info, table, labels);
      const std::string name = std::string(FIXTURE_DIR) + "/res_kind" + std::to_string(kind) +
                               (labels ? "_labels" : "") + ".txt";
      // Binary mode keeps the CRLF line ends, so the golden text is compared byte for byte.
      std::ifstream f(name, std::ios::binary);
      ASSERT_TRUE(f) << name;
      std::stringstream golden;
      golden << f.rdbuf();
      EXPECT_EQ(text, golden.str()) << name;
    }
  }
  // Kind 2: lines 1, 9, 17 and the empty line 25.
  std::istringstream lines(ResFileText(2, info, table, true));
  std::vector<std::string> l;
  // getline splits at LF only, so each kept line still ends in the CR that the comparisons below
  // expect.
  for (std::string line; std::getline(lines, line);) l.push_back(line);
  ASSERT_GE(l.size(), 27u);
  EXPECT_EQ(l[0].rfind("     Created:           ", 0), 0u);
  EXPECT_EQ(l[8].rfind("     SDANN:          ", 0), 0u);
  EXPECT_EQ(l[16], "     FFT Data Points:   512\r");
  EXPECT_EQ(l[24], "\r");
  EXPECT_EQ(l[25], "Time\tLF/HF\t\r");
}
