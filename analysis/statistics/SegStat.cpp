/*
 * Supplies the segmented statistics of the stretch. It reads per-segment values for the current
 * quantity from the engine's SegmentStats and times segments from their length and step. It also
 * computes Welch's t between two segments and builds the title, report cells and text-file lines.
 * The TTest globals carry the last test into SegStatTextLines, and ResetTTest clears them so the
 * file reports that no test was made. SaveSegStatText joins the file lines and writes them in one
 * piece.
 */
#include "analysis/statistics/SegStat.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/statistics/StretchTexts.h"
#include "platform/AtomicFile.h"

namespace belvaro {

// Picks and groups are 0-based segment indexes; the text file shows each group plus 1.
int32_t TTestPick1 = 0, TTestPick2 = 0, TTestGroup1 = 0, TTestGroup2 = 0;
double TTestValue = 0;
bool TTestDone = false;

void ResetTTest() {
  TTestPick1 = TTestPick2 = TTestGroup1 = TTestGroup2 = 0;
  TTestValue = 0;
  TTestDone = false;
}

namespace {

// 0 selects the RR half of the engine's arrays and 1 the heart-rate half, used when ViewMode is 2.
size_t Half() { return ViewMode == 2 ? 1 : 0; }

double Seg(TSegmentArray a, int32_t j) {
  // A segment index out of range reads as 0 instead of indexing the array.
  if (j < 0 || j >= MaxStatSegments) return 0;
  return SegmentStats[a][Half()][static_cast<size_t>(j)];
}

// The time of a segment centre in the text file and the report: three blanks
// and h:mm:ss of the time of day, or the axis seconds in `width`.
std::string CentreCell(double centre, int width) {
  if (TimeAxisHMS) return "   " + HmsPadded(TimeOfDayHms(centre));
  // RecordStartTime is scaled by 86400 and the centre added, giving seconds on the axis.
  return FloatStr(RecordStartTime * 86400.0 + centre, width, 0);
}

// Order of the eight value columns after No. and Time, matching SegStatReportHeaders and the
// file's header row.
constexpr std::array<TSegmentArray, 8> ColumnArrays = {SegMean, SegMSD, SegCI95,  SegCI99,
                                                       SegSD,   SegSE,  SegRMSSD, SegPNN};

}  // namespace

// A 300 s segment at a 50 % step gives 150 s. The product is formed in integers, then divided as a
// double.
double SegStatStep() { return static_cast<double>(SegmentLength * SegmentStepPercent) / 100.0; }

int32_t SegStatSegmentCount() {
  const double n = SummaryStats.SegmentCountStat[Half()];
  // The count is rounded, and a negative count is floored at 0.
  return static_cast<int32_t>(std::max<int64_t>(0, Round(n)));
}

std::string SegStatTooManySegmentsText(int32_t count) {
  if (count <= MaxStatSegments) return {};
  return "The analysed stretch holds " + std::to_string(count) + " time segments; at most " +
         std::to_string(MaxStatSegments) +
         " can be shown.\r\nChoose a longer time segment or a shorter stretch!";
}

// With first segment 2, j = 1, a 150 s step and a 300 s length: 3 · 150 + 150 = 600 s.
double SegmentCentre(int64_t firstSegmentIndex, int32_t j) {
  return static_cast<double>(firstSegmentIndex + j) * SegStatStep() + SegmentLength / 2.0;
}

// t = (mean1 - mean2) / sqrt(sd1²/n1 + sd2²/n2). For 800 ± 40 and 780 ± 30 with 100 values each,
// the denominator is sqrt(16 + 9) = 5 and t = 4. No value is returned for a non-positive count or
// for a zero or non-finite denominator.
std::optional<double> WelchT(double mean1, double sd1, double n1, double mean2, double sd2,
                             double n2) {
  if (!(n1 > 0) || !(n2 > 0)) return std::nullopt;
  const double denominator = std::sqrt(sd1 * sd1 / n1 + sd2 * sd2 / n2);
  if (!(denominator > 0) || !std::isfinite(denominator)) return std::nullopt;
  return (mean1 - mean2) / denominator;
}

std::optional<double> SegmentTTest(int32_t a, int32_t b) {
  // Each segment's beat count serves as its n. An out-of-range index reads 0, so it gives no
  // value.
  return WelchT(Seg(SegMean, a), Seg(SegSD, a), Seg(SegBeatCount, a), Seg(SegMean, b),
                Seg(SegSD, b), Seg(SegBeatCount, b));
}

std::string TTestText(double value) {
  // A non-finite value shows an en dash instead of a number.
  return std::isfinite(value) ? FloatStr(value, 0, 6) : "\u2013";
}

std::string SegmentTimeLabel(double centre) {
  if (TimeAxisHMS) return HmsPlain(TimeOfDayHms(centre));
  return FloatStr(RecordStartTime * 86400.0 + centre, 0, 1);
}

TSegStatSummaryTexts SegStatSummaryTexts() {
  const size_t h = Half();
  // Decimals come from the preference, clamped to 0 to 15; the count itself is printed with none.
  const int c = std::clamp<int32_t>(Slot(Common::SegmentedStatistics::Decimals), 0, 15);
  return {FloatStr(SummaryStats.SegmentCountStat[h], 0, 0), FloatStr(SummaryStats.SDANN[h], 0, c),
          FloatStr(SummaryStats.SDNNIndex[h], 0, c), FloatStr(SummaryStats.SDASD[h], 0, c)};
}

std::string SegStatTitle() {
  const TStretchTexts t = StretchTexts();
  std::string title = "Analysis from " + t.From + " to " + t.To;
  if (ActualTimeFormat || ZoomActive) title += ", Duration= " + t.Duration;
  title += ", Time Segment= " + std::to_string(SegmentLength) + " s";
  // The overlap is the complement of the step, so a 75 % step gives 25 % overlap.
  if (LongTermEdition) title += ", Overlapping= " + std::to_string(100 - SegmentStepPercent) + " %";
  return title;
}

std::array<std::string, 10> SegStatReportCells(int64_t first, int32_t j) {
  std::array<std::string, 10> cells;
  // Ten cells: the number counted from 1, the centre time, then the eight ColumnArrays values.
  cells[0] = FloatStr(j + 1, 3, 0);
  cells[1] = CentreCell(SegmentCentre(first, j), 0);
  for (size_t k = 0; k < ColumnArrays.size(); ++k)
    cells[k + 2] = FloatStr(Seg(ColumnArrays[k], j), 0, Decimals2);
  return cells;
}

std::array<std::string, 10> SegStatReportHeaders() {
  return {"No.",      "Time",     "Mean NN",  "Mean dNN", "95% C.I.",
          "99% C.I.", "Std.Dev.", "Std.Err.", "RMSSD",    ThresholdText()};
}

std::vector<std::string> SegStatTextLines(int64_t first, int32_t count) {
  const TStretchTexts stretch = StretchTexts();
  const TSegStatSummaryTexts summary = SegStatSummaryTexts();
  const std::string blank = "  ";
  std::vector<std::string> lines = {
      "Segmented Statistics",
      "of " + DataFileTitle + " from " + stretch.From + " to " + stretch.To,
      blank,
      blank,
      "  Duration         = " + stretch.Duration,
      "  Segment Length  = " + std::to_string(SegmentLength) + " s",
      blank,
      "  No. of Segments = " + summary.Count,
      "  SDANN           = " + summary.SDANN,
      "  SDNN Index      = " + summary.SDNNIndex,
      "  SDASD           = " + summary.SDASD,
      blank};
  // Without a completed test the file says so in place of a T value.
  if (TTestDone) {
    lines.push_back("  T value         = " + TTestText(TTestValue));
    lines.push_back("  Group 1         = " + std::to_string(TTestGroup1 + 1));
    lines.push_back("  Group 2         = " + std::to_string(TTestGroup2 + 1));
  } else {
    lines.push_back("t-test was not performed");
  }
  lines.push_back(blank);
  lines.push_back(blank);
  lines.push_back(
      " No.    Time    Mean of NN  Mean of dNN  95% Conf.I. 99% Conf.I.  Std.Dev.    Std.Err.  "
      "   RMSSD       " +
      ThresholdText());
  lines.push_back(blank);
  // Rows are capped at MaxStatSegments, beyond which Seg reads no stored values.
  const int32_t rows = std::min(count, MaxStatSegments);
  for (int32_t j = 0; j < rows; ++j) {
    std::string row = FloatStr(j + 1, 3, 0) + CentreCell(SegmentCentre(first, j), 10);
    for (TSegmentArray a : ColumnArrays) row += FloatStr(Seg(a, j), 12, Decimals2);
    lines.push_back(std::move(row));
  }
  return lines;
}

bool SaveSegStatText(const std::string& path, int64_t first, int32_t count, std::string* error) {
  std::string text;
  // Each line ends with CRLF. The result and error come from WriteFileAtomically.
  for (const auto& line : SegStatTextLines(first, count)) text += line + "\r\n";
  return platform::WriteFileAtomically(path, text, error);
}

}  // namespace belvaro
