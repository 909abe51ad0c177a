/*
 * Converts between the view range in elapsed seconds and the zoom dialog's second and h:m:s
 * fields, checks each dialog entry, and runs the long-term segment dialog's rule chain. In that
 * chain the length rule sets the FFT exponent range and then calls the overlap rule. The overlap
 * rule writes the global SegmentStepPercent, which SegFFTPageLabel and CountSegments then read, so
 * the rules must run before the caption is built.
 */
#include "analysis/core/ViewDialogs.h"

#include <algorithm>
#include <cmath>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/TachogramView.h"
#include "analysis/core/Variable.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {
// RecordStartTime counts days, so multiplying by 86400 gives seconds; an unknown start (0) adds no
// offset.
double StartSeconds() { return RecordStartTime * 86400.0; }

// Rounds to whole seconds and clamps negatives to 0, e.g. 3725.4 s splits into 1 h 2 min 5 s.
THms SplitHms(double axisSeconds) {
  const int64_t s = std::max<int64_t>(0, Round(axisSeconds));
  return {s / 3600, s / 60 % 60, s % 60};
}
}  // namespace

// Never below 23; a record whose last axis second is 100800 allows 28 hours.
int64_t ZoomMaxHours() {
  return std::max<int64_t>(23, Round(AxisSeconds(RecordDuration) + 0.5) / 3600);
}

TZoomFields FillZoomDialog() {
  TZoomFields f;
  f.FromS = Round(AxisSeconds(ViewStart));
  f.ToS = Round(AxisSeconds(ViewEnd));
  f.From = SplitHms(AxisSeconds(ViewStart));
  f.To = SplitHms(AxisSeconds(ViewEnd));
  return f;
}

TZoomFields AutoScaleZoomFields() {
  TZoomFields f;
  f.FromS = 0;
  f.ToS = Round(RecordDuration);
  f.From = {};
  f.To = SplitHms(RecordDuration);
  return f;
}

std::string ZoomFieldError(ZoomField field, int64_t v) {
  switch (field) {
    case ZoomField::FromS:
      return v < 0 || v > 1000000 ? "Invalid MINIMUM entry!" : "";
    case ZoomField::ToS:
      return v < 1 || v > 10000000 ? "Invalid MAXIMUM entry!" : "";
    case ZoomField::Hours: {
      const int64_t maxHours = ZoomMaxHours();
      return v < 0 || v > maxHours
                 ? "You must enter the value between 0 and " + std::to_string(maxHours) + "!"
                 : "";
    }
    case ZoomField::Minutes:
    case ZoomField::Seconds:
      return v < 0 || v > 59 ? "You must enter the value between 0 and 59!" : "";
  }
  return "";
}

// Both field modes subtract the record start so the result is elapsed seconds; only the seconds
// mode rounds after subtracting.
void ZoomDialogRange(const TZoomFields& f, bool autoScale, double& start, double& end) {
  if (autoScale) {
    start = 0;
    end = RecordDuration;
  } else if (TimeAxisHMS) {
    start = double(f.From.H * 3600 + f.From.M * 60 + f.From.S) - StartSeconds();
    end = double(f.To.H * 3600 + f.To.M * 60 + f.To.S) - StartSeconds();
  } else {
    start = double(Round(double(f.FromS) - StartSeconds()));
    end = double(Round(double(f.ToS) - StartSeconds()));
  }
}

std::string SegmentEntryError(double value) {
  return std::isfinite(value) && value >= SegmentLengthMin && value <= SegmentLengthMax
             ? ""
             : "Invalid entry!";
}

// A non-finite entry gives 32; otherwise the value is truncated and clamped, e.g. 12.7 gives 32
// and 20000.9 gives 10000.
int32_t ClampLongSegmentLength(double value) {
  if (!std::isfinite(value)) return LongSegmentLengthMin;
  return static_cast<int32_t>(
      std::clamp<double>(std::trunc(value), LongSegmentLengthMin, SegmentLengthMax));
}

void SegFFTLengthRule(TSegFFTState& s) {
  if (s.Length < LongSegmentLengthMin) return;
  const int64_t L = Trunc(s.Length);
  const int32_t e = SegFFTMaxExponent(L, SamplingInterval);
  // 2 << e equals 2^(e+1), so e = 8 shows 512 points.
  const int32_t M = 2 << e;
  s.FFTExponent = e;
  s.FFTMaxExponent = e;
  s.FFTMinExponent = 5;
  s.FFTPointsShown = M;
  s.MaxLabel = std::to_string(M) + ")";
  SegFFTOverlapRule(s);
}

void SegFFTPointsRule(TSegFFTState& s, int32_t exponent) {
  s.FFTExponent = std::clamp(exponent, s.FFTMinExponent, s.FFTMaxExponent);
  s.FFTPointsShown = 2 << s.FFTExponent;
  SegFFTOverlapRule(s);
}

void SegFFTOverlapRule(TSegFFTState& s) {
  const int64_t L = Trunc(s.Length);
  int32_t P = 100 - std::clamp(s.OverlapPercent, 0, 99);
  while (L > 0 && P < 100 && Round(double(L) * P / 100.0) == 0) ++P;
  s.OverlapPercent = 100 - P;
  s.StepPercent = P;
  // Without overlap each segment starts where the previous one ends.
  SegmentStepPercent = s.Overlap ? P : 100;
  s.Refreshed = false;
  // The read-outs change only for a step of at least one second and a length of at least 32 s;
  // otherwise Refreshed stays false and the old texts remain.
  if (P > 0 && P < 100 && Round(double(SegmentStepPercent) * L / 100.0) >= 1 &&
      L >= LongSegmentLengthMin) {
    s.SegmentsText = std::to_string(CountSegments(static_cast<int32_t>(L)));
    std::string seconds(1, '(');
    // Overlap in seconds is the length minus the step, e.g. 300 s at a 75 % step gives 75 s.
    seconds += std::to_string(Round(double(L) - double(SegmentStepPercent) * L / 100.0));
    seconds += " s)";
    s.OverlapSeconds = std::move(seconds);
    s.Refreshed = true;
  }
}

std::string SegFFTPageLabel(const TSegFFTState& s) {
  if (!s.Overlap) return "None";
  const int64_t L = Trunc(s.Length);
  return std::to_string(100 - SegmentStepPercent) + "% (" +
         std::to_string(Round(double(L) - double(SegmentStepPercent) * L / 100.0)) + " s)";
}

// Writes both the variable and the common slot so the settings file carries the choice.
void KeepFFTPoints(int32_t points) {
  FFTPoints = points;
  Slot(Common::Tachogram::FFTPoints) = points;
}

std::string YScaleFieldError(bool isMaximum, int64_t v) {
  if (isMaximum) return v < 1 || v > 10000 ? "Invalid MAXIMUM entry!" : "";
  return v < 0 || v > 10000 ? "Invalid MINIMUM entry!" : "";
}

std::string YScalePairError(const TYScaleEntries& e) {
  // Equal minimum and maximum count as reversed too.
  if (e.RRMin >= e.RRMax || e.HRMin >= e.HRMax) return "Invalid Y SCALE entry!   (max<min)";
  return "";
}

}  // namespace belvaro
