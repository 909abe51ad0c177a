/*
 * Turns the global record state into the tachogram's view bookkeeping and read-out texts, without
 * drawing. DrawBookkeeping shows and analyses the whole record. After each redraw, AfterDraw
 * applies paging and zoom to the shown range (ViewStart..ViewEnd), the analysed window
 * (WindowStart..WindowEnd) and the stretch's sample range. SetMarker stores the marker positions
 * that ZoomToMarkers turns into a zoomed range, while ApplyZoomDialog and UnzoomState set the
 * range directly. Each zoom change resets the markers, clears AnalysisDone[1] and recounts
 * segments with CountSegments.
 */
#include "analysis/core/TachogramView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/core/Settings.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

// At most the first ten characters; shorter strings come back whole.
std::string Cut10(const std::string& s) { return s.substr(0, 10); }

// Whole seconds of a time, rounded to the millisecond first so that 8.9999999
// from a day fraction still reads as 9.
int64_t WholeSeconds(double seconds) { return Round(seconds * 1000.0) / 1000; }

// No zero padding: (1, 2, 3) gives "1:2:3".
std::string JoinHms(int64_t h, int64_t m, int64_t s) {
  return std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s);
}

// Hours, minutes and seconds of the time of day of an axis position.
std::string TimeOfDayText(double axisSeconds) {
  // Wraps into one day. C++'s % keeps the sign, so a negative value is moved up: -1 s gives 86399
  // s, "23:59:59".
  int64_t s = WholeSeconds(axisSeconds) % 86400;
  if (s < 0) s += 86400;
  return JoinHms(s / 3600, s / 60 % 60, s % 60);
}

// The index is clamped into the samples. ViewMode 1 returns the RR value itself; any other mode
// converts it to heart rate, e.g. 800 ms gives 60000 / 800 = 75 bpm, and an RR of 0 gives 0
// instead of dividing by zero.
double SeriesValue(int32_t i) {
  i = std::clamp(i, 0, std::max(ResampledCount - 1, 0));
  const double rr = ResampledRR[static_cast<size_t>(i)];
  if (ViewMode == 1) return rr;
  return rr != 0 ? 60000.0 / rr : 0.0;
}

// RecordStartTime is a day fraction, so 0.5 gives 43200 s.
double StartSeconds() { return RecordStartTime * 86400.0; }

}  // namespace

double Marker1Seconds = 0, Marker2Seconds = 0;
int32_t Marker1Sample = 0, Marker2Sample = 0;

double AxisSeconds(double elapsed) { return StartSeconds() + elapsed; }

// The sign is dropped, so a span between markers prints the same in either order. Hours keep
// counting past 24, e.g. 90061 s gives "25:1:1".
std::string HmsText(double seconds) {
  const int64_t s = WholeSeconds(std::fabs(seconds));
  return JoinHms(s / 3600, s / 60 % 60, s % 60);
}

// Only the seconds get a leading zero: 3605 s gives "1:0:05". In seconds mode the value is rounded
// to milliseconds first.
std::string AxisLabelText(double axisSeconds) {
  if (TimeAxisHMS) {
    int64_t s = WholeSeconds(axisSeconds) % 86400;
    if (s < 0) s += 86400;
    const int64_t sec = s % 60;
    return std::to_string(s / 3600) + ":" + std::to_string(s / 60 % 60) + ":" +
           (sec < 10 ? "0" : "") + std::to_string(sec);
  }
  return FloatToStrDot(Round(axisSeconds * 1000.0) / 1000.0);
}

std::string SegmentLengthText() {
  return TimeAxisHMS ? HmsText(SegmentLength) : std::to_string(SegmentLength);
}

// The overlap is the part of a segment that the step leaves uncovered. SegmentLength 60 with a 75%
// step gives 100 - 75 = 25% and 60 - 45 = 15 s, "25% (15 s)".
std::string OverlapText() {
  if (!OverlapEnabled) return "None";
  const double L = SegmentLength;
  return std::to_string(100 - SegmentStepPercent) + "% (" +
         std::to_string(Round(L - L * SegmentStepPercent / 100.0)) + " s)";
}

