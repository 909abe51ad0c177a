/*
 * Tables and conversions behind the preferences dialog: colour swatches map to preset-table slots
 * or zoom colours, and the six detector entries map to DetectorSettings fields. Values move
 * between the program's global state and a TPreferenceValues copy. CurrentPreferenceValues fills
 * the dialog from the state, ApplyPreferenceValues stores it back on OK, and WritePreferenceKeys
 * then writes the matching settings keys. Both value functions index the preset tables through
 * ActivePreset clamped to 1..PresetTableCount, so they always read and write the same table.
 */
#include "prep/core/Preferences.h"

#include <algorithm>
#include <cmath>

#include "prep/core/Settings.h"
#include "prep/core/Variable.h"

namespace prep {

const std::vector<ColorSwatch>& ColorSwatches() {
  using S = SwatchStore;
  // Built once, on the first call. The two zoom entries carry slot 0 because their store is
  // ZoomBorder or ZoomArea, not a preset slot. Page 0 entries edit RR chart slots and page 1
  // entries edit ECG chart slots.
  static const std::vector<ColorSwatch> swatches = {
      {"Plot 1", "Edit1", 0, S::Slot, 1},          {"Plot 2", "Edit6", 0, S::Slot, 6},
      {"Pa&nel", "Edit2", 0, S::Slot, 2},          {"Plot&Back", "Edit3", 0, S::Slot, 3},
      {"&Grid", "Edit4", 0, S::Slot, 4},           {"&Axis", "Edit5", 0, S::Slot, 5},
      {"Marker", "Edit7", 0, S::Slot, 7},          {"&Cursor", "Edit9", 0, S::Slot, 9},
      {"Viewer", "Edit18", 0, S::Slot, 18},        {"End Color", "Edit48", 0, S::Slot, 48},
      {"Event M.", "Edit13", 0, S::Slot, 13},      {"&Zoom Border", "Edit41", 0, S::ZoomBorder, 0},
      {"Zoom &Area", "Edit36", 0, S::ZoomArea, 0}, {"&Plot", "Edit10", 1, S::Slot, 78},
      {"R Marker", "Edit15", 1, S::Slot, 79},      {"&Cursor", "Edit19", 1, S::Slot, 80},
      {"&Grid", "Edit11", 1, S::Slot, 81},         {"&Axis", "Edit12", 1, S::Slot, 82},
      {"Plot&Back", "Edit17", 1, S::Slot, 83},     {"Pa&nel", "Edit14", 1, S::Slot, 84},
      {"End Color", "Edit21", 1, S::Slot, 87},     {"&Center", "Edit16", 1, S::Slot, 14},
  };
  return swatches;
}

const std::array<DetectorEntry, 6>& DetectorEntries() {
  // Five whole-number counts with no decimals, ranging from 1 to 10000, then the scale with one
  // decimal from 0.01. This order matches DetectorValues and SetDetectorValues index by index.
  static const std::array<DetectorEntry, 6> entries = {{
      {"NEdit1", "Const NN", 0, 1, 10000},
      {"NEdit2", "Const R", 0, 1, 10000},
      {"NEdit3", "Const RR", 0, 1, 10000},
      {"NEdit4", "Const Time2", 0, 1, 10000},
      {"NEdit5", "Const No2", 0, 1, 10000},
      {"NEdit6", "Scale", 1, 0.01, 10000},
  }};
  return entries;
}

std::array<double, 6> DetectorValues(const DetectorSettings& d) {
  return {static_cast<double>(d.constevnn), static_cast<double>(d.convalr),
          static_cast<double>(d.zak),       static_cast<double>(d.contime),
          static_cast<double>(d.constev),   d.scale};
}

void SetDetectorValues(DetectorSettings& d, const std::array<double, 6>& v) {
  // std::nearbyint rounds in the current rounding mode, by default to nearest with ties to even,
  // so an entry of 2.5 becomes 2 and 3.5 becomes 4. The scale is stored unrounded.
  d.constevnn = static_cast<int>(std::nearbyint(v[0]));
  d.convalr = static_cast<int>(std::nearbyint(v[1]));
  d.zak = static_cast<int>(std::nearbyint(v[2]));
  d.contime = static_cast<int>(std::nearbyint(v[3]));
  d.constev = static_cast<int>(std::nearbyint(v[4]));
  d.scale = v[5];
}

DetectorSettings DefaultDetectorFor(int inputFormat, bool smallAnimal) {
  // Only input kind 18 takes the med-NATIC defaults; smallAnimal matters only for the standard
  // set.
  return inputFormat == 18 ? DefaultMedNaticDetector() : DefaultStandardDetector(smallAnimal);
}

std::string InvalidLowFrequencyMessage() {
  return "Invalid Low Frequency entry!\r\n(Value must be in the range of 0 to 5 Hz)";
}

std::string InvalidHighFrequencyMessage() {
  return "Invalid High Frequency entry!\r\n(Value must be in the range of 1 to 100 Hz)";
}

TPreferenceValues CurrentPreferenceValues() {
  TPreferenceValues v;
  // Clamping keeps an out-of-range ActivePreset from indexing outside the tables: 0 reads table 1,
  // and anything above PresetTableCount reads the last table.
  const int p = std::clamp(ActivePreset, 1, PresetTableCount);
  v.table = PresetTables[static_cast<std::size_t>(p)];
  v.zoomBorder = ZoomBorderColors[static_cast<std::size_t>(p)];
  v.zoomArea = ZoomAreaColors[static_cast<std::size_t>(p)];
  v.detector = DetectorValues(ActiveDetector);
  v.lowCutoff = FilterLowCutoff;
  v.highCutoff = FilterHighCutoff;
  v.rrFolder = SystemFolders[1];
  v.ecgExtension = ECGFileExtension;
  // The text extension is kept in the Text format section, not among the global fields.
  v.textExtension = Format(FormatSection::Text).TextExtension;
  v.showRWaveGraph = ShowRWaveGraph;
  v.rriPathIsECGPath = RRIPathIsECGPath;
  v.hmsLeadingZero = HMSLeadingZero;
  v.rriHeader = RRIHeaderEnabled;
  v.autosaveRRI = AutosaveRRIMode;
  v.saveSettings = SaveSettingsMode;
  return v;
}

void ApplyPreferenceValues(const TPreferenceValues& v) {
  const auto p = static_cast<std::size_t>(std::clamp(ActivePreset, 1, PresetTableCount));
  PresetTables[p] = v.table;
  // Table 2 has no zoom colours of its own.
  if (p != 2) {
    ZoomBorderColors[p] = v.zoomBorder;
    ZoomAreaColors[p] = v.zoomArea;
  }
  // With kind 18, only the med-NATIC set changes, and the global filter cutoffs and the standard
  // set stay as they were. Otherwise the cutoffs go into both the active detector and the global
  // filter, and the standard set becomes a copy of the active one.
  if (InputFormat == 18) {
    SetDetectorValues(MedNaticDetector, v.detector);
    MedNaticDetector.lowCutoff = v.lowCutoff;
    MedNaticDetector.highCutoff = v.highCutoff;
  } else {
    SetDetectorValues(ActiveDetector, v.detector);
    ActiveDetector.lowCutoff = FilterLowCutoff = v.lowCutoff;
    ActiveDetector.highCutoff = FilterHighCutoff = v.highCutoff;
    StandardDetector = ActiveDetector;
  }
  ShowRWaveGraph = v.showRWaveGraph;
  // The output folder takes the RR folder as it stood before the dialog; the
  // new one takes effect at the next open command.
  RROutputFolder = v.rriPathIsECGPath ? SourceFolder : RRFolder;
  SystemFolders[1] = v.rrFolder;
  RRIPathIsECGPath = v.rriPathIsECGPath;
  HMSLeadingZero = v.hmsLeadingZero;
  RRIHeaderEnabled = v.rriHeader;
  SystemFolders[24] = v.ecgExtension;
  // At most six characters are kept: "abcdefgh" is stored as "abcdef".
  Format(FormatSection::Text).TextExtension = v.textExtension.substr(0, 6);
  SaveSettingsMode = v.saveSettings;
  AutosaveRRIMode = v.autosaveRRI;
}

void WritePreferenceKeys(platform::TBiggerIniFile& ini) {
  // The fixed order in which general keys are looked up among the startup keys.
  static const std::vector<std::pair<std::string, std::string>> order = {
      {"settings", "savesett."},
      {"General", "autosave RRI"},
      {"General", "screen"},
      {"General", "delete ADC source"},
      {"General", "sampling rate"},
      {"General", "show R-Wave graph"},
      {"General", "RRIpath is ECGpath"},
      {"General", "h:m:s leading zero"},
      {"General", "zoomrob1"},
      {"General", "zoomarea1"},
      {"General", "zoomrob2"},
      {"General", "zoomarea2"},
  };
  const auto& all = StartupSettingKeys();
  std::vector<SettingKey> keys;
  // Adds only the first startup key that matches, and adds nothing for a pair that is not among
  // them.
  auto pick = [&](const std::string& section, const std::string& key) {
    for (const auto& k : all)
      if (k.section == section && k.key == key) {
        keys.push_back(k);
        return;
      }
  };
  for (const auto& [section, key] : order) pick(section, key);
  for (const auto& k : ExitHandlerKeys())
    if (k.section == "System" || k.section == "Text Format") keys.push_back(k);
  // Three sections times nine keys give up to 27 picks, with each section's keys in this order.
  for (const char* section : {"R-wave Detector", "ECG Filter", "medNATIC Format"})
    for (const char* key : {"constevnn", "convalr", "zak", "contime", "constev", "scale", "active",
                            "low freq.", "high freq."})
      pick(section, key);
  // keys holds them in the order they were added: the listed general keys, the System and Text
  // Format exit keys, then the detector and filter sections.
  WriteSettingKeys(ini, keys);
}

}  // namespace prep
