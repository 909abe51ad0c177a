// The CSV and one-channel binary readers: the handler's checks, the
// preview and the conversion without rescaling.
#include <gtest/gtest.h>

#include <cmath>

#include "prep/core/TestFolder.h"
#include "prep/readers/BinFormat.h"
#include "prep/readers/CsvFormat.h"
#include "prep/readers/ReaderTestFiles.h"

namespace {

namespace fs = std::filesystem;
using prep::test::Converted;
using prep::test::WriteFile;
using prep::test::WriteWords;

// Repeats the line n times, each with CRLF.
std::string CsvLines(int n, const std::string& line) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line + "\r\n";
  return s;
}

TEST(CsvReader, SeparatorAndFirstFieldChecks) {
  struct Case {
    std::string firstLine;
    bool ok;
    int channels;
  };
  // Comma or semicolon both separate fields, and with semicolons a comma is a decimal comma
  // ("1;2,5;3" has three fields). One field, 17 fields, or a first field of "x" or "1.5" is
  // refused. A space after "-7" is accepted.
  const Case cases[] = {
      {"1,2,3", true, 3},   {"12;34", true, 2},
      {"1;2,5;3", true, 3}, {"100", false, 0},
      {"x,1,2", false, 0},  {"1.5,2", false, 0},
      {"-7 ,8", true, 2},   {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", false, 0},
  };
  prep::test::TestFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstLine);
    const fs::path file = dir / "rec.csv";
    WriteFile(file, CsvLines(4000, c.firstLine));
    prep::TCsvReader r;
    // The rate is set because Check refuses a reader without one.
    r.rateHz = 360;
    EXPECT_EQ(r.Check(file).ok, c.ok);
    if (!c.ok) continue;
    std::string error;
    ASSERT_TRUE(r.Open(file, error)) << error;
    EXPECT_EQ(r.ChannelCount(), c.channels);
  }
  // A missing rate is refused.
  WriteFile(dir / "rec.csv", CsvLines(4000, "1,2"));
  prep::TCsvReader noRate;
  const auto check = noRate.Check(dir / "rec.csv");
  EXPECT_FALSE(check.ok);
  EXPECT_FALSE(check.detail.empty());
}

TEST(CsvReader, ConversionAndShortFiles) {
  prep::test::TestFolder dir;
  const fs::path file = dir / "rec.csv";
  std::string text;
  // Channel 2 is always 100 and channel 3 is -i.
  for (int i = 0; i < 5000; ++i) text += std::to_string(i) + ";100;" + std::to_string(-i) + "\n";
  text += "\n";  // a last empty line is no instant
  WriteFile(file, text);
  prep::TCsvReader r;
  r.rateHz = 360;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  EXPECT_EQ(r.Channel(2).sampleCount, 5000);
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error));
  ASSERT_EQ(preview.size(), 3u);
  EXPECT_EQ(preview[2].size(), 4000u);
  // The preview stops at 4000 lines, so the last value in channel 3 is -3999.
  EXPECT_EQ(preview[2][3999], -3999);
  // Gain 2, zero line 10 %: 100 becomes 610.
  prep::TViewSettings view;
  view.gain = 2;
  view.zeroAdjust = 10;
  auto w = Converted(r, 2, view, dir / "Temp1.tmp", 360);
  ASSERT_EQ(w.size(), 5000u);
  EXPECT_EQ(w[0], 610);
  // Decimal commas or points are read alike.
  WriteFile(file, CsvLines(4000, "1;2,5") + CsvLines(1, "1;2.5"));
  ASSERT_TRUE(r.Open(file, error));
  view = {};
  view.gain = 2;
  w = Converted(r, 2, view, dir / "Temp1.tmp", 360);
  EXPECT_EQ(w.front(), 5);
  EXPECT_EQ(w.back(), 5);
  // Under 4000 lines: too short for the window.
  WriteFile(file, CsvLines(3999, "1,2"));
  ASSERT_TRUE(r.Open(file, error));
  EXPECT_FALSE(r.LongEnough());
  // A line without the chosen field is named.
  WriteFile(file, CsvLines(4000, "1,2") + "3\n");
  ASSERT_TRUE(r.Open(file, error));
  const auto res = prep::ConvertChannel(r, 2, view, dir / "Temp1.tmp", {});
  EXPECT_FALSE(res.ok);
  EXPECT_NE(res.message.find("Line 4001"), std::string::npos) << res.message;
  EXPECT_FALSE(fs::exists(dir / "Temp1.tmp"));
}

TEST(BinReader, OffsetGainAndZeroLine) {
  prep::test::TestFolder dir;
  const fs::path file = dir / "rec.bfd";
  std::vector<std::int16_t> words(5000);
  for (int i = 0; i < 5000; ++i) words[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i);
  words[1000] = 100;
  WriteWords(file, words);
  prep::TBinReader r;
  EXPECT_TRUE(r.Check(file).ok);
  // Setting the offset after Check skips the first 1000 words, leaving 4000 samples. The first of
  // them is word 1000, set to 100, and the last is 4999.
  r.offsetSamples = 1000;
  r.rateHz = 500;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  EXPECT_EQ(r.Channel(1).sampleCount, 4000);
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error));
  ASSERT_EQ(preview[0].size(), 4000u);
  EXPECT_EQ(preview[0][0], 100);
  EXPECT_EQ(preview[0][3999], 4999);
  prep::TViewSettings view;
  view.gain = 2;
  view.zeroAdjust = 10;
  const auto w = Converted(r, 1, view, dir / "Temp1.tmp", 500);
  ASSERT_EQ(w.size(), 4000u);
  EXPECT_EQ(w[0], 610);
  // Large values are clipped and counted.
  view.gain = 100;
  const auto res = prep::ConvertChannel(r, 1, view, dir / "Temp1.tmp", {});
  EXPECT_TRUE(res.ok);
  EXPECT_GT(res.clipped, 0);
}

TEST(BinReader, ShortFilesAndOffsetsEndInAMessage) {
  prep::test::TestFolder dir;
  const fs::path file = dir / "rec.bfd";
  WriteWords(file, std::vector<std::int16_t>(3999));
  prep::TBinReader r;
  EXPECT_FALSE(r.Check(file).ok);
  WriteWords(file, std::vector<std::int16_t>(5000));
  r.rateHz = 500;
  std::string error;
  // An offset of 1001 leaves 3999 samples, 5000 and 100000 leave none, and -1 is refused. Each
  // message names the 4000 needed.
  for (std::int64_t offset : {1001, 5000, 100000, -1}) {
    r.offsetSamples = offset;
    EXPECT_FALSE(r.Open(file, error)) << offset;
    EXPECT_NE(error.find("4000"), std::string::npos);
  }
  // An odd last byte is no sample.
  WriteFile(file, std::string(8001, '\0'));
  r.offsetSamples = 0;
  ASSERT_TRUE(r.Open(file, error));
  EXPECT_EQ(r.Channel(1).sampleCount, 4000);
}

}  // namespace
