/*
 * Tests CsvColumnImporter for its three kinds, SpreadsheetCsvKind, NexfinKind and FinometerKind,
 * together with the layout, dialog-state, shading, start-time and signature helpers. The fixture's
 * Import stores the kind's options, writes the file and answers the options dialog: the first
 * showing is accepted and any later one is declined, so a failed probe shows as asked == 2 with
 * openAgain set. Fixtures listed in csv/cases.txt are checked against intervals read independently
 * from .rr files. Small generated files pin separators, value kinds, limits, start times, marker
 * files and the settings written after a conversion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "ImportHarness.h"
#include "analysis/interchange/CsvColumns.h"
#include "analysis/interchange/Finometer.h"
#include "analysis/interchange/Nexfin.h"

namespace belvaro {
namespace {

namespace fs = std::filesystem;
using testing::ImportTest;

// Joins the lines, each ended with CR LF.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// `count` data lines of `make(k)` after `header`.
template <class F>
std::vector<std::string> Rows(std::vector<std::string> header, int count, F make) {
  // Appends count generated lines to the given header lines.
  for (int k = 0; k < count; ++k) header.push_back(make(k));
  return header;
}

// Sets only the four fields the tests vary; the rest keep their TCsvColumnOptions defaults.
TCsvColumnOptions Options(int column, int offset, double gain, int kind) {
  TCsvColumnOptions o;
  o.Column = column;
  o.Offset = offset;
  o.Gain = gain;
  o.ValueKind = kind;
  return o;
}

// An import outcome together with the number of times the options dialog was shown.
struct Attempt {
  testing::ImportOutcome outcome;
  int asked = 0;  // times the dialog was shown (the second answer is "Back")
};

class CsvColumnsTest : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    // The Finometer tests name their files rec.OUT to match this extension.
    ImportOptions.FinometerExtension = "OUT";
  }

  Attempt Import(int kind, const std::string& text, const TCsvColumnOptions& o,
                 const std::string& name = "data.csv") {
    // The kind's options are stored before the import reads them.
    SetCsvColumnOptions(kind, o);
    Attempt run;
    // The callback returns true only on its first call, so a refused probe that brings the dialog
    // back ends on the second answer.
    run.outcome = ImportTest::Import(CsvColumnImporter(kind), Write(name, text),
                                     [&run](const std::string&) { return run.asked++ == 0; });
    return run;
  }

  // The error boxes shown, in order.
  std::vector<std::string> Errors() const {
    std::vector<std::string> texts;
    // Only error-kind messages are kept; warnings are left out.
    for (const auto& m : prompt.Messages())
      if (m.kind == platform::PromptKind::Error) texts.push_back(m.text);
    return texts;
  }
};

// The whole error text expected after a spreadsheet probe fails.
const char kExcelProbeFailed[] =
    "The selected file either is not an MS-Excel\u2122 compatible file\r\n or the parameters "
    "were set incorrectly.";

// ---- Independent fixtures --------------------------------------------------------------------

struct FixtureCase {
  // One line of csv/cases.txt: case name, fixture file, offset, column, gain, value kind and
  // expected interval count, in that order.
  std::string name, file;
  int offset, column;
  double gain;
  int valueKind;
  size_t count;
};

std::vector<FixtureCase> FixtureCases() {
  std::ifstream in(std::string(FIXTURE_DIR) + "/csv/cases.txt");
  std::vector<FixtureCase> cases;
  FixtureCase c;
  // Reading stops at the first incomplete or malformed record; a missing file gives no cases,
  // which the test below reports.
  while (in >> c.name >> c.file >> c.offset >> c.column >> c.gain >> c.valueKind >> c.count)
    cases.push_back(c);
  return cases;
}

// Reads the expected intervals of a case from csv/<name>.rr.
std::vector<double> ExpectedIntervals(const std::string& name) {
  std::ifstream in(std::string(FIXTURE_DIR) + "/csv/" + name + ".rr");
  std::vector<double> rr;
  double x;
  while (in >> x) rr.push_back(x);
  return rr;
}

TEST_F(CsvColumnsTest, FixturesLoadWithTheIntervalsReadIndependently) {
  const auto cases = FixtureCases();
  ASSERT_GE(cases.size(), 10u) << "csv/cases.txt is missing";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The kind comes from the case name's prefix; rfind at position 0 matches only at the start.
    const int kind = c.name.rfind("nexfin", 0) == 0      ? NexfinKind
                     : c.name.rfind("finometer", 0) == 0 ? FinometerKind
                                                         : SpreadsheetCsvKind;
    fs::copy_file(std::string(FIXTURE_DIR) + "/csv/" + c.file, PathOf(c.file),
                  fs::copy_options::overwrite_existing);
    TCsvColumnOptions o = Options(c.column, c.offset, c.gain, c.valueKind);
    // Finometer fixtures also produce markers, taken from column 7.
    if (kind == FinometerKind) {
      o.ShowMarkers = true;
      o.MarkerColumn = 7;
    }
    SetCsvColumnOptions(kind, o);
    int asked = 0;
    const auto r = ImportTest::Import(CsvColumnImporter(kind), PathOf(c.file),
                                      [&](const std::string&) { return asked++ == 0; });
    ASSERT_FALSE(r.openAgain) << prompt.LastText();
    // Every fixture must be accepted at the first showing of the dialog.
    EXPECT_EQ(asked, 1);
    const auto expected = ExpectedIntervals(c.name);
    ASSERT_EQ(expected.size(), c.count);
    ASSERT_EQ(r.rr.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
      ASSERT_NEAR(r.rr[k], expected[k], 0.005) << "interval " << k;
    if (kind == NexfinKind) {
      // The clock text has no zero padding; the start is 9:05:00 counted in seconds of the day.
      EXPECT_EQ(r.recording.headerTimeText, "9:5:0");
      EXPECT_NEAR(r.recording.headerStartTime * 86400, 9 * 3600 + 5 * 60, 1e-6);
    }
    if (kind == FinometerKind) {
      EXPECT_EQ(r.recording.headerTimeText, "9:5:7");
      std::ifstream ema(std::string(FIXTURE_DIR) + "/csv/finometer_ibi.ema", std::ios::binary);
      std::stringstream text;
      text << ema.rdbuf();
      // The marker file must match the committed .ema byte for byte.
      EXPECT_EQ(Read(PathOf("finometer_beats.ema")), text.str());
    }
    // The output is removed so each case starts without one.
    fs::remove(r.output);
  }
}

// ---- Spreadsheet CSV ----------------------------------------------------------------------------

TEST_F(CsvColumnsTest, SpreadsheetConversions) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string pad;  // repeated to 12 lines
    TCsvColumnOptions options;
    std::vector<float> rr;  // of the lines; the pad lines give padRR each
    std::optional<float> padRR;
  };
  const Case cases[] = {
      {"decimal commas",
       {"1;812,5", "2;790,25"},
       "3;800",
       Options(2, 0, 1, ValueRRms),
       {812.5f, 790.25f},
       800},
      {"quoted values",
       {"\"1\",\"812\"", "\"2\",\"790\""},
       "\"3\",\"800\"",
       Options(2, 0, 1, ValueRRms),
       {812, 790},
       800},
      {"heart rate", {"75,1", "60,1"}, "100,1", Options(1, 0, 1, ValueHeartRate), {800, 1000}, 600},
      {"running time truncated",
       {"1000,1", "1812.7,1"},
       "1812.7,1",
       Options(1, 0, 1, ValueRunningTime),
       {812},
       std::nullopt},
      {"RR above 3000 and negative",
       {"x,812", "x,3500", "x,900", "x,-5"},
       "x,1",
       Options(2, 0, 1, ValueRRms),
       {812, 3000, 900, 1},
       1},
      {"seconds with gain",
       {"0.812,a", "0.790,b"},
       "0.800,c",
       Options(1, 0, 1000, ValueRRms),
       {812, 790},
       800},
      {"header line inside skipped",
       {"812,1", "RR,ms", "790,1"},
       "800,1",
       Options(1, 0, 1, ValueRRms),
       {812, 790},
       800},
      {"offset",
       {"Title", "RR,x", "812,1", "790,1"},
       "800,1",
       Options(1, 2, 1, ValueRRms),
       {812, 790},
       800},
  };
  // "running time truncated" gives 1812.7 − 1000 = 812, the heart rate 100 pads give 600 each, and
  // the offset case skips its two title lines.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = c.lines;
    std::vector<float> rr = c.rr;
    // Each pad line adds padRR; with nullopt it adds nothing, as a repeated running time makes no
    // step.
    while (lines.size() < 12) {
      lines.push_back(c.pad);
      if (c.padRR) rr.push_back(*c.padRR);
    }
    const auto r = Import(SpreadsheetCsvKind, Lines(lines), c.options);
    ASSERT_FALSE(r.outcome.openAgain) << prompt.LastText();
    EXPECT_EQ(r.outcome.rr, rr);
  }
}

TEST_F(CsvColumnsTest, WritesTwoDecimalsWithoutHeader) {
  const auto r = Import(SpreadsheetCsvKind,
                        Lines(Rows({}, 12, [](int k) { return k % 2 ? "790;0" : "812;0"; })),
                        Options(1, 0, 1, ValueRRms));
  ASSERT_FALSE(r.outcome.openAgain);
  // Twelve lines alternate 812 and 790; the output has no header line, and the running time and
  // the interval each carry two decimals.
  EXPECT_EQ(Read(r.outcome.output).substr(0, 31), "812.00\t812.00\r\n1602.00\t790.00\r\n");
  EXPECT_EQ(r.outcome.output, PathOf("data.RRI"));
  // After the conversion the column and gain are stored under "CSV Format".
  EXPECT_EQ(settings.ReadInteger("CSV Format", "RRI column", 0), 1);
  EXPECT_EQ(settings.ReadString("CSV Format", "gain", ""), "1");
}

TEST_F(CsvColumnsTest, LayoutOfTheTenthLine) {
  struct Case {
    const char* name;
    std::string line10;
    std::optional<char> separator;
    int fields;
  };
  const Case cases[] = {
      {"comma", "1,812,0.5", ',', 3},
      {"semicolon after comma wins", "1,5;812", ';', 2},
      {"comma after semicolon: a semicolon line splits at semicolons", "1;812,5", ';', 2},
      {"quoted commas", "\"1\",\"812\",\"x\"", ';', 3},
      {"no separator", "812", std::nullopt, 0},
      {"500 fields", std::string(499, ',') + "812", ',', 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the tenth line decides the layout; nine filler lines come before it.
    const auto layout = CsvLayout(
        SpreadsheetCsvKind,
        Write("layout.csv", Lines({"a", "b", "c", "d", "e", "f", "g", "h", "i", c.line10})));
    // A line without a separator gives no layout.
    ASSERT_EQ(layout.has_value(), c.separator.has_value());
    if (!layout) continue;
    EXPECT_EQ(layout->Separator, *c.separator);
    EXPECT_EQ(layout->Fields, c.fields);
  }
  // Nine lines: the tenth is empty.
  EXPECT_FALSE(CsvLayout(SpreadsheetCsvKind,
                         Write("short.csv", Lines(Rows({}, 9, [](int) { return "1,812"; })))));
}

TEST_F(CsvColumnsTest, ShortForeignAndGarbageFilesAreRefused) {
  // Fewer than 10 lines.
  auto r = Import(SpreadsheetCsvKind, Lines(Rows({}, 9, [](int) { return "1,812"; })),
                  Options(2, 0, 1, ValueRRms));
  EXPECT_TRUE(r.outcome.openAgain);
  EXPECT_EQ(r.outcome.boxes, (std::vector<std::string>{"an MS-Excel\u2122 CSV format|"}));
  // The refusal comes before the dialog is ever shown.
  EXPECT_EQ(r.asked, 0);
  // Binary garbage.
  std::string garbage;
  // 5000 generated bytes of mixed values.
  for (int k = 0; k < 5000; ++k) garbage.push_back(static_cast<char>((k * 7919) % 256));
  r = Import(SpreadsheetCsvKind, garbage, Options(1, 0, 1, ValueRRms), "garbage.csv");
  EXPECT_TRUE(r.outcome.openAgain);
  EXPECT_FALSE(fs::exists(PathOf("garbage.RRI")));
  // Neither name gains an output file.
  EXPECT_FALSE(fs::exists(PathOf("data.RRI")));
}

TEST_F(CsvColumnsTest, AFailedProbeShowsTheBoxAndTheDialogAgain) {
  struct Case {
    const char* name;
    std::function<std::string(int)> line;
    TCsvColumnOptions options;
  };
  const Case cases[] = {
      {"RR of 5 ms", [](int) { return "1,5"; }, Options(2, 0, 1, ValueRRms)},
      {"heart rate 15", [](int) { return "1,15"; }, Options(2, 0, 1, ValueHeartRate)},
      {"running time backwards", [](int k) { return std::to_string(9000 - 800 * k) + ",5"; },
       Options(1, 0, 1, ValueRunningTime)},
      {"running time step above 3000", [](int k) { return std::to_string(4000 * k) + ",5"; },
       Options(1, 0, 1, ValueRunningTime)},
      {"text column", [](int) { return "1,abc"; }, Options(2, 0, 1, ValueRRms)},
      {"gain 0 in the settings", [](int) { return "1,812"; }, Options(2, 0, 0, ValueRRms)},
      {"offset past the end", [](int) { return "1,812"; }, Options(2, 500, 1, ValueRRms)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The prompt record is cleared so Errors() holds only this case's box.
    prompt = {};
    // Twenty lines; each case breaks one probe test: an RR of 5 ms, a heart rate of 15, running
    // times falling by 800, steps of 4000 ms, text in the data column, gain 0, or an offset of 500
    // past all 20 lines.
    const auto r = Import(SpreadsheetCsvKind, Lines(Rows({}, 20, c.line)), c.options);
    EXPECT_TRUE(r.outcome.openAgain);
    EXPECT_EQ(r.asked, 2);  // the dialog again, then "Back"
    EXPECT_EQ(Errors(), (std::vector<std::string>{kExcelProbeFailed}));
    EXPECT_FALSE(fs::exists(PathOf("data.RRI")));
    // The settings file receives nothing from a refused probe.
    EXPECT_EQ(settings.ReadString("CSV Format", "RRI column", "none"), "none");
  }
  // The values that pass the same tests.
  auto ok = Import(SpreadsheetCsvKind, Lines(Rows({}, 20, [](int) { return "1,0.812"; })),
                   Options(2, 0, 1000, ValueRRms));
  // 0.812 times gain 1000 gives 812 ms.
  EXPECT_FALSE(ok.outcome.openAgain) << prompt.LastText();
  ok = Import(SpreadsheetCsvKind, Lines(Rows({}, 20, [](int) { return "1,75"; })),
              Options(2, 0, 1, ValueHeartRate));
  ASSERT_FALSE(ok.outcome.openAgain);
  // A rate of 75 per minute gives 800 ms.
  EXPECT_EQ(Read(ok.outcome.output).substr(0, 15), "800.00\t800.00\r\n");
}

TEST_F(CsvColumnsTest, WideLinesAndStoredColumnsOutOfRange) {
  // 500 fields: the last column the settings can hold (255) is read.
  const auto wide = [](int k) {
    std::string line;
    // Field 255 holds 800 + k and every other field holds 0.
    for (int f = 1; f <= 500; ++f) line += (f == 255 ? std::to_string(800 + k) : "0") + ",";
    line.pop_back();
    return line;
  };
  auto r = Import(SpreadsheetCsvKind, Lines(Rows({}, 12, wide)), Options(255, 0, 1, ValueRRms));
  ASSERT_FALSE(r.outcome.openAgain) << prompt.LastText();
  EXPECT_EQ(r.outcome.rr.front(), 800);
  // Rows k = 0 to 11 give 800 to 811.
  EXPECT_EQ(r.outcome.rr.back(), 811);
  // A stored column of 0 is column 1, one past the fields the last field.
  for (int column : {0, 7, 255}) {
    SCOPED_TRACE(column);
    r = Import(SpreadsheetCsvKind, Lines(Rows({}, 12, [](int) { return "812,790"; })),
               Options(column, 0, 1, ValueRRms));
    ASSERT_FALSE(r.outcome.openAgain) << prompt.LastText();
    // Column 0 reads field 1; 7 and 255 lie past the two fields and read field 2, and the stored
    // column follows the field that was read.
    EXPECT_EQ(r.outcome.rr.front(), column == 0 ? 812 : 790);
    EXPECT_EQ(CsvColumnOptions(SpreadsheetCsvKind).Column, column == 0 ? 1 : 2);
  }
}

TEST_F(CsvColumnsTest, ZeroValuesWriteNoInterval) {
  auto r =
      Import(SpreadsheetCsvKind, Lines(Rows({}, 12, [](int k) { return k == 5 ? "x,0" : "x,75"; })),
             Options(2, 0, 1, ValueHeartRate));
  ASSERT_FALSE(r.outcome.openAgain);
  // The zero heart rate on row 5 gives no interval, leaving 11.
  EXPECT_EQ(r.outcome.rr.size(), 11u);
  r = Import(SpreadsheetCsvKind,
             Lines(Rows({}, 12, [](int k) { return k == 2 ? "x,812" : "x,0"; })),
             Options(2, 0, 1, ValueRRms));
  ASSERT_FALSE(r.outcome.openAgain);
  // Only the one non-zero RR counts.
  EXPECT_EQ(r.outcome.rr, (std::vector<float>{812}));
  // Running times that never move yield no interval: a message, nothing written.
  prompt = {};
  // The old output is removed so the check below sees only what this import writes.
  fs::remove(PathOf("data.RRI"));
  r = Import(SpreadsheetCsvKind, Lines(Rows({}, 12, [](int) { return "1000,1"; })),
             Options(1, 0, 1, ValueRunningTime));
  EXPECT_TRUE(r.outcome.openAgain);
  EXPECT_NE(prompt.LastText().find("holds no RR intervals"), std::string::npos);
  EXPECT_FALSE(fs::exists(PathOf("data.RRI")));
}

TEST_F(CsvColumnsTest, TruncatedFileEndsCleanly) {
  // Lines alternate "1,812" and "1,790"; the last one, k = 39, is "1,790".
  std::string text = Lines(Rows({}, 40, [](int k) { return k % 2 ? "1,790" : "1,812"; }));
  text.resize(text.size() - 4);  // cut inside the last line: "1,8"
  const auto r = Import(SpreadsheetCsvKind, text, Options(2, 0, 1, ValueRRms));
  ASSERT_FALSE(r.outcome.openAgain);
  EXPECT_EQ(r.outcome.rr.size(), 40u);
  // Removing 4 bytes leaves "1,7", read as 7 ms, so the cut line still yields the 40th interval.
  EXPECT_EQ(r.outcome.rr.back(), 7);
}

// ---- Dialog state
// ------------------------------------------------------------------------------------

TEST_F(CsvColumnsTest, DialogSpinsAndShades) {
  // Options for a three-field file: data column 3, offset 22, marker column 9.
  TCsvColumnOptions o = Options(3, 22, 1, ValueRRms);
  o.MarkerColumn = 9;
  o.ShowMarkers = true;
  TCsvDialogState s = CsvDialogState(FinometerKind, o, 3);
  // Offset 22 comes back as 21, and marker column 9 as 3 within the three fields.
  EXPECT_EQ(s.Offset, 21);
  EXPECT_EQ(s.MarkerColumn, 3);
  // The data column wraps: up from 3 gives 1, and down from 1 gives 3.
  s.DataColumnUp();
  EXPECT_EQ(s.DataColumn, 1);
  s.DataColumnDown();
  EXPECT_EQ(s.DataColumn, 3);
  s.MarkerColumnUp();
  EXPECT_EQ(s.MarkerColumn, 1);
  // The offset does not rise past 21.
  s.OffsetUp();
  EXPECT_EQ(s.Offset, 21);
  // At most 20 rows are grey.
  EXPECT_EQ(CsvCellShade(s, 20, 2), TCsvShade::Skipped);
  // On row 21, the first data row, column 3 is data, 1 is the marker and 2 is plain.
  EXPECT_EQ(CsvCellShade(s, 21, 3), TCsvShade::Data);
  EXPECT_EQ(CsvCellShade(s, 21, 1), TCsvShade::Marker);
  EXPECT_EQ(CsvCellShade(s, 21, 2), TCsvShade::Plain);
  // List indices count from 0: index 0 is column 1, the marker, and index 2 is column 3, the data.
  EXPECT_EQ(CsvListShade(s, 0), TCsvShade::Marker);
  EXPECT_EQ(CsvListShade(s, 2), TCsvShade::Data);
  // Thirty steps down stop at 0, and row 1 then holds data.
  for (int k = 0; k < 30; ++k) s.OffsetDown();
  EXPECT_EQ(s.Offset, 0);
  EXPECT_EQ(CsvCellShade(s, 1, 3), TCsvShade::Data);
  // Columns past 255 cannot be stored: the choice wraps there.
  s = CsvDialogState(SpreadsheetCsvKind, Options(300, 0, 1, ValueRRms), 500);
  // 300 is held as 255 even with 500 fields, and the choice wraps between 255 and 1.
  EXPECT_EQ(s.DataColumn, 255);
  s.DataColumnUp();
  EXPECT_EQ(s.DataColumn, 1);
  s.DataColumnDown();
  EXPECT_EQ(s.DataColumn, 255);
  // The spreadsheet kind has no marker column whatever the options hold.
  s = CsvDialogState(SpreadsheetCsvKind, o, 3);
  EXPECT_FALSE(s.Markers);
  EXPECT_EQ(CsvCellShade(s, 24, 3), TCsvShade::Data);
  // Column 1, the marker column in o, stays plain for this kind.
  EXPECT_EQ(CsvCellShade(s, 24, 1), TCsvShade::Plain);
}

// ---- Nexfin
// -----------------------------------------------------------------------------------------

std::vector<std::string> NexfinRows(const std::string& firstTime) {
  // Two title lines, then 12 rows: the first time as given, then 100000 + k, each with the
  // interval 812.
  return Rows({"\"Nexfin\"", "\"Time\",\"IBI\""}, 12, [&](int k) {
    return "\"" + (k == 0 ? firstTime : std::to_string(100000 + k)) + "\",\"812\"";
  });
}

TEST_F(CsvColumnsTest, NexfinStartTimeAndHeader) {
  struct Case {
    std::string first, header;
  };
  // Times are milliseconds of the day: 45296789 is 12:34:56.789, written without the fraction;
  // 32700000 is 9 h 5 min; 0 is midnight.
  for (const Case& c : {Case{"45296789", "0/0/00\t12:34:56\r\n"}, Case{"0", "0/0/00\t0:0:0\r\n"},
                        Case{"32700000", "0/0/00\t9:5:0\r\n"}}) {
    SCOPED_TRACE(c.first);
    // Offset 2 skips both title lines.
    const auto r = Import(NexfinKind, Lines(NexfinRows(c.first)), Options(2, 2, 1, ValueRRms));
    ASSERT_FALSE(r.outcome.openAgain) << prompt.LastText();
    EXPECT_EQ(Read(r.outcome.output).substr(0, c.header.size()), c.header);
    EXPECT_EQ(r.outcome.rr.size(), 12u);  // the header is no beat
    EXPECT_EQ(settings.ReadInteger("Nexfin Format", "offset", -1), 2);
  }
  // A full day plus one second wraps to 0:0:1.
  EXPECT_EQ(ClockTimeText(86400000 + 1000), "0:0:1");
}

TEST_F(CsvColumnsTest, NexfinRefusals) {
  // Semicolons without double quotes.
  auto r = Import(NexfinKind, Lines(Rows({}, 12, [](int) { return "100;812"; })),
                  Options(2, 0, 1, ValueRRms));
  EXPECT_TRUE(r.outcome.openAgain);
  EXPECT_EQ(r.outcome.boxes, (std::vector<std::string>{"a BMEYE\u2122 Nexfin\u2122 CSV format|"}));
  // A first field that is no whole number: the line is named, the dialog
  // comes again, nothing is written.
  for (const char* first : {"12.5", "Time", "99999999999"}) {
    SCOPED_TRACE(first);
    prompt = {};
    r = Import(NexfinKind, Lines(NexfinRows(first)), Options(2, 2, 1, ValueRRms));
    EXPECT_TRUE(r.outcome.openAgain);
    EXPECT_EQ(r.asked, 2);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].rfind("Line 3 of the file " + PathOf("data.csv"), 0), 0u) << Errors()[0];
    EXPECT_FALSE(fs::exists(PathOf("data.RRI")));
  }
  // The start time is kept even when the probe then fails.
  RecordStartTime = 0;
  // 43200000 ms is half a day, so RecordStartTime becomes 0.5 although gain 0 then fails the
  // probe.
  r = Import(NexfinKind, Lines(NexfinRows("43200000")), Options(2, 2, 0, ValueRRms));
  EXPECT_TRUE(r.outcome.openAgain);
  EXPECT_DOUBLE_EQ(RecordStartTime, 0.5);
  // Seconds with gain 1000 pass the probe's RR test.
  r = Import(NexfinKind,
             Lines(Rows({"\"Nexfin\"", "\"Time\",\"IBI\""}, 12,
                        [](int k) { return "\"" + std::to_string(k) + "\",\"0,812\""; })),
             Options(2, 2, 1000, ValueRRms));
  ASSERT_FALSE(r.outcome.openAgain) << prompt.LastText();
  // "0,812" with gain 1000 gives 812.
  EXPECT_EQ(r.outcome.rr.front(), 812);
}

// ---- Finometer
// -----------------------------------------------------------------------------------------

TEST_F(CsvColumnsTest, FinometerSignatureAndSeparator) {
  // A leading Time word is accepted, also after blanks and a quote, and so is the export line;
  // digits or a near-miss phrase are not.
  EXPECT_TRUE(FinometerSignature("Time;Sys;Dia"));
  EXPECT_TRUE(FinometerSignature("  \"Time\""));
  EXPECT_TRUE(FinometerSignature("Exported by BeatScope 1.1"));
  EXPECT_FALSE(FinometerSignature("12345 678"));
  EXPECT_FALSE(FinometerSignature("Export of BeatScopes"));
  // A blank wins over a comma, a semicolon over TAB and blanks, and a lone number has no
  // separator.
  EXPECT_EQ(FinometerSeparator("1,2 3"), ' ');
  EXPECT_EQ(FinometerSeparator("1 2\t3;4"), ';');
  EXPECT_EQ(FinometerSeparator("812"), '\0');
  // Three title lines: the fifth line shows the separator.
  const auto layout =
      CsvLayout(FinometerKind,
                Write("fin.txt", Lines({"Title", "Patient", "Notes", "1 2 3", "1;2;3;4", "x"})));
  ASSERT_TRUE(layout);
  // After three title lines the fifth line gives ';' and four fields.
  EXPECT_EQ(layout->Separator, ';');
  EXPECT_EQ(layout->Fields, 4);
  // Three short lines give no layout.
  EXPECT_FALSE(CsvLayout(FinometerKind, Write("fin2.txt", Lines({"Time", "1", "812"}))));
}

TEST_F(CsvColumnsTest, FinometerStartTimes) {
  struct Case {
    const char* field;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"36000", "10:0:0"},
      {"36000.7", "10:0:0"},
      {"09:05:07.600", "9:5:7"},
      {"01:30:00 PM", "13:30:0"},
      {"12:15:00 PM", "12:15:0"},
      {"12:15:00 AM", "0:15:0"},
      {"10:30", "10:30:0"},
      {"23:59:59.9994", "23:59:59"},
      {"09:75:00", std::nullopt},
      {"24:00:00", std::nullopt},
      {"Time", std::nullopt},
      {"9:5:x", std::nullopt},
      {"23:59:59.9996", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // Seconds of the day and clock times, with or without AM/PM, become milliseconds, and the text
    // drops fractions of a second. Minute 75, hour 24, a word, a non-numeric part and
    // 23:59:59.9996 are refused, while .9994 still passes.
    const auto ms = FinometerStartTime(c.field);
    ASSERT_EQ(ms.has_value(), c.text.has_value());
    if (ms) {
      EXPECT_EQ(ClockTimeText(*ms), *c.text);
    }
  }
}

// A title line, then rows time;interval;marker: the first time as given, then 36001 + k, with
// intervals of 812 for even k and 790 for odd k.
std::string FinometerFile(int lines, const std::function<std::string(int)>& marker,
                          const std::string& firstTime = "36000", char sep = ';') {
  std::vector<std::string> rows = {"Time;IBI;Marker"};
  for (int k = 0; k < lines; ++k)
    rows.push_back((k == 0 ? firstTime : std::to_string(36001 + k)) + sep +
                   (k % 2 ? "790" : "812") + sep + marker(k));
  return Lines(rows);
}

TCsvColumnOptions FinometerOptions(bool markers, int markerColumn = 3) {
  // Column 2 holds the interval, and offset 1 skips the title line.
  TCsvColumnOptions o = Options(2, 1, 1, ValueRRms);
  o.ShowMarkers = markers;
  o.MarkerColumn = markerColumn;
  return o;
}

TEST_F(CsvColumnsTest, FinometerMarkersBesideTheOutput) {
  const auto r = Import(
      FinometerKind,
      FinometerFile(1000,
                    [](int k) {
                      return k == 10 ? "start" : k == 500 ? "tilt up" : k == 999 ? "end" : "";
                    }),
      FinometerOptions(true), "rec.OUT");
  ASSERT_FALSE(r.outcome.openAgain) << prompt.LastText();
  EXPECT_EQ(r.outcome.rr.size(), 1000u);
  // 36000 s is 10:00:00, written 10:0:0 after the date 1/1/00. Each marker's time includes its own
  // beat: beat 11 ends at 6 × 812 + 5 × 790 = 8822.
  EXPECT_EQ(Read(r.outcome.output).substr(0, 16), "1/1/00\t10:0:0\r\n8");
  // Cumulative times of beats 11, 501 and 1000.
  EXPECT_EQ(Read(PathOf("rec.ema")), "8822\tstart\r\n401312\ttilt up\r\n801000\tend\r\n");
  // The marker choices reach the settings after the conversion.
  EXPECT_EQ(settings.ReadBool("Finometer Format", "show markers", false), true);
  EXPECT_EQ(settings.ReadInteger("Finometer Format", "Markers column", 0), 3);
}

TEST_F(CsvColumnsTest, FinometerWithMoreThan100MarkersWritesNoMarkerFile) {
  // An older marker file is put in place first.
  Write("rec.ema", "1000\told marker\r\n");
  const auto r =
      Import(FinometerKind, FinometerFile(150, [](int k) { return "m" + std::to_string(k); }),
             FinometerOptions(true), "rec.OUT");
  ASSERT_FALSE(r.outcome.openAgain);
  EXPECT_EQ(r.outcome.rr.size(), 150u);
  // With more than 100 markers the marker file, including the older one, is removed, a warning is
  // shown and the markers option is switched off.
  EXPECT_FALSE(fs::exists(PathOf("rec.ema")));
  ASSERT_FALSE(prompt.Messages().empty());
  EXPECT_EQ(prompt.Messages().back().kind, platform::PromptKind::Warning);
  EXPECT_EQ(prompt.LastText().rfind("Number of Event Markers is more than 100!", 0), 0u);
  EXPECT_FALSE(ImportOptions.FinometerShowMarkers);
  // Without markers an older marker file goes as well.
  Write("rec.ema", "1000\told marker\r\n");
  const auto r2 = Import(FinometerKind, FinometerFile(20, [](int) { return "x"; }),
                         FinometerOptions(false), "rec.OUT");
  ASSERT_FALSE(r2.outcome.openAgain);
  EXPECT_FALSE(fs::exists(PathOf("rec.ema")));
}

TEST_F(CsvColumnsTest, FinometerRefusalsComeBackToTheDialog) {
  struct Case {
    const char* name;
    std::string text;
    TCsvColumnOptions options;
    std::string error;
  };
  const Case cases[] = {
      {"marker column is the data column", FinometerFile(20, [](int) { return ""; }),
       FinometerOptions(true, 2),
       "The parameters are set incorrectly.\r\n\r\nThe marker column is the same as the signal "
       "column."},
      {"minute 75",
       FinometerFile(
           20, [](int) { return ""; }, "09:75:00"),
       FinometerOptions(false), "Line 2 of the file " + PathOf("rec.OUT") + " does not begin with"},
      {"RR below 10 ms", FinometerFile(20, [](int) { return ""; }), Options(2, 1, 0.001, ValueRRms),
       "The selected file either is not a Finometer\u2122 OUT compatible file\r\n or the "
       "parameters were set incorrectly."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompt = {};
    const auto r = Import(FinometerKind, c.text, c.options, "rec.OUT");
    EXPECT_TRUE(r.outcome.openAgain);
    EXPECT_EQ(r.asked, 2);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].substr(0, c.error.size()), c.error);
    // A refusal leaves no output file.
    EXPECT_FALSE(fs::exists(PathOf("rec.RRI")));
  }
}

TEST_F(CsvColumnsTest, FinometerBlankSeparatedClockTimes) {
  std::vector<std::string> rows = {"Time IBI HR"};
  // Rows of clock time, interval in seconds and rate, separated by runs of blanks.
  for (int k = 0; k < 20; ++k)
    rows.push_back("13:30:" + std::to_string(10 + k) + ".250    0.812   74");
  // Gain 1000 turns 0.812 s into 812 ms.
  TCsvColumnOptions o = Options(2, 1, 1000, ValueRRms);
  const auto r = Import(FinometerKind, Lines(rows), o, "rec.OUT");
  ASSERT_FALSE(r.outcome.openAgain) << prompt.LastText();
  EXPECT_EQ(r.outcome.rr.size(), 20u);
  EXPECT_EQ(r.outcome.rr.front(), 812);
  // The header takes the first clock time without its fraction.
  EXPECT_EQ(r.outcome.recording.headerTimeText, "13:30:10");
}

TEST_F(CsvColumnsTest, FinometerRunningTimesKeepTheirSignAfterTheFirst) {
  std::vector<std::string> rows = {"Time;T"};
  for (const char* t : {"-5", "800", "1600", "-100", "700"}) rows.push_back(std::string("0;") + t);
  for (int k = 0; k < 8; ++k) rows.push_back("0;700");
  // Traced: 800 − 1 = 799, 1600 − 800 = 800, −100 gives none, 700 − (−100) = 800, and the repeated
  // 700 rows make no step.
  const auto r = Import(FinometerKind, Lines(rows), Options(2, 1, 1, ValueRunningTime), "rec.OUT");
  ASSERT_FALSE(r.outcome.openAgain) << prompt.LastText();
  // The first -5 becomes 1; the later -100 stays and gives no interval.
  EXPECT_EQ(r.outcome.rr, (std::vector<float>{799, 800, 800}));
}

}  // namespace
}  // namespace belvaro
