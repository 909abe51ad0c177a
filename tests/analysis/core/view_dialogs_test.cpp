// Rules of the zoom, time-segment and Y-scale dialogs.
#include <gtest/gtest.h>

#include "analysis/core/RRSeries.h"
#include "analysis/core/TachogramView.h"
#include "analysis/core/Variable.h"
#include "analysis/core/ViewDialogs.h"

using namespace belvaro;

namespace {
// A 1000 s stretch analysed as a whole.
void Stretch(double seconds) {
  belvaro::testing::LoadSeries(std::vector<float>(static_cast<size_t>(seconds * 2) + 1, 500.0f));
  SamplingInterval = 0.5;
  WindowStart = 0;
  WindowEnd = seconds;
  MaxSegments = 5000;
  LongTermEdition = true;
}
}  // namespace

// The largest count is the largest power of two the segment's samples fill:
// twice the length at the human 0.5 s, ten times at the small-animal 0.1 s.
TEST(LongTermSegmentDialog, LengthGivesTheFFTPointChoices) {
  Stretch(1000);
  struct Case {
    double dt, length;
    int maxExponent, points;
    const char* label6;
  };
  const Case cases[] = {
      {0.5, 32, 5, 64, "64)"},        {0.5, 63, 5, 64, "64)"},       {0.5, 64, 6, 128, "128)"},
      {0.5, 300, 8, 512, "512)"},     {0.5, 1023, 9, 1024, "1024)"}, {0.5, 1024, 10, 2048, "2048)"},
      {0.5, 5000, 10, 2048, "2048)"}, {0.1, 32, 7, 256, "256)"},     {0.1, 51, 7, 256, "256)"},
      {0.1, 52, 8, 512, "512)"},      {0.1, 60, 8, 512, "512)"},     {0.1, 204, 9, 1024, "1024)"},
      {0.1, 205, 10, 2048, "2048)"},  {0.1, 5000, 10, 2048, "2048)"}};
  for (const auto& c : cases) {
    SamplingInterval = c.dt;
    TSegFFTState s;
    s.Length = c.length;
    SegFFTLengthRule(s);
    EXPECT_EQ(s.FFTMaxExponent, c.maxExponent) << c.dt << " " << c.length;
    EXPECT_EQ(s.FFTExponent, c.maxExponent);
    EXPECT_EQ(s.FFTMinExponent, 5);
    EXPECT_EQ(s.FFTPointsShown, c.points);
    EXPECT_EQ(s.MaxLabel, c.label6);
  }
  SamplingInterval = 0.5;
  // Typing 3, then 30: nothing changes until the value reaches 32.
  TSegFFTState s;
  s.FFTPointsShown = 777;
  for (double typed : {3.0, 30.0}) {
    s.Length = typed;
    SegFFTLengthRule(s);
    EXPECT_EQ(s.FFTPointsShown, 777);
  }
  // A lower point count from the arrows.
  s.Length = 300;
  SegFFTLengthRule(s);
  SegFFTPointsRule(s, 6);
  EXPECT_EQ(s.FFTPointsShown, 128);
}

TEST(LongTermSegmentDialog, OverlapRule) {
  Stretch(1000);
  struct Case {
    double length;
    bool overlap;
    int position;       // UpDown2 in
    int positionAfter;  // UpDown2 out
    int stepPercent;    // SegmentStepPercent out
    bool refreshed;
    const char* seconds;   // Label7
    const char* segments;  // LabelNS
    const char* pageLabel;
  };
  const Case cases[] = {
      {300, true, 50, 50, 50, true, "(150 s)", "5", "50% (150 s)"},
      {40, true, 99, 98, 2, true, "(39 s)", "1201", "98% (39 s)"},
      {300, true, 0, 0, 100, false, "", "", "0% (0 s)"},  // no refresh at a 100 % step
      {300, false, 25, 25, 100, true, "(0 s)", "3", "None"},
      {600, true, 50, 50, 50, true, "(300 s)", "0", "50% (300 s)"},
      {600, false, 50, 50, 100, true, "(0 s)", "0", "None"},
  };
  for (const auto& c : cases) {
    TSegFFTState s;
    s.Length = c.length;
    s.Overlap = c.overlap;
    s.OverlapPercent = c.position;
    SegFFTOverlapRule(s);
    EXPECT_EQ(s.OverlapPercent, c.positionAfter) << c.length << " " << c.position;
    EXPECT_EQ(SegmentStepPercent, c.stepPercent);
    EXPECT_EQ(s.Refreshed, c.refreshed);
    if (c.refreshed) {
      EXPECT_EQ(s.OverlapSeconds, c.seconds);
      EXPECT_EQ(s.SegmentsText, c.segments);
    }
    EXPECT_EQ(SegFFTPageLabel(s), c.pageLabel);
  }
  // A stretch shorter than two segments shows 0.
  Stretch(500);
  TSegFFTState s;
  s.Length = 300;
  s.OverlapPercent = 10;
  SegFFTOverlapRule(s);
  EXPECT_EQ(s.SegmentsText, "0");
  LongTermEdition = false;
}

