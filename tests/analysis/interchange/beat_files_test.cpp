/*
 * Drives each beat-file importer through the ImportTest harness: a test copies a committed fixture
 * or writes a small input, calls Import, and checks the outcome's openAgain flag, rr intervals and
 * recording header fields, the written output text and the last prompt. Fixtures under
 * FIXTURE_DIR/beats are compared with the interval lists stored beside them in .rr files.
 * Hand-built inputs pin single rules: title lines, skipped or zero rows, beat classes chosen by
 * options, limits and refusal messages. Binary inputs are assembled byte by byte with Bytes,
 * NewLayout, OldLayout, Block and QrsFile. The Reynolds options stay in force once set, so each
 * test that depends on them sets them first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ImportHarness.h"
#include "PeakMemory.h"
#include "analysis/interchange/BeatFiles.h"

namespace belvaro {
namespace {

namespace fs = std::filesystem;
using testing::ImportTest;
using testing::Lines;

// Reads the expected intervals for a fixture from FIXTURE_DIR/beats/<name>.rr as
// whitespace-separated numbers, stopping at end of file or at the first token that is not a
// number; a missing file yields an empty list, which ImportFixture's size check reports.
std::vector<double> Expected(const std::string& name) {
  std::vector<double> values;
  std::ifstream in(std::string(FIXTURE_DIR) + "/beats/" + name + ".rr");
  double v = 0;
  while (in >> v) values.push_back(v);
  return values;
}

class BeatFilesTest : public ImportTest {
 protected:
  // Imports a committed fixture and checks the intervals against those the
  // generator computed.
  testing::ImportOutcome ImportFixture(const TImporter& importer, const std::string& file,
                                       const std::string& expectedName) {
    // The fixture is copied into the test's own folder so the importer writes its output beside
    // the copy and the committed fixture directory is left untouched.
    fs::copy_file(std::string(FIXTURE_DIR) + "/beats/" + file, PathOf(file),
                  fs::copy_options::overwrite_existing);
    auto r = Import(importer, PathOf(file));
    // A refusal would bring the open dialog back; the last prompt text is printed to show why.
    EXPECT_FALSE(r.openAgain) << prompt.LastText();
    const auto expected = Expected(expectedName);
    // The lower bound of 100 catches a missing or empty .rr file, which could otherwise match an
    // empty import and leave the loop below with nothing to check.
    EXPECT_GT(expected.size(), 100u) << "fixture " << expectedName << " is missing";
    EXPECT_EQ(r.rr.size(), expected.size());
    // The loop runs to the shorter length, so a count mismatch, already reported above, never
    // indexes past either list; each interval may differ by up to 0.0051.
    for (size_t k = 0; k < std::min(expected.size(), r.rr.size()); ++k)
      EXPECT_NEAR(r.rr[k], expected[k], 0.0051) << "interval " << k;
    return r;
  }

  // A refused file: a message or the box, the open dialog again, no output.
  void ExpectRefused(const TImporter& importer, const std::string& name, const std::string& text,
                     const std::string& messagePart = {}) {
    SCOPED_TRACE(name);
    const std::string source = Write(name, text);
    // The converted file would take the source's name with the .RRI extension, so its absence
    // shows that a refusal wrote nothing.
    const std::string rri = fs::path(source).replace_extension(".RRI").string();
    const auto r = Import(importer, source);
    EXPECT_TRUE(r.openAgain);
    EXPECT_FALSE(fs::exists(rri));
    // An empty messagePart skips the text check, for refusals where only the reopened dialog and
    // the missing output matter.
    if (!messagePart.empty()) {
      EXPECT_NE(prompt.LastText().find(messagePart), std::string::npos) << prompt.LastText();
    }
  }
};

// ---- BioHarness ------------------------------------------------------------------------

TEST_F(BeatFilesTest, ZephyrFixtureLoadsTheMagnitudesWithTheStartTime) {
  const auto r = ImportFixture(ZephyrImporter(), "zephyr_rr.csv", "zephyr_rr");
  EXPECT_EQ(r.recording.headerDateText, "03.05.2012");
  // headerStartTime is a fraction of a day, so multiplying by 86400 gives seconds: 13:45:30 is
  // 13·3600 + 45·60 + 30 = 49530 s.
  EXPECT_NEAR(r.recording.headerStartTime * 86400, 13 * 3600 + 45 * 60 + 30, 1e-6);
  // RecordStartTime is also in days; converted to milliseconds it keeps the 120 ms past 13:45:30
  // that the header time leaves out.
  EXPECT_NEAR(RecordStartTime * 86400000.0, (13 * 3600 + 45 * 60 + 30) * 1000.0 + 120, 1e-3);
}

TEST_F(BeatFilesTest, ZephyrWritesWholeNumbersAndSkipsZeroAndBlankLines) {
  const std::string source =
      Write("rr.csv", Lines({"export", "Timestamp;RtoR;x", "d 9:05:07.5;0;1", "d 9:05:08.3;812;1",
                             "", "d 9:05:09.1;-790;1", "d 9:05:09.1;0;1", "d 9:05:09.9;805;1"}));
  const auto r = Import(ZephyrImporter(), source);
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  // Traced: the first row's 0 only sets the start, 812 is the first interval, the blank line is
  // skipped, −790 is written as 790 (812 + 790 = 1602), the second 0 row adds nothing, and 805
  // ends at 2407; the header shows 9:05:07 without its half second.
  EXPECT_EQ(Read(r.output), "d\t9:05:07\r\n812\t812\r\n1602\t790\r\n2407\t805\r\n");
  // The half second missing from the header is kept here: 9:05:07 plus 500 ms.
  EXPECT_NEAR(RecordStartTime * 86400000.0, (9 * 3600 + 5 * 60 + 7) * 1000.0 + 500, 1e-3);
}

TEST_F(BeatFilesTest, ZephyrTitleLineRules) {
  struct Case {
    std::string titles;
    bool compatible;
  } cases[] = {
      {"Timestamp,RtoR", true},    {"Timestamp;RtoR", true},  {"Timestamp,ECGRate", true},
      {"Timestamp,RR;x", false},  // the last separator decides
      {"Timestamp,RR ECG", false}, {"Timestamp RtoR", false}, {"Time,RtoR", false},
  };
  // Each title line is tried as the second line of an otherwise valid file, so only the titles
  // decide the result.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.titles);
    const std::string source = Write("t.csv", Lines({"export", c.titles, "d 1:00:00.000,0",
                                                     "d 1:00:01.000,800", "d 1:00:02.000,800"}));
    EXPECT_EQ(ZephyrImporter().Signature(source), c.compatible);
  }
  // The titles in line 1 are not those of line 2.
  EXPECT_FALSE(ZephyrImporter().Signature(
      Write("l1.csv", Lines({"Timestamp,RtoR", "d 1:00:00.000,0", "d 1:00:01.000,800"}))));
}

TEST_F(BeatFilesTest, ZephyrBadInputIsRefusedWithoutOutput) {
  const std::string head = "export\r\nTimestamp,RtoR\r\n";
  ExpectRefused(ZephyrImporter(), "bad_time.csv", head + "d 25:00:00.000,0\r\nd x,800\r\n",
                "Line 3");
  // A first field with no clock time is rejected at the same row.
  ExpectRefused(ZephyrImporter(), "no_time.csv", head + "20120503,0\r\nd x,800\r\n", "Line 3");
  ExpectRefused(ZephyrImporter(), "bad_rr.csv", head + "d 1:00:00.000,0\r\nd x,800\r\nd x,8a\r\n",
                "Line 5");
  // An interval of 40000 is refused with its line number.
  ExpectRefused(ZephyrImporter(), "big_rr.csv", head + "d 1:00:00.000,0\r\nd x,40000\r\n",
                "Line 4");
  // A single row gives only the start and no interval, so the file is refused; no message text is
  // pinned.
  ExpectRefused(ZephyrImporter(), "one_row.csv", head + "d 1:00:00.000,812\r\n");
  // A file that ends inside its second row, with no line end, is refused.
  ExpectRefused(ZephyrImporter(), "cut.csv", head + "d 1:00:00.000,0\r\nd 1:00:00.8");
  // The length 10 is passed so the string keeps its embedded zero bytes, which a plain C string
  // would cut off.
  ExpectRefused(ZephyrImporter(), "garbage.csv", std::string("\x01\x02,;\xff\r\n\0\0\0", 10));
}

// ---- Nerve-Express, Freeze-Framer, MiniAnalysis ------------------------------------------

std::string FixtureText(const std::string& name) {
  // Read in binary so the CR LF line ends reach the byte-for-byte comparison unchanged.
  std::ifstream in(std::string(FIXTURE_DIR) + "/beats/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(BeatFilesTest, TextFixturesLoadWithTheGeneratorsIntervals) {
  const auto nerve = ImportFixture(NerveExpressImporter(), "nerve_express.hrv", "nerve_express");
  EXPECT_FALSE(nerve.recording.hasHeaderLine);
  // The marker file written beside the output must match the committed .ema fixture exactly.
  EXPECT_EQ(Read(PathOf("nerve_express.ema")), FixtureText("nerve_express.ema"));
  ImportFixture(FreezeFramerImporter(), "freeze_framer.dat", "freeze_framer");
  ImportFixture(MiniAnalysisImporter(), "mini_analysis.asc", "mini_analysis");
}

TEST_F(BeatFilesTest, NerveExpressStatesBecomeMarkersOnce) {
  struct Case {
    std::vector<std::string> states;
    std::string markers;
  } cases[] = {
      {{"0", "1", "2", "3", "3"}, "0\t0\r\n812.00\t1\r\n1624.00\t2\r\n2436.00\t3\r\n"},
      // The first non-zero state 2 is also the first neither 0 nor 1.
      {{"2", "0"}, "0\t2\r\n0\t2\r\n812.00\t0\r\n"},
  };
  for (const auto& c : cases) {
    // A minimal file: the RECORDS, date and DATA tags, then for each state one <s> line followed
    // by one <d> beat line whose 812 becomes that beat's interval.
    std::vector<std::string> lines = {"<RECORDS>", "<date>1.2.2003</date>", "<DATA>"};
    for (const auto& s : c.states) {
      lines.push_back("<s>" + s + "</s>");
      lines.push_back("<d>0,812</d>");
    }
    lines.push_back("</DATA>");
    const auto r = Import(NerveExpressImporter(), Write("n.hrv", Lines(lines)));
    ASSERT_FALSE(r.openAgain) << prompt.LastText();
    EXPECT_EQ(r.rr, std::vector<float>(c.states.size(), 812.0f));
    // In the first case each marker carries the running time before its beat (0, 812, 1624, 2436),
    // and the repeated state 3 writes none, so a marker follows each change of state.
    EXPECT_EQ(Read(PathOf("n.ema")), c.markers);
  }
}

TEST_F(BeatFilesTest, FreezeFramerEmptyLineKeepsItsPlace) {
  const auto r = Import(
      FreezeFramerImporter(),
      Write("f.dat", Lines({"x", "a faTrendIBI b", "800", "", "812,5", "faTrendTRG", "900"})));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  // The empty line becomes an interval of 0.00 that keeps its place without moving the running
  // time, "812,5" is read as 812.50, and faTrendTRG ends the data, so 900 is never read.
  EXPECT_EQ(Read(r.output), "800.00\t800.00\r\n800.00\t0.00\r\n1612.50\t812.50\r\n");
  // The title word must stand alone: "faTrendIBIs" on the second line is not accepted.
  EXPECT_FALSE(FreezeFramerImporter().Signature(Write("g.dat", Lines({"x", "faTrendIBIs", "8"}))));
}

TEST_F(BeatFilesTest, MiniAnalysisDropsHalfIntervalsAndReadsDecimalCommas) {
  auto r = Import(
      MiniAnalysisImporter(),
      Write("m.asc", Lines({"1\t0\t0.5", "2\t800\t0.5", "", "3\t1000\t0.5", "4\t1800\t0.5"})));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  // The second column holds times with steps of 800, 200 and 800 ms; the 200 ms step gives no
  // interval, and the written running time 1800 is the file's own time rather than 800 + 800.
  EXPECT_EQ(Read(r.output), "800.00\t800.00\r\n1800.00\t800.00\r\n");
  r = Import(MiniAnalysisImporter(),
             Write("c.asc", Lines({"1\t0\t0,5", "2\t1.234,5\t0,5", "3\t2.034,5\t0,5"})));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  // Dots group thousands and commas mark decimals: 1.234,5 is 1234.5 after the first time 0, then
  // 2034.5 − 1234.5 = 800.
  EXPECT_EQ(r.rr, (std::vector<float>{1234.5f, 800.0f}));
  // A title row of 18 fields: separators and the first time from the next line.
  std::string titles = "a";
  // "a" followed by 17 "\tb" fields makes 18 fields in all.
  for (int k = 2; k <= 18; ++k) titles += "\tb";
  r = Import(MiniAnalysisImporter(),
             Write("t.asc", Lines({titles, "1\t1.000,0\t0,5", "2\t1.812,0\t0,5"})));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  // The first data time 1000 is the start, so 1812 − 1000 = 812 is the only interval.
  EXPECT_EQ(r.rr, (std::vector<float>{812.0f}));
}

TEST_F(BeatFilesTest, TextFormatsRefuseCutAndForeignFiles) {
  // Each of the first three messages quotes the tag that is missing.
  ExpectRefused(NerveExpressImporter(), "nodate.hrv", Lines({"<RECORDS>", "<DATA>", "<d>0,8</d>"}),
                "\"<date\"");
  ExpectRefused(NerveExpressImporter(), "nodata.hrv", Lines({"<RECORDS>", "<date>x</date>"}),
                "\"<DATA>\"");
  ExpectRefused(NerveExpressImporter(), "cut.hrv",
                Lines({"<RECORDS>", "<date>x</date>", "<DATA>", "<d>0,8</d>", "<d>0,"}),
                "\"</DATA>\"");
  // A file opening with <RECORD> instead of <RECORDS> is refused.
  ExpectRefused(NerveExpressImporter(), "foreign.hrv", Lines({"<RECORD>", "<DATA>"}));
  // A state line with no beat line gives no interval, and the file is refused.
  ExpectRefused(NerveExpressImporter(), "empty.hrv",
                Lines({"<RECORDS>", "<date>x</date>", "<DATA>", "<s>1</s>", "</DATA>"}));
  // Without the closing faTrendTRG word the file counts as cut, and the message names that word.
  ExpectRefused(FreezeFramerImporter(), "cut.dat", Lines({"x", "faTrendIBI", "800", "8"}),
                "\"faTrendTRG\"");
  // With the title word on the first line instead of the second, the file is refused.
  ExpectRefused(FreezeFramerImporter(), "foreign.dat", Lines({"faTrendIBI", "800"}));
  ExpectRefused(MiniAnalysisImporter(), "word.asc", Lines({"1\t0\t0", "2\tx\t0"}), "Line 2");
  ExpectRefused(MiniAnalysisImporter(), "cut.asc", Lines({"1\t0\t0", "2\t800\t0", "3"}), "Line 3");
  ExpectRefused(MiniAnalysisImporter(), "first.asc", Lines({"1\tx\t0", "2\t800\t0"}), "Line 1");
  ExpectRefused(MiniAnalysisImporter(), "foreign.asc", Lines({"Time\tRR", "1\t800"}));
  ExpectRefused(MiniAnalysisImporter(), "garbage.asc", std::string("\xff\x00\x13\t\x01", 5));
}

// ---- Pathfinder ------------------------------------------------------------------------

std::string Bytes(std::initializer_list<int> values) {
  // Each int is narrowed to one char, so values 0 to 255 give exactly those bytes.
  std::string b;
  for (int v : values) b.push_back(static_cast<char>(v));
  return b;
}

// A version 8.307 file: header with start 9:30, then the words.
std::string NewLayout(const std::vector<unsigned>& words) {
  // The leading text is padded with zero bytes up to offset 72; the search.dat case shows that
  // altering this text gets the file refused.
  std::string b = "Research file";
  b.resize(72, '\0');
  // Bytes 72 and 73 hold 570 low byte first, and 570 minutes is 9:30; the six bytes after them are
  // written as given.
  b += Bytes({570 & 0xFF, 570 >> 8, 0, 0, 0x10, 0x04, 0, 0});
  // Zero-padded to 132 bytes, so the beat words start at offset 132.
  b.resize(132, '\0');
  // Each word is written low byte first: 0x4320 becomes 0x20, 0x43.
  for (unsigned w : words) b += Bytes({static_cast<int>(w & 0xFF), static_cast<int>(w >> 8)});
  return b;
}

// A version 8.25 file with start bytes 0x09 0x30 and the given blocks.
std::string OldLayout(const std::vector<std::string>& blocks) {
  // Two bytes 16 and 0, then the start bytes, padded to a 128-byte header that the blocks follow.
  std::string b = Bytes({16, 0, 0x09, 0x30});
  b.resize(128, '\0');
  for (const auto& block : blocks) b += block;
  return b;
}

std::string Block(int length, const std::string& records) {
  // A block is a 4-byte head (1, length, 0, 0) and its records, padded to 128 bytes; the length
  // counts head and records, so 8 record bytes take length 12 and one 2-byte record takes 6.
  std::string b = Bytes({1, length, 0, 0}) + records;
  b.resize(128, '\0');
  return b;
}

TEST_F(BeatFilesTest, PathfinderFixturesLoadWithTheGeneratorsIntervals) {
  // The options stay in force across imports, so the defaults are set before these imports.
  SetReynoldsOptions({});
  auto r = ImportFixture(ReynoldsDatImporter(), "reynolds_new.dat", "reynolds_new");
  EXPECT_EQ(r.recording.headerTimeText, "9:30:00");
  r = ImportFixture(ReynoldsDatImporter(), "reynolds_old.dat", "reynolds_old");
  EXPECT_EQ(r.recording.headerTimeText, "9:30:00");
  ImportFixture(ReynoldsTextImporter(), "reynolds_text.txt", "reynolds_text");
  // The options are written to the settings file on import, so the aberrant key reads false even
  // though true is the default passed here.
  EXPECT_FALSE(settings.ReadBool("Reynolds Dat Format", "aberrant", true));
}

TEST_F(BeatFilesTest, PathfinderClassesFollowTheOptions) {
  // 0x4320: class 2, 800 ms; 0x6320: class 3 (aberrant); 0x8320: 4 (HRV
  // excluded); 0xA320: 5 (inhibited); 0xC320: 6 (paced); 0xE320: 7, never.
  const std::string file =
      Write("n.dat", NewLayout({0x4320, 0x6320, 0x8320, 0xA320, 0xC320, 0xE320}));
  struct Case {
    TReynoldsOptions options;
    size_t beats;
  } cases[] = {
      {TReynoldsOptions{}, 5},
      {TReynoldsOptions{true, false, false, false}, 4},
      {TReynoldsOptions{false, true, false, false}, 4},
      {TReynoldsOptions{false, false, true, false}, 4},
      {TReynoldsOptions{false, false, false, true}, 4},
      {TReynoldsOptions{true, true, true, true}, 1},
  };
  // Under the default options five of the six words count and class 7 never does; each option
  // alone removes one word, and all four together leave only the class 2 word.
  for (const auto& c : cases) {
    SetReynoldsOptions(c.options);
    const auto r = Import(ReynoldsDatImporter(), file);
    ASSERT_FALSE(r.openAgain) << prompt.LastText();
    EXPECT_EQ(r.rr, std::vector<float>(c.beats, 800.0f));
  }
  // Defaults are restored before the output check.
  SetReynoldsOptions({});
  const auto r = Import(ReynoldsDatImporter(), file);
  // The 27 characters cover the header with the 9:30 start and the first beat, written as a whole
  // number.
  EXPECT_EQ(Read(r.output).substr(0, 27), "xx/xx/xx\t9:30:00\r\n800\t800\r\n");
}

TEST_F(BeatFilesTest, PathfinderOldLayoutRecords) {
  SetReynoldsOptions({});
  // 0x02/100: 781.25 ms; 0x42/100: high bits 1, 356 ticks, 2781.25 ms;
  // 0x21/100 paced class 1 and 0x09/100 inhibited class 1 follow the options.
  const std::string file =
      Write("o.dat", OldLayout({Block(12, Bytes({0x02, 100, 0x42, 100, 0x21, 100, 0x09, 100})),
                                Bytes({19}) + std::string(127, '\0'), Block(6, Bytes({0x02, 1}))}));
  // Each tick is 7.8125 ms: 100 ticks give 781.25 and 356 give 2781.25. All four expected beats
  // come from the first block; the block starting with 19 and the last block add none.
  auto r = Import(ReynoldsDatImporter(), file);
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  EXPECT_EQ(Read(r.output),
            "xx/xx/xx\t9:30:00\r\n781.25\t781.25\r\n3562.50\t2781.25\r\n"
            "4343.75\t781.25\r\n5125.00\t781.25\r\n");
  // With the second and third options set, the two beats marked paced and inhibited are dropped,
  // leaving the first two intervals.
  SetReynoldsOptions({false, true, true, false});
  r = Import(ReynoldsDatImporter(), file);
  EXPECT_EQ(r.rr, (std::vector<float>{781.25f, 2781.25f}));
}

TEST_F(BeatFilesTest, PathfinderTextLines) {
  SetReynoldsOptions({});
  const auto r =
      Import(ReynoldsTextImporter(), Write("t.txt", Lines({"12  5 7", "1.0 0.8123 2", "2.0 0,8 7",
                                                           "3.0 3.2 3", "", "4.0 -0.5 4"})));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  // Running times and intervals are written in the 15-digit exponent form; 0.8123 s becomes 812.3
  // ms.
  EXPECT_EQ(Read(r.output).substr(0, 49), " 8.12300000000000E+0002\t 8.12300000000000E+0002\r\n");
  // "0,8" with class 7 gives no beat, 3.2 s is limited to 3000 ms, the blank line is skipped, and
  // −0.5 s becomes 500.
  EXPECT_EQ(r.rr, (std::vector<float>{812.3f, 3000.0f, 500.0f}));
}

TEST_F(BeatFilesTest, PathfinderBadInputIsRefused) {
  SetReynoldsOptions({});
  const std::string beat = Bytes({0x02, 100});
  struct Case {
    std::string name, bytes, message;
  } cases[] = {
      {"len2.dat", OldLayout({Block(2, beat)}), "Block 1"},
      {"len130.dat", OldLayout({Block(6, beat), Block(130, beat)}), "Block 2"},
      {"cut.dat", OldLayout({Block(6, beat), Block(6, beat).substr(0, 60)}), "Block 2"},
      {"short.dat", OldLayout({}).substr(0, 100), ""},
      {"head.dat", NewLayout({}).substr(0, 131), ""},
      {"nobeat.dat", NewLayout({0xE320}), ""},
      {"search.dat", "Rsearch" + NewLayout({0x4320}).substr(7), ""},
      {"garbage.dat", std::string(300, '\x55'), ""},
  };
  // Length 2 is shorter than the 4-byte head and 130 is longer than a 128-byte block; each is
  // named by its block number. "cut" ends inside block 2, "short" ends inside the 128-byte header,
  // "head" ends one byte before the 132-byte header does, "nobeat" holds only a class 7 word, and
  // "search" has its leading text altered.
  for (const auto& c : cases) ExpectRefused(ReynoldsDatImporter(), c.name, c.bytes, c.message);
  // A first line of two fields is refused.
  ExpectRefused(ReynoldsTextImporter(), "two.txt", Lines({"1 2", "1.0 0.8 2"}));
  // Class 11 is refused.
  ExpectRefused(ReynoldsTextImporter(), "class11.txt", Lines({"1 2 3", "1.0 0.8 11"}));
  // A class written as 2.0 is not a whole number and is refused.
  ExpectRefused(ReynoldsTextImporter(), "classdot.txt", Lines({"1 2 3", "1.0 0.8 2.0"}));
  // A beat line missing its class field is named by its line.
  ExpectRefused(ReynoldsTextImporter(), "cut.txt", Lines({"1 2 3", "1.0 0.8 2", "2.0 0.8"}),
                "Line 3");
}

// ---- Marquette ---------------------------------------------------------------------------

std::string QrsFile(const std::string& records) { return std::string(512, '\x11') + records; }

TEST_F(BeatFilesTest, MarquetteFixturesLoadWithTheGeneratorsIntervals) {
  ImportFixture(MarquetteQrsImporter(), "marquette.qrs", "marquette");
  const auto r = ImportFixture(MarquetteMibImporter(), "marquette.mib", "marquette_mib");
  EXPECT_EQ(r.recording.headerDateText, "12/25/2003");
  EXPECT_EQ(r.recording.headerTimeText, "21:05:00");
  // The record file written beside the output holds two filled lines and six empty ones, then four
  // key=value lines taken from the header.
  EXPECT_EQ(Read(PathOf("marquette.rec")),
            "Fixture, A\r\n123-45\r\n\r\n\r\n\r\n\r\n\r\n\r\nStart date=12 25 2003\r\n"
            "Start time=9:05 PM\r\nSamples per second=128\r\nSoftware revision=7.1\r\n");
}

TEST_F(BeatFilesTest, MarquetteQrsRecordsEndBeforeTheClosingPair) {
  auto r = Import(MarquetteQrsImporter(),
                  Write("a.qrs", QrsFile(Bytes({0x64, 0, 0x64, 0, 0xFF, 0xFF}))));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  // Two records of 0x64, 0 give 800 ms each, and the 0xFF 0xFF pair ends the records.
  EXPECT_EQ(Read(r.output), "800.00\t800.00\r\n1600.00\t800.00\r\n");
  // An odd byte before the closing pair is no record; a 0 is no beat.
  r = Import(MarquetteQrsImporter(),
             Write("b.qrs", QrsFile(Bytes({0x80, 1, 0, 0, 0x64, 0, 0x07, 0xFF, 0xFF}))));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  // Expected are 1024 and then 800: the zero record and the trailing 0x07 add nothing.
  EXPECT_EQ(r.rr, (std::vector<float>{1024.0f, 800.0f}));
  // 511 zero bytes and 0xFF 0xFF make 513 bytes, so only one byte follows the first 512 and no
  // closing pair can come after them.
  ExpectRefused(MarquetteQrsImporter(), "short.qrs", std::string(511, '\0') + "\xff\xff");
  // Records with no closing pair are refused.
  ExpectRefused(MarquetteQrsImporter(), "open.qrs", QrsFile(Bytes({0x64, 0, 0x64, 0})));
  // A closing pair with no record before it is refused.
  ExpectRefused(MarquetteQrsImporter(), "empty.qrs", QrsFile(Bytes({0xFF, 0xFF})));
  // A one-byte file is refused.
  ExpectRefused(MarquetteQrsImporter(), "tiny.qrs", Bytes({0xFF}));
}

// Binary beat files far larger than the program can take (512 MB: a header,
// 1,050,000 beats of 800 ms, then a hole of zeros that takes no disk space,
// then the format's end) are read a block at a time: each importer stops at
// the 1,000,001-beat capacity, within 100 MB more memory.
TEST_F(BeatFilesTest, BinaryFilesBeyondTheCapacityAreReadInBlocks) {
  // 512 << 20 is 512 MiB, 536,870,912 bytes.
  constexpr std::uintmax_t kSize = std::uintmax_t{512} << 20;
  SetReynoldsOptions({});
  struct Case {
    const char* name;
    TImporter importer;
    std::string head, beat, end;
  } cases[] = {
      {"big.qrs", MarquetteQrsImporter(), QrsFile(""), Bytes({0x64, 0}), Bytes({0xFF, 0xFF})},
      {"big.dat", ReynoldsDatImporter(), NewLayout({}), Bytes({0x20, 0x43}), ""},
  };
  // The QRS case writes 800 ms records of 0x64, 0 and ends with the 0xFF pair; the .dat case
  // writes 0x4320 low byte first (class 2, 800 ms) and needs no end bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = PathOf(c.name);
    {
      // The inner scope frees the beats string before the import is measured.
      std::string beats;
      // 1,050,000 beats exceed the capacity, so the import has to stop early.
      for (int k = 0; k < 1050000; ++k) beats += c.beat;
      std::ofstream(source, std::ios::binary) << c.head << beats;
    }
    // Growing the file fills the gap with zeros up to the size that leaves room for the end bytes,
    // so the end marker finishes the file at exactly 512 MiB.
    fs::resize_file(source, kSize - c.end.size());
    std::ofstream(source, std::ios::binary | std::ios::app) << c.end;
    testing::ImportOutcome r;
    // MeasureWork times the import and reports its peak memory growth.
    const auto cost = test_support::MeasureWork([&] { r = Import(c.importer, source); });
    ASSERT_FALSE(r.openAgain) << prompt.LastText();
    // The importer stops at RRIBeatCapacity intervals although the file holds more beats.
    ASSERT_EQ(r.rr.size(), static_cast<std::size_t>(RRIBeatCapacity));
    EXPECT_EQ(r.rr.front(), 800.0f);
    EXPECT_EQ(r.rr.back(), 800.0f);
    // A negative growth is not compared with the limit.
    if (cost.peakGrowthMb >= 0) {
      EXPECT_LE(cost.peakGrowthMb, 100);
    }
    std::printf("%s of 512 MB: %.3f s, peak +%.1f MB\n", c.name, cost.seconds, cost.peakGrowthMb);
    // The large file is removed at once so it does not stay on disk after the case.
    fs::remove(source);
  }
}

// Builds a "MIB header" line, the header key lines, "End header", then the beat lines.
std::string Mib(const std::vector<std::string>& header, const std::vector<std::string>& beats) {
  std::vector<std::string> lines = {"MIB header"};
  lines.insert(lines.end(), header.begin(), header.end());
  lines.push_back("End header");
  lines.insert(lines.end(), beats.begin(), beats.end());
  return Lines(lines);
}

TEST_F(BeatFilesTest, MarquetteMibBeatLines) {
  auto r = Import(MarquetteMibImporter(),
                  Write("a.mib", Mib({"Start date=1.2.2003", "Start time=09:05:30"},
                                     {"700 Q", "812 Q", "0 Q", "3500 N", "", "12:00:01 805",
                                      "99999999999999999999 N"})));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  // The date stays as given and 09:05:30 loses its leading zero; the substring covers the header
  // line and three beats, with 3812 = 812 + 3000.
  EXPECT_EQ(Read(r.output).substr(0, 65),
            "1.2.2003\t9:05:30\r\n812.00\t812.00\r\n3812.00\t3000.00\r\n6812.00\t3000.00");
  // Four intervals are expected: 812, then 3000 three times, none above 3000; the first 700 Q line
  // gives no interval.
  EXPECT_EQ(r.rr, (std::vector<float>{812, 3000, 3000, 3000}));
  // Without any Q beat line the file is refused.
  ExpectRefused(MarquetteMibImporter(), "noq.mib", Mib({}, {"700 N", "812 N"}));
  // A beat line with no digits is refused.
  ExpectRefused(MarquetteMibImporter(), "nodigit.mib", Mib({}, {"Q", "812 N"}));
  // A single beat line gives no interval, so the file is refused.
  ExpectRefused(MarquetteMibImporter(), "onebeat.mib", Mib({}, {"700 Q"}));
  ExpectRefused(MarquetteMibImporter(), "noend.mib",
                Lines({"MIB header", "Start time=1:00", "700 Q", "800"}), "\"End header\"");
  ExpectRefused(MarquetteMibImporter(), "late.mib",
                std::string(31 * 2, '\n') + Mib({}, {"700 Q", "812 N"}));
  ExpectRefused(MarquetteMibImporter(), "garbage.mib", std::string("\x00\xff\x13MIB", 6));
}

TEST_F(BeatFilesTest, MarquetteMibHeaderValues) {
  struct Case {
    std::string value, text;
  } times[] = {{"9:05 PM", "21:05:00"},
               {"09:05:30", "9:05:30"},
               {"12:30 PM", "12:30:00"},
               {"12:30 AM", "0:30:00"},
               {"11:59:59 PM", "23:59:59"},
               {"25:00", ""},
               {"9", ""},
               {"", ""}};
  // Twelve-hour times become 24-hour ones, with 12 PM staying 12 and 12 AM becoming 0; an hour of
  // 25, a lone number or an empty value gives an empty text.
  for (const auto& c : times) EXPECT_EQ(MibTimeText(c.value), c.text) << c.value;
  // Month, day and four-digit year separated by blanks or dots become slash-separated; the other
  // two forms come back unchanged.
  EXPECT_EQ(MibDateText("12 25 2003"), "12/25/2003");
  EXPECT_EQ(MibDateText("12.25.2003"), "12/25/2003");
  EXPECT_EQ(MibDateText("2003-12-25"), "2003-12-25");
  EXPECT_EQ(MibDateText("1.2.03"), "1.2.03");

  // A key with a blank before "=" is not found: its line stays empty and the
  // keys after it are still found; an existing patient record stays.
  Write("b.rec", "kept\r\n");
  auto r = Import(
      MarquetteMibImporter(),
      Write("b.mib", Mib({"Patient Name =X", "Patient ID=7", "Start time=25:00"}, {"1 Q", "800"})));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  EXPECT_EQ(Read(PathOf("b.rec")), "kept\r\n");
  // The invalid start time 25:00 leaves no header line.
  EXPECT_FALSE(r.recording.hasHeaderLine);
  // The single beat line after 1 Q gives the only interval.
  EXPECT_EQ(r.rr, (std::vector<float>{800}));
  r = Import(MarquetteMibImporter(),
             Write("c.mib", Mib({"Patient Name =X", "Patient ID=7"}, {"1 Q", "800"})));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  // With no record file present one is written: the Patient Name line stays empty and the ID 7
  // follows it.
  EXPECT_EQ(Read(PathOf("c.rec")).substr(0, 5), "\r\n7\r\n");
}

}  // namespace
}  // namespace belvaro
