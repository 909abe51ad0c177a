#include <gtest/gtest.h>

#include <fstream>

#include "NumberLocales.h"
#include "PeakMemory.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/TempFiles.h"
#include "analysis/core/Variable.h"
#include "analysis/interchange/ResultsExport.h"
#include "platform/Prompt.h"

namespace belvaro {
namespace {

namespace fs = std::filesystem;
using platform::PromptAnswer;

// A results store as the analysis windows leave it, with values that tell the
// columns apart.
void FillStore() {
  ResetVariables();
  CurrentFileName = "/data/rec01.RRI";
  DataFileTitle = "rec01.RRI";
  HeaderDateText = "1/1/00";
  WindowStart = 0;
  WindowEnd = 600;
  Decimals1 = 1;
  Decimals2 = 2;
  SegmentLength = 300;
  ViewMode = 1;
  SegmentsAvailable = true;
  BandEnabled = {true, true, true, true, true};
  for (int slot = 0; slot < SummarySlotCount; ++slot)
    SummaryStats[slot] = {100.0 + slot + 0.25, 50.0 + slot + 0.5};
  SummaryStats[SlotSampleCount] = {742, 742};
  SummaryStats[SlotMean] = {800, 75};
  for (int k = 0; k < 7; ++k) HistogramResults[static_cast<size_t>(k)] = {10.0 + k, 20.0 + k};
  PoincareResults.SD1 = 30;
  PoincareResults.SD2 = 60;
  PoincareResults.SD1nu = 0.3;
  PoincareResults.SD2nu = 0.6;
  PoincareResults.dRRt = 90;
  PoincareResults.dRRr = 180;
  PoincareResults.dRRtnu = 0.9;
  PoincareResults.dRRrnu = 1.8;
  PoincareResults.Centroid = 812.5;
  PoincareResults.RSquared[PoincareRow][PoincareColumn] = 0.75;
  PoincareResults.SEE[PoincareRow][PoincareColumn] = 12.5;
  CZFResults = {100, 200, 300};
  for (int b = 0; b < BandCount; ++b) {
    FFTResults.BandPower[b] = 1000.0 * (b + 1);
    FFTResults.CoreBandPower[b] = 50.0 * (b + 1);
    FFTResults.BandPowerNU[b] = 10.0 * (b + 1);
    FFTResults.PeakFrequency[b] = 0.01 * (b + 1);
    ARResults.BandPower[b] = 400.0 * (b + 1);
    ARResults.BandPowerNU[b] = 4.0 * (b + 1);
    ARResults.PeakFrequency[b] = 0.02 * (b + 1);
    LombResults.BandPower[b] = 100.0 * (b + 1);
    LombResults.BandPowerNU[b] = 1.0 * (b + 1);
    LombResults.PeakFrequency[b] = 0.03 * (b + 1);
  }
  FFTResults.TotalPower = 15000;
  FFTResults.TotalPowerNU = 150;
  ARResults.TotalPower = 6000;
  ARResults.TotalPowerNU = 60;
  LombResults.TotalPower = 1500;
  LombResults.TotalPowerNU = 15;
  for (int k : {1, 4, 5, 6, 7, 8, 9}) AnalysisDone[static_cast<size_t>(k)] = true;
  for (auto& g : ExportItems) g.fill(false);
}

void Select(int group, std::initializer_list<int> items) {
  for (int item : items)
    ExportItems[static_cast<size_t>(group)]
               [static_cast<size_t>(group == GroupInfo ? item : item - 1)] = true;
}

void SelectAll() {
  for (int g = 0; g < ExportGroups; ++g)
    for (int k = 0; k < ExportGroupDecoded[static_cast<size_t>(g)]; ++k)
      ExportItems[static_cast<size_t>(g)][static_cast<size_t>(k)] = true;
}

class ExportTest : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    FillStore();
    ExportFileName = PathOf("study.csv");
  }
  bool Export(std::initializer_list<PromptAnswer> answers = {PromptAnswer::Yes}) {
    for (auto a : answers) prompt.Answer(a);
    return ExportResultsToExcel(format);
  }
  TExportFormat format{'.', ",", "12/12/2026"};
  platform::ScriptedPrompt prompt;
  platform::ScopedPrompt scoped{prompt};
};

