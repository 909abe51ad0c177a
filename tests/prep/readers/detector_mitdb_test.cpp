// The R-wave detector on real ECG: MIT-BIH records decoded by the MIT core,
// converted as the MIT reader converts them, filtered and detected as a
// detection run does, and scored against the reference beat annotations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "prep/core/HandOverFiles.h"
#include "prep/core/IIRFILDelf.h"
#include "prep/core/RWaveDetector.h"
#include "prep/core/TestFolder.h"
#include "prep/readers/MitFormat.h"

namespace {

namespace fs = std::filesystem;
const fs::path kMitdb = fs::path(SHARED_DATA_DIR) / "mitdb";

// Reference beats of an MIT annotation file, as sample numbers.
std::vector<std::int64_t> ReadBeatAnnotations(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::int64_t> beats;
  std::int64_t t = 0;
  auto word = [&](std::size_t i) { return static_cast<unsigned>(b[i] | (b[i + 1] << 8)); };
  for (std::size_t i = 0; i + 1 < b.size();) {
    const unsigned w = word(i);
    i += 2;
    const unsigned code = w >> 10, value = w & 0x3FF;
    if (code == 0 && value == 0) break;
    if (code == 59) {  // SKIP: a 32-bit interval follows, high word first
      if (i + 3 >= b.size()) break;
      const std::int32_t skip = static_cast<std::int32_t>((word(i) << 16) | word(i + 2));
      t += skip;
      i += 4;
    } else if (code == 63) {  // AUX: value bytes, padded to an even count
      i += value + (value & 1);
    } else if (code == 60 || code == 61 || code == 62) {
      // NUM, SUB, CHN: no time
    } else {
      t += value;
      static const bool beat[64] = {false, true, true, true,  true, true,  true,  true, true,
                                    true,  true, true, false, true, false, false, true};
      const bool isBeat = (code < 17 && beat[code]) || code == 25 || code == 30 || code == 34 ||
                          code == 35 || code == 38 || code == 41;
      if (isBeat) beats.push_back(t);
    }
  }
  return beats;
}

struct Score {
  int tp = 0, fn = 0, fp = 0;
  double offsetSum = 0;  // detection minus reference, s, over the matches
  double MeanOffsetMs() const { return tp ? 1000 * offsetSum / tp : 0; }
  double Se() const { return 100.0 * tp / std::max(1, tp + fn); }
  double PP() const { return 100.0 * tp / std::max(1, tp + fp); }
};

// Matches each reference beat to the nearest unused detection within the window.
Score ScoreBeats(const std::vector<double>& refS, const std::vector<double>& detS, double windowS,
                 double fromS) {
  Score s;
  std::vector<bool> used(detS.size(), false);
  std::size_t j0 = 0;
  for (double r : refS) {
    if (r < fromS) continue;
    while (j0 < detS.size() && detS[j0] < r - windowS) ++j0;
    int best = -1;
    for (std::size_t j = j0; j < detS.size() && detS[j] <= r + windowS; ++j)
      if (!used[j] && (best < 0 || std::abs(detS[j] - r) < std::abs(detS[best] - r)))
        best = static_cast<int>(j);
    if (best >= 0) {
      used[best] = true;
      ++s.tp;
      s.offsetSum += detS[best] - r;
    } else {
      ++s.fn;
    }
  }
  for (std::size_t j = 0; j < detS.size(); ++j)
    if (!used[j] && detS[j] >= fromS) ++s.fp;
  return s;
}

// Converts signal 1 of a record as the MIT reader does (zero removed, times
// the gain, rounded), filters it with the band in force and runs detection.
std::vector<double> DetectRecord(const fs::path& header, int signal, double gain,
                                 prep::test::TestFolder& dir) {
  prep::MitRecord rec;
  std::string error;
  EXPECT_TRUE(prep::OpenMitRecord(header, rec, error)) << error;
  std::vector<int> initial;
  for (const auto& s : rec.header.signals) initial.push_back(s.initialValue);
  prep::MitSignalFile f;
  EXPECT_TRUE(f.Open(rec.dataFile, rec.format, rec.header.signalCount, initial, error)) << error;
  std::vector<int> frame(rec.header.signalCount);
  std::vector<std::int16_t> samples;
  while (f.ReadFrame(frame)) {
    const double v = prep::MitReaderValue(frame[signal], rec.header.signals[signal]) * gain;
    samples.push_back(static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0)));
  }
  const double rate = rec.header.samplingFrequency;
  EXPECT_TRUE(prep::WriteSampleFile(dir / "Temp4.tmp", samples, rate, error)) << error;
  auto st = prep::FilterTempFile(prep::FilterType::BandPass, 0, 0.5, 40, dir / "Temp4.tmp",
                                 dir / "Temp1.tmp", 500);
  EXPECT_TRUE(st.Filtered) << st.Message;

  prep::DetectionOptions opt;
  opt.settings = prep::DefaultStandardDetector(false);
  opt.rateFactor = rate / 500.0;
  auto result = prep::Data2RR(dir / "Temp1.tmp", dir / "Temp.tmp", opt);
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.samples, samples.size());
  prep::RRFileContent rr;
  EXPECT_TRUE(prep::ReadRRTempFile(dir / "Temp.tmp", false, rr, error)) << error;
  std::vector<double> times;
  for (const auto& l : rr.lines) times.push_back(l.timeMs / 1000.0);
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
