/*
 * Tests the functions that build the texts of small dialogs, and the navigation guards, without
 * showing any window. ExMessageText assembles the five lines, the bold flag and the help link of
 * the box shown when a file fails a format check. MarkerTimeText and MarkerListText format
 * markers, and the memory texts fill the about box. SpectralGuard and SegmentGuard return an empty
 * result to let an analysis go ahead, or a refusal holding a prompt kind and a text. Tests that
 * set global analysis variables call ResetVariables afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/core/ExMessage.h"
#include "analysis/core/Help.h"
#include "analysis/core/Navigation.h"
#include "analysis/core/SmallDialogs.h"
#include "analysis/core/Variable.h"

using namespace belvaro;

namespace {

const std::string Rri = "a Veltrasin\u2122 RRI format";
// For looks up example file names by edition letter, and the last entry is the help section the
// box's link opens. An edition for which For returns an empty name has no example file.
const TExampleFiles RriExamples{"RRI-Veltrasin_example.RRI",
                                "RRI-L_Veltrasin_example.RRI",
                                "SARRI-Veltrasin_example.RRI",
                                "",
                                "",
                                "kind-1"};

// One row of the box test. placeholder marks a file name that is only a placeholder, note is the
// optional extra text, exampleExists is the callback's answer, and lines, bold and link describe
// the expected box.
struct ExCase {
  const char* name;
  bool placeholder;
  std::string note;
  char edition;
  bool exampleExists;
  std::array<std::string, 5> lines;
  bool bold;
  bool link;
};

}  // namespace

// The information box over the editions and the example-file cases.
TEST(ExMessage, LinesByEditionAndExampleFile) {
  const std::string folder = "/opt/korv";
  const std::string pathA = folder + "/RRIsamples/RRI-Veltrasin_example.RRI";
  const std::string bad = "Selected file is not " + Rri + " compatible file";
  const std::string notIncl = "The example file is not included in the downloaded package.";
  const std::string identical =
      "The file format should be identical to the format of the example file";
  const std::string technical =
      "For technical reasons the full example file is not included in the downloaded package.";
  // When the edition has an example name, Lines[0] holds the failure text, with a period unless a
  // note follows in Lines[1]. The format sentence then ends in a colon with the path in Lines[3]
  // if the file exists; otherwise it ends in a period and is followed by the technical note, the
  // help lead-in and a link. Without an example name, as with an unknown edition, the failure text
  // moves to Lines[1] and the not-included note sits in Lines[3]. A placeholder drops the failure
  // text, moves that note to Lines[2] and makes Lines[2] bold.
  const ExCase cases[] = {
      {"g has no example", false, "", 'g', false, {"", bad + ".", "", notIncl, ""}, false, false},
      {"k has no example", false, "", 'k', true, {"", bad + ".", "", notIncl, ""}, false, false},
      {"unknown edition", false, "", 'z', true, {"", bad + ".", "", notIncl, ""}, false, false},
      {"a, example present, no note",
       false,
       "",
       'a',
       true,
       {bad + ".", "", identical + ":", pathA + ".", ""},
       false,
       false},
      {"a, example present, note",
       false,
       "Two columns expected.",
       'a',
       true,
       {bad, "Two columns expected.", identical + ":", pathA + ".", ""},
       false,
       false},
      {"a, example missing",
       false,
       "",
       'a',
       false,
       {bad + ".", "", identical + ".", technical,
        "For this format's description in the Help file, "},
       false,
       true},
      {"placeholder, no example", true, "", 'g', false, {"", "", notIncl, "", ""}, true, false},
      {"placeholder, example present",
       true,
       "",
       'a',
       true,
       {"", "", identical + ":", pathA + ".", ""},
       true,
       false},
      {"placeholder, example missing",
       true,
       "",
       'a',
       false,
       {"", "", identical + ".", technical, "For this format's description in the Help file, "},
       true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string asked;
    // The callback records the path it is asked about and answers with the case's exampleExists.
    const auto box = ExMessageText(c.placeholder, Rri, c.note, RriExamples, c.edition, folder,
                                   [&](const std::string& p) {
                                     asked = p;
                                     return c.exampleExists;
                                   });
    EXPECT_EQ(box.Lines, c.lines);
    EXPECT_EQ(box.Line3Bold, c.bold);
    EXPECT_EQ(box.LinkVisible, c.link);
    if (c.link) {
      EXPECT_EQ(box.LinkCaption, "click here.");
      // The help document's section on the format, not a web address.
      EXPECT_EQ(box.LinkDocument, folder + "/" + HelpDocumentName());
      EXPECT_EQ(box.LinkSection, "kind-1");
    }
    // For an edition with an example name, the path asked about is the folder, then RRIsamples,
    // then the name.
    if (!RriExamples.For(c.edition).empty()) {
      EXPECT_EQ(asked, pathA);
    }
  }
}

// With no callback the example file is looked for on disk, so writing it first makes edition 'f'
// show its path and no help link.
TEST(ExMessage, ExampleFileOnDisk) {
  const auto dir = std::filesystem::temp_directory_path() / "belvaro-exmessage";
  std::filesystem::create_directories(dir / "RRIsamples");
  { std::ofstream(dir / "RRIsamples" / "SARRI-Veltrasin_example.RRI") << "800\r\n"; }
  const auto box = ExMessageText(false, Rri, "", RriExamples, 'f', dir.string());
  EXPECT_EQ(box.Lines[3], (dir / "RRIsamples" / "SARRI-Veltrasin_example.RRI").string() + ".");
  EXPECT_FALSE(box.LinkVisible);
  std::filesystem::remove_all(dir);
}

// A name is a placeholder when its part before the last dot ends in upper-case NOTE. Dots in
// folder names do not count, and "xNOTE.tar.txt" fails because its part before the last dot ends
// in ".tar".
TEST(ExMessage, PlaceholderNames) {
  EXPECT_TRUE(IsExamplePlaceholder("/data/ZephyrNOTE.csv"));
  EXPECT_TRUE(IsExamplePlaceholder("NOTE"));
  EXPECT_FALSE(IsExamplePlaceholder("a.b/xNOTE.tar.txt"));
  EXPECT_TRUE(IsExamplePlaceholder("x.y/recNOTE.RRI"));
  EXPECT_FALSE(IsExamplePlaceholder("/data/Zephyrnote.csv"));
  EXPECT_FALSE(IsExamplePlaceholder("/data/NOTES.csv"));
  EXPECT_FALSE(IsExamplePlaceholder(""));
}

// The seconds plus the start time in days times 86400 are printed either with one decimal or as
// unpadded h:m:s:ms. For example, 10/24 of a day is 36000 s, and adding 125.5 s gives 10:2:5:500.
// With a start of 45000.5 days only the half day counts, so 12 h plus 3600 s gives 13:0:0:0.
TEST(MarkerList, TimesInBothForms) {
  struct Case {
    double seconds, startDays;
    bool hms;
    const char* text;
  } cases[] = {
      {125.5, 0, false, "125.5"},
      {125.5, 10.0 / 24, true, "10:2:5:500"},
      {3.25, (9 * 3600 + 5 * 60) / 86400.0, true, "9:5:3:250"},
      {0, 0, true, "0:0:0:0"},
      {0.04, 0, false, "0.0"},
      {12, 1.0 / 86400, false, "13.0"},   // start time in seconds is added
      {3600, 45000.5, true, "13:0:0:0"},  // a date part is ignored
  };
  for (const auto& c : cases) EXPECT_EQ(MarkerTimeText(c.seconds, c.startDays, c.hms), c.text);
}

TEST(MarkerList, HeadingAndLines) {
  ResetVariables();
  TimeAxisHMS = false;
  auto list = MarkerListText();
  EXPECT_EQ(list.Heading, "Time (s)  -  Text");
  EXPECT_TRUE(list.Lines.empty());

  MarkerCount = MaxMarkers;
  for (int i = 1; i <= MaxMarkers; ++i) {
    MarkerTimes[i] = i;
    MarkerTexts[i] = std::string(1, 'm').append(std::to_string(i));
  }
  TimeAxisHMS = true;
  RecordStartTime = 10.0 / 24;
  // Each line is two blanks, the time, a tab, a dash, two blanks and the text. With the start at
  // 10 h, marker 1000 at 1000 s reads 10:16:40:0.
  list = MarkerListText();
  EXPECT_EQ(list.Heading, "Time (h:m:s:ms)  -  Text");
  ASSERT_EQ(list.Lines.size(), 1000u);
  EXPECT_EQ(list.Lines[0], "  10:0:1:0\t-  m1");
  EXPECT_EQ(list.Lines[999], "  10:16:40:0\t-  m1000");
  ResetVariables();
}

TEST(AboutBox, MemoryTexts) {
  platform::MemoryStatus s;
  s.valid = true;
  // 16,000,000 kB plus 1023 bytes is shown as whole kB using the separator passed in. 12,000,000
  // of 16,000,000 kB in use gives 75 %.
  s.totalBytes = 16'000'000ull * 1024 + 1023;
  s.availableBytes = 4'000'000ull * 1024;
  EXPECT_EQ(PhysicalMemoryText(s, ","), "Physical memory available: 16,000,000 kB");
  EXPECT_EQ(PhysicalMemoryText(s, "."), "Physical memory available: 16.000.000 kB");
  EXPECT_EQ(MemoryInUseText(s), "Memory in Use: 75 %");
  EXPECT_EQ(GroupThousands(999, ","), "999");
  EXPECT_EQ(GroupThousands(1000, ","), "1,000");
  EXPECT_EQ(GroupThousands(0, ","), "0");
  // A default-constructed status reads 0 %.
  EXPECT_EQ(MemoryInUseText(platform::MemoryStatus{}), "Memory in Use: 0 %");
}

TEST(Navigation, SpectralGuardAt64Samples) {
  ResetVariables();
  ResampledFirstIndex = 100;
  for (auto [target, name] : {std::pair{AnalysisTarget::FFT, "FFT"},
                              {AnalysisTarget::AR, "AR"},
                              {AnalysisTarget::CZF, "CZF"},
                              {AnalysisTarget::Lomb, "Lomb"}}) {
    // Spectral analyses need the last resampled index to be at least 64 past the first. 164 - 100
    // passes, while 163 - 100 is refused with a warning that names the analysis.
    ResampledLastIndex = 164;
    EXPECT_FALSE(SpectralGuard(target));
    ResampledLastIndex = 163;
    const auto refusal = SpectralGuard(target);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Kind, platform::PromptKind::Warning);
    EXPECT_EQ(refusal->Text, std::string("Selected file is too short for ") + name + " Analysis!");
  }
  // Every other target listed passes even with an empty resampled range.
  ResampledLastIndex = 100;
  for (auto target :
       {AnalysisTarget::Tachogram, AnalysisTarget::Statistics, AnalysisTarget::Trend,
        AnalysisTarget::Histogram, AnalysisTarget::Poincare, AnalysisTarget::SegmentedStatistics})
    EXPECT_FALSE(SpectralGuard(target));
  ResetVariables();
}

TEST(Navigation, SegmentGuardBounds) {
  // With MaxSegments at 500, counts below 2 are refused as information and counts above 500 as a
  // warning. longTexts adds a second sentence to the first refusal and replaces the second with a
  // text naming the bound.
  MaxSegments = 500;
  struct Case {
    int count;
    bool longTexts;
    bool passes;
    platform::PromptKind kind;
    const char* text;
  } cases[] = {
      {0, false, false, platform::PromptKind::Information,
       "Time segment is too large for the selected record!"},
      {1, false, false, platform::PromptKind::Information,
       "Time segment is too large for the selected record!"},
      {2, false, true, {}, ""},
      {500, false, true, {}, ""},
      {501, false, false, platform::PromptKind::Warning,
       "Time segment is too short for the selected record!"},
      {1, true, false, platform::PromptKind::Information,
       "Time segment is too large for the selected record!\r\n\r\nTotal number of Time Segments "
       "in the record must be more than one!"},
      {501, true, false, platform::PromptKind::Warning,
       "Total number of Time Segments in the record must be less than 500!\r\nClick on the icon "
       "\"Set Time Segment\"!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    const auto refusal = SegmentGuard(c.count, c.longTexts);
    ASSERT_EQ(!refusal, c.passes);
    if (refusal) {
      EXPECT_EQ(refusal->Kind, c.kind);
      EXPECT_EQ(refusal->Text, c.text);
    }
  }
  ResetVariables();
}

TEST(Navigation, TableInGroupOrder) {
  // Entry k of NavigationTable must carry the target whose value is k, for every target.
  for (int k = 0; k < AnalysisTargetCount; ++k)
    EXPECT_EQ(static_cast<int>(NavigationTable[k].Target), k);
  EXPECT_STREQ(NavigationEntry(AnalysisTarget::Results).MenuCaption, "Grouped Results");
}
