// The text recording reader: separator kinds, cleaning of the lines, the
// handler's checks and the conversion.
#include <gtest/gtest.h>

#include <cmath>

#include "NumberLocales.h"
#include "prep/core/TestFolder.h"
#include "prep/readers/ReaderTestFiles.h"
#include "prep/readers/TextFormat.h"
#include "shared/Numbers.h"

namespace {

namespace fs = std::filesystem;
using prep::TextCheck;
using prep::test::Converted;
using prep::test::WriteFile;

// `lines` data lines, line i made by `make(i)`, after `header`.
std::string TextFile(const std::string& header, int lines, std::string (*make)(int)) {
  std::string s = header;
  for (int i = 0; i < lines; ++i) s += make(i) + "\r\n";
  return s;
}

struct SeparatorCase {
  const char* name;
  std::string (*make)(int);
  int kind, columns;
  double column2Of0;  // the value of column 2 in line 0
};

TEST(TextReader, SeparatorKindsCleaningAndConversion) {
  const SeparatorCase cases[] = {
      {"tab", [](int i) { return std::to_string(i) + "\t-0.5\t3"; }, prep::kTextTab, 3, -0.5},
      {"leading tabs",
       [](int i) { return std::string("\t").append(std::to_string(i)).append("\t-0.5\t"); },
       prep::kTextTab, 2, -0.5},
      {"several blanks", [](int i) { return std::to_string(i) + "   7    8"; }, prep::kTextBlank, 3,
       7},
      {"comma decimals", [](int) { return std::string("0,25 0,30"); }, prep::kTextBlank, 2, 0.30},
      {"decimal points",
       [](int i) { return FloatStr(i / 250.0, 0, 3) + "\t" + FloatStr(0.125 + i % 7 / 8.0, 0, 4); },
       prep::kTextTab, 2, 0.125},
  };
  prep::test::TestFolder dir;
  // A user's decimal-comma locale changes nothing: the same checks pass and
  // the same samples are written.
  std::vector<std::vector<std::int16_t>> firstSamples;
  for (const char* locale : test_support::kNumberLocales) {
    ENTER_NUMBER_LOCALE(locale);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const fs::path file = dir / "rec.txt";
      WriteFile(file, TextFile("% comment\r\n", 10000, c.make));
      int channel = 2;
      prep::TTextLayout layout;
      ASSERT_EQ(prep::CheckTextFile(file, 1, channel, layout), TextCheck::Ok);
      EXPECT_EQ(layout.separatorKind, c.kind);
      EXPECT_EQ(layout.columnCount, c.columns);
      EXPECT_EQ(channel, 2);

      prep::TTextReader r;
      r.headerLines = 1;
      r.rateHz = 250;
      std::string error;
      ASSERT_TRUE(r.Open(file, error)) << error;
      ASSERT_EQ(r.ChannelCount(), c.columns);
      EXPECT_EQ(r.Channel(2).sampleCount, 10000);
      std::vector<std::vector<double>> preview;
      ASSERT_TRUE(r.ReadPreview(preview, error)) << error;
      ASSERT_EQ(preview[1].size(), 4000u);
      EXPECT_DOUBLE_EQ(preview[1][0], c.column2Of0);

      // Gain 100 and zero line 10 %: v × 100 + 409.6, rounded.
      prep::TViewSettings view;
      view.gain = 100;
      view.zeroAdjust = 10;
      const auto w = Converted(r, 2, view, dir / "Temp1.tmp", 250);
      ASSERT_EQ(w.size(), 10000u);
      EXPECT_EQ(w[0], std::lround(c.column2Of0 * 100 + 409.6));
      const auto k = static_cast<std::size_t>(&c - cases);
      if (firstSamples.size() <= k) firstSamples.push_back(w);
      EXPECT_EQ(w, firstSamples[k]);
    }
  }
}

