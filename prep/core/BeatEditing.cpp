/*
 * Inserts and removes beats in the global BeatTimes and RRIntervals arrays and keeps BeatCount and
 * each interval (milliseconds from the beat before) consistent. Both edits first find the last
 * beat with a positive time and act only on clicks that fall inside the timed beats.
 */
#include "prep/core/BeatEditing.h"

#include <algorithm>
#include <cmath>

#include "prep/core/Variable.h"

namespace prep {

namespace {

// A beat is removed only within this many seconds of the click; clicks this close to the first or
// last timed beat are ignored.
constexpr float kRemoveReachS = 0.3f;

// The highest index below BeatCount whose beat time is positive; -1 when none.
int LastTimedBeat() {
  // Slots past MaxBeatIndex are never read, whatever BeatCount holds.
  int last = std::min(BeatCount, MaxBeatIndex + 1) - 1;
  while (last >= 0 && BeatTimes[static_cast<std::size_t>(last)] <= 0) --last;
  return last;
}

float TimeF(int i) { return static_cast<float>(BeatTimes[static_cast<std::size_t>(i)]); }

}  // namespace

std::string BeatCapacityMessage() {
  return "The RR series already holds " + std::to_string(MaxBeatIndex + 1) +
         " beats, the most it can hold.\r\nNo beat was added.";
}

EditResult DodajNovega(float clickS, std::string& message) {
  const int last = LastTimedBeat();
  // At least two timed beats are needed so that the click can fall between beat 0 and the last
  // one.
  if (last < 1 || clickS <= TimeF(0) || clickS >= TimeF(last)) return EditResult::Nothing;
  // When BeatCount is MaxBeatIndex + 1, no slot is left for the shift below.
  if (BeatCount > MaxBeatIndex) {
    message = BeatCapacityMessage();
    return EditResult::Full;
  }
  // Starting at 1 is enough because the click lies after beat 0; j ends at the first beat after
  // the click. With times 1.0, 1.8 and 2.6 s, a click at 2.0 gives j = 2.
  int j = 1;
  while (j < last && !(clickS < TimeF(j))) ++j;
  const auto uj = static_cast<std::size_t>(j);
  const auto end = static_cast<std::size_t>(BeatCount);
  // Every beat from j on moves one place up.
  std::copy_backward(BeatTimes.begin() + static_cast<std::ptrdiff_t>(uj),
                     BeatTimes.begin() + static_cast<std::ptrdiff_t>(end),
                     BeatTimes.begin() + static_cast<std::ptrdiff_t>(end + 1));
  std::copy_backward(RRIntervals.begin() + static_cast<std::ptrdiff_t>(uj),
                     RRIntervals.begin() + static_cast<std::ptrdiff_t>(end),
                     RRIntervals.begin() + static_cast<std::ptrdiff_t>(end + 1));
  const double t = clickS;
  BeatTimes[uj] = t;
  // The old interval is split at the click. With beats at 1.8 and 2.6 s and a click at 2.0 s, the
  // new beat gets 200 ms and the shifted beat gets 600 ms.
  RRIntervals[uj] = (t - BeatTimes[uj - 1]) * 1000.0;
  RRIntervals[uj + 1] = (BeatTimes[uj + 1] - t) * 1000.0;
  ++BeatCount;
  return EditResult::Changed;
}

EditResult ZbrisiNajblizjega(float clickS, double windowFirstS, double windowLastS) {
  const int last = LastTimedBeat();
  if (last < 1 || clickS <= TimeF(0) + kRemoveReachS || clickS >= TimeF(last) - kRemoveReachS)
    return EditResult::Nothing;
  // j: the first beat at or after the click; the candidates are j - 1 and j,
  // each only when it lies inside the loaded window.
  const auto first = std::lower_bound(BeatTimes.begin(), BeatTimes.begin() + last + 1, clickS,
                                      [](double b, float t) { return static_cast<float>(b) < t; });
  const int j = static_cast<int>(first - BeatTimes.begin());
  const bool nextIn = j <= last && BeatTimes[static_cast<std::size_t>(j)] < windowLastS;
  const bool prevIn = j >= 1 && BeatTimes[static_cast<std::size_t>(j - 1)] > windowFirstS;
  int r = -1;
  // The earlier beat is chosen only when it is strictly closer, so a tie removes beat j.
  if (nextIn && prevIn)
    r = (clickS - TimeF(j - 1) < TimeF(j) - clickS) ? j - 1 : j;
  else if (nextIn)
    r = j;
  else if (prevIn)
    r = j - 1;
  // The chosen beat must still be within reach; a click midway between two far-apart beats removes
  // nothing.
  if (r < 0 || !(std::fabs(clickS - TimeF(r)) < kRemoveReachS)) return EditResult::Nothing;
  const auto ur = static_cast<std::size_t>(r);
  const auto end = static_cast<std::size_t>(BeatCount);
  // The next beat's interval now starts at beat r - 1.
  if (ur + 1 < end) RRIntervals[ur + 1] += RRIntervals[ur];
  std::copy(BeatTimes.begin() + static_cast<std::ptrdiff_t>(ur + 1),
            BeatTimes.begin() + static_cast<std::ptrdiff_t>(end),
            BeatTimes.begin() + static_cast<std::ptrdiff_t>(ur));
  std::copy(RRIntervals.begin() + static_cast<std::ptrdiff_t>(ur + 1),
            RRIntervals.begin() + static_cast<std::ptrdiff_t>(end),
            RRIntervals.begin() + static_cast<std::ptrdiff_t>(ur));
  --BeatCount;
  return EditResult::Changed;
}

}  // namespace prep
