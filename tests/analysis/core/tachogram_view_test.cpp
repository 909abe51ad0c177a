// The tachogram's view bookkeeping: drawing, paging, markers, zoom, unzoom,
// segment bars and the read-out texts.
#include <gtest/gtest.h>

#include "analysis/core/RRSeries.h"
#include "analysis/core/TachogramView.h"
#include "analysis/core/Variable.h"

using namespace belvaro;

namespace {

// A recording of `samples` resampled values at 0.5 s, beats every 0.5 s,
// drawn as the main window draws it.
void Recording(int samples, int segmentLength = 300) {
  belvaro::testing::LoadSeries(std::vector<float>(static_cast<size_t>(samples) + 1, 500.0f));
  SamplingInterval = 0.5;
  ResampledCount = samples;
  for (int i = 0; i < samples; ++i) ResampledRR[static_cast<size_t>(i)] = 600.0f + float(i % 7);
  SegmentLength = segmentLength;
  SegmentStepSetting = 100;
  MaxSegments = 500;
  ViewMode = 1;
  DrawBookkeeping();
}

}  // namespace

TEST(TachogramView, DrawingShowsAndAnalysesTheWholeRecord) {
  Recording(1000);
  EXPECT_DOUBLE_EQ(RecordDuration, 500.0);
  EXPECT_EQ(ResampledLastIndex, 999);
  EXPECT_EQ(ResampledFirstIndex, 0);
  EXPECT_DOUBLE_EQ(ViewEnd, 500.0);
  EXPECT_DOUBLE_EQ(WindowEnd, 500.0);
  EXPECT_EQ(SegmentCount, 0);  // 500 s hold less than two 300-s segments
  AfterDraw({});
  EXPECT_EQ(StretchLastSample, 999);
  EXPECT_EQ(StretchSampleCount, 1000);
  EXPECT_FALSE(SegmentsAvailable);
}

TEST(TachogramView, PagesHoldOneSegmentLengthAndStayWithinTheSamples) {
  Recording(3700);  // 1850 s: 7 pages of 600 points
  PagingActive = true;
  TPaging paging{3, PagingPointsPerPage()};
  EXPECT_EQ(paging.PointsPerPage, 600);
  EXPECT_EQ(paging.PageCount(), 7);
  AfterDraw(paging);
  EXPECT_EQ(ResampledFirstIndex, 1200);
  EXPECT_EQ(ResampledLastIndex, 1799);
  EXPECT_DOUBLE_EQ(ViewStart, 600.0);
  EXPECT_DOUBLE_EQ(ViewEnd, 900.0);
  EXPECT_EQ(PageText(paging), "3/7");
  // Paging alone leaves the analysed stretch where it was.
  EXPECT_DOUBLE_EQ(WindowEnd, 1850.0);

  // The last page is not cut, its index is.
  paging.Page = 7;
  AfterDraw(paging);
  EXPECT_EQ(ResampledFirstIndex, 3600);
  EXPECT_EQ(ResampledLastIndex, 3699);
  EXPECT_DOUBLE_EQ(ViewEnd, 2100.0);
}

TEST(TachogramView, MarkersInEitherOrderZoomToTheSameRange) {
  for (bool reversed : {false, true}) {
    Recording(2000);
    AfterDraw({});
    SetMarker(reversed ? 2 : 1, 100.0);
    SetMarker(reversed ? 1 : 2, 200.0);
    Marker1LineX = 10;
    Marker2LineX = 20;
    ASSERT_FALSE(ZoomToMarkers().Refused);
    EXPECT_DOUBLE_EQ(ViewStart, 100.0) << reversed;
    EXPECT_DOUBLE_EQ(ViewEnd, 200.0);
    EXPECT_DOUBLE_EQ(WindowStart, 100.0);
    EXPECT_EQ(ResampledFirstIndex, 199);
    EXPECT_EQ(ResampledLastIndex, 399);
    EXPECT_TRUE(ZoomActive);
    EXPECT_EQ(Marker1Index, 0);
  }
}

TEST(TachogramView, ZoomNeedsBothMarkerLinesAndKeepsIndicesInTheRecord) {
  Recording(1000);
  AfterDraw({});  // lines reset to -1
  const TRefusal r = ZoomToMarkers();
  EXPECT_TRUE(r.Refused);
  EXPECT_EQ(r.Message.substr(0, 16), "Zoom in 3 steps:");
  EXPECT_FALSE(ZoomActive);

  // A marker at the very start or beyond the end gives no index outside the samples.
  SetMarker(1, 0.1);
  SetMarker(2, 520.0);
  Marker1LineX = 1;
  Marker2LineX = 2;
  ASSERT_FALSE(ZoomToMarkers().Refused);
  EXPECT_EQ(ResampledFirstIndex, 0);
  EXPECT_EQ(ResampledLastIndex, 999);
}

