#include "analysis/core/Settings.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <variant>

#include "analysis/core/BelvaroDefaults.h"
#include "analysis/core/Editions.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/SegmentFFTPoints.h"
#include "analysis/core/Variable.h"
#include "platform/ProgramDocument.h"
#include "platform/SettingValues.h"
#include "shared/Numbers.h"

namespace belvaro {

std::string ProgramFile(const std::string& name) { return ProgramFolder + "/" + name; }

std::string ShippedFolder;

std::string ShippedDocument(const std::string& name) {
  return platform::ProgramDocumentPath(ShippedFolder, ProgramFolder, name);
}

namespace {

// The file SettingsFileLines were read from (the settings file or its default
// copy); empty when none was read.
std::string settingsLinesSource;

using VarPtr = std::variant<std::string*, int32_t*, uint8_t*, uint16_t*, bool*, double*>;

// One key of the settings file. Min/Max bound integer keys (the variable's
// type range unless the program needs less); a value out of them takes the
// shipped one. A real key with Highest must be a number in 0 .. Highest().
struct SettingKey {
  const char* Section;
  const char* Key;
  VarPtr Var;
  long long Min = 0, Max = 0;
  double (*Highest)() = nullptr;
};

// The shipped settings of the edition, built in: what a key takes when
// neither the settings file nor its default copy holds it, or holds a value
// the program cannot use. Parsed once; the texts never change.
const TBiggerIniFile& ShippedSettings() {
  static const auto parsed = [](bool smallAnimal) {
    TBiggerIniFile ini;
    ini.SetText(BuiltInSettingsText(smallAnimal));
    return ini;
  };
  static const TBiggerIniFile shipped[2] = {parsed(false), parsed(true)};
  return shipped[SmallAnimalEdition ? 1 : 0];
}

constexpr long long kInt32Min = INT32_MIN, kInt32Max = INT32_MAX;

constexpr const char* kBandKeys[BandCount] = {"ulf", "vlf", "lf", "hf", "vhf"};

// "f-lf-min", "f-lf-max" (end "min" or "max").
std::string BandLimitKey(int band, const char* end) {
  return std::string("f-") + kBandKeys[band] + "-" + end;
}

// The key table in read order. Importer sections sit between "Lomb" and
// "Markers" and after "Edit", as start-up reads them.
std::vector<SettingKey> KeyTable() {
  auto& io = ImportOptions;
  std::vector<SettingKey> t = {
      {"settings", "savesett.", &SaveSettingsMode, kInt32Min, kInt32Max},
      {"System", "Data directory", &DataFolder},
      {"System", "Results directory", &ResultsFolder},
      {"System", "where", &ExportFileName},
  };
  for (int g = 0; g < ExportGroups; ++g)
    t.push_back({"System", ExportGroupKeys[g], &ExportSelectionText[g]});
  std::vector<SettingKey> rest = {
      {"System", "export", &ExportEnabled},
      {"System", "onexit", &ExportOnExit},
      {"System", "default format", &InputKind, 1, 21},
      {"System", "screen", &CurrentPreferenceSet, 1, 3},
      {"System", "Report format", &ReportPaper, 0, 1},
      {"System", "time format", &ActualTimeFormat},
      {"System", "time axis", &TimeAxisHMS},
      {"System", "tsegment", &SegmentLength, 1, 86400},
      {"System", "ol", &SegmentStepSetting, 0, 100},
      {"System", "overlap", &OverlapEnabled},
      {"System", "nu", &NormalizedUnits},
      {"System", "max. segments", &MaxSegments, 2, MaxTFSegments},
      {"Statistics", "NN", &NNThresholdIndex, 0, 2},
      {"Statistics", "NNcustom", &NNThresholdTable[2], 0, 65535},
      {"Statistics", "decimals1", &Decimals1, 0, 9},
      {"Statistics", "decimals2", &Decimals2, 0, 9},
      {"Lomb", "Power", &LombPower},
      {"Lomb", "Smooth", &LombSmooth},
      {"CSV Format", "RRI column", &io.CSVRRIColumn, 0, 255},
      {"CSV Format", "offset", &io.CSVOffset, kInt32Min, kInt32Max},
      {"CSV Format", "gain", &io.CSVGain},
      {"CSV Format", "ECG format", &io.CSVECGFormat, 0, 65535},
      {"Burdick Format", "RRI column", &io.BurdickRRIColumn, 0, 255},
      {"Burdick Format", "offset", &io.BurdickOffset, kInt32Min, kInt32Max},
      {"Burdick Format", "gain", &io.BurdickGain},
      {"Burdick Format", "ECG format", &io.BurdickECGFormat, 0, 65535},
      {"Burdick Format", "remove ect", &io.BurdickRemoveEct},
      {"Burdick Format", "max. dRRI", &io.BurdickMaxDRRI, 0, 65535},
      {"Mortara Format", "sampling rate", &io.MortaraSamplingRate, 0, 65535},
      {"Mortara Format", "remove ect", &io.MortaraRemoveEct},
      {"Mortara Format", "max. dRRI", &io.MortaraMaxDRRI, 0, 65535},
      {"Mortara Format", "nr. RRI", &io.MortaraNrRRI, 0, 65535},
      {"Mini-Logger Format", "RRI column", &io.MiniLoggerRRIColumn, 0, 255},
      {"Mini-Logger Format", "offset", &io.MiniLoggerOffset, kInt32Min, kInt32Max},
      {"Text Format", "file extension", &io.TextFormatExtension},
      {"Text Format", "scale", &io.TextScale},
      {"Text Format", "offset", &io.TextOffset[1], 0, 255},
      {"Text Format", "RRI column", &io.TextRRIColumn[1], 0, 255},
      {"Text Format", "ECG format", &io.TextECGFormat[1], 0, 255},
      {"Text Format", "gain", &io.TextGain[1]},
      {"Zymed Format", "ECG format (one)", &io.ZymedECGFormatOne, 0, 65535},
      {"Zymed Format", "APC", &io.ZymedAPC},
      {"Zymed Format", "SUBTYPE", &io.ZymedSUBTYPE},
      {"Zymed Format", "ARFCT", &io.ZymedARFCT},
      {"Zymed Format", "AESC", &io.ZymedAESC},
      {"Zymed Format", "remove ect", &io.ZymedRemoveEct},
      {"Zymed Format", "max. dRRI", &io.ZymedMaxDRRI, 0, 65535},
      {"Finometer Format", "RRI column", &io.FinometerRRIColumn, 0, 255},
      {"Finometer Format", "Markers column", &io.FinometerMarkersColumn, 0, 255},
      {"Finometer Format", "offset", &io.FinometerOffset, kInt32Min, kInt32Max},
      {"Finometer Format", "gain", &io.FinometerGain},
      {"Finometer Format", "ECG format", &io.FinometerECGFormat, 0, 65535},
      {"Finometer Format", "file extension", &io.FinometerExtension},
      {"Finometer Format", "show markers", &io.FinometerShowMarkers},
      {"Reynolds Dat Format", "aberrant", &io.ReynoldsAberrant},
      {"Reynolds Dat Format", "inhibited", &io.ReynoldsInhibited},
      {"Reynolds Dat Format", "paced", &io.ReynoldsPaced},
      {"Reynolds Dat Format", "hrvexc", &io.ReynoldsHrvexc},
      {"Markers", "show", &ShowMarkers},
      // 0 is what the time-frequency window leaves behind: no graph kind chosen.
      {"Sequential FFT", "default screen", &SequentialDisplayKind, 0, 10},
  };
  t.insert(t.end(), rest.begin(), rest.end());
  for (int b = 0; b < BandCount; ++b) {
    t.push_back({"Freq. Limits", nullptr, &BandLow[b], 0, 0, HighestBandFrequency});
    t.push_back({"Freq. Limits", nullptr, &BandHigh[b], 0, 0, HighestBandFrequency});
  }
  for (int b = 0; b < BandCount; ++b) t.push_back({"Freq. Limits", nullptr, &BandEnabled[b]});
  // Band key names are built once and kept alive for the table's life.
  static std::vector<std::string> bandNames = [] {
    std::vector<std::string> n;
    for (int b = 0; b < BandCount; ++b) {
      n.push_back(BandLimitKey(b, "min"));
      n.push_back(BandLimitKey(b, "max"));
    }
    for (int b = 0; b < BandCount; ++b) n.push_back(std::string(kBandKeys[b]) + "-enable");
    return n;
  }();
  std::size_t bandIndex = 0;
  for (auto& k : t)
    if (k.Key == nullptr) k.Key = bandNames[bandIndex++].c_str();
  std::vector<SettingKey> tail = {
      {"Scale", "RRI/HR", &ViewMode, 1, 2},
      {"Scale", "auto", &YAutoScale, kInt32Min, kInt32Max},
      {"Scale", "RRImin", &RRScaleMin, kInt32Min, kInt32Max},
      {"Scale", "RRImax", &RRScaleMax, kInt32Min, kInt32Max},
      {"Scale", "HRmin", &HRScaleMin, kInt32Min, kInt32Max},
      {"Scale", "HRmax", &HRScaleMax, kInt32Min, kInt32Max},
      // "AR" "resolution" is handled on its own (it is stored as 1 / value).
      {"Edit", "auto", &EditAutomatic},
      {"Edit", "ID", &EditIdentification, 0, 1},
      {"Edit", "corr", &EditCorrection, 0, 1},
      {"Edit", "nr rri", &EditPrecedingBeats, 2, 1000},
      {"Edit", "proc", &EditPercent, 1, 100},
      {"Edit", "sd", &EditSDFactor},
      {"Chart Format", "offset", &io.ChartOffset, kInt32Min, kInt32Max},
      {"Chart Format", "RRI column", &io.ChartRRIColumn, 0, 255},
      {"Chart Format", "ECG format", &io.ChartECGFormat, 0, 255},
      {"Chart Format", "gain", &io.ChartGain},
      {"Nexfin Format", "RRI column", &io.NexfinRRIColumn, 0, 255},
      {"Nexfin Format", "offset", &io.NexfinOffset, kInt32Min, kInt32Max},
      {"Nexfin Format", "gain", &io.NexfinGain},
      {"Nexfin Format", "ECG format", &io.NexfinECGFormat, 0, 255},
  };
  t.insert(t.end(), tail.begin(), tail.end());
  return t;
}

constexpr double kMinARResolutionHz = 0.0001, kMaxARResolutionHz = 1;

template <typename T>
void SetInteger(T* p, long long v) {
  *p = static_cast<T>(v);
}

double ShippedReal(const char* section, const char* key) {
  return StrToFloatAnyDecimal(ShippedSettings().ReadString(section, key, ""));
}

using platform::Quoted;
using platform::ValueOrigin;
using platform::ValueSource;

// A real key: read as written with either decimal separator; one with a
// range that is no number or lies outside it takes the shipped value, and
// the message quotes the text the file holds. True when the value is used
// as written.
bool ReadReal(const TBiggerIniFile& ini, const SettingKey& k, double& var,
              SettingsMessages& messages, const ValueSource& from) {
  double v = 0;
  const std::string text = ini.ReadString(k.Section, k.Key, "");
  const bool number = TryStrToFloatAnyDecimal(text, v);
  if (!k.Highest) {
    var = number ? v : 0;
    return number;
  }
  const double highest = k.Highest(), shipped = ShippedReal(k.Section, k.Key);
  if (number && v >= 0 && v <= highest) {
    var = v;
    return true;
  }
  const std::string used = FloatToStrDot(shipped);
  messages.push_back(number ? platform::OutOfRangeMessage(text, k.Section, k.Key, from,
                                                          "0.." + FloatToStrDot(highest), used)
                            : platform::InvalidValueMessage(text, k.Section, k.Key, from, used));
  var = shipped;
  return false;
}

// Reads one key into its variable; false when a real key's value is not
// used as written.
bool ReadKey(const TBiggerIniFile& ini, const SettingKey& k, SettingsMessages& messages,
             const ValueSource& from) {
  const bool present = ini.ValueExists(k.Section, k.Key);
  bool asWritten = true;
  std::visit(
      [&](auto* p) {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, std::string>) {
          *p = ini.ReadString(k.Section, k.Key, *p);
        } else if constexpr (std::is_same_v<T, double>) {
          if (present) asWritten = ReadReal(ini, k, *p, messages, from);
        } else if constexpr (std::is_same_v<T, bool>) {
          *p = ini.ReadBool(k.Section, k.Key, *p);
        } else {
          if (!present) return;
          const std::string text = ini.ReadString(k.Section, k.Key, "");
          int32_t v = 0;
          const IntegerText read = ReadInt32(text, v);
          // An integer too wide for 32 bits is a number out of every key's range.
          if (read == IntegerText::Fits && v >= k.Min && v <= k.Max) {
            SetInteger(p, v);
            return;
          }
          const long long shipped = ShippedSettings().ReadInteger(k.Section, k.Key, 0);
          const std::string used = std::to_string(shipped);
          const std::string range = std::to_string(k.Min) + ".." + std::to_string(k.Max);
          messages.push_back(
              read == IntegerText::NoInteger
                  ? platform::InvalidValueMessage(text, k.Section, k.Key, from, used)
                  : platform::OutOfRangeMessage(text, k.Section, k.Key, from, range, used));
          SetInteger(p, shipped);
        }
      },
      k.Var);
  return asWritten;
}

void WriteKey(TBiggerIniFile& ini, const char* section, const char* key) {
  for (const auto& k : KeyTable()) {
    if (std::string(k.Section) != section || std::string(k.Key) != key) continue;
    std::visit(
        [&](auto* p) {
          using T = std::remove_pointer_t<decltype(p)>;
          if constexpr (std::is_same_v<T, std::string>)
            ini.WriteString(section, key, *p);
          else if constexpr (std::is_same_v<T, double>)
            ini.WriteString(section, key, FloatToStrDot(*p));
          else if constexpr (std::is_same_v<T, bool>)
            ini.WriteBool(section, key, *p);
          else
            ini.WriteInteger(section, key, static_cast<int32_t>(*p));
        },
        k.Var);
    return;
  }
}

std::string ReadWholeFile(const std::string& path, bool& ok, std::string* error = nullptr) {
  std::string text, reason;
  ok = platform::ReadSettingsFile(path, text, reason) == platform::SettingsFileRead::Read;
  if (!ok && error) *error = reason;
  return text;
}

std::string CannotReadMessage(const std::string& path, const std::string& reason) {
  return "The settings file \"" + path + "\" cannot be read; defaults are used.\r\n(" + reason +
         ")";
}

// A file without a single key the program knows is no settings file (random
// bytes, a truncated or foreign file): its keys would all be missing.
bool HoldsSettings(const TBiggerIniFile& ini) {
  for (const auto& k : KeyTable())
    if (ini.ValueExists(k.Section, k.Key)) return true;
  return ini.ValueExists("AR", "resolution");
}

// The start message when keys took their shipped values: the default copy
// that failed to provide them (its path left out when an earlier message
// gave it), and the first few keys (a message box must fit the screen).
std::string ShippedValuesMessage(const TBiggerIniFile& ini, const TBiggerIniFile& defaults,
                                 const std::vector<std::pair<std::string, std::string>>& keys,
                                 bool copyNamed) {
  constexpr std::size_t kNamed = 5;
  std::string named;
  for (std::size_t i = 0; i < keys.size() && i < kNamed; ++i) {
    if (i > 0) named += i + 1 == keys.size() ? " and " : ", ";
    if (i == 0 || keys[i].first != keys[i - 1].first) named += "[" + keys[i].first + "] ";
    named += "\"" + keys[i].second + "\"";
  }
  if (keys.size() > kNamed) named += " and " + std::to_string(keys.size() - kNamed) + " more";
  const std::string settings = "\"" + ini.FileName().string() + "\"";
  const std::string copy = "\"" + defaults.FileName().string() + "\"";
  std::error_code ec;
  if (!std::filesystem::exists(defaults.FileName(), ec))
    return "The default settings file " + copy +
           " is missing; shipped defaults are used for what " + settings + " lacks: " + named + ".";
  if (!defaults.LoadError().empty())
    return "The default settings file " + copy +
           " cannot be read; shipped defaults are used for what " + settings + " lacks: " + named +
           ".\r\n(" + defaults.LoadError() + ")";
  return "Neither " + settings + " nor its default copy" + (copyNamed ? "" : " " + copy) +
         " holds " + named + "; shipped defaults are used.";
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string PreferenceText(const PreferenceTable& table) {
  std::string text;
  for (int k = 1; k <= PreferenceSlots; ++k) text += std::to_string(table[k]) + "\r\n";
  return text;
}

bool LoadTableFile(const std::string& name, PreferenceTable& table, SettingsMessages& messages) {
  std::string text, reason;
  const platform::SettingsFileRead state =
      platform::ReadSettingsFile(ProgramFile(name), text, reason);
  const bool ok = state == platform::SettingsFileRead::Read;
  PreferenceTable read{};
  if (ok && ParsePreferenceTable(text, read)) {
    table = read;
    return true;
  }
  if (ok) platform::RefuseSettingsFile(ProgramFile(name), "A line holds no integer.");
  const std::string copy = DefaultCopyName(name);
  bool copyOk = false;
  const std::string copyText = ReadWholeFile(ProgramFile(copy), copyOk);
  PreferenceTable fromCopy{};
  const bool copyUsable = copyOk && ParsePreferenceTable(copyText, fromCopy);
  // A file that is there but cannot be read says why (another member's,
  // say, with what mends it).
  messages.push_back("The preference file \"" + name + "\" " +
                     (ok ? "is damaged" : "cannot be read") + "; " +
                     (copyUsable ? "its default copy is used." : "built-in defaults are used.") +
                     (state == platform::SettingsFileRead::Refused ? "\r\n(" + reason + ")" : ""));
  table = copyUsable ? fromCopy : PreferenceTable{};
  return false;
}

// What a band limit took at start, for what is said about it: the text of
// the file it came from, and that file (the shipped values for one replaced).
struct BandLimitRead {
  std::string Text;
  ValueSource From;
};

// A band whose minimum is not below its maximum has no width, and its power
// would read 0 whatever the data. Which of the two is wrong cannot be told,
// so the band takes the shipped pair. The message blames only what a file
// holds: beside a value that was replaced or taken from elsewhere, it names
// the value the program took, not a number the settings file does not hold.
void CheckBandWidth(int b, const BandLimitRead& lowRead, const BandLimitRead& highRead,
                    SettingsMessages& messages) {
  const auto i = static_cast<std::size_t>(b);
  if (BandLow[i] < BandHigh[i]) return;
  const std::string min = BandLimitKey(b, "min"), max = BandLimitKey(b, "max");
  const double low = ShippedReal("Freq. Limits", min.c_str()),
               high = ShippedReal("Freq. Limits", max.c_str());
  const std::string used = "; " + FloatToStrDot(low) + " and " + FloatToStrDot(high) + " are used.";
  const ValueOrigin lowFrom = lowRead.From.Origin, highFrom = highRead.From.Origin;
  if (lowFrom == highFrom) {
    messages.push_back("Values " + Quoted(lowRead.Text) + " of [Freq. Limits] " + Quoted(min) +
                       " and " + Quoted(highRead.Text) + " of " + Quoted(max) + lowRead.From.In() +
                       " put the band's minimum at or above its maximum" + used);
  } else {
    // The settings file before its default copy before the shipped values.
    const bool blameLow = lowFrom < highFrom;
    const BandLimitRead& blamed = blameLow ? lowRead : highRead;
    const BandLimitRead& other = blameLow ? highRead : lowRead;
    const std::string otherKey = Quoted(blameLow ? max : min);
    const std::string taken =
        other.From.Origin == ValueOrigin::Shipped
            ? "the shipped value taken for " + otherKey
            : "the value taken for " + otherKey + " from " + other.From.File();
    messages.push_back("Value " + Quoted(blamed.Text) + " of [Freq. Limits] " +
                       Quoted(blameLow ? min : max) + blamed.From.In() + " is not " +
                       (blameLow ? "below " : "above ") +
                       FloatToStrDot(blameLow ? BandHigh[i] : BandLow[i]) + ", " + taken + used);
  }
  BandLow[i] = low;
  BandHigh[i] = high;
}

// The segment dialog once offered FFT point counts as if every segment were
// sampled at 0.5 s, so at 0.1 s a 32..63-s segment had 64 points, its first
// 6.4 s, and the common block kept that count, exit after exit. A count the
// user chose cannot be told from one that was forced, except where the
// earlier rule offered no other: only that count, in a block written before
// the present rule (no mark), is brought up to the present default. The
// mark goes into the block in memory, so the exit saves it and a count
// chosen afterwards stays.
//
// Settings kept as read (save mode 1, or 2 answered No) never take the mark
// to disk, so every start finds the same block and brings it up again. What
// was said about it is kept in the registry, which the exit writes in every
// save mode, and is said again only when the block comes to that state anew.
void UpdateFFTPointsToTheRule(SettingsMessages& messages, TRegistry* registry) {
  constexpr double kEarlierRuleInterval = 0.5;
  constexpr int32_t kRuleMark = 1;
  constexpr const char* kToldValue = "FFT points told";
  if (!LongTermEdition || !(SamplingInterval > 0) || SamplingInterval == kEarlierRuleInterval)
    return;
  const auto nothingToSay = [registry] {
    if (registry && registry->ValueExists(kToldValue)) registry->DeleteValue(kToldValue);
  };
  int32_t& mark = Slot(Common::Tachogram::FFTPointsRule);
  if (mark == kRuleMark) return nothingToSay();
  mark = kRuleMark;
  int32_t& points = Slot(Common::Tachogram::FFTPoints);
  const int32_t earlier = SegFFTDefaultPoints(SegmentLength, kEarlierRuleInterval);
  const bool forced = !SegFFTPointsOffered(SegmentLength, earlier / 2, kEarlierRuleInterval);
  const int32_t now = SegFFTDefaultPoints(SegmentLength, SamplingInterval);
  if (!forced || points != earlier || now == earlier) return nothingToSay();
  const std::string said = "Value " + std::to_string(points) + " of the FFT data points (line " +
                           std::to_string(Common::Tachogram::FFTPoints.Number) + " of \"" +
                           ProgramFile(CurrentEdition().CommonFile) +
                           "\") is the only count earlier versions offered for " +
                           std::to_string(SegmentLength) + "-s segments; " + std::to_string(now) +
                           " is used. Set Time Segment chooses another count.";
  points = now;
  if (registry) {
    if (registry->ReadString(kToldValue) == said) return;
    registry->WriteString(kToldValue, said);
  }
  messages.push_back(said);
}

}  // namespace

bool ParsePreferenceTable(const std::string& text, PreferenceTable& table) {
  table.fill(0);
  const auto lines = SplitLines(text);
  for (int k = 1; k <= PreferenceSlots && k <= static_cast<int>(lines.size()); ++k) {
    // An integer read that skips the rest of the line.
    const char* s = lines[k - 1].c_str();
    char* end = nullptr;
    const long long v = std::strtoll(s, &end, 10);
    if (end == s || v < INT32_MIN || v > INT32_MAX) return false;
    table[k] = static_cast<int32_t>(v);
  }
  return true;
}

bool ReadSettingsLines(const std::string& path, SettingsMessages& messages, std::string* whole) {
  bool ok = false;
  std::string reason;
  const std::string text = ReadWholeFile(path, ok, &reason);
  for (auto& l : SettingsFileLines) l.clear();
  SettingsFileLineCount = 0;
  settingsLinesSource.clear();
  if (ok && !HoldsSettings(TBiggerIniFile(path, text))) {
    reason = "It holds no valid setting.";
    platform::RefuseSettingsFile(path, reason);
    ok = false;
  }
  if (!ok) {
    messages.push_back(CannotReadMessage(path, reason));
    return false;
  }
  if (whole) *whole = text;
  const auto lines = SplitLines(text);
  const int count = static_cast<int>(std::min<std::size_t>(lines.size(), MaxSettingsLines));
  for (int i = 0; i < count; ++i) SettingsFileLines[i + 1] = lines[i];
  SettingsFileLineCount = count;
  // A longer file is still the user's: its first lines are used and kept.
  if (lines.size() > static_cast<std::size_t>(MaxSettingsLines))
    messages.push_back("The settings file has more than " + std::to_string(MaxSettingsLines) +
                       " lines; the lines after line " + std::to_string(MaxSettingsLines) +
                       " are not kept when the settings are restored.");
  settingsLinesSource = path;
  return true;
}

void ReadSettingsKeys(const TBiggerIniFile& ini, SettingsMessages& messages,
                      const TBiggerIniFile* defaults, TRegistry* registry) {
  const TBiggerIniFile& shipped = ShippedSettings();
  std::vector<std::pair<std::string, std::string>> takenFromShipped;
  // The file that holds a key: the settings, else the defaults, else the
  // shipped values.
  auto source = [&](const char* section, const char* key) -> const TBiggerIniFile& {
    if (ini.ValueExists(section, key)) return ini;
    if (defaults && defaults->ValueExists(section, key)) return *defaults;
    if (shipped.ValueExists(section, key)) takenFromShipped.emplace_back(section, key);
    return shipped;
  };
  // The band limits are the only keys with a highest value; each band is
  // checked once both its limits are read.
  std::vector<BandLimitRead> limits;
  bool copyNamed = false;
  for (const auto& k : KeyTable()) {
    const TBiggerIniFile& file = source(k.Section, k.Key);
    ValueSource from;
    from.CopyNamed = &copyNamed;
    if (defaults) from.DefaultCopy = defaults->FileName().string();
    if (&file == &shipped)
      from.Origin = ValueOrigin::Shipped;
    else if (&file != &ini)
      from.Origin = ValueOrigin::DefaultCopy;
    const bool asWritten = ReadKey(file, k, messages, from);
    if (k.Highest) {
      if (!asWritten) from.Origin = ValueOrigin::Shipped;
      limits.push_back({file.ReadString(k.Section, k.Key, ""), from});
      if (limits.size() == 2 * BandCount)
        for (int b = 0; b < BandCount; ++b)
          CheckBandWidth(b, limits[2 * static_cast<std::size_t>(b)],
                         limits[2 * static_cast<std::size_t>(b) + 1], messages);
    }
    if (std::string(k.Section) == "Scale" && std::string(k.Key) == "HRmax") {
      // "AR" sits between "Scale" and "Edit" in the read order.
      const auto read = [](const TBiggerIniFile& file) {
        return StrToFloatAnyDecimal(file.ReadString("AR", "resolution", ""));
      };
      const double v = read(source("AR", "resolution"));
      // The range the preferences page offers; a finer one would not fit
      // the integer it is kept in.
      double resolution = v;
      if (!(v >= kMinARResolutionHz && v <= kMaxARResolutionHz)) {
        resolution = read(shipped);
        messages.push_back(
            "Value " + FloatToStrDot(v) + " of [AR] \"resolution\" is out of range (" +
            FloatToStrDot(kMinARResolutionHz) + ".." + FloatToStrDot(kMaxARResolutionHz) + "); " +
            FloatToStrDot(resolution) + " is used.");
      }
      ARResolution = static_cast<int32_t>(Round(1 / resolution));
    }
  }
  if (defaults && !takenFromShipped.empty())
    messages.push_back(ShippedValuesMessage(ini, *defaults, takenFromShipped, copyNamed));
  DecodeExportSelections(messages);
  AdjustSegmentStep();
  UpdateFFTPointsToTheRule(messages, registry);
}

void DecodeExportSelections(SettingsMessages& messages) {
  for (int g = 0; g < ExportGroups; ++g) {
    ExportItems[g].fill(false);
    if (g == 4 && LongTermEdition) continue;  // czf selections stay off
    std::string& text = ExportSelectionText[g];
    const int needed = ExportGroupDecoded[g];
    if (static_cast<int>(text.size()) < needed) {
      if (!text.empty())
        messages.push_back(std::string("The export selection [System] \"") + ExportGroupKeys[g] +
                           "\" is too short; the missing items are off.");
      text.resize(needed, '0');
    }
    for (int k = 0; k < needed; ++k) ExportItems[g][k] = text[k] == '1';
  }
}

void AdjustSegmentStep() {
  if (SegmentLength <= 0) SegmentLength = ShippedSettings().ReadInteger("System", "tsegment", 0);
  if (SegmentStepSetting < 0) SegmentStepSetting = 0;
  SegmentStepSetting -= 1;
  do {
    SegmentStepSetting += 1;
  } while (Round(double(SegmentLength) * SegmentStepSetting / 100) <= 0);
  SegmentStepPercent = (OverlapEnabled && LongTermEdition) ? SegmentStepSetting : 100;
}

double HighestBandFrequency() {
  constexpr double kSmallAnimalInterval = 0.1;
  return 0.5 / (SamplingInterval > 0 ? SamplingInterval : kSmallAnimalInterval);
}

void WriteExitKeys(TBiggerIniFile& ini) {
  WriteKey(ini, "System", "Results directory");
  WriteKey(ini, "System", "where");
  for (int g = 0; g < ExportGroups; ++g) WriteKey(ini, "System", ExportGroupKeys[g]);
  for (const char* key :
       {"export", "onexit", "time format", "time axis", "tsegment", "ol", "overlap", "nu"})
    WriteKey(ini, "System", key);
  for (const char* key : {"NN", "NNcustom", "decimals1", "decimals2"})
    WriteKey(ini, "Statistics", key);
  WriteKey(ini, "Lomb", "Power");
  WriteKey(ini, "Lomb", "Smooth");
  WriteKey(ini, "Sequential FFT", "default screen");
  WriteKey(ini, "System", "screen");
  for (int b = 0; b < BandCount; ++b) {
    WriteKey(ini, "Freq. Limits", (std::string(kBandKeys[b]) + "-enable").c_str());
    WriteKey(ini, "Freq. Limits", BandLimitKey(b, "min").c_str());
    WriteKey(ini, "Freq. Limits", BandLimitKey(b, "max").c_str());
  }
  for (const char* key : {"RRI/HR", "auto", "RRImin", "RRImax", "HRmin", "HRmax"})
    WriteKey(ini, "Scale", key);
  if (ARResolution > 0) ini.WriteString("AR", "resolution", FloatToStrDot(1.0 / ARResolution));
  for (const char* key : {"auto", "ID", "corr", "nr rri", "proc", "sd"}) WriteKey(ini, "Edit", key);
}

bool RestoreSettingsFile(const std::string& path, std::string* error) {
  if (SettingsFileLineCount == 0) return true;  // nothing was read: nothing to restore
  // The user's file that was refused at start stays as it is, and is named.
  if (platform::SettingsFileRefused(path, error)) return false;
  // Lines that came from the default copy never replace a file of the user's.
  std::error_code ec;
  if (settingsLinesSource != path && std::filesystem::exists(path, ec)) return true;
  std::string text = SettingsFileLines[1] + "\r\n";
  text += "savesett.=" + std::to_string(SaveSettingsMode) + "\r\n";
  for (int i = 3; i <= SettingsFileLineCount; ++i) text += SettingsFileLines[i] + "\r\n";
  return platform::WriteSettingsFile(path, text, error);
}

bool LoadSettingsTable(const std::string& name, int set, SettingsMessages& messages) {
  return LoadTableFile(name, PreferenceTables[set], messages);
}

bool LoadCommonSettings(SettingsMessages& messages) {
  return LoadTableFile(CurrentEdition().CommonFile, CommonPreferenceTable, messages);
}

bool SaveSettingsTables(SettingsMessages& messages) {
  const auto& e = CurrentEdition();
  const std::pair<const char*, const PreferenceTable*> files[] = {
      {e.CustomFile, &PreferenceTables[3]},
      {e.StandardFile, &PreferenceTables[1]},
      {e.PresentationFile, &PreferenceTables[2]},
      {e.CommonFile, &CommonPreferenceTable}};
  bool all = true;
  for (const auto& [name, table] : files) {
    std::string error;
    if (!platform::WriteSettingsFile(ProgramFile(name), PreferenceText(*table), &error)) {
      messages.push_back(error);
      all = false;
    }
  }
  return all;
}

bool ReadInstallInfo(TRegistry& registry, std::string& programDir) {
  if (!registry.ValueExists("ProgramDir")) return false;
  programDir = registry.ReadString("ProgramDir");
  ProductVersion = registry.ReadString("Product version");
  if (registry.ReadString("Ainst") == "1") {
    // The refresh works on the folder as read, with its trailing separator.
    const std::string saved = ProgramFolder;
    ProgramFolder = programDir;
    while (!ProgramFolder.empty() && (ProgramFolder.back() == '/' || ProgramFolder.back() == '\\'))
      ProgramFolder.pop_back();
    RefreshSettingsFiles();
    ProgramFolder = saved;
  }
  registry.WriteString("Ainst", "0");
  return true;
}

bool EnsureWindowState(TRegistry& registry) {
  if (registry.ReadString("State").empty()) registry.WriteString("State", "2");
  return true;
}

void RefreshSettingsFile(const std::string& name) {
  const std::string path = ProgramFile(name);
  bool ok = false;
  const std::string copy = ReadWholeFile(ProgramFile(DefaultCopyName(name)), ok);
  if (!ok) return;
  // Only as many lines as the copy has: padding a settings file to 320 lines
  // would push it past what start-up reads.
  std::string text;
  const auto lines = SplitLines(copy);
  for (std::size_t i = 0; i < lines.size() && i < PreferenceSlots; ++i) text += lines[i] + "\r\n";
  std::string error;
  platform::WriteSettingsFile(path, text, &error);
}

void RefreshSettingsFiles() {
  const auto& e = CurrentEdition();
  for (const char* name :
       {e.SettingsFile, e.CommonFile, e.CustomFile, e.StandardFile, e.PresentationFile})
    RefreshSettingsFile(name);
}

void SaveSettingsAtExit(TBiggerIniFile& ini, const std::string& settingsPath, Prompt& prompt,
                        SettingsMessages& messages) {
  int mode = SaveSettingsMode;
  if (mode == 2) {
    const auto answer =
        prompt.Message(PromptKind::Confirmation, "Save Setting Changes?", PromptButtons::YesNo);
    mode = answer == PromptAnswer::Yes ? 0 : 1;
  }
  std::string error;
  if (mode == 0) {
    SaveSettingsTables(messages);
    if (!ini.Save(&error)) messages.push_back(error);
  } else if (mode == 1) {
    if (!RestoreSettingsFile(settingsPath, &error)) messages.push_back(error);
  }
}

}  // namespace belvaro
