/*
 * Holds the shared rules of the small spectral dialogs: the Retry error box used by
 * RunCheckedDialog, the texts chosen for each caller, and the check of a 1..100 whole-number
 * entry.
 */
#include "analysis/spectral/SpectralDialogs.h"

#include "platform/Prompt.h"
#include "shared/Numbers.h"

namespace belvaro {

void ShowRetryFault(const std::string& text) {
  auto& prompt = platform::CurrentPrompt();
  prompt.Beep();
  prompt.Message(platform::PromptKind::Error, text, platform::PromptButtons::Retry);
}

TSmDlgTexts SmDlgTexts(TSmDlgCaller caller) {
  // Every caller other than ModelOrder gets the smoothing-index texts.
  return caller == TSmDlgCaller::ModelOrder ? TSmDlgTexts{"Model Order", "Order"}
                                            : TSmDlgTexts{"Smooth Index", "Index"};
}

std::optional<int> SmDlgValue(const std::string& text) {
  int32_t v = 0;
  // Text that is not a whole number, or that falls outside SmDlgMin..SmDlgMax, gives nothing, e.g.
  // "0", "101" and "abc".
  if (!TryStrToInt(text, v) || v < SmDlgMin || v > SmDlgMax) return std::nullopt;
  return v;
}

}  // namespace belvaro
