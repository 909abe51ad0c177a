/*
 * Checks that ResetVariables brings the shared analysis globals back to their start values, and
 * that the two file helpers report openability and line counts. The tests write the globals
 * directly and then reset, so each test fills in what it is about to check. GetFileInfo returns
 * its line count as text and fills the date and time fields. When it fails, it leaves all three
 * outputs as they were.
 */
#include "analysis/core/Variable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include "analysis/core/PreferenceSlots.h"

using namespace belvaro;

// Each checked global is first given a value other than its start value, so a reset that skipped
// it would fail here.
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

// The reset leaves every element of the large arrays with all bits clear,
// whatever a recording or an analysis wrote there: negative zeros and values
// that are not numbers too, at either end.
TEST(Variable, ResetClearsTheLargeArraysToTheBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (BeatArray* a : {&RRIntervals, &BeatTimes, &ResampledRR}) {
    (*a)[0] = 812.5f;
    (*a)[4097] = -0.0f;
    (*a)[500000] = nan;
    (*a)[MaxBeats] = 1.0f;
  }
  TimeFrequencyResults.BandPower[4][MaxTFSegments - 1] = -0.0;
  TimeFrequencyResults.PeakDefined[2][17] = true;
  TimeFrequencyResults.NuDefined[0] = true;
  TimeFrequencyResults.TotalPowerNU[9999] = std::numeric_limits<double>::quiet_NaN();
  ResetVariables();
  // Bytes are compared, not values: -0.0f == 0.0f would pass a value check, and a NaN would never
  // equal zero.
  auto allClear = [](const void* p, size_t bytes) {
    const auto* b = static_cast<const unsigned char*>(p);
    return std::all_of(b, b + bytes, [](unsigned char c) { return c == 0; });
  };
  for (const BeatArray* a : {&RRIntervals, &BeatTimes, &ResampledRR})
    EXPECT_TRUE(allClear(a->data(), sizeof *a));
  const auto& t = TimeFrequencyResults;
  EXPECT_TRUE(allClear(&t.BandPower, sizeof t.BandPower));
  EXPECT_TRUE(allClear(&t.PeakDefined, sizeof t.PeakDefined));
  EXPECT_TRUE(allClear(&t.NuDefined, sizeof t.NuDefined));
  EXPECT_TRUE(allClear(&t.TotalPowerNU, sizeof t.TotalPowerNU));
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
  // Line counts of longer texts: line ends at the edges of the counting runs
  // and of the read blocks, and a last line without its end.
  auto lineCount = [&](const std::string& text) {
    { std::ofstream(file, std::ios::binary) << text; }
    std::string count;
    EXPECT_TRUE(GetFileInfo(file.string(), count, date, time));
    return count;
  };
  struct Case {
    std::string text, lines;
  } cases[] = {
      {"", "0"},
      {"\n", "1"},
      {std::string(254, 'x') + "\n", "1"},
      {std::string(255, '\n'), "255"},
      {std::string(256, '\n'), "256"},
      {std::string(65535, 'x') + "\n\n", "2"},
      {std::string(65536, '\n') + "x", "65537"},
  };
  // The texts run to 65 KB, so the failure message gives only the size, which is enough to tell
  // the case apart.
  for (const Case& c : cases) EXPECT_EQ(lineCount(c.text), c.lines) << c.text.size() << " bytes";
  std::string mixed;
  std::size_t ends = 0;
  for (std::size_t i = 0; i < 300000; ++i) {
    // The multiplicative hash scatters line ends at about one position in 23, and positions 1001
    // to 1299 add a run of 299 consecutive ends.
    const bool end = (i * 2654435761u) % 23 == 0 || (i > 1000 && i < 1300);
    mixed += end ? '\n' : static_cast<char>('a' + i % 26);
    ends += end;
  }
  // This final end closes the last line, so the count is ends + 1 and no unterminated line
  // remains.
  mixed += '\n';
  EXPECT_EQ(lineCount(mixed), std::to_string(ends + 1));

  std::string untouched = "x";
  // One string stands in for all three outputs, so a write to any of them would change it.
  EXPECT_FALSE(GetFileInfo((dir / "missing").string(), untouched, untouched, untouched));
  EXPECT_EQ(untouched, "x");
  fs::remove_all(dir);
}
