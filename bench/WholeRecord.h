#pragma once
// The analysis settings of bench_stats' figures: the whole record as the
// analysed stretch, in time segments of segmentLength s stepped by
// stepPercent %, long-term edition (Poincaré descriptors per segment).
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"

namespace bench {

inline void PrepareWholeRecord(int segmentLength, int stepPercent) {
  using namespace belvaro;
  SamplingInterval = 0.5;
  RecordDuration = BeatTimes[LastBeatIndex];
  WindowStart = 0;
  WindowEnd = RecordDuration;
  LongTermEdition = true;
  SegmentLength = segmentLength;
  SegmentStepPercent = stepPercent;
  MaxSegments = 10000;
  SegmentCount = CountSegments(SegmentLength);
}

}  // namespace bench
