/*
 * Binds the program's setting globals to sections and keys of INI text, and loads and saves the
 * settings files of the work folder. Each key is a SettingKey record that points at a global or a
 * format field; ReadSettingKeys and WriteSettingKeys move values between an ini file and those
 * targets, and ranged keys that fail their check take the built-in default. LoadSystemSettings
 * reads the system file, else its ".dfl" default copy, else the built-in text, keeps the raw lines
 * for RestoreSettingsFile, then reads the startup keys. Preset tables of integer lines load with
 * the same fallback and are written back by SaveSettingsTables. ReadInstallInfo can refresh the
 * files from their default copies.
 */
#include "prep/core/Settings.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/Registry.h"
#include "platform/SettingValues.h"
#include "prep/core/TessinaDefaults.h"
#include "shared/Numbers.h"

namespace prep {

// The small-animal edition uses its own name for each of the three files; the two functions below
// choose the same way.
std::string SystemSettingsFileName(bool smallAnimal) {
  return smallAnimal ? "saRRsys.cfg" : "DIrizuru.cfg";
}
std::string CustomPresetFileName(bool smallAnimal) {
  return smallAnimal ? "saRRcus.cfg" : "RRcustom.cfg";
}
std::string StandardPresetFileName(bool smallAnimal) {
  return smallAnimal ? "saRRsta.cfg" : "RRstand.cfg";
}

// Cuts at the first dot, not the last: "RRstand.cfg" gives "RRstand.dfl", "a.b.cfg" gives "a.dfl",
// and a name without a dot gets ".dfl" appended whole.
std::string DefaultCopyName(std::string_view name) {
  return std::string(name.substr(0, name.find('.'))) + ".dfl";
}

namespace {

using T = SettingType;

// Leaves minValue and maxValue at SettingKey's defaults, so ReadSettingKeys treats the key as
// unranged; a maxLength of 0 puts no cap on a text's length.
SettingKey Key(std::string section, std::string key, T type,
               std::variant<int*, bool*, std::string*, double*> target, std::size_t maxLength = 0) {
  return {std::move(section), std::move(key), type, target, maxLength};
}

// The bounds are inclusive and only matter when they differ; ReadSettingKeys then reads the key
// through RangedValue.
SettingKey Ranged(SettingKey key, double minValue, double maxValue) {
  key.minValue = minValue;
  key.maxValue = maxValue;
  return key;
}

// The detector's limits are those of the preferences dialog. The dialog's
// 1 .. 10000 for "convalr" would refuse its own defaults (-1800, -800): that
// key is bounded by size alone.
void AddDetectorKeys(std::vector<SettingKey>& keys, const std::string& section,
                     DetectorSettings& d) {
  // Each key points at a field of the DetectorSettings passed in, so the same list serves
  // StandardDetector and MedNaticDetector under their own sections.
  keys.push_back(Ranged(Key(section, "constevnn", T::Integer, &d.constevnn), 1, 10000));
  keys.push_back(Ranged(Key(section, "convalr", T::Integer, &d.convalr), -10000, 10000));
  keys.push_back(Ranged(Key(section, "zak", T::Integer, &d.zak), 1, 10000));
  keys.push_back(Ranged(Key(section, "contime", T::Integer, &d.contime), 1, 10000));
  keys.push_back(Ranged(Key(section, "constev", T::Integer, &d.constev), 1, 10000));
  keys.push_back(Ranged(Key(section, "scale", T::Float, &d.scale), 0.01, 10000));
}

// The band-pass cut-offs, with the filter page's limits.
void AddCutoffKeys(std::vector<SettingKey>& keys, const std::string& section, DetectorSettings& d) {
  keys.push_back(Ranged(Key(section, "low freq.", T::Float, &d.lowCutoff), 0.01, 5));
  keys.push_back(Ranged(Key(section, "high freq.", T::Float, &d.highCutoff), 1, 100));
}

// Which fields each format section holds: S source directory, D delete source,
// R sampling rate kept in the file, O offset, C channel, G gain, Z zero adjust,
// I invert, F filter. [Vitaport] and [Embla] keep their delete-source in
// [Converter]; [BIN Format]'s source folder is [System] "ECG directory".
std::string_view FieldsOf(FormatSection s) {
  using F = FormatSection;
  // Any section not listed gets "SDCGZIF". For RAW, "SDROCGF" yields source directory, delete
  // source, sampling rate, offset, ECG channel, ECG gain and filter, in that order.
  switch (s) {
    case F::BIN:
      return "DROGZIF";
    case F::Vitaport:
    case F::Embla:
      return "SROGF";
    case F::Europe:
      return "SDOCGZIF";
    case F::Text:
      return "SDROCGZIF";
    case F::RAW:
      return "SDROCGF";
    case F::CSV:
      return "SDRCGZIF";
    case F::Dataquest:
    case F::MedNatic:
      return "SDGZIF";
    case F::WAV:
      return "SD";
    default:
      return "SDCGZIF";
  }
}

// Names of the keys a format-open handler writes after its conversion.
std::vector<std::string_view> HandlerKeyNames(FormatSection s) {
  using F = FormatSection;
  // The order here is the order of FormatHandlerKeys' result. A name must match a key
  // FormatSectionKeys makes for the section, or be "RRI first line", to produce a key.
  switch (s) {
    case F::BIN:
      return {"delete source", "sampling rate", "offset", "ECG gain",
              "zero adj.",     "invert",        "filter"};
    case F::Vitaport:
      return {"source directory", "sampling rate", "offset", "ECG gain", "format", "filter"};
    case F::Embla:
      return {"source directory", "sampling rate", "offset", "ECG gain", "filter"};
    case F::Europe:
      return {"source directory", "ECG gain",       "zero adj.",     "offset",
              "delete source",    "ECG channel",    "little endian", "invert",
              "RRI format",       "RRI first line", "filter"};
    case F::Text:
      return {"source directory", "delete source", "sampling rate", "offset", "ECG channel",
              "ECG gain",         "zero adj.",     "invert",        "filter"};
    case F::RAW:
      return {"delete source", "sampling rate", "no. of channels", "offset",
              "ECG channel",   "ECG gain",      "filter"};
    case F::CSV:
      return {"delete source", "sampling rate", "ECG channel", "ECG gain",
              "zero adj.",     "invert",        "filter"};
    case F::Dataquest:
    case F::MedNatic:
      return {"delete source", "ECG gain", "zero adj.", "invert", "filter"};
    case F::WAV:
      return {"delete source", "smooth"};
    default:
      return {"delete source", "ECG channel", "ECG gain", "zero adj.", "invert", "filter"};
  }
}

std::string SectionName(FormatSection s) {
  // Indexes FormatSectionNames by the enum's value, so that table's order has to follow the
  // enum's.
  return std::string(FormatSectionNames[static_cast<std::size_t>(s)]);
}

}  // namespace

// The letters of FieldsOf give the common keys in their order, and the switch after adds the keys
// only one section has.
std::vector<SettingKey> FormatSectionKeys(FormatSection s) {
  using F = FormatSection;
  const std::string sec = SectionName(s);
  // The keys point into the section's own TFormatSettings, so reading them writes straight into
  // Format(s).
  TFormatSettings& f = Format(s);
  std::vector<SettingKey> keys;
  for (char field : FieldsOf(s)) {
    switch (field) {
      case 'S':
        keys.push_back(Key(sec, "source directory", T::Text, &f.SourceDirectory));
        break;
      case 'D':
        keys.push_back(Key(sec, "delete source", T::Integer, &f.DeleteSource));
        break;
      case 'R':
        keys.push_back(Key(sec, "sampling rate", T::Integer, &f.SamplingRate));
        break;
      case 'O':
        // Only [Europe] stores its offset as a float; the other sections read and write it as an
        // integer.
        keys.push_back(Key(sec, "offset", s == F::Europe ? T::Float : T::Integer, &f.Offset));
        break;
      case 'C':
        keys.push_back(Key(sec, "ECG channel", T::Integer, &f.ECGChannel));
        break;
      case 'G':
        keys.push_back(Key(sec, "ECG gain", T::Float, &f.ECGGain));
        break;
      case 'Z':
        keys.push_back(Key(sec, "zero adj.", T::Integer, &f.ZeroAdjust));
        break;
      case 'I':
        keys.push_back(Key(sec, "invert", T::Boolean, &f.Invert));
        break;
      case 'F':
        keys.push_back(Key(sec, "filter", T::Boolean, &f.Filter));
        break;
    }
  }
  switch (s) {
    case F::Vitaport:
      keys.push_back(Key(sec, "format", T::Integer, &f.RecordFormat));
      break;
    case F::Europe:
      keys.push_back(Key(sec, "little endian", T::Boolean, &f.LittleEndian));
      keys.push_back(Key(sec, "RRI format", T::Integer, &f.RRIFormat));
      break;
    case F::Text:
      // A longer TXT extension read from the file is cut to 6 characters.
      keys.push_back(Key(sec, "TXT extension", T::Text, &f.TextExtension, 6));
      break;
    case F::RAW:
      keys.push_back(Key(sec, "no. of channels", T::Integer, &f.ChannelCount));
      break;
    case F::DynaVision:
      keys.push_back(Key(sec, "baseline", T::Integer, &f.Baseline));
      break;
    case F::WAV:
      keys.push_back(Key(sec, "smooth", T::Integer, &f.Smooth));
      // "time window 1" to "time window 3" are bound to TimeWindows[0] to TimeWindows[2].
      for (int i = 0; i < 3; ++i)
        keys.push_back(
            Key(sec, "time window " + std::to_string(i + 1), T::Integer, &f.TimeWindows[i]));
      break;
    default:
      break;
  }
  return keys;
}

// For each handler name in turn, copies the matching keys of FormatSectionKeys; a name that
// matches none adds nothing.
std::vector<SettingKey> FormatHandlerKeys(FormatSection s) {
  using F = FormatSection;
  const auto all = FormatSectionKeys(s);
  std::vector<SettingKey> keys;
  for (std::string_view name : HandlerKeyNames(s)) {
    if (name == "RRI first line") {
      // This key is bound to the global RRIHeaderEnabled rather than to a format field, under the
      // section's own name, so [Europe] and [General] hold the same value.
      keys.push_back(Key(SectionName(s), "RRI first line", T::Boolean, &RRIHeaderEnabled));
      continue;
    }
    for (const auto& k : all)
      if (k.key == name) keys.push_back(k);
  }
  // The Vitaport and Embla converters share one delete-source key.
  if (s == F::Vitaport || s == F::Embla)
    keys.push_back(Key("Converter", "delete source", T::Integer, &Format(s).DeleteSource));
  return keys;
}

// SystemFolders slots: 0 ECG dir, 1 RR dir, 6 ADC dir, 7..14 channel dirs, 15 ADC extension,
// 16..23 channel extensions, 24 ECG extension. For example "Channel 3 dir." is slot 9 and "Channel
// 3 ext." slot 18. Slot 2 is [General] "screen".
std::vector<SettingKey> ExitHandlerKeys() {
  std::vector<SettingKey> keys;
  keys.push_back(Key("System", "ADC directory", T::Text, &SystemFolders[6]));
  keys.push_back(Key("System", "ECG directory", T::Text, &SystemFolders[0]));
  keys.push_back(Key("System", "RR directory", T::Text, &SystemFolders[1]));
  for (int i = 1; i <= 8; ++i)
    keys.push_back(
        Key("System", "Channel " + std::to_string(i) + " dir.", T::Text, &SystemFolders[6 + i]));
  keys.push_back(Key("System", "ADC extension", T::Text, &SystemFolders[15]));
  for (int i = 1; i <= 8; ++i)
    keys.push_back(
        Key("System", "Channel " + std::to_string(i) + " ext.", T::Text, &SystemFolders[15 + i]));
  keys.push_back(Key("System", "ECG extension", T::Text, &SystemFolders[24]));
  keys.push_back(Key("System", "ECG index", T::Integer, &ECGChannelIndex));
  // Despite the [System] run above, the list ends with [Text Format] and [General] keys as well.
  keys.push_back(
      Key("Text Format", "TXT extension", T::Text, &Format(FormatSection::Text).TextExtension, 6));
  keys.push_back(Key("General", "RRI first line", T::Boolean, &RRIHeaderEnabled));
  return keys;
}

namespace {

// Keys are listed section by section; read order matters wherever two keys share a target.
std::vector<SettingKey> BuildStartupSettingKeys() {
  using F = FormatSection;
  std::vector<SettingKey> k;
  auto add = [&k](std::vector<SettingKey> more) { k.insert(k.end(), more.begin(), more.end()); };
  k.push_back(Key("settings", "savesett.", T::Integer, &SaveSettingsMode));
  k.push_back(Key("General", "autosave RRI", T::Integer, &AutosaveRRIMode));
  k.push_back(Key("General", "screen", T::Text, &SystemFolders[2]));
  k.push_back(Key("General", "time axis format", T::Boolean, &TimeAxisHMS));
  k.push_back(Key("General", "delete ADC source", T::Integer, &DeleteADCSource));
  k.push_back(Key("General", "sampling rate", T::Integer, &SamplingRate));
  k.push_back(Key("General", "default format", T::Integer, &InputFormat));
  k.push_back(Key("General", "show R-Wave graph", T::Boolean, &ShowRWaveGraph));
  k.push_back(Key("General", "RRIpath is ECGpath", T::Boolean, &RRIPathIsECGPath));
  k.push_back(Key("General", "h:m:s leading zero", T::Boolean, &HMSLeadingZero));
  k.push_back(Key("General", "time", T::Boolean, &TimeOfDayAxis));
  k.push_back(Key("General", "RRI first line", T::Boolean, &RRIHeaderEnabled));
  k.push_back(Key("General", "zoomrob1", T::Integer, &ZoomBorderColors[1]));
  k.push_back(Key("General", "zoomarea1", T::Integer, &ZoomAreaColors[1]));
  k.push_back(Key("General", "zoomrob2", T::Integer, &ZoomBorderColors[3]));
  k.push_back(Key("General", "zoomarea2", T::Integer, &ZoomAreaColors[3]));
  // [System]: folders and extensions, then the ECG channel settings.
  for (const auto& e : ExitHandlerKeys())
    if (e.section == "System" && e.key != "ECG index") k.push_back(e);
  k.push_back(Key("System", "ECG index", T::Integer, &ECGChannelIndex));
  k.push_back(Key("System", "invert", T::Boolean, &SystemInvert));
  k.push_back(Key("System", "ECG gain", T::Float, &SystemECGGain));
  // StandardDetector gets its detector keys here and its cut-offs from [ECG Filter] below;
  // MedNaticDetector gets both from [medNATIC Format].
  AddDetectorKeys(k, "R-wave Detector", StandardDetector);
  // Both converters read their DeleteSource from the one [Converter] key; when writing, Embla's
  // value is written second. Their format sections have no delete-source field of their own.
  k.push_back(Key("Converter", "delete source", T::Integer, &Format(F::Vitaport).DeleteSource));
  k.push_back(Key("Converter", "delete source", T::Integer, &Format(F::Embla).DeleteSource));
  add(FormatSectionKeys(F::Vitaport));
  add(FormatSectionKeys(F::BIN));
  add(FormatSectionKeys(F::Europe));
  add(FormatSectionKeys(F::Text));
  add(FormatSectionKeys(F::Embla));
  k.push_back(Key("Y scale", "minimum", T::Integer, &YScaleMin));
  k.push_back(Key("Y scale", "maximum", T::Integer, &YScaleMax));
  k.push_back(Key("Y scale", "autoscale", T::Boolean, &YAutoScale));
  for (F s : {F::RAW, F::AcqKnowledge, F::Poly5TMS, F::CSV, F::CODAS, F::MIT, F::VAGUS, F::SON})
    add(FormatSectionKeys(s));
  k.push_back(Key("ECG Filter", "active", T::Boolean, &FilterEnabled));
  AddCutoffKeys(k, "ECG Filter", StandardDetector);
  for (F s : {F::Dataquest, F::DSIPonemah, F::DSIAPonemah, F::DynaVision, F::MedNatic})
    add(FormatSectionKeys(s));
  AddDetectorKeys(k, "medNATIC Format", MedNaticDetector);
  AddCutoffKeys(k, "medNATIC Format", MedNaticDetector);
  for (F s : {F::WAV, F::Mortara, F::CustoMed}) add(FormatSectionKeys(s));
  k.push_back(Key("Markers", "show", T::Boolean, &ShowMarkers));
  return k;
}

}  // namespace

const std::vector<SettingKey>& StartupSettingKeys() {
  // Built on the first call and kept; the targets are globals, so the pointers in the list stay
  // valid.
  static const std::vector<SettingKey> keys = BuildStartupSettingKeys();
  return keys;
}

namespace {

// A ranged key's value as its text gives it; one that is no number of the
// key's kind, or lies outside the range, takes the built-in default's value,
// with a message.
double RangedValue(const SettingKey& k, const std::string& text, std::vector<std::string>* messages,
                   const platform::ValueSource& from) {
  double value = 0;
  // An integer too wide for 32 bits is a number out of every key's range.
  bool number = false, tooWide = false;
  if (k.type == T::Integer) {
    std::int32_t whole = 0;
    // NoInteger marks text that is no integer; TooWide marks an integer beyond 32 bits, such as
    // "99999999999", which is then refused as out of range.
    const IntegerText read = ReadInt32(text, whole);
    number = read != IntegerText::NoInteger;
    tooWide = read == IntegerText::TooWide;
    value = whole;
  } else {
    number = TryStrToFloatAnyDecimal(text, value);
  }
  // Example: "scale" read as "0.005" is a number but below 0.01, so it falls through to the
  // default.
  if (number && !tooWide && value >= k.minValue && value <= k.maxValue) return value;
  // The built-in texts never change: each is parsed once.
  static const auto parsed = [](bool smallAnimal) {
    platform::TBiggerIniFile ini;
    ini.SetText(BuiltInSettingsText(smallAnimal));
    return ini;
  };
  // Index 0 holds the standard edition's defaults and index 1 the small-animal edition's; both are
  // parsed when the first bad value is met and are reused afterwards.
  static const platform::TBiggerIniFile defaults[2] = {parsed(false), parsed(true)};
  // A key missing from the built-in text gives "0".
  const double replacement =
      StrToFloatAnyDecimal(defaults[SmallAnimalEdition ? 1 : 0].ReadString(k.section, k.key, "0"));
  if (messages) {
    const std::string used = FloatToStrDot(replacement);
    // A number gets an out-of-range message showing the range, such as "1..10000"; any other text
    // gets an invalid-value message. Both name the value used instead.
    messages->push_back(number ? platform::OutOfRangeMessage(
                                     text, k.section, k.key, from,
                                     FloatToStrDot(k.minValue) + ".." + FloatToStrDot(k.maxValue),
                                     used)
                               : platform::InvalidValueMessage(text, k.section, k.key, from, used));
  }
  return replacement;
}

}  // namespace

void ReadSettingKeys(const platform::TBiggerIniFile& ini, std::span<const SettingKey> keys,
                     std::vector<std::string>* messages, const platform::ValueSource& from) {
  // Only keys present in the ini change their targets; the others keep whatever value they held.
  for (const auto& k : keys) {
    if (!ini.ValueExists(k.section, k.key)) continue;
    if (k.minValue != k.maxValue) {
      // Read wide, so that no value can wrap before it is checked.
      const double value = RangedValue(k, ini.ReadString(k.section, k.key, ""), messages, from);
      // For an Integer key the value is already whole, so the int cast drops nothing.
      if (auto* i = std::get_if<int*>(&k.target))
        **i = static_cast<int>(value);
      else if (auto* d = std::get_if<double*>(&k.target))
        **d = value;
      continue;
    }
    switch (k.type) {
      case T::Integer:
        if (auto* i = std::get_if<int*>(&k.target))
          **i = ini.ReadInteger(k.section, k.key, **i);
        else if (auto* d = std::get_if<double*>(&k.target))
          **d = ini.ReadInteger(k.section, k.key, static_cast<std::int32_t>(Round(**d)));
        break;
      case T::Boolean:
        if (auto* b = std::get_if<bool*>(&k.target)) **b = ini.ReadBool(k.section, k.key, **b);
        break;
      case T::Text:
        if (auto* s = std::get_if<std::string*>(&k.target)) {
          **s = ini.ReadString(k.section, k.key, **s);
          // Cut after reading; for example "abcdefgh" with a cap of 6 becomes "abcdef".
          if (k.maxLength > 0 && (*s)->size() > k.maxLength) (*s)->resize(k.maxLength);
        }
        break;
      case T::Float:
        if (auto* d = std::get_if<double*>(&k.target))
          **d = StrToFloatAnyDecimal(ini.ReadString(k.section, k.key, ""));
        break;
    }
  }
}

// Writes every key whether or not the file held it; a double under an Integer key is rounded
// first.
void WriteSettingKeys(platform::TBiggerIniFile& ini, std::span<const SettingKey> keys) {
  for (const auto& k : keys) {
    switch (k.type) {
      case T::Integer:
        if (auto* i = std::get_if<int*>(&k.target))
          ini.WriteInteger(k.section, k.key, **i);
        else if (auto* d = std::get_if<double*>(&k.target))
          ini.WriteInteger(k.section, k.key, Round(**d));
        break;
      case T::Boolean:
        if (auto* b = std::get_if<bool*>(&k.target)) ini.WriteBool(k.section, k.key, **b);
        break;
      case T::Text:
        if (auto* s = std::get_if<std::string*>(&k.target)) ini.WriteString(k.section, k.key, **s);
        break;
      case T::Float:
        if (auto* d = std::get_if<double*>(&k.target)) ini.WriteFloat(k.section, k.key, **d);
        break;
    }
  }
}

namespace {

// The reason for a failure is dropped; the caller sees only false.
bool ReadWholeFile(const fs::path& path, std::string& text) {
  std::string error;
  return platform::ReadSettingsFile(path, text, error) == platform::SettingsFileRead::Read;
}

// Splits on '\n' and strips trailing '\r'. A final newline adds no empty line: "a\r\nb\n" gives
// "a" and "b"; empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string line(text.substr(0, nl));
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// Why a settings text is of no use to the program; empty when it is text
// without NUL bytes that holds the section header of the save mode.
std::string SettingsTextFault(std::string_view text) {
  // NUL bytes are looked for across the whole text before any line is examined.
  if (text.find('\0') != std::string_view::npos) return "It holds NUL bytes.";
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The header line must match exactly once trailing '\r' is gone; "[Settings]" or " [settings]"
    // does not count.
    if (line == "[settings]") return {};
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return "It has no [settings] section.";
}

// Reads a settings file the program can use into `text`. Otherwise false,
// with what it is ("is missing", "cannot be read", "is damaged") in `state`
// and why in `reason`; a damaged file is refused like an unreadable one.
bool ReadUsableSettings(const fs::path& path, std::string& text, std::string& state,
                        std::string& reason) {
  // A missing file has no reason to show, so the reason is cleared; a refused read keeps the
  // reason it returned.
  switch (platform::ReadSettingsFile(path, text, reason)) {
    case platform::SettingsFileRead::Missing:
      state = "is missing";
      reason.clear();
      return false;
    case platform::SettingsFileRead::Refused:
      state = "cannot be read";
      return false;
    case platform::SettingsFileRead::Read:
      break;
  }
  reason = SettingsTextFault(text);
  if (reason.empty()) return true;
  state = "is damaged";
  // The damaged file is passed to RefuseSettingsFile with its reason, as LoadSettingsTable does
  // with a bad table.
  platform::RefuseSettingsFile(path, reason);
  return false;
}

// Lines are kept from index 1 on, leaving index 0 unused; those beyond MaxSettingsFileLines go to
// the overflow list, which RestoreSettingsFile appends after them.
void KeepSettingsLines(std::string_view text) {
  SettingsFileLines = {};
  SettingsFileOverflowLines.clear();
  SettingsLineCount = 0;
  for (auto& line : SplitLines(text)) {
    if (SettingsLineCount < MaxSettingsFileLines)
      SettingsFileLines[++SettingsLineCount] = std::move(line);
    else
      SettingsFileOverflowLines.push_back(std::move(line));
  }
}

// Reads a table text: 350 lines, each starting with an integer. False with the
// reason otherwise.
bool ParsePresetTable(std::string_view text, PresetTable& table, std::string& reason) {
  const auto lines = SplitLines(text);
  // The table is built in a local copy, so the caller's table changes only when every slot has
  // been read.
  PresetTable t{};
  for (int slot = 1; slot <= PresetSlots; ++slot) {
    if (slot > static_cast<int>(lines.size())) {
      reason = "it holds only " + std::to_string(lines.size()) + " of 350 lines";
      return false;
    }
    std::string_view line = lines[slot - 1];
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    std::size_t n = 0;
    if (n < line.size() && (line[n] == '-' || line[n] == '+')) ++n;
    while (n < line.size() && line[n] >= '0' && line[n] <= '9') ++n;
    std::int32_t value = 0;
    if (!TryStrToInt(line.substr(0, n), value)) {
      reason = "line " + std::to_string(slot) + " does not start with a number";
      return false;
    }
    t[slot] = value;
  }
  table = t;
  return true;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  // Every line, the last included, ends with CRLF.
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace

std::string LoadSystemSettings(platform::TBiggerIniFile& ini) {
  const std::string name = SystemSettingsFileName(SmallAnimalEdition);
  const fs::path path = fs::path(WorkFolder) / name;
  const fs::path copy = fs::path(WorkFolder) / DefaultCopyName(name);
  std::string text, message, state, reason, copyState, copyReason;
  bool copyNamed = false;
  platform::ValueSource from;
  from.DefaultCopy = copy.string();
  from.CopyNamed = &copyNamed;
  // Order of fallback: the file, then its ".dfl" copy, then the built-in text. `from` records
  // which source was used, so value messages can name it.
  if (!ReadUsableSettings(path, text, state, reason)) {
    if (ReadUsableSettings(copy, text, copyState, copyReason)) {
      from.Origin = platform::ValueOrigin::DefaultCopy;
      message = "The settings file " + name + " " + state + "; the default settings of " +
                DefaultCopyName(name) + " are used.";
    } else {
      from.Origin = platform::ValueOrigin::Shipped;
      text = std::string(BuiltInSettingsText(SmallAnimalEdition));
      message = "The settings file " + name + " " + state + ", and its default copy " +
                DefaultCopyName(name) + " " + copyState +
                "; the built-in default settings are used.";
    }
    // Only the main file's reason is appended; the copy's reason is not shown.
    if (!reason.empty()) message += "\r\n(" + reason + ")";
  }
  // Keeps the lines of whichever text was used, so RestoreSettingsFile writes that text back.
  KeepSettingsLines(text);
  // The ini keeps the main file's path even when its text came from the copy or the built-ins, so
  // a later save writes the main file.
  ini = platform::TBiggerIniFile(path, text);
  std::vector<std::string> valueMessages;
  ReadSettingKeys(ini, StartupSettingKeys(), &valueMessages, from);
  for (const auto& m : valueMessages) message += (message.empty() ? "" : "\r\n") + m;
  // Runs only after every startup key has been read.
  ChooseActiveDetector();
  std::int32_t preset = 1;
  // [General] "screen" holds the active preset as text; only 1 and 3 are accepted, so "2" or "abc"
  // gives 1.
  if (!TryStrToInt(SystemFolders[2], preset) || (preset != 1 && preset != 3)) preset = 1;
  ActivePreset = preset;
  return message;
}

std::string LoadSettingsTable(std::string_view name, int table) {
  // Valid table numbers run from 1 to PresetTableCount.
  if (table < 1 || table > PresetTableCount)
    return "There is no preference table " + std::to_string(table) + ".";
  const fs::path path = fs::path(WorkFolder) / std::string(name);
  std::string text, reason;
  PresetTable& target = PresetTables[table];
  switch (platform::ReadSettingsFile(path, text, reason)) {
    case platform::SettingsFileRead::Read:
      // A failed parse leaves the target as it was, for the fallbacks below to fill.
      if (ParsePresetTable(text, target, reason)) return {};
      platform::RefuseSettingsFile(path, reason);
      break;
    case platform::SettingsFileRead::Missing:
      reason = "it is missing";
      break;
    case platform::SettingsFileRead::Refused:
      break;
  }
  // A reason that is a sentence (whose file it is and what mends it) ends
  // with the parenthesis, not once more before it.
  if (reason.ends_with('.')) reason.pop_back();
  const std::string copyName = DefaultCopyName(name);
  std::string why =
      "The preference file " + std::string(name) + " is not usable (" + reason + "); ";
  std::string copyReason;
  // The copy is read without refusing it when bad; its own reason is not reported.
  if (ReadWholeFile(fs::path(WorkFolder) / copyName, text) &&
      ParsePresetTable(text, target, copyReason))
    return why + "its default copy " + copyName + " is used.";
  // The built-in table's parse result is not checked.
  ParsePresetTable(BuiltInPreferenceTableText(SmallAnimalEdition), target, copyReason);
  return why + "the built-in preferences are used.";
}

bool SaveSettingsTables(std::vector<std::string>& errors) {
  bool all = true;
  // The custom file is written from table 3 and the standard file from table 1; the second is
  // tried even when the first fails.
  const std::pair<std::string, const PresetTable*> files[] = {
      {CustomPresetFileName(SmallAnimalEdition), &PresetTables[3]},
      {StandardPresetFileName(SmallAnimalEdition), &PresetTables[1]}};
  for (const auto& [name, table] : files) {
    std::string text, error;
    // One integer per slot, each line ending in CRLF.
    for (int slot = 1; slot <= PresetSlots; ++slot) text += std::to_string((*table)[slot]) + "\r\n";
    if (!platform::WriteSettingsFile(fs::path(WorkFolder) / name, text, &error)) {
      errors.push_back(error);
      all = false;
    }
  }
  return all;
}

std::vector<std::string> SaveAllSettings(platform::TBiggerIniFile& ini) {
  std::vector<std::string> errors;
  // The tables are saved before the ini; their errors land in the same list.
  SaveSettingsTables(errors);
  if (std::string error; !ini.Save(&error)) errors.push_back(error);
  return errors;
}

bool RestoreSettingsFile(std::string& error) {
  std::vector<std::string> lines;
  // The min keeps the loop inside the kept array should the count exceed its size.
  for (int i = 1; i <= std::min(SettingsLineCount, MaxSettingsFileLines); ++i)
    lines.push_back(SettingsFileLines[static_cast<std::size_t>(i)]);
  lines.insert(lines.end(), SettingsFileOverflowLines.begin(), SettingsFileOverflowLines.end());
  // The save mode is updated where its key stands, so a file whose second
  // line is something else loses nothing; a file without the key gets it
  // as its second line.
  const std::string saveKey = "savesett.=" + std::to_string(SaveSettingsMode);
  auto isSaveKey = [](const std::string& line) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) return false;
    // Only blanks after the key are trimmed, so a line with blanks before "savesett." does not
    // match.
    std::string key = line.substr(0, eq);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    return key == "savesett.";
  };
  const auto it = std::find_if(lines.begin(), lines.end(), isSaveKey);
  // Only the first matching line is replaced. Otherwise the key goes at index 1, or at 0 in an
  // empty list: ["[settings]","x=1"] becomes ["[settings]","savesett.=2","x=1"] when the mode is
  // 2.
  if (it != lines.end())
    *it = saveKey;
  else
    lines.insert(lines.begin() + std::min<std::size_t>(1, lines.size()), saveKey);
  return platform::WriteSettingsFile(
      fs::path(WorkFolder) / SystemSettingsFileName(SmallAnimalEdition), JoinLines(lines), &error);
}

void RefreshSettingsFile(const fs::path& folder, std::string_view name) {
  std::string text;
  // Without a readable default copy the file is left untouched.
  if (!ReadWholeFile(folder / DefaultCopyName(name), text)) return;
  auto lines = SplitLines(text);
  // Every refreshed file, the system file included, is cut to PresetSlots lines.
  if (lines.size() > static_cast<std::size_t>(PresetSlots)) lines.resize(PresetSlots);
  std::string error;
  // Written whole over the old file: a failure keeps the old one.
  platform::WriteSettingsFile(folder / std::string(name), JoinLines(lines), &error);
}

void RefreshSettingsFiles(const fs::path& folder) {
  RefreshSettingsFile(folder, SystemSettingsFileName(SmallAnimalEdition));
  RefreshSettingsFile(folder, CustomPresetFileName(SmallAnimalEdition));
  RefreshSettingsFile(folder, StandardPresetFileName(SmallAnimalEdition));
}

bool ReadInstallInfo(const RegistryAccess& registry, std::string& programFolder) {
  // Without the maker's key or an accessor, returns false and leaves programFolder unchanged.
  if (!registry.makerKeyExists || !registry.open) return false;
  platform::TRegistry& key = registry.open(EditionRegistryKey());
  programFolder = key.ReadString("ProgramDir");
  if (key.ReadString("Binst") == "1") {
    // The folder is stored with a trailing separator; the files lie in it.
    std::string folder = programFolder;
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    RefreshSettingsFiles(folder);
  }
  // Binst is reset to "0" on every call, so a flag of "1" refreshes the files only once.
  key.WriteString("Binst", "0");
  return true;
}

}  // namespace prep
