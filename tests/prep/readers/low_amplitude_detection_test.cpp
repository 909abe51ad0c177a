// Real recordings converted at a gain too low for the detector's fixed
// thresholds: the check after the run warns, and the Rescale it names, used
// for a new conversion, gives a plausible beat count.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "prep/core/DetectionRun.h"
#include "prep/core/TestFolder.h"
#include "prep/readers/AcqFormat.h"
#include "prep/readers/FilterAndDetect.h"
#include "prep/readers/MitReader.h"

namespace {

namespace fs = std::filesystem;
const fs::path kData = fs::path(SHARED_DATA_DIR);

struct Run {
  std::size_t beats = 0;
  std::string warning;
  double suggested = 0;
};

// Converts the channel with `gain` as the reader window does, then filters,
// detects and checks as the detection run does.
Run ConvertAndDetect(prep::TRecordingReader& reader, int channel, double gain,
                     prep::test::TestFolder& dir) {
  prep::TViewSettings view;
  view.gain = gain;
  const prep::TConversionResult c =
      prep::ConvertChannel(reader, channel, view, dir / "Temp4.tmp", {});
  EXPECT_TRUE(c.ok) << c.message;
  const double rate = reader.Channel(channel).rateHz;
  Run run;
  run.beats = prep::test::FilterAndDetect(dir.path(), rate).size();
  prep::DetectionOptions options;
  options.settings = prep::DefaultStandardDetector(false);
  options.rateFactor = rate / 500.0;
  options.appliedGain = gain;
  run.warning = prep::CheckDetectionRun(dir / "Temp1.tmp", dir / "Temp.tmp", options);
  double peak = 0;
  std::string error;
  EXPECT_TRUE(prep::SampleFileRobustPeak(dir / "Temp1.tmp", peak, error)) << error;
  run.suggested = prep::SuggestedRescale(gain, peak, 1);
  return run;
}

void ExpectWarningThenPlausible(prep::TRecordingReader& reader, int channel, double lowGain,
                                std::size_t fewest, std::size_t most, const char* name) {
  prep::test::TestFolder dir;
  const Run low = ConvertAndDetect(reader, channel, lowGain, dir);
  ASSERT_FALSE(low.warning.empty()) << name << ": " << low.beats << " beats";
  ASSERT_GT(low.suggested, lowGain);
  char rescale[64];
  std::snprintf(rescale, sizeof rescale, "Rescale %g (now %g)", low.suggested, lowGain);
  EXPECT_NE(low.warning.find(rescale), std::string::npos) << low.warning;

  const Run fixed = ConvertAndDetect(reader, channel, low.suggested, dir);
  std::printf("%s: gain %g gives %zu beats; the suggested Rescale %g gives %zu\n", name, lowGain,
              low.beats, low.suggested, fixed.beats);
  EXPECT_EQ(fixed.warning, "");
  EXPECT_GE(fixed.beats, fewest);
  EXPECT_LE(fixed.beats, most);
}

TEST(LowAmplitudeDetection, MitRecord100AtGainOne) {
  if (!fs::exists(kData / "mitdb/100.hea")) GTEST_SKIP() << "shared data missing: mitdb/100";
  prep::TMitReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(kData / "mitdb/100.hea", error)) << error;
  // 2273 reference beats.
  ExpectWarningThenPlausible(reader, 1, 1, 2250, 2290, "MIT 100 lead MLII");
}

TEST(LowAmplitudeDetection, AcqKnowledgeEcgChannelAtGainOne) {
  if (!fs::exists(kData / "acq/physio-3.8.1.acq"))
    GTEST_SKIP() << "shared data missing: acq/physio-3.8.1.acq";
  prep::TAcqReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(kData / "acq/physio-3.8.1.acq", error)) << error;
  // 61.9 s with a median RR near 880 ms: about 70 beats, a few lost while
  // the detector learns.
  ExpectWarningThenPlausible(reader, 2, 1, 60, 72, "physio-3.8.1.acq channel 2");
}

}  // namespace
