/*
 * Tests the column text importer and its separator, signature and preview helpers. Each conversion
 * sets TColumnTextOptions, given here as {offset, column, gain, value kind}, writes series.txt and
 * imports it through the ImportTest harness. Files need at least 33 lines, which TextFile pads to.
 * The checks cover the intervals, the real-number output, the box shown after a failed probe and
 * the options that reach the settings file.
 */
#include <gtest/gtest.h>

#include "ImportHarness.h"
#include "analysis/interchange/ColumnText.h"

namespace belvaro {
namespace {

using testing::ImportTest;

// A text file of `data` lines after `header`, padded with more copies of the
// last data line to the 33 lines the importer needs.
std::string TextFile(std::vector<std::string> lines, size_t atLeast = 33) {
  while (lines.size() < atLeast) lines.push_back(lines.back());
  // Each line ends in CR LF.
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

class ColumnTextTest : public ImportTest {
 protected:
  testing::ImportOutcome Run(const std::string& text, TColumnTextOptions o) {
    // The options are set before every import; the tests below check that they reach the settings
    // only after a successful conversion.
    SetColumnTextOptions(o);
    return Import(ColumnTextImporter(), Write("series.txt", text));
  }
};

TEST_F(ColumnTextTest, WritesTheRealFormWithWholeIntervals) {
  const auto r = Run(TextFile({"812", "790", "800", "800"}, 33), {0, 0, 1, ValueRRms});
  ASSERT_FALSE(r.openAgain);
  // Each line holds the running time in exponent form and the whole interval: 812, then 812 + 790
  // = 1602.
  EXPECT_EQ(Read(r.output).substr(0, 58),
            " 8.12000000000000E+0002 812\r\n 1.60200000000000E+0003 790\r\n");
  // Padding copies the last line, so all 33 lines are intervals.
  EXPECT_EQ(r.rr.size(), 33u);
  EXPECT_EQ(r.output, PathOf("series.RRI"));
  // The options reach the settings only with the conversion.
  EXPECT_EQ(settings.ReadString("Text Format", "gain", ""), "1");
}

TEST_F(ColumnTextTest, ValueKindsAndLimits) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    TColumnTextOptions options;
    std::vector<float> rr;
  };
  const Case cases[] = {
      {"RR clamped and negative", {"812", "3500", "-5"}, {0, 0, 1, ValueRRms}, {812, 3000, 1}},
      {"heart rate", {"60", "75"}, {0, 0, 1, ValueHeartRate}, {1000, 800}},
      {"running time", {"1000", "1800", "2650"}, {0, 0, 1, ValueRunningTime}, {800, 850}},
      {"running time in s", {"1.0", "1.8"}, {0, 0, 1000, ValueRunningTime}, {800}},
      {"semicolon, decimal comma", {"812,5;0,95", "790,2;0,96"}, {0, 0, 1, ValueRRms}, {812, 790}},
      {"comma and blank", {"1, 812", "2, 790"}, {0, 1, 1, ValueRRms}, {812, 790}},
      {"column past the fields", {"812", "790"}, {0, 3, 1, ValueRRms}, {812, 790}},
      {"text lines skipped", {"812", "n/a", "790"}, {0, 0, 1, ValueRRms}, {812, 790}},
      {"TAB data with blanks", {"1\t 812", "2\t 7 90"}, {0, 1, 1, ValueRRms}, {812, 790}},
  };
  // Expected values: 3500 becomes 3000 and −5 becomes 1; a heart rate gives 60000 / rate (60 →
  // 1000, 75 → 800); running times give their differences, after the gain when in seconds; decimal
  // parts are dropped (812,5 → 812); a column past the fields reads the last field; blanks inside
  // a TAB field are ignored ("7 90" → 790).
  for (const auto& c : cases) {
    // Short series: the rest of the 33 lines are text, which is skipped.
    std::vector<std::string> lines = c.lines;
    while (lines.size() < 33) lines.push_back("end");
    const auto r = Run(TextFile(lines), c.options);
    ASSERT_FALSE(r.openAgain) << c.name << ": " << prompt.LastText();
    EXPECT_EQ(r.rr, c.rr) << c.name;
  }
}

TEST_F(ColumnTextTest, RunningTimesRunningBackwardsGiveNoInterval) {
  std::vector<std::string> lines = {"1000", "1800", "1700", "2500"};
  while (lines.size() < 33) lines.push_back("end");
  const auto r = Run(TextFile(lines), {0, 0, 1, ValueRunningTime});
  ASSERT_FALSE(r.openAgain);
  // The step back to 1700 gives no interval, and the next one is measured from 1700: 2500 − 1700 =
  // 800.
  EXPECT_EQ(r.rr, (std::vector<float>{800, 800}));
}

TEST_F(ColumnTextTest, SignatureRefusals) {
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {"32 lines", TextFile({"812"}, 32), false},
      {"33 lines", TextFile({"812"}, 33), true},
      {"Study word", TextFile({"Study 12", "812"}), false},
      {"Studying", TextFile({"Studying 12", "812"}), true},
      {"three fields, last two equal", TextFile({"x  5 5", "812"}), false},
      {"patient demographics", TextFile({"a", "b", "c", "Patient demographics", "812"}), false},
  };
  // Fewer than 33 lines are refused; so are "Study" as a whole word, a three-field line whose last
  // two fields match, and a "Patient demographics" line, while "Studying" passes.
  for (const auto& c : cases)
    EXPECT_EQ(ColumnTextSignature(Write("s.txt", c.text)), c.accepted) << c.name;
}