TEST(TachogramView, ZoomDialogLimits) {
  Recording(1000);  // 500 s
  struct Case {
    double start, end;
    const char* message;
  };
  const Case cases[] = {
      {100, 100, "Invalid ZOOM entry!   (Tmax < Tmin)"},
      {200, 100, "Invalid ZOOM entry!   (Tmax < Tmin)"},
      {0, 500.5, ""},
      {0, 500.6, "Invalid ZOOM entry!   (entry<Tmin or entry>Tmax)"},
      {-1, 100, "Invalid ZOOM entry!   (entry<Tmin or entry>Tmax)"},
      {10, 20, ""},
  };
  for (const auto& c : cases) {
    const TRefusal r = CheckZoomEntry(c.start, c.end);
    EXPECT_EQ(r.Message, c.message) << c.start << " " << c.end;
    EXPECT_EQ(r.Refused, *c.message != 0);
  }
  // The tolerated end beyond the record keeps the indices in the samples.
  ApplyZoomDialog(0, 500.5);
  EXPECT_EQ(ResampledFirstIndex, 0);
  EXPECT_EQ(ResampledLastIndex, 999);
  AfterDraw({});
  EXPECT_EQ(StretchLastSample, 999);
  EXPECT_DOUBLE_EQ(StretchEndTime, 500.0);
}

TEST(TachogramView, UnzoomReturnsToTheRecordAndSwitchesBarsOffAtTheLimit) {
  Recording(2400, 100);  // 1200 s, 12 segments of 100 s
  CommonPreferenceTable[1] = 1;
  ApplyZoomDialog(100, 300);
  PagingActive = true;
  MaxSegments = 12;
  UnzoomState();
  EXPECT_FALSE(ZoomActive);
  EXPECT_FALSE(PagingActive);
  EXPECT_DOUBLE_EQ(WindowEnd, 1200.0);
  EXPECT_EQ(ResampledLastIndex, 2399);
  EXPECT_EQ(SegmentCount, 12);
  EXPECT_FALSE(ShowSegments);  // equal to the limit already switches them off
  MaxSegments = 13;
  UnzoomState();
  EXPECT_TRUE(ShowSegments);
}

TEST(TachogramView, SegmentBarsOnAtTheLimitOffBeyondIt) {
  Recording(2400, 100);
  ShowSegments = true;
  SegmentCount = MaxSegments = 12;
  const auto bars = SegmentBarTimes(100);
  ASSERT_EQ(bars.size(), 13u);  // 0, 100, ..., 1200
  EXPECT_DOUBLE_EQ(bars.back(), 1200.0);
  SegmentCount = MaxSegments + 1;
  EXPECT_TRUE(SegmentBarTimes(100).empty());
  EXPECT_FALSE(ShowSegments);
}

TEST(TachogramView, EventMarkerZones) {
  Recording(1000);
  ShowMarkers = MarkerFileFound = true;
  MarkerCount = 3;
  MarkerTimes[1] = 10;
  MarkerTimes[2] = 20;
  MarkerTimes[3] = 40;
  const std::pair<double, int> cases[] = {{0, 1},    {14.9, 1}, {15.0, 1}, {15.1, 2},
                                          {30.0, 2}, {30.1, 3}, {400, 3}};
  for (auto [x, m] : cases) EXPECT_EQ(MarkerAtCursor(x), m) << x;
  // The same at the end of a full list.
  MarkerCount = MaxMarkers;
  for (int m = 1; m <= MaxMarkers; ++m) MarkerTimes[static_cast<size_t>(m)] = m;
  MarkerTimes[998] = 990;
  MarkerTimes[999] = 1000;
  MarkerTimes[1000] = 1020;
  EXPECT_EQ(MarkerAtCursor(1010.0), 999);
  EXPECT_EQ(MarkerAtCursor(1010.1), 1000);
  MarkerCount = 0;
  EXPECT_EQ(MarkerAtCursor(5), 0);
}