TEST(SegmentDialogs, EntryRanges) {
  for (double v : {0.0, 10001.0, -5.0}) EXPECT_EQ(SegmentEntryError(v), "Invalid entry!") << v;
  for (double v : {1.0, 300.0, 10000.0}) EXPECT_EQ(SegmentEntryError(v), "") << v;
  EXPECT_EQ(ClampLongSegmentLength(5), 32);
  EXPECT_EQ(ClampLongSegmentLength(20000), 10000);
  EXPECT_EQ(ClampLongSegmentLength(300.7), 300);
}

TEST(ZoomDialog, FieldsAndRanges) {
  ResetVariables();
  SamplingInterval = 0.5;
  RecordDuration = 3 * 86400.0 + 100;  // over three days
  ViewStart = 90061;
  ViewEnd = 180000;
  TimeAxisHMS = true;
  const TZoomFields f = FillZoomDialog();
  EXPECT_EQ(f.From.H, 25);
  EXPECT_EQ(f.From.M, 1);
  EXPECT_EQ(f.From.S, 1);
  EXPECT_EQ(f.To.H, 50);
  // Hours past a day are accepted up to the record's last hour.
  EXPECT_EQ(ZoomMaxHours(), 72);
  EXPECT_EQ(ZoomFieldError(ZoomField::Hours, 50), "");
  EXPECT_EQ(ZoomFieldError(ZoomField::Hours, 73), "You must enter the value between 0 and 72!");
  double start = 0, end = 0;
  ZoomDialogRange(f, false, start, end);
  EXPECT_DOUBLE_EQ(start, 90061);
  EXPECT_DOUBLE_EQ(end, 180000);
  ZoomDialogRange(f, true, start, end);
  EXPECT_DOUBLE_EQ(start, 0);
  EXPECT_DOUBLE_EQ(end, RecordDuration);

  // A recording that starts at 22:00 runs over midnight: 1:00 the next morning is hour 25.
  RecordDuration = 4 * 3600.0;
  RecordStartTime = 22.0 / 24.0;
  EXPECT_EQ(ZoomMaxHours(), 26);
  TZoomFields g;
  g.From = {23, 0, 0};
  g.To = {25, 0, 0};
  ZoomDialogRange(g, false, start, end);
  EXPECT_DOUBLE_EQ(start, 3600);
  EXPECT_DOUBLE_EQ(end, 3 * 3600);
  EXPECT_FALSE(CheckZoomEntry(start, end).Refused);

  // A short record keeps the 0..23 hours and its message.
  RecordStartTime = 0;
  RecordDuration = 600;
  EXPECT_EQ(ZoomFieldError(ZoomField::Hours, 24), "You must enter the value between 0 and 23!");
  EXPECT_EQ(ZoomFieldError(ZoomField::Minutes, 60), "You must enter the value between 0 and 59!");
  EXPECT_EQ(ZoomFieldError(ZoomField::FromS, -1), "Invalid MINIMUM entry!");
  EXPECT_EQ(ZoomFieldError(ZoomField::ToS, 0), "Invalid MAXIMUM entry!");

  // Seconds mode with clock time: the fields hold clock seconds.
  TimeAxisHMS = false;
  RecordStartTime = 0.5;  // 12:00
  TZoomFields s;
  s.FromS = 43200 + 60;
  s.ToS = 43200 + 300;
  ZoomDialogRange(s, false, start, end);
  EXPECT_DOUBLE_EQ(start, 60);
  EXPECT_DOUBLE_EQ(end, 300);
  s.FromS = 43000;  // before the recording start
  ZoomDialogRange(s, false, start, end);
  EXPECT_TRUE(CheckZoomEntry(start, end).Refused);
  RecordStartTime = 0;
}

TEST(YScaleDialog, RangesAndPairs) {
  EXPECT_EQ(YScaleFieldError(true, 0), "Invalid MAXIMUM entry!");
  EXPECT_EQ(YScaleFieldError(true, 10000), "");
  EXPECT_EQ(YScaleFieldError(false, 0), "");
  EXPECT_EQ(YScaleFieldError(false, 10001), "Invalid MINIMUM entry!");
  EXPECT_EQ(YScalePairError({300, 1500, 40, 200, false}), "");
  EXPECT_EQ(YScalePairError({1500, 1500, 40, 200, false}), "Invalid Y SCALE entry!   (max<min)");
  EXPECT_EQ(YScalePairError({300, 1500, 200, 40, true}), "Invalid Y SCALE entry!   (max<min)");
}
