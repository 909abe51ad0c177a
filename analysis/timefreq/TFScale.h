#pragma once
// The axis-scale limits of the time-frequency window and the scale loop of
// its "Axis Scales" button: which dialog a graph kind gets, what it shows,
// the order of its rows, the checks, the Retry through Prompt and what each
// row stores in the common block. The dialogs themselves are in qt/.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"
#include "platform/Prompt.h"

namespace belvaro {

enum class TFScaleId {
  Frequency,
  Amp3D,
  Pow3D,
  AmpNU3D,
  PowNU3D,
  PowerAmp,
  PowerPow,
  PowerAmpNU,
  PowerPowNU,
  AreaAmp,
  AreaPow,
  AreaAmpNU,
  AreaPowNU,
  Ratio,
  CCV,
  SD,
  SDNU,
  PcRatio,
  Count
};
inline constexpr std::size_t TFScaleCount = static_cast<std::size_t>(TFScaleId::Count);

struct TFScaleDef {
  TCommonSlot MinSlot, MaxSlot;
  double Factor;         // the slot holds Round(value x Factor)
  TCommonSlot AutoSlot;  // 1 automatic, 0 manual
};
const TFScaleDef& TFScaleDefOf(TFScaleId id);

struct TFScalePair {
  double Min = 0, Max = 1;
};
// The window's limits, one set per program run.
extern std::array<TFScalePair, TFScaleCount> TFScaleLimits;
inline TFScalePair& TFLimits(TFScaleId id) { return TFScaleLimits[static_cast<std::size_t>(id)]; }
bool TFScaleAutomatic(TFScaleId id);
// Opcija: every pair from its slots (slot / factor).
void LoadTFScaleLimits();
// The largest frequency a frequency edit takes, Hz (small-animal bands reach it).
inline constexpr double TFScaleFreqMax = 5;

// ---- The dialog of a graph kind ---------------------------------------------------------
enum class TFScaleDialog { None, Scale3D, Scale2D, XY };

// One row of a dialog run: which limits it edits, the place of its edits in
// the dialog (3-D: 0 frequency, 1 A, 2 P, 3 A n.u., 4 P n.u.; 2-D: 0; XY: 0 X,
// 1 Y), its message and whether its pair is stored while automatic.
struct TFScaleRow {
  TFScaleId Limits;
  int DialogRow;
  std::string What;  // "FREQUENCY " -> "Invalid FREQUENCY SCALE entry!   (max<min)"
  bool StoreWhenAuto = false;
};

// Everything a dialog run sets before it shows the dialog.
struct TFScaleSetup {
  TFScaleDialog Dialog = TFScaleDialog::None;
  std::string Caption;
  // 3-D dialog.
  std::string Label3, Label1, Label11, Label20, Label14;  // heading, row titles
  std::string Label2, Label4, Label21, Label23;           // units of A, A n.u., P, P n.u.
  bool FrequencyPanel = false, PowerNUVisible = false;
  int APDecimals = 0;
  // 2-D dialog: Label5, Label6. XY dialog: Label5, Label6 (X row), Label7, Label11 (Y row).
  std::string Label5, Label6, Label7, XYLabel11;
  std::vector<TFScaleRow> Rows;
};
TFScaleSetup TFScaleSetupFor(int kind);

// What a dialog shows and returns per dialog row.
struct TFScaleEntryRow {
  bool Automatic = false;
  double Min = 0, Max = 0;
};
using TFScaleEntry = std::array<TFScaleEntryRow, 5>;
TFScaleEntry TFScaleEntryFor(const TFScaleSetup& setup);

// "Invalid Frequency MINIMUM entry!" / "... MAXIMUM ..." outside 0 .. 5 Hz.
std::optional<std::string> TFScaleFreqError(bool isMaximum, double value);

// The scale loop. `show` displays the dialog with the entry and returns the
// entry confirmed with OK, or nothing for Cancel. Rows are handled in order;
// a reversed or equal pair, or one whose stored form cannot be held, beeps and
// shows its message with Retry: Retry shows the dialog again with the values
// entered, any other answer keeps that row's previous limits. A frequency
// outside 0 .. 5 Hz shows its message and the dialog again. Returns false
// when nothing was shown (kinds 8 and 10) or the dialog was cancelled.
using TFScaleShow = std::function<std::optional<TFScaleEntry>(const TFScaleEntry&)>;
bool RunTFScaleLoop(int kind, const TFScaleShow& show, platform::Prompt& prompt);

}  // namespace belvaro