// The endpoints are axis positions, but the span is the plain elapsed difference. In seconds mode
// only the built texts carry the " s" unit.
TRangeTexts RangeTexts(double s0, double s1) {
  TRangeTexts t;
  if (TimeAxisHMS) {
    t.Tmin = TimeOfDayText(AxisSeconds(s0));
    t.Tmax = TimeOfDayText(AxisSeconds(s1));
    t.Tspan = HmsText(s1 - s0);
    t.LTmin = t.Tmin;
    t.LTmax = t.Tmax;
    t.LTdT = t.Tspan;
  } else {
    t.Tmin = FloatStr(AxisSeconds(s0), 0, 1) + " s";
    t.Tmax = FloatStr(AxisSeconds(s1), 0, 1) + " s";
    t.Tspan = FloatStr(s1 - s0, 0, 1) + " s";
    t.LTmin = FloatStr(AxisSeconds(s0), 0, 1);
    t.LTmax = FloatStr(AxisSeconds(s1), 0, 1);
    t.LTdT = FloatStr(s1 - s0, 0, 1);
  }
  return t;
}

TRangeTexts ZoomRangeTexts(double s0, double s1) {
  if (TimeAxisHMS) return RangeTexts(s0, s1);
  TRangeTexts t;
  t.Tmin = t.LTmin = FloatStr(AxisSeconds(s0), 0, 1);
  t.Tmax = t.LTmax = FloatStr(AxisSeconds(s1), 0, 1);
  t.Tspan = t.LTdT = FloatStr(s1 - s0, 0, 1);
  return t;
}

// RecordDuration follows from the sample count, e.g. 1200 samples at 0.5 s give 600 s. The segment
// step is adjusted before CountSegments, because the count depends on the step.
void DrawBookkeeping() {
  ViewStart = 0;
  ResampledFirstIndex = 0;
  RecordDuration = ResampledCount * SamplingInterval;
  ResampledLastIndex = std::max(ResampledCount - 1, 0);
  ViewEnd = RecordDuration;
  WindowStart = ViewStart;
  WindowEnd = ViewEnd;
  AdjustSegmentStep();
  SegmentCount = CountSegments(SegmentLength);
}

// Ceiling division: 1000 points at 240 per page give 5 pages. No paging or no samples counts as
// one page.
int32_t TPaging::PageCount() const {
  if (PointsPerPage <= 0 || ResampledCount <= 0) return 1;
  return std::max(1, (ResampledCount + PointsPerPage - 1) / PointsPerPage);
}

// One page holds one segment length of samples: 300 s at 0.5 s gives 600 points.
int32_t PagingPointsPerPage() {
  return static_cast<int32_t>(std::max<int64_t>(1, Round(SegmentLength / SamplingInterval)));
}

// The cursor and marker lines go to -1, which ZoomToMarkers refuses. With paging, page 3 at 600
// points over 1500 samples gives first index 1200, last index min(1799, 1499) = 1499, ViewStart
// 600 s and ViewEnd 900 s.
void AfterDraw(const TPaging& paging) {
  CrossCursorX = Marker1LineX = Marker2LineX = -1;
  ResetMarkers();
  const int32_t lastSample = std::max(ResampledCount - 1, 0);
  if (PagingActive && paging.PointsPerPage > 0) {
    const int32_t page = std::clamp(paging.Page, 1, paging.PageCount());
    ResampledFirstIndex = std::min((page - 1) * paging.PointsPerPage, lastSample);
    ViewStart = ResampledFirstIndex * SamplingInterval;
    // The last page is not cut to the record; its index is.
    ResampledLastIndex = std::min(ResampledFirstIndex + paging.PointsPerPage - 1, lastSample);
    ViewEnd = ViewStart + SegmentLength;
  }
  // While zoomed, the analysed window follows the shown range, including a page change made above.
  if (ZoomActive) {
    WindowStart = ViewStart;
    WindowEnd = ViewEnd;
  }
  // Segment results need a shown range of at least two segment lengths; a single counted segment
  // also turns them off below.
  SegmentsAvailable = ViewEnd - ViewStart >= 2.0 * SegmentLength;
  StretchFirstSample = ResampledFirstIndex;
  // A window that ends before the record's end uses the resampled index range. Otherwise the
  // stretch runs to the last sample and ends at RecordDuration.
  if (WindowEnd < RecordDuration) {
    StretchLastSample = ResampledLastIndex;
    StretchSampleCount = ResampledLastIndex - ResampledFirstIndex + 1;
    StretchEndTime = WindowEnd;
  } else {
    StretchLastSample = lastSample;
    StretchSampleCount = ResampledCount - ResampledFirstIndex;
    StretchEndTime = RecordDuration;
  }
  if (SegmentCount == 1) SegmentsAvailable = false;
}

