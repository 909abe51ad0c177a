/*
 * Tests the PowerLab Chart text importer. The probe ReadChartHead checks the layout, and an import
 * then turns a sampled column into one RR interval per change of its value. TChartOptions carries
 * the title offset, the column, a gain, and a flag that reads the column as heart rates. The
 * options reach the settings only once the probe has found numbers. Each value is written with two
 * decimals, so values that would round to 0.00 are dropped. Refusals show one of two boxes and
 * write no RRI file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DeviceFixtures.h"
#include "ImportHarness.h"
#include "analysis/interchange/PowerLabChart.h"

namespace belvaro {
namespace {

namespace fs = std::filesystem;
namespace ex = device_expected;
using namespace testing;

// A table sampled at `rate` Hz after `titles`: time, then `values` each held
// for `rows` samples.
std::string Table(const std::vector<std::string>& titles, double rate,
                  const std::vector<std::pair<std::string, int>>& values,
                  const std::string& extra = "") {
  // Each row is the time k / rate with three decimals, a TAB, then the value and extra. For
  // example, at 1000 Hz {"812", 2} gives 0.000 and 0.001.
  std::string text;
  for (const auto& t : titles) text += t + "\r\n";
  int k = 0;
  for (const auto& [value, rows] : values)
    for (int r = 0; r < rows; ++r, ++k)
      text += FloatStr(k / rate, 0, 3) + "\t" + value + extra + "\r\n";
  return text;
}

class ChartTest : public ImportTest {
 protected:
  testing::ImportOutcome RunText(const std::string& text, TChartOptions options) {
    SetChartOptions(options);
    return Import(ChartImporter(), Write("rec.txt", text));
  }
};

TEST_F(ChartTest, HeadTests) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
    int offset;
  };
  // A single title line probes to offset 0 and four give 4. A step of 0.002 s in a 0.001 s series,
  // a line without a TAB, or no number in the first lines all make the head invalid.
  const Case cases[] = {
      {"data from line 2", Table({"Time\tRR"}, 1000, {{"812", 40}}), true, 0},
      {"four title lines", Table({"a", "b", "c", "d"}, 1000, {{"812", 40}}), true, 4},
      {"decimal comma in the time", "t\tRR\r\n0,000\t812\r\n0,001\t812\r\n0,002\t812\r\n", true, 0},
      {"time gap", Table({"t"}, 1000, {{"812", 5}}) + "0.006\t812\r\n0.007\t812\r\n", false, 0},
      {"no TAB in line R", "t\r\n1\r\n2\r\n3\r\n", false, 0},
      {"no number up to line 29", std::string(40 * 3, 'x'), false, 0},
      {"empty file", "", false, 0},
  };
  for (const auto& c : cases) {
    const TChartHead head = ReadChartHead(Write("h.txt", c.text));
    EXPECT_EQ(head.Valid, c.valid) << c.name;
    if (c.valid) {
      EXPECT_EQ(head.Offset, c.offset) << c.name;
    }
  }
}

TEST_F(ChartTest, OneIntervalPerChangeOfTheColumn) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> values;
    TChartOptions options;
    std::vector<float> rr;
  };
  // The interval is the value times the gain, emitted once each time the column changes. Equal
  // runs stay merged. In heart-rate mode the gain is ignored: 75 gives 800 ms even with gain 2.
  // For the last case, 4 * 0.001 = 0.004 rounds to 0.00 and is dropped, while 6 * 0.001 = 0.006 is
  // written as 0.01.
  const Case cases[] = {
      {"812 then 790 at 1000 Hz", {{"812", 812}, {"790", 790}}, {0, 1, 1, 0}, {812, 790}},
      {"equal beats merge", {{"812", 812}, {"812", 812}, {"790", 790}}, {0, 1, 1, 0}, {812, 790}},
      {"heart rate, no gain", {{"75", 800}, {"60", 10}}, {0, 1, 2, 1}, {800, 1000}},
      {"gain", {{"0,812", 10}, {"0,790", 10}}, {0, 1, 1000, 0}, {812, 790}},
      {"column past the fields", {{"812", 5}, {"790", 5}}, {0, 10, 1, 0}, {812, 790}},
      {"negative is 1", {{"812", 5}, {"-3", 5}}, {0, 1, 1, 0}, {812, 1}},
      {"heart rate 0 is none", {{"75", 5}, {"0", 5}, {"60", 5}}, {0, 1, 1, 1}, {800, 1000}},
      {"overflow is none", {{"8", 5}, {"1e305", 5}, {"7", 5}}, {0, 1, 100000, 0}, {8e5f, 7e5f}},
      // Written as 0.00 it would load as an interval of 0 ms.
      {"below 0.005 ms is none", {{"812", 5}, {"0.004", 5}, {"790", 5}}, {0, 1, 1, 0}, {812, 790}},
      {"gain down to below 0.005 ms", {{"4", 5}, {"6", 5}}, {0, 1, 0.001, 0}, {0.01f}},
  };
  for (const auto& c : cases) {
    const auto r = RunText(Table({"Time\tRR"}, 1000, c.values), c.options);
    ASSERT_FALSE(r.openAgain) << c.name << ": " << prompt.LastText();
    EXPECT_EQ(r.rr, c.rr) << c.name;
  }
  const auto r = RunText(Table({"Time\tRR"}, 1000, {{"812", 812}, {"790", 790}}), {0, 1, 1, 0});
  // There is no header line, and the sum and interval are separated by a space: 812, then 812 +
  // 790 = 1602.
  EXPECT_EQ(Read(r.output), "812.00 812.00\r\n1602.00 790.00\r\n");
  // The column clamp and the options reach the settings after the probe.
  RunText(Table({"Time\tRR"}, 1000, {{"812", 5}, {"790", 5}}), {0, 10, 1.5, 0});
  EXPECT_EQ(ChartOptions().Column, 1);
  EXPECT_EQ(settings.ReadInteger("Chart Format", "RRI column", -1), 1);
  EXPECT_EQ(settings.ReadString("Chart Format", "gain", ""), "1.5");
}

TEST_F(ChartTest, OffsetOfTitleLines) {
  const auto r =
      RunText(Table({"a", "b", "c", "d"}, 100, {{"812", 10}, {"790", 10}}), {4, 1, 1, 0});
  ASSERT_FALSE(r.openAgain);
  EXPECT_EQ(r.rr, (std::vector<float>{812, 790}));
}

TEST_F(ChartTest, LinesOfManyFields) {
  // Adds 40 extra fields (0 to 39) to the title line and to every row.
  std::string many;
  for (int k = 0; k < 40; ++k) {
    many += '\t';
    many += std::to_string(k);
  }
  // With the data from line 2, the title line gives the number of fields.
  const auto r =
      RunText(Table({"t\tRR" + many}, 1000, {{"812", 5}, {"790", 5}}, many), {0, 1, 1, 0});
  ASSERT_FALSE(r.openAgain);
  EXPECT_EQ(r.rr, (std::vector<float>{812, 790}));
  const auto s =
      RunText(Table({"t\tRR" + many}, 1000, {{"812", 5}, {"790", 5}}, many), {0, 45, 1, 0});
  ASSERT_FALSE(s.openAgain);
  EXPECT_EQ(s.rr, (std::vector<float>{39}));  // the last field
}

TEST_F(ChartTest, FixturesSampledFromARealSeries) {
  struct Case {
    const char* file;
    int offset;
    const std::vector<double>& rr;
    const std::vector<double>& hr;
  };
  const Case cases[] = {{"powerlab_100hz.txt", 4, ex::kPowerLab100RR, ex::kPowerLab100HR},
                        {"powerlab_1000hz.txt", 0, ex::kPowerLab1000RR, ex::kPowerLab1000HR}};
  for (const auto& c : cases) {
    const std::string source = PathOf(c.file);
    fs::copy_file(kDevices / c.file, source);
    const TChartHead head = ReadChartHead(source);
    ASSERT_TRUE(head.Valid) << c.file;
    EXPECT_EQ(head.Offset, c.offset) << c.file;
    // Column 1 read as RR intervals, then column 2 with the heart-rate flag set.
    SetChartOptions({head.Offset, 1, 1, 0});
    auto r = Import(ChartImporter(), source);
    ASSERT_FALSE(r.openAgain) << c.file << ": " << prompt.LastText();
    ExpectSeries(r.rr, c.rr, c.file);
    SetChartOptions({head.Offset, 2, 1, 1});
    r = Import(ChartImporter(), source);
    ASSERT_FALSE(r.openAgain) << c.file << ": " << prompt.LastText();
    ExpectSeries(r.rr, c.hr, c.file);
  }
}

TEST_F(ChartTest, RefusalsLeaveNothing) {
  struct Case {
    const char* name;
    std::string text;
    TChartOptions options;
    std::string box;
  };
  // A layout failure gives the bare box. A probe that finds no number adds the hint about the
  // parameters. In both cases no Chart Format section is written.
  const Case cases[] = {
      {"time gap",
       Table({"t"}, 1000, {{"812", 5}}) + "0.009\t812\r\n",
       {0, 1, 1, 0},
       "a PowerLab\u2122 Chart TXT format|"},
      {"binary garbage",
       std::string("\x00\x01\t\xff\r\n\x7f", 7),
       {0, 1, 1, 0},
       "a PowerLab\u2122 Chart TXT format|"},
      {"probe finds no number",
       Table({"t"}, 1000, {{"n/a", 40}}),
       {0, 1, 1, 0},
       "a PowerLab\u2122 Chart TXT format|or the parameters were set incorrectly."},
  };
  for (const auto& c : cases) {
    const auto r = RunText(c.text, c.options);
    EXPECT_TRUE(r.openAgain) << c.name;
    EXPECT_EQ(r.boxes, std::vector<std::string>{c.box}) << c.name;
    EXPECT_FALSE(fs::exists(PathOf("rec.RRI"))) << c.name;
    EXPECT_FALSE(settings.SectionExists("Chart Format")) << c.name;
  }
  // Values that give no interval at all (all below 0.005 ms, or only heart
  // rates of 0): the box of a wrong column or gain, and no RRI file. The
  // probe found numbers, so the options are kept.
  const std::pair<const char*, TChartOptions> none[] = {{"0.004", {0, 1, 1, 0}},
                                                        {"0", {0, 1, 1, 1}}};
  for (const auto& [value, options] : none) {
    const auto r =
        RunText(Table({"Time\tRR"}, 1000, {{value, 20}, {"-0", 20}, {value, 20}}), options);
    EXPECT_TRUE(r.openAgain) << value;
    EXPECT_EQ(r.boxes,
              std::vector<std::string>{
                  "a PowerLab\u2122 Chart TXT format|or the parameters were set incorrectly."})
        << value;
    EXPECT_FALSE(fs::exists(PathOf("rec.RRI"))) << value;
  }
  // Back writes nothing.
  const auto r = Import(ChartImporter(), Write("b.txt", Table({"t"}, 1000, {{"812", 5}})),
                        [](const std::string&) { return false; });
  EXPECT_TRUE(r.openAgain);
  EXPECT_FALSE(fs::exists(PathOf("b.RRI")));
}

}  // namespace
}  // namespace belvaro
