/*
 * Builds every text of the summary-statistics window from SummaryStats: the row titles, the cells
 * of its three grids and the lines of its text file. Each TStatPair is read with slot 0 as RR in
 * ms and slot 1 as heart rate in bpm, as Units and Pair show. PrepareStatTexts must run first: it
 * rewrites titles 17 and 18 for the current NN threshold and fills the from, to and duration
 * globals that both StatGridCells and StatTextLines read. ChooseNNThreshold only changes the
 * threshold settings; the texts follow on the next PrepareStatTexts.
 */
#include "analysis/statistics/StatSummary.h"

#include <algorithm>
#include <cmath>

#include "analysis/core/Variable.h"
#include "analysis/statistics/StatText.h"
#include "shared/Numbers.h"

namespace belvaro {

// Indexed by row number through Title(k), so element 0 stays empty; entries 17 and 18 keep "NN50:"
// and "pNN50:" only until PrepareStatTexts replaces them.
std::array<std::string, 29> StatRowTitles{"",
                                          "Maximum:",
                                          "Minimum:",
                                          "Max./Min.:",
                                          "Range:",
                                          "Mean of NN:",
                                          "Mean of dNN (MSD):",
                                          "Median:",
                                          "95 % Conf. Interval:",
                                          "99 % Conf. Interval:",
                                          "lnHRV:",
                                          "Coef. of Variance:",
                                          "Variance:",
                                          "Std. Dev. (SDNN):",
                                          "Std. Err. (SE):",
                                          "SDSD:",
                                          "RMSSD:",
                                          "NN50:",
                                          "pNN50:",
                                          "Segment Length:",
                                          "No. of Segments:",
                                          "SDANN:",
                                          "SDNN Index:",
                                          "SDASD:",
                                          "File Name:",
                                          "Duration:",
                                          "Time range:",
                                          "Created (Date,Time):",
                                          "No. of Samples:"};
// Empty until PrepareStatTexts fills them; grid and file texts built before then show blank times.
std::string StatFromText, StatToText, StatDurationText;

namespace {

// Cap on the rewritten titles 17 and 18, whatever the threshold text's length.
constexpr std::size_t TitleLength = 30;

// Indexed by the slot q of a TStatPair: 0 for RR, 1 for heart rate.
const char* const Units[2] = {"ms", "bpm"};

// Five leading blanks indent every title; k must lie in 0..28.
std::string Title(int k) { return "     " + StatRowTitles[static_cast<std::size_t>(k)]; }

// Three blanks, the value with n decimals and, when given, two blanks and a
// unit.
std::string Cell(double v, int n, const std::string& unit = "") {
  // With the "%0.1f"-style width 0 the value takes only its own digits, e.g. Cell(812.5, 1, "ms")
  // gives "   812.5  ms".
  return "   " + FloatStr(v, 0, n) + (unit.empty() ? "" : "  " + unit);
}

// Turns a grid title into a file label, e.g. "pNN50:" becomes "pNN50"; a title with no colon is
// returned whole.
std::string WithoutColon(const std::string& title) {
  const auto colon = title.find(':');
  return colon == std::string::npos ? title : title.substr(0, colon);
}

// P(n): RR and heart rate with their units in fixed columns.
std::string Pair(const TStatPair& p, int n) {
  // Both values are right-aligned in 12 characters, so the bpm value ends 27 characters after the
  // start of the ms field.
  return FloatStr(p[0], 12, n) + " ms" + FloatStr(p[1], 12, n) + " bpm";
}

}  // namespace

std::string NNThresholdText() {
  // The clamp keeps an out-of-range index on a table entry instead of reading past it.
  const auto index = static_cast<std::size_t>(std::clamp(NNThresholdIndex, 0, 2));
  return std::to_string(NNThresholdTable[index]);
}

// The custom entry is overwritten even when item 0 or 1 is chosen.
void ChooseNNThreshold(int item, double customEdit) {
  NNThresholdIndex = std::clamp(item, 0, 2);
  // NaN or infinite edits count as 0; the sign is dropped.
  const double magnitude = std::fabs(std::isfinite(customEdit) ? customEdit : 0);
  // Stored as a 16-bit unsigned value, as the settings keep it.
  NNThresholdTable[2] = static_cast<uint16_t>(static_cast<int64_t>(Trunc(magnitude)) & 0xFFFF);
}

void PrepareStatTexts() {
  const std::string t = NNThresholdText();
  // For a threshold of 27 these become "NN27 Count:" and "pNN27:".
  StatRowTitles[17] = ("NN" + t + " Count:").substr(0, TitleLength);
  StatRowTitles[18] = ("pNN" + t + ":").substr(0, TitleLength);
  // The duration runs from WindowStart to StretchEndTime, while the "to" text is WindowEnd's time.
  const TStretchTexts s = StretchTexts(WindowStart, WindowEnd, StretchEndTime - WindowStart);
  StatFromText = s.From;
  StatToText = s.To;
  StatDurationText = s.Duration;
}

TStatGrids StatGridCells() {
  const auto& S = SummaryStats;
  const int d1 = Decimals1, d2 = Decimals2;
  TStatGrids g;
  // Left and right halves of "All Data": title, value slot, decimals, suffix.
  struct Half {
    int title;
    const TStatPair& value;
    int decimals;
    enum { Unit, None, Percent, Square } suffix;
  };
  // Left half: titles 1..9; Max./Min. has no unit and uses Decimals2 like the intervals and MSD.
  const Half left[9] = {{1, S.Maximum, d1, Half::Unit},     {2, S.Minimum, d1, Half::Unit},
                        {3, S.MaxMinRatio, d2, Half::None}, {4, S.Range, d1, Half::Unit},
                        {5, S.Mean, d1, Half::Unit},        {6, S.MSD, d2, Half::Unit},
                        {7, S.Median, d1, Half::Unit},      {8, S.CI95, d2, Half::Unit},
                        {9, S.CI99, d2, Half::Unit}};
  // Right half: titles 10..18; NN50 is a count with 0 decimals, the coefficient and pNN50 take
  // "%", the variance a squared unit.
  const Half right[9] = {
      {10, S.LnHRV, d2, Half::None},      {11, S.CoefVariation, d2, Half::Percent},
      {12, S.Variance, d2, Half::Square}, {13, S.SDNN, d2, Half::Unit},
      {14, S.SE, d2, Half::Unit},         {15, S.SDSD, d2, Half::Unit},
      {16, S.RMSSD, d2, Half::Unit},      {17, S.NN50, 0, Half::None},
      {18, S.pNN50, d2, Half::Percent}};
  // q picks both the slot and the unit, so a Square suffix gives "ms*ms" for q 0 and "bpm*bpm" for
  // q 1.
  auto value = [](const Half& h, int q) {
    const std::string u = Units[q];
    switch (h.suffix) {
      case Half::Unit:
        return Cell(h.value[static_cast<std::size_t>(q)], h.decimals, u);
      case Half::Percent:
        return Cell(h.value[static_cast<std::size_t>(q)], h.decimals, "%");
      case Half::Square:
        return Cell(h.value[static_cast<std::size_t>(q)], h.decimals, u + "*" + u);
      default:
        return Cell(h.value[static_cast<std::size_t>(q)], h.decimals);
    }
  };
  // Each row has six cells: left title, its ms and bpm values, right title, its ms and bpm values.
  for (int row = 0; row < 9; ++row)
    g.AllData.push_back({Title(left[row].title), value(left[row], 0), value(left[row], 1),
                         Title(right[row].title), value(right[row], 0), value(right[row], 1)});

  // Without segments the count, SDANN, SDNN index and SDASD show 0 with their usual decimals; the
  // segment length is still shown.
  const bool seg = SegmentsAvailable;
  // A length in seconds is the same for both columns, so one text fills both.
  const std::string length = "   " + std::to_string(SegmentLength) + "  s";
  g.SegmentedData.push_back({Title(19), length, length});
  g.SegmentedData.push_back({Title(20), Cell(seg ? S.SegmentCountStat[0] : 0, 0),
                             Cell(seg ? S.SegmentCountStat[1] : 0, 0)});
  // Pointers let one loop emit rows 21..23 with Decimals2 and the ms and bpm units.
  const TStatPair* segs[3] = {&S.SDANN, &S.SDNNIndex, &S.SDASD};
  for (int k = 0; k < 3; ++k)
    g.SegmentedData.push_back({Title(21 + k), Cell(seg ? (*segs[k])[0] : 0, d2, Units[0]),
                               Cell(seg ? (*segs[k])[1] : 0, d2, Units[1])});

  // Only the RR slot of SampleCount is shown, as a whole number.
  g.FileInfo = {{Title(24), "   " + DataFileTitle},
                {Title(25), "   " + StatDurationText},
                {Title(26), "   from " + StatFromText + " to " + StatToText},
                {Title(27), "   " + FileDateText + "  -  " + FileTimeText},
                {Title(28), Cell(S.SampleCount[0], 0)}};
  return g;
}

// The "=" signs sit in one column, and each row's second value ends 27 characters after "= ": Pair
// uses 12 + " ms" + 12, the coefficient 12 + " %" + 13, the variance 12 + " ms*ms" + 9. The NN50
// and pNN50 labels line up only for a two-digit threshold; a three-digit one moves their "=" one
// column right.
std::vector<std::string> StatTextLines() {
  const auto& S = SummaryStats;
  const int d1 = Decimals1, d2 = Decimals2;
  std::vector<std::string> l = {
      "SUMMARY STATISTICS",
      "of " + DataFileTitle + " from " + StatFromText + " to " + StatToText,
      "  ",
      "  ",
      "All Data",
      "  ",
      "  Duration         = " + StatDurationText,
      "  Time range: from = " + StatFromText,
      "              to   = " + StatToText,
      "  No. of Samples   = " + FloatStr(S.SampleCount[0], 12, 0),
      "  ",
      "  Maximum          = " + Pair(S.Maximum, d1),
      "  Minimum          = " + Pair(S.Minimum, d1),
      "  Max./Min.        = " + FloatStr(S.MaxMinRatio[0], 12, d2) +
          FloatStr(S.MaxMinRatio[1], 15, d2),
      "  Range            = " + Pair(S.Range, d1),
      "  Mean of NN       = " + Pair(S.Mean, d2),
      "  Mean of dNN (MSD)= " + Pair(S.MSD, d2),
      "  Median           = " + Pair(S.Median, d1),
      "  95% Conf. Interv.= " + Pair(S.CI95, d2),
      "  99% Conf. Interv.= " + Pair(S.CI99, d2),
      "  logHRV           = " + FloatStr(S.LnHRV[0], 12, d2) + FloatStr(S.LnHRV[1], 15, d2),
      "  Coef. of Variance= " + FloatStr(S.CoefVariation[0], 12, d2) + " %" +
          FloatStr(S.CoefVariation[1], 13, d2) + " %",
      "  Variance         = " + FloatStr(S.Variance[0], 12, d2) + " ms*ms" +
          FloatStr(S.Variance[1], 9, d2) + " bpm*bpm",
      "  Std. Deviation   = " + Pair(S.SDNN, d2),
      "  Std. Error       = " + Pair(S.SE, d2),
      "  SDSD             = " + Pair(S.SDSD, d2),
      "  RMSSD            = " + Pair(S.RMSSD, d2),
      "  " + WithoutColon(StatRowTitles[17]) + "       = " + FloatStr(S.NN50[0], 12, 0),
      "  " + WithoutColon(StatRowTitles[18]) + "            = " + FloatStr(S.pNN50[0], 12, d2) +
          " %",
      "  ",
      "  "};
  // Without segments the file ends with the two blank lines above.
  if (SegmentsAvailable) {
    // Padded to 12 so the integer length lines up with FloatStr's width of 12.
    const std::string length = std::to_string(SegmentLength);
    l.insert(l.end(), {"Segmented Data", "  ", "  Segment Length   = " + PadLeft(length, 12) + " s",
                       "  No. of Segments  = " + FloatStr(S.SegmentCountStat[0], 12, 0),
                       "  SDANN            = " + Pair(S.SDANN, d2),
                       "  SDNN Index       = " + Pair(S.SDNNIndex, d2),
                       "  SDASD            = " + Pair(S.SDASD, d2)});
  }
  return l;
}

// Whole numbers 0..10 give an empty string, meaning valid; NaN, infinity, 2.5, -1 and 11 all give
// "Invalid entry!".
std::string DecimalsEntryError(double value) {
  return std::isfinite(value) && value == std::trunc(value) && value >= DecimalsMin &&
                 value <= DecimalsMax
             ? std::string()
             : "Invalid entry!";
}

}  // namespace belvaro
