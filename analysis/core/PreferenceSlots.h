#pragma once
// Named preference slots. A preset slot lives in each of the three display
// sets, a common slot once in the common block; the two are distinct types,
// so a name of one kind cannot read the other table. Every name comes from
// PreferenceSlots.def, the same list the preference editor's slot map is
// built from:
//   Slot(Preset::Tachogram::Plot)        the slot in the current set
//   Slot(PreferenceTables[3], Preset::Tachogram::Plot)   in a given set
//   Slot(Common::FFT::XMin)              the slot in the common block
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>

#include "analysis/core/Variable.h"

namespace belvaro {

struct TPresetSlot {
  int Number;
  constexpr std::size_t Index() const { return static_cast<std::size_t>(Number); }
  friend constexpr bool operator==(TPresetSlot, TPresetSlot) = default;
  friend constexpr auto operator<=>(TPresetSlot, TPresetSlot) = default;
};
struct TCommonSlot {
  int Number;
  constexpr std::size_t Index() const { return static_cast<std::size_t>(Number); }
  friend constexpr bool operator==(TCommonSlot, TCommonSlot) = default;
  friend constexpr auto operator<=>(TCommonSlot, TCommonSlot) = default;
};

// "No slot" where a look takes nothing from the preset (element 0 is unused).
inline constexpr TPresetSlot NoPresetSlot{0};

namespace Preset {
#define PAGE_SLOT(page, group, name, slot, control, kind, label) \
  namespace group {                                              \
  inline constexpr TPresetSlot name{slot};                       \
  }
#define PATTERN_SLOT(page, group, name, slot, control, beside) \
  namespace group {                                            \
  inline constexpr TPresetSlot name{slot};                     \
  }
#define PRESET_SLOT(group, name, slot)     \
  namespace group {                        \
  inline constexpr TPresetSlot name{slot}; \
  }
#include "analysis/core/PreferenceSlots.def"
}  // namespace Preset

namespace Common {
#define COMMON_SLOT(group, name, slot)     \
  namespace group {                        \
  inline constexpr TCommonSlot name{slot}; \
  }
#include "analysis/core/PreferenceSlots.def"
}  // namespace Common

// The current display set (1..3).
PreferenceTable& CurrentPreset();

// The one accessor of every slot.
inline int32_t& Slot(PreferenceTable& table, TPresetSlot s) { return table[s.Index()]; }
inline int32_t Slot(const PreferenceTable& table, TPresetSlot s) { return table[s.Index()]; }
inline int32_t& Slot(PreferenceTable& common, TCommonSlot s) { return common[s.Index()]; }
inline int32_t Slot(const PreferenceTable& common, TCommonSlot s) { return common[s.Index()]; }
inline int32_t& Slot(TPresetSlot s) { return Slot(CurrentPreset(), s); }
inline int32_t& Slot(TCommonSlot s) { return Slot(CommonPreferenceTable, s); }
// A preset slot as a colour value, and a flag slot (on when it holds 1).
inline uint32_t SlotColour(TPresetSlot s) { return static_cast<uint32_t>(Slot(s)); }
inline bool SlotOn(TPresetSlot s) { return Slot(s) == 1; }
inline bool SlotOn(TCommonSlot s) { return Slot(s) == 1; }

// Every name of the list with its slot, for the check that the files keep
// their numbers.
struct TSlotName {
  const char* Name;  // "Preset::Tachogram::Plot"
  int Number;
};
std::span<const TSlotName> PresetSlotNames();
std::span<const TSlotName> CommonSlotNames();

// ---- Analyses done on the current stretch (index of AnalysisDone) -----------
namespace Analysis {
enum : std::size_t {
  Statistics = 1,
  Histogram = 4,
  Scatterogram = 5,
  AR = 6,
  FFT = 7,
  CZF = 8,
  Lomb = 9,
};
}  // namespace Analysis

}  // namespace belvaro