std::string PageText(const TPaging& paging) {
  return std::to_string(paging.Page) + "/" + std::to_string(paging.PageCount());
}

// Scans every sample, not only the shown range; an empty series gives 0 and 0.
void SeriesMinMax(double& minValue, double& maxValue) {
  if (ResampledCount <= 0) {
    minValue = maxValue = 0;
    return;
  }
  // Eight running extremes side by side, so that the loop runs on vector
  // registers; the samples are finite numbers, so the order of the
  // comparisons cannot change the result.
  constexpr int Lanes = 8;
  const float* v = ResampledRR.data();
  const int32_t n = ResampledCount;
  float lo[Lanes], hi[Lanes];
  // Each lane starts at the first sample, so a lane that sees few samples still holds a real
  // value.
  for (int k = 0; k < Lanes; ++k) lo[k] = hi[k] = v[0];
  int32_t i = 0;
  for (; i + Lanes <= n; i += Lanes) {
    for (int k = 0; k < Lanes; ++k) {
      lo[k] = v[i + k] < lo[k] ? v[i + k] : lo[k];
      hi[k] = v[i + k] > hi[k] ? v[i + k] : hi[k];
    }
  }
  for (; i < n; ++i) {
    lo[0] = v[i] < lo[0] ? v[i] : lo[0];
    hi[0] = v[i] > hi[0] ? v[i] : hi[0];
  }
  const float low = *std::min_element(lo, lo + Lanes), high = *std::max_element(hi, hi + Lanes);
  if (ViewMode == 1) {
    minValue = low;
    maxValue = high;
  } else {
    // Heart rate falls as RR rises, so the extremes swap: RR 600..1000 ms gives 60..100 bpm. An RR
    // extreme of 0 gives 0.
    minValue = high != 0 ? 60000.0 / high : 0;
    maxValue = low != 0 ? 60000.0 / low : 0;
  }
}

void SetFixedYRangeFromScale() {
  if (ViewMode == 1) {
    TachoFixedYMin = RRScaleMin;
    TachoFixedYMax = RRScaleMax;
  } else {
    TachoFixedYMin = HRScaleMin;
    TachoFixedYMax = HRScaleMax;
  }
}

// The fixed range is always stored first, so TachoFixedYMin/Max match the view mode even when the
// auto range is used.
TYRange ApplyYRange() {
  SetFixedYRangeFromScale();
  TYRange r;
  if (YAutoScale != 0) {
    SeriesMinMax(TachoAutoYMin, TachoAutoYMax);
    r.Min = TachoAutoYMin;
    r.Max = TachoAutoYMax;
  } else {
    r.Min = TachoFixedYMin;
    r.Max = TachoFixedYMax;
  }
  // A tenth of the span, rounded: 600..1000 gives a tick step of 40. Spans under 5 round to 0,
  // which means automatic ticks.
  r.Increment = Round((r.Max - r.Min) / 10.0);
  return r;
}

void ResetMarkers() {
  Marker1Index = Marker2Index = 0;
  Marker1Value = Marker2Value = 0;
  Marker1AxisTime = Marker2AxisTime = 0;
}

