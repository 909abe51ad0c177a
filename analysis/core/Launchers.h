#pragma once
// Preconditions of the analysis launchers, the time-frequency display kind and
// the Lomb result cache. The main window asks these before it opens a window
// and shows the refusal they return.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "analysis/core/Startup.h"
#include "platform/Prompt.h"

namespace belvaro {

// Every view the main window opens: the tachogram, then the analysis windows
// in the order of the navigation group (Results is its hidden last button),
// then the long-term windows and the data editor.
enum class AnalysisTarget {
  Tachogram,
  Statistics,
  SegmentedStatistics,
  Trend,
  Histogram,
  Poincare,
  CZF,
  Lomb,
  AR,
  FFT,
  Results,
  TimeFrequency,
  TimeFrequencyResults,
  DataEditor,
  Count
};

struct TLaunchCheck {
  bool Ok = true;
  platform::PromptKind Kind = platform::PromptKind::Information;
  std::string Message;
};

// The spectral windows need ResampledLastIndex - ResampledFirstIndex >= 64.
bool NeedsSpectralRule(AnalysisTarget target);
// Segmented statistics and the time-frequency windows need enough segments.
bool NeedsSegmentRule(AnalysisTarget target);
TLaunchCheck CheckSpectralRule(AnalysisTarget target);
// The 32-second test (always for the time-frequency windows, in the
// long-term edition for the segmented statistics), then 2..MaxSegments segments.
TLaunchCheck CheckSegmentRule(AnalysisTarget target);
// The precondition of any launcher: the rule it needs, or none.
TLaunchCheck CheckLaunch(AnalysisTarget target);

// Display kind of the time-frequency window from its ten graph buttons
// (down[0] = Waterfall .. down[9] = 3-D Poincaré): unless TFGraphKindPreset
// is set, the last button down wins; the preset flag is cleared in every case.
void ChooseSequentialDisplayKind(const std::array<bool, 10>& down);

// Version of the recording in memory: raised by every load and every edit
// written into the recording, so a cached result of older data is not reused.
extern uint64_t RecordingVersion;
void NoteRecordingChanged();

// Deletes the Lomb program's exchange files, LombInputName and LombOutputName
// (work files of this copy, Startup.h): the next Lomb launch runs the
// program again.
void DeleteLombFiles();

// The Lomb cache rule: fixes the stretch (SelectStretch) and sets
// LombRecompute unless the cached run covers the same beats, the same data
// version and the same options, was not discarded, and its output file can
// still be read. outputFile is the Lomb program's output among this copy's
// work files.
bool DecideLombRecompute(const std::string& outputFile);
// What the Lomb window stores after a run of the outside program.
void StoreLombCache();
// An output that gave no periodogram (the run failed, or the file cannot be
// read as one) is deleted and the cached run forgotten: it is never taken
// as a result, and the next Lomb launch runs the program again.
void DiscardLombOutput();

// Set while the Lomb program runs: ends the run as its Cancel does and
// returns once the program has ended. Whoever leaves the program (Exit, the
// main window closed) calls it first, so that no run outlives its files.
extern std::function<void()> StopLombRun;

}  // namespace belvaro
