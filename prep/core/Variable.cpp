/*
 * Defines the program's shared global state with its start values, and the small helpers that keep
 * linked globals consistent. These helpers set the edition flags from one letter, copy folders and
 * extensions out of SystemFolders, choose the active detector by input kind, and keep the rate
 * factor and samples-per-millisecond together. ResetVariables puts the listed globals back to the
 * start values the definitions give. The registry helpers build key names from the edition flags,
 * so SetEdition must run before them. They reach the registry only through the RegistryAccess
 * callback and report false when the maker key or the callback is missing.
 */
#include "prep/core/Variable.h"

#include <algorithm>
#include <ctime>
#include <fstream>

#include "platform/ProgramFolder.h"
#include "platform/Registry.h"

namespace prep {

char EditionCode = 0;
bool LongTermEdition = false;
bool SmallAnimalEdition = false;
bool NodraEdition = false;
bool HeartRateTurbulenceEdition = false;

std::string WorkFolder;
std::array<std::string, SystemFolderCount> SystemFolders;
std::string ECGFolder, RRFolder, ADCFolder;
std::string ECGFileExtension, ADCFileExtension;
std::array<std::string, 9> ChannelFolders;
std::array<std::string, 9> ChannelExtensions;
std::string SourceFolder;
std::string RROutputFolder;
std::string AnalysisProgramFolder;
std::string LongTermAnalysisProgramFolder;
std::string NodraProgramFolder;

std::string SourceFileName;
std::string ADCFileName;
std::string OutputStem;
std::string RRIFileName;
std::string CurrentRRFile;
std::string ECGFileName;
std::string RepositoryName;
std::string MarkerFileName;
std::string RecordingDate;
std::string RecordingStartTime;
bool StartTimeKnown = false;
bool FromRepository = false;
int InputFormat = 0;
int ConverterMode = 0;
int SamplingRate = 0;
double RateFactor = 0;
double SamplesPerMs = 0.5;

// Keeps SamplesPerMs at half the factor, so a 1000 Hz recording (factor 2) gives 1 sample per ms.
// Assigning RateFactor directly would leave SamplesPerMs stale.
void SetRateFactor(double rateFactor) {
  RateFactor = rateFactor;
  SamplesPerMs = rateFactor * 0.5;
}
double WAVDisplayDivisor = 1;
int WAVResampledRate = 500;
std::string VersionText;

int SaveSettingsMode = 0;
int AutosaveRRIMode = 0;
int ActivePreset = 0;
bool TimeAxisHMS = false;
int DeleteADCSource = 0;
bool ShowRWaveGraph = false;
bool RRIPathIsECGPath = false;
bool HMSLeadingZero = false;
bool TimeOfDayAxis = false;
bool RRIHeaderEnabled = false;
bool ShowMarkers = false;
std::array<std::int32_t, 4> ZoomBorderColors{};
std::array<std::int32_t, 4> ZoomAreaColors{};
double YScaleMin = 0, YScaleMax = 0;
bool YAutoScale = false;
int ECGChannelIndex = 0;
bool SystemInvert = false;
double SystemECGGain = 0;

namespace {
// The state starts at zero, empty or false: detector sets included.
DetectorSettings ZeroDetector() {
  DetectorSettings d;
  // Sets the six detector parameters to 0; fields not named here keep whatever DetectorSettings'
  // own initialisers give.
  d.constevnn = d.convalr = d.zak = d.contime = d.constev = 0;
  d.scale = 0;
  return d;
}
}  // namespace

DetectorSettings StandardDetector = ZeroDetector();
DetectorSettings MedNaticDetector = ZeroDetector();
DetectorSettings ActiveDetector = ZeroDetector();
bool FilterEnabled = false;
double FilterLowCutoff = 0, FilterHighCutoff = 0;
std::array<double, FilterPreviewCapacity + 1> FilterInput{};
std::array<double, FilterPreviewCapacity + 1> FilterOutput{};

// The order must match the FormatSection enumerators, since this array is indexed by them:
// FormatSection::MedNatic (15) names "medNATIC Format".
const std::array<std::string_view, FormatSectionCount> FormatSectionNames = {"BIN Format",
                                                                             "Vitaport",
                                                                             "Europe",
                                                                             "Text Format",
                                                                             "Embla",
                                                                             "RAW Format",
                                                                             "AcqKnowledge Format",
                                                                             "CSV Format",
                                                                             "CODAS Format",
                                                                             "MIT Format",
                                                                             "VAGUS Format",
                                                                             "SON Format",
                                                                             "Poly5/TMS Format",
                                                                             "Dataquest Format",
                                                                             "DynaVision Format",
                                                                             "medNATIC Format",
                                                                             "DSI Ponemah Format",
                                                                             "DSIA Ponemah Format",
                                                                             "WAV Format",
                                                                             "Mortara Format",
                                                                             "Custo med Format"};
std::array<TFormatSettings, FormatSectionCount> FormatSettings;

BeatArray RRIntervals{};
BeatArray BeatTimes{};
int BeatCount = 0;
BeatArray InsertWork1{}, InsertWork2{};
std::array<std::int16_t, MaxSampleIndex + 1> ECGSamples{};

TMarkerList Markers;

std::array<PresetTable, PresetTableCount + 1> PresetTables{};
std::array<std::string, MaxSettingsFileLines + 1> SettingsFileLines;
int SettingsLineCount = 0;
std::vector<std::string> SettingsFileOverflowLines;

void SetEdition(char code) {
  // Only NodraEdition and HeartRateTurbulenceEdition are cleared for every letter. 'k' and unknown
  // letters leave LongTermEdition and SmallAnimalEdition as they were, so 'g' followed by 'k'
  // keeps both true with NodraEdition set.
  EditionCode = code;
  NodraEdition = false;
  HeartRateTurbulenceEdition = false;
  switch (code) {
    case 'a':
      LongTermEdition = false;
      SmallAnimalEdition = false;
      break;
    case 'b':
      LongTermEdition = true;
      SmallAnimalEdition = false;
      break;
    case 'f':
      LongTermEdition = false;
      SmallAnimalEdition = true;
      break;
    case 'g':
      LongTermEdition = true;
      SmallAnimalEdition = true;
      break;
    case 'k':
      NodraEdition = true;
      break;
    case 'l':
      LongTermEdition = false;
      SmallAnimalEdition = false;
      HeartRateTurbulenceEdition = true;
      break;
    default:
      break;
  }
}

std::string EditionKey(bool longTerm, bool smallAnimal) {
  // The bools index as 0 or 1: longTerm true with smallAnimal false picks keys[1][0], "LT-Korv".
  static const char* const keys[2][2] = {{"Korv", "SA-Korv"}, {"LT-Korv", "SA-LTKorv"}};
  return keys[longTerm][smallAnimal];
}

void RefreshFolderCopies() {
  // SystemFolders layout: 0 ECG, 1 RR, 6 ADC, 7..14 channel folders 1..8, 15 ADC extension, 16..23
  // channel extensions 1..8, 24 ECG extension. Extensions are cut to their first 6 characters;
  // shorter ones are copied whole.
  ECGFolder = SystemFolders[0];
  RRFolder = SystemFolders[1];
  ADCFolder = SystemFolders[6];
  for (int i = 1; i <= 8; ++i) {
    ChannelFolders[i] = SystemFolders[6 + i];
    ChannelExtensions[i] = SystemFolders[15 + i].substr(0, 6);
  }
  ADCFileExtension = SystemFolders[15].substr(0, 6);
  ECGFileExtension = SystemFolders[24].substr(0, 6);
}

void ChooseActiveDetector() {
  // Input kind 18 is the one FormatSectionOfInputKind maps to the medNATIC section. The cut-offs
  // are copied so that the filter globals follow the chosen set.
  ActiveDetector = InputFormat == 18 ? MedNaticDetector : StandardDetector;
  FilterLowCutoff = ActiveDetector.lowCutoff;
  FilterHighCutoff = ActiveDetector.highCutoff;
}

FilterStatus FilterBuffer(FilterType type, int count, double cutoff, double lowCutoff,
                          double highCutoff, double sampleTime) {
  // count is clamped to 0..10000 and both spans start at element 1, matching the 1-based preview
  // arrays. A count of 12000 filters 10000 values, and a negative count passes empty spans.
  const auto n = static_cast<std::size_t>(std::clamp(count, 0, FilterPreviewCapacity));
  return FilterBuffer(type, std::span<const double>(FilterInput.data() + 1, n),
                      std::span<double>(FilterOutput.data() + 1, n), cutoff, lowCutoff, highCutoff,
                      sampleTime);
}

TFormatSettings& Format(FormatSection section) {
  return FormatSettings[static_cast<std::size_t>(section)];
}

bool FormatSectionOfInputKind(int inputKind, FormatSection& section) {
  using F = FormatSection;
  // Indexed by input kind. Entries 0 and 1 are never read because of the range check below, and
  // kinds 4 and 10 share the Europe section; kind 18, for example, gives MedNatic.
  static const F byKind[24] = {
      F::BIN,      F::BIN,        F::BIN,          F::Vitaport, F::Europe,    F::Text,
      F::Embla,    F::RAW,        F::AcqKnowledge, F::CSV,      F::Europe,    F::CODAS,
      F::MIT,      F::VAGUS,      F::SON,          F::Poly5TMS, F::Dataquest, F::DynaVision,
      F::MedNatic, F::DSIPonemah, F::DSIAPonemah,  F::WAV,      F::Mortara,   F::CustoMed};
  // On false the section argument is left unchanged.
  if (inputKind < 2 || inputKind > 23) return false;
  section = byKind[inputKind];
  return true;
}

// Values mirror the definitions above, including SamplesPerMs 0.5 with RateFactor 0, which
// SetRateFactor(0) would not give.
void ResetVariables() {
  LongTermEdition = SmallAnimalEdition = NodraEdition = HeartRateTurbulenceEdition = false;
  EditionCode = 0;
  WorkFolder.clear();
  SystemFolders = {};
  ECGFolder.clear();
  RRFolder.clear();
  ADCFolder.clear();
  ECGFileExtension.clear();
  ADCFileExtension.clear();
  ChannelFolders = {};
  ChannelExtensions = {};
  SourceFolder.clear();
  RROutputFolder.clear();
  AnalysisProgramFolder.clear();
  LongTermAnalysisProgramFolder.clear();
  NodraProgramFolder.clear();
  SourceFileName.clear();
  ADCFileName.clear();
  OutputStem.clear();
  RRIFileName.clear();
  CurrentRRFile.clear();
  ECGFileName.clear();
  RepositoryName.clear();
  MarkerFileName.clear();
  RecordingDate.clear();
  RecordingStartTime.clear();
  StartTimeKnown = FromRepository = false;
  InputFormat = ConverterMode = SamplingRate = 0;
  RateFactor = 0;
  SamplesPerMs = 0.5;
  VersionText.clear();
  SaveSettingsMode = AutosaveRRIMode = ActivePreset = DeleteADCSource = 0;
  TimeAxisHMS = ShowRWaveGraph = RRIPathIsECGPath = HMSLeadingZero = TimeOfDayAxis = false;
  RRIHeaderEnabled = ShowMarkers = false;
  ZoomBorderColors = {};
  ZoomAreaColors = {};
  YScaleMin = YScaleMax = 0;
  YAutoScale = false;
  ECGChannelIndex = 0;
  SystemInvert = false;
  SystemECGGain = 0;
  StandardDetector = MedNaticDetector = ActiveDetector = ZeroDetector();
  FilterEnabled = false;
  FilterLowCutoff = FilterHighCutoff = 0;
  FilterInput.fill(0);
  FilterOutput.fill(0);
  FormatSettings = {};
  // Only the count is cleared; the beat and sample arrays keep their values, and BeatCount 0 marks
  // the series empty.
  BeatCount = 0;
  Markers = {};
  PresetTables = {};
  SettingsFileLines = {};
  SettingsLineCount = 0;
  SettingsFileOverflowLines.clear();
}

// ---- Registry ----

std::string EditionRegistryKey() {
  // Nodra takes precedence over the long-term and small-animal flags.
  return NodraEdition ? "Nodra" : EditionKey(LongTermEdition, SmallAnimalEdition);
}

namespace {

bool ReadProgramDir(const RegistryAccess& registry, const std::string& key, std::string& folder) {
  // Without the maker key or an open callback nothing is read and folder keeps its value.
  // Otherwise true is returned, whatever string ReadString gives.
  if (!registry.makerKeyExists || !registry.open) return false;
  folder = registry.open(key).ReadString("ProgramDir");
  return true;
}

}  // namespace

bool GetAnalysisProgramDir(const RegistryAccess& registry, std::string& folder) {
  // Always the short-term key for the current animal flag, such as "SA-Korv" when
  // SmallAnimalEdition is set, whatever LongTermEdition says.
  return ReadProgramDir(registry, EditionKey(false, SmallAnimalEdition), folder);
}

bool GetLongTermAnalysisProgramDir(const RegistryAccess& registry, std::string& folder) {
  // The long-term key, "LT-Korv" or "SA-LTKorv", even in a short-term edition.
  return ReadProgramDir(registry, EditionKey(true, SmallAnimalEdition), folder);
}

bool GetNodraProgramDir(const RegistryAccess& registry, std::string& folder) {
  return ReadProgramDir(registry, "Nodra", folder);
}

std::string RRWindowStateKey() {
  // Nodra is checked before HRT, so a Nodra edition always gets "Nodra", and HRT editions never
  // use the Korv keys.
  return NodraEdition                 ? "Nodra"
         : HeartRateTurbulenceEdition ? "HRT"
                                      : EditionKey(LongTermEdition, SmallAnimalEdition);
}

bool EnsureRRWindowState(const RegistryAccess& registry) {
  if (!registry.makerKeyExists || !registry.open) return false;
  platform::TRegistry& key = registry.open(RRWindowStateKey());
  // The default "2" is written only when State reads empty, so a placement saved earlier is kept.
  if (key.ReadString("State", "", RRWindowStateSubKey).empty())
    key.WriteString("State", "2", RRWindowStateSubKey);
  return true;
}

// ---- Files ----

bool GetFileDateAndSize(const std::string& fileName, std::int64_t& size, std::string& dateText) {
  std::error_code ec;
  // The error_code overload reports a missing or unreadable file through ec instead of throwing.
  // In that case false is returned with size and dateText untouched.
  const auto bytes = std::filesystem::file_size(fileName, ec);
  if (ec) return false;
  size = static_cast<std::int64_t>(bytes);
  // When no modification time is available, the size is still returned and dateText keeps its old
  // value.
  if (const auto t = platform::FileModificationTime(fileName)) {
    static const char* const months[12] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
    std::tm tm{};
    localtime_r(&*t, &tm);
    // Maps the 24-hour clock to the 12-hour one: hour 0 becomes 12 AM, 12 becomes 12 PM and 15
    // becomes 3 PM.
    const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    char buf[64];
    // Month names are English whatever the locale, tm_year counts from 1900 and the time is local.
    // Hour 15, minute 7 prints "03:07 PM".
    std::snprintf(buf, sizeof buf, "%s %d. %d - %02d:%02d %s", months[tm.tm_mon], tm.tm_mday,
                  tm.tm_year + 1900, hour12, tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
    dateText = buf;
  }
  return true;
}

}  // namespace prep
