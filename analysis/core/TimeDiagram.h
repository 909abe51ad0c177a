#pragma once
// The whole-record tachogram that the reports copy: its points, segment
// bars, axis ranges and look, worked out from the global state so that the
// window only draws.
#include <cstdint>
#include <string>
#include <vector>

namespace belvaro {

// Elapsed time t (s) on the time axis: RecordStartTime + t / 86400 (a
// date-time in days) when TimeAxisHMS is set, else RecordStartTime * 86400 +
// t (seconds).
double TimeAxisValue(double t);

struct TTimeDiagramLook {
  uint32_t LineColor = 0;            // slot 1
  uint32_t PanelColor = 0;           // slot 2
  uint32_t BackWallColor = 0;        // slot 3
  uint32_t GridColor = 0;            // slot 4
  uint32_t AxisColor = 0;            // slot 5: lines, ticks, labels, titles
  uint32_t TitleColor = 0;           // slot 6
  bool BackWallTransparent = false;  // slot 10 = 1
  bool Gradient = false;             // slot 11 = 1
  uint32_t GradientStart = 0;        // slot 48 (the end is the panel colour)
  int GradientDirection = 0;         // slot 46, 0..6
  uint32_t SegmentBarColor = 0;      // slot 18
  int LineWidth = 1;                 // 2 when slot 47 = 1
};

struct TTimeDiagramData {
  std::vector<double> X, Y;  // one point per resampled sample
  std::vector<double> SegmentX;
  double SegmentHeight = 0;
  bool SegmentsVisible = false;
  double XMin = 0, XMax = 0;  // bottom axis, in time-axis values
  double YMin = 0, YMax = 0, YStep = 0;
  bool Grid = false;
  bool DateTimeAxis = false;  // X values are date-times in days
  std::string BottomTitle;    // "Time (s)" or "Time (h:m:s)"
  std::string LeftTitle;      // quantity name and unit
  TTimeDiagramLook Look;
};

enum class TTimeAxisSpan { View, WholeRecord };

// Computes the report tachogram from ResampledRR (RR in ms or heart rate by
// ViewMode), the segment length, the Y limits and the current preference
// set, and updates the globals the drawing settles: TachoFixedYMin/Max from
// the RR or heart-rate scale, ShowGrid, TachoLineWidth, MarkerLineColor and,
// once the bars are placed, ShowSegments from the common block. With
// `storeAutoRange` the automatic range also goes to TachoAutoYMin/Max. The
// bottom axis spans ViewStart..ViewEnd or the whole record.
TTimeDiagramData TimeDiagramData(TTimeAxisSpan span, bool storeAutoRange);

// Segment boundaries t = 0, L, 2L, ... while t <= duration, as time-axis
// values; none for a length under one second.
std::vector<double> SegmentBarTimes(int32_t segmentLength, double duration);

}  // namespace belvaro
