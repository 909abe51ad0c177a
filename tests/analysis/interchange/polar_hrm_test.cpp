/*
 * Tests the Polar HRM importer. Sections such as [Params], [IntTimes], [IntNotes] and [HRData]
 * become an RRI file, plus a .ema marker file made from the lap times and their notes.
 * SetPolarDataFormat picks the reading before each import: format 0 takes the values as RR
 * intervals in ms, and format 1 takes them as heart rates (75 becomes 60000 / 75 = 800 ms). Files
 * whose Interval= marks sampled heart rates are refused before any question is asked. Every
 * refusal must leave no RRI or marker file, and the stored format must stay unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "DeviceFixtures.h"
#include "ImportHarness.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/SideFiles.h"
#include "analysis/interchange/PolarHRM.h"

namespace belvaro {
namespace {

namespace fs = std::filesystem;
namespace ex = device_expected;
using namespace testing;

// Shared sample files. The tests that need them skip when the directory or file is absent.
const fs::path kHrm = fs::path(SHARED_DATA_DIR) / "hrm";

class PolarTest : public ImportTest {
 protected:
  testing::ImportOutcome Run(const std::string& source, int format) {
    SetPolarDataFormat(format);
    return Import(PolarImporter(), source);
  }
  testing::ImportOutcome RunText(const std::string& text, int format = 0) {
    return Run(Write("rec.hrm", text), format);
  }
  // By default reads the markers of rec.RRI, the output of RunText.
  std::string Markers(const std::string& output = "") const {
    return Read(SideFileName(output.empty() ? PathOf("rec.RRI") : output, "ema"));
  }
};

TEST_F(PolarTest, ExerciseFileWithRRIntervalsAndLaps) {
  if (!fs::exists(kHrm / "exercise_rri.hrm")) GTEST_SKIP() << "no shared data in " << kHrm;
  const std::string source = PathOf("exercise_rri.hrm");
  fs::copy_file(kHrm / "exercise_rri.hrm", source);
  const auto r = Run(source, 0);
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  EXPECT_EQ(r.rr.size(), 4117u);
  ExpectSeries(r.rr, ex::kExerciseRR, "exercise_rri.hrm");
  EXPECT_EQ(FirstLine(Read(r.output)), ex::kExerciseHeader);
  EXPECT_EQ(FirstLine(Read(r.output)), "2008/02/08\t08:50:31");
  // The last data line carries the whole sum, within 0.1 s of the file's length.
  const std::string text = Read(r.output);
  // Starting the reverse search at size - 3 skips the final "\r\n", so + 2 lands at the start of
  // the last line.
  const std::string last = text.substr(text.rfind("\r\n", text.size() - 3) + 2);
  EXPECT_EQ(last, "2561791.00\t557.00\r\n");
  EXPECT_EQ(ex::kExerciseSum, 2561791.0);
  EXPECT_LT(std::fabs(ex::kExerciseSum - ex::kExerciseLengthMs), 100.0);
  // Each lap time becomes a marker in ms with an empty note.
  EXPECT_EQ(Markers(r.output), "365600\t\r\n2169900\t\r\n2537800\t\r\n2560900\t\r\n");
  EXPECT_EQ(ex::kExerciseLaps, (std::vector<long>{365600, 2169900, 2537800, 2560900}));
}

// The public files of heart-rate samples (one every 5 s and every 15 s) hold
// no beats: read as heart rates per beat, the 98-minute s610 file gave 1183
// beats over 8.8 minutes. Both readings are refused before the options are
// asked, and nothing is written.
TEST_F(PolarTest, PublicHeartRateSampleFilesAreRefusedInBothReadings) {
  struct Case {
    const char* file;
    const char* why;
  };
  // Both sample files must be refused under either reading, with the sampling interval named in
  // the message.
  const Case cases[] = {
      {"s610-sample.hrm", "heart-rate samples taken every 5 s (Interval=5), not beats"},
      {"s710-running-metric.hrm", "heart-rate samples taken every 15 s (Interval=15), not beats"}};
  for (const auto& c : cases) {
    if (!fs::exists(kHrm / c.file)) GTEST_SKIP() << "no shared data in " << kHrm;
    const std::string source = PathOf(c.file);
    fs::copy_file(kHrm / c.file, source, fs::copy_options::overwrite_existing);
    for (int format : {0, 1}) {
      SCOPED_TRACE(std::string(c.file) + ", format " + std::to_string(format));
      SetPolarDataFormat(format);
      // Counts calls to the options dialog. A refusal has to come before the question, so this
      // stays 0.
      int asked = 0;
      const auto r = Import(PolarImporter(), source, [&](const std::string&) {
        ++asked;
        return true;
      });
      EXPECT_TRUE(r.openAgain);
      EXPECT_EQ(asked, 0);
      EXPECT_NE(prompt.LastText().find(c.why), std::string::npos) << prompt.LastText();
      const std::string stem = fs::path(c.file).stem().string();
      EXPECT_FALSE(fs::exists(PathOf(stem + ".RRI")));
      EXPECT_FALSE(fs::exists(PathOf(stem + ".ema")));
      // A refused import must not change the stored reading.
      EXPECT_EQ(PolarDataFormat(), format);
    }
  }
}

TEST_F(PolarTest, HeaderLine) {
  struct Case {
    std::vector<std::string> params;
    const char* first;  // first line of the RRI file
  };
  // A compact YYYYMMDD date becomes YYYY/MM/DD, and any other date is copied as it stands. Tenths
  // of a second are dropped from the time. An unreadable time or a missing [Params] makes the
  // first line a data line.
  const Case cases[] = {
      {{"Date=20040315", "StartTime=10:15:30.0"}, "2004/03/15\t10:15:30"},
      {{"Date=15/03/2004", "StartTime=10:15:30"}, "15/03/2004\t10:15:30"},
      {{"Date=2004", "StartTime=10:15:30.0"}, "2004\t10:15:30"},  // short date as it stands
      // A time that would not read back leaves the header out.
      {{"Date=20040315", "StartTime=9:75:0"}, "812.00\t812.00"},
      {{}, "812.00\t812.00"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"[Params]"};
    lines.insert(lines.end(), c.params.begin(), c.params.end());
    lines.insert(lines.end(), {"", "[HRData]", "812", "790"});
    const auto r = RunText(Lines(lines));
    ASSERT_FALSE(r.openAgain) << prompt.LastText();
    EXPECT_EQ(FirstLine(Read(r.output)), c.first);
    EXPECT_EQ(r.rr, (std::vector<float>{812, 790}));
  }
}

TEST_F(PolarTest, DataLines) {
  struct Case {
    const char* name;
    std::vector<std::string> data;
    int format;
    std::vector<float> rr;
  };
  // In format 1, a heart rate of 75 gives 60000 / 75 = 800 ms, and the zero in "0\t91" is skipped.
  // Only the first column is read.
  const Case cases[] = {
      {"zero skipped", {"812", "0", "790"}, 0, {812, 790}},
      {"heart rate", {"75", "0\t91"}, 1, {800}},
      {"second column ignored", {"812\t75", "790\t76"}, 0, {812, 790}},
      {"blank lines skipped", {"812", "", "  ", "790"}, 0, {812, 790}},
      {"LF line ends", {"812\n790"}, 0, {812, 790}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"[Params]", "Date=20040315", "", "[HRData]"};
    lines.insert(lines.end(), c.data.begin(), c.data.end());
    const auto r = RunText(Lines(lines), c.format);
    ASSERT_FALSE(r.openAgain) << c.name << ": " << prompt.LastText();
    EXPECT_EQ(r.rr, c.rr) << c.name;
  }
  // A file with only a data section is still converted under format 1.
  const auto r = RunText(Lines({"[HRData]", "75"}), 1);
  EXPECT_NE(Read(r.output).find("800.00\t800.00"), std::string::npos);
}

TEST_F(PolarTest, LapsBecomeMarkersWithTheirNotes) {
  // StartDelay is subtracted from each lap time: 0:01:00.0 gives 60000 - 1000 = 59000, and
  // 0:02:30.5 gives 149500. The all-zero row gives no lap, so note 2 lands on 149500. Note 7 names
  // no lap and is dropped.
  const auto r =
      RunText(Lines({"[Params]", "StartDelay=1000", "", "[IntTimes]", "0:01:00.0\t120\t100",
                     "0\t0\t0", "0:02:30.5\t130", "", "[IntNotes]", "2\tsecond lap",
                     "7\tno such lap", "", "[HRData]", "812"}));
  ASSERT_FALSE(r.openAgain) << prompt.LastText();
  EXPECT_EQ(Markers(), "59000\t\r\n149500\tsecond lap\r\n");
  // The open command reads them back.
  ASSERT_TRUE(LoadMarkerFile(SideFileName(r.output, "ema")).ok);
  EXPECT_EQ(MarkerCount, 2);
}

TEST_F(PolarTest, NotesRightAfterTheLapsAreIgnoredAndTheDataStillRead) {
  // With no blank line between [IntTimes] and [IntNotes], the notes are not read, yet the lap is
  // still marked at 60000 (no start delay).
  const auto r = RunText(
      Lines({"[IntTimes]", "0:01:00.0", "[IntNotes]", "1\tignored", "", "[HRData]", "812"}));
  ASSERT_FALSE(r.openAgain);
  EXPECT_EQ(Markers(), "60000\t\r\n");
  // A lap section that runs into the data ends there.
  const auto s = RunText(Lines({"[IntTimes]", "0:01:00.0", "[HRData]", "812", "790"}));
  ASSERT_FALSE(s.openAgain);
  EXPECT_EQ(s.rr, (std::vector<float>{812, 790}));
}

TEST_F(PolarTest, LinesAreParsedInEightyCharacters) {
  // The line is 18 + 70 + 1 = 89 characters. Cut to 80, it keeps 62 trailing spaces after the time
  // and drops the X.
  const std::string longTime = "StartTime=10:15:30" + std::string(70, ' ') + "X";
  const auto r = RunText(Lines({"Date=20040315", longTime, "[HRData]", "812"}));
  ASSERT_FALSE(r.openAgain);
  EXPECT_EQ(FirstLine(Read(r.output)), "2004/03/15\t10:15:30" + std::string(62, ' '));
  // A note is cut with its line.
  const auto s = RunText(Lines({"[IntTimes]", "0:00:01.0", "", "[IntNotes]",
                                "1\t" + std::string(100, 'n'), "", "[HRData]", "812"}));
  ASSERT_FALSE(s.openAgain);
  EXPECT_EQ(Markers(), "1000\t" + std::string(78, 'n') + "\r\n");
}

TEST_F(PolarTest, MoreThanAThousandLapsKeepTheFirstThousandWithOneWarning) {
  std::vector<std::string> lines = {"[IntTimes]"};
  // Makes 1001 lap lines. Only 1000 markers are kept, with a single warning, and the note numbered
  // 1001 falls past the table.
  for (int k = 0; k < 1001; ++k) lines.push_back("0:00:" + std::to_string(k % 60) + ".0");
  lines.insert(lines.end(), {"", "[IntNotes]", "1001\tpast the table", "", "[HRData]", "812"});
  const auto r = RunText(Lines(lines));
  ASSERT_FALSE(r.openAgain);
  const std::string markers = Markers();
  EXPECT_EQ(std::count(markers.begin(), markers.end(), '\n'), 1000);
  ASSERT_EQ(prompt.Messages().size(), 1u);
  EXPECT_NE(prompt.LastText().find("more than 1000 lap times"), std::string::npos);
}

TEST_F(PolarTest, BadInputLeavesNothing) {
  struct Case {
    const char* name;
    std::string text;
    bool box;  // the not-compatible box, else a message naming the line
  };
  // The first three cases fail the format check, so only the box appears. The others pass it and
  // then fail on a specific line or value, with one message.
  const Case cases[] = {
      {"no data section", Lines({"[Params]", "Date=20040315"}), true},
      {"binary garbage", std::string("\x00\x01\xff\xfe[HRD\x00ta]\r\n\x7f", 15), true},
      {"data section without data", Lines({"[Params]", "[HRData]"}), false},
      {"cut mid-line", Lines({"[Params]", "Date=2004"}) + "[HRDa", true},
      {"text in the data", Lines({"[HRData]", "812", "abc"}), false},
      {"bad start delay", Lines({"StartDelay=soon", "[HRData]", "812"}), false},
      {"bad note number", Lines({"[IntNotes]", "x\tnote", "", "[HRData]", "812"}), false},
  };
  for (const auto& c : cases) {
    const size_t before = prompt.Messages().size();
    const auto r = RunText(c.text);
    EXPECT_TRUE(r.openAgain) << c.name;
    EXPECT_EQ(r.boxes.size(), c.box ? 1u : 0u) << c.name;
    EXPECT_EQ(prompt.Messages().size(), before + (c.box ? 0 : 1)) << c.name;
    EXPECT_FALSE(fs::exists(PathOf("rec.RRI"))) << c.name;
    EXPECT_FALSE(fs::exists(PathOf("rec.ema"))) << c.name;
  }
  // The "abc" is the third line of the file, and the message names it.
  const auto r = RunText(Lines({"[HRData]", "812", "abc"}));
  EXPECT_EQ(prompt.LastText().substr(0, 7), "Line 3 ");
}

TEST_F(PolarTest, PreviewShowsTheStartOfTheData) {
  // The preview starts at the [HRData] line, shows ten data rows and then the "... etc. ..." line:
  // 1 + 10 + 1 = 12.
  std::vector<std::string> lines = {"[Params]", "[HRData]"};
  for (int k = 0; k < 20; ++k) lines.push_back(std::to_string(800 + k));
  const auto preview = PolarPreview(Write("p.hrm", Lines(lines)));
  ASSERT_EQ(preview.size(), 12u);
  EXPECT_EQ(preview.front(), "[HRData]");
  EXPECT_EQ(preview[1], "800");
  EXPECT_EQ(preview[10], "809");
  EXPECT_EQ(preview.back(), "... etc. ...");
}

TEST_F(PolarTest, TheOptionLivesInTheCommonPreferenceBlock) {
  SetPolarDataFormat(1);
  // The option is read through the common preference block, so it shares storage with the other
  // import options.
  EXPECT_EQ(Slot(Common::Import::PolarDataFormat), 1);
  SetPolarDataFormat(0);
  EXPECT_EQ(PolarDataFormat(), 0);
  // Back writes nothing and keeps the option.
  SetPolarDataFormat(1);
  // Back, via an ask callback returning false, writes no file and keeps format 1.
  const auto r = Import(PolarImporter(), Write("b.hrm", Lines({"[HRData]", "812"})),
                        [](const std::string&) { return false; });
  EXPECT_TRUE(r.openAgain);
  EXPECT_EQ(PolarDataFormat(), 1);
  EXPECT_FALSE(fs::exists(PathOf("b.RRI")));
}

// "Interval=" other than 238 marks heart-rate samples taken every so many
// seconds: read as RR intervals they would be intervals of 80 to 170 ms, read
// as heart rates one beat per sample. Refused in both readings, with or
// without the dialog, and no reading is advised.
TEST_F(PolarTest, OnlyBeatByBeatFilesAreConverted) {
  struct Case {
    const char* name;
    std::string params;
    const char* refusal;  // nullptr: converted
  };
  // Interval=238 and a missing Interval are both taken as beat-by-beat data. Any other value,
  // including a non-number or 0, is refused with its own wording.
  const Case cases[] = {
      {"every 5 s", "Interval=5", "heart-rate samples taken every 5 s (Interval=5), not beats"},
      {"every 60 s", "Interval=60", "heart-rate samples taken every 60 s (Interval=60), not beats"},
      {"not a number", "Interval=x", "no beat-by-beat data (Interval=x)"},
      {"zero", "Interval=0", "no beat-by-beat data (Interval=0)"},
      {"R-R data", "Interval=238", nullptr},
      {"no interval given", "Version=106", nullptr}};
  for (const Case& c : cases) {
    for (int format : {0, 1}) {
      for (bool dialog : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", format " + std::to_string(format) +
                     (dialog ? ", dialog" : ""));
        // Clears the outputs of the previous iteration, so the absence checks below reflect this
        // run only.
        fs::remove(PathOf("hr.RRI"));
        fs::remove(PathOf("hr.ema"));
        const size_t shown = prompt.Messages().size();
        SetPolarDataFormat(format);
        const std::string file =
            Write("hr.hrm", Lines({"[Params]", c.params, "", "[IntTimes]", "0:15:47.7\t140", "",
                                   "[HRData]", "81", "76", "134"}));
        int asked = 0;
        std::function<bool(const std::string&)> ask;
        // Without the dialog, ask stays empty and no question can be counted.
        if (dialog)
          ask = [&](const std::string&) {
            ++asked;
            return true;
          };
        const auto r = Import(PolarImporter(), file, ask);
        EXPECT_EQ(r.openAgain, c.refusal != nullptr) << prompt.LastText();
        if (!c.refusal) {
          EXPECT_EQ(r.rr.size(), 3u);
          EXPECT_EQ(asked, dialog ? 1 : 0);
          continue;
        }
        EXPECT_EQ(asked, 0);
        ASSERT_EQ(prompt.Messages().size(), shown + 1);
        EXPECT_EQ(prompt.Messages().back().kind, platform::PromptKind::Error);
        const std::string& text = prompt.Messages().back().text;
        EXPECT_NE(text.find("The file " + file + " holds " + c.refusal), std::string::npos) << text;
        EXPECT_NE(text.find("Nothing was converted."), std::string::npos) << text;
        // The refusal must not advise switching to the heart-rate reading.
        EXPECT_EQ(text.find("Heart Rate"), std::string::npos) << text;
        // Only the source file remains in the directory.
        EXPECT_EQ(FileCount(), 1u);  // no RRI file, no marker file
        EXPECT_EQ(CurrentFileName, file);
      }
    }
  }
}

}  // namespace
}  // namespace belvaro
