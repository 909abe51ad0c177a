/*
 * Keeps the data editor's series and flags in a TDataEditorState, changes them through commands
 * that can be undone, and writes an accepted series back into the recording. TDataEditorModel
 * loads RRIntervals and BeatTimes into the modified and reference series, in bpm for view mode 2.
 * TStateCommand subclasses copy the whole state before Run and restore it on Undo, while TDrag
 * saves only the value and flag it changes. TEditorHistory runs commands and keeps a bounded
 * number of them, and UseEditorChanges accepts once more and overwrites the recording.
 */
#include "analysis/core/DataEditor.h"

#include <algorithm>
#include <cmath>

#include "analysis/core/Launchers.h"
#include "analysis/core/TimeDiagram.h"
#include "analysis/core/Variable.h"
#include "platform/IniFile.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

// Builds the range message, e.g. "N", "2" and "1000" give "Invalid entry!\r\nN must be between 2
// and 1000."
std::string BetweenText(const char* what, const std::string& low, const std::string& high) {
  return std::string("Invalid entry!\r\n") + what + " must be between " + low + " and " + high +
         ".";
}

constexpr const char* kPrecedingWhat = "Number of the normal preceeding RRI's";

// Seconds of one beat from its value: the interval itself in the RR view,
// 60 / heart rate in the heart-rate view.
double BeatSeconds(double y, int viewMode) { return viewMode == 2 ? 60.0 / y : y / 1000.0; }

// The value of the view mode as an RR interval in ms.
double AsRR(double y, int viewMode) { return viewMode == 2 ? 60000.0 / y : y; }

// Sample mean and SD, divided by n - 1, so w needs at least two values. Example: {800, 1000} gives
// m = 900 and s = sqrt(20000 / 1) ≈ 141.4.
void MeanAndSD(const std::vector<double>& w, double& m, double& s) {
  const double n = static_cast<double>(w.size());
  double sum = 0;
  for (double v : w) sum += v;
  m = sum / n;
  double sq = 0;
  for (double v : w) sq += (v - m) * (v - m);
  s = std::sqrt(sq / (n - 1));
}

// An undone edit therefore also takes back the program-wide mark.
void SyncDataEdited(const TDataEditorModel& model) { DataEdited = model.State().DataEdited; }

// The display series take the accepted state.
void ShowAccepted(TDataEditorState& s) {
  s.Modified = s.Accepted;
  s.Reference = s.Accepted;
}

// Y is copied as it is, and X is rebuilt by AcceptedTimes from the source's first X, so the times
// follow the kept intervals without gaps.
void Accept(TDataEditorState& s, const TEditorSeries& source, int viewMode) {
  s.Accepted.Y = source.Y;
  s.Accepted.X = source.Y.empty() ? std::vector<double>{}
                                  : AcceptedTimes(source.X.front(), source.Y, viewMode);
  s.NothingAccepted = false;
  s.UndoAvailable = true;
  s.DataEdited = true;
  ShowAccepted(s);
}

// A command that remembers the whole state before it ran.
class TStateCommand : public TEditorCommand {
 public:
  // The snapshot is retaken at every Redo, so Undo returns to exactly the state this run started
  // from, flags included.
  void Redo(TDataEditorModel& model) final {
    before_ = model.State();
    Run(model);
    SyncDataEdited(model);
  }
  void Undo(TDataEditorModel& model) final {
    model.MutableState() = before_;
    SyncDataEdited(model);
  }

 protected:
  virtual void Run(TDataEditorModel& model) = 0;

 private:
  TDataEditorState before_;
};

// Saves only the dragged point's old value and UndoLastEnabled. An index beyond the modified
// series makes both Redo and Undo do nothing.
class TDrag : public TEditorCommand {
 public:
  TDrag(size_t index, double value) : index_(index), value_(value) {}
  void Redo(TDataEditorModel& model) override {
    auto& s = model.MutableState();
    if (index_ >= s.Modified.Size()) return;
    old_ = s.Modified.Y[index_];
    oldUndoLast_ = s.UndoLastEnabled;
    // SetModifiedValue clamps: a drag to -5, or to a non-finite value, stores MinEditorValue
    // (1.0).
    model.SetModifiedValue(index_, value_);
    s.UndoLastEnabled = s.UndoAvailable;
  }
  void Undo(TDataEditorModel& model) override {
    auto& s = model.MutableState();
    if (index_ >= s.Modified.Size()) return;
    s.Modified.Y[index_] = old_;
    s.UndoLastEnabled = oldUndoLast_;
  }

 private:
  size_t index_;
  double value_;
  double old_ = 0;
  bool oldUndoLast_ = false;
};