TEST_F(ExportTest, NewFileWithLabels) {
  Select(GroupInfo, {0});
  Select(GroupStat, {1, 14});
  ASSERT_TRUE(Export());
  EXPECT_EQ(Read(ExportFileName), "Samples,SDNN,\r\n742,108.25,");
  EXPECT_EQ(prompt.Messages()[0].text,
            "Do you want to save the results to a NEW file:\r\n\r\n" + ExportFileName);
}

TEST_F(ExportTest, NewFileWithoutLabelsThenTwoAppends) {
  Select(GroupStat, {1});
  ASSERT_TRUE(Export());
  EXPECT_EQ(Read(ExportFileName), "\r\n742,");
  Select(GroupInfo, {0});  // labels are written only into a new file
  ASSERT_TRUE(Export());
  ASSERT_TRUE(Export());
  EXPECT_EQ(Read(ExportFileName), "\r\n742,\r\n742,\r\n742,");
  EXPECT_EQ(prompt.LastText(),
            "Do you want to APPEND the results to a file:\r\n\r\n" + ExportFileName);
}

TEST_F(ExportTest, NoAnswerLeavesTheFileUntouched) {
  Select(GroupStat, {1});
  std::ofstream(ExportFileName, std::ios::binary) << "old";
  EXPECT_FALSE(Export({PromptAnswer::No}));
  EXPECT_EQ(Read(ExportFileName), "old");
}

TEST_F(ExportTest, HeartRateViewKeepsSamplesAndCoefficientsOnRR) {
  ViewMode = 2;
  Select(GroupStat, {1, 2});
  Select(GroupHist, {6});
  Select(GroupFft, {26});
  ASSERT_TRUE(Export());
  // Samples from RR, maximum and mode from HR, CCVLF from the RR mean.
  EXPECT_EQ(Read(ExportFileName), "\r\n742,51.5,20.00,6.8465,");
}

TEST_F(ExportTest, DisabledBandLeavesItsColumnsOut) {
  BandEnabled[4] = false;
  Select(GroupInfo, {0});
  Select(GroupLo, {16, 17, 20, 21});
  Select(GroupAr, {17});
  Select(GroupFft, {17, 21});
  ASSERT_TRUE(Export());
  EXPECT_EQ(Read(ExportFileName), "lo HF %,lo Total,fft Total,\r\n26.67,1500.000,15000.000,");
}

TEST_F(ExportTest, CzfWithoutFftAndPoincareWidths) {
  AnalysisDone[Analysis::FFT] = false;
  Select(GroupInfo, {0});
  Select(GroupScat, {1, 7});
  Select(GroupCzf, {1, 12});
  ASSERT_TRUE(Export());  // the FFT items are not selected: no question
  EXPECT_EQ(prompt.Messages().size(), 1u);
  EXPECT_EQ(
      Read(ExportFileName),
      "SD1,CVI,czf VLF,czf VLF(FFT)/VLF(CZF),\r\n     30.00,      4.46,    100.00,no FFT an.,");
}

// The three quotients read as the CZF window shows them under the same
// captions: the FFT power over the CZF power, four decimals.
TEST_F(ExportTest, CzfQuotientsAreFftOverCzfAsTheWindowShowsThem) {
  Select(GroupInfo, {0});
  Select(GroupCzf, {12, 13, 14});
  CZFResults = {40000, 200, 300};  // VLF far above the FFT's: a small quotient
  ASSERT_TRUE(Export());
  EXPECT_EQ(Read(ExportFileName),
            "czf VLF(FFT)/VLF(CZF),czf LF(FFT)/LF(CZF),czf HF(FFT)/HF(CZF),\r\n"
            "    0.0025,    0.7500,    0.6667,");
}

