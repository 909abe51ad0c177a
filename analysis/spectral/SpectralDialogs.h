#pragma once
// Rules of the small spectral dialogs: the model-order / smoothing-index
// dialog and the XY axis-scale dialog. The forms only move values in and out.
#include <optional>
#include <string>

namespace belvaro {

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
// A row's edits are editable exactly when its Automatic box is clear.
inline bool XYScaleRowEditable(const TXYScaleRow& row) { return !row.Automatic; }

}  // namespace belvaro
