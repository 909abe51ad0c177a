#pragma once
// The FFT spectrum of the analysed stretch: the window's settings and their
// preference slots, the time signal, the spectrum through the FFT component,
// the band pass (areas, peaks, normalised units), the results store and every
// text the window, its text files and its report show. The time-frequency
// analysis computes its segment spectra with the same engine and band pass.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/TimeDiagram.h"
#include "analysis/core/Variable.h"
#include "analysis/spectral/dsp/SignalAnalysis.h"

namespace belvaro {

// ---- Name tables ----------------------------------------------------------------
inline constexpr int WindowKindCount = 12;
// Names of the window kinds in titles, files and reports.
inline const std::array<std::string, WindowKindCount>& WindowNames = WindowFunctionNames;
// The window list's items (same kinds, shorter names) and the component's
// window of each: the list order is not the component's order.
extern const std::array<const char*, WindowKindCount> WindowListItems;
extern const std::array<dsp::TTimeWindow, WindowKindCount> WindowListWindows;
// SpectrumTypeNames (Variable.h) names the kinds 1..3 at index kind - 1.
const std::string& SpectrumTypeName(int spectrumKind);
// "sec/sqrt(Hz)", ... or, in the small-animal editions, "ms/sqrt(Hz)", ...
const std::string& SpectrumUnits(int spectrumKind);
// The same units as the scale dialogs and the time-frequency charts write
// them: "s/sqrt(Hz)", "s/sqrt(Hz)", "s*s/Hz", or "ms/sqrt(Hz)", ... in the
// small-animal editions, whose spectra are in ms.
const std::string& SpectrumUnitsShort(int spectrumKind);
dsp::TSpectrumType SpectrumTypeOf(int spectrumKind);  // 1 amplitude, 2 RMS, 3 power

// ---- Settings ---------------------------------------------------------------------
// A value as a preference slot holds it: Round(v x factor), saturated at the
// slot's range rather than wrapped.
int32_t SlotOf(double v, double factor);
struct TFFTSettings {
  int SpectrumKind = 3;  // 1 amplitude, 2 RMS, 3 power
  int WindowKind = 0;    // 0..11, window-list order
  int ScaleKind = 1;     // 1 linear, 2 logarithmic
  int LogTypeKind = 1;   // 1 relative to the maximum, 2 absolute dB
  bool DCDumpFlag = true;
  int LogSpanKind = 2;  // 0..3: 60, 90, 120, 150 dB
  bool BarPlotOn = false, LinePlotOn = true;
  bool AreaShow = true;
  bool SmoothOn = false;
  int SmoothIndex = 1;  // half width of the smoothing in bins
  int AreaSource = 0;   // 0 the spectrum, 1 the smoothed spectrum
  bool ShowResults = true;
  double NuLowLimit = 0;  // Hz
  // Axis ranges: Hz; spectral density in the kind's unit; n.u.
  double XMin = 0, XMax = 0.5;
  double AmpYMin = 0, AmpYMax = 0, RmsYMin = 0, RmsYMax = 0, PowYMin = 0, PowYMax = 0;
  double NuAmpYMin = 0, NuAmpYMax = 0, NuRmsYMin = 0, NuRmsYMax = 0, NuPowYMin = 0, NuPowYMax = 0;
};
// The settings a new window opens with, from the common slots; always the
// linear scale. Values out of their range fall back to the nearest valid one.
TFFTSettings ReadFFTSettings();
// What every computation pass writes back (slots 14..22, 42, 44, 46).
void WriteFFTPassSlots(const TFFTSettings& s);
// Axis ranges to their slots (10, 11 x 100; the others x 100000).
void WriteFFTAxisSlots(const TFFTSettings& s);
// The left axis's automatic flag for the kind (slots 24..26, n.u. 68..70).
bool FFTLeftAxisAutomatic(int spectrumKind, bool normalized);
bool FFTBottomAxisAutomatic();
// The automatic switches of the left axis by spectrum kind (amplitude, RMS,
// power), absolute and in normalised units.
inline constexpr std::array<TCommonSlot, 3> FFTYAutomaticSlots = {
    Common::FFT::AmplitudeYAutomatic, Common::FFT::RmsYAutomatic, Common::FFT::PowerYAutomatic};
inline constexpr std::array<TCommonSlot, 3> FFTNuYAutomaticSlots = {
    Common::FFT::NuAmplitudeYAutomatic, Common::FFT::NuRmsYAutomatic,
    Common::FFT::NuPowerYAutomatic};
// The fixed left-axis range of the kind.
std::pair<double, double> FFTLeftAxisRange(const TFFTSettings& s, bool normalized);
dsp::TFFTOptions FFTOptionsOf(const TFFTSettings& s);

// The preset slots that hold a spectral chart's frame, and that frame in the
// current preset set.
struct TChartLookSlots {
  TPresetSlot Panel, Gradient, GradientStart, GradientDirection, BackWall, BackWallTransparent,
      Grid, Axis, Title;
};
TTimeDiagramLook PresetChartLook(const TChartLookSlots& slots);
// The frame slots of a chart page, which every such page names alike
// (P: the page's namespace of preset slots).
#define BELVARO_CHART_LOOK_SLOTS(P)                                                       \
  {                                                                                       \
    .Panel = P::Panel, .Gradient = P::GradientVisible, .GradientStart = P::EndColor,      \
    .GradientDirection = P::GradientDirection, .BackWall = P::PlotBack,                   \
    .BackWallTransparent = P::NoBack, .Grid = P::Grid, .Axis = P::Axis, .Title = P::Title \
  }
// The band colours and patterns of a spectrum page, ULF .. VHF.
#define BELVARO_BAND_AREA_SLOTS(P)                 \
  .Areas = {P::ULF, P::VLF, P::LF, P::HF, P::VHF}, \
  .Patterns = {P::ULFPattern, P::VLFPattern, P::LFPattern, P::HFPattern, P::VHFPattern}

// The display preset of the FFT window (preset slots of the current set).
struct TFFTLook {
  TTimeDiagramLook Chart;  // panel, gradient, back wall, grid, axes, title
  uint32_t BarColor = 0, LineColor = 0, SmoothColor = 0, FootColor = 0;
  std::array<uint32_t, BandCount> AreaColor{};
  std::array<int, BandCount> AreaPattern{};  // 0..7: solid, none, horizontal, vertical, ...
  int LineWidth = 1, SmoothWidth = 1;
  uint32_t CursorColor = 0;  // slot 84 xor slot 80
};
TFFTLook FFTChartLook();
// The preset slots a spectral window takes its look from (NoPresetSlot: not
// used).
struct TSpectrumLookSlots {
  TChartLookSlots Chart;
  TPresetSlot Foot = NoPresetSlot, Bar = NoPresetSlot, Line = NoPresetSlot, LineWide = NoPresetSlot,
              Smooth = NoPresetSlot, SmoothWide = NoPresetSlot, Cursor = NoPresetSlot;
  std::array<TPresetSlot, BandCount> Areas, Patterns;
};
TFFTLook SpectrumChartLook(const TSpectrumLookSlots& slots);

// ---- The analysed stretch -----------------------------------------------------------
// What the spectral computations read of the analysed stretch: the resampled
// series with the stretch's samples in it, and the beats with its first and
// last beat. The windows build it from the program's state.
struct TSpectralStretch {
  double Start = 0, End = 0;                // s from the record start
  double SamplingInterval = 0.5;            // s between resampled samples
  std::span<const float> Resampled;         // ms, the whole resampled array
  int32_t ResampledCount = 0;               // samples of the series in it
  int32_t FirstSample = 0, LastSample = 0;  // the stretch's samples
  std::span<const float> Beats;             // RR intervals, ms, the whole beat array
  int32_t FirstBeat = 0, LastBeat = 0;      // the stretch's beats
};
// The stretch the program has selected.
TSpectralStretch CurrentSpectralStretch();

// ---- Time signal ------------------------------------------------------------------
struct TFFTSignalSize {
  int32_t N = 0;               // samples of the stretch, one less when a power of two
  int32_t Half = 0;            // N div 2
  int32_t AnalysedPoints = 0;  // the smallest power of two >= Half
};
TFFTSignalSize FFTSignalSize(double windowStart, double windowEnd, double samplingInterval);
struct TFFTSignal {
  TFFTSignalSize Size;
  int SampleScale = 1;          // 1000 in the small-animal editions
  double SampleTime = 0;        // s, AnalysedPoints x SamplingInterval
  std::vector<double> Samples;  // SampleScale x RR / 100 from the stretch start
};
// The signal of a stretch; Size.N is its sample count.
TFFTSignal BuildFFTSignal(const TSpectralStretch& stretch);

// ---- Spectrum ---------------------------------------------------------------------
struct TSpectrumData {
  std::vector<double> Values;  // one per bin
  double FrequencySpan = 0;    // Hz
  double StartFrequency = 0;   // Hz
  // The frequency of each value when the spectrum comes on a grid of its own
  // (autoregressive bins i / M, the Lomb program's lines); empty for the FFT.
  std::vector<double> Grid;
  int Length() const { return static_cast<int>(Values.size()); }
  double Df() const {
    if (!Grid.empty()) return Grid.size() > 1 ? Grid[1] - Grid[0] : 0;
    return Values.empty() ? 0 : FrequencySpan / Length();
  }
  double Frequency(int k) const {
    if (!Grid.empty()) return Grid[static_cast<std::size_t>(k)];
    return k * FrequencySpan / Length() + StartFrequency;
  }
};

// The component's linear amplitude, RMS or power values as spectral densities
// in the display unit (s, ms in the small-animal editions; per Hz): power
// bins summed over all frequencies times the bin width give the variance of
// the analysed samples; amplitude shows sqrt(2 x density), RMS sqrt(density).
// `gain` is the window's amplitude correction the component applied.
void ToSpectralDensity(TSpectrumData& d, dsp::TSpectrumType type, double gain, double windowPower);

// One measuring channel and its FFT component, driven the way every spectral
// window drives them.
class TFFTEngine {
 public:
  TFFTEngine();
  // Sizes the channel (Length, then SampleTime) and fills its time signal.
  void SetSignal(std::span<const double> samples, double sampleTime);
  // The spectrum with these options. Errors of the component are thrown
  // ("RealFFTNip: ...").
  TSpectrumData Compute(const dsp::TFFTOptions& options);
  // The same into `d`, whose arrays are reused: a run of thousands of
  // spectra allocates nothing per spectrum.
  void Compute(const dsp::TFFTOptions& options, TSpectrumData& d);

