#pragma once
// Rules of the main window's view dialogs (zoom, time segment, long-term time
// segment, Y axis scale): what they show, what they accept and what they
// refuse, as data. The Qt forms only move values in and out.
#include <cstdint>
#include <string>

#include "analysis/core/SegmentFFTPoints.h"

namespace belvaro {

// ---- Zoom dialog ----------------------------------------------------------------
// An h:m:s entry. Hours count from midnight of the recording day and may pass
// 23, so records longer than a day and records over midnight can be entered.
struct THms {
  int64_t H = 0, M = 0, S = 0;
};
struct TZoomFields {
  int64_t FromS = 0, ToS = 0;  // axis seconds
  THms From, To;
};
// Largest hour a field accepts: 23, or the last hour of the record when it
// runs past midnight.
int64_t ZoomMaxHours();
// The fields filled from the shown range.
TZoomFields FillZoomDialog();
// The fields of "Auto Scale": the whole record.
TZoomFields AutoScaleZoomFields();
// Range checks of the entry fields; empty when the value is accepted.
enum class ZoomField { FromS, ToS, Hours, Minutes, Seconds };
std::string ZoomFieldError(ZoomField field, int64_t value);
// Start and end in elapsed seconds from the fields, by the axis mode.
void ZoomDialogRange(const TZoomFields& f, bool autoScale, double& start, double& end);

// ---- Time segment dialog ---------------------------------------------------------
inline constexpr int32_t SegmentLengthMin = 1, SegmentLengthMax = 10000;
inline constexpr int32_t LongSegmentLengthMin = 32;
// "Invalid entry!" for a length outside 1..10000; empty when accepted.
std::string SegmentEntryError(double value);
// The long-term dialog's entry enforces its range by clamping.
int32_t ClampLongSegmentLength(double value);

// ---- Long-term time segment dialog ------------------------------------------------------
struct TSegFFTState {
  // Inputs the user edits.
  double Length = 300;  // segment length entry (s)
  bool Overlap = false;
  int32_t OverlapPercent = 0;  // UpDown2 position 0..99
  int32_t FFTExponent = 8;     // UpDown1 position; points = 2 * 2^e
  // Derived.
  int32_t FFTMinExponent = 4, FFTMaxExponent = 16;
  int32_t FFTPointsShown = 512;  // LabelFFTdp
  std::string MaxLabel = "9999)";
  int32_t StepPercent = 100;  // P = 100 - overlap, as adjusted
  std::string SegmentsText;   // LabelNS
  std::string OverlapSeconds = "( 0 s)";
  bool Refreshed = false;  // the overlap rule refreshed the read-outs
};
// Length rule: FFT point choices for the length at SamplingInterval
// (64 .. 2048), then the overlap rule.
void SegFFTLengthRule(TSegFFTState& s);
// Overlap rule: step percent, SegmentStepPercent, and (when valid) the
// segment count and the main window's segment read-outs.
void SegFFTOverlapRule(TSegFFTState& s);
// UpDown1: a new exponent, points shown, then the overlap rule.
void SegFFTPointsRule(TSegFFTState& s, int32_t exponent);
// Main window's overlap caption while the dialog is open.
std::string SegFFTPageLabel(const TSegFFTState& s);
// The FFT point count from now on, the user's choice: FFTPoints and common
// slot 205, which the settings file keeps. The dialog sets it on OK; a
// time-frequency window whose run replaced a count not offered for the
// segment length keeps the replacement.
void KeepFFTPoints(int32_t points);

// ---- Y axis scale dialog ----------------------------------------------------------------
struct TYScaleEntries {
  int32_t RRMin = 0, RRMax = 0, HRMin = 0, HRMax = 0;
  bool Auto = false;
};
// Range of each field: maxima 1..10000, minima 0..10000.
std::string YScaleFieldError(bool isMaximum, int64_t value);
// "Invalid Y SCALE entry!   (max<min)" when a pair is reversed or equal.
std::string YScalePairError(const TYScaleEntries& e);

}  // namespace belvaro
