#pragma once
// The preference sets editor without its window: which slot of a display set
// each control of each page edits (the slot map), how a control is filled
// from a slot and stored back, the dialog's captions and the system page's
// rules. The windows read the same slots, so the map is data every part of
// the program can consult.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Variable.h"

namespace platform {
class TBiggerIniFile;
}

namespace belvaro {

inline constexpr int PreferencePageCount = 12;
inline constexpr int SystemPreferencePage = 4;

enum class TSlotKind { Colour, Flag, Direction, Pattern };

// One control of the editor: the slot it edits, its name, the kind of value
// and the label beside it (a colour button's caption, a check box's caption,
// or the selector's label). Beside is the colour slot on whose row a
// "Pattern:" selector sits (0 for none).
struct TSlotControl {
  int Page;
  int Slot;
  const char* Control;
  TSlotKind Kind;
  const char* Label;
  int Beside = 0;
};

// Tab captions of pages 1..12 ([0] unused).
extern const std::array<const char*, PreferencePageCount + 1> PreferencePageCaptions;
extern const std::array<const char*, 7> GradientDirectionNames;  // index = slot value
extern const std::array<const char*, 8> FillPatternNames;        // index = slot value

// The whole slot map, page by page.
std::span<const TSlotControl> SlotMap();
// The controls of one page in map order (none for the system page).
std::vector<TSlotControl> PageSlots(int page);
// A note shown on a page ("" for none).
std::string PageNote(int page);

// The control value of a slot: a colour as stored, a flag checked (1) only
// when the slot is 1, a selector index within its list (an index outside the
// list shows the first entry, so no window ever reads an index it cannot
// draw).
int32_t ControlValue(TSlotKind kind, int32_t slotValue);
// The slot value of a control: a colour as shown, a flag 1 or 0, an index.
int32_t SlotValue(TSlotKind kind, int32_t controlValue);

// Fills the controls of `page` from `set`, in PageSlots order.
std::vector<int32_t> LoadPage(int page, const PreferenceTable& set);
// InicializirajCl: writes the controls of `page` into `set`; the system page
// writes nothing. Other slots stay as they are.
void StorePage(int page, const std::vector<int32_t>& controls, PreferenceTable& set);

// ---- Dialog state (module variables) --------------------------------------
extern std::array<bool, PreferencePageCount + 1> PreferencePageShown;  // [1..12]
extern bool CustomSetActive;

// Activation: PreferencePageShown for PreferencePage, CustomSetActive from
// the current set. Returns the dialog caption.
std::string ActivatePreferenceDialog();
// OK is enabled with the Custom set current, and always on the system page.
bool PreferenceOkEnabled();
// ButtonOKClick: the Custom set becomes current (not on the system page),
// then the page's controls are stored into the current set.
void PreferenceOk(const std::vector<int32_t>& controls);

// ---- System page -------------------------------------------------------------
struct TSystemPage {
  std::string ResultsFolder;
  std::string TextExtension;       // at most 3 characters
  std::string FinometerExtension;  // at most 3 characters
  double Scale = 0;                // [Text Format] scale
  int SaveMode = 0;                // 0 Yes, 1 No, 2 Ask me!
  int ReportPaper = 0;             // 0 A4, 1 Letter
};
inline constexpr double ScaleMinimum = 0.01, ScaleMaximum = 10000;
// Limits of the AR resolution entry of page 8, in Hz.
inline constexpr double ResolutionMinimum = 0.0001, ResolutionMaximum = 1.0;
inline constexpr int ExtensionLength = 3;

TSystemPage SystemPageFromSettings();
// System1Click after OK: the globals and the import options take the page,
// and the keys the page owns are written into the settings object (may be
// null).
void StoreSystemPage(const TSystemPage& page, platform::TBiggerIniFile* settings);

// Messages of the numeric entries: the limits are written without decimals.
std::string InvalidScaleText(double minimum, double maximum);
std::string InvalidResolutionText(double minimum, double maximum);

}  // namespace belvaro
