#pragma once
// The FFT point counts a time segment offers: the rule of the long-term
// segment dialog, which the time-frequency run checks its count against and
// start-up brings old common blocks up to. Kept apart from the dialogs so
// that the settings can use it without the view's units.
#include <cstdint>

namespace belvaro {

// FFT point counts the dialog offers for a segment of L seconds sampled every
// `samplingInterval` seconds: the powers of two from 64 (or the largest, when
// that is smaller) up to the largest that the segment's samples fill,
// 2 x 2^e <= Round(L / samplingInterval), at most 2048. The largest is the
// default. (At 0.5 s this is 2 x 2^e with 2^e <= L < 2^(e+1).)
int32_t SegFFTMaxExponent(int64_t L, double samplingInterval);
int32_t SegFFTDefaultPoints(int64_t L, double samplingInterval);
bool SegFFTPointsOffered(int64_t L, int64_t points, double samplingInterval);

}  // namespace belvaro