class TManualAccept : public TStateCommand {
  void Run(TDataEditorModel& model) override {
    auto& s = model.MutableState();
    const TEditorSeries source = s.Modified;
    Accept(s, source, model.ViewMode());
    s.UndoLastEnabled = true;
  }
};

class TUndoLast : public TStateCommand {
  void Run(TDataEditorModel& model) override {
    auto& s = model.MutableState();
    if (s.UndoAvailable) ShowAccepted(s);
    s.UndoLastEnabled = false;
  }
};

class TUndoAll : public TStateCommand {
  void Run(TDataEditorModel& model) override {
    // FillFromRecording resets the series, the count, the undo flags and DataEdited, but not the
    // flags below, so Undo All sets them itself. Automatic Accept stays off until the next Apply.
    model.FillFromRecording();
    auto& s = model.MutableState();
    s.NothingAccepted = true;
    s.ApplyPending = true;
    s.AutoAcceptEnabled = false;
  }
};

class TApply : public TStateCommand {
 public:
  explicit TApply(const TCorrectionRule& rule) : rule_(rule) {}

 private:
  void Run(TDataEditorModel& model) override {
    auto& s = model.MutableState();
    // The rule runs over the Y values of the modified series, so dragged values are judged as
    // dragged.
    TCorrectionResult r = CorrectBeats(s.Modified.Y, rule_, model.ViewMode());
    s.Corrected = std::move(r.Corrected);
    s.CorrectedCount = r.CorrectedCount;
    s.ApplyPending = false;
    s.AutoAcceptEnabled = true;
  }
  TCorrectionRule rule_;
};

class TAutoAccept : public TStateCommand {
  void Run(TDataEditorModel& model) override {
    auto& s = model.MutableState();
    // Without a corrected series the state stays as it was, though the snapshot was still taken.
    if (s.Corrected.Size() == 0) return;
    const TEditorSeries source = s.Corrected;
    Accept(s, source, model.ViewMode());
    s.ApplyPending = true;
  }
};

}  // namespace

// ---- Entries --------------------------------------------------------------------

TEntryCheck CheckEditorEntries(const std::string& precedingBeats, const std::string& percent,
                               const std::string& sdFactor, int32_t beatCount) {
  TEntryCheck c;
  int32_t n = 0;
  // Checked in the order N, percent, SD factor. Each value enters Values only after it passes, so
  // entries after the first failure stay 0 there.
  if (!TryStrToInt(precedingBeats, n) || n < MinPrecedingBeats || n > MaxPrecedingBeats) {
    c.Ok = false;
    c.Entry = TEditorEntry::PrecedingBeats;
    c.Text = BetweenText(kPrecedingWhat, std::to_string(MinPrecedingBeats),
                         std::to_string(MaxPrecedingBeats));
    return c;
  }
  if (n > beatCount) {
    c.Ok = false;
    c.Entry = TEditorEntry::PrecedingBeats;
    c.Text = std::string("Invalid entry!\r\n") + kPrecedingWhat +
             " must not exceed the number of beats (" + std::to_string(beatCount) + ").";
    return c;
  }
  c.Values.PrecedingBeats = n;
  int32_t p = 0;
  if (!TryStrToInt(percent, p) || p < MinEditPercent || p > MaxEditPercent) {
    c.Ok = false;
    c.Entry = TEditorEntry::Percent;
    c.Text = BetweenText("% of the mean of the preceeding RRI's", std::to_string(MinEditPercent),
                         std::to_string(MaxEditPercent));
    return c;
  }
  c.Values.Percent = p;
  std::string sdText = sdFactor;
  // A comma is accepted as decimal separator: "1,5" parses as 1.5.
  std::replace(sdText.begin(), sdText.end(), ',', '.');
  double f = 0;
  if (!TryStrToFloat(sdText, f) || f < MinEditSDFactor || f > MaxEditSDFactor) {
    c.Ok = false;
    c.Entry = TEditorEntry::SDFactor;
    c.Text = BetweenText("SD of the normal preceeding RRI's", FloatToStrDot(MinEditSDFactor),
                         FloatToStrDot(MaxEditSDFactor));
    return c;
  }
  c.Values.SDFactor = f;
  return c;
}

