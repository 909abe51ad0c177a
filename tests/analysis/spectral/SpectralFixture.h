#pragma once
// The example recordings of data/RRIsamples resampled every 0.5 s and taken
// whole as the analysed stretch, as the main window leaves it after opening.
#include <string>

#include "analysis/core/RRIFile.h"
#include "analysis/core/Resample.h"
#include "analysis/core/Variable.h"

namespace belvaro::testing {

// data/RRIsamples/`file` resampled every 0.5 s and taken whole as the
// analysed stretch; `root` is the source tree's root.
// `recording` resampled every 0.5 s and taken whole as the analysed stretch.
inline bool ApplyWholeRecording(const RRIRecording& recording) {
  ApplyRRIRecording(recording);
  SamplingInterval = 0.5;
  if (!ResampleRR(SamplingInterval).Complete) return false;
  RecordDuration = ResampledCount * SamplingInterval;
  WindowStart = 0;
  WindowEnd = RecordDuration;
  ResampledFirstIndex = 0;
  ResampledLastIndex = ResampledCount - 1;
  return true;
}

inline bool LoadSampleRecord(const std::string& file,
                             const std::string& root = std::string(FIXTURE_DIR) + "/../../..") {
  ResetVariables();
  auto read = ReadRRIFile(root + "/data/RRIsamples/" + file);
  if (!read.status.ok || !ApplyWholeRecording(read.recording)) return false;
  DataFileTitle = file;
  return true;
}

inline bool LoadSample100(const std::string& root = std::string(FIXTURE_DIR) + "/../../..") {
  return LoadSampleRecord("100.RRI", root);
}

}  // namespace belvaro::testing
