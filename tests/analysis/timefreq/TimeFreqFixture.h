#pragma once
// In-memory recordings for the time-frequency tests: a resampled series given
// sample by sample, taken whole as the analysed stretch.
#include <cstdint>
#include <vector>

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

}  // namespace belvaro::testing
