// The med-NATIC reader on the generator's recordings (known samples, numpy's
// converted values) and on first lines and data lines of every shape.
#include <gtest/gtest.h>

#include "prep/core/TestFolder.h"
#include "prep/core/Variable.h"
#include "prep/readers/ExpectedSamples.h"
#include "prep/readers/MedNaticFormat.h"
#include "prep/readers/ReaderTestFiles.h"

namespace fs = std::filesystem;
using prep::TMedNaticReader;

namespace {

const fs::path kDir = fs::path(FIXTURE_DIR) / "mednatic";

std::string Tabs(int n) { return std::string(static_cast<std::size_t>(n), '\t'); }

// A recording of `rate` TABs in its first line and the given data lines.
fs::path Recording(const prep::test::TestFolder& dir, const std::string& first,
                   const std::vector<std::string>& lines) {
  std::string text = first + "\r\n";
  for (const auto& l : lines) text += l + "\r\n";
  const fs::path p = dir / "rec.txt";
  prep::test::WriteFile(p, text);
  return p;
}

std::vector<std::int16_t> Convert(TMedNaticReader& r, const fs::path& file,
                                  const prep::test::TestFolder& dir,
                                  const prep::TViewSettings& view = {}) {
  std::string error;
  EXPECT_TRUE(r.Open(file, error)) << error;
  return prep::test::Converted(r, 1, view, dir / "Temp1.tmp", r.RateHz());
}

}  // namespace

TEST(MedNaticReader, FirstLineCheck) {
  const std::string rate = Tabs(250);
  struct Case {
    const char* what;
    std::string line;
    bool ok;
  } cases[] = {
      {"time in the first field", "Start 08:15:30" + rate, true},
      {"time after the first TAB", "Time\t08:15:30" + Tabs(249), true},
      {"an integer before the first TAB", "12\t08:15:30" + Tabs(249), false},
      {"an integer with blanks and sign", " -5 \t08:15:30" + Tabs(249), false},
      {"hour 25", "Time\t25:10:00" + Tabs(249), false},
      {"hour 24 and minute 60 are the bounds", "Time 24:60:00" + rate, true},
      {"minute 61", "Time 08:61:00" + rate, false},
      {"five digits", "Time 08:15:3" + rate, false},
      {"seven digits", "Time 08:15:300" + rate, false},
      {"no TAB", "Start 08:15:30", false},
      {"32767 TABs", "Start 08:15:30" + Tabs(32767), true},
      {"32768 TABs", "Start 08:15:30" + Tabs(32768), false},
      {"a first field of a million characters", std::string(1000000, 'x') + " 08:15:30" + rate,
       true},
  };
  prep::test::TestFolder dir;
  TMedNaticReader r;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = Recording(dir, c.line, {"08:15:30\t0.001"});
    const auto check = r.Check(p);
    EXPECT_EQ(check.ok, c.ok);
  }
  // A TAB count that gives no rate names the reason in the box.
  EXPECT_NE(r.Check(Recording(dir, "Start 08:15:30", {})).detail.find("no TAB"), std::string::npos);
  EXPECT_NE(r.Check(Recording(dir, "Start 08:15:30" + Tabs(40000), {})).detail.find("32767"),
            std::string::npos);
  prep::test::WriteFile(dir / "empty.txt", "");
  EXPECT_FALSE(r.Check(dir / "empty.txt").ok);
  EXPECT_FALSE(r.Check(dir / "missing.txt").ok);
}

TEST(MedNaticReader, RateDateStartAndPreviewLines) {
  struct Case {
    const char* file;
    int rate;
    std::size_t preview;
    std::size_t drawn;
  } cases[] = {
      {"rec250.txt", 250, 1000, 1000},    // four lines
      {"rec300.txt", 300, 900, 900},      // three lines
      {"rec1200.txt", 1200, 1200, 1200},  // one line above 1000 Hz
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    prep::RecordingDate = prep::RecordingStartTime = "x";
    TMedNaticReader r;
    std::string error;
    ASSERT_TRUE(r.Open(kDir / c.file, error)) << error;
    EXPECT_EQ(r.RateHz(), c.rate);
    EXPECT_EQ(prep::RecordingDate, "00-00-0000");
    EXPECT_EQ(prep::RecordingStartTime, "08:15:30");
    EXPECT_TRUE(r.LongEnough());
    std::vector<std::vector<double>> preview;
    ASSERT_TRUE(r.ReadPreview(preview, error)) << error;
    ASSERT_EQ(preview[0].size(), c.preview);
    EXPECT_NEAR(preview[0][0] * r.Channel(1).scale, -1500, 1e-6);
    // Filter and drawing take the stored values.
    const auto display = prep::DisplayBuffer(preview[0], r.Channel(1), true, 1, 40);
    const auto curve = prep::PreviewCurve(r, 1, display, {});
    EXPECT_EQ(curve.x.size(), c.drawn);
    EXPECT_EQ(r.HeaderFacts(1).at(0).value, std::to_string(c.rate) + " Hz");
  }
}

