#pragma once
// The recording of data/RRIsamples/100.RRI resampled every 0.5 s and taken
// whole as the analysed stretch, as the main window leaves it after opening.
#include <string>

#include "analysis/core/RRIFile.h"
#include "analysis/core/Resample.h"
#include "analysis/core/Variable.h"

namespace belvaro::testing {

// `root` is the source tree's root.
inline bool LoadSample100(const std::string& root = std::string(FIXTURE_DIR) + "/../../..") {
  ResetVariables();
  auto read = ReadRRIFile(root + "/data/RRIsamples/100.RRI");
  if (!read.status.ok) return false;
  ApplyRRIRecording(read.recording);
  SamplingInterval = 0.5;
  if (!ResampleRR(SamplingInterval).Complete) return false;
  RecordDuration = ResampledCount * SamplingInterval;
  WindowStart = 0;
  WindowEnd = RecordDuration;
  ResampledFirstIndex = 0;
  ResampledLastIndex = ResampledCount - 1;
  DataFileTitle = "100.RRI";
  return true;
}

}  // namespace belvaro::testing
