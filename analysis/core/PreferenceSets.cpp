#include "analysis/core/PreferenceSets.h"

#include <algorithm>
#include <cctype>

#include "platform/IniFile.h"
#include "shared/Numbers.h"

namespace belvaro {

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
constexpr K C = K::Colour, F = K::Flag, D = K::Direction, P = K::Pattern;

constexpr TSlotControl kSlotMap[] = {
    // Page 1 "Tachogram"
    {1, 1, "Edit1", C, "&Plot"},
    {1, 2, "Edit2", C, "Pa&nel"},
    {1, 3, "Edit3", C, "Plot&Back"},
    {1, 4, "Edit4", C, "&Grid"},
    {1, 5, "Edit5", C, "&Axis"},
    {1, 7, "Edit7", C, "Marker1"},
    {1, 8, "Edit8", C, "Marker2"},
    {1, 9, "Edit9", C, "&Cursor"},
    {1, 10, "CheckBox1", F, "No B&ack"},
    {1, 11, "CheckBox2", F, "Gradient &Visible"},
    {1, 18, "Edit18", C, "Segment"},
    {1, 24, "Edit37", C, "Event m."},
    {1, 46, "ComboBox1", D, "Direction:"},
    {1, 47, "CheckDebelina", F, "Wider Pen"},
    {1, 48, "Edit48", C, "End Color"},
    // Page 2 "Statistics"
    {2, 20, "SPanelEdit", C, "Panel"},
    {2, 21, "SGridEdit", C, "Subtitles Back"},
    {2, 22, "STitleEdit", C, "Title"},
    {2, 23, "SResults1Edit", C, "Results"},
    // Page 3 "Segmented Statistics"
    {3, 39, "CheckSGWP", F, "Wide Lines"},
    {3, 40, "CheckSGNB", F, "No B&ack"},
    {3, 41, "CheckSGGV", F, "Gradient &Visible"},
    {3, 99, "CheckSGPS", F, "Large Points"},
    {3, 100, "Edit49", C, "rmssd"},
    {3, 101, "Edit50", C, "pNN"},
    {3, 102, "Edit102", C, "Plot&Back"},
    {3, 103, "Edit103", C, "Pa&nel"},
    {3, 104, "Edit104", C, "End Color"},
    {3, 105, "ComboSGGrad", D, "Direction:"},
    {3, 106, "Edit106", C, "m"},
    {3, 107, "Edit107", C, "m + std"},
    {3, 108, "Edit108", C, "m +/- std"},
    {3, 109, "Edit109", C, "Time D."},
    {3, 110, "Edit110", C, "Segment"},
    {3, 111, "Edit111", C, "&Cursor"},
    {3, 112, "Edit112", C, "&Grid"},
    {3, 113, "Edit113", C, "&Axis"},
    {3, 114, "Edit114", C, "&Title"},
    {3, 116, "Edit116", C, "&std"},
    // Page 5 "Histogram"
    {5, 147, "Edit147", C, "Plot&Back"},
    {5, 148, "Edit148", C, "Pa&nel"},
    {5, 149, "Edit149", C, "End Color"},
    {5, 150, "Edit150", C, "Bar Plot"},
    {5, 151, "Edit151", C, "Line Plot"},
    {5, 152, "Edit152", C, "Gauss"},
    {5, 153, "Edit153", C, "Stat."},
    {5, 154, "Edit154", C, "&Cursor"},
    {5, 155, "Edit155", C, "&Grid"},
    {5, 156, "Edit156", C, "&Axis"},
    {5, 157, "Edit157", C, "&Title"},
    {5, 158, "ComboHGrad", D, "Direction:"},
    {5, 159, "CheckHNB", F, "No B&ack"},
    {5, 160, "CheckHGV", F, "Gradient &Visible"},
    {5, 161, "CheckHWP", F, "Wider Plot Line"},
    {5, 162, "CheckRG", F, "Rect. Gradient"},
    {5, 163, "CheckPV", F, "Stairs"},
    {5, 164, "CheckHWG", F, "Wider Gauss Line"},
    {5, 165, "ComboPattern", P, "Pattern:", 150},
    // Page 6 "FFT"
    {6, 15, "Edit46", C, "ULF"},
    {6, 16, "Edit47", C, "VHF"},
    {6, 25, "ComboArea4", P, "Pattern:", 16},
    {6, 31, "ComboArea0", P, "Pattern:", 15},
    {6, 78, "Edit78", C, "Line Plot"},
    {6, 79, "Edit79", C, "Pa&nel"},
    {6, 80, "Edit80", C, "Plot&Back"},
    {6, 81, "Edit81", C, "&Grid"},
    {6, 82, "Edit82", C, "&Axis"},
    {6, 83, "Edit83", C, "&Title"},
    {6, 84, "Edit84", C, "&Cursor"},
    {6, 86, "Edit86", C, "End Color"},
    {6, 87, "Edit87", C, "Bar Plot"},
    {6, 88, "Edit88", C, "VLF"},
    {6, 89, "Edit89", C, "LF"},
    {6, 90, "Edit90", C, "HF"},
    {6, 92, "Edit92", C, "Foot"},
    {6, 93, "CheckFNB", F, "No B&ack"},
    {6, 94, "CheckFGV", F, "Gradient &Visible"},
    {6, 95, "CheckFWP", F, "Wider Plot Line"},
    {6, 96, "ComboFGrad", D, "Direction:"},
    {6, 97, "Edit97", C, "Smooth"},
    {6, 98, "CheckFWS", F, "Wider Smooth Line"},
    {6, 171, "ComboArea1", P, "Pattern:", 88},
    {6, 172, "ComboArea2", P, "Pattern:", 89},
    {6, 173, "ComboArea3", P, "Pattern:", 90},
    // Page 7 "Trend"
    {7, 117, "Edit117", C, "Plot&Back"},
    {7, 118, "Edit118", C, "Pa&nel"},
    {7, 119, "Edit119", C, "End Color"},
    {7, 120, "Edit120", C, "Trend"},
    {7, 121, "Edit121", C, "Sg. Trend"},
    {7, 122, "Edit122", C, "Time D."},
    {7, 123, "Edit123", C, "Segment"},
    {7, 124, "Edit124", C, "&Cursor"},
    {7, 125, "Edit125", C, "&Grid"},
    {7, 126, "Edit126", C, "&Axis"},
    {7, 127, "Edit127", C, "&Title"},
    {7, 128, "ComboTGrad", D, "Direction:"},
    {7, 129, "CheckTNB", F, "No B&ack"},
    {7, 130, "CheckTGV", F, "Gradient &Visible"},
    {7, 131, "CheckTWP", F, "Wider Plot Line"},
    {7, 140, "Edit140", C, "Zoomed"},
    // Page 8 "AR Spectrum"
    {8, 17, "Edit76", C, "ULF"},
    {8, 19, "Edit74", C, "VHF"},
    {8, 30, "ComboArea4AR", P, "Pattern:", 19},
    {8, 42, "ComboArea0AR", P, "Pattern:", 17},
    {8, 198, "Edit10", C, "Line Plot"},
    {8, 199, "Edit24", C, "Foot"},
    {8, 200, "Edit20", C, "VLF"},
    {8, 201, "Edit22", C, "LF"},
    {8, 202, "Edit44", C, "HF"},
    {8, 203, "Edit19", C, "&Cursor"},
    {8, 204, "Edit11", C, "&Grid"},
    {8, 205, "Edit12", C, "&Axis"},
    {8, 206, "Edit64", C, "&Title"},
    {8, 207, "Edit17", C, "Plot&Back"},
    {8, 208, "Edit14", C, "Pa&nel"},
    {8, 209, "Edit21", C, "End Color"},
    {8, 210, "CheckARNB", F, "No B&ack"},
    {8, 211, "CheckARGV", F, "Gradient &Visible"},
    {8, 212, "CheckARWP", F, "Wider Plot Line"},
    {8, 213, "ComboArea1AR", P, "Pattern:", 200},
    {8, 214, "ComboArea2AR", P, "Pattern:", 201},
    {8, 215, "ComboArea3AR", P, "Pattern:", 202},
    {8, 216, "ComboARGrad", D, "Direction:"},
    // Page 9 "Scatterogram"
    {9, 51, "Edit28", C, "Plot&Back"},
    {9, 52, "Edit25", C, "Pa&nel"},
    {9, 53, "Edit30", C, "End Color"},
    {9, 54, "Edit26", C, "Points"},
    {9, 55, "Edit6", C, "Trend"},
    {9, 56, "Edit29", C, "&Cursor"},
    {9, 57, "Edit13", C, "&Grid"},
    {9, 58, "Edit15", C, "&Axis"},
    {9, 59, "CombosGrad1", D, "Direction:"},
    {9, 60, "CheckBox3", F, "No B&ack"},
    {9, 61, "CheckBox4", F, "Gradient &Visible"},
    {9, 62, "CheckBox5", F, "Wider Trend Line"},
    {9, 64, "Edit23", C, "P. Border"},
    {9, 65, "Edit31", C, "SD1"},
    {9, 66, "Edit32", C, "SD2"},
    {9, 67, "CheckBox6", F, "Wider SD Line"},
    {9, 68, "Edit33", C, "Ellipse"},
    {9, 69, "CheckBox7", F, "Wider Ellipse Line"},
    // Page 10 "Data Editor"
    {10, 220, "Edit40", C, "Plot&Back"},
    {10, 222, "Edit43", C, "Panel"},
    {10, 226, "Edit41", C, "&Zoom Border"},
    {10, 227, "Edit34", C, "&Grid"},
    {10, 228, "Edit35", C, "&Axis"},
    {10, 229, "Edit36", C, "Zoom &Area"},
    {10, 230, "Edit39", C, "Original Data"},
    {10, 231, "Edit38", C, "Modified Data"},
    {10, 232, "CheckDEWP", F, "Wider Plot Lines"},
    {10, 233, "CheckDEWS", F, "Wider Point Size"},
    {10, 234, "Edit42", C, "Data Point Border"},
    {10, 235, "Edit27", C, "Data Point Area"},
    // Page 11 "CZF Analysis"
    {11, 166, "Edit65", C, "&Title"},
    {11, 174, "Edit51", C, "Line Plot"},
    {11, 175, "Edit58", C, "Foot"},
    {11, 176, "Edit59", C, "&Cursor"},
    {11, 177, "Edit60", C, "&Grid"},
    {11, 178, "Edit61", C, "&Axis"},
    {11, 179, "Edit56", C, "Plot&Back"},
    {11, 180, "Edit52", C, "Pa&nel"},
    {11, 181, "Edit53", C, "End Color"},
    {11, 183, "Edit54", C, "VLF"},
    {11, 184, "Edit57", C, "LF"},
    {11, 185, "Edit62", C, "HF"},
    {11, 187, "CheckCZFNB", F, "No B&ack"},
    {11, 188, "CheckCZFGV", F, "Gradient &Visible"},
    {11, 189, "CheckCZFWP", F, "Wider Plot Line"},
    {11, 191, "ComboArea1CZF", P, "Pattern:", 183},
    {11, 192, "ComboArea2CZF", P, "Pattern:", 184},
    {11, 193, "ComboArea3CZF", P, "Pattern:", 185},
    {11, 195, "ComboCZFGrad", D, "Direction:"},
    // Page 12 "Lomb Periodogram"
    {12, 12, "Edit77", C, "ULF"},
    {12, 13, "Edit70", C, "VLF"},
    {12, 14, "Edit71", C, "LF"},
    {12, 16, "Edit72", C, "HF"},
    {12, 27, "Edit75", C, "VHF"},
    {12, 28, "Edit16", C, "Line Plot"},
    {12, 29, "Edit67", C, "&Cursor"},
    {12, 132, "ComboArea0LO", P, "Pattern:", 12},
    {12, 133, "ComboArea1LO", P, "Pattern:", 13},
    {12, 134, "ComboArea2LO", P, "Pattern:", 14},
    {12, 135, "ComboArea3LO", P, "Pattern:", 16},
    {12, 136, "ComboArea4LO", P, "Pattern:", 27},
    {12, 217, "Edit66", C, "Plot&Back"},
    {12, 218, "Edit63", C, "Pa&nel"},
    {12, 219, "Edit68", C, "End Color"},
    {12, 236, "Edit55", C, "&Axis"},
    {12, 237, "Edit45", C, "&Grid"},
    {12, 238, "Edit73", C, "&Title"},
    {12, 239, "Edit69", C, "Foot"},
    {12, 281, "CheckLOWP", F, "Wider Plot Line"},
    {12, 282, "CheckLONB", F, "No B&ack"},
    {12, 293, "CheckLOGV", F, "Gradient &Visible"},
    {12, 294, "ComboLOGrad", D, "Direction:"},
    {12, 295, "CheckLOWS", F, "Wider Smooth Line"},
    {12, 296, "Edit85", C, "Smooth"},
};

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

std::vector<TSlotControl> PageSlots(int page) {
  std::vector<TSlotControl> out;
  for (const auto& c : kSlotMap)
    if (c.Page == page) out.push_back(c);
  return out;
}

std::string PageNote(int page) {
  return page == 3 || page == 7 ? "Note: Legend Back Color is identical with PlotBack" : "";
}

int32_t ControlValue(TSlotKind kind, int32_t slotValue) {
  switch (kind) {
    case TSlotKind::Colour:
      return slotValue;
    case TSlotKind::Flag:
      return slotValue == 1 ? 1 : 0;
    case TSlotKind::Direction:
    case TSlotKind::Pattern:
      return slotValue >= 0 && slotValue < SelectorCount(kind) ? slotValue : 0;
  }
  return slotValue;
}

int32_t SlotValue(TSlotKind kind, int32_t controlValue) {
  if (kind == TSlotKind::Flag) return controlValue != 0 ? 1 : 0;
  return ControlValue(kind, controlValue);
}

std::vector<int32_t> LoadPage(int page, const PreferenceTable& set) {
  std::vector<int32_t> values;
  for (const auto& c : PageSlots(page))
    values.push_back(ControlValue(c.Kind, set[static_cast<size_t>(c.Slot)]));
  return values;
}

void StorePage(int page, const std::vector<int32_t>& controls, PreferenceTable& set) {
  const auto slots = PageSlots(page);
  for (size_t i = 0; i < slots.size() && i < controls.size(); ++i)
    set[static_cast<size_t>(slots[i].Slot)] = SlotValue(slots[i].Kind, controls[i]);
}

std::array<bool, PreferencePageCount + 1> PreferencePageShown{};
bool CustomSetActive = false;

std::string ActivatePreferenceDialog() {
  PreferencePageShown.fill(false);
  if (PreferencePage >= 1 && PreferencePage <= PreferencePageCount)
    PreferencePageShown[static_cast<size_t>(PreferencePage)] = true;
  CustomSetActive = CurrentPreferenceSet == 3;
  if (CustomSetActive)
    TachogramGradientDirection = ControlValue(TSlotKind::Direction, PreferenceTables[3][46]);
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
  if (PreferencePage == SystemPreferencePage) return;
  CurrentPreferenceSet = 3;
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
  ImportOptions.TextFormatExtension = UpperCased(page.TextExtension.substr(0, ExtensionLength));
  ImportOptions.FinometerExtension = UpperCased(page.FinometerExtension.substr(0, ExtensionLength));
  SaveSettingsMode = page.SaveMode;
  ReportPaper = page.ReportPaper;
  ImportOptions.TextScale = page.Scale;
  if (!settings) return;
  settings->WriteInteger("settings", "savesett.", SaveSettingsMode);
  settings->WriteString("System", "Results directory", ResultsFolder);
  settings->WriteInteger("System", "Report format", ReportPaper);
  settings->WriteInteger("CSV Format", "RRI column", ImportOptions.CSVRRIColumn);
  settings->WriteInteger("CSV Format", "offset", ImportOptions.CSVOffset);
  settings->WriteString("Text Format", "file extension", ImportOptions.TextFormatExtension);
  settings->WriteString("Finometer Format", "file extension", ImportOptions.FinometerExtension);
  settings->WriteString("Text Format", "scale", FloatToStrDot(ImportOptions.TextScale));
  if (ARResolution > 0)
    settings->WriteString("AR", "resolution", FloatToStrDot(1.0 / ARResolution));
}

std::string InvalidScaleText(double minimum, double maximum) {
  return "Invalid SCALE entry!\r\n(SCALE must be in the range of " + WholeNumber(minimum) + " to " +
         WholeNumber(maximum) + ")";
}

std::string InvalidResolutionText(double minimum, double maximum) {
  return "Invalid AR RESOLUTION entry!\r\n(AR RESOLUTION must be in the range of " +
         WholeNumber(minimum) + " to " + WholeNumber(maximum) + ")";
}

}  // namespace belvaro
