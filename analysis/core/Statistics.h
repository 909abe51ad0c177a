#pragma once
// Time-domain statistics of the analysed stretch: summary measures for the RR
// intervals and the heart rate, the same per time segment, Poincaré descriptors,
// the median, Student t critical values and the segment count. Free routines
// over the global state; results go to the store declared in StatTypes.h.
#include <cstdint>
#include <numbers>

#include "analysis/core/StatTypes.h"

namespace belvaro {

// Beat range of the analysed stretch (WindowStart .. WindowEnd) into
// StretchFirstIndex, StretchLastIndex and StretchBeatCount.
void SelectStretch();

// Every summary and per-segment measure of the analysed stretch. Undefined
// values are 0 with their Defined flag cleared, and StatisticsStatus says why.
// Long stretches are computed in parts side by side; `parts` sets their
// number (0: chosen from the stretch's length). Every result has the same bits
// for any number of parts.
void CalcAllStatistics(int parts = 0);

// Number of whole time segments of SegLen seconds in the analysed stretch; may
// raise SegmentStepPercent so that a step is at least one second after
// rounding. The caller stores the result in SegmentCount.
int32_t CountSegments(int32_t SegLen);
// The same for a step of `stepPercent` of SegLen, raised there instead of
// in SegmentStepPercent.
int32_t CountSegments(int32_t SegLen, int32_t& stepPercent);

// First segment index s >= 0 whose start s * step (s) lies at or after
// WindowStart: the first segment of the analysed stretch.
int64_t FirstSegmentIndex(double step);

// Poincaré descriptors of the beat pairs (First, First + 1) .. (Last - 1, Last).
// Returns false when some value is undefined (fewer than two pairs, a centroid
// of 0); those values are 0.
bool CalcPoincare(int32_t First, int32_t Last, double& Centroid, double& SD1, double& SD1nu,
                  double& dRRt, double& dRRtnu, double& SD2, double& SD2nu, double& dRRr,
                  double& dRRrnu);

// Lower median of the stretch's RR values into SummaryStats.Median (and its
// heart rate).
void CalcMedian();

// CVI is log10(16 SD1 SD2); the segment summary keeps it as the natural
// logarithm (SegmentStatsSummary 6 and 13). Mean and SD both scale by 1/ln 10.
inline double CVILog10(double lnValue) { return lnValue / std::numbers::ln10; }

// Two-sided (t95, t99) for a sample of N values (df = N - 1); {0, 0} when
// N < 2, where no interval exists.
TStatPair StudentTValue(int64_t N);

}  // namespace belvaro
