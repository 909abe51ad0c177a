// The holter-export importers: Zymed TXT and BEA, Burdick and Mortara.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "ImportHarness.h"
#include "analysis/interchange/Burdick.h"
#include "analysis/interchange/EctopicCorrection.h"
#include "analysis/interchange/Mortara.h"
#include "analysis/interchange/Zymed.h"
#include "shared/Numbers.h"
#include "shared/XorShift.h"

namespace belvaro {
namespace {

using testing::ImportOutcome;
using testing::ImportTest;

// Joins the lines with CRLF after each one, the last included, so every built fixture ends in a
// line break and an empty list gives an empty string.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// Reads whitespace-separated numbers until the first token that is not one or the end of the file;
// a missing file gives an empty vector, which the caller's size check then rejects.
std::vector<double> ReadExpected(const std::string& name) {
  std::ifstream in(std::string(FIXTURE_DIR) + "/holter/" + name);
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// Converts a clock time to a fraction of a day, the unit headerStartTime is compared in: 23:00:00
// gives 82800 / 86400 ≈ 0.9583.
double Days(int h, int m, int s) { return (h * 3600.0 + m * 60.0 + s) / 86400.0; }

class HolterTest : public ImportTest {
 protected:
  // Runs before each test and puts the text scale and all three importers' options back to one
  // baseline. Inside a test, a later case still sees whatever an earlier case set, so each case
  // sets every option it depends on.
  void SetUp() override {
    ImportTest::SetUp();
    ImportOptions.TextScale = 1;
    SetZymedOptions({0, false, false, false, false, false, 20});
    SetBurdickOptions({1, 2, 1, 0, false, 20});
    SetMortaraOptions({1000, false, 20, 2});
  }
  // Writes the text under the given name through Write and imports that path, so a second call
  // with the same name replaces the file.
  ImportOutcome Run(const TImporter& importer, const std::string& name, const std::string& text) {
    return Import(importer, Write(name, text));
  }
  // A refused import: the open dialog again, a message, and no RRI file.
  void ExpectRefused(const ImportOutcome& r, const std::string& messagePart) {
    // A refusal must reopen the open dialog rather than finish.
    EXPECT_TRUE(r.openAgain);
    // Substring match on the last prompt; the whole prompt is printed on failure.
    EXPECT_NE(prompt.LastText().find(messagePart), std::string::npos) << prompt.LastText();
    // Scans the whole test folder, so an .RRI left by an earlier successful import in the same
    // test would fail this; the refusal tests therefore import nothing successfully before calling
    // it.
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      EXPECT_NE(e.path().extension(), ".RRI") << e.path();
  }
};

// ---- Two hours of a real beat list (see make_holter_fixtures.py) ------------------------

TEST_F(HolterTest, RealStretchLoadsWithTheIntervalsOfAnIndependentConversion) {
  // One fixture source checked against an expected interval list, with the options it needs and
  // its expected header start.
  struct Case {
    const char* source;
    const char* expected;
    std::function<TImporter()> importer;
    std::function<void()> options;
    double tolerance;
    double startDays;  // -1: no header line
  };
  // Each beat list except zymed.txt is loaded twice, with correction off and on. Tolerance 0 for
  // BEA still allows the 1e-4 added below.
  const Case cases[] = {
      {"zymed.bea", "zymed.bea.on.expected", ZymedBeaImporter,
       [] {
         SetZymedOptions({0, true, true, true, false, true, 20});
       },
       0, Days(23, 0, 0)},
      {"zymed.bea", "zymed.bea.off.expected", ZymedBeaImporter,
       [] {
         SetZymedOptions({0, false, false, false, false, false, 20});
       },
       0, Days(23, 0, 0)},
      {"zymed.txt", "zymed.txt.expected", ZymedTxtImporter, [] { ImportOptions.TextScale = 1; },
       0.005, -1},
      {"burdick.txb", "burdick.txb.on.expected", BurdickImporter,
       [] {
         SetBurdickOptions({1, 2, 1, 0, true, 20});
       },
       0.005, Days(23, 0, 0)},
      {"burdick.txb", "burdick.txb.off.expected", BurdickImporter,
       [] {
         SetBurdickOptions({1, 2, 1, 0, false, 20});
       },
       0.005, Days(23, 0, 0)},
      {"mortara.txt", "mortara.txt.on.expected", MortaraImporter,
       [] {
         SetMortaraOptions({180, true, 20, 10});
       },
       0.005, Days(23, 0, 0)},
      {"mortara.txt", "mortara.txt.off.expected", MortaraImporter,
       [] {
         SetMortaraOptions({180, false, 20, 10});
       },
       0.005, Days(23, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // The options are global and persist between cases, so every case applies its own full set
    // before importing.
    c.options();
    const std::vector<double> expected = ReadExpected(c.expected);
    // Guards against an expected file that is missing or cut short, for which ReadExpected returns
    // an empty or short list.
    ASSERT_GT(expected.size(), 5000u);
    const std::string text = Read(std::string(FIXTURE_DIR) + "/holter/" + c.source);
    const ImportOutcome r = Run(c.importer(), c.source, text);
    ASSERT_FALSE(r.openAgain) << prompt.LastText();
    // The sizes are asserted first so the loop below never indexes past r.rr.
    ASSERT_EQ(r.rr.size(), expected.size());
    size_t mismatches = 0;
    for (size_t k = 0; k < expected.size(); ++k)
      // The file holds two decimals, the program keeps singles.
      if (std::fabs(r.rr[k] - expected[k]) > c.tolerance + 1e-4) {
        // Only the first four mismatches are reported, to keep the output readable; the full count
        // is still checked after the loop.
        if (++mismatches < 5)
          ADD_FAILURE() << "interval " << k << ": " << r.rr[k] << " vs " << expected[k];
      }
    EXPECT_EQ(mismatches, 0u);
    // The Zymed TXT case passes -1, so its import must report no header line.
    EXPECT_EQ(r.recording.hasHeaderLine, c.startDays >= 0);
    if (c.startDays >= 0) {
      EXPECT_NEAR(r.recording.headerStartTime, c.startDays, 1e-9);
    }
  }
}

// ---- Zymed TXT ---------------------------------------------------------------------------

TEST_F(HolterTest, ZymedTxtIntervals) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int ecgFormatOne;
    std::vector<float> rr;
  };
  // "V 450" then "Q 1150" is traced as (450 + 1150) / 2 = 800, written once for each of the two
  // beats. With ECGFormatOne at 1 the value is a heart rate, and 60000 / 75 = 800.
  const Case cases[] = {
      {"V averaged with the next Q, twice", {"V 450", "Q 1150"}, 0, {800, 800}},
      {"lone Q", {"Q 812"}, 0, {812}},
      {"capped at 3000", {"Q 3500"}, 0, {3000}},
      {"Q 0 writes nothing", {"Q 0", "Q 812"}, 0, {812}},
      {"A after V ignored", {"V 450", "A 300", "Q 1150"}, 0, {800, 800}},
      {"A alone", {"A 500", "Q 1100"}, 0, {800, 800}},
      {"other lines ignored", {"N 999", "", "Q 812"}, 0, {812}},
      {"negative made positive", {"Q -812"}, 0, {812}},
      {"heart rate", {"Q 75"}, 1, {800}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from the current options and changes only the ECG format, so the other fields keep
    // the baseline from SetUp.
    TZymedOptions o = ZymedOptions();
    o.ECGFormatOne = c.ecgFormatOne;
    SetZymedOptions(o);
    // Every case is preceded by the same header and a "Q 0" line, so the case lines start right
    // after the first Q.
    std::vector<std::string> lines = {"Holter Study export", "header", "Q 0"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    const ImportOutcome r = Run(ZymedTxtImporter(), "zymed.txt", Lines(lines));
    ASSERT_FALSE(r.openAgain) << prompt.LastText();
    EXPECT_EQ(r.rr, c.rr);
    // Every case writes the same zymed.RRI. The check after the loop therefore sees only the last
    // case, the heart-rate one.
    EXPECT_EQ(r.output, PathOf("zymed.RRI"));
  }
  // One interval of 800, written twice: the running time and the interval are equal for the first
  // interval.
  EXPECT_EQ(Read(PathOf("zymed.RRI")), "800.00\t800.00\r\n");
  // The format the last case set is what the settings store reads back afterwards.
  EXPECT_EQ(settings.ReadInteger("Zymed Format", "ECG format (one)", -1), 1);
  // ECGFormatOne is still 1 from the last case, so 1600 is read as a heart rate, scaled by 0.5 to
  // 800 bpm, giving 60000 / 800 = 75.
  ImportOptions.TextScale = 0.5;
  const ImportOutcome r = Run(ZymedTxtImporter(), "zymed.txt", Lines({"Study", "Q 0", "Q 1600"}));
  EXPECT_EQ(r.rr, (std::vector<float>{75}));  // heart rate 1600 * 0.5 = 800 bpm
}

TEST_F(HolterTest, ZymedTxtRefusals) {
  // "Studying" as the first line is refused, while "Study" is accepted in the cases below.
  EXPECT_TRUE(Run(ZymedTxtImporter(), "a.txt", Lines({"Studying", "Q 0", "Q 812"})).openAgain);
  // Importing the same file again shows the format box, naming the format the file was expected to
  // have.
  EXPECT_EQ(Import(ZymedTxtImporter(), PathOf("a.txt")).boxes,
            std::vector<std::string>{"a Philips\u2122 Zymed\u2122 TXT format|"});
  // A number with stray characters is refused, and the message names the line, here the third.
  ExpectRefused(Run(ZymedTxtImporter(), "b.txt", Lines({"Study", "Q 0", "Q 8x2"})),
                "Line 3 of the file");
  ExpectRefused(Run(ZymedTxtImporter(), "c.txt", Lines({"Study", "no interval"})),
                "ends before its first \"Q\"");
  // Q lines that are all zero leave nothing to write, and that is refused.
  ExpectRefused(Run(ZymedTxtImporter(), "d.txt", Lines({"Study", "Q 0", "Q 0"})),
                "holds no RR intervals");
  // A scale of 0 is refused, and the message names the setting.
  ImportOptions.TextScale = 0;
  ExpectRefused(Run(ZymedTxtImporter(), "e.txt", Lines({"Study", "Q 0", "Q 812"})),
                "[Text Format] \"scale\"");
}

// ---- Zymed BEA ---------------------------------------------------------------------------

// A beat list: NORMAL beats every 800 ms from `start` (line 1 is one of them),
// then the given lines.
std::string BeaFile(const std::vector<std::string>& tail, int normals = 11, double start = 1000) {
  // The beat times are written as whole milliseconds. With 11 normals from 1000 they are 1000,
  // 1800 … 9000, ten intervals of 800.
  std::vector<std::string> lines;
  for (int k = 0; k < normals; ++k)
    lines.push_back(std::to_string(static_cast<long long>(start + 800.0 * k)) + " NORMAL");
  lines.insert(lines.end(), tail.begin(), tail.end());
  return Lines(lines);
}

TEST_F(HolterTest, ZymedBeaCorrectionAgainstTheRunningMean) {
  struct Case {
    const char* name;
    std::vector<std::string> tail;  // after eleven NORMAL beats 1000..9000: ten intervals of 800
    TZymedOptions options;
    std::vector<float> after;  // the intervals after the first ten
  };
  const TZymedOptions on{0, false, false, false, false, true, 20};
  // Traced: 982 joins a window of nine 800s, sum 8182, reference 818. The 20% band 654.4–981.6
  // excludes 982, so 818 is written. For 981 the sum is 8181, the reference is still 818 and the
  // band still holds 981, so it is kept.
  const Case cases[] = {
      {"982 replaced by 818", {"9982 NORMAL"}, on, {818}},
      {"981 kept", {"9981 NORMAL"}, on, {981}},
      // The window holds 982, not 818: the next reference is 837, not 821.
      {"window keeps the raw interval", {"9982 NORMAL", "10970 NORMAL"}, on, {818, 988}},
      {"correction off", {"9982 NORMAL"}, {0, false, false, false, false, false, 20}, {982}},
      {"APC splits the interval",
       {"9000 APC", "10600 NORMAL"},
       {0, true, false, false, false, false, 20},
       {800, 800}},
      {"APC off counts as a beat", {"9500 APC", "10600 NORMAL"}, {}, {500, 1100}},
      {"SUBTYPE before NORMAL left out",
       {"9400 SUBTYPE", "10600 NORMAL"},
       {0, false, true, false, false, false, 20},
       {1600}},
      {"SUBTYPE before another class kept",
       {"9400 SUBTYPE", "10000 VPC"},
       {0, false, true, false, false, false, 20},
       {400, 600}},
      {"RHYTHM and AUX skipped", {"9100 RHYTHM", "9200 AUX", "9800 NORMAL"}, {}, {800}},
      {"ARFCT skipped",
       {"9300 ARFCT", "9800 NORMAL"},
       {0, false, false, true, false, false, 20},
       {800}},
      {"ARFCT as a beat", {"9300 ARFCT", "9800 NORMAL"}, {}, {300, 500}},
      {"a line without a number ends the list", {"9800 NORMAL", "", "10600 NORMAL"}, {}, {800}},
  };
  // The options carry over between cases, so each case sets its own, with an empty brace list
  // meaning all zero and false.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetZymedOptions(c.options);
    const ImportOutcome r = Run(ZymedBeaImporter(), "list.bea", BeaFile(c.tail, 11, 1000));
    ASSERT_FALSE(r.openAgain) << prompt.LastText();
    // The eleven NORMAL beats always give ten intervals of 800 before the case's own intervals.
    std::vector<float> expected(10, 800);
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(r.rr, expected);
  }
  // The last case used empty options, and its APC flag is read back from the settings store as
  // "0".
  EXPECT_EQ(settings.ReadString("Zymed Format", "APC", ""), "0");
}

TEST_F(HolterTest, ZymedBeaOutputForm) {
  // Three beats from 36000000 ms, which is 10:00:00. The first output line carries that time, and
  // each following line holds the running time in exponent form and then the interval.
  const ImportOutcome r = Run(ZymedBeaImporter(), "list.bea", BeaFile({}, 3, 36000000));
  ASSERT_FALSE(r.openAgain);
  EXPECT_EQ(Read(r.output),
            "1/1/00\t10:0:0\r\n"
            " 8.00000000000000E+0002 800\r\n"
            " 1.60000000000000E+0003 800\r\n");
}

TEST_F(HolterTest, ZymedBeaFirstReference) {
  // The first reference is the mean NORMAL interval of lines 2 to 32.
  EXPECT_EQ(BeaFirstReference({1000, 1800, 2600, 3400}), 800);
  // One beat time has no interval, and the reference is then 0.
  EXPECT_EQ(BeaFirstReference({1000}), 0);
  // 31 NORMAL beats in the preview (the table takes them all).
  EXPECT_EQ(ZymedBeaPreview(Write("long.bea", BeaFile({}, 40))).NormalTimes.size(), 31u);
  // Midnight inside the preview: the times go on past the day.
  const TBeaPreview p = ZymedBeaPreview(Write("night.bea", BeaFile({}, 3, 86399000)));
  // Beats at 86399000, 86399800 and 86400600 run past one day in milliseconds, and the intervals
  // stay at 800.
  EXPECT_EQ(BeaFirstReference(p.NormalTimes), 800);

  // Without NORMAL beats the first ten intervals go unchecked.
  SetZymedOptions({0, false, false, false, false, true, 20});
  std::vector<std::string> lines;
  for (int k = 0; k < 12; ++k)
    lines.push_back(std::to_string(1000 + 800 * k + (k == 5 ? 900 : 0)) + " VPC");
  const ImportOutcome r = Run(ZymedBeaImporter(), "vpc.bea", Lines(lines));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  // Eleven intervals, one running backwards (not written); 1700 is not checked.
  EXPECT_EQ(r.rr, (std::vector<float>{800, 800, 800, 800, 1700, 800, 800, 800, 800, 800}));
}

// Beat times in every spelling the number reader takes give the same
// intervals as plain whole milliseconds; the progress ends at 100.
TEST_F(HolterTest, ZymedBeaTimeSpellings) {
  // With empty options, no correction applies, so only the reading of the times is compared.
  SetZymedOptions({});
  // Each row is the same five times, 800 ms apart, written with leading zeros, decimals, an
  // exponent, a plus sign, a decimal comma, or padding spaces.
  const std::vector<std::vector<std::string>> spellings = {
      {"1000", "1800", "2600", "3400", "4200"},
      {"0001000", "000000000001800", "0000000000002600", "3400", "4200"},
      {"1000.0", "1800.00", "2600", "3.4e3", "+4200"},
      {"1000,0", "1800", "2600,00", "3400", "4200.000000000000000001"},
      {"1000", " 1800", "  2600", "3400 ", "4200  "},
  };
  for (const auto& times : spellings) {
    std::vector<std::string> lines;
    for (const std::string& t : times) lines.push_back(t + " NORMAL");
    const ImportOutcome r = Run(ZymedBeaImporter(), "spelt.bea", Lines(lines));
    ASSERT_FALSE(r.openAgain) << times[1] << " " << prompt.LastText();
    EXPECT_EQ(r.rr, (std::vector<float>{800, 800, 800, 800})) << times[1];
    // The progress shown must reach 100 whatever the spelling.
    EXPECT_EQ(r.percentShown, 100) << times[1];
  }
}

TEST_F(HolterTest, ZymedBeaPassesMidnight) {
  const ImportOutcome r =
      Run(ZymedBeaImporter(), "night.bea",
          Lines({"86398400 NORMAL", "86399200 NORMAL", "400 NORMAL", "1200 NORMAL"}));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  // Traced: 86399200 to 400 crosses midnight, (86400000 − 86399200) + 400 = 1200.
  EXPECT_EQ(r.rr, (std::vector<float>{800, 1200, 800}));
}

TEST_F(HolterTest, ZymedBeaRefusals) {
  // A label before the number, an extra field, no label, and an empty line are each refused with
  // the BEA format box.
  for (const char* line1 : {"NORMAL 1000", "1000 NORMAL 2", "1000", ""}) {
    SCOPED_TRACE(line1);
    const ImportOutcome r = Run(ZymedBeaImporter(), "bad.bea", Lines({line1, "1800 NORMAL"}));
    EXPECT_TRUE(r.openAgain);
    EXPECT_EQ(r.boxes, std::vector<std::string>{"a Philips\u2122 Zymed\u2122 BEA format|"});
  }
  // A single beat gives no interval, and that is refused.
  ExpectRefused(Run(ZymedBeaImporter(), "one.bea", Lines({"1000 NORMAL"})), "holds no RR");
}

// Beat times far past a day (a damaged list) give intervals of the largest
// whole number; a dozen of them, through the running mean, convert without
// overflow, correction on or off, and the beats after them are whole again.
// Written with an exponent or in 20 and more digits (beyond any whole number
// of 64 bits).
TEST_F(HolterTest, ZymedBeaHugeBeatTimes) {
  // "1e300"-style times and "1" followed by 19 zeros, 10^19, both exceed the largest 64-bit whole
  // number.
  for (const char* tail : {"e300", "0000000000000000000"}) {
    std::vector<std::string> lines = {"0 X", "1 NORMAL"};
    for (int k = 1; k <= 12; ++k) lines.push_back(std::to_string(k) + tail + " NORMAL");
    for (const bool correct : {false, true}) {
      SCOPED_TRACE(std::string(tail) + (correct ? " correction on" : " correction off"));
      SetZymedOptions({0, false, false, false, false, correct, 20});
      const ImportOutcome r = Run(ZymedBeaImporter(), "damaged.bea", Lines(lines));
      ASSERT_FALSE(r.openAgain) << prompt.LastText();
      ASSERT_EQ(r.rr.size(), 12u);
      // Only the last interval is checked: it must be the largest 64-bit value converted to float,
      // whether the correction is on or off.
      EXPECT_EQ(r.rr.back(), static_cast<float>(std::numeric_limits<int64_t>::max()));
    }
  }
}

// ---- Burdick -----------------------------------------------------------------------------

TEST_F(HolterTest, BurdickSeparatorsAndCorrection) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    TBurdickOptions options;
    std::vector<float> rr;
  };
  // Correction on, with the same first four fields as the baseline.
  const TBurdickOptions on{1, 2, 1, 0, true, 20};
  // The traces match a 20% band around 800, inclusive: 640 and 960 are kept, while 961 is replaced
  // by 857, taken from the heart-rate column. A row with HR −1 or 0 is dropped, so 950 is still
  // checked against 800. With the RR column at 9, past the last column, the intervals follow the
  // heart rate: 75 gives 800 and 80 gives 750. The gain case reads 0,8 × 1000 = 800.
  const Case cases[] = {
      {"semicolons",
       {"Msec;Beat;RR;HR", "36000000;1;800;75", "36000812;2;812,5;74"},
       {},
       {800, 812.5}},
      {"commas", {"Msec,Beat,RR,HR", "36000000,1,800,75", "36000812,2,812.5,74"}, {}, {800, 812.5}},
      {"960 kept", {"Msec;Beat;RR;HR", "0;1;800;75", "0;2;960;75"}, on, {800, 960}},
      {"640 kept", {"Msec;Beat;RR;HR", "0;1;800;75", "0;2;640;75"}, on, {800, 640}},
      {"961 from the heart rate", {"Msec;Beat;RR;HR", "0;1;800;75", "0;2;961;70"}, on, {800, 857}},
      {"HR -1 dropped, 800 stays the reference",
       {"Msec;Beat;RR;HR", "0;1;800;75", "0;2;1200;-1", "0;3;950;75"},
       on,
       {800, 950}},
      {"HR 0 dropped", {"Msec;Beat;RR;HR", "0;1;800;75", "0;2;1200;0"}, on, {800}},
      {"no number skipped",
       {"Msec;Beat;RR;HR", "0;1;800;75", "0;2;--;75", "0;3;810;75"},
       {},
       {800, 810}},
      {"column past the last",
       {"Msec;Beat;RR;HR", "0;1;800;75", "0;2;900;80"},
       {1, 9, 1, 1, false, 20},
       {800, 750}},
      {"gain", {"Msec;Beat;RR;HR", "0;1;0,8;75"}, {1, 2, 1000, 0, false, 20}, {800}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetBurdickOptions(c.options);
    const ImportOutcome r = Run(BurdickImporter(), "beats.txb", Lines(c.lines));
    ASSERT_FALSE(r.openAgain) << prompt.LastText();
    ASSERT_EQ(r.rr.size(), c.rr.size());
    // Values such as 812.5 are compared within 0.005, since they pass through floats.
    for (size_t k = 0; k < c.rr.size(); ++k) EXPECT_NEAR(r.rr[k], c.rr[k], 0.005) << k;
  }
  // The last case's gain of 1000 is read back from the settings store.
  EXPECT_EQ(settings.ReadString("Burdick Format", "gain", ""), "1000");
  SetBurdickOptions({1, 2, 1, 0, false, 20});
  const ImportOutcome r =
      Run(BurdickImporter(), "ten.txb", Lines({"Msec;Beat;RR;HR", "36000000;1;800;75"}));
  // A first Msec of 36000000 becomes the header time 10:0:0.
  EXPECT_EQ(Read(r.output), "1/1/00\t10:0:0\r\n800.00\t800.00\r\n");
}

TEST_F(HolterTest, BurdickRefusals) {
  // Three columns without HR are treated as another format, and the BEA-style format box is shown.
  const ImportOutcome foreign = Run(BurdickImporter(), "x.txb", Lines({"Msec;Beat;RR", "0;1;800"}));
  EXPECT_EQ(foreign.boxes, std::vector<std::string>{"a Burdick\u2122 TXB format|"});
  // An HR value that is not a number refuses the whole file.
  ExpectRefused(Run(BurdickImporter(), "y.txb", Lines({"Msec;Beat;RR;HR", "0;1;800;n/a"})),
                "Selected file is not a Burdick\u2122 TXB compatible file!");
  // A header row with no beats is refused.
  ExpectRefused(Run(BurdickImporter(), "z.txb", Lines({"Msec;Beat;RR;HR"})), "not a Burdick");
  // A gain of 0 is refused, and the message names the setting.
  SetBurdickOptions({1, 2, 0, 0, false, 20});
  ExpectRefused(Run(BurdickImporter(), "g.txb", Lines({"Msec;Beat;RR;HR", "0;1;800;75"})),
                "[Burdick Format] \"gain\"");
}

// ---- Mortara -----------------------------------------------------------------------------

std::vector<std::string> MortaraHead(const std::string& name = "Smith John",
                                     const std::string& date = "03/15/2004",
                                     const std::string& start = "10:15:30") {
  // The header lines come before a fixed sequence of demographic lines, ending in the "Num Time
  // label Fail" column header and its dashed underline. The beat rows follow those.
  std::vector<std::string> h = {"H-Scribe", "v4", "", "Patient demographics", ""};
  const std::vector<std::string> block = {"Patient Name: " + name,
                                          "Patient ID: 42",
                                          "x: x",
                                          "Sex: F",
                                          "Birth: 1/2/1950",
                                          "Physician: Dr. A",
                                          "note  one",
                                          "note two",
                                          "note three",
                                          "note four",
                                          "y: y",
                                          "Technician: T",
                                          "Analyst: B",
                                          "Record Date: " + date,
                                          "Start Time: " + start,
                                          "a: a",
                                          "b: b"};
  h.insert(h.end(), block.begin(), block.end());
  h.push_back("Num Time label Fail");
  h.push_back("--- ---- ----- ----");
  return h;
}

std::string MortaraFile(const std::vector<std::pair<int, std::string>>& rows,
                        std::vector<std::string> head = MortaraHead()) {
  // The rows are numbered from 1 and written as "n  time label 0".
  int n = 0;
  for (const auto& [time, label] : rows)
    head.push_back(std::to_string(++n) + "  " + std::to_string(time) + " " + label + " 0");
  return Lines(head);
}

TEST_F(HolterTest, MortaraConversion) {
  struct Case {
    const char* name;
    // The options below give rate 1000, a 20% band, and 2 reference intervals.
    std::vector<std::pair<int, std::string>> rows;  // rate 1000, two reference intervals
    bool remove;
    std::vector<float> rr;
  };
  const Case cases[] = {
      {"1000 to 1800", {{1000, "0"}, {1800, "0"}, {2600, "0"}}, false, {800, 800}},
      {"after a V row the interval is the reference",
       {{1000, "0"}, {1800, "0"}, {2600, "0"}, {3000, "V"}, {4500, "0"}, {5300, "0"}},
       false,
       {800, 800, 400, 400, 800}},
      {"2000 ms and more never written",
       {{1000, "0"}, {1800, "0"}, {2600, "0"}, {4600, "0"}, {5400, "0"}},
       false,
       {800, 800, 800}},
      {"abnormal outside the band replaced",
       {{1000, "0"}, {1800, "0"}, {2600, "0"}, {3000, "V"}, {3800, "0"}},
       true,
       {800, 800, 800, 800}},
      {"normal outside the band left out",
       {{1000, "0"}, {1800, "0"}, {2600, "0"}, {3700, "0"}, {4500, "0"}, {5300, "0"}},
       true,
       {800, 800, 800}},
  };
  // Each case writes the same output file, so the checks after the loop read only the last case's
  // file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetMortaraOptions({1000, c.remove, 20, 2});
    const ImportOutcome r = Run(MortaraImporter(), "holter.txt", MortaraFile(c.rows));
    ASSERT_FALSE(r.openAgain) << prompt.LastText();
    EXPECT_EQ(r.rr, c.rr);
  }
  // The left-out intervals stay in the running time: 800, 1600, 4300 (not 2400);
  // 800 after 1100 is outside the band around 1100.
  const std::string text = Read(PathOf("Smith John ; 03-15-2004.RRI"));
  EXPECT_NE(text.find("\n4300.00\t800.00"), std::string::npos) << text;
  // The first output line holds the header's record date and start time, separated by a tab.
  EXPECT_EQ(text.substr(0, text.find('\n')), "03/15/2004\t10:15:30\r");
}

TEST_F(HolterTest, MortaraNamesAndPatientRecord) {
  const ImportOutcome r =
      Run(MortaraImporter(), "holter.txt", MortaraFile({{1000, "0"}, {1800, "0"}, {2600, "0"}}));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  // The output name is the patient name, then " ; ", then the record date with its slashes turned
  // into dashes.
  EXPECT_EQ(r.output, PathOf("Smith John ; 03-15-2004.RRI"));
  // The .rec lists name, ID, birth date, two empty lines, sex, physician, then technician and
  // analyst joined by ", ", then the four notes indented. The double space in "note  one" comes
  // out as one.
  EXPECT_EQ(Read(PathOf("Smith John ; 03-15-2004.rec")),
            "Smith John\r\n42\r\n1/2/1950\r\n\r\n\r\nF\r\nDr. A\r\nT, B\r\n  note one\r\n"
            "  note two\r\n  note three\r\n  note four\r\n");
  struct Case {
    std::string name, expected;
  };
  // The apostrophe is dropped and the slash becomes a dash. An empty name leaves only " ; date".
  const Case cases[] = {
      {"O'Brien/Ann", "OBrien-Ann ; 03-15-2004.RRI"},
      {"", " ; 03-15-2004.RRI"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MortaraOutputName(Write("h.txt", Lines(MortaraHead(c.name)))), PathOf(c.expected));
  // No letter or digit: the source's own name.
  auto head = MortaraHead("", "//");
  EXPECT_EQ(MortaraOutputName(Write("rec7.txt", Lines(head))), PathOf("rec7.RRI"));

  // Clock times with AM and PM.
  struct Clock {
    const char* text;
    double ms;  // -1: no time
  };
  // 12 AM is midnight (0) and 12 PM is noon (43200000). Minutes of 75, hour 13 with PM, and a word
  // are all refused.
  const Clock clocks[] = {
      {"10:15:30", 36930000}, {"12 AM", 0},   {"12:30:00 AM", 1800000}, {"11:00:00 PM", 82800000},
      {"12:00 PM", 43200000}, {"9:75:0", -1}, {"13:00 PM", -1},         {"noon", -1}};
  for (const auto& c : clocks) {
    double ms = -1;
    EXPECT_EQ(ReadClockTime(c.text, ms), c.ms >= 0) << c.text;
    if (c.ms >= 0) {
      EXPECT_EQ(ms, c.ms) << c.text;
    }
  }
}

TEST_F(HolterTest, MortaraHeaderTimeReadsBack) {
  struct Case {
    const char* start;
    bool header;
    double days;
  };
  // A start time that can't be read, or is empty, leaves the recording without a header line; the
  // import itself still succeeds.
  const Case cases[] = {{"11:00:00 PM", true, Days(23, 0, 0)},
                        {"12 AM", true, 0},
                        {"9:75:0", false, 0},
                        {"", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    const ImportOutcome r = Run(
        MortaraImporter(), "t.txt",
        MortaraFile({{1000, "0"}, {1800, "0"}, {2600, "0"}}, MortaraHead("A", "1/1/04", c.start)));
    ASSERT_FALSE(r.openAgain) << prompt.LastText();
    EXPECT_EQ(r.recording.hasHeaderLine, c.header);
    EXPECT_EQ(r.rr.front(), 800);  // the header line never loads as a beat
    if (c.header) {
      EXPECT_NEAR(r.recording.headerStartTime, c.days, 1e-9);
    }
  }
}

TEST_F(HolterTest, MortaraRefusals) {
  // Four lines without the expected header are treated as another format.
  const ImportOutcome foreign = Run(MortaraImporter(), "x.txt", Lines({"a", "b", "c", "Patient"}));
  EXPECT_EQ(foreign.boxes, std::vector<std::string>{"a Mortara\u2122 TXT format|"});
  auto head = MortaraHead();
  head.resize(head.size() - 2);  // no beat table
  ExpectRefused(Run(MortaraImporter(), "a.txt", Lines(head)), "holds no beat table");
  // Two rows give one interval, fewer than the 2 reference intervals the options ask for.
  ExpectRefused(Run(MortaraImporter(), "b.txt", MortaraFile({{1000, "0"}, {1800, "0"}})),
                "ends before the 2 intervals");
  // A sampling rate of 0 and an "nr. RRI" of 0 are each refused, and the message names the
  // setting.
  SetMortaraOptions({0, false, 20, 2});
  ExpectRefused(
      Run(MortaraImporter(), "c.txt", MortaraFile({{1000, "0"}, {1800, "0"}, {2600, "0"}})),
      "\"sampling rate\"");
  SetMortaraOptions({1000, false, 20, 0});
  ExpectRefused(
      Run(MortaraImporter(), "d.txt", MortaraFile({{1000, "0"}, {1800, "0"}, {2600, "0"}})),
      "\"nr. RRI\"");
  // A refused import writes no patient record either.
  EXPECT_FALSE(std::filesystem::exists(PathOf("Smith John ; 03-15-2004.rec")));
}

// ---- Garbage never crashes ----------------------------------------------------------------

TEST_F(HolterTest, GarbageAndCutFilesEndInAMessage) {
  std::string noise;
  // The 5000 bytes are deterministic, so any failure reproduces. Because 7919 is odd, every byte
  // value occurs.
  for (int k = 0; k < 5000; ++k) noise += static_cast<char>((k * 7919 + 13) % 256);
  // The last label is cut short to "NORM".
  const std::string bea = BeaFile({"9800 NORMAL", "10600 NORM"});
  const std::string mortara = MortaraFile({{1000, "0"}, {1800, "0"}, {2600, "0"}, {3400, "V"}});
  const std::pair<std::function<TImporter()>, std::string> sources[] = {
      {ZymedTxtImporter, Lines({"Study", "Q 0", "Q 812", "V 4"})},
      {ZymedBeaImporter, bea},
      {BurdickImporter, Lines({"Msec;Beat;RR;HR", "0;1;800;75", "0;2;810;75"})},
      {MortaraImporter, mortara},
  };
  for (const auto& [importer, text] : sources) {
    // Each source is cut at 0, at 7, at a third, at half, and at three bytes short of its end.
    // Each result must either be refused or hold at least one interval, and every interval must be
    // positive.
    for (size_t cut : {size_t(0), size_t(7), text.size() / 3, text.size() / 2, text.size() - 3}) {
      const ImportOutcome r = Run(importer(), "cut.dat", text.substr(0, cut));
      if (!r.openAgain) {
        EXPECT_FALSE(r.rr.empty());
      }
      for (float rr : r.rr) EXPECT_GT(rr, 0);
    }
    // Half a valid file followed by noise may load, but only positive intervals.
    const ImportOutcome g = Run(importer(), "noise.dat", text.substr(0, text.size() / 2) + noise);
    for (float rr : g.rr) EXPECT_GT(rr, 0);
    // Noise alone is always refused.
    EXPECT_TRUE(Run(importer(), "noise2.dat", noise).openAgain);
  }
}

TEST(EctopicCorrection, BandAndRunningMean) {
  // A 20% band around 800 is 640–960. Holds includes both ends; HoldsStrictly does not.
  const TDeviationBand band = DeviationBand(800, 20);
  EXPECT_TRUE(band.Holds(640));
  EXPECT_TRUE(band.Holds(960));
  EXPECT_FALSE(band.HoldsStrictly(960));
  EXPECT_FALSE(band.Holds(960.5));
  // Without a first reference the first ten go unchecked; then the reference
  // of nine 800s and 985 is 818.5, rounded to the even 818.
  TRunningMeanCorrection mean(true, 20, 0);
  EXPECT_EQ(mean.Correct(5000), 5000);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(mean.Correct(800), 800);
  EXPECT_EQ(mean.Correct(985), 818);
  EXPECT_EQ(mean.Reference(), 818);
  // With the correction off, even a far-off interval passes unchanged despite a first reference of
  // 800.
  TRunningMeanCorrection off(false, 20, 800);
  EXPECT_EQ(off.Correct(5000), 5000);
}

// Checks every interval of `rr` against the rule written out plainly (once
// ten have come, the rounded mean of the last ten raw intervals, this one
// included, its band made anew for every interval), with a first reference
// of 800.
void ExpectTheRule(const std::vector<int64_t>& rr, int percent) {
  // Mirrors the correction step by step. The first ten intervals are checked against 800. From the
  // eleventh on, the reference is the mean of the last ten raw intervals, this one included. The
  // sum is kept in 128 bits because ten values near the largest whole number overflow 64.
  TRunningMeanCorrection mean(true, percent, 800);
  std::vector<int64_t> window;
  for (std::size_t i = 0; i < rr.size(); ++i) {
    int64_t reference = 800;
    // Checked before the push, so the window holds eleven values for a moment and the oldest is
    // dropped.
    const bool full = window.size() == 10;
    window.push_back(rr[i]);
    if (full) {
      window.erase(window.begin());
      __int128 sum = 0;
      for (int64_t w : window) sum += w;
      reference = Round(static_cast<double>(sum) / 10);
    }
    const int64_t want =
        DeviationBand(static_cast<double>(reference), percent).Holds(static_cast<double>(rr[i]))
            ? rr[i]
            : reference;
    ASSERT_EQ(mean.Correct(rr[i]), want) << "interval " << i << ", " << percent << " %";
  }
}

// References that come back after changing, bounds hit exactly, sums past 64
// bits, several limits.
TEST(EctopicCorrection, EveryIntervalAsTheRuleGivesIt) {
  // A fixed seed makes the 20000 intervals the same on every run.
  testing::XorShift64 random(4242);
  std::vector<int64_t> rr;
  for (int i = 0; i < 20000; ++i) {
    const uint64_t r = random.Next();
    // About one in 97 is anywhere in 0–4999, to move the reference. About one in 7 is a third of
    // the 64-bit maximum, so ten of them overflow a 64-bit sum. The rest stay near 800, within
    // 780–820.
    rr.push_back(r % 97 == 0  ? static_cast<int64_t>(r % 5000)
                 : r % 7 == 0 ? std::numeric_limits<int64_t>::max() / 3
                              : 780 + static_cast<int64_t>(r % 41));
  }
  for (const int percent : {0, 5, 20, 100}) ExpectTheRule(rr, percent);
}

// The whole-number shortcut ends at window sums of 2^50 and intervals of
// 2^40; on either side of those limits, and for limits outside 0..100 %, the
// answers are the rule's: means that end in a half (odd and even), bounds
// hit exactly and missed by one.
TEST(EctopicCorrection, TheRulesAnswersAcrossTheWholeNumberLimits) {
  constexpr int64_t interval = int64_t{1} << 40, sum = int64_t{1} << 50;
  // Bases on either side of 2^40, and of 2^50 / 10, where ten equal intervals sum to 2^50.
  const int64_t bases[] = {800,           interval - 76, interval - 1, interval,
                           interval + 24, sum / 10 - 3,  sum / 10,     sum / 10 + 7};
  // 101 % takes the lower bound below zero.
  for (const int percent : {0, 5, 20, 100, 101}) {
    std::vector<int64_t> rr;
    for (const int64_t base : bases) {
      // Ten copies fill the window, so the reference equals the base before the probes.
      rr.insert(rr.end(), 10, base);
      for (int64_t d = -2; d <= 2; ++d) {
        // The probes are the lower and upper band bounds, each ±2. Integer division makes base /
        // 100 × (100 ± percent) the exact bound only when the base is a multiple of 100.
        rr.push_back(base / 100 * (100 - percent) + d);
        rr.push_back(base / 100 * (100 + percent) + d);
      }
      // The window's sum ends in 5: its tenth a half.
      for (int64_t d = 0; d < 20; ++d) rr.push_back(base + (d % 2 == 0 ? 5 : -5) + d / 2);
    }
    SCOPED_TRACE(percent);
    ExpectTheRule(rr, percent);
  }
}

// Intervals of the largest whole number (what a damaged beat time gives) fill
// the window and move through it without overflowing the window's sum, with
// the correction on or off; once they have left, the reference is exact again.
TEST(EctopicCorrection, LargestIntervalsPassThroughTheWindow) {
  constexpr int64_t huge = std::numeric_limits<int64_t>::max();
  for (const bool enabled : {false, true}) {
    SCOPED_TRACE(enabled ? "correction on" : "correction off");
    TRunningMeanCorrection mean(enabled, 20, 800);
    // With the correction on, the first ten are checked against the first reference of 800 and
    // replaced by it. After that the window holds only the largest values, the reference equals
    // them, and they are kept.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(mean.Correct(huge), enabled && k < 10 ? 800 : huge);
    EXPECT_EQ(mean.Reference(), huge);
    // Ten intervals of 801 push every large value out of the window, so the reference is exactly
    // 801 and 800 falls inside its band.
    for (int k = 0; k < 10; ++k) mean.Correct(801);
    EXPECT_EQ(mean.Reference(), 801);
    EXPECT_EQ(mean.Correct(800), 800);
  }
}

}  // namespace
}  // namespace belvaro