TEST(TextReader, FirstColumnAndInversion) {
  prep::test::TestFolder dir;
  const fs::path file = dir / "rec.txt";
  WriteFile(file, TextFile("", 12000, [](int i) { return std::to_string(i % 1000 - 500); }));
  prep::TTextReader r;
  r.rateHz = 500;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  EXPECT_EQ(r.Layout().separatorKind, prep::kTextNone);
  prep::TViewSettings view;
  view.invert = true;
  const auto w = Converted(r, 1, view, dir / "Temp1.tmp", 500);
  ASSERT_EQ(w.size(), 12000u);
  EXPECT_EQ(w[0], 500);
  EXPECT_EQ(w[999], -499);
}

TEST(TextReader, HandlerChecks) {
  prep::test::TestFolder dir;
  const fs::path file = dir / "rec.txt";
  prep::TTextLayout layout;
  int channel = 5;
  // Channel 5 of three columns is lowered to 3.
  WriteFile(file, TextFile("", 10000, [](int) { return std::string("1\t2\t3"); }));
  EXPECT_EQ(prep::CheckTextFile(file, 0, channel, layout), TextCheck::Ok);
  EXPECT_EQ(channel, 3);
  // Too few lines, too few bytes, a header line taken for data, a header
  // beyond the file.
  WriteFile(file, TextFile("", 9999, [](int) { return std::string("123456789"); }));
  EXPECT_EQ(prep::CheckTextFile(file, 0, channel, layout), TextCheck::TooFewLines);
  WriteFile(file, TextFile("", 100, [](int) { return std::string("1"); }));
  EXPECT_EQ(prep::CheckTextFile(file, 0, channel, layout), TextCheck::TooSmall);
  WriteFile(file, TextFile("time\tecg\r\n", 10000, [](int) { return std::string("1\t2"); }));
  EXPECT_EQ(prep::CheckTextFile(file, 0, channel, layout), TextCheck::NotANumber);
  EXPECT_EQ(prep::CheckTextFile(file, 1, channel, layout), TextCheck::Ok);
  EXPECT_EQ(prep::CheckTextFile(file, 20000, channel, layout), TextCheck::NotANumber);
}

TEST(TextReader, ShortAndDamagedFilesEndInAMessage) {
  prep::test::TestFolder dir;
  const fs::path file = dir / "rec.txt";
  // 10000 lines of which only 3000 hold data: the preview stops at the end
  // and the window reports the file as too short.
  WriteFile(file, TextFile("", 10000, [](int i) { return i < 3000 ? std::string("1\t2") : ""; }));
  prep::TTextReader r;
  r.rateHz = 250;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  EXPECT_FALSE(r.LongEnough());
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error));
  EXPECT_EQ(preview[0].size(), 3000u);
  // More fields than the reader keeps: the rest of the line is ignored.
  std::string wide;
  for (int k = 0; k < 80; ++k) wide += std::to_string(k) + "\t";
  std::string text;
  for (int i = 0; i < 10000; ++i) text += wide + "\n";
  WriteFile(file, text);
  ASSERT_TRUE(r.Open(file, error)) << error;
  EXPECT_EQ(r.ChannelCount(), prep::kTextMaxColumns);
  ASSERT_TRUE(r.ReadPreview(preview, error));
  EXPECT_DOUBLE_EQ(preview[63][0], 63);
  // Missing file.
  EXPECT_FALSE(r.Open(dir / "none.txt", error));
  EXPECT_FALSE(error.empty());
}

TEST(TextReader, CleaningOfALine) {
  EXPECT_EQ(prep::CleanTextDataLine("\tx 12\t-0,5\t y\t"), "12\t-0.5");
  EXPECT_EQ(prep::CleanTextDataLine("  1   2 ;3:"), "1 2 3");
  EXPECT_TRUE(prep::IsBlankTextLine(" \t,, "));
  EXPECT_EQ(prep::SplitTextFields("1 2 3 4", prep::kTextBlank, 2),
            (std::vector<std::string>{"1", "2"}));
}

}  // namespace
