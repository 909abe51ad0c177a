#pragma once
// Rules of the small spectral dialogs: the model-order / smoothing-index
// dialog and the XY axis-scale dialog. The forms only move values in and out.
#include <functional>
#include <optional>
#include <string>

namespace belvaro {

// ---- Checked dialogs -----------------------------------------------------------------
// Beep and an error box with the single button Retry.
void ShowRetryFault(const std::string& text);
// The loop of every dialog whose entry the caller checks: show the entry
// (`show` returns the edited entry, or nothing on Cancel), check it, report
// a fault and show the entry again as entered, until it passes (stored; true)
// or is cancelled (nothing stored; false). Closing the fault box any way also
// returns to the dialog, so a failed entry is never taken as it stands.
template <typename Entry>
bool RunCheckedDialog(const std::function<std::optional<Entry>(const Entry&)>& show, Entry entry,
                      const std::function<std::optional<std::string>(const Entry&)>& check,
                      const std::function<void(const Entry&)>& store) {
  for (;;) {
    auto edited = show(entry);
    if (!edited) return false;
    entry = *edited;
    if (auto fault = check(entry)) {
      ShowRetryFault(*fault);
      continue;
    }
    store(entry);
    return true;
  }
}

// ---- Model-order and smoothing-index dialog ----------------------------------------
inline constexpr int SmDlgMin = 1, SmDlgMax = 100;
enum class TSmDlgCaller { ModelOrder, SmoothIndex };
struct TSmDlgTexts {
  const char* Caption;
  const char* Label;
};
// "Model Order" / "Order" for the autoregressive window, "Smooth Index" /
// "Index" for the FFT and Lomb windows.
TSmDlgTexts SmDlgTexts(TSmDlgCaller caller);
// The entry as a whole number 1..100, or nothing ("Invalid entry!").
std::optional<int> SmDlgValue(const std::string& text);
inline constexpr const char* SmDlgInvalidText = "Invalid entry!";

// ---- XY axis-scale dialog ------------------------------------------------------
// Everything the caller sets before showing it and reads back after OK. The
// dialog checks nothing; the caller checks the order of each pair.
struct TXYScaleRow {
  std::string Title = "Ratio";  // Label5 / Label7
  std::string Unit;             // Label6 / Label11
  bool Automatic = false;
  double Min = 0, Max = 0;
  int Decimals = 0;
  double MaxValue = 500;  // largest value the edits take
};
struct TXYScaleEntry {
  std::string Caption = "XY Axis Scale";
  TXYScaleRow X;
  TXYScaleRow Y{"CCV", "[%]", false, 0, 0, 0, 100};
};

}  // namespace belvaro