TEST(TachogramView, RangeAndDifferenceTexts) {
  Recording(1000);
  TimeAxisHMS = false;
  TRangeTexts t = RangeTexts(0, 123.45);
  EXPECT_EQ(t.Tmax, "123.5 s");
  EXPECT_EQ(t.LTmax, "123.5");
  TimeAxisHMS = true;
  EXPECT_EQ(RangeTexts(0, 90061).Tspan, "25:1:1");
  EXPECT_EQ(RangeTexts(0, 180000).Tspan, "50:0:0");
  RecordStartTime = (9 * 3600 + 5 * 60 + 7) / 86400.0;
  EXPECT_EQ(RangeTexts(0, 10).Tmin, "9:5:7");
  EXPECT_EQ(AxisLabelText(AxisSeconds(3)), "9:5:10");

  // Marker 2 left of marker 1: negative in seconds, absolute in h:m:s.
  RecordStartTime = 0;
  TimeAxisHMS = false;
  AfterDraw({});
  SetMarker(1, 100.0);
  TMarkerTexts d = SetMarker(2, 40.0);
  EXPECT_TRUE(d.HasDifference);
  EXPECT_EQ(d.DTime, "-60.0");
  EXPECT_EQ(d.Y, "603.00");  // sample 80
  TimeAxisHMS = true;
  SetMarker(1, 100.0);
  d = SetMarker(2, 40.0);
  EXPECT_EQ(d.DTime, "0:1:0");
  TimeAxisHMS = false;
  EXPECT_EQ(CursorValueText(-5), "0");
  EXPECT_EQ(CursorValueText(501), "0");
}

TEST(TachogramView, OverlapAndSegmentLabels) {
  Recording(1000, 60);
  OverlapEnabled = false;
  EXPECT_EQ(OverlapText(), "None");
  OverlapEnabled = true;
  SegmentStepPercent = 75;
  EXPECT_EQ(OverlapText(), "25% (15 s)");
  SegmentLength = 90;
  TimeAxisHMS = true;
  EXPECT_EQ(SegmentLengthText(), "0:1:30");
  TimeAxisHMS = false;
  EXPECT_EQ(SegmentLengthText(), "90");
}

TEST(TachogramView, ValueAxisRangeByViewAndScaleMode) {
  Recording(1000);  // values 600 .. 606 ms
  RRScaleMin = 300;
  RRScaleMax = 1500;
  HRScaleMin = 40;
  HRScaleMax = 200;
  YAutoScale = 0;
  TYRange r = ApplyYRange();
  EXPECT_DOUBLE_EQ(r.Min, 300);
  EXPECT_DOUBLE_EQ(r.Max, 1500);
  EXPECT_EQ(r.Increment, 120);
  ViewMode = 2;
  r = ApplyYRange();
  EXPECT_DOUBLE_EQ(TachoFixedYMax, 200);
  EXPECT_EQ(r.Increment, 16);
  YAutoScale = 1;
  r = ApplyYRange();
  EXPECT_NEAR(r.Min, 60000.0 / 606, 1e-9);
  EXPECT_NEAR(r.Max, 100.0, 1e-9);
  EXPECT_EQ(r.Increment, 0);  // a range narrower than 5 has automatic ticks
  EXPECT_DOUBLE_EQ(TachoAutoYMax, r.Max);
  ViewMode = 1;
  r = ApplyYRange();
  EXPECT_DOUBLE_EQ(r.Min, 600);
  EXPECT_DOUBLE_EQ(r.Max, 606);
  // A marker beyond the record has the value 0.
  AfterDraw({});
  EXPECT_EQ(SetMarker(1, 500.0).Y, "0.00");
  EXPECT_EQ(SetMarker(1, 499.9).Y, "605.00");  // sample 999: 600 + 999 % 7
}

// The automatic range finds the smallest and largest sample wherever they lie:
// first, last, in the middle of a long series or in a tail shorter than a
// block of eight.
TEST(TachogramView, AutomaticRangeFindsTheExtremesAnywhere) {
  struct Case {
    int samples, lowAt, highAt;
  } cases[] = {
      {1, 0, 0},   {2, 1, 0},    {7, 6, 3},   {8, 0, 7},      {9, 8, 1},
      {16, 5, 10}, {23, 22, 17}, {24, 3, 23}, {1000, 999, 0}, {1003, 1001, 1002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.samples << " samples, low " << c.lowAt << ", high " << c.highAt);
    ResampledCount = c.samples;
    for (int i = 0; i < c.samples; ++i) ResampledRR[static_cast<size_t>(i)] = 700.0f + float(i % 5);
    ResampledRR[static_cast<size_t>(c.highAt)] = 1250.5f;
    if (c.lowAt != c.highAt) ResampledRR[static_cast<size_t>(c.lowAt)] = 312.25f;
    const float low = c.lowAt != c.highAt ? 312.25f : 1250.5f;
    double lo = 0, hi = 0;
    ViewMode = 1;
    SeriesMinMax(lo, hi);
    EXPECT_EQ(lo, low);
    EXPECT_EQ(hi, 1250.5);
    ViewMode = 2;
    SeriesMinMax(lo, hi);
    EXPECT_EQ(lo, 60000.0 / 1250.5);
    EXPECT_EQ(hi, 60000.0 / low);
  }
  ViewMode = 1;
}
