#pragma once
// What the open command needs without a window: the 21 input kinds of the
// open dialog, the recent-files list and the messages of the load pipeline.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace belvaro {

inline constexpr int InputKindCount = 21;

struct TInputKind {
  std::string Description;  // as the dialog shows it
  std::string Extension;    // without the dot, as the description writes it
  const char* Importer;     // name of the converter; nullptr for kind 1
};
// Kind 1..21 (the filter index); kinds 7 and 21 take the extensions of the
// Finometer and text importers.
TInputKind InputKindInfo(int kind);
// The caption of the kind's item in the input-kind menu: fixed texts, which
// for a few kinds differ from the filter row.
std::string InputKindMenuCaption(int kind);
// The input-kind menu items that only choose the kind; the others also open
// the open dialog.
bool InputKindMenuOpensFile(int kind);
// The open dialog's filter, entries joined by "|". Each pattern is given in
// both cases, so files match whatever case their extension has.
std::string OpenDialogFilter();

// The ten most recent files, newest first, kept in the registry sub-key
// "HistoryList" (values "1" .. "10").
class TRecentFiles {
 public:
  static constexpr int Capacity = 10;
  explicit TRecentFiles(platform::TRegistry* registry) : registry_(registry) {}
  std::vector<std::string> Items() const;
  // Puts fileName first; an earlier entry of the same name is removed.
  void Add(const std::string& fileName);
  void Remove(const std::string& fileName);

 private:
  void Store(const std::vector<std::string>& items);
  platform::TRegistry* registry_;
};

// Refusal of a kind whose importer is not part of this build.
std::string NoImporterText(int kind);

// RR intervals of 0 ms or less inside a series (the detector writes them
// where a run of beats starts after a gap, and files can hold them). The
// statistics and spectra count them as beats, which makes their results
// meaningless, so the program says so wherever it shows them.
struct TNonPositiveIntervals {
  int64_t Count = 0;
  int64_t FirstBeat = -1;  // index of the first one; -1 when there is none
  double FirstTime = 0;    // its beat time, s
};
// Over the beats of `rrIntervals` (ms) with their `beatTimes` (s).
TNonPositiveIntervals FindNonPositiveIntervals(std::span<const float> rrIntervals,
                                               std::span<const float> beatTimes);
// Over the current recording (beats 0 to LastBeatIndex).
TNonPositiveIntervals CurrentNonPositiveIntervals();
// The warning when the series is opened: how many, where the first is, and
// that they count until corrected. Empty when there are none.
std::string NonPositiveIntervalsMessage(const TNonPositiveIntervals& found);
// The one line every analysis window and report carries. Empty when there
// are none.
std::string NonPositiveIntervalsLine(const TNonPositiveIntervals& found);

}  // namespace belvaro
