#pragma once
// Global state of the file-preparation program. Every window and reader reads
// and writes these directly; all exist from start-up to exit with fixed
// capacities. Index bases are part of the contract: beat and sample arrays
// start at 0; markers, settings lines, preference slots, channel folders and
// the detector's preset tables at 1 (element 0 unused).
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/FileInfo.h"
#include "prep/detect/IIRFILDelf.h"
#include "prep/detect/RWaveDetector.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/handover/TextNumbers.h"

namespace platform {
class TRegistry;
}

namespace prep {

// ---- Capacities ----------------------------------------------------------------
inline constexpr int MaxBeatIndex = 1000000;    // beat arrays [0..1000000]
inline constexpr int MaxSampleIndex = 1000000;  // ECG sample window [0..1000000]
inline constexpr int MarkerPlaces = 256;        // marker arrays [1..256]; at most 255 held
inline constexpr int MaxSettingsFileLines = 300;
inline constexpr int PresetSlots = 350;
inline constexpr int PresetTableCount = 3;
inline constexpr int FilterPreviewCapacity = 10000;
inline constexpr int SystemFolderCount = 30;

// ---- Edition -------------------------------------------------------------------
extern char EditionCode;
extern bool LongTermEdition;
extern bool SmallAnimalEdition;
extern bool NodraEdition;
extern bool HeartRateTurbulenceEdition;
// Sets the four flags from the letter ('a', 'b', 'f', 'g', 'k' or 'l').
void SetEdition(char code);
// "Korv", "SA-Korv", "LT-Korv", "SA-LTKorv" by [LongTerm][SmallAnimal].
std::string EditionKey(bool longTerm, bool smallAnimal);

// ---- Folders and file extensions --------------------------------------------------
extern std::string WorkFolder;
extern std::array<std::string, SystemFolderCount> SystemFolders;  // [0..29]
extern std::string ECGFolder, RRFolder, ADCFolder;
extern std::string ECGFileExtension, ADCFileExtension;  // at most 6 characters
extern std::array<std::string, 9> ChannelFolders;       // [1..8]
extern std::array<std::string, 9> ChannelExtensions;    // [1..8], at most 6 characters
extern std::string SourceFolder;
extern std::string RROutputFolder;
extern std::string AnalysisProgramFolder;
extern std::string LongTermAnalysisProgramFolder;
extern std::string NodraProgramFolder;
// Refreshes the copies from SystemFolders.
void RefreshFolderCopies();

// ---- Current recording --------------------------------------------------------------
extern std::string SourceFileName;
extern std::string ADCFileName;
extern std::string OutputStem;
extern std::string RRIFileName;
extern std::string CurrentRRFile;
extern std::string ECGFileName;
extern std::string RepositoryName;
extern std::string MarkerFileName;
extern std::string RecordingDate;
extern std::string RecordingStartTime;
extern bool StartTimeKnown;
extern bool FromRepository;
extern int InputFormat;    // 0..23
extern int ConverterMode;  // 0, 1, 3, 4, 7
extern int SamplingRate;   // Hz, [General] "sampling rate"
extern double RateFactor;  // sampling rate / 500
// The WAV kind: every displayed ECG sample (the envelope) is divided by the
// divisor its conversion set; the rate of its 500 Hz means.
extern double WAVDisplayDivisor;
extern int WAVResampledRate;
extern double SamplesPerMs;  // RateFactor * 0.5; starts at 0.5
// RateFactor and the SamplesPerMs that follows from it, set together.
void SetRateFactor(double rateFactor);
extern std::string VersionText;

// ---- General settings ------------------------------------------------------------------
extern int SaveSettingsMode;  // 0 save at exit, 1 keep the file as read, 2 ask
extern int AutosaveRRIMode;   // 0 save, 1 do not, 2 ask
extern int ActivePreset;      // 1..3
extern bool TimeAxisHMS;
extern int DeleteADCSource;
extern bool ShowRWaveGraph;
extern bool RRIPathIsECGPath;
extern bool HMSLeadingZero;
extern bool TimeOfDayAxis;
extern bool RRIHeaderEnabled;
extern bool ShowMarkers;
extern std::array<std::int32_t, 4> ZoomBorderColors;  // [1..3]; [2] stays 0
extern std::array<std::int32_t, 4> ZoomAreaColors;    // [1..3]; [2] stays 0
extern double YScaleMin, YScaleMax;
extern bool YAutoScale;
extern int ECGChannelIndex;  // 0..7
extern bool SystemInvert;
extern double SystemECGGain;

// ---- Detector and filter ---------------------------------------------------------------
// DetectorSettings carries the six parameters and the two cut-offs that go with them.
extern DetectorSettings StandardDetector;
extern DetectorSettings MedNaticDetector;
extern DetectorSettings ActiveDetector;
extern bool FilterEnabled;
extern double FilterLowCutoff, FilterHighCutoff;
extern std::array<double, FilterPreviewCapacity + 1> FilterInput;   // [1..10000]
extern std::array<double, FilterPreviewCapacity + 1> FilterOutput;  // [1..10000]
// ActiveDetector and the cut-offs from the med-NATIC set for input kind 18,
// else from the standard set.
void ChooseActiveDetector();
// Filters FilterInput[1..count] into FilterOutput[1..count] (count at most
// 10000), as the reader windows filter their preview.
FilterStatus FilterBuffer(FilterType type, int count, double cutoff, double lowCutoff,
                          double highCutoff, double sampleTime);

// ---- Per-format settings ---------------------------------------------------------------
struct TFormatSettings {
  std::string SourceDirectory;
  int DeleteSource = 0;
  int SamplingRate = 0;
  double Offset = 0;  // a whole number except in [Europe]
  int ECGChannel = 0;
  double ECGGain = 0;
  int ZeroAdjust = 0;
  bool Invert = false;
  bool Filter = false;
  int ChannelCount = 0;              // [RAW Format]
  bool LittleEndian = false;         // [Europe]
  int RRIFormat = 0;                 // [Europe]
  std::string TextExtension;         // [Text Format], at most 6 characters
  int Baseline = 0;                  // [DynaVision Format]
  int RecordFormat = 0;              // [Vitaport]
  int Smooth = 0;                    // [WAV Format]
  std::array<int, 3> TimeWindows{};  // [WAV Format]
};

enum class FormatSection : int {
  BIN,
  Vitaport,
  Europe,
  Text,
  Embla,
  RAW,
  AcqKnowledge,
  CSV,
  CODAS,
  MIT,
  VAGUS,
  SON,
  Poly5TMS,
  Dataquest,
  DynaVision,
  MedNatic,
  DSIPonemah,
  DSIAPonemah,
  WAV,
  Mortara,
  CustoMed,
};
inline constexpr int FormatSectionCount = 21;
// Settings-file section names, indexed by FormatSection.
extern const std::array<std::string_view, FormatSectionCount> FormatSectionNames;
extern std::array<TFormatSettings, FormatSectionCount> FormatSettings;
TFormatSettings& Format(FormatSection section);
// The section of an input kind (2..23); false for kinds without one (0, 1).
bool FormatSectionOfInputKind(int inputKind, FormatSection& section);

// ---- Beat series and samples ---------------------------------------------------------
using BeatArray = std::array<double, MaxBeatIndex + 1>;
extern BeatArray RRIntervals;  // ms
extern BeatArray BeatTimes;    // s
extern int BeatCount;
extern BeatArray InsertWork1, InsertWork2;
extern std::array<std::int16_t, MaxSampleIndex + 1> ECGSamples;

// ---- Event markers ----------------------------------------------------------------------
extern TMarkerList Markers;

// ---- Preferences and settings text ----------------------------------------------------
using PresetTable = std::array<std::int32_t, PresetSlots + 1>;               // [1..350]
extern std::array<PresetTable, PresetTableCount + 1> PresetTables;           // [1..3]
extern std::array<std::string, MaxSettingsFileLines + 1> SettingsFileLines;  // [1..300]
extern int SettingsLineCount;
// Lines beyond the 300 places: kept so that restoring the file loses nothing.
extern std::vector<std::string> SettingsFileOverflowLines;

// Puts every variable back to its start value.
void ResetVariables();

// ---- Registry -------------------------------------------------------------------------
// The maker key "\Software\Veltrasin" and the keys below it. `open` gives the
// store of one key under it ("Korv", "SA-LTKorv", "Nodra", "HRT"), created when
// missing; deeper keys ("RRposition") are that store's sub-keys.
// makerKeyExists tells whether the maker key is there at all.
struct RegistryAccess {
  bool makerKeyExists = false;
  std::function<platform::TRegistry&(const std::string& key)> open;
};

// The edition's key under the maker key ("Nodra" in that edition).
std::string EditionRegistryKey();
bool GetAnalysisProgramDir(const RegistryAccess& registry, std::string& folder);
bool GetLongTermAnalysisProgramDir(const RegistryAccess& registry, std::string& folder);
bool GetNodraProgramDir(const RegistryAccess& registry, std::string& folder);
// Writes "State" = "2" under the window-placement key when it is empty.
bool EnsureRRWindowState(const RegistryAccess& registry);
// The key of the main window's placement: the edition key (or "Nodra",
// "HRT"), with the sub-key RRWindowStateSubKey.
std::string RRWindowStateKey();
inline constexpr const char* RRWindowStateSubKey = "RRposition";

// ---- Files ------------------------------------------------------------------------------
using platform::FileCanBeOpened;
using platform::GetFileInfo;
// Date "mmmm d. yyyy - hh:mm AM/PM" and size in bytes of a file (the ADC
// separator passes ADCFileName). False, with both unchanged, when the file
// cannot be read.
bool GetFileDateAndSize(const std::string& fileName, std::int64_t& size, std::string& dateText);

}  // namespace prep
