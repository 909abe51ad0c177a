/*
 * Turns elapsed seconds since the record start into texts. RecordStartTime is a date-time in days,
 * so a time of day is RecordStartTime * 86400 + elapsed, wrapped at 86400. Durations are split the
 * same way but keep hours past 24. Every value is first rounded to the millisecond, then cut to
 * whole seconds.
 */
#include "analysis/statistics/StretchTexts.h"

#include <algorithm>
#include <cmath>

#include "analysis/core/TimeDiagram.h"
#include "analysis/core/Variable.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {

// Whole seconds of a time in seconds, after rounding to the millisecond as a
// date-time is decoded.
int64_t WholeSeconds(double seconds) {
  if (!std::isfinite(seconds)) return 0;
  // 59.9996 s gives 60000 ms and so 60 s; 59.9994 s gives 59999 ms and so 59 s.
  return Round(seconds * 1000.0) / 1000;
}

// Hours are not wrapped, so 90000 s splits into 25, 0, 0.
THms Split(int64_t s) { return {s / 3600, s / 60 % 60, s % 60}; }

std::string Pad2(int64_t v) { return IntToStrPad(static_cast<uint32_t>(v), 2, '0'); }

}  // namespace

THms TimeOfDayHms(double elapsed) {
  int64_t s = WholeSeconds(RecordStartTime * 86400.0 + elapsed) % 86400;
  // The remainder keeps the sign, so -30 s gives -30, then 86370, shown as 23:59:30.
  if (s < 0) s += 86400;
  return Split(s);
}

THms DurationHms(double seconds) { return Split(WholeSeconds(std::fabs(seconds))); }

std::string HmsPadded(const THms& t) {
  return std::to_string(t.H) + ":" + Pad2(t.M) + ":" + Pad2(t.S);
}

std::string HmsPlain(const THms& t) {
  return std::to_string(t.H) + ":" + std::to_string(t.M) + ":" + std::to_string(t.S);
}

TStretchTexts StretchTexts(double from, double to, double duration) {
  TStretchTexts t;
  if (TimeAxisHMS) {
    t.From = HmsPadded(TimeOfDayHms(from));
    t.To = HmsPadded(TimeOfDayHms(to));
    t.Duration = DurationHmsText(duration);
  } else {
    // Without TimeAxisHMS the times are absolute seconds of the day count, not elapsed seconds.
    t.From = FloatStr(RecordStartTime * 86400.0 + from, 0, 1) + " s";
    t.To = FloatStr(RecordStartTime * 86400.0 + to, 0, 1) + " s";
    t.Duration = FloatStr(duration, 0, 1) + " s";
  }
  return t;
}

TStretchTexts StretchTexts() {
  return StretchTexts(WindowStart, WindowEnd, WindowEnd - WindowStart);
}

std::string DurationHmsText(double seconds) {
  // Negative durations show as 0:00:00.
  return HmsPadded(DurationHms(std::max(seconds, 0.0)));
}

std::string TimeOfDayText(double days) {
  if (!std::isfinite(days)) return HmsPadded({});
  // Only the fractional day is used: 1.5 days gives 43200 s, shown as 12:00:00; NaN or infinity
  // gives 0:00:00.
  return HmsPadded(Split(WholeSeconds((days - std::floor(days)) * 86400.0) % 86400));
}

std::string ThresholdText() {
  const int index = std::clamp<int32_t>(NNThresholdIndex, 0, 2);
  return "pNN" + std::to_string(NNThresholdTable[static_cast<size_t>(index)]);
}

}  // namespace belvaro
