#pragma once
// In-memory recordings for the time-frequency tests: a resampled series given
// sample by sample, taken whole as the analysed stretch.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/core/Settings.h"
#include "analysis/core/Variable.h"

namespace belvaro::testing {

inline void StandardBands() {
  BandLow = {0.0, 0.003, 0.04, 0.15, 0.4};
  BandHigh = {0.003, 0.04, 0.15, 0.4, 1.0};
  BandEnabled = {true, true, true, true, true};
}

// ResampledRR := rr (ms) every dt seconds; the whole record is the stretch;
// 100 % step, standard bands, up to 10000 segments.
inline void LoadSeries(const std::vector<double>& rr, double dt) {
  ResetVariables();
  SamplingInterval = dt;
  ResampledCount = static_cast<int32_t>(rr.size());
  for (std::size_t i = 0; i < rr.size(); ++i) ResampledRR[i] = static_cast<float>(rr[i]);
  RecordDuration = ResampledCount * dt;
  WindowStart = 0;
  WindowEnd = RecordDuration;
  ResampledFirstIndex = 0;
  ResampledLastIndex = ResampledCount - 1;
  SegmentStepPercent = 100;
  MaxSegments = 10000;
  ViewMode = 1;
  StandardBands();
}

// The shipped common block and the three display sets of the human edition
// (data/), as a fresh installation starts; false when a file is missing.
inline bool LoadShippedPreferences(const std::string& sourceRoot) {
  auto read = [&](const char* name, PreferenceTable& table) {
    std::ifstream in(sourceRoot + "/data/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return in.good() && ParsePreferenceTable(text.str(), table);
  };
  return read("common.cfg", CommonPreferenceTable) && read("standard.cfg", PreferenceTables[1]) &&
         read("presenta.cfg", PreferenceTables[2]) && read("custom.cfg", PreferenceTables[3]);
}

}  // namespace belvaro::testing
