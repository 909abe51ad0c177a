#pragma once
// The detection run's two steps on a sample file in a test: the band-pass in
// force (0.5 to 40 Hz) and the standard R-wave detector.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "prep/detect/IIRFILDelf.h"
#include "prep/detect/RWaveDetector.h"
#include "prep/handover/HandOverFiles.h"

namespace prep::test {

// Filters Temp4.tmp of `dir` into Temp1.tmp and detects its beats into
// Temp.tmp; the beat times in s. `samples` receives the samples examined.
inline std::vector<double> FilterAndDetect(const std::filesystem::path& dir, double rateHz,
                                           std::uint64_t* samples = nullptr) {
  const FilterStatus st =
      FilterTempFile(FilterType::BandPass, 0, 0.5, 40, dir / "Temp4.tmp", dir / "Temp1.tmp", 500);
  EXPECT_TRUE(st.Filtered) << st.Message;
  DetectionOptions opt;
  opt.settings = DefaultStandardDetector(false);
  opt.rateFactor = rateHz / 500.0;
  const DetectionResult result = Data2RR(dir / "Temp1.tmp", dir / "Temp.tmp", opt);
  EXPECT_TRUE(result.ok) << result.message;
  if (samples) *samples = result.samples;
  RRFileContent rr;
  std::string error;
  EXPECT_TRUE(ReadRRTempFile(dir / "Temp.tmp", false, rr, error)) << error;
  std::vector<double> times;
  for (const auto& l : rr.lines) times.push_back(l.timeMs / 1000.0);
  return times;
}

}  // namespace prep::test