void StoreEditorSettings(const TEntryCheck& entries, int identification, int correction,
                         platform::TBiggerIniFile* settings) {
  // An entry is stored once it has passed its check; an invalid one keeps the
  // setting it had.
  const bool nOk = entries.Ok || entries.Entry != TEditorEntry::PrecedingBeats;
  const bool pOk = entries.Ok || entries.Entry == TEditorEntry::SDFactor;
  // N counts as valid when everything passed or a later entry failed; percent counts as valid only
  // when the SD factor failed. Example: a bad percent stores N but keeps the old percent and SD
  // factor.
  if (nOk) EditPrecedingBeats = static_cast<uint16_t>(entries.Values.PrecedingBeats);
  if (pOk) EditPercent = static_cast<uint8_t>(entries.Values.Percent);
  if (entries.Ok) EditSDFactor = entries.Values.SDFactor;
  // Any other value, such as -1 when neither box is checked, leaves the variable unchanged.
  if (identification == 0 || identification == 1)
    EditIdentification = static_cast<uint8_t>(identification);
  if (correction == 0 || correction == 1) EditCorrection = static_cast<uint8_t>(correction);
  if (!settings) return;
  // Values are written from the variables, so a rejected entry is written back with its old value.
  settings->WriteInteger("Edit", "ID", EditIdentification);
  settings->WriteInteger("Edit", "corr", EditCorrection);
  settings->WriteInteger("Edit", "nr rri", EditPrecedingBeats);
  settings->WriteInteger("Edit", "proc", EditPercent);
  settings->WriteString("Edit", "sd", FloatToStrDot(EditSDFactor));
}

// ---- Correction -------------------------------------------------------------------

