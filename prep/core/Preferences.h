#pragma once
// The rules of the preferences dialog: which colour swatch edits which slot of
// the active preset table, the detector and filter entries with their limits
// and defaults, and what OK stores into the state and the settings object.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "prep/core/Variable.h"
#include "prep/detect/RWaveDetector.h"

namespace prep {

// A colour swatch of the dialog: its button caption, its edit's name, the
// page it is on, and where it is stored (a preset slot, or the zoom colours).
enum class SwatchStore { Slot, ZoomBorder, ZoomArea };
struct ColorSwatch {
  const char* button;
  const char* edit;
  int page;  // 0 "RR Diagram", 1 "ECG Diagram"
  SwatchStore store;
  int slot;  // for SwatchStore::Slot
};
const std::vector<ColorSwatch>& ColorSwatches();

// Slots of the two charts' check boxes and direction lists.
inline constexpr int RRNoBackSlot = 10, RRGradientSlot = 11, RRDirectionSlot = 46;
inline constexpr int ECGNoBackSlot = 73, ECGGradientSlot = 76, ECGDirectionSlot = 96;
inline constexpr std::array<const char*, 7> GradientDirections = {
    "Top Bottom",  "Bottom Top",    "Left Right",      "Right Left",
    "From Center", "From Top Left", "From Bottom Left"};

// The six detector entries in dialog order: label, decimals, range.
struct DetectorEntry {
  const char* edit;
  const char* label;
  int decimals;
  double minimum, maximum;
};
const std::array<DetectorEntry, 6>& DetectorEntries();
std::array<double, 6> DetectorValues(const DetectorSettings& d);
void SetDetectorValues(DetectorSettings& d, const std::array<double, 6>& values);
// "Default": the med-NATIC set for input kind 18, else the standard set of
// the edition.
DetectorSettings DefaultDetectorFor(int inputFormat, bool smallAnimal);

inline constexpr double LowCutoffMin = 0.01, LowCutoffMax = 5;
inline constexpr double HighCutoffMin = 1, HighCutoffMax = 100;
std::string InvalidLowFrequencyMessage();
std::string InvalidHighFrequencyMessage();

// Everything the dialog shows and OK stores.
struct TPreferenceValues {
  std::array<std::int32_t, PresetSlots + 1> table{};  // a copy of the active table [1..350]
  std::int32_t zoomBorder = 0, zoomArea = 0;
  std::array<double, 6> detector{};
  double lowCutoff = 0, highCutoff = 0;
  std::string rrFolder;
  std::string ecgExtension;
  std::string textExtension;
  bool showRWaveGraph = false;
  bool rriPathIsECGPath = false;
  bool hmsLeadingZero = false;
  bool rriHeader = false;
  int autosaveRRI = 0;
  int saveSettings = 0;
};
// The dialog's filling from the state.
TPreferenceValues CurrentPreferenceValues();
// OK: the values into the state, in the order the dialog stores them.
void ApplyPreferenceValues(const TPreferenceValues& v);
// OK, then: the keys written into the settings object.
void WritePreferenceKeys(platform::TBiggerIniFile& ini);

}  // namespace prep
