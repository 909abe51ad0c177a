#pragma once
// The tachogram's view bookkeeping without a window: the shown range, the
// analysed stretch, zoom, paging, markers, segment bars and the read-out
// texts. The main window draws; everything it derives from the global state
// after a draw, a click or a command is here.
#include <cstdint>
#include <string>
#include <vector>

namespace belvaro {

// ---- Time axis ----------------------------------------------------------------
// Axis position in seconds of elapsed time t: counted from midnight of the
// recording day when clock time is shown (RecordStartTime > 0), else from the
// record start. Both axis modes use it; h:m:s mode only labels it differently.
double AxisSeconds(double elapsed);
// Whole seconds as hours:minutes:seconds without leading zeros ("25:1:1");
// hours are not wrapped at a day.
std::string HmsText(double seconds);
// The bottom axis's label of an axis position: "h:mm:ss" of the time of day
// (h:m:s mode) or the number with at most three decimals (seconds mode).
std::string AxisLabelText(double axisSeconds);
// Segment length label: seconds, or h:m:s in h:m:s mode.
std::string SegmentLengthText();
// Long-term overlap label: "None" or "25% (15 s)".
std::string OverlapText();

struct TRangeTexts {
  std::string Tmin, Tmax, Tspan;   // as built
  std::string LTmin, LTmax, LTdT;  // as shown in the read-out
};
// Range texts of the shown range s0 .. s1 (elapsed seconds).
TRangeTexts RangeTexts(double s0, double s1);
// The zoom dialog's variant: plain numbers with one decimal in seconds mode.
TRangeTexts ZoomRangeTexts(double s0, double s1);

// ---- Drawing and redrawing ------------------------------------------------------
// State set when the recording is drawn: the whole record shown and analysed,
// the segment step normalised and the segments counted.
void DrawBookkeeping();

// Paging of the chart: page p (from 1) shows points (p-1)*P .. p*P-1.
struct TPaging {
  int32_t Page = 1;
  int32_t PointsPerPage = 0;  // 0: no paging
  int32_t PageCount() const;  // points / P, rounded up; at least 1
};
// Points per page for the current segment length (at least 1).
int32_t PagingPointsPerPage();
// The bookkeeping after each redraw: paged range, stretch while zoomed,
// segment availability and the stretch's sample range. Indices stay within
// the samples.
void AfterDraw(const TPaging& paging);
// "3/12" (outside the long-term edition).
std::string PageText(const TPaging& paging);

// ---- Y range ------------------------------------------------------------------------
struct TYRange {
  double Min = 0, Max = 0;
  int64_t Increment = 0;  // 0: automatic ticks
};
// Smallest and largest value of the whole shown series (RR or HR by ViewMode).
void SeriesMinMax(double& minValue, double& maxValue);
// Fixed range from the scale settings of the view mode; auto range from the
// series when YAutoScale. Sets TachoFixed*/TachoAuto* as the view does.
// The fixed Y range of the current view from the RR or HR scale settings.
void SetFixedYRangeFromScale();
TYRange ApplyYRange();

// ---- Markers ---------------------------------------------------------------------------
// Elapsed seconds and rounded sample index of the two markers as last
// clicked; a redraw clears the indices shown but not these, so a zoom can
// be repeated after the data editor redraws.
extern double Marker1Seconds, Marker2Seconds;
extern int32_t Marker1Sample, Marker2Sample;
struct TMarkerTexts {
  std::string Time, Y;    // of the marker just set
  std::string DTime, DY;  // difference; empty when not shown
  bool HasDifference = false;
};
// Sets marker 1 (which = 1) or 2 from a click at axis position axisSeconds.
TMarkerTexts SetMarker(int which, double axisSeconds);
// Clears both markers' indices, values and axis times (every redraw, zoom, unzoom).
void ResetMarkers();
// The cursor read-out at axis position axisSeconds: "0" outside the record.
std::string CursorTimeText(double axisSeconds);
std::string CursorValueText(double axisSeconds);
// The event marker (1..MarkerCount) whose zone holds axis position x; 0 when none.
int32_t MarkerAtCursor(double axisSeconds);
// Event marker time as shown: one decimal (seconds) or h:m:s of the clock.
std::string EventMarkerTimeText(int32_t m);

// ---- Zoom ---------------------------------------------------------------------------------
struct TRefusal {
  bool Refused = false;
  std::string Message;
};
// Zoom between the two markers (marker lines at pixel Marker1LineX/Marker2LineX).
TRefusal ZoomToMarkers();
// Back to the whole record, paging off.
void UnzoomState();
// The zoom dialog's check of a start and end (elapsed s).
TRefusal CheckZoomEntry(double start, double end);
// Applies a checked zoom dialog range.
void ApplyZoomDialog(double start, double end);

// ---- Segments ------------------------------------------------------------------------------
// Elapsed times of the segment boundary bars for length L; empty when the
// bars are off (too many segments also switches ShowSegments off).
std::vector<double> SegmentBarTimes(int32_t L);
// The warning for too many segments, with or without the icon hint.
std::string TooManySegmentsText(bool withHint);

}  // namespace belvaro