TCorrectionResult CorrectBeats(const std::vector<double>& y, const TCorrectionRule& rule,
                               int viewMode) {
  TCorrectionResult r;
  const size_t beats = y.size();
  // N is at least 2 even when the rule asks for less, so MeanAndSD always has two values.
  const size_t n = static_cast<size_t>(std::max(rule.PrecedingBeats, MinPrecedingBeats));
  if (beats < n) return r;
  // The first N beats are judged against the mean and SD of this starting window, since the writes
  // at k <= N put the same original values back.
  std::vector<double> w(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
  double m = 0, s = 0;
  MeanAndSD(w, m, s);
  size_t k = 0;
  double cum = 0;
  double prev = m;  // the first beat has no predecessor: the window mean stands in
  const double p = rule.Percent, f = rule.SDFactor;
  r.Corrected.X.reserve(beats);
  r.Corrected.Y.reserve(beats);
  for (size_t j = 0; j < beats; ++j) {
    double x = y[j];
    double next = j + 1 < beats ? y[j + 1] : y[j];
    ++k;
    if (k <= n) {
      w[k - 1] = x;
    } else {
      // From then on the oldest value leaves the window, the previous beat's value as it came out
      // of correction is appended, and mean and SD are recomputed.
      k = n;
      std::copy(w.begin() + 1, w.end(), w.begin());
      w[n - 1] = prev;
      MeanAndSD(w, m, s);
    }
    const int32_t before = r.CorrectedCount;
    if (rule.Identification == 0) {
      // Percent rule: p = 20 and m = 1000 give the band 800 .. 1200. A beat of 1500 with prev 1000
      // and next 950 becomes (1000 + 950) / 2 = 975. A next beat outside the band is replaced by m
      // first.
      const double upper = (100 + p) * m / 100, lower = (100 - p) * m / 100;
      if (x > upper || x < lower) {
        if (next > upper || next < lower) next = m;
        x = (prev + next) / 2;
        ++r.CorrectedCount;
      }
    } else {
      // SD rule: f = 1.5, m = 1000 and s = 50 give 925 .. 1075. Here the next beat is used as it
      // is, even when it lies outside the band.
      const double upper = f * s + m, lower = m - f * s;
      if (x > upper || x < lower) {
        x = (prev + next) / 2;
        ++r.CorrectedCount;
      }
    }
    prev = x;
    // Deleting mode leaves out each beat counted just now, yet prev already holds its interpolated
    // value. X is the running sum of kept intervals in seconds: RR 800 and 1000 give 0.8 and 1.8.
    if (rule.Correction == 1 || r.CorrectedCount == before) {
      cum += AsRR(x, viewMode);
      r.Corrected.X.push_back(TimeAxisValue(cum / 1000));
      r.Corrected.Y.push_back(x);
    }
  }
  return r;
}

std::string CorrectedCountText(int32_t count, int32_t total) {
  // The percentage is rounded down: 5 of 12 gives " 5 (41%) ", and a total of 0 or below gives 0%.
  const int64_t percent = total > 0 ? int64_t(count) * 100 / total : 0;
  std::string text = " ";
  text += std::to_string(count) + " (" + std::to_string(percent) + "%) ";
  return text;
}

std::vector<double> AcceptedTimes(double x0, const std::vector<double>& y, int viewMode) {
  std::vector<double> x(y.size());
  if (y.empty()) return x;
  const double scale = TimeAxisHMS ? 1.0 / 86400 : 1.0;
  x[0] = x0;
  // Each X adds its own beat's duration to the previous X: RR {800, 1000, 900} from x0 = 0 give
  // {0, 1.0, 1.9}.
  for (size_t c = 1; c < y.size(); ++c) x[c] = x[c - 1] + BeatSeconds(y[c], viewMode) * scale;
  return x;
}

// ---- Model -----------------------------------------------------------------------

TDataEditorModel::TDataEditorModel(int viewMode)
    : viewMode_(viewMode == 2 ? 2 : 1), editedAtOpening_(DataEdited) {
  FillFromRecording();
}

void TDataEditorModel::FillFromRecording() {
  auto& s = state_;
  s.Modified.Clear();
  s.Reference.Clear();
  s.Accepted.Clear();
  s.Corrected.Clear();
  s.CorrectedCount = 0;
  s.UndoAvailable = false;
  s.UndoLastEnabled = false;
  s.DataEdited = editedAtOpening_;
  const size_t beats = LastBeatIndex >= 0 ? static_cast<size_t>(LastBeatIndex) + 1 : 0;
  s.Modified.X.reserve(beats);
  s.Modified.Y.reserve(beats);
  for (size_t i = 0; i < beats; ++i) {
    const double rr = RRIntervals[i];
    s.Modified.X.push_back(TimeAxisValue(BeatTimes[i]));
    // In view mode 2, 750 ms becomes 80 bpm. A non-positive interval is copied unchanged instead
    // of being divided by.
    s.Modified.Y.push_back(viewMode_ == 2 && rr > 0 ? 60000.0 / rr : rr);
  }
  s.Reference = s.Modified;
}

void TDataEditorModel::SetModifiedValue(size_t index, double value) {
  if (index >= state_.Modified.Size()) return;
  state_.Modified.Y[index] =
      std::isfinite(value) ? std::max(value, MinEditorValue) : MinEditorValue;
}

std::unique_ptr<TEditorCommand> DragCommand(size_t index, double value) {
  return std::make_unique<TDrag>(index, value);
}
std::unique_ptr<TEditorCommand> ManualAcceptCommand() { return std::make_unique<TManualAccept>(); }
std::unique_ptr<TEditorCommand> UndoLastCommand() { return std::make_unique<TUndoLast>(); }
std::unique_ptr<TEditorCommand> UndoAllCommand() { return std::make_unique<TUndoAll>(); }
std::unique_ptr<TEditorCommand> ApplyCommand(const TCorrectionRule& rule) {
  return std::make_unique<TApply>(rule);
}
std::unique_ptr<TEditorCommand> AutoAcceptCommand() { return std::make_unique<TAutoAccept>(); }

// Runs the command before keeping it. Past depth_ the oldest commands are dropped and can no
// longer be undone; a depth of 0 keeps none.
void TEditorHistory::Push(std::unique_ptr<TEditorCommand> command, TDataEditorModel& model) {
  command->Redo(model);
  done_.push_back(std::move(command));
  while (done_.size() > depth_) done_.pop_front();
}

bool TEditorHistory::Undo(TDataEditorModel& model) {
  if (done_.empty()) return false;
  done_.back()->Undo(model);
  done_.pop_back();
  return true;
}

bool UseEditorChanges(TDataEditorModel& model, bool automaticMode) {
  if (model.State().NothingAccepted) return false;
  auto accept = automaticMode ? AutoAcceptCommand() : ManualAcceptCommand();
  // This Accept runs outside any history, so it cannot be undone. In automatic mode with an empty
  // corrected series it changes nothing, and the last accepted series is written.
  accept->Redo(model);
  const TEditorSeries& series = model.State().Accepted;
  const size_t count = std::min(series.Size(), static_cast<size_t>(MaxBeats) + 1);
  if (count == 0) return false;
  for (size_t i = 0; i < count; ++i) {
    RRIntervals[i] = static_cast<float>(AsRR(series.Y[i], model.ViewMode()));
    // Times are rebuilt in seconds from the written intervals with the first at 0: RR 800 and 1000
    // give 0 and 1.0.
    BeatTimes[i] =
        i == 0 ? 0.0f
               : static_cast<float>(double(BeatTimes[i - 1]) + double(RRIntervals[i]) / 1000.0);
  }
  std::fill(RRIntervals.begin() + static_cast<std::ptrdiff_t>(count), RRIntervals.end(), 0.0f);
  std::fill(BeatTimes.begin() + static_cast<std::ptrdiff_t>(count), BeatTimes.end(), 0.0f);
  LastBeatIndex = static_cast<int32_t>(count) - 1;
  // Flags 1 to 9 are cleared and index 0 is left as it is. Raising RecordingVersion makes a cached
  // Lomb run stop matching.
  for (size_t k = 1; k <= 9; ++k) AnalysisDone[k] = false;
  NoteRecordingChanged();
  DataEdited = true;
  return true;
}

}  // namespace belvaro
