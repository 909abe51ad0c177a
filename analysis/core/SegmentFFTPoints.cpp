#include "analysis/core/SegmentFFTPoints.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "shared/Numbers.h"

namespace belvaro {

int32_t SegFFTMaxExponent(int64_t L, double samplingInterval) {
  // The spectrum takes its points from the segment's start: more than the
  // segment holds would reach into the next one, fewer leave its end unseen.
  const double samples = samplingInterval > 0 ? double(L) / samplingInterval : 0;
  const int64_t held =
      std::isfinite(samples) ? Round(std::clamp(samples, 0.0, double(INT32_MAX))) : 0;
  const int32_t e = std::bit_width(static_cast<uint64_t>(std::max<int64_t>(held, 1))) - 2;
  return std::clamp(e, 1, 10);
}

int32_t SegFFTDefaultPoints(int64_t L, double samplingInterval) {
  return 2 << SegFFTMaxExponent(L, samplingInterval);
}

bool SegFFTPointsOffered(int64_t L, int64_t points, double samplingInterval) {
  const int64_t most = SegFFTDefaultPoints(L, samplingInterval);
  return points >= std::min<int64_t>(64, most) && points <= most &&
         std::has_single_bit(static_cast<uint64_t>(points));
}

}  // namespace belvaro
