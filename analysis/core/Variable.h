#pragma once
// Global state of the analysis program. Every window, dialog and routine reads
// and writes these directly; all exist for the life of the program with fixed
// capacities. Index bases are part of the contract: beat and sample arrays
// start at 0; markers, patient lines, settings lines and preference slots at 1
// (element 0 unused); band arrays at 0.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "analysis/core/StatTypes.h"
#include "platform/FileInfo.h"
#include "shared/Numbers.h"

namespace belvaro {

// ---- Typed constants -------------------------------------------------------
inline constexpr int MaxBeats = 1000000;  // highest index of the beat arrays
inline constexpr int MaxMarkers = 1000;
inline constexpr int MarkerTextLength = 80;
inline constexpr int PatientLines = 12;
inline constexpr int PreferenceSlots = 320;
inline constexpr int MaxSettingsLines = 200;
inline constexpr int BandCount = 5;
inline constexpr int MaxTFSegments = 10000;

extern std::array<uint16_t, 3> NNThresholdTable;        // 50, 27, custom (start 100)
extern const std::array<std::string, 3> ViewModeNames;  // [1], [2]
extern const std::array<std::string, 3> ViewModeUnits;
extern const std::array<std::string, 3> ViewModeCodes;
extern const std::array<std::string, 3> StatUnitNames;
extern const std::array<std::string, BandCount> BandNames;
extern const std::array<std::string, 4> SpectrumTypeNames;
extern const std::array<std::string, 3> SpectralUnitsSeconds;
extern const std::array<std::string, 3> SpectralUnitsMs;
extern const std::array<std::string, 12> WindowFunctionNames;
extern int ToolbarBase;  // start 522

// ---- Edition identity --------------------------------------------------------
extern char EditionCode;
extern bool LongTermEdition;
extern bool SmallAnimalEdition;
extern std::string ProgramTitle;
extern std::string ProgramDescription;
extern std::string VersionText;  // short text[20]
extern std::string ProductVersion;

// ---- TRecording --------------------------------------------------------------
using BeatArray = std::array<float, MaxBeats + 1>;
extern BeatArray RRIntervals;  // ms
extern BeatArray BeatTimes;    // s
extern int32_t LastBeatIndex;
extern BeatArray ResampledRR;  // ms, every SamplingInterval s
extern int32_t ResampledCount;
extern double SamplingInterval;  // s
extern double RecordDuration;    // s
extern double RecordStartTime;   // days (date-time); 0 = unknown
extern std::string HeaderDateText, HeaderTimeText;
extern double HeaderStartTime;
extern bool HasHeaderLine, HasClockTimes;
extern uint8_t InputKind;
extern bool DataEdited;

// ---- TStretchSelection -------------------------------------------------------
extern double WindowStart, WindowEnd;
extern int32_t StretchFirstIndex, StretchLastIndex, StretchBeatCount;
extern int32_t ResampledFirstIndex, ResampledLastIndex;
extern int32_t StretchFirstSample, StretchLastSample, StretchSampleCount;
extern double StretchEndTime;
extern double ViewStart, ViewEnd;
extern bool ZoomActive, PagingActive;
extern int32_t SegmentCount;
extern int32_t SegmentStepPercent;
extern bool SegmentsAvailable;
extern double ZoomDialogStart, ZoomDialogEnd;

// ---- TFileContext --------------------------------------------------------------
extern std::string CurrentFileName;
extern std::string DataFileTitle;
extern std::string PatientFileName;
extern std::string MarkerFileName;
extern bool MarkerFileFound;
extern std::string ProgramFolder;
extern std::string DataFolder;
extern std::string ResultsFolder;
extern std::string FileLinesText, FileDateText, FileTimeText;

// ---- TEventMarkers and PatientRecord -----------------------------------------
extern std::array<double, MaxMarkers + 1> MarkerTimes;       // [1..1000], s
extern std::array<std::string, MaxMarkers + 1> MarkerTexts;  // [1..1000], <= 80 chars
extern int32_t MarkerCount;
extern bool ShowMarkers;
extern uint32_t MarkerLineColor;
extern uint8_t MarkerLineStyle;
extern std::array<std::string, PatientLines + 1> PatientRecord;  // [1..12]

// ---- TAnalysisSettings -----------------------------------------------------------
extern int32_t NNThresholdIndex;
extern int32_t Decimals1, Decimals2;
extern int32_t SegmentLength;       // s
extern int32_t SegmentStepSetting;  // %
extern bool OverlapEnabled;
extern int32_t MaxSegments;
extern int32_t FFTPoints;
extern int32_t SequentialDisplayKind;
extern bool TFGraphKindPreset;
extern bool NormalizedUnits;
extern int32_t ARResolution;
extern bool LombPower, LombSmooth;
extern bool EditAutomatic;
extern uint8_t EditIdentification, EditCorrection, EditPercent;
// N of the data editor, 2..1000: wider than a byte so every N the entry
// accepts is kept.
extern uint16_t EditPrecedingBeats;
extern double EditSDFactor;

// ---- TBandLimits (0..4 = ULF, VLF, LF, HF, VHF) --------------------------------------
extern std::array<double, BandCount> BandLow, BandHigh;
extern std::array<bool, BandCount> BandEnabled;

// ---- TDisplaySettings ------------------------------------------------------------------
extern uint8_t ViewMode;  // 1 RR, 2 HR
extern int32_t YAutoScale;
extern int32_t RRScaleMin, RRScaleMax, HRScaleMin, HRScaleMax;
extern double TachoAutoYMin, TachoAutoYMax, TachoFixedYMin, TachoFixedYMax;
extern bool TimeAxisHMS;
extern bool ActualTimeFormat;
extern int32_t ReportPaper;                                        // 0 A4, 1 Letter
extern uint8_t CurrentPreferenceSet;                               // 1..3
using PreferenceTable = std::array<int32_t, PreferenceSlots + 1>;  // [1..320]
extern std::array<PreferenceTable, 4> PreferenceTables;            // [1..3][1..320]
extern PreferenceTable CommonPreferenceTable;
extern int32_t PreferencePage;
extern bool ShowSegments, ShowGrid;
extern uint32_t CrossCursorColor;

// ---- TExportSettings ---------------------------------------------------------------
inline constexpr int ExportGroups = 8;  // info, stat, hist, scat, czf, lo, ar, fft
extern const std::array<const char*, ExportGroups> ExportGroupKeys;
extern const std::array<int, ExportGroups> ExportGroupSizes;    // 8, 24, 8, 16, 16, 28, 28, 28
extern const std::array<int, ExportGroups> ExportGroupDecoded;  // 6, 24, 6, 16, 14, 27, 27, 27
extern bool ExportEnabled, ExportOnExit;
extern std::string ExportFileName;
extern std::array<std::string, ExportGroups> ExportSelectionText;
extern std::array<std::array<bool, 28>, ExportGroups> ExportItems;
extern std::string ExportSeparator;  // short text[3]

// ---- TImportOptions --------------------------------------------------------------------
struct TImportOptions {
  // "CSV Format"
  uint8_t CSVRRIColumn = 0;
  int32_t CSVOffset = 0;
  double CSVGain = 0;
  uint16_t CSVECGFormat = 0;
  // "Burdick Format"
  uint8_t BurdickRRIColumn = 0;
  int32_t BurdickOffset = 0;
  double BurdickGain = 0;
  uint16_t BurdickECGFormat = 0;
  bool BurdickRemoveEct = false;
  uint16_t BurdickMaxDRRI = 0;
  // "Mortara Format"
  uint16_t MortaraSamplingRate = 0;
  bool MortaraRemoveEct = false;
  uint16_t MortaraMaxDRRI = 0;
  uint16_t MortaraNrRRI = 0;
  // "Mini-Logger Format"
  uint8_t MiniLoggerRRIColumn = 0;
  int32_t MiniLoggerOffset = 0;
  // "Text Format" (second elements of two-element arrays)
  std::string TextFormatExtension;  // short text[4]
  double TextScale = 0;
  std::array<uint8_t, 2> TextOffset{}, TextRRIColumn{}, TextECGFormat{};
  std::array<double, 2> TextGain{};
  // "Zymed Format"
  uint16_t ZymedECGFormatOne = 0;
  bool ZymedAPC = false, ZymedSUBTYPE = false, ZymedARFCT = false, ZymedAESC = false;
  bool ZymedRemoveEct = false;
  uint16_t ZymedMaxDRRI = 0;
  // "Finometer Format"
  uint8_t FinometerRRIColumn = 0, FinometerMarkersColumn = 0;
  int32_t FinometerOffset = 0;
  double FinometerGain = 0;
  uint16_t FinometerECGFormat = 0;
  std::string FinometerExtension;  // short text[4]
  bool FinometerShowMarkers = false;
  // "Reynolds Dat Format"
  bool ReynoldsAberrant = false, ReynoldsInhibited = false, ReynoldsPaced = false,
       ReynoldsHrvexc = false;
  // "Chart Format"
  int32_t ChartOffset = 0;
  uint8_t ChartRRIColumn = 0, ChartECGFormat = 0;
  double ChartGain = 0;
  // "Nexfin Format"
  uint8_t NexfinRRIColumn = 0;
  int32_t NexfinOffset = 0;
  double NexfinGain = 0;
  uint8_t NexfinECGFormat = 0;
};
extern TImportOptions ImportOptions;

// ---- TAnalysisResults ----------------------------------------------------------------
extern std::array<bool, 12> AnalysisDone;
// SummaryStats, SegmentStats, SegCentroid, SegmentStatsSummary: StatTypes.h.
extern std::array<TStatPair, 7> HistogramResults;
// Poincaré descriptors of the stretch (ms, or normalised units for the "nu"
// fields) and the regression tables; the window writes RSquared[1][0] and
// SEE[1][0] (element [2, 1] counted from 1).
struct TPoincareResults {
  double SD1 = 0, SD2 = 0, SD1nu = 0, SD2nu = 0;
  double dRRt = 0, dRRr = 0, dRRtnu = 0, dRRrnu = 0;
  double Centroid = 0;
  std::array<std::array<double, 4>, 200> RSquared{}, SEE{};
};
extern TPoincareResults PoincareResults;
// Results of a spectral window (ms², Hz); 0..4 = ULF, VLF, LF, HF, VHF.
struct TSpectrumResults {
  std::array<double, BandCount> BandPower{}, BandPowerNU{}, PeakFrequency{};
  double TotalPower = 0, TotalPowerNU = 0;
};
// The FFT window's results add the VLF, LF and HF areas whatever the band
// switches say (CoreBandPower, read by the CZF window); stored in this order:
// BandPower, CoreBandPower, BandPowerNU, PeakFrequency, TotalPower, TotalPowerNU.
struct TFFTResults {
  std::array<double, BandCount> BandPower{}, CoreBandPower{}, BandPowerNU{}, PeakFrequency{};
  double TotalPower = 0, TotalPowerNU = 0;
};
extern TFFTResults FFTResults;
extern TSpectrumResults ARResults, LombResults;
extern std::array<double, 3> CZFResults;  // VLF, LF, HF sums of the variogram, ms²
extern bool CZFResultsValid;              // the stretch was long enough for the sums
// Results of the sequential FFT, indexed by the segment's position in the
// analysed stretch (0 = its first segment), so that a stretch far into a long
// recording fits as well as one at its start; band index 0..4 = ULF .. VHF.
struct TTimeFrequencyResults {
  using Segments = std::array<double, MaxTFSegments>;
  using Flags = std::array<bool, MaxTFSegments>;
  std::array<Segments, BandCount> BandPower{};      // ms²
  std::array<Segments, BandCount> BandPowerNU{};    // percent of the segment total
  std::array<Segments, BandCount> PeakFrequency{};  // Hz
  // False where the band has no positive value (its peak frequency is 0).
  std::array<Flags, BandCount> PeakDefined{};
  Segments TotalPower{}, TotalPowerNU{};
  // False where the segment total is 0 (a flat segment): no n.u. then.
  Flags NuDefined{};
  int32_t SegmentsDone = 0;  // segments of the last run
};
extern TTimeFrequencyResults TimeFrequencyResults;
// Absolute number (from the record start) of the stretch's first segment of
// the last run.
extern int32_t TimeFrequencyFirstSegment;

// ---- Shared window and view state ------------------------------------------------------
extern double Marker1Index, Marker2Index, Marker1Value, Marker2Value, Marker1AxisTime,
    Marker2AxisTime;
extern int32_t Marker1LineX, Marker2LineX;
extern int32_t CrossCursorX, CrossCursorY;
extern bool ViewReady, WindowReady;
extern std::array<bool, 11> PreviewBusy;
extern int32_t NavButtonWidth;
extern int32_t MainFormRight, MainFormBottom, ToolbarBottom;
extern int32_t TachoLineWidth;
extern uint32_t SegmentBarColor;
extern bool SpectralGridOn;
extern bool LombRecompute, LombWaitShown;
extern int32_t LombCacheFirstBeat, LombCacheLastBeat;
extern bool LombCachePower, LombCacheSmooth;
extern int32_t TachogramGradientDirection;

// ---- Settings-file bookkeeping ------------------------------------------------------------
extern std::array<std::string, MaxSettingsLines + 1> SettingsFileLines;  // [1..200]
extern int32_t SettingsFileLineCount;
extern int32_t SaveSettingsMode;

// Sets every element to zero (all bits clear), writing only those that are
// not: pages of a large array that the program has never used stay untouched
// and take no memory.
template <typename T, size_t N>
void ClearUsed(std::array<T, N>& values) {
  static_assert(std::is_trivially_copyable_v<T>);
  const T zero{};
  for (T& v : values)
    if (std::memcmp(&v, &zero, sizeof v) != 0) v = zero;
}

// Puts every variable back to its start value (program start); used by start-up
// and by tests that need a clean state.
void ResetVariables();

// ---- File routines ----------------------------------------------------------------------
// Shared with the other program.
using ::StrToFloatAnyDecimal;
using platform::FileCanBeOpened;
using platform::GetFileInfo;

}  // namespace belvaro