TEST_F(ExportTest, NotPerformedNamesInOrder) {
  AnalysisDone[Analysis::Histogram] = AnalysisDone[Analysis::CZF] = AnalysisDone[Analysis::Lomb] =
      false;
  Select(GroupHist, {1});
  Select(GroupCzf, {1});
  Select(GroupLo, {1});
  EXPECT_EQ(NotPerformedAnalyses(), "Histogram, CZF and Lomb");
  ASSERT_TRUE(Export({PromptAnswer::Yes, PromptAnswer::Yes}));
  EXPECT_EQ(prompt.Messages()[0].text,
            "Histogram, CZF and Lomb Analysis not performed.\r\n\r\nDo you wish to save incomplete "
            "results?");
  EXPECT_EQ(Read(ExportFileName), "\r\n , , ,");
}

TEST_F(ExportTest, SegmentsInvalidWriteZeros) {
  SegmentsAvailable = false;
  Select(GroupStat, {20, 21, 22});
  ASSERT_TRUE(Export());
  EXPECT_EQ(Read(ExportFileName), "\r\n300,0,0.00,");
}

TEST_F(ExportTest, TextCellsCannotBecomeFormulasOrSplitTheRow) {
  DataFileTitle = "=HYPERLINK(x;y),z.RRI";
  HeaderDateText = "1,1;00";
  Select(GroupInfo, {1, 4, 5});
  ASSERT_TRUE(Export());
  EXPECT_EQ(Read(ExportFileName), "\r\n'=HYPERLINK(xy)z.RRI,1100,12/12/2026,");
  EXPECT_EQ(ExportTextCell("-1"), "'-1");
  EXPECT_EQ(ExportTextCell("a\r\nb"), "ab");
}

TEST_F(ExportTest, DecimalCommaLocale) {
  format = {',', ";", "12.12.2026"};
  Select(GroupStat, {1, 14});
  ASSERT_TRUE(Export());
  EXPECT_EQ(Read(ExportFileName), "\r\n742;108,25;");
}

TEST_F(ExportTest, NonFiniteValuesAreBlank) {
  FFTResults.BandPower[3] = 0;  // no HF power: no ratio
  SummaryStats[SlotSDNN][0] = std::numeric_limits<double>::infinity();
  Select(GroupStat, {14});
  Select(GroupFft, {23});
  ASSERT_TRUE(Export());
  EXPECT_EQ(Read(ExportFileName), "\r\n , ,");
}

TEST_F(ExportTest, FolderRules) {
  Select(GroupStat, {1});
  ExportFileName = PathOf("new/study.csv");
  ASSERT_TRUE(Export());  // one missing level is created
  ExportFileName = PathOf("a/b/study.csv");
  EXPECT_FALSE(Export({}));
  EXPECT_EQ(prompt.LastText(), "Cannot create " + PathOf("a/b"));
  ExportFileName = "study.csv";
  EXPECT_FALSE(Export({}));
  EXPECT_EQ(prompt.LastText(), "Cannot create ");
}

