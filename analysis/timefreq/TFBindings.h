#pragma once
// What the time-frequency window keeps between its runs, as data: every
// control state with its common slot, range and saving rule, and every preset
// colour with its slot, the element it paints, its twin, its colour button
// and when the Custom set receives it. The window's Opcija and
// ShraniNastavitve walk these tables; nothing here knows Qt.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "analysis/core/PreferenceSlots.h"

namespace belvaro {

enum class TFControlKind {
  Check,     // 1 checked, anything else unchecked
  Position,  // up-down, scroll bar: an integer in [Min, Max]
  Item,      // combo box item index in [Min, Max]
  Spectrum,  // SpectrumKind: 1 amplitude or 3 power
};
enum class TFSaving {
  OnExit,       // ShraniNastavitve writes it
  RestoreOnly,  // only its handler writes it (or nothing does)
};

struct TFControlBinding {
  TCommonSlot Slot;
  const char* Control;  // the control's name ("CheckBox5", "UpDown12", "Smoothing")
  const char* Panel;    // "PanelWF"; "" for controls outside the panels
  const char* Caption;
  TFControlKind Kind;
  int Min, Max;  // the control's range (Check: 0..1)
  TFSaving Saving;
  bool WrittenAtOnce;  // its own handler writes the slot on every change
};

// In the order Opcija restores them: waterfall, surface, waterfall view,
// contour, FSDmax, power, stacked power, spectral results, Poincaré; then the
// controls outside the panels.
std::span<const TFControlBinding> TFControlBindings();
const TFControlBinding* FindTFControl(const std::string& control);

// The graph kinds of the grouped view, top left to bottom right.
inline constexpr std::array<TCommonSlot, 4> TFGraphSlots = {
    Common::TimeFrequency::Graph1, Common::TimeFrequency::Graph2, Common::TimeFrequency::Graph3,
    Common::TimeFrequency::Graph4};

// The state of every bound control by name (check boxes 1 or 0).
using TFControlStates = std::map<std::string, int>;

// A slot's value as its control takes it: a check box is checked only for 1;
// a position or item outside its range is clamped; a spectrum kind other than
// 1 is 3.
int RestoredValue(const TFControlBinding& b, int32_t slotValue);
TFControlStates RestoreTFControls(const PreferenceTable& common);
// Writes every row not restore-only (a missing control keeps its slot).
void SaveTFControls(const TFControlStates& states, PreferenceTable& common);

// ---- Preset colours ---------------------------------------------------------------
enum class TFColourSaving {
  OnExit,  // ShraniNastavitve writes the custom slot while Custom is current
  AtOnce,  // the button's handler writes the custom slot under Custom
};

struct TFColourBinding {
  TPresetSlot Slot;
  const char* Element;  // what it paints ("Series2 fill")
  const char* Twin;     // the twin painted alike, or ""
  const char* Button;   // the colour button linked to it, or ""
  TFColourSaving Saving;
};
std::span<const TFColourBinding> TFColourBindings();
const TFColourBinding* FindTFColourByButton(const std::string& button);

// Buttons left enabled under every preset ("f ULF", "f VHF", the stacked
// "ULF" and "VHF", the four of the 3-D Poincaré panel); all others only under
// Custom.
bool TFColourButtonAlwaysEnabled(const std::string& button);
bool TFColourButtonEnabled(const std::string& button, int preferenceSet);

// The colours the window shows, by preset slot, and the rules that move them
// between the window and the preference sets.
struct TFColourState {
  std::map<TPresetSlot, uint32_t> Colour;
  // Opcija: every colour from the current set.
  void Load(const PreferenceTable& preset);
  // A colour chosen with a button: shown at once, and written to the custom
  // set at once when its row says so and Custom is current.
  void Choose(const TFColourBinding& b, uint32_t colour, int preferenceSet,
              PreferenceTable& custom);
  // ShraniNastavitve: the rows written on the way out, under Custom only.
  void Save(int preferenceSet, PreferenceTable& custom) const;
};

}  // namespace belvaro
