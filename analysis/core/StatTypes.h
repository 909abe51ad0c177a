#pragma once
// Results store of the statistics engine: a measure computed on the RR
// intervals (ms) and on the heart rate (bpm) derived from them, the summary of
// the analysed stretch, the per-segment arrays and the Student t tables.
// Variable.h includes this header, so it cannot use Variable.h's constants.
#include <array>
#include <cstdint>
#include <string>

namespace belvaro {

// [0] from the RR intervals, [1] from the heart rate; readers index it with
// ViewMode - 1.
using TStatPair = std::array<double, 2>;
// Whether each half of a TStatPair holds a defined number. An undefined half
// (too few beats, a zero variance under the logarithm, an RR of 0 ms under a
// division) is stored as 0.
using TStatDefined = std::array<bool, 2>;

inline constexpr int SummarySlotCount = 23;

// The 23 summary measures of the analysed stretch, in slot order (the results
// export and the windows address them by slot).
struct TSummaryStats {
  TStatPair SampleCount{}, Maximum{}, Minimum{}, Mean{}, MSD{}, MaxMinRatio{}, Range{}, Variance{},
      SDNN{}, SE{}, CI95{}, CI99{}, CoefVariation{}, RMSSD{}, NN50{}, pNN50{}, SDSD{},
      SegmentCountStat{}, SDANN{}, SDNNIndex{}, SDASD{}, Median{}, LnHRV{};

  TStatPair& operator[](int slot) { return this->*SlotMembers[slot]; }
  const TStatPair& operator[](int slot) const { return this->*SlotMembers[slot]; }