 private:
  dsp::TSpectrumPoint point_;
  dsp::TFFTAnalysis fft_;
};

// ---- Band pass --------------------------------------------------------------------
struct TFFTPassInput {
  int AreaSource = 0;
  int SmoothIndex = 1;
  bool SmoothCurve = false;  // fill the smoothed curve
  bool NormalizedUnits = false;
  double NuLowLimit = 0;
  int SampleScale = 1;
  std::array<double, BandCount> Low{}, High{};
  std::array<bool, BandCount> Enabled{};
  // The n.u. total: bins above NuLowLimit (at or above it when inclusive)
  // and not above NuHighLimit.
  bool NuLowInclusive = false;
  double NuHighLimit = std::numeric_limits<double>::infinity();
  // The Lomb walk: a band takes every point from its low limit up to and
  // including the first point above its high limit.
  bool FirstAboveInBand = false;
  // No band reaches above this frequency; a band starting above it is empty.
  double BandCeiling = std::numeric_limits<double>::infinity();
  // The values are amplitude (or RMS) densities: a band's value is then the
  // amplitude (RMS) of its power, sqrt of the area under the squared values.
  bool AmplitudeBands = false;
};
// From the settings and the global band limits.
TFFTPassInput FFTPassInput(const TFFTSettings& s, int sampleScale);

struct TFFTPass {
  double Df = 0;
  double TotalAboveLimit = 0;  // sum of the bins above the n.u. limit x df / 100
  bool NuDefined = true;       // false: nothing above the limit; n.u. are 0
  double Divisor = 1;          // every shown value is divided by it
  double SpectrumMax = 0, SpectrumMin = 100000000;
  std::vector<double> F, Shown;                             // per bin
  std::array<std::vector<double>, BandCount> AreaX, AreaY;  // the band areas drawn
  std::vector<double> SmoothX, SmoothY;
  // Enabled bands that start above BandCeiling (their results are 0).
  std::array<bool, BandCount> AboveCeiling{};
  TFFTResults Results;
};
// A band's area under a spectrum, taken bin by bin. A bin stands for the
// cell of one bin width around its frequency: it counts whole when its
// frequency lies inside [low, high], half when it lies exactly on a limit
// (the neighbouring band takes the other half, so adjacent bands add up to
// the spectrum), and not at all outside. A band of one bin holds that bin's
// power, and a coarse spectrum gives each band the sum of its bins.
class TBandArea {
 public:
  TBandArea(double low, double high) : low_(low), high_(high) {}
  // The bin at `f` (Hz) with value `v`; `unnormalised` is v in the
  // spectrum's own unit, whose squares amplitude bands add up.
  void Add(double f, double v, double unnormalised) {
    if (f < low_ || f > high_) return;
    const double share = f == low_ || f == high_ ? 0.5 : 1.0;
    sum_ += share * v;
    squares_ += share * unnormalised * unnormalised;
  }
  // Sum x df: the area under v, and under the squared unnormalised values.
  double Area(double df) const { return sum_ * df; }
  double SquareArea(double df) const { return squares_ * df; }

