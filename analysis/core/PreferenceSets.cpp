/*
 * Builds the slot map and the slot-name lists by expanding PreferenceSlots.def under different
 * macro definitions, converts values between slots and controls, and holds the preference dialog's
 * state. ActivatePreferenceDialog sets the page flags and CustomSetActive, which
 * PreferenceOkEnabled then reads. PreferenceOk writes the current page's controls into table 3.
 * The system page does not go through the slot tables: SystemPageFromSettings fills it from the
 * globals, and StoreSystemPage writes it back to the globals and to the settings file.
 */
#include "analysis/core/PreferenceSets.h"

#include <algorithm>
#include <cctype>

#include "platform/IniFile.h"
#include "shared/Numbers.h"

namespace belvaro {

// Entry 0 is empty, so a page number indexes this array directly.
const std::array<const char*, PreferencePageCount + 1> PreferencePageCaptions = {
    "",
    "Tachogram",
    "Statistics",
    "Segmented Statistics",
    "System",
    "Histogram",
    "FFT",
    "Trend",
    "AR Spectrum",
    "Scatterogram",
    "Data Editor",
    "CZF Analysis",
    "Lomb Periodogram"};

const std::array<const char*, 7> GradientDirectionNames = {
    "Top Bottom",  "Bottom Top",    "Left Right",      "Right Left",
    "From Center", "From Top Left", "From Bottom Left"};

const std::array<const char*, 8> FillPatternNames = {"Solid",    "None",          "Horizontal",
                                                     "Vertical", "Diagonal",      "Back. Diagonal",
                                                     "Cross",    "Diagonal Cross"};

namespace {

using K = TSlotKind;

// Each PAGE_SLOT row becomes a control on its page. Each PATTERN_SLOT row becomes a "Pattern:"
// selector that also carries the number of the colour slot it sits beside.
constexpr TSlotControl kSlotMap[] = {
#define PAGE_SLOT(page, group, name, slot, control, kind, label) \
  {page, Preset::group::name.Number, control, K::kind, label},
#define PATTERN_SLOT(page, group, name, slot, control, beside) \
  {page, Preset::group::name.Number, control, K::Pattern, "Pattern:", Preset::group::beside.Number},
#include "analysis/core/PreferenceSlots.def"
};

// Preset names come from PAGE_SLOT, PATTERN_SLOT and PRESET_SLOT rows, each fully qualified as
// "Preset::group::name" with the row's slot argument.
constexpr TSlotName kPresetNames[] = {
#define PAGE_SLOT(page, group, name, slot, control, kind, label) \
  {"Preset::" #group "::" #name, slot},
#define PATTERN_SLOT(page, group, name, slot, control, beside) {"Preset::" #group "::" #name, slot},
#define PRESET_SLOT(group, name, slot) {"Preset::" #group "::" #name, slot},
#include "analysis/core/PreferenceSlots.def"
};

constexpr TSlotName kCommonNames[] = {
#define COMMON_SLOT(group, name, slot) {"Common::" #group "::" #name, slot},
#include "analysis/core/PreferenceSlots.def"
};

// Every kind except Direction gets the pattern list's count; this is reached only for Direction
// and Pattern.
int32_t SelectorCount(TSlotKind kind) {
  return kind == TSlotKind::Direction ? static_cast<int32_t>(GradientDirectionNames.size())
                                      : static_cast<int32_t>(FillPatternNames.size());
}

// Limits are shown as whole numbers, as the entries' messages always did.
std::string WholeNumber(double x) { return std::to_string(Round(x)); }

std::string UpperCased(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::span<const TSlotControl> SlotMap() { return kSlotMap; }
std::span<const TSlotName> PresetSlotNames() { return kPresetNames; }
std::span<const TSlotName> CommonSlotNames() { return kCommonNames; }

PreferenceTable& CurrentPreset() {
  // An out-of-range set number falls back to the nearest valid one: 0 uses table 1 and 5 uses
  // table 3.
  return PreferenceTables[std::clamp<std::size_t>(CurrentPreferenceSet, 1, 3)];
}

std::vector<TSlotControl> PageSlots(int page) {
  std::vector<TSlotControl> out;
  for (const auto& c : kSlotMap)
    if (c.Page == page) out.push_back(c);
  return out;
}

std::string PageNote(int page) {
  return page == 3 || page == 7 ? "Note: Legend Back Color is identical with PlotBack" : "";
}

// Direction 7 is outside the 0..6 list and shows 0, while Pattern 7 stays 7.
int32_t ControlValue(TSlotKind kind, int32_t slotValue) {
  switch (kind) {
    case TSlotKind::Colour:
      return slotValue;
    case TSlotKind::Flag:
      // Any slot value other than 1, such as 2 or -1, shows the box unchecked.
      return slotValue == 1 ? 1 : 0;
    case TSlotKind::Direction:
    case TSlotKind::Pattern:
      return slotValue >= 0 && slotValue < SelectorCount(kind) ? slotValue : 0;
  }
  return slotValue;
}

int32_t SlotValue(TSlotKind kind, int32_t controlValue) {
  // A nonzero control stores 1. Other kinds go through ControlValue, so an out-of-range selector
  // index is stored as 0.
  if (kind == TSlotKind::Flag) return controlValue != 0 ? 1 : 0;
  return ControlValue(kind, controlValue);
}

// LoadPage and StorePage both walk PageSlots in the same order, so position i of the vector is the
// same control in both.
std::vector<int32_t> LoadPage(int page, const PreferenceTable& set) {
  std::vector<int32_t> values;
  for (const auto& c : PageSlots(page))
    values.push_back(ControlValue(c.Kind, set[static_cast<size_t>(c.Slot)]));
  return values;
}

void StorePage(int page, const std::vector<int32_t>& controls, PreferenceTable& set) {
  const auto slots = PageSlots(page);
  // A shorter control vector leaves the page's remaining slots unchanged, and extra values are
  // ignored.
  for (size_t i = 0; i < slots.size() && i < controls.size(); ++i)
    set[static_cast<size_t>(slots[i].Slot)] = SlotValue(slots[i].Kind, controls[i]);
}

std::array<bool, PreferencePageCount + 1> PreferencePageShown{};
bool CustomSetActive = false;

std::string ActivatePreferenceDialog() {
  // At most one page flag is set, and a PreferencePage outside 1..12 leaves all of them false.
  PreferencePageShown.fill(false);
  if (PreferencePage >= 1 && PreferencePage <= PreferencePageCount)
    PreferencePageShown[static_cast<size_t>(PreferencePage)] = true;
  CustomSetActive = CurrentPreferenceSet == 3;
  if (CustomSetActive)
    TachogramGradientDirection = ControlValue(
        TSlotKind::Direction, Slot(PreferenceTables[3], Preset::Tachogram::GradientDirection));
  // On the system page the caption does not depend on the current set.
  if (PreferencePage == SystemPreferencePage) return "System Settings";
  switch (CurrentPreferenceSet) {
    case 1:
      return "Standard Settings";
    case 2:
      return "Presentation Settings";
    default:
      return "Custom Settings";
  }
}

bool PreferenceOkEnabled() { return CustomSetActive || PreferencePage == SystemPreferencePage; }

void PreferenceOk(const std::vector<int32_t>& controls) {
  // The system page stores nothing here; its values go through StoreSystemPage.
  if (PreferencePage == SystemPreferencePage) return;
  CurrentPreferenceSet = 3;
  // Controls are always written into table 3, the Custom set.
  StorePage(PreferencePage, controls, PreferenceTables[3]);
}

TSystemPage SystemPageFromSettings() {
  TSystemPage p;
  p.ResultsFolder = ResultsFolder;
  p.TextExtension = ImportOptions.TextFormatExtension;
  p.FinometerExtension = ImportOptions.FinometerExtension;
  p.Scale = ImportOptions.TextScale;
  p.SaveMode = SaveSettingsMode;
  p.ReportPaper = ReportPaper;
  return p;
}

void StoreSystemPage(const TSystemPage& page, platform::TBiggerIniFile* settings) {
  ResultsFolder = page.ResultsFolder;
  // Extensions are cut to three characters and then uppercased, so "txt1" becomes "TXT".
  ImportOptions.TextFormatExtension = UpperCased(page.TextExtension.substr(0, ExtensionLength));
  ImportOptions.FinometerExtension = UpperCased(page.FinometerExtension.substr(0, ExtensionLength));
  SaveSettingsMode = page.SaveMode;
  ReportPaper = page.ReportPaper;
  ImportOptions.TextScale = page.Scale;
  // The globals above change even when no settings object is given; only the file writes are
  // skipped.
  if (!settings) return;
  settings->WriteInteger("settings", "savesett.", SaveSettingsMode);
  settings->WriteString("System", "Results directory", ResultsFolder);
  settings->WriteInteger("System", "Report format", ReportPaper);
  settings->WriteInteger("CSV Format", "RRI column", ImportOptions.CSVRRIColumn);
  settings->WriteInteger("CSV Format", "offset", ImportOptions.CSVOffset);
  settings->WriteString("Text Format", "file extension", ImportOptions.TextFormatExtension);
  settings->WriteString("Finometer Format", "file extension", ImportOptions.FinometerExtension);
  settings->WriteString("Text Format", "scale", FloatToStrDot(ImportOptions.TextScale));
  // The resolution is saved as its reciprocal: ARResolution 0.5 is written as 2. Zero or a
  // negative value writes nothing.
  if (ARResolution > 0)
    settings->WriteString("AR", "resolution", FloatToStrDot(1.0 / ARResolution));
}

std::string InvalidScaleText(double minimum, double maximum) {
  // The limits go through WholeNumber, so fractional limits lose their decimals in the message.
  return "Invalid SCALE entry!\r\n(SCALE must be in the range of " + WholeNumber(minimum) + " to " +
         WholeNumber(maximum) + ")";
}

std::string InvalidResolutionText(double minimum, double maximum) {
  return "Invalid AR RESOLUTION entry!\r\n(AR RESOLUTION must be in the range of " +
         WholeNumber(minimum) + " to " + WholeNumber(maximum) + ")";
}

}  // namespace belvaro
