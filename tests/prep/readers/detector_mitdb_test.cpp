// The R-wave detector on real ECG: MIT-BIH records decoded by the MIT core,
// converted as the MIT reader converts them, filtered and detected as a
// detection run does, and scored against the reference beat annotations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "prep/core/TestFolder.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/FilterAndDetect.h"
#include "prep/readers/MitFormat.h"
#include "prep/readers/MitScoring.h"

namespace {

using prep::test::ReadBeatAnnotations;
using prep::test::Score;
using prep::test::ScoreBeats;
namespace fs = std::filesystem;
const fs::path kMitdb = fs::path(SHARED_DATA_DIR) / "mitdb";

// Converts signal 1 of a record as the MIT reader does (zero removed, times
// the gain, rounded), filters it with the band in force and runs detection.
std::vector<double> DetectRecord(const fs::path& header, int signal, double gain,
                                 prep::test::TestFolder& dir) {
  prep::MitRecord rec;
  std::string error;
  EXPECT_TRUE(prep::OpenMitRecord(header, rec, error)) << error;
  std::vector<int> initial;
  for (const auto& s : rec.header.signalHeaders) initial.push_back(s.initialValue);
  prep::MitSignalFile f;
  EXPECT_TRUE(f.Open(rec.dataFile, rec.format, rec.header.signalCount, initial, error)) << error;
  std::vector<int> frame(rec.header.signalCount);
  std::vector<std::int16_t> samples;
  while (f.ReadFrame(frame)) {
    const double v = prep::MitReaderValue(frame[signal], rec.header.signalHeaders[signal]) * gain;
    samples.push_back(static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0)));
  }
  const double rate = rec.header.samplingFrequency;
  EXPECT_TRUE(prep::WriteSampleFile(dir / "Temp4.tmp", samples, rate, error)) << error;
  std::uint64_t examined = 0;
  const auto times = prep::test::FilterAndDetect(dir.path(), rate, &examined);
  EXPECT_EQ(examined, samples.size());
  return times;
}

TEST(DetectorOnMitdb, Record100IsDetectedAlmostPerfectly) {
  if (!fs::exists(kMitdb / "100.hea") || !fs::exists(kMitdb / "100.atr"))
    GTEST_SKIP() << "shared data missing: mitdb/100";
  prep::test::TestFolder dir;
  std::vector<double> ref;
  for (auto s : ReadBeatAnnotations(kMitdb / "100.atr")) ref.push_back(s / 360.0);
  ASSERT_GT(ref.size(), 2000u);

  for (double gain : {1.0, 2.0, 4.0, 8.0}) {
    const auto det = DetectRecord(kMitdb / "100.hea", 0, gain, dir);
    const Score all = ScoreBeats(ref, det, 0.150, 0);
    const Score settled = ScoreBeats(ref, det, 0.150, 10);
    std::printf(
        "record 100, gain %.0f: %zu reference beats, %zu detected; Se %.2f %%, +P %.2f %% "
        "(after 10 s: Se %.2f %%, +P %.2f %%); detections %.1f ms after the reference\n",
        gain, ref.size(), det.size(), all.Se(), all.PP(), settled.Se(), settled.PP(),
        all.MeanOffsetMs());
    if (gain == 4.0) {
      EXPECT_GT(all.Se(), 99.0);
      EXPECT_GT(all.PP(), 99.0);
    }
  }
  // The second lead (V5) has smaller, differently shaped complexes; reported, not held.
  const auto det = DetectRecord(kMitdb / "100.hea", 1, 4.0, dir);
  const Score v5 = ScoreBeats(ref, det, 0.150, 0);
  std::printf("record 100 lead V5, gain 4: %zu detected; Se %.2f %%, +P %.2f %%; %.1f ms after\n",
              det.size(), v5.Se(), v5.PP(), v5.MeanOffsetMs());
}

}  // namespace
