#pragma once
// The data editor without its window: the series it shows, the automatic
// identification and correction of abnormal beats, the manual and automatic
// Accept, Undo Last and Undo All as commands that can be undone, and the
// write-back into the recording. Values are in the unit of the view mode:
// RR intervals in ms (ViewMode 1) or heart rate in bpm (ViewMode 2); X values
// are on the time axis (TimeAxisValue).
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Prompt.h"

namespace platform {
class TBiggerIniFile;
}

namespace belvaro {

struct TEditorSeries {
  std::vector<double> X, Y;
  size_t Size() const { return Y.size(); }
  void Clear() { X.clear(), Y.clear(); }
  friend bool operator==(const TEditorSeries&, const TEditorSeries&) = default;
};

// ---- Entries of the automatic panel ----------------------------------------
inline constexpr int32_t MinPrecedingBeats = 2, MaxPrecedingBeats = 1000;
inline constexpr int32_t MinEditPercent = 1, MaxEditPercent = 100;
inline constexpr double MinEditSDFactor = 0.1, MaxEditSDFactor = 5.0;
// Dragged values never go below this (ms or bpm): a beat keeps a positive
// interval.
inline constexpr double MinEditorValue = 1.0;

struct TEditorEntries {
  int32_t PrecedingBeats = 0;
  int32_t Percent = 0;
  double SDFactor = 0;
};

enum class TEditorEntry { PrecedingBeats, Percent, SDFactor };

struct TEntryCheck {
  bool Ok = true;
  TEditorEntries Values;
  TEditorEntry Entry = TEditorEntry::PrecedingBeats;  // the first invalid one
  std::string Text;                                   // its message
};

// Validates the entry texts in the order N, percent, SD factor and stops at
// the first invalid one. N must also not exceed the number of beats.
TEntryCheck CheckEditorEntries(const std::string& precedingBeats, const std::string& percent,
                               const std::string& sdFactor, int32_t beatCount);

// Stores the panel into the settings variables (and the settings object when
// given): the valid entries, the identification rule (0 "% mean", 1 "x SD",
// -1 neither checked: unchanged) and the correction (0 deleting, 1
// interpolating).
void StoreEditorSettings(const TEntryCheck& entries, int identification, int correction,
                         platform::TBiggerIniFile* settings);

// ---- Automatic identification and correction ----------------------------------
struct TCorrectionRule {
  int32_t PrecedingBeats = 10;  // N
  int32_t Percent = 20;         // p
  double SDFactor = 1.5;        // f
  int Identification = 0;       // 0 percent of the mean, 1 multiple of the SD
  int Correction = 1;           // 0 deleting, 1 interpolating
};

struct TCorrectionResult {
  TEditorSeries Corrected;  // the beats kept, X from the accumulated intervals
  int32_t CorrectedCount = 0;
};

// Runs the rule over `y` (every beat of the recording, in the unit of
// `viewMode`). N must lie within 2 .. y.size(). The first beat, which has no
// predecessor, takes the initial window mean as its predecessor.
TCorrectionResult CorrectBeats(const std::vector<double>& y, const TCorrectionRule& rule,
                               int viewMode);
// " 3 (0%) ": the count and its whole percentage of `total`.
std::string CorrectedCountText(int32_t count, int32_t total);

// The X values of the Accept: X0 kept, then each X the previous plus the
// beat's interval on the time axis.
std::vector<double> AcceptedTimes(double x0, const std::vector<double>& y, int viewMode);

// ---- The editor's state and commands --------------------------------------------
struct TDataEditorState {
  TEditorSeries Modified;   // Series1 / Series3: the drag target
  TEditorSeries Reference;  // Series4 / Series5: "Original Data"
  TEditorSeries Accepted;   // Series2: the last accepted state
  TEditorSeries Corrected;  // Series7 / Series9: the last Apply
  int32_t CorrectedCount = 0;
  bool NothingAccepted = true;
  bool UndoAvailable = false;
  bool UndoLastEnabled = false;
  bool ApplyPending = true;        // "Apply" enabled
  bool AutoAcceptEnabled = false;  // automatic "Accept" enabled
  bool DataEdited = false;         // the program's DataEdited while the editor is open
  friend bool operator==(const TDataEditorState&, const TDataEditorState&) = default;
};

class TDataEditorModel {
 public:
  // Opening: the series from the recording (RRIntervals, BeatTimes,
  // LastBeatIndex) in `viewMode`. The program's DataEdited is kept: an
  // earlier use of the editor stays recorded until the file is saved or
  // loaded again.
  explicit TDataEditorModel(int viewMode);

  int ViewMode() const { return viewMode_; }
  const TDataEditorState& State() const { return state_; }
  TDataEditorState& MutableState() { return state_; }
  bool EditedAtOpening() const { return editedAtOpening_; }
  // Filling the series from the recording (opening and "Undo All").
  void FillFromRecording();
  // The value of the drag target at `index`, kept at MinEditorValue or above.
  void SetModifiedValue(size_t index, double value);

 private:
  int viewMode_;
  bool editedAtOpening_;
  TDataEditorState state_;
};

// A change of the editor's state that can be undone.
class TEditorCommand {
 public:
  virtual ~TEditorCommand() = default;
  virtual void Redo(TDataEditorModel& model) = 0;
  virtual void Undo(TDataEditorModel& model) = 0;
};

// A dragged point: its new value (the X value never changes).
std::unique_ptr<TEditorCommand> DragCommand(size_t index, double value);
// Manual Accept: the modified series becomes the accepted state.
std::unique_ptr<TEditorCommand> ManualAcceptCommand();
// Undo Last: the display series back to the accepted state.
std::unique_ptr<TEditorCommand> UndoLastCommand();
// Undo All: the series from the recording; nothing accepted.
std::unique_ptr<TEditorCommand> UndoAllCommand();
// Apply: the rule over the modified series into the corrected series.
std::unique_ptr<TEditorCommand> ApplyCommand(const TCorrectionRule& rule);
// Automatic Accept: the corrected series becomes the accepted state.
std::unique_ptr<TEditorCommand> AutoAcceptCommand();

// Runs commands and keeps the most recent ones for undoing.
class TEditorHistory {
 public:
  explicit TEditorHistory(size_t depth = 32) : depth_(depth) {}
  void Push(std::unique_ptr<TEditorCommand> command, TDataEditorModel& model);
  // Undoes the most recent command; false when there is none.
  bool Undo(TDataEditorModel& model);
  size_t Count() const { return done_.size(); }

 private:
  size_t depth_;
  std::deque<std::unique_ptr<TEditorCommand>> done_;
};

// "Use changes": when something was accepted, accepts the current mode's
// latest result, then writes the accepted series into the recording (beat
// count from the series, RR from the values, beat times rebuilt from the
// intervals with the first at 0), clears the analysis flags and raises the
// recording's version. Returns whether anything was written.
bool UseEditorChanges(TDataEditorModel& model, bool automaticMode);

}  // namespace belvaro
