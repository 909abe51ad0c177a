/*
 * Tests loading and saving of the marker and patient side files, and the rule that names a side
 * file after its recording. Loads and saves work through global arrays rather than return values:
 * MarkerCount with the 1-based MarkerTimes and MarkerTexts, and the twelve 1-based PatientRecord
 * fields. For that reason each fixture resets the analysis variables right after its temporary
 * folder is set up.
 */
#include <gtest/gtest.h>

#include <string>

#include "analysis/core/SideFiles.h"
#include "analysis/core/TempFiles.h"
#include "analysis/core/Variable.h"

using namespace belvaro;

class MarkerFile : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    // Runs after the folder setup so that markers or record fields an earlier test left in the
    // globals cannot leak into this one.
    ResetVariables();
  }
};

TEST_F(MarkerFile, LinesToMarkers) {
  // Times are read in milliseconds and stored in seconds, so 125000 becomes 125. A comma counts as
  // the decimal point, so 120,5 ms is 0.1205 s. In the text, runs of blanks collapse to one,
  // trailing blanks and the characters '!', '#' and '*' are dropped, and the result is cut to 80
  // characters.
  const std::string text =
      "125000\tStart of exercise!\r\n"
      "\r\n"
      "no digits here\r\n"
      "120,5 comma time\r\n"
      "130000   many    blanks   \r\n"
      "140000\t#weird*chars(ok)+;:-.\r\n"
      "150000\r\n"
      "160000 " +
      std::string(100, 'x') + "\r\n";
  // The empty line and the line without a leading number give no marker, which leaves six of the
  // eight lines.
  ASSERT_TRUE(LoadMarkerFile(Write("m.ema", text)).ok);
  ASSERT_EQ(MarkerCount, 6);
  struct Expected {
    double time;
    std::string text;
  } expected[] = {{125, "Start of exercise"},
                  {0.1205, "comma time"},
                  {130, "many blanks"},
                  {140, "weirdchars(ok)+;:-."},
                  {150, ""},
                  {160, std::string(80, 'x')}};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_DOUBLE_EQ(MarkerTimes[k], expected[k - 1].time) << k;
    EXPECT_EQ(MarkerTexts[k], expected[k - 1].text) << k;
  }
}

TEST_F(MarkerFile, StopsAfterOneThousandMarkers) {
  auto lines = [](int n) {
    std::string text;
    for (int i = 1; i <= n; ++i)
      text += std::to_string(i * 1000) + "\tm" + std::to_string(i) + "\n";
    return text;
  };
  // Exactly 1000 markers load without a warning, and the lines after them that hold no marker do
  // not count toward the limit.
  FileStatus full = LoadMarkerFile(Write("full.ema", lines(1000) + "\r\nend\r\n"));
  ASSERT_TRUE(full.ok);
  EXPECT_TRUE(full.warnings.empty());
  EXPECT_EQ(MarkerCount, 1000);

  // A 1001st marker is dropped with a single warning; the last one kept is m1000 at 1,000,000 ms,
  // that is 1000 s.
  FileStatus over = LoadMarkerFile(Write("over.ema", lines(1001)));
  ASSERT_TRUE(over.ok);
  ASSERT_EQ(over.warnings.size(), 1u);
  EXPECT_EQ(MarkerCount, 1000);
  EXPECT_EQ(MarkerTexts[1000], "m1000");
  EXPECT_DOUBLE_EQ(MarkerTimes[1000], 1000);
}

TEST_F(MarkerFile, SaveAndLoadBack) {
  MarkerCount = 2;
  MarkerTimes[1] = 12.5;
  MarkerTexts[1] = "Tilt up";
  MarkerTimes[2] = 300.0125;
  MarkerTexts[2] = "Two\r\nlines";
  const std::string path = PathOf("s.ema");
  ASSERT_TRUE(SaveMarkerFile(path).ok);
  // Saving writes milliseconds with two decimals, so 12.5 s gives 12500.00 and 300.0125 s gives
  // 300012.50. A CR LF inside a text becomes two blanks, which keeps each marker on one line;
  // reloading then collapses the blanks to one.
  EXPECT_EQ(Read(path), "12500.00\tTilt up\r\n300012.50\tTwo  lines\r\n");
  ASSERT_TRUE(LoadMarkerFile(path).ok);
  EXPECT_EQ(MarkerCount, 2);
  EXPECT_DOUBLE_EQ(MarkerTimes[2], 300.0125);
  EXPECT_EQ(MarkerTexts[2], "Two lines");
}

