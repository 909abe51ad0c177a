/*
 * Builds the report tachogram from the global state: its look from the tachogram preference slots,
 * one point per resampled sample, the axis ranges, a fixed or automatic Y range and the segment
 * bars. It also writes back globals the drawing relies on: line width, marker colour, grid, the
 * fixed and optionally the auto Y range, and ShowSegments.
 */
#include "analysis/core/TimeDiagram.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "shared/Numbers.h"

namespace belvaro {

// For example, RecordStartTime 0.5 and t 3600 give 0.5417 days in h:m:s mode and 46800 s
// otherwise.
double TimeAxisValue(double t) {
  return TimeAxisHMS ? RecordStartTime + t / 86400.0 : RecordStartTime * 86400.0 + t;
}

std::vector<double> SegmentBarTimes(int32_t segmentLength, double duration) {
  std::vector<double> x;
  if (segmentLength < 1 || !(duration >= 0)) return x;
  for (int64_t k = 0;; ++k) {
    // Multiplying, rather than adding L each time, keeps rounding errors from building up.
    const double t = static_cast<double>(k) * segmentLength;
    if (t > duration) break;
    x.push_back(TimeAxisValue(t));
  }
  return x;
}

TTimeDiagramData TimeDiagramData(TTimeAxisSpan span, bool storeAutoRange) {
  TTimeDiagramData d;
  namespace P = Preset::Tachogram;

  d.Look.LineColor = SlotColour(P::Plot);
  d.Look.PanelColor = SlotColour(P::Panel);
  d.Look.BackWallColor = SlotColour(P::PlotBack);
  d.Look.GridColor = SlotColour(P::Grid);
  d.Look.AxisColor = SlotColour(P::Axis);
  d.Look.TitleColor = SlotColour(P::Title);
  d.Look.BackWallTransparent = SlotOn(P::NoBack);
  d.Look.Gradient = SlotOn(P::GradientVisible);
  d.Look.GradientStart = SlotColour(P::EndColor);
  d.Look.GradientDirection = std::clamp(Slot(P::GradientDirection), 0, 6);
  d.Look.SegmentBarColor = SlotColour(P::Segment);
  d.Look.LineWidth = SlotOn(P::WiderPen) ? 2 : 1;
  TachoLineWidth = d.Look.LineWidth;
  MarkerLineColor = SlotColour(P::EventMarker);
  ShowGrid = Slot(Common::Tachogram::ShowGrid) == 1;
  d.Grid = ShowGrid;

  const bool heartRate = ViewMode == 2;
  const int count = std::clamp<int32_t>(ResampledCount, 0, MaxBeats + 1);
  d.X.reserve(static_cast<std::size_t>(count));
  d.Y.reserve(static_cast<std::size_t>(count));
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (int i = 0; i < count; ++i) {
    const double rr = ResampledRR[static_cast<std::size_t>(i)];
    double y = rr;
    // A non-positive RR has no heart rate, so it gets NaN: kept as a point but left out of the
    // range. The first point sits one interval after the start.
    if (heartRate) y = rr > 0 ? 60000.0 / rr : std::numeric_limits<double>::quiet_NaN();
    d.X.push_back(TimeAxisValue((i + 1) * SamplingInterval));
    d.Y.push_back(y);
    if (std::isfinite(y)) {
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
  }
  d.DateTimeAxis = TimeAxisHMS;
  d.BottomTitle = TimeAxisHMS ? "Time (h:m:s)" : "Time (s)";
  const std::size_t mode = heartRate ? 2 : 1;
  d.LeftTitle = ViewModeNames[mode] + " (" + ViewModeUnits[mode] + ")";
  if (span == TTimeAxisSpan::View) {
    d.XMin = TimeAxisValue(ViewStart);
    d.XMax = TimeAxisValue(ViewEnd);
  } else {
    d.XMin = TimeAxisValue(0);
    d.XMax = TimeAxisValue(RecordDuration);
  }

  TachoFixedYMin = heartRate ? HRScaleMin : RRScaleMin;
  TachoFixedYMax = heartRate ? HRScaleMax : RRScaleMax;
  // lo <= hi holds only when some value was finite; otherwise the fixed range is used. The
  // automatic step is rounded, the fixed one is not.
  if (YAutoScale != 0 && lo <= hi) {
    d.YMin = lo;
    d.YMax = hi;
    d.YStep = static_cast<double>(Round((hi - lo) / 10.0));
    if (storeAutoRange) {
      TachoAutoYMin = lo;
      TachoAutoYMax = hi;
    }
  } else {
    d.YMin = TachoFixedYMin;
    d.YMax = TachoFixedYMax;
    d.YStep = (TachoFixedYMax - TachoFixedYMin) / 10.0;
  }

  d.SegmentX = SegmentBarTimes(SegmentLength, RecordDuration);
  d.SegmentHeight = YAutoScale == 1 && lo <= hi ? d.YMax : TachoFixedYMax;
  // SegmentsVisible takes ShowSegments before it is reloaded from the common block, so a changed
  // setting shows from the next call on.
  d.SegmentsVisible = ShowSegments;
  ShowSegments = Slot(Common::Tachogram::ShowSegments) != 0;
  return d;
}

}  // namespace belvaro
