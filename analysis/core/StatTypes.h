#pragma once
// Result types of the statistics engine: a measure computed on the RR
// intervals (ms) and on the heart rate (bpm) derived from them.
#include <array>

namespace belvaro {

// [0] from the RR intervals, [1] from the heart rate; readers index it with
// ViewMode - 1.
using TStatPair = std::array<double, 2>;

}  // namespace belvaro

namespace belvaro {
// Puts the engine's results back to their start values (called by ResetVariables).
void ResetStatisticsResults();
}  // namespace belvaro
