/*
 * Fills the navigation table and runs the two launch guards. NavigationEntry finds a target's row
 * by the enum's value, so the rows must keep AnalysisTarget's order. SpectralGuard checks the
 * resampled span for CZF, Lomb, AR and FFT only. SegmentGuard checks a segment count against
 * 2..MaxSegments and picks the short or the long wording of its refusal.
 */
#include "analysis/core/Navigation.h"

#include "analysis/core/Variable.h"

namespace belvaro {

using T = AnalysisTarget;

// Rows follow AnalysisTarget from Tachogram to Results, eleven in all, because NavigationEntry
// indexes by the enum's value. Results has no shortcut.
const std::array<TNavigationEntry, AnalysisTargetCount> NavigationTable{{
    {T::Tachogram, "sbTD", "TD", "Tachogram", "Tachogram", "Ins"},
    {T::Statistics, "SbStatistics", "ST", "Statistics", "Statistics", "F2"},
    {T::SegmentedStatistics, "sbEBars", "SG", "Segmented\nStatistics", "Segmented Statistics",
     "F3"},
    {T::Trend, "SbTrend", "TR", "Trend", "Trend", "F4"},
    {T::Histogram, "sbhistogram", "HI", "Histogram", "Histogram", "F5"},
    {T::Poincare, "sbScat", "PC", "Poincare\nPlot", "Poincare Plot", "F6"},
    {T::CZF, "sbCZF", "CZF", "CZF\nAnalysis", "CZF Analysis", "F7"},
    {T::Lomb, "sbLomb", "LO", "Lomb\nPeriodogram", "Lomb Periodogram", "F8"},
    {T::AR, "SbAR", "AR", "Autoregressive\nSpectrum", "Autoregressive Spectrum", "F9"},
    {T::FFT, "sbFFT", "FFT", "FFT\nSpectrum", "FFT Spectrum", "F10"},
    {T::Results, "sbHRVres", "RES", "RESULTS", "Grouped Results", ""},
}};

// The target must be at most Results: TimeFrequency and the later targets have no row here.
const TNavigationEntry& NavigationEntry(AnalysisTarget target) {
  return NavigationTable[static_cast<std::size_t>(target)];
}

std::optional<TGuardRefusal> SpectralGuard(AnalysisTarget target) {
  const char* name = nullptr;
  switch (target) {
    case T::CZF:
      name = "CZF";
      break;
    case T::Lomb:
      name = "Lomb";
      break;
    case T::AR:
      name = "AR";
      break;
    case T::FFT:
      name = "FFT";
      break;
    default:
      return std::nullopt;
  }
  // The span is computed in 64 bits before the comparison: first index 0 with last 64 passes,
  // while last 63 is refused.
  if (static_cast<int64_t>(ResampledLastIndex) - ResampledFirstIndex >= 64) return std::nullopt;
  return TGuardRefusal{platform::PromptKind::Warning,
                       std::string("Selected file is too short for ") + name + " Analysis!"};
}

std::optional<TGuardRefusal> SegmentGuard(int32_t segmentCount, bool longTexts) {
  // A count of 0 or 1 is refused as information, with the "too large" wording.
  if (segmentCount < 2)
    return TGuardRefusal{platform::PromptKind::Information,
                         longTexts ? "Time segment is too large for the selected record!\r\n\r\n"
                                     "Total number of Time Segments in the record must be more "
                                     "than one!"
                                   : "Time segment is too large for the selected record!"};
  // A count above MaxSegments is refused as a warning; counts from 2 to MaxSegments inclusive
  // pass.
  if (segmentCount > MaxSegments)
    return TGuardRefusal{
        platform::PromptKind::Warning,
        longTexts ? "Total number of Time Segments in the record must be less than " +
                        std::to_string(MaxSegments) + "!\r\nClick on the icon \"Set Time Segment\"!"
                  : std::string("Time segment is too short for the selected record!")};
  return std::nullopt;
}

}  // namespace belvaro