TEST(MedNaticReader, ConvertsAsNumpyDoes) {
  const auto expected = prep::test::ReadExpectedSamples(kDir / "expected.txt");
  prep::test::TestFolder dir;
  for (const char* name : {"rec250.txt", "rec300.txt", "rec1200.txt", "short.txt"}) {
    SCOPED_TRACE(name);
    TMedNaticReader r;
    const auto w = Convert(r, kDir / name, dir);
    prep::test::ExpectSamples(w, expected.at(name));
    if (std::string(name) == "short.txt") {
      // Line 4 held 100 values and the cut last line 50.
      EXPECT_EQ(r.ShortLines(), 2);
      EXPECT_NE(r.StreamWarning().find("2 lines"), std::string::npos) << r.StreamWarning();
    } else {
      EXPECT_TRUE(r.StreamWarning().empty()) << r.StreamWarning();
    }
  }
}

TEST(MedNaticReader, ValuesScaleGainAndZeroLine) {
  prep::test::TestFolder dir;
  const fs::path p =
      Recording(dir, "Start 08:15:30" + Tabs(4), {"08:15:30\t0.001\t0,001\t-0.0005\t0", ""});
  TMedNaticReader r;
  EXPECT_EQ(Convert(r, p, dir), (std::vector<std::int16_t>{1000, 1000, -500, 0}))
      << "either decimal separator; the blank line is no data line";
  // ZeroAdjust 50 puts the zero line at 2048 counts; gain and inversion act
  // on the microvolts.
  EXPECT_EQ(Convert(r, p, dir, {2, 50, true, false}),
            (std::vector<std::int16_t>{48, 48, 3048, 2048}));
}

TEST(MedNaticReader, LinesOfAnyLengthAndShortLines) {
  prep::test::TestFolder dir;
  std::string longLine = "08:15:31";
  for (int i = 0; i < 100000; ++i) longLine += "\t0.000002";
  const fs::path p = Recording(dir, "Start 08:15:30" + Tabs(3),
                               {std::string(500000, '9') + "\t0.000001\t0.000001\t0.000001",
                                longLine, "08:15:32\t0.000005", "08:15:33"});
  TMedNaticReader r;
  // Extra values are not read; a short line repeats its last value, a line
  // without values the sample before it.
  EXPECT_EQ(Convert(r, p, dir), (std::vector<std::int16_t>{1, 1, 1, 2, 2, 2, 5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(r.ShortLines(), 2);
  EXPECT_NE(r.StreamWarning().find("2 lines"), std::string::npos);
}

TEST(MedNaticReader, HugeRateWithLittleDataAndMissingData) {
  prep::test::TestFolder dir;
  TMedNaticReader r;
  std::string error;
  // The largest rate and one line of three values: one second, completed.
  const fs::path big =
      Recording(dir, "Start 08:15:30" + Tabs(32767), {"08:15:30\t0.001\t0.002\t0.003"});
  const auto w = Convert(r, big, dir);
  ASSERT_EQ(w.size(), 32767u);
  EXPECT_EQ(w.back(), 3000);
  EXPECT_EQ(r.ShortLines(), 1);
  // A first line alone holds no data: the window says the file is too short
  // and nothing is written.
  ASSERT_TRUE(r.Open(Recording(dir, "Start 08:15:30" + Tabs(250), {}), error)) << error;
  EXPECT_FALSE(r.LongEnough());
  // A count without a usable rate is refused when opened, too.
  EXPECT_FALSE(r.Open(Recording(dir, "Start 08:15:30" + Tabs(40000), {"x\t1"}), error));
  EXPECT_FALSE(error.empty());
  fs::remove(dir / "Temp1.tmp");
  EXPECT_FALSE(prep::ConvertChannel(r, 1, {}, dir / "Temp1.tmp", {}).ok);
  EXPECT_FALSE(fs::exists(dir / "Temp1.tmp"));
}