  static constexpr std::array<TStatPair TSummaryStats::*, SummarySlotCount> SlotMembers = {
      &TSummaryStats::SampleCount,   &TSummaryStats::Maximum,
      &TSummaryStats::Minimum,       &TSummaryStats::Mean,
      &TSummaryStats::MSD,           &TSummaryStats::MaxMinRatio,
      &TSummaryStats::Range,         &TSummaryStats::Variance,
      &TSummaryStats::SDNN,          &TSummaryStats::SE,
      &TSummaryStats::CI95,          &TSummaryStats::CI99,
      &TSummaryStats::CoefVariation, &TSummaryStats::RMSSD,
      &TSummaryStats::NN50,          &TSummaryStats::pNN50,
      &TSummaryStats::SDSD,          &TSummaryStats::SegmentCountStat,
      &TSummaryStats::SDANN,         &TSummaryStats::SDNNIndex,
      &TSummaryStats::SDASD,         &TSummaryStats::Median,
      &TSummaryStats::LnHRV};
};

// Slot numbers of TSummaryStats.
enum TSummarySlot : int {
  SlotSampleCount,
  SlotMaximum,
  SlotMinimum,
  SlotMean,
  SlotMSD,
  SlotMaxMinRatio,
  SlotRange,
  SlotVariance,
  SlotSDNN,
  SlotSE,
  SlotCI95,
  SlotCI99,
  SlotCoefVariation,
  SlotRMSSD,
  SlotNN50,
  SlotpNN50,
  SlotSDSD,
  SlotSegmentCountStat,
  SlotSDANN,
  SlotSDNNIndex,
  SlotSDASD,
  SlotMedian,
  SlotLnHRV
};

extern TSummaryStats SummaryStats;
extern std::array<TStatDefined, SummarySlotCount> SummaryStatsDefined;

// Per-segment arrays: SegmentStats[array][half][segment of the stretch, from 0].
// Half 0 comes from the RR intervals and half 1 from the heart rate, except
// SegSD1SD2 (SD1, SD2), SegSD1SD2nu (the same in normalised units), SegDRR
// (dRRt, dRRr) and SegDRRnu; SegPNN and SegBeatCount hold one value twice.
inline constexpr int MaxStatSegments = 10000;
inline constexpr int SegmentArrayCount = 13;
enum TSegmentArray : int {
  SegMean,
  SegSD,
  SegSE,
  SegCI95,
  SegCI99,
  SegBeatCount,
  SegRMSSD,
  SegPNN,
  SegMSD,
  SegSD1SD2,
  SegSD1SD2nu,
  SegDRR,
  SegDRRnu
};
using TSegmentHalves = std::array<std::array<double, MaxStatSegments>, 2>;
extern std::array<TSegmentHalves, SegmentArrayCount> SegmentStats;
extern std::array<std::array<std::array<bool, MaxStatSegments>, 2>, SegmentArrayCount>
    SegmentStatsDefined;
// Poincaré centroid of each segment (long-term edition).
extern std::array<double, MaxStatSegments> SegCentroid;
extern std::array<bool, MaxStatSegments> SegCentroidDefined;

// Over the segments of the stretch (long-term edition): slots 0..6 the means of
// SD1, SD2, SD1 (n.u.), SD2 (n.u.), SD1/SD2, SD2/SD1 and ln(16 SD1 SD2); slots
// 7..13 their standard deviations (divisor n - 1).
inline constexpr int SegmentSummaryCount = 14;
extern std::array<double, SegmentSummaryCount> SegmentStatsSummary;
extern std::array<bool, SegmentSummaryCount> SegmentStatsSummaryDefined;

// Why measures of the last computation are undefined or incomplete, one line
// per cause ("\r\n" between lines); empty when everything was computed. The
// windows show it; the engine never prompts.
extern std::string StatisticsStatus;

// Scratch of the median: the stretch's RR values from index 1 (the values carry
// no meaning between calls).
inline constexpr int MedianWorkSize = 1000001;
extern std::array<float, MedianWorkSize> MedianWork;

// Two-sided Student t critical values at 95 % and 99 %, rows 1..68 (row 0 is
// unused); StudentTValue maps degrees of freedom to rows.
inline constexpr int StudentTRows = 68;
inline constexpr std::array<double, StudentTRows + 1> StudentT95 = {
    0,     12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228, 2.201,
    2.179, 2.16,   2.145, 2.131, 2.12,  2.11,  2.101, 2.093, 2.086, 2.08,  2.074, 2.069,
    2.064, 2.06,   2.056, 2.052, 2.048, 2.045, 2.042, 2.04,  2.037, 2.035, 2.032, 2.03,
    2.028, 2.026,  2.024, 2.023, 2.021, 2.018, 2.015, 2.013, 2.011, 2.009, 2.007, 2.005,
    2.003, 2.002,  2,     1.999, 1.998, 1.997, 1.995, 1.994, 1.993, 1.993, 1.992, 1.991,
    1.99,  1.987,  1.984, 1.98,  1.977, 1.975, 1.973, 1.972, 1.96};
inline constexpr std::array<double, StudentTRows + 1> StudentT99 = {
    0,     63.657, 9.925, 5.841, 4.604, 4.032, 3.707, 3.499, 3.355, 3.25,  3.169, 3.106,
    3.055, 3.012,  2.977, 2.947, 2.921, 2.898, 2.878, 2.861, 2.845, 2.831, 2.819, 2.807,
    2.797, 2.787,  2.779, 2.771, 2.763, 2.756, 2.75,  2.744, 2.738, 2.733, 2.728, 2.724,
    2.719, 2.715,  2.712, 2.708, 2.704, 2.698, 2.692, 2.687, 2.682, 2.678, 2.674, 2.67,
    2.667, 2.663,  2.66,  2.657, 2.655, 2.652, 2.65,  2.648, 2.646, 2.644, 2.642, 2.64,
    2.639, 2.632,  2.626, 2.617, 2.611, 2.607, 2.603, 2.601, 2.5758};

// Puts the engine's results back to their start values (called by ResetVariables).
void ResetStatisticsResults();

}  // namespace belvaro