TMarkerTexts SetMarker(int which, double axisSeconds) {
  // p is the fractional sample position of the click. With start 0, a 0.5 s interval and a click
  // at 10.3 s, p = 20.6: the value is read at sample 20, the index becomes 21 and the stored
  // seconds become 10.5, on the sample grid.
  const double p = (axisSeconds - StartSeconds()) / SamplingInterval;
  const double r = static_cast<double>(Round(p));
  // Before the record's start, or at or past RecordDuration, the value is 0.
  const double value = (p < 0 || p * SamplingInterval >= RecordDuration)
                           ? 0.0
                           : SeriesValue(static_cast<int32_t>(Trunc(p)));
  const std::string label = AxisLabelText(axisSeconds);
  double axisTime = 0;
  TMarkerTexts t;
  if (TimeAxisHMS) {
    t.Time = label;
    // The double modulo maps negative seconds into the day as well. The result is a day fraction,
    // which is why the difference below is multiplied by 86400.
    axisTime = static_cast<double>(((WholeSeconds(axisSeconds) % 86400) + 86400) % 86400) / 86400.0;
  } else {
    axisTime = Round(axisSeconds * 1000.0) / 1000.0;
    t.Time = FloatStr(axisTime, 0, 1);
  }
  t.Y = Cut10(FloatStr(value, 0, 2));
  (which == 1 ? Marker1Index : Marker2Index) = r;
  (which == 1 ? Marker1Value : Marker2Value) = value;
  (which == 1 ? Marker1AxisTime : Marker2AxisTime) = axisTime;
  (which == 1 ? Marker1Sample : Marker2Sample) =
      static_cast<int32_t>(std::clamp<int64_t>(Round(p), -1, std::numeric_limits<int32_t>::max()));
  (which == 1 ? Marker1Seconds : Marker2Seconds) = r * SamplingInterval;
  // The value difference is absolute; the time difference is marker 2 minus marker 1. HmsText
  // drops its sign, while seconds mode keeps it.
  if (Marker1Index != -1 && Marker2Index != -1) {
    t.HasDifference = true;
    t.DY = Cut10(FloatStr(std::fabs(Marker2Value - Marker1Value), 0, 2));
    const double T = Marker2AxisTime - Marker1AxisTime;
    t.DTime = Cut10(TimeAxisHMS ? HmsText(T * 86400.0) : FloatStr(T, 0, 1));
  }
  return t;
}

std::string CursorTimeText(double axisSeconds) {
  if (axisSeconds < 0) return "0";
  return TimeAxisHMS ? AxisLabelText(axisSeconds) : FloatStr(axisSeconds, 0, 1);
}

// The bounds are strict, so a position exactly at the record's start also reads "0".
std::string CursorValueText(double axisSeconds) {
  const double p = (axisSeconds - StartSeconds()) / SamplingInterval;
  if (!(p * SamplingInterval > 0 && p * SamplingInterval < RecordDuration)) return "0";
  return FloatStr(SeriesValue(static_cast<int32_t>(Trunc(p))), 0, 2);
}

// Markers count from 1. Each zone runs between the midpoints to the neighbouring markers, and the
// first and last zones stay open outward. With markers at 100, 200 and 400 s, 160 s falls in zone
// 2 (past 150) and 320 s in zone 3 (past 300).
int32_t MarkerAtCursor(double axisSeconds) {
  const int32_t n = std::min(MarkerCount, MaxMarkers);
  if (n <= 0) return 0;
  auto at = [](int32_t m) { return StartSeconds() + MarkerTimes[static_cast<size_t>(m)]; };
  int32_t m = 1;
  while (m < n && axisSeconds > (at(m) + at(m + 1)) / 2.0) ++m;
  return m;
}

std::string EventMarkerTimeText(int32_t m) {
  const double t = MarkerTimes[static_cast<size_t>(std::clamp(m, 0, MaxMarkers))];
  return TimeAxisHMS ? TimeOfDayText(AxisSeconds(t)) : FloatStr(AxisSeconds(t), 0, 1);
}

