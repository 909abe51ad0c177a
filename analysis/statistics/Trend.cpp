/*
 * Fits least-squares lines of the beat series against beat time. CalcTrend selects the stretch and
 * fills TrendResults with fits for the whole record, the stretch and each segment of SegmentLength
 * seconds. The text functions only read TrendResults, so CalcTrend must run before TrendTextLines
 * or SaveTrendText. Each fit gathers sums with TTrendSums::Add, and FitLine solves them; in
 * ViewMode 2 the values are heart rates made from RR.
 */
#include "analysis/statistics/Trend.h"

#include <algorithm>
#include <cmath>

#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/statistics/StretchTexts.h"
#include "platform/AtomicFile.h"

namespace belvaro {

// Starts with the three fixed slots; CalcTrend resizes it to D + 4.
std::vector<TTrendFit> TrendResults(3);

void TTrendSums::Add(double x, double y) {
  Sxy += x * y;
  Sx += x;
  Sy += y;
  Sxx += x * x;
  Syy += y * y;
  ++N;
}

// With x = 0, 1, 2 and y = 1, 3, 5: sxx = 6, sxy = 12, B = 2, A = 1, syy = 24, R2 = 1, and the
// residual 35 - 9 - 26 = 0 gives SEE = 0.
TTrendFit FitLine(const TTrendSums& s) {
  TTrendFit fit;
  const double n = static_cast<double>(s.N);
  const double sxx = n * s.Sxx - s.Sx * s.Sx;
  const double syy = n * s.Syy - s.Sy * s.Sy;
  // Fewer than three points would leave n - 2 at 0 or below in SEE; !(sxx > 0) also rejects NaN
  // sums and x all at one time.
  if (s.N < 3 || !(sxx > 0)) return fit;
  const double sxy = n * s.Sxy - s.Sx * s.Sy;
  fit.B = sxy / sxx;
  fit.A = (s.Sy - fit.B * s.Sx) / n;
  // A constant y has no correlation to speak of; the line then explains nothing.
  fit.R2 = syy > 0 ? (sxy * sxy) / (sxx * syy) : 0;
  // Rounding can push the residual a little below 0, and the clamp keeps the sqrt defined.
  const double residual = std::max(0.0, s.Syy - fit.A * s.Sy - fit.B * s.Sxy);
  fit.SEE = std::sqrt(residual / (n - 2));
  fit.Defined = true;
  return fit;
}

namespace {

double TrendY(int32_t k) {
  const double rr = RRIntervals[static_cast<size_t>(k)];
  // View 2 converts RR in ms to heart rate: 800 ms gives 75 bpm.
  return ViewMode == 2 ? 60000.0 / rr : rr;
}

TTrendFit FitBeats(int32_t first, int32_t last) {
  TTrendSums sums;
  for (int32_t k = first; k <= last; ++k) {
    // A zero RR is skipped only in the heart-rate view, where it would divide by zero; the RR view
    // fits it as 0.
    if (ViewMode == 2 && RRIntervals[static_cast<size_t>(k)] == 0) continue;
    sums.Add(BeatTimes[static_cast<size_t>(k)], TrendY(k));
  }
  return FitLine(sums);
}

std::string TimeCell(double t) {
  if (TimeAxisHMS) return "   " + HmsPadded(TimeOfDayHms(t));
  // Right-aligned in 10 characters with one decimal, in absolute seconds like StretchTexts.
  return FloatStr(RecordStartTime * 86400.0 + t, 10, 1);
}

std::string ValueCell(const TTrendFit& fit, double value, int width) {
  // An undefined fit gets `width` blanks, so the following columns stay aligned.
  return fit.Defined ? FloatStr(value, width, Decimals2)
                     : std::string(static_cast<size_t>(width), ' ');
}

}  // namespace

int32_t TrendLastSegmentRow() {
  if (SegmentLength <= 0) return -1;
  // With L = 300 and WindowEnd = 1000: Round(700) / 300 = 2, giving rows 0..2.
  const int64_t d = Round(WindowEnd - SegmentLength) / SegmentLength;
  // Round(x) div L truncates toward zero: a stretch shorter than L still
  // gives row 0 when Round(WindowEnd - L) lies in (-L, 0].
  return static_cast<int32_t>(std::clamp<int64_t>(d, -1, MaxBeats));
}

std::pair<int32_t, int32_t> TrendSegmentBeats(double start, double end) {
  const int32_t last = std::clamp(LastBeatIndex, 0, MaxBeats);
  const float* times = BeatTimes.data();
  // The beat times rise, so the first beat after the start is found by bisection.
  const int32_t first = static_cast<int32_t>(
      std::upper_bound(times, times + last + 1, start, [](double v, float t) { return v < t; }) -
      times);
  // No beat after start: first - 1 marks the range as empty.
  if (first > last) return {first, first - 1};
  // lower_bound finds the first beat at or after end, which is included. For times 0.8, 1.6, 2.4,
  // 3.2 with start 1 and end 2, first = 1 and reach = 2. When no beat reaches end, min cuts reach
  // back to last.
  const int32_t reach =
      static_cast<int32_t>(std::lower_bound(times + first, times + last + 1, end,
                                            [](float t, double v) { return t < v; }) -
                           times);
  return {first, std::min(reach, last)};
}

void CalcTrend() {
  SelectStretch();
  const int32_t lastBeat = std::clamp(LastBeatIndex, 0, MaxBeats);
  const int32_t D = TrendLastSegmentRow();
  // Slot 0 is unused, 1 and 2 are fixed, and segments fill 3..D+3; with D = -1 only three slots
  // remain.
  TrendResults.assign(static_cast<size_t>(std::max(D + 1, 0) + 3), TTrendFit{});
  // Beats 0 .. lastBeat - 1, so the beat at lastBeat is left out of the whole-record fit.
  TrendResults[1] = FitBeats(0, lastBeat - 1);
  TrendResults[2] = FitBeats(StretchFirstIndex, StretchLastIndex);
  const double L = SegmentLength;
  for (int32_t j = 0; j <= D; ++j) {
    // Segment bounds count from the record start, not from the stretch.
    const auto [first, last] = TrendSegmentBeats(j * L, (j + 1) * L);
    TrendResults[static_cast<size_t>(j) + 3] = FitBeats(first, last);
  }
}

std::vector<std::string> TrendTitleLines() {
  const TStretchTexts t = StretchTexts();
  std::string line = "Analysis from " + t.From + " to " + t.To;
  if (ActualTimeFormat || ZoomActive) line += " (duration= " + t.Duration + ")";
  return {line, "Curvefit Equation: Linear  Y = A + B*X"};
}

TTrendRowCells TrendRowCells(double from, double to, const TTrendFit& fit, int width) {
  return {TimeCell(from),
          TimeCell(to),
          ValueCell(fit, fit.A, width),
          ValueCell(fit, fit.B, width),
          ValueCell(fit, fit.R2, width),
          ValueCell(fit, fit.SEE, width)};
}

std::string TrendRowText(int number, double from, double to, const TTrendFit& fit, int width) {
  const TTrendRowCells c = TrendRowCells(from, to, fit, width);
  // Number 0 leaves no prefix; whole-record and stretch rows are unnumbered, and segment rows
  // count from 1.
  const std::string prefix = number > 0 ? FloatStr(number, 3, 0) : "";
  return prefix + c.From + c.To + c.A + c.B + c.R2 + c.SEE;
}

std::vector<std::string> TrendTextLines() {
  const TStretchTexts t = StretchTexts();
  const std::string blank = "  ";
  std::string of = "of " + DataFileTitle + " from " + t.From + " to " + t.To;
  if (ActualTimeFormat || ZoomActive) of += " (duration= " + t.Duration + ")";
  std::vector<std::string> lines = {
      "TREND ANALYSIS",
      of,
      blank,
      blank,
      "  Curvefit Equation : Linear  Y = A + B*X",
      blank,
      blank,
      "     from       to       Coef. A       Coef. B         R*R         SEE",
      blank,
      TrendRowText(0, 0, RecordDuration, TrendResults.at(1), 14)};
  // The stretch row appears only while zoomed.
  if (ZoomActive) {
    lines.push_back(blank);
    lines.push_back(TrendRowText(0, WindowStart, WindowEnd, TrendResults.at(2), 14));
  }
  lines.push_back(blank);
  const double L = SegmentLength;
  // The row count follows TrendResults from the last CalcTrend, while the times use the current
  // SegmentLength.
  for (int32_t j = 0; j + 3 < static_cast<int32_t>(TrendResults.size()); ++j)
    lines.push_back(
        TrendRowText(j + 1, j * L, (j + 1) * L, TrendResults[static_cast<size_t>(j) + 3], 14));
  return lines;
}

bool SaveTrendText(const std::string& path, std::string* error) {
  std::string text;
  // Each line ends with CR LF; the file is written whole or not at all.
  for (const auto& line : TrendTextLines()) text += line + "\r\n";
  return platform::WriteFileAtomically(path, text, error);
}

}  // namespace belvaro
