/*
 * Decides whether an analysis window may open. Spectral targets need a long enough resampled span,
 * and segment targets need enough duration and a segment count between 2 and MaxSegments. Targets
 * in neither group always pass. The file also counts recording changes in RecordingVersion and
 * caches a Lomb run. Call DecideLombRecompute before a run and StoreLombCache after it;
 * DiscardLombOutput drops the cache.
 */
#include "analysis/core/Launchers.h"

#include "analysis/core/Startup.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"

namespace belvaro {

uint64_t RecordingVersion = 0;
std::function<void()> StopLombRun;

namespace {
const char* const kRecordDuration = "\r\n\r\nRecord Duration must be more than 32 seconds!";
const char* const kSetSegmentHint = "\r\nClick on the icon \"Set Time Segment\"!";

uint64_t LombCacheVersion = 0;
bool LombCacheHeld = false;  // a run is cached and its output not discarded
}  // namespace

bool NeedsSpectralRule(AnalysisTarget t) {
  return t == AnalysisTarget::CZF || t == AnalysisTarget::AR || t == AnalysisTarget::FFT ||
         t == AnalysisTarget::Lomb;
}

bool NeedsSegmentRule(AnalysisTarget t) {
  return t == AnalysisTarget::SegmentedStatistics || t == AnalysisTarget::TimeFrequency ||
         t == AnalysisTarget::TimeFrequencyResults;
}

TLaunchCheck CheckSpectralRule(AnalysisTarget t) {
  // A span of 64 or more resampled points passes; indices 0 .. 63 give 63 and fail.
  if (ResampledLastIndex - ResampledFirstIndex >= 64) return {};
  const char* what = t == AnalysisTarget::CZF    ? "CZF Analysis"
                     : t == AnalysisTarget::AR   ? "Spectrum Analysis"
                     : t == AnalysisTarget::Lomb ? "Lomb Analysis"
                                                 : "FFT Analysis";
  return {false, platform::PromptKind::Warning,
          std::string("Selected file is too short for ") + what + "!" + kRecordDuration};
}

TLaunchCheck CheckSegmentRule(AnalysisTarget t) {
  // Segmented statistics skips the duration test outside the long-term edition. A NaN duration
  // fails, since the test is negated.
  const bool durationTest = t != AnalysisTarget::SegmentedStatistics || LongTermEdition;
  if (durationTest && !(WindowEnd - WindowStart >= 32.0)) {
    std::string text = std::string("Selected record is too short for the Long-Term HRV Analysis!") +
                       kRecordDuration;
    if (t == AnalysisTarget::TimeFrequency)
      text += "\r\n\r\nClick on the icon \"Set Time Segment\"!";
    return {false, platform::PromptKind::Information, text};
  }
  if (SegmentCount < 2)
    return {false, platform::PromptKind::Information,
            std::string("Time segment is too large for the selected record!\r\n\r\nTotal number "
                        "of Time Segments in the record must be more than one!") +
                kSetSegmentHint};
  if (SegmentCount > MaxSegments)
    return {false, platform::PromptKind::Warning,
            "Total number of Time Segments in the record must be less than " +
                std::to_string(MaxSegments) + "!" + kSetSegmentHint};
  return {};
}

TLaunchCheck CheckLaunch(AnalysisTarget t) {
  if (NeedsSpectralRule(t)) return CheckSpectralRule(t);
  if (NeedsSegmentRule(t)) return CheckSegmentRule(t);
  return {};
}

// With several buttons down the highest one wins. A preset skips the choice once, and the flag is
// cleared either way.
void ChooseSequentialDisplayKind(const std::array<bool, 10>& down) {
  if (!TFGraphKindPreset)
    for (int k = 0; k < 10; ++k)
      if (down[static_cast<size_t>(k)]) SequentialDisplayKind = k + 1;
  TFGraphKindPreset = false;
}

void NoteRecordingChanged() { ++RecordingVersion; }

void DeleteLombFiles() {
  ZbrisiTemp(LombOutputName);
  ZbrisiTemp(LombInputName);
}

bool DecideLombRecompute(const std::string& outputFile) {
  SelectStretch();
  LombWaitShown = false;
  LombRecompute = true;
  // A run is reused only when one is held and its stretch, recording version, power and smoothing
  // all match and its output file still opens. SelectStretch runs first so the stretch indices are
  // current.
  if (LombCacheHeld && StretchFirstIndex == LombCacheFirstBeat &&
      StretchLastIndex == LombCacheLastBeat && RecordingVersion == LombCacheVersion &&
      FileCanBeOpened(outputFile) && LombPower == LombCachePower && LombSmooth == LombCacheSmooth)
    LombRecompute = false;
  return LombRecompute;
}

void StoreLombCache() {
  LombCacheFirstBeat = StretchFirstIndex;
  LombCacheLastBeat = StretchLastIndex;
  LombCachePower = LombPower;
  LombCacheSmooth = LombSmooth;
  LombCacheVersion = RecordingVersion;
  LombCacheHeld = true;
}

void DiscardLombOutput() {
  ZbrisiTemp(LombOutputName);
  LombCacheHeld = false;
}

}  // namespace belvaro