TEST_F(ColumnTextTest, FailedProbeShowsTheBoxWithTheRemark) {
  const auto r = Run(TextFile({"a", "b"}), {0, 0, 1, ValueRRms});
  EXPECT_TRUE(r.openAgain);
  // The box text joins its two parts with "|".
  EXPECT_EQ(r.boxes,
            std::vector<std::string>{"a TEXT format|or the parameters were set incorrectly."});
  EXPECT_FALSE(std::filesystem::exists(PathOf("series.RRI")));
  // A failed probe leaves the settings untouched.
  EXPECT_FALSE(settings.SectionExists("Text Format"));
}

TEST_F(ColumnTextTest, OffsetSkipsHeaderLinesAndTheColumnIsKept) {
  std::vector<std::string> lines = {"h1", "h2", "h3", "h4", "h5", "1;812", "2;790"};
  while (lines.size() < 33) lines.push_back("end");
  // Offset 5 skips the five header lines; column 7 is past the two fields, so the last field is
  // read, and column 1 is stored.
  const auto r = Run(TextFile(lines), {5, 7, 1, ValueRRms});
  ASSERT_FALSE(r.openAgain);
  EXPECT_EQ(r.rr, (std::vector<float>{812, 790}));
  EXPECT_EQ(ColumnTextOptions().Column, 1);
  EXPECT_EQ(settings.ReadInteger("Text Format", "RRI column", -1), 1);
  EXPECT_EQ(settings.ReadInteger("Text Format", "offset", -1), 5);
}

TEST(ColumnTextSeparator, DecidedInTheOrderOfTheTests) {
  // A line with no separator gives '\0'; in these cases a comma wins over a following blank, a
  // blank over the comma of "2,5", a semicolon over a comma, and TAB over a blank.
  EXPECT_EQ(ColumnTextSeparator("812"), '\0');
  EXPECT_EQ(ColumnTextSeparator("1 812"), ' ');
  EXPECT_EQ(ColumnTextSeparator("1, 812"), ',');
  EXPECT_EQ(ColumnTextSeparator("1,812"), ',');
  EXPECT_EQ(ColumnTextSeparator("1 2,5"), ' ');
  EXPECT_EQ(ColumnTextSeparator("812;0,95"), ';');
  EXPECT_EQ(ColumnTextSeparator("1\t812 x"), '\t');
}

TEST(ColumnTextPreview, FirstLinesThenEtc) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "belvaro_preview.txt").string();
  std::ofstream(path, std::ios::binary) << TextFile({"812"}, 40);
  const auto lines = ColumnTextPreview(path);
  // A 40-line file previews as 31 file lines plus the "... etc. ..." line.
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines.back(), "... etc. ...");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace belvaro
