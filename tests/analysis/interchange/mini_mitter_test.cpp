/*
 * Tests the Mini-Logger text importer. It checks the header probe ReadMiniMitterHead, the
 * conversion through the shared ImportTest harness into an RRI file and a .ema marker side file,
 * and the refusals that leave no files behind. Each import first stores options with
 * SetMiniMitterOptions, then writes the source into the test directory. Because every built file
 * starts with the five kHeader lines, the data begins at offset 5. The tests check the rr series,
 * the exact output text, the marker file, the stored settings and the messages shown.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DeviceFixtures.h"
#include "ImportHarness.h"
#include "analysis/core/SideFiles.h"
#include "analysis/interchange/MiniMitter.h"

namespace belvaro {
namespace {

namespace fs = std::filesystem;
namespace ex = device_expected;
using namespace testing;

// Five header lines: a hash line, the ON-time line that gives the date and time, two filler lines
// and the dash line that ends the header. Any file built by File therefore probes to Offset 5.
const std::vector<std::string> kHeader = {"# Mini-Logger", "# ON time : 03/15/2004  10:15:30",
                                          "# a", "# b", "#-----"};

// Puts kHeader in front of the given data rows and joins them with the harness's Lines.
std::string File(const std::vector<std::string>& rows) {
  std::vector<std::string> lines = kHeader;
  lines.insert(lines.end(), rows.begin(), rows.end());
  return Lines(lines);
}

class MiniMitterTest : public ImportTest {
 protected:
  // The default {5, 0} is offset 5 (matching kHeader) and column 0. The source is always rec.hr_,
  // so the output is rec.RRI and its markers go to rec.ema.
  testing::ImportOutcome RunText(const std::string& text, TMiniMitterOptions options = {5, 0}) {
    SetMiniMitterOptions(options);
    return Import(MiniMitterImporter(), Write("rec.hr_", text));
  }
  // Reads the marker side file that sits next to rec.RRI.
  std::string Markers() const { return Read(PathOf("rec.ema")); }
};

TEST_F(MiniMitterTest, HeadProposesOffsetColumnAndSeparator) {
  const TMiniMitterHead head =
      ReadMiniMitterHead(Write("h.hr_", File({"12:00:01,812,74", "12:00:02,790,76"})));
  ASSERT_TRUE(head.Valid);
  EXPECT_EQ(head.Offset, 5);
  EXPECT_EQ(head.Separator, ',');
  EXPECT_EQ(head.Fields, 3);
  EXPECT_EQ(head.Column, 2);  // the last numeric column
  EXPECT_EQ(head.DateText, "03/15/2004");
  EXPECT_EQ(head.TimeText, "10:15:30");
  // The header lines, the rows from the first data row on, "... etc. ...".
  ASSERT_EQ(head.Preview.size(), 5u + 2u + 1u);
  // Index 5 is the first data row, rebuilt from its three split fields.
  EXPECT_EQ(head.Preview[5], "12:00:01\t   812\t   74\t   ");
  EXPECT_EQ(head.Preview.back(), "... etc. ...");

  // The fields are quoted and separated by ';'. The third field ("x") is not numeric, so column 1
  // is proposed.
  const TMiniMitterHead quoted =
      ReadMiniMitterHead(Write("q.hr_", File({"\"1\";\"812\";\"x\"", "\"2\";\"790\";\"y\""})));
  EXPECT_EQ(quoted.Separator, ';');
  EXPECT_EQ(quoted.Column, 1);
}

TEST_F(MiniMitterTest, TimeoutsBecomeMarkers) {
  // The empty row and 3200 are timeouts. Neither adds an interval, and each leaves a marker at the
  // running sum: 812 gives marker 1 at 812.00, then 812 + 790 = 1602 gives marker 2 at 1602.00.
  // The final 800 brings the sum to 2402.
  const auto r = RunText(File({"812", "", "790", "3200", "800"}));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  EXPECT_EQ(r.rr, (std::vector<float>{812, 790, 800}));
  EXPECT_EQ(Read(r.output),
            "03/15/2004\t10:15:30\r\n812.00\t812.00\r\n1602.00\t790.00\r\n"
            "2402.00\t800.00\r\n");
  EXPECT_EQ(Markers(), "812.00 1\r\n1602.00\t2\r\n");
  // Reading the markers back with the open command's loader proves the .ema text is loadable.
  ASSERT_TRUE(LoadMarkerFile(SideFileName(r.output, "ema")).ok);
  EXPECT_EQ(MarkerCount, 2);
  // The confirmed options are stored.
  EXPECT_EQ(settings.ReadInteger("Mini-Logger Format", "offset", -1), 5);
}

TEST_F(MiniMitterTest, RowsAndColumns) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int column;
    std::vector<float> rr;
  };
  // A column past the end of the row falls back to the last field. A negative value becomes 1 and
  // a zero gives no interval.
  const Case cases[] = {
      {"quotes and commas", {"\"1\",\"812\"", "\"2\",\"790\""}, 1, {812, 790}},
      {"semicolon, decimal comma", {"1;812,5", "2;790,5"}, 1, {812.5f, 790.5f}},
      {"column beyond the row", {"1,812", "2,790"}, 6, {812, 790}},
      {"ten fields", {"1,2,3,4,5,6,7,8,9,812", "1,2,3,4,5,6,7,8,9,790"}, 9, {812, 790}},
      {"negative is 1, zero is none", {"812", "-5", "0", "790"}, 0, {812, 1, 790}},
  };
  for (const auto& c : cases) {
    const auto r = RunText(File(c.rows), {5, c.column});
    ASSERT_FALSE(r.openAgain) << c.name << ": " << prompt.LastText();
    EXPECT_EQ(r.rr, c.rr) << c.name;
  }
}

TEST_F(MiniMitterTest, NoTimeoutLeavesNoMarkerFileAndRemovesAnOldOne) {
  // A stale marker file from an earlier import must be deleted when the new data has no timeout.
  Write("rec.ema", "100 old marker\r\n");
  const auto r = RunText(File({"812", "790"}));
  ASSERT_FALSE(r.openAgain);
  EXPECT_FALSE(fs::exists(PathOf("rec.ema")));
}

TEST_F(MiniMitterTest, FixturesFromARealSeries) {
  for (const auto& [name, rr] : {std::pair{"ml2000_comma.hr_", ex::kMiniMitterCommaRR},
                                 std::pair{"ml2000_semicolon.hr_", ex::kMiniMitterSemicolonRR}}) {
    const std::string source = PathOf(name);
    fs::copy_file(kDevices / name, source);
    const TMiniMitterHead head = ReadMiniMitterHead(source);
    EXPECT_EQ(head.Offset, 5) << name;
    EXPECT_EQ(head.Column, 2) << name;
    // Uses the probed offset and column as the options, the way the dialog would propose them.
    SetMiniMitterOptions({head.Offset, head.Column});
    const auto r = Import(MiniMitterImporter(), source);
    ASSERT_FALSE(r.openAgain) << name << ": " << prompt.LastText();
    ExpectSeries(r.rr, rr, name);
    EXPECT_EQ(Read(SideFileName(r.output, "ema")), ex::kMiniMitterMarkers) << name;
    EXPECT_TRUE(r.recording.hasHeaderLine);
  }
}

TEST_F(MiniMitterTest, BadInputLeavesNothing) {
  std::vector<std::string> many;
  // Makes 1001 rows, alternating "3500" and empty. Every row is a timeout, which is one past the
  // 1000 limit.
  for (int k = 0; k < 1001; ++k) many.push_back(k % 2 ? "" : "3500");
  struct Case {
    const char* name;
    std::string text;
    bool box;
  };
  // Here box means the not-compatible box. Otherwise a single prompt message is expected instead.
  const Case cases[] = {
      {"no hash", Lines({"812", "790"}), true},
      {"no dash line", Lines({"# a", "# b", "812"}), true},
      {"binary garbage", std::string("\x00\x01#-\xff\r\n\x7f", 8), true},
      {"text in the column", File({"812", "abc"}), false},
      {"1001 timeouts", File(many), false},
      {"no interval", File({"", "3500"}), false},
  };
  for (const auto& c : cases) {
    // Makes sure no rec.ema exists before each case, so the check below sees only what this import
    // wrote.
    Write("rec.ema", "");
    fs::remove(PathOf("rec.ema"));
    const size_t before = prompt.Messages().size();
    const auto r = RunText(c.text);
    EXPECT_TRUE(r.openAgain) << c.name;
    EXPECT_EQ(r.boxes.size(), c.box ? 1u : 0u) << c.name;
    EXPECT_EQ(prompt.Messages().size(), before + (c.box ? 0 : 1)) << c.name;
    EXPECT_FALSE(fs::exists(PathOf("rec.RRI"))) << c.name;
    EXPECT_FALSE(fs::exists(PathOf("rec.ema"))) << c.name;
  }
  // Repeats the timeout case to check the exact text of its message.
  RunText(File(many));
  EXPECT_EQ(prompt.LastText(), "Number of Timeouts is more than 1000!");
}

TEST_F(MiniMitterTest, BackWritesNothing) {
  // The ask callback returns false, like pressing Back. The options {3, 1} stay in memory but must
  // not reach the settings file.
  SetMiniMitterOptions({3, 1});
  const auto r = Import(MiniMitterImporter(), Write("rec.hr_", File({"812"})),
                        [](const std::string&) { return false; });
  EXPECT_TRUE(r.openAgain);
  EXPECT_FALSE(fs::exists(PathOf("rec.RRI")));
  EXPECT_FALSE(settings.SectionExists("Mini-Logger Format"));
  EXPECT_EQ(MiniMitterOptions().Offset, 3);
}

}  // namespace
}  // namespace belvaro