 private:
  double low_, high_;
  double sum_ = 0, squares_ = 0;
};
// The smoothed value of bin k: the triangular weighted mean of the 2M + 1
// bins around it; k must lie in M .. Length - 1 - M.
double SmoothedValue(const TSpectrumData& s, int k, int m, double divisor);
// SmoothedValue of every bin k in [from, to] into out[k], with the same
// bits, two bins at a time.
void SmoothedValues(const TSpectrumData& s, int from, int to, int m, double divisor, double* out);
TFFTPass ComputeFFTPass(const TSpectrumData& s, const TFFTPassInput& in);
// The message when the n.u. total is zero.
inline constexpr const char* NuUndefinedText =
    "No spectral power above the low frequency limit for n.u. calculation:\r\n"
    "powers in normalised units are set to 0.";

// ---- Texts shared by the spectral windows -----------------------------------------
// The fields every spectral window stores, without the FFT's core powers.
TSpectrumResults SpectrumResultsOf(const TFFTResults& r);
struct TFFTRatioTexts {
  std::string LFHF, LFShare, HFShare, CCVHF, CCVLF;
  bool CCVLFPanel = true;
};
// The ratio labels beside a chart: all empty unless LF != 0; the shares and
// CCVHF only when HF != 0 too.
TFFTRatioTexts SpectrumRatioTexts(const TSpectrumResults& r, double meanRR);
// The result grid: row 0 the heads (the power column headed `powerHead`), one
// row per enabled band, the total row; six columns each.
// Per band a note that says why its row holds no power (empty: none).
using TBandNotes = std::array<std::string, BandCount>;
// A noted band shows its note in the peak-frequency column (the grid, the
// band-table files and the reports alike).
std::vector<std::array<std::string, 6>> SpectrumGridCells(const TSpectrumResults& r,
                                                          const std::string& powerHead,
                                                          const TBandNotes& notes = {});
// The ratio lines of a band-table file (LF/HF ... CCVLF) and its band lines.
std::vector<std::string> RatioFileLines(const TSpectrumResults& r, double meanRR);
// A noted band's line has its note in place of the peak frequency.
std::vector<std::string> BandFileLines(const TSpectrumResults& r, const TBandNotes& notes = {});
// A band-table file: with `header`, the header lines, the ratio lines and the
// column head; then the band lines. CR LF after every line.
std::string BandTableText(const std::vector<std::string>& headerLines,
                          const std::string& columnHead, const TSpectrumResults& r, double meanRR,
                          bool header, const TBandNotes& notes = {});
std::string JoinLines(const std::vector<std::string>& lines);
// The report's ratio labels and its band memo (band lines and the total
// line). blankShareOnZeroTotal: with a zero total the % column stays empty
// instead of showing 0.
struct TSpectrumReportRows {
  bool RatiosShown = false;
  std::string LFHF, LFShare, HFShare, CCVLF, CCVHF;
  std::vector<std::string> Table;
};
TSpectrumReportRows SpectrumReportRows(const TSpectrumResults& r, double meanRR,
                                       bool blankShareOnZeroTotal, const TBandNotes& notes = {});
// Hours (no leading zeros), minutes and seconds of two digits.
std::string ClockText(double seconds);

// ---- Texts --------------------------------------------------------------------------
struct TFFTTimeTexts {
  std::string From, To, Duration;
};
// The analysed interval from WindowStart over `durationSeconds`.
TFFTTimeTexts SpectrumTimeTexts(double durationSeconds);
TFFTTimeTexts FFTTimeTexts(int analysedPoints);
// "from ... to ..." with " (duration= ...)" when ActualTimeFormat or ZoomActive.
std::string FFTFromTo(const TFFTTimeTexts& t);
std::string FFTChartTitle(const TFFTTimeTexts& t);
std::string FFTChartFoot(int analysedPoints, int windowKind, double df);
std::string FFTLeftAxisTitle(int spectrumKind, bool normalized, bool logarithmic);

TFFTRatioTexts FFTRatioTexts(const TFFTResults& r, double meanRR, bool logarithmic);

// The result grid: row 0 the heads, one row per enabled band, the total row;
// six columns each.
std::vector<std::array<std::string, 6>> FFTGridCells(const TFFTResults& r, int spectrumKind);

// ---- Text files ----------------------------------------------------------------------
struct TFFTExportInput {
  TFFTSettings Settings;
  int AnalysedPoints = 0;
  TFFTTimeTexts Times;
  const TFFTPass* Pass = nullptr;
  double FrequencySpan = 0;
  double MeanRR = 0;
  bool NormalizedUnits = false;
};
inline constexpr const char* LogScaleExportText =
    "Power is NOT calculated (reason: logaritmic scale)!";
// Filter of the save dialog; index 1 the spectrum, 2 and 3 the band table.
inline constexpr const char* FFTExportFilter =
    "Spectrum Density files (*.txt)|*.txt|Spectrum Area Table (*.txt)|*.txt|"
    "Spectrum Area Table - NO Header (*.txt)|*.txt";
std::vector<std::string> FFTHeaderLines(const TFFTExportInput& in);
std::string FFTSpectrumFileText(const TFFTExportInput& in);
std::string FFTBandTableText(const TFFTExportInput& in, const TFFTResults& r, bool header);

// ---- Report ----------------------------------------------------------------------------
struct TFFTReportTexts {
  std::string PowerHead;
  bool RatiosShown = false;
  std::string LFHF, LFShare, HFShare, CCVLF, CCVHF;
  std::string Note1, Note2;
  std::vector<std::string> Table;  // band lines and the total line
};
TFFTReportTexts FFTReportTexts(const TFFTResults& r, const TFFTSettings& s, double meanRR);

}  // namespace belvaro
