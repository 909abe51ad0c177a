/*
 * Defines the program's shared global state: the loaded record and its resampled series, the shown
 * and analysed ranges, settings and preference tables, export selections, analysis results and
 * window bookkeeping, plus constant name tables. ResetVariables puts the variables back to their
 * starting values. The starting values written here for NNThresholdTable, ToolbarBase and
 * EditionCode are repeated there and must stay equal.
 */
#include "analysis/core/Variable.h"

#include <algorithm>

namespace belvaro {

// Not const, so the table can change at run time; ResetVariables restores these values.
std::array<uint16_t, 3> NNThresholdTable{50, 27, 100};
// Index 0 is empty so that ViewMode 1 (RR, ms) and 2 (heart rate, bpm) index these tables
// directly, as TimeDiagramData does.
const std::array<std::string, 3> ViewModeNames{"", "RR Interval", "Heart Rate"};
const std::array<std::string, 3> ViewModeUnits{"", "ms", "bpm"};
const std::array<std::string, 3> ViewModeCodes{"", "RR", "HR"};
const std::array<std::string, 3> StatUnitNames{"", "ms", "bpm"};
// LF and HF carry a leading space, making all five names three characters wide.
const std::array<std::string, BandCount> BandNames{"ULF", "VLF", " LF", " HF", "VHF"};
const std::array<std::string, 4> SpectrumTypeNames{"Amplitude", "RMS", "Power", "Autoregressive"};
// The three unit entries match the first three spectrum types: amplitude and RMS per root hertz,
// power per hertz, in seconds or milliseconds.
const std::array<std::string, 3> SpectralUnitsSeconds{"sec/sqrt(Hz)", "sec/sqrt(Hz)", "sec*sec/Hz"};
const std::array<std::string, 3> SpectralUnitsMs{"ms/sqrt(Hz)", "ms/sqrt(Hz)", "ms*ms/Hz"};
const std::array<std::string, 12> WindowFunctionNames{
    "Rectangular", "Hanning",        "Hamming",         "FlatTop",   "Bartlet",         "Blackman",
    "Exponent",    "Blackman Exact", "Blackman Harris", "Chebyshev", "Cosine Tappered", "Kaiser"};
int ToolbarBase = 522;

char EditionCode = 'g';
bool LongTermEdition = false;
bool SmallAnimalEdition = false;
std::string ProgramTitle, ProgramDescription, VersionText, ProductVersion;

// Fixed-size beat arrays; LastBeatIndex and ResampledCount say how much of each is in use.
// ResampledRR holds RR in ms per resampled sample, which the tachogram shows as RR or converts to
// heart rate.
BeatArray RRIntervals{};
BeatArray BeatTimes{};
int32_t LastBeatIndex = 0;
BeatArray ResampledRR{};
int32_t ResampledCount = 0;
// SamplingInterval is seconds per resampled sample, and DrawBookkeeping sets RecordDuration to
// ResampledCount times it. RecordStartTime is a day fraction, turned into seconds by multiplying
// by 86400.
double SamplingInterval = 0;
double RecordDuration = 0;
double RecordStartTime = 0;
std::string HeaderDateText, HeaderTimeText;
double HeaderStartTime = 0;
bool HasHeaderLine = false, HasClockTimes = false;
uint8_t InputKind = 0;
bool DataEdited = false;

// The analysed window in elapsed seconds. The stretch values below hold its beat range
// (SelectStretch) and its resampled sample range (AfterDraw).
double WindowStart = 0, WindowEnd = 0;
int32_t StretchFirstIndex = 0, StretchLastIndex = 0, StretchBeatCount = 0;
int32_t ResampledFirstIndex = 0, ResampledLastIndex = 0;
int32_t StretchFirstSample = 0, StretchLastSample = 0, StretchSampleCount = 0;
double StretchEndTime = 0;
// The shown range in elapsed seconds; while zoomed, WindowStart/End equal it.
double ViewStart = 0, ViewEnd = 0;
bool ZoomActive = false, PagingActive = false;
int32_t SegmentCount = 0;
// The segment step as a percentage of SegmentLength; the overlap is 100 minus it.
int32_t SegmentStepPercent = 0;
bool SegmentsAvailable = false;
double ZoomDialogStart = 0, ZoomDialogEnd = 0;

std::string CurrentFileName, DataFileTitle, PatientFileName, MarkerFileName;
bool MarkerFileFound = false;
std::string ProgramFolder, DataFolder, ResultsFolder;
std::string FileLinesText, FileDateText, FileTimeText;

// One more slot than markers, because event markers are read from index 1, as MarkerAtCursor does.
std::array<double, MaxMarkers + 1> MarkerTimes{};
std::array<std::string, MaxMarkers + 1> MarkerTexts;
int32_t MarkerCount = 0;
bool ShowMarkers = false;
uint32_t MarkerLineColor = 0;
uint8_t MarkerLineStyle = 0;
std::array<std::string, PatientLines + 1> PatientRecord;

int32_t NNThresholdIndex = 0;
int32_t Decimals1 = 0, Decimals2 = 0;
int32_t SegmentLength = 0, SegmentStepSetting = 0;
bool OverlapEnabled = false;
int32_t MaxSegments = 0, FFTPoints = 0, SequentialDisplayKind = 0;
bool TFGraphKindPreset = false, NormalizedUnits = false;
int32_t ARResolution = 0;
bool LombPower = false, LombSmooth = false;
bool EditAutomatic = false;
uint8_t EditIdentification = 0, EditCorrection = 0, EditPercent = 0;
uint16_t EditPrecedingBeats = 0;
double EditSDFactor = 0;

std::array<double, BandCount> BandLow{}, BandHigh{};
std::array<bool, BandCount> BandEnabled{};

// In the tachogram code, 1 shows RR intervals and 2 shows heart rate.
uint8_t ViewMode = 0;
// Nonzero takes the Y range from the series; 0 takes it from the RR or HR scale settings.
int32_t YAutoScale = 0;
int32_t RRScaleMin = 0, RRScaleMax = 0, HRScaleMin = 0, HRScaleMax = 0;
double TachoAutoYMin = 0, TachoAutoYMax = 0, TachoFixedYMin = 0, TachoFixedYMax = 0;
bool TimeAxisHMS = false, ActualTimeFormat = false;
int32_t ReportPaper = 0;
uint8_t CurrentPreferenceSet = 0;
std::array<PreferenceTable, 4> PreferenceTables{};
PreferenceTable CommonPreferenceTable{};
int32_t PreferencePage = 0;
bool ShowSegments = false, ShowGrid = false;
uint32_t CrossCursorColor = 0;

// For each export group: its key, its number of items and a second count (ExportGroupDecoded).
// ExportItems gives each group 28 flags, the largest size.
const std::array<const char*, ExportGroups> ExportGroupKeys{"info", "stat", "hist", "scat",
                                                            "czf",  "lo",   "ar",   "fft"};
const std::array<int, ExportGroups> ExportGroupSizes{8, 24, 8, 16, 16, 28, 28, 28};
const std::array<int, ExportGroups> ExportGroupDecoded{6, 24, 6, 16, 14, 27, 27, 27};
bool ExportEnabled = false, ExportOnExit = false;
std::string ExportFileName;
std::array<std::string, ExportGroups> ExportSelectionText;
std::array<std::array<bool, 28>, ExportGroups> ExportItems{};
std::string ExportSeparator;

TImportOptions ImportOptions;

// One done flag per analysis; zooming or unzooming clears index 1.
std::array<bool, 12> AnalysisDone{};
std::array<TStatPair, 7> HistogramResults{};
TPoincareResults PoincareResults;
TFFTResults FFTResults;
TSpectrumResults ARResults, LombResults;
std::array<double, 3> CZFResults{};
bool CZFResultsValid = false;
TTimeFrequencyResults TimeFrequencyResults;
int32_t TimeFrequencyFirstSegment = 0;

// Marker indices are rounded sample positions kept as doubles. Axis times are day fractions in
// h:m:s mode and seconds otherwise, as SetMarker stores them.
double Marker1Index = 0, Marker2Index = 0, Marker1Value = 0, Marker2Value = 0, Marker1AxisTime = 0,
       Marker2AxisTime = 0;
// -1 marks a line cleared by AfterDraw; ZoomToMarkers refuses while either marker line is -1.
int32_t Marker1LineX = 0, Marker2LineX = 0, CrossCursorX = 0, CrossCursorY = 0;
bool ViewReady = false, WindowReady = false;
std::array<bool, 11> PreviewBusy{};
int32_t NavButtonWidth = 0, MainFormRight = 0, MainFormBottom = 0, ToolbarBottom = 0;
int32_t TachoLineWidth = 0;
uint32_t SegmentBarColor = 0;
bool SpectralGridOn = false;
bool LombRecompute = false, LombWaitShown = false;
int32_t LombCacheFirstBeat = 0, LombCacheLastBeat = 0;
bool LombCachePower = false, LombCacheSmooth = false;
int32_t TachogramGradientDirection = 0;

std::array<std::string, MaxSettingsLines + 1> SettingsFileLines;
int32_t SettingsFileLineCount = 0;
int32_t SaveSettingsMode = 0;

// Returns the globals to their starting values and leaves the constant tables untouched. The beat
// arrays and time-frequency results are cleared through ClearUsed, and the statistics through
// ResetStatisticsResults, rather than by fresh assignment.
void ResetVariables() {
  NNThresholdTable = {50, 27, 100};
  ToolbarBase = 522;
  EditionCode = 'g';
  LongTermEdition = SmallAnimalEdition = false;
  ProgramTitle.clear(), ProgramDescription.clear(), VersionText.clear(), ProductVersion.clear();

  ClearUsed(RRIntervals), ClearUsed(BeatTimes), ClearUsed(ResampledRR);
  LastBeatIndex = ResampledCount = 0;
  SamplingInterval = RecordDuration = RecordStartTime = HeaderStartTime = 0;
  HeaderDateText.clear(), HeaderTimeText.clear();
  HasHeaderLine = HasClockTimes = DataEdited = false;
  InputKind = 0;

  WindowStart = WindowEnd = StretchEndTime = ViewStart = ViewEnd = 0;
  StretchFirstIndex = StretchLastIndex = StretchBeatCount = 0;
  ResampledFirstIndex = ResampledLastIndex = 0;
  StretchFirstSample = StretchLastSample = StretchSampleCount = 0;
  ZoomActive = PagingActive = SegmentsAvailable = false;
  SegmentCount = SegmentStepPercent = 0;
  ZoomDialogStart = ZoomDialogEnd = 0;

  for (auto* s : {&CurrentFileName, &DataFileTitle, &PatientFileName, &MarkerFileName,
                  &ProgramFolder, &DataFolder, &ResultsFolder, &FileLinesText, &FileDateText,
                  &FileTimeText, &ExportFileName, &ExportSeparator})
    s->clear();
  MarkerFileFound = false;

  MarkerTimes.fill(0);
  for (auto& t : MarkerTexts) t.clear();
  MarkerCount = 0;
  ShowMarkers = false;
  MarkerLineColor = 0;
  MarkerLineStyle = 0;
  for (auto& l : PatientRecord) l.clear();

  NNThresholdIndex = Decimals1 = Decimals2 = SegmentLength = SegmentStepSetting = 0;
  OverlapEnabled = TFGraphKindPreset = NormalizedUnits = false;
  MaxSegments = FFTPoints = SequentialDisplayKind = ARResolution = 0;
  LombPower = LombSmooth = EditAutomatic = false;
  EditIdentification = EditCorrection = EditPrecedingBeats = EditPercent = 0;
  EditSDFactor = 0;
  BandLow.fill(0), BandHigh.fill(0), BandEnabled.fill(false);

  ViewMode = 0;
  YAutoScale = RRScaleMin = RRScaleMax = HRScaleMin = HRScaleMax = 0;
  TachoAutoYMin = TachoAutoYMax = TachoFixedYMin = TachoFixedYMax = 0;
  TimeAxisHMS = ActualTimeFormat = false;
  ReportPaper = 0;
  CurrentPreferenceSet = 0;
  for (auto& t : PreferenceTables) t.fill(0);
  CommonPreferenceTable.fill(0);
  PreferencePage = 0;
  ShowSegments = ShowGrid = false;
  CrossCursorColor = 0;

  ExportEnabled = ExportOnExit = false;
  for (auto& t : ExportSelectionText) t.clear();
  for (auto& g : ExportItems) g.fill(false);
  ImportOptions = TImportOptions{};

  AnalysisDone.fill(false);
  HistogramResults = {};
  PoincareResults = {};
  FFTResults = {};
  ARResults = LombResults = {};
  CZFResults = {};
  CZFResultsValid = false;
  {
    auto& t = TimeFrequencyResults;  // too large for a temporary on the stack
    // Each band array is cleared in place, together with its defined flags.
    for (auto* bands : {&t.BandPower, &t.BandPowerNU, &t.PeakFrequency})
      for (auto& band : *bands) ClearUsed(band);
    for (auto& band : t.PeakDefined) ClearUsed(band);
    ClearUsed(t.TotalPower);
    ClearUsed(t.TotalPowerNU);
    ClearUsed(t.NuDefined);
    t.SegmentsDone = 0;
  }
  TimeFrequencyFirstSegment = 0;
  ResetStatisticsResults();

  Marker1Index = Marker2Index = Marker1Value = Marker2Value = 0;
  Marker1AxisTime = Marker2AxisTime = 0;
  Marker1LineX = Marker2LineX = CrossCursorX = CrossCursorY = 0;
  ViewReady = WindowReady = false;
  PreviewBusy.fill(false);
  NavButtonWidth = MainFormRight = MainFormBottom = ToolbarBottom = TachoLineWidth = 0;
  SegmentBarColor = 0;
  SpectralGridOn = LombRecompute = LombWaitShown = LombCachePower = LombCacheSmooth = false;
  LombCacheFirstBeat = LombCacheLastBeat = 0;
  TachogramGradientDirection = 0;

  for (auto& l : SettingsFileLines) l.clear();
  SettingsFileLineCount = SaveSettingsMode = 0;
}

}  // namespace belvaro