// Needs both marker lines drawn since the last redraw. Markers clicked right to left are swapped.
// The resampled indices are one below the marker samples, clamped into the samples.
TRefusal ZoomToMarkers() {
  if (Marker1LineX == -1 || Marker2LineX == -1)
    return {true,
            "Zoom in 3 steps:\r\n\r\n1. Fix left marker with left mouse button.\r\n2. Fix right "
            "marker with right mouse button.\r\n3. Click the Zoom icon."};
  double s1 = Marker1Seconds, s2 = Marker2Seconds;
  int64_t i1 = Marker1Sample, i2 = Marker2Sample;
  if (s1 > s2) {
    std::swap(s1, s2);
    std::swap(i1, i2);
  }
  const int64_t last = std::max(ResampledCount - 1, 0);
  ViewStart = s1;
  ViewEnd = s2;
  ResampledFirstIndex = static_cast<int32_t>(std::clamp<int64_t>(i1 - 1, 0, last));
  ResampledLastIndex = static_cast<int32_t>(std::clamp<int64_t>(i2 - 1, 0, last));
  ZoomActive = true;
  WindowStart = ViewStart;
  WindowEnd = ViewEnd;
  ResetMarkers();
  SegmentCount = CountSegments(SegmentLength);
  AnalysisDone[1] = false;
  return {};
}

// ShowSegments is restored from common preference slot 1, but stays off once the count reaches
// MaxSegments.
void UnzoomState() {
  ZoomActive = false;
  PagingActive = false;
  AnalysisDone[1] = false;
  ResetMarkers();
  ViewStart = 0;
  ViewEnd = RecordDuration;
  ResampledFirstIndex = 0;
  ResampledLastIndex = std::max(ResampledCount - 1, 0);
  WindowStart = ViewStart;
  WindowEnd = ViewEnd;
  SegmentCount = CountSegments(SegmentLength);
  ShowSegments = CommonPreferenceTable[1] == 1;
  if (SegmentCount >= MaxSegments) ShowSegments = false;
}

// Start before end is checked first. Then each value must lie within 0 .. RecordDuration + 0.5 s:
// for 600 s, 600.4 passes and 600.6 is refused.
TRefusal CheckZoomEntry(double start, double end) {
  if (start >= end) return {true, "Invalid ZOOM entry!   (Tmax < Tmin)"};
  const double limit = RecordDuration + 0.5;
  if (start < 0 || start > limit || end < 0 || end > limit)
    return {true, "Invalid ZOOM entry!   (entry<Tmin or entry>Tmax)"};
  return {};
}

void ApplyZoomDialog(double start, double end) {
  AnalysisDone[1] = false;
  ZoomActive = true;
  ViewStart = start;
  ViewEnd = end;
  WindowStart = ViewStart;
  WindowEnd = ViewEnd;
  ResetMarkers();
  const int64_t last = std::max(ResampledCount - 1, 0);
  // A time maps to its rounded sample count minus one: 10 s at 0.5 s gives index 19.
  ResampledFirstIndex =
      static_cast<int32_t>(std::clamp<int64_t>(Round(ViewStart / SamplingInterval) - 1, 0, last));
  ResampledLastIndex =
      static_cast<int32_t>(std::clamp<int64_t>(Round(ViewEnd / SamplingInterval) - 1, 0, last));
  SegmentCount = CountSegments(SegmentLength);
}

// Bars stand at multiples of the step, not of L: L 300 with a 50% step gives 0, 150, 300, and so
// on, up to and including RecordDuration. Too many segments also turns ShowSegments off for later
// calls. A step that is not positive (or NaN) gives no bars.
std::vector<double> SegmentBarTimes(int32_t L) {
  std::vector<double> times;
  if (SegmentCount > MaxSegments) {
    ShowSegments = false;
    return times;
  }
  if (!ShowSegments) return times;
  const double step = L * double(SegmentStepPercent) / 100.0;
  if (!(step > 0)) return times;
  for (int64_t k = 0; k * step <= RecordDuration; ++k) times.push_back(k * step);
  return times;
}

std::string TooManySegmentsText(bool withHint) {
  return "Total number of Time Segments in the record must be less than " +
         std::to_string(MaxSegments) + "!" +
         (withHint ? "\r\nClick on the icon \"Set Time Segment\"!" : "");
}

}  // namespace belvaro