TEST_F(MarkerFile, MissingFileHoldsNoMarkers) {
  MarkerCount = 3;
  // A missing marker file reports failure and also clears the three markers set beforehand.
  FileStatus s = LoadMarkerFile(PathOf("absent.ema"));
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(MarkerCount, 0);
}

TEST(SideFileNames, LastThreeCharactersReplaced) {
  EXPECT_EQ(SideFileName("/data/rec one.rri", "ema"), "/data/rec one.ema");
  // The last three characters are replaced whatever their case. A name shorter than three
  // characters is replaced whole, so "ab" gives "rec".
  EXPECT_EQ(SideFileName("/data/100.RRI", "rec"), "/data/100.rec");
  EXPECT_EQ(SideFileName("ab", "rec"), "rec");
}

class PatientFile : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    ResetVariables();
  }
};

TEST_F(PatientFile, SaveWritesTwelveLinesAndReadsBack) {
  for (int k = 1; k <= 12; ++k) PatientRecord[k] = k == 6 ? "" : "field " + std::to_string(k);
  PatientRecord[9] = "note with\r\na line end";
  const std::string path = PathOf("p.rec");
  ASSERT_TRUE(SavePatientRecord(path).ok);
  std::string expected;
  // Each field becomes one CR LF line: an empty field gives an empty line, and field 9's line
  // break gives two blanks.
  for (int k = 1; k <= 12; ++k)
    expected += (k == 6   ? ""
                 : k == 9 ? "note with  a line end"
                          : "field " + std::to_string(k)) +
                std::string("\r\n");
  EXPECT_EQ(Read(path), expected);

  for (auto& l : PatientRecord) l = "stale";
  ASSERT_TRUE(LoadPatientRecord(path).ok);
  EXPECT_EQ(PatientRecord[1], "field 1");
  EXPECT_EQ(PatientRecord[6], "");
  EXPECT_EQ(PatientRecord[12], "field 12");
  // Saving unchanged fields rewrites the same file.
  ASSERT_TRUE(SavePatientRecord(path).ok);
  EXPECT_EQ(Read(path), expected);
}

TEST_F(PatientFile, ShortOrMissingFiles) {
  for (auto& l : PatientRecord) l = "stale";
  // Two LF-ended lines fill the first two fields and clear the other ten.
  ASSERT_TRUE(LoadPatientRecord(Write("short.rec", "Jane Doe\nID 7")).ok);
  EXPECT_EQ(PatientRecord[1], "Jane Doe");
  EXPECT_EQ(PatientRecord[2], "ID 7");
  for (int k = 3; k <= 12; ++k) EXPECT_EQ(PatientRecord[k], "") << k;

  PatientRecord[1] = "stale";
  // Unlike a missing marker file, a missing patient record counts as a successful load, and it
  // clears the fields.
  EXPECT_TRUE(LoadPatientRecord(PathOf("absent.rec")).ok);
  EXPECT_EQ(PatientRecord[1], "");
}

TEST_F(PatientFile, RefusedOrFailedSaveKeepsTheOldFile) {
  FileStatus noName = SavePatientRecord("");
  EXPECT_FALSE(noName.ok);
  EXPECT_NE(noName.message.find("No data file"), std::string::npos);

  const std::string path = Write("old.rec", "old\r\n");
  PatientRecord[1] = std::string(200, 'n');
  {
    // While this FileSizeLimit of 16 is in scope, saving the 200-character first field fails.
    FileSizeLimit limit(16);
    EXPECT_FALSE(SavePatientRecord(path).ok);
  }
  EXPECT_EQ(Read(path), "old\r\n");
  // After the failed save the old content is intact and the folder still holds only one file.
  EXPECT_EQ(FileCount(), 1u);
}
