#pragma once
// The navigation group every analysis window carries: its targets, the names
// and captions of their buttons and menu items, and the guards that refuse a
// move with a message. Windows build their controls from this table.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "analysis/core/Launchers.h"
#include "platform/Prompt.h"

namespace belvaro {

// The navigation group holds the targets from the tachogram to Results.
inline constexpr int AnalysisTargetCount = static_cast<int>(AnalysisTarget::Results) + 1;

struct TNavigationEntry {
  AnalysisTarget Target;
  const char* Button;       // object name of the button and its command
  const char* Caption;      // short button caption
  const char* Hint;         // hint, with the second line after '\n' where there is one
  const char* MenuCaption;  // "Analyse" menu item
  const char* Shortcut;     // of the menu item
};
// In the order of the group, left to right.
extern const std::array<TNavigationEntry, AnalysisTargetCount> NavigationTable;
const TNavigationEntry& NavigationEntry(AnalysisTarget target);

struct TGuardRefusal {
  platform::PromptKind Kind;
  std::string Text;
};

// Spectral targets (CZF, Lomb, AR, FFT) need ResampledLastIndex -
// ResampledFirstIndex >= 64; other targets pass.
std::optional<TGuardRefusal> SpectralGuard(AnalysisTarget target);
// The segmented statistics need 2 .. MaxSegments segments. `longTexts` gives
// the summary-statistics window's longer messages.
std::optional<TGuardRefusal> SegmentGuard(int32_t segmentCount, bool longTexts = false);

}  // namespace belvaro
