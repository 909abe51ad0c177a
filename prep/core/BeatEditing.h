#pragma once
// Corrections of the detected beats: a beat the detector missed is inserted
// at a click time, the beat nearest a click is removed. Both act on the beat
// series of the global state (BeatTimes, RRIntervals, BeatCount).
#include <string>

namespace prep {

enum class EditResult {
  Changed,  // the series was edited
  Nothing,  // the click lies where no edit applies
  Full,     // no room for another beat; `message` says so
};

// Inserts a beat at `clickS` (seconds from the start of the record, a mouse
// position on the ECG chart, hence single precision). Clicks at or before the
// first beat or at or after the last one change nothing. The new beat takes
// the interval from the beat before it; the beat after it keeps the rest.
EditResult DodajNovega(float clickS, std::string& message);

// Removes the beat nearest to `clickS` when it lies within 0.3 s of the
// click; the beat after it then carries both intervals. Only beats inside the
// loaded ECG window (windowFirstS .. windowLastS) are candidates, as only
// those are marked on the chart; a tie takes the later beat. Clicks within
// 0.3 s of the first or last beat change nothing.
EditResult ZbrisiNajblizjega(float clickS, double windowFirstS, double windowLastS);

// The message of an insertion into a full series.
std::string BeatCapacityMessage();

}  // namespace prep
