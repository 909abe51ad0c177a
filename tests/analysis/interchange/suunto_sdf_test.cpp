/*
 * Tests the Suunto SDF importer from the parsing of the start value up to the written .RRI file.
 * SuuntoStart splits the start value into the date and time texts used in the header line, and
 * HeaderReadsBack decides which of those texts form a valid header. SuuntoTest imports through the
 * ImportTest harness, either from a fixture of a real series or from text written into rec.sdf,
 * and checks the intervals kept, the output file and whether the open dialog is shown again.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DeviceFixtures.h"
#include "ImportHarness.h"
#include "analysis/interchange/SuuntoSDF.h"

namespace belvaro {
namespace {

namespace fs = std::filesystem;
namespace ex = device_expected;
using namespace testing;

TEST(SuuntoStart, DateAndTimeOfTheStartValue) {
  struct Case {
    const char* value;
    const char* date;
    const char* time;
  };
  // Dotted day-first dates come back with slashes, 12-hour times become 24-hour ones (12 AM is 0),
  // a leading zero of the hour is dropped, a dot before the seconds reads as a colon, and a
  // missing or non-numeric time gives an empty time.
  const Case cases[] = {
      {"15.03.2004 10:15:30", "15/03/2004", "10:15:30"},
      {"  15.03.2004   10:15:30.0 ", "15/03/2004", "10:15:30"},
      {"3/15/2004 02:05:09 PM", "3/15/2004", "14:05:09"},
      {"3/15/2004 12:05:09 PM", "3/15/2004", "12:05:09"},
      {"3/15/2004 12:05:09 AM", "3/15/2004", "0:05:09"},
      {"3/15/2004 02:05:09 AM", "3/15/2004", "2:05:09"},
      {"15.03.2004 09:05:00", "15/03/2004", "9:05:00"},
      {"2004-03-15 10:15.30", "2004-03-15", "10:15:30"},
      {"15.03.04 10:15:30", "15.03.04", "10:15:30"},  // short date as it stands
      {"15.03.2004", "15/03/2004", ""},               // no time part
      {"15.03.2004 x0:15:30", "15/03/2004", ""},      // hours no number
  };
  for (const auto& c : cases) {
    const TSuuntoStart s = SuuntoStart(c.value);
    EXPECT_EQ(s.DateText, c.date) << c.value;
    EXPECT_EQ(s.TimeText, c.time) << c.value;
  }
}

// Only times with minutes below 60 read back, and a tab in the date fails even with a good time.
TEST(HeaderReadsBack, OnlyTimesOfDay) {
  EXPECT_TRUE(HeaderReadsBack("2004/03/15", "10:15:30"));
  EXPECT_TRUE(HeaderReadsBack("1/1/00", "0:05:09"));
  EXPECT_FALSE(HeaderReadsBack("1/1/00", "9:75:0"));
  EXPECT_FALSE(HeaderReadsBack("1/1/00", ""));
  EXPECT_FALSE(HeaderReadsBack("1/1/00", "PM"));
  EXPECT_FALSE(HeaderReadsBack("a\tb", "10:15:30"));
}

class SuuntoTest : public ImportTest {
 protected:
  testing::ImportOutcome RunText(const std::string& text) {
    return Import(SuuntoImporter(), Write("rec.sdf", text));
  }
  void ExpectFixture(const char* name, const char* header, const std::vector<double>& rr) {
    const std::string source = PathOf(name);
    // The fixture is copied into the temporary folder so the .RRI is written there and not beside
    // the fixture.
    fs::copy_file(kDevices / name, source);
    const auto r = Import(SuuntoImporter(), source);
    ASSERT_FALSE(r.openAgain) << name << ": " << prompt.LastText();
    EXPECT_EQ(FirstLine(Read(r.output)), header) << name;
    ExpectSeries(r.rr, rr, name);
    EXPECT_TRUE(r.recording.hasHeaderLine);
  }
};

TEST_F(SuuntoTest, FixturesFromARealSeries) {
  ExpectFixture("suunto_dmy.sdf", "15/03/2004\t10:15:30", ex::kSuuntoDmyRR);
  ExpectFixture("suunto_mdy_pm.sdf", "3/15/2004\t14:05:09", ex::kSuuntoMdyRR);
}

TEST_F(SuuntoTest, IntervalsOutsideTheRangeAreDropped) {
  // 0, 99.9 and 3000.1 are dropped while the limits 100 and 3000 are kept, the blank line is
  // skipped and "812 ms" reads as 812.
  const auto r = RunText(
      Lines({"STARTTIME=15.03.2004 10:15:30", "0", "99.9", "3000.1", "100", "", "3000", "812 ms"}));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  EXPECT_EQ(r.rr, (std::vector<float>{100, 3000, 812}));
  // Each row is the running time and the interval: 100, 100 + 3000 = 3100, 3100 + 812 = 3912.
  EXPECT_EQ(Read(r.output),
            "15/03/2004\t10:15:30\r\n100.00\t100.00\r\n3100.00\t3000.00\r\n3912.00\t812.00\r\n");
}

TEST_F(SuuntoTest, TheOnlyNumericLineLastStillConverts) {
  const auto r = RunText(Lines({"STARTTIME=15.03.2004 10:15:30", "[DATA]", "812"}));
  ASSERT_FALSE(r.openAgain);
  EXPECT_EQ(r.rr, (std::vector<float>{812}));
}

TEST_F(SuuntoTest, AStartWithoutATimeGivesNoHeader) {
  const auto r = RunText(Lines({"STARTTIME=15.03.2004", "812", "790"}));
  ASSERT_FALSE(r.openAgain);
  // Without a time no header line is written, so the output starts with the first beat.
  EXPECT_EQ(FirstLine(Read(r.output)), "812.00\t812.00");
  EXPECT_EQ(r.rr, (std::vector<float>{812, 790}));
}

TEST_F(SuuntoTest, BadInputLeavesNothing) {
  struct Case {
    const char* name;
    std::string text;
    bool box;
  };
  // Files with a missing or unreadable structure show the Suunto example box; readable files whose
  // content fails get one prompt message instead.
  const Case cases[] = {
      {"no start line", Lines({"VERSION=1", "812"}), true},
      {"no numeric line", Lines({"STARTTIME=15.03.2004 10:15:30", "[DATA]"}), true},
      {"binary garbage", std::string("\x00\x01STARTTIM\xff\r\n\x7f", 14), true},
      {"text after the data", Lines({"STARTTIME=15.03.2004 10:15:30", "812", "end"}), false},
      {"only out-of-range values", Lines({"STARTTIME=15.03.2004 10:15:30", "50", "4000"}), false},
  };
  for (const auto& c : cases) {
    // Messages pile up over the cases, so each case counts from the size before it.
    const size_t before = prompt.Messages().size();
    const auto r = RunText(c.text);
    EXPECT_TRUE(r.openAgain) << c.name;
    EXPECT_EQ(r.boxes.size(), c.box ? 1u : 0u) << c.name;
    if (c.box) {
      EXPECT_EQ(r.boxes[0], "a Suunto\u2122 format|") << c.name;
    }
    EXPECT_EQ(prompt.Messages().size(), before + (c.box ? 0 : 1)) << c.name;
    // No case leaves a rec.RRI behind, and each shows the open dialog again.
    EXPECT_FALSE(fs::exists(PathOf("rec.RRI"))) << c.name;
  }
}

}  // namespace
}  // namespace belvaro
