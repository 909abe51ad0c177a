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
int64_t WholeSeconds(double seconds) { return Round(seconds * 1000.0) / 1000; }

THms Split(int64_t s) { return {s / 3600, s / 60 % 60, s % 60}; }

std::string Pad2(int64_t v) { return IntToStrPad(static_cast<uint32_t>(v), 2, '0'); }

}  // namespace

THms TimeOfDayHms(double elapsed) {
  int64_t s = WholeSeconds(RecordStartTime * 86400.0 + elapsed) % 86400;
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

TStretchTexts StretchTexts() {
  TStretchTexts t;
  if (TimeAxisHMS) {
    t.From = HmsPadded(TimeOfDayHms(WindowStart));
    t.To = HmsPadded(TimeOfDayHms(WindowEnd));
    t.Duration = HmsPadded(DurationHms(WindowEnd - WindowStart));
  } else {
    t.From = FloatStr(RecordStartTime * 86400.0 + WindowStart, 0, 1) + " s";
    t.To = FloatStr(RecordStartTime * 86400.0 + WindowEnd, 0, 1) + " s";
    t.Duration = FloatStr(WindowEnd - WindowStart, 0, 1) + " s";
  }
  return t;
}

std::string ThresholdText() {
  const int index = std::clamp<int32_t>(NNThresholdIndex, 0, 2);
  return "pNN" + std::to_string(NNThresholdTable[static_cast<size_t>(index)]);
}

}  // namespace belvaro