TEST_F(ExportTest, UnreadableFileIsReportedNotReplaced) {
  Select(GroupStat, {1});
  fs::create_directories(ExportFileName);
  EXPECT_FALSE(Export({}));
  EXPECT_NE(prompt.LastText().find("cannot be read"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(ExportFileName));
}

// A results file reached through a symbolic link (a study folder shared from
// elsewhere) receives the rows; the link stays a link.
TEST_F(ExportTest, AppendsThroughASymbolicLink) {
  Select(GroupStat, {1});
  fs::create_directory(PathOf("shared"));
  const std::string real = PathOf("shared/study.csv");
  std::ofstream(real, std::ios::binary) << "Samples,";
  fs::create_symlink(real, ExportFileName);
  ASSERT_TRUE(Export({PromptAnswer::Yes, PromptAnswer::Yes}));
  ASSERT_TRUE(Export({PromptAnswer::Yes, PromptAnswer::Yes}));
  EXPECT_TRUE(fs::is_symlink(ExportFileName));
  EXPECT_EQ(Read(real), "Samples,\r\n742,\r\n742,");
  EXPECT_EQ(prompt.LastText(),
            "Do you want to APPEND the results to a file:\r\n\r\n" + ExportFileName);
}

// A read-only results file is not replaced: the message names it and the
// rows it holds stay.
TEST_F(ExportTest, ReadOnlyFileIsRefusedByName) {
  Select(GroupStat, {1});
  std::ofstream(ExportFileName, std::ios::binary) << "Samples,\r\n700,";
  fs::permissions(ExportFileName,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(Export({PromptAnswer::Yes, PromptAnswer::Yes}));
  EXPECT_EQ(prompt.LastText(), "Cannot write file " + ExportFileName + ": it is read-only");
  EXPECT_EQ(Read(ExportFileName), "Samples,\r\n700,");
}

// The rows of a long study are appended without holding them: a results file
// of 128 MB (a hole that takes no disk space, then its last row) gains the new
// row within 100 MB more memory, and every byte before it stays.
TEST_F(ExportTest, AppendToALargeFileStreamsTheOldRows) {
  Select(GroupStat, {1});
  constexpr std::uintmax_t kOldSize = std::uintmax_t{128} << 20;
  const std::string lastRow = "\r\n700,";
  std::ofstream(ExportFileName, std::ios::binary).flush();
  fs::resize_file(ExportFileName, kOldSize - lastRow.size());
  std::ofstream(ExportFileName, std::ios::binary | std::ios::app) << lastRow;
  bool exported = false;
  const auto cost = test_support::MeasureWork([&] {
    exported = Export({PromptAnswer::Yes, PromptAnswer::Yes});
  });
  ASSERT_TRUE(exported) << prompt.LastText();
  EXPECT_EQ(fs::file_size(ExportFileName), kOldSize + 6);
  std::ifstream in(ExportFileName, std::ios::binary);
  std::string head(4096, '\x7f'), tail(lastRow.size() + 6, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  in.seekg(static_cast<std::streamoff>(kOldSize - lastRow.size()));
  in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  EXPECT_EQ(head, std::string(4096, '\0'));
  EXPECT_EQ(tail, lastRow + "\r\n742,");
  if (cost.peakGrowthMb >= 0) {
    EXPECT_LE(cost.peakGrowthMb, 100);
  }
  std::printf("append to 128 MB: %.3f s, peak +%.1f MB\n", cost.seconds, cost.peakGrowthMb);
}

TEST_F(ExportTest, NothingWithoutAFile) {
  Select(GroupStat, {1});
  CurrentFileName.clear();
  EXPECT_FALSE(Export({}));
  EXPECT_TRUE(prompt.Messages().empty());
}

// Every column at once against the row computed independently by
// make_export_fixture.py, which also reads the file back with Python's csv
// module and finds one cell per label. The row's form is the one asked for,
// whatever locale the process runs in.
TEST_F(ExportTest, AllColumnsMatchTheCheckedFixture) {
  SelectAll();
  for (const char* locale : test_support::kNumberLocales) {
    ENTER_NUMBER_LOCALE(locale);
    fs::remove(ExportFileName);
    ASSERT_TRUE(Export());
    EXPECT_EQ(Read(ExportFileName), Read(std::string(FIXTURE_DIR) + "/export_all_columns.csv"));
  }
  EXPECT_EQ(ExportColumns().size(), 5u + 24 + 6 + 16 + 14 + 3 * 27);
}

}  // namespace
}  // namespace belvaro
