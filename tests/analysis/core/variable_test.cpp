#include "analysis/core/Variable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/core/PreferenceSlots.h"

using namespace belvaro;

TEST(Variable, StartValuesBeforeAnyFile) {
  LastBeatIndex = 5;
  AnalysisDone[Analysis::Histogram] = true;
  NNThresholdTable[2] = 33;
  ResetVariables();
  EXPECT_EQ(LastBeatIndex, 0);
  EXPECT_EQ(ResampledCount, 0);
  EXPECT_EQ(MarkerCount, 0);
  for (bool done : AnalysisDone) EXPECT_FALSE(done);
  EXPECT_EQ(NNThresholdTable[2], 100);
  EXPECT_EQ(RRIntervals.size(), std::size_t(MaxBeats) + 1);
}

TEST(Variable, FileRoutines) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "belvaro_variable_test";
  fs::create_directories(dir);
  fs::path file = dir / "three.txt";
  { std::ofstream(file, std::ios::binary) << "a\r\nb\r\nc"; }
  EXPECT_TRUE(FileCanBeOpened(file.string()));
  EXPECT_FALSE(FileCanBeOpened(""));
  EXPECT_FALSE(FileCanBeOpened((dir / "missing").string()));

  std::string lines, date, time;
  ASSERT_TRUE(GetFileInfo(file.string(), lines, date, time));
  EXPECT_EQ(lines, "3");
  EXPECT_FALSE(date.empty());
  EXPECT_FALSE(time.empty());
  std::string untouched = "x";
  EXPECT_FALSE(GetFileInfo((dir / "missing").string(), untouched, untouched, untouched));
  EXPECT_EQ(untouched, "x");
  fs::remove_all(dir);
}
