/*
 * Turns the resampled RR series of the analysed stretch into an FFT spectrum, its band results and
 * every text the FFT window, its files and its report show. ReadFFTSettings takes the choices from
 * preference slots, and BuildFFTSignal cuts and scales the samples. TFFTEngine computes the
 * spectrum, which ToSpectralDensity converts when the scale is linear. ComputeFFTPass then finds
 * the shown values, walks each band for its area and peak, and sets the band powers, which the
 * text functions format. Many steps read globals directly (the window's start and end,
 * SamplingInterval, the band limits and flags, SmallAnimalEdition), so they follow whatever
 * stretch and bands are current.
 */
#include "analysis/spectral/FFTSpectrum.h"

#include <algorithm>
#include <bit>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "analysis/core/PreferenceSlots.h"
#include "analysis/spectral/dsp/Dsp.h"
#include "shared/Numbers.h"

namespace belvaro {

using namespace dsp;

const std::array<const char*, WindowKindCount> WindowListItems = {
    "Rectangular", "Hanning",   "Hamming",    "FlatTop",   "Bartlet",   "Blackman",
    "Exponent",    "Bl. Exact", "Bl. Harris", "Chebyshev", "Cosine T.", "Kaiser"};
const std::array<TTimeWindow, WindowKindCount> WindowListWindows = {
    wtRectangular, wtHanning,       wtHamming,        wtFlatTop,   wtBartlet,        wtBlackman,
    wtExponent,    wtBlackmanExact, wtBlackmanHarris, wtChebyshev, wtCosineTappered, wtKaiser};

namespace {

// Maps spectrum kind 1, 2, 3 (amplitude, RMS, power) to 0, 1, 2; out-of-range kinds clamp, so 0
// gives 0 and 7 gives 2.
int KindIndex(int spectrumKind) { return std::clamp(spectrumKind, 1, 3) - 1; }
std::string Fixed(double v, int decimals, int width = 0) { return FloatStr(v, width, decimals); }

// The peak-frequency field of a band line, or the band's note in its place.
std::string PeakField(const TSpectrumResults& r, const TBandNotes& notes, std::size_t b,
                      int width) {
  // With no note, the field is the peak frequency. A note shorter than the width is right-aligned
  // with leading blanks (a 4-character note at width 15 gets 11 blanks). A longer note gets a
  // single leading blank so that it does not run into the previous field.
  if (notes[b].empty()) return Fixed(r.PeakFrequency[b], 3, width);
  const auto w = static_cast<std::size_t>(width);
  return notes[b].size() < w ? std::string(w - notes[b].size(), ' ') + notes[b] : " " + notes[b];
}

}  // namespace

// Hours are not wrapped, so 3725 s gives "1:02:05" and 90000 s gives "25:00:00"; negative times
// give "0:00:00".
std::string ClockText(double seconds) {
  const int64_t s = std::max<int64_t>(0, Trunc(seconds));
  auto pad = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return std::to_string(s / 3600) + ":" + pad(s / 60 % 60) + ":" + pad(s % 60);
}

const std::string& SpectrumTypeName(int spectrumKind) {
  return SpectrumTypeNames[static_cast<std::size_t>(KindIndex(spectrumKind))];
}

const std::string& SpectrumUnits(int spectrumKind) {
  const auto i = static_cast<std::size_t>(KindIndex(spectrumKind));
  // Small-animal editions use the millisecond units; the others use seconds.
  return SmallAnimalEdition ? SpectralUnitsMs[i] : SpectralUnitsSeconds[i];
}

const std::string& SpectrumUnitsShort(int spectrumKind) {
  // Only the seconds units have a short form here; the millisecond editions reuse SpectralUnitsMs.
  static const std::array<std::string, 3> seconds{"s/sqrt(Hz)", "s/sqrt(Hz)", "s*s/Hz"};
  const auto i = static_cast<std::size_t>(KindIndex(spectrumKind));
  return SmallAnimalEdition ? SpectralUnitsMs[i] : seconds[i];
}

TSpectrumType SpectrumTypeOf(int spectrumKind) {
  static constexpr TSpectrumType types[] = {stAmplt, stRMS, stPower};
  return types[KindIndex(spectrumKind)];
}

// ---- Settings ----------------------------------------------------------------------

int32_t SlotOf(double v, double factor) {
  // Rounds value x factor and saturates at the int32 limits instead of wrapping; for example, 0.4
  // Hz x 100 gives 40.
  return static_cast<int32_t>(std::clamp<int64_t>(Round(v * factor), INT32_MIN, INT32_MAX));
}

TFFTSettings ReadFFTSettings() {
  TFFTSettings s;
  // Frequencies are stored x 100 and spectral-density ranges x 100000; WriteFFTAxisSlots applies
  // the inverse factors, so a slot of 40 reads as 0.4 Hz.
  s.XMin = Slot(Common::FFT::XMin) / 100.0;
  s.XMax = Slot(Common::FFT::XMax) / 100.0;
  s.AmpYMin = Slot(Common::FFT::AmplitudeYMin) / 100000.0;
  s.AmpYMax = Slot(Common::FFT::AmplitudeYMax) / 100000.0;
  s.RmsYMin = Slot(Common::FFT::RmsYMin) / 100000.0;
  s.RmsYMax = Slot(Common::FFT::RmsYMax) / 100000.0;
  s.PowYMin = Slot(Common::FFT::PowerYMin) / 100000.0;
  s.PowYMax = Slot(Common::FFT::PowerYMax) / 100000.0;
  s.NuAmpYMin = Slot(Common::FFT::NuAmplitudeYMin) / 100000.0;
  s.NuAmpYMax = Slot(Common::FFT::NuAmplitudeYMax) / 100000.0;
  s.NuRmsYMin = Slot(Common::FFT::NuRmsYMin) / 100000.0;
  s.NuRmsYMax = Slot(Common::FFT::NuRmsYMax) / 100000.0;
  s.NuPowYMin = Slot(Common::FFT::NuPowerYMin) / 100000.0;
  s.NuPowYMax = Slot(Common::FFT::NuPowerYMax) / 100000.0;
  s.NuLowLimit = Slot(Common::Spectral::NuLowLimit) / 100000.0;
  // A table of zeros (or a damaged one) opens with the nearest valid choice.
  s.SpectrumKind = std::clamp(Slot(Common::FFT::SpectrumKind), 1, 3);
  s.WindowKind = std::clamp(Slot(Common::FFT::WindowKind), 0, WindowKindCount - 1);
  // The slot is ignored on reading; 1 is linear and 2 logarithmic (see FFTOptionsOf).
  s.ScaleKind = 1;  // every window opens linear
  s.LogTypeKind = std::clamp(Slot(Common::FFT::LogTypeKind), 1, 2);
  s.DCDumpFlag = Slot(Common::FFT::DCDump) != 0;
  s.LogSpanKind = std::clamp(Slot(Common::FFT::LogSpanKind), 0, 3);
  s.BarPlotOn = Slot(Common::FFT::ShowBars) != 0;
  s.LinePlotOn = Slot(Common::FFT::ShowLine) != 0;
  s.AreaShow = Slot(Common::FFT::ShowArea) == 1;
  // Sets the shared grid flag and clears the cursor-line slot as side effects of reading.
  SpectralGridOn = Slot(Common::Spectral::ShowGrid) == 1;
  Slot(Common::Spectral::CrossHorizontalLine) = 0;  // no horizontal cursor line
  s.SmoothOn = Slot(Common::FFT::ShowSmooth) == 1;
  // At least 1, because SmoothedValue divides by it.
  s.SmoothIndex = std::max(1, Slot(Common::FFT::SmoothIndex));
  s.AreaSource = std::clamp(Slot(Common::FFT::AreaSource), 0, 1);
  s.ShowResults = Slot(Common::FFT::ShowResults) == 1;
  return s;
}

// Writes the display choices only; the axis ranges go through WriteFFTAxisSlots.
void WriteFFTPassSlots(const TFFTSettings& s) {
  Slot(Common::FFT::SpectrumKind) = s.SpectrumKind;
  Slot(Common::FFT::WindowKind) = s.WindowKind;
  Slot(Common::FFT::ScaleKind) = s.ScaleKind;
  Slot(Common::FFT::LogTypeKind) = s.LogTypeKind;
  Slot(Common::FFT::DCDump) = s.DCDumpFlag ? 1 : 0;
  Slot(Common::FFT::LogSpanKind) = s.LogSpanKind;
  Slot(Common::FFT::ShowBars) = s.BarPlotOn ? 1 : 0;
  Slot(Common::FFT::ShowLine) = s.LinePlotOn ? 1 : 0;
  Slot(Common::FFT::ShowArea) = s.AreaShow ? 1 : 0;
  Slot(Common::FFT::ShowSmooth) = s.SmoothOn ? 1 : 0;
  Slot(Common::FFT::AreaSource) = s.AreaSource;
  Slot(Common::FFT::ShowResults) = s.ShowResults ? 1 : 0;
}

void WriteFFTAxisSlots(const TFFTSettings& s) {
  Slot(Common::FFT::XMin) = SlotOf(s.XMin, 100);
  Slot(Common::FFT::XMax) = SlotOf(s.XMax, 100);
  namespace C = Common::FFT;
  const std::pair<TCommonSlot, double> ranges[] = {
      {C::AmplitudeYMin, s.AmpYMin},     {C::AmplitudeYMax, s.AmpYMax},
      {C::RmsYMin, s.RmsYMin},           {C::RmsYMax, s.RmsYMax},
      {C::PowerYMin, s.PowYMin},         {C::PowerYMax, s.PowYMax},
      {C::NuAmplitudeYMin, s.NuAmpYMin}, {C::NuAmplitudeYMax, s.NuAmpYMax},
      {C::NuRmsYMin, s.NuRmsYMin},       {C::NuRmsYMax, s.NuRmsYMax},
      {C::NuPowerYMin, s.NuPowYMin},     {C::NuPowerYMax, s.NuPowYMax}};
  // Each y range is stored x 100000, so 0.00123 becomes 123.
  for (const auto& [slot, v] : ranges) Slot(slot) = SlotOf(v, 100000);
}

bool FFTLeftAxisAutomatic(int spectrumKind, bool normalized) {
  const auto k = static_cast<std::size_t>(KindIndex(spectrumKind));
  // The n.u. axis reads its own slot, which StoreFFTScale keeps equal to the absolute one.
  return SlotOn(normalized ? FFTNuYAutomaticSlots[k] : FFTYAutomaticSlots[k]);
}

bool FFTBottomAxisAutomatic() { return Slot(Common::FFT::XAutomatic) == 1; }

std::pair<double, double> FFTLeftAxisRange(const TFFTSettings& s, bool normalized) {
  switch (KindIndex(s.SpectrumKind)) {
    case 0:
      return normalized ? std::pair{s.NuAmpYMin, s.NuAmpYMax} : std::pair{s.AmpYMin, s.AmpYMax};
    case 1:
      return normalized ? std::pair{s.NuRmsYMin, s.NuRmsYMax} : std::pair{s.RmsYMin, s.RmsYMax};
    default:
      return normalized ? std::pair{s.NuPowYMin, s.NuPowYMax} : std::pair{s.PowYMin, s.PowYMax};
  }
}

TFFTOptions FFTOptionsOf(const TFFTSettings& s) {
  static constexpr TLogSpan spans[] = {ls60, ls90, ls120, ls150};
  TFFTOptions o;
  o.SpectrumType = SpectrumTypeOf(s.SpectrumKind);
  // The clamp matches the twelve entries of WindowListWindows.
  o.Window = WindowListWindows[static_cast<std::size_t>(std::clamp(s.WindowKind, 0, 11))];
  o.LogSpan = spans[std::clamp(s.LogSpanKind, 0, 3)];
  o.Logarithmic = s.ScaleKind == 2;
  // Kind 1 ("Relative" in the menu) is the component's dB below the maximum.
  o.LogType = s.LogTypeKind == 2 ? ltRelative : ltAbsolute;
  o.DCDump = true;
  return o;
}

TTimeDiagramLook PresetChartLook(const TChartLookSlots& k) {
  TTimeDiagramLook l;
  l.PanelColor = SlotColour(k.Panel);
  l.Gradient = SlotOn(k.Gradient);
  l.GradientStart = SlotColour(k.GradientStart);
  l.GradientDirection = std::clamp(Slot(k.GradientDirection), 0, 6);
  l.BackWallColor = SlotColour(k.BackWall);
  l.BackWallTransparent = SlotOn(k.BackWallTransparent);
  l.GridColor = SlotColour(k.Grid);
  l.AxisColor = SlotColour(k.Axis);
  l.TitleColor = SlotColour(k.Title);
  return l;
}

TFFTLook FFTChartLook() {
  namespace P = Preset::FFT;
  return SpectrumChartLook({.Chart = BELVARO_CHART_LOOK_SLOTS(P),
                            .Foot = P::Foot,
                            .Bar = P::BarPlot,
                            .Line = P::LinePlot,
                            .LineWide = P::WiderPlotLine,
                            .Smooth = P::Smooth,
                            .SmoothWide = P::WiderSmoothLine,
                            .Cursor = P::Cursor,
                            BELVARO_BAND_AREA_SLOTS(P)});
}

TFFTLook SpectrumChartLook(const TSpectrumLookSlots& k) {
  // A missing preset slot reads as 0, which gives colour 0, width 1 and pattern 0.
  auto slot = [](TPresetSlot s) { return s == NoPresetSlot ? 0 : Slot(s); };
  auto color = [&](TPresetSlot s) { return static_cast<uint32_t>(slot(s)); };
  TFFTLook l;
  l.Chart = PresetChartLook(k.Chart);
  l.FootColor = color(k.Foot);
  l.BarColor = color(k.Bar);
  l.LineColor = color(k.Line);
  l.SmoothColor = color(k.Smooth);
  // Slot value 1 means a two-pixel line; any other value means one pixel.
  l.LineWidth = slot(k.LineWide) == 1 ? 2 : 1;
  l.SmoothWidth = slot(k.SmoothWide) == 1 ? 2 : 1;
  for (std::size_t b = 0; b < BandCount; ++b) {
    l.AreaColor[b] = color(k.Areas[b]);
    l.AreaPattern[b] = std::clamp(slot(k.Patterns[b]), 0, 7);
  }
  // Stored as the XOR of the preset cursor and back-wall colours, so XOR-ing it with the back wall
  // gives the preset cursor colour.
  l.CursorColor = color(k.Cursor) ^ color(k.Chart.BackWall);
  return l;
}

// ---- Time signal -------------------------------------------------------------------

TFFTSignalSize FFTSignalSize(double windowStart, double windowEnd, double samplingInterval) {
  TFFTSignalSize z;
  // A zero, negative or NaN interval leaves every size at 0.
  if (!(samplingInterval > 0)) return z;
  int64_t n = std::max<int64_t>(0, Trunc((windowEnd - windowStart) / samplingInterval));
  // A stretch of exactly 2^k samples analyses 2^(k-2) of them, as the rule
  // always did; the spectra and stored results depend on it.
  for (int64_t p = 1;;) {
    p *= 2;
    if (n == p) --n;
    if (n <= p) break;
  }
  // For example, a 250 s window sampled every 0.25 s gives n = 1000. The loop stops at p = 1024,
  // so N = 1000, Half = 500 and AnalysedPoints = 512. AnalysedPoints is the power of two at or
  // above Half, so it can exceed Half.
  z.N = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
  z.Half = z.N / 2;
  z.AnalysedPoints =
      z.Half > 0 ? static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(z.Half))) : 0;
  return z;
}

TSpectralStretch CurrentSpectralStretch() {
  TSpectralStretch s;
  s.Start = WindowStart;
  s.End = WindowEnd;
  s.SamplingInterval = SamplingInterval;
  s.Resampled = ResampledRR;
  s.ResampledCount = ResampledCount;
  s.FirstSample = ResampledFirstIndex;
  s.LastSample = ResampledLastIndex;
  s.Beats = RRIntervals;
  s.FirstBeat = StretchFirstIndex;
  s.LastBeat = StretchLastIndex;
  return s;
}

TFFTSignal BuildFFTSignal(const TSpectralStretch& stretch) {
  TFFTSignal s;
  s.Size = FFTSignalSize(stretch.Start, stretch.End, stretch.SamplingInterval);
  // Small-animal editions scale the samples by 1000.
  s.SampleScale = SmallAnimalEdition ? 1000 : 1;
  // The duration the analysed points cover, given to the engine as its sample time.
  s.SampleTime = s.Size.AnalysedPoints * stretch.SamplingInterval;
  s.Samples.resize(static_cast<std::size_t>(s.Size.AnalysedPoints));
  const auto size = static_cast<int64_t>(stretch.Resampled.size());
  for (int32_t i = 0; i < s.Size.AnalysedPoints; ++i) {
    const int64_t index = static_cast<int64_t>(stretch.FirstSample) + i;
    // Past the end of the array the series has no samples.
    const double rr =
        index >= 0 && index < size ? stretch.Resampled[static_cast<std::size_t>(index)] : 0.0;
    // Samples are the resampled value x SampleScale / 100; indexes outside the array give 0.
    s.Samples[static_cast<std::size_t>(i)] = s.SampleScale * rr / 100;
  }
  return s;
}

// ---- Spectrum ----------------------------------------------------------------------

TFFTEngine::TFFTEngine() {
  // point_ feeds fft_. With automatic calculation off, the analysis runs only when Compute calls
  // AnalyzeData.
  point_.SetActive(true);
  fft_.SetMPoint(&point_);
  fft_.SetAutoCalculate(false);
}

void TFFTEngine::SetSignal(std::span<const double> samples, double sampleTime) {
  // The copy takes the smaller of the two lengths and zeroes the rest, in case the time signal's
  // length differs from the span's.
  point_.SetLength(static_cast<int>(samples.size()));
  point_.SetSampleTime(sampleTime);
  TTimeSignal& x = *point_.TimeSignal();
  const auto n = std::min<std::ptrdiff_t>(std::ssize(samples), x.Length());
  std::copy_n(samples.begin(), n, x.Samples());
  std::fill(x.Samples() + n, x.Samples() + x.Length(), 0.0);
}

TSpectrumData TFFTEngine::Compute(const TFFTOptions& options) {
  TSpectrumData d;
  Compute(options, d);
  return d;
}

void TFFTEngine::Compute(const TFFTOptions& options, TSpectrumData& d) {
  // Analyses whatever signal SetSignal last gave, so SetSignal must come first.
  fft_.ApplyOptions(options);
  fft_.AnalyzeData();
  const TSpectrum& r = fft_.ResultSpectrum;
  d.Values.assign(r.Values(), r.Values() + r.Length());
  d.Grid.clear();
  d.FrequencySpan = r.FrequencySpan();
  d.StartFrequency = r.StartFrequency();
  // Logarithmic spectra stay as the component returns them; only linear ones become densities.
  if (!options.Logarithmic)
    ToSpectralDensity(d, options.SpectrumType, fft_.WindowGain(),
                      options.Window == wtRectangular ? 1.0 : fft_.WindowVectorPower());
}

void ToSpectralDensity(TSpectrumData& d, TSpectrumType type, double gain, double windowPower) {
  // Any other spectrum type is left unchanged; so are values when df, the gain or the window power
  // is not positive (including NaN).
  if (type != stAmplt && type != stRMS && type != stPower) return;
  const double df = d.Df();
  if (!(df > 0) || !(gain > 0) || !(windowPower > 0)) return;
  // The component's values are amplitudes corrected for the window's
  // coherent gain; the power of a bin needs its power gain instead, so that
  // the bins add up to the variance of the analysed samples. The samples are
  // a tenth of the display unit (s, or ms in the small-animal editions).
  const double perBin = 1.0 / (2 * gain * gain * windowPower) / 100 / df;
  // Pass by pass, so that the square roots (a run of thousands of segments
  // takes two per bin) go two at a time.
  double* v = d.Values.data();
  // In the loop below, each type squares v. The power values are first clamped at 0 and
  // square-rooted, so they come back as p x perBin. RMS values are first divided by 1/sqrt(2) to
  // become amplitudes.
  const std::size_t n = d.Values.size();
  if (type == stPower) {
    for (std::size_t k = 0; k < n; ++k) v[k] = std::max(0.0, v[k]);
    SqrtValues(n, v);
  } else if (type == stRMS) {
    for (std::size_t k = 0; k < n; ++k) v[k] = v[k] / 0.707106781;
  }
  for (std::size_t k = 0; k < n; ++k) {
    // The DC bin has no mirror image above the Nyquist frequency.
    const double density = v[k] * v[k] * perBin * (k == 0 ? 0.5 : 1.0);
    // Amplitude densities are doubled; for example, an amplitude a gives sqrt(2 x a² x perBin)
    // after the final square root.
    v[k] = type == stAmplt ? 2 * density : density;
  }
  // Amplitude and RMS densities end as square roots (per square-root hertz); power stays squared.
  if (type != stPower) SqrtValues(n, v);
}

// ---- Band pass ---------------------------------------------------------------------

TFFTPassInput FFTPassInput(const TFFTSettings& s, int sampleScale) {
  TFFTPassInput in;
  in.AreaSource = s.AreaSource;
  in.SmoothIndex = std::max(1, s.SmoothIndex);
  in.SmoothCurve = s.SmoothOn;
  // Normalised units are offered only in the linear scale.
  in.NormalizedUnits = NormalizedUnits && s.ScaleKind == 1;
  in.NuLowLimit = s.NuLowLimit;
  in.SampleScale = sampleScale;
  in.Low = BandLow;
  in.High = BandHigh;
  in.Enabled = BandEnabled;
  // Amplitude and RMS spectra on a linear scale take their band power from the squared area (see
  // SetBandPowers).
  in.AmplitudeBands = s.SpectrumKind != 3 && s.ScaleKind == 1;
  return in;
}

// The weights (m - |k - j|) / m form a triangle whose two ends weigh 0, and the closing factor 2 /
// 2m divides by m. For m = 2 the result is (0.5 a + b + 0.5 c) / 2. Every j from k - m to k + m
// must be a valid bin, so callers keep k within m .. Length - 1 - m.
double SmoothedValue(const TSpectrumData& s, int k, int m, double divisor) {
  double sum = 0;
  for (int j = k - m; j <= k + m; ++j)
    sum += s.Values[static_cast<std::size_t>(j)] * (m - std::abs(k - j)) / m / divisor;
  return sum * 2 / (2.0 * m);
}

// Fills out[from..to], both ends included, indexed by bin, so `out` must reach index `to`.
void SmoothedValues(const TSpectrumData& s, int from, int to, int m, double divisor, double* out) {
  const double* v = s.Values.data();
  int k = from;
#ifdef __SSE2__
  // Bins k and k + 1 side by side: each lane takes SmoothedValue's steps in
  // its order, so the bits are the same; x / 1 is x, so that division goes.
  const __m128d md = _mm_set1_pd(m), dd = _mm_set1_pd(divisor);
  // A divisor of 1 skips the extra division without changing the bits.
  const bool divide = divisor != 1;
  // Two bins per step; an odd last bin, or every bin in builds without SSE2, goes through the
  // scalar loop below.
  for (; k + 1 <= to; k += 2) {
    __m128d sum = _mm_setzero_pd();
    for (int j = k - m; j <= k + m; ++j) {
      __m128d t = _mm_div_pd(_mm_mul_pd(_mm_loadu_pd(v + j), _mm_set1_pd(m - std::abs(k - j))), md);
      if (divide) t = _mm_div_pd(t, dd);
      sum = _mm_add_pd(sum, t);
    }
    _mm_storeu_pd(out + k, _mm_div_pd(_mm_mul_pd(sum, _mm_set1_pd(2)), _mm_set1_pd(2.0 * m)));
  }
#endif
  for (; k <= to; ++k) out[k] = SmoothedValue(s, k, m, divisor);
}

namespace {

// The drawn area and the squared one of a band (see TBandArea).
struct TBandSums {
  double Area = 0, SquareArea = 0;
};

// The frequencies, extremes and shown values of the pass, and the total
// above the normalised units' lower limit; true when the pass shows
// normalised units.
bool ScanSpectrum(const TSpectrumData& s, const TFFTPassInput& in, TFFTPass& p) {
  const int l = s.Length();
  p.Df = s.Df();
  p.F.resize(static_cast<std::size_t>(l));
  double total = 0;
  for (int k = 0; k < l; ++k) {
    const double v = s.Values[static_cast<std::size_t>(k)];
    p.F[static_cast<std::size_t>(k)] = s.Frequency(k);
    if (v > p.SpectrumMax) p.SpectrumMax = v;
    if (v < p.SpectrumMin) p.SpectrumMin = v;
    const double f = s.Frequency(k);
    // NuLowInclusive decides whether a bin exactly at the lower limit counts toward the
    // normalising total.
    if ((in.NuLowInclusive ? f >= in.NuLowLimit : f > in.NuLowLimit) && f <= in.NuHighLimit)
      total += v;
  }
  // For example, values summing to 500 with Df = 0.01 give a total of 0.05.
  p.TotalAboveLimit = total * p.Df / 100;
  // A zero or non-finite total leaves normalised units undefined, so the pass shows absolute
  // values with divisor 1.
  p.NuDefined = p.TotalAboveLimit != 0 && std::isfinite(p.TotalAboveLimit);
  const bool nu = in.NormalizedUnits && p.NuDefined;
  p.Divisor = nu ? p.TotalAboveLimit : 1.0;
  if (nu) {
    // In normalised units the extremes become their ratio to the total, rounded to a multiple of
    // 10: a maximum of 47 with a total of 1 gives 50.
    p.SpectrumMax = static_cast<double>(Round(p.SpectrumMax / (10 * p.TotalAboveLimit)) * 10);
    p.SpectrumMin = static_cast<double>(Round(p.SpectrumMin / (10 * p.TotalAboveLimit)) * 10);
  }
  p.Shown.resize(static_cast<std::size_t>(l));
  for (int k = 0; k < l; ++k)
    p.Shown[static_cast<std::size_t>(k)] = s.Values[static_cast<std::size_t>(k)] / p.Divisor;
  return nu;
}

// The walk over a band's [low, high] (the Lomb walk one point further) gives
// the drawn area and the peak; the area counts the bins as TBandArea says.
// The second sum is the area under the squared unnormalised values.
class TBandWalk {
 public:
  // With the smoothed source, the walk stays within m .. Length - 1 - m so that SmoothedValue
  // never reads outside the values.
  TBandWalk(const TSpectrumData& s, const TFFTPassInput& in, TFFTPass& p)
      : s_(s),
        in_(in),
        p_(p),
        m_(std::max(1, in.SmoothIndex)),
        smoothed_(in.AreaSource == 1),
        first_(smoothed_ ? m_ : 0),
        last_(smoothed_ ? s.Length() - 1 - m_ : s.Length() - 1) {}

  // Band i; withArea: its drawn area's points go to the pass; peak, when
  // given, receives the frequency of its largest value.
  TBandSums Walk(int i, bool withArea, double* peak) const {
    const auto b = static_cast<std::size_t>(i);
    TBandSums sum;
    TBandArea area(in_.Low[b], in_.High[b]);
    double bandMax = 0;
    // A spectrum too short for the smoothing window gives zero sums, no area points and an
    // unchanged peak.
    if (first_ > last_) return sum;
    for (int k = first_;; ++k) {
      const double f = p_.F[static_cast<std::size_t>(k)];
      // BandCeiling ends every band's walk, whatever its upper limit.
      if (f > in_.BandCeiling) break;
      if (f >= in_.Low[b] && (f <= in_.High[b] || in_.FirstAboveInBand)) {
        const double v = Value(k);
        if (withArea) {
          p_.AreaX[b].push_back(f);
          p_.AreaY[b].push_back(v);
        }
        // bandMax starts at 0, so a band with no positive value leaves *peak as the caller set it.
        if (peak && v > bandMax) {
          bandMax = v;
          *peak = f;
        }
        // TBandArea gets the frequency, the shown value and the unnormalised value (shown value x
        // divisor).
        area.Add(f, v, v * p_.Divisor);
      }
      // Normally the walk stops before a bin above High. With FirstAboveInBand it takes that first
      // bin above High and then stops. For bins 0.1, 0.2, 0.3 and High = 0.25, the normal walk
      // ends at 0.2 and the other at 0.3.
      if (k + 1 > last_) break;
      if (in_.FirstAboveInBand ? f > in_.High[b]
                               : p_.F[static_cast<std::size_t>(k + 1)] > in_.High[b])
        break;
    }
    sum.Area = area.Area(p_.Df);
    sum.SquareArea = area.SquareArea(p_.Df);
    return sum;
  }

 private:
  double Value(int k) const {
    return smoothed_ ? SmoothedValue(s_, k, m_, p_.Divisor) : p_.Shown[static_cast<std::size_t>(k)];
  }

  const TSpectrumData& s_;
  const TFFTPassInput& in_;
  TFFTPass& p_;
  const int m_;
  const bool smoothed_;
  const int first_, last_;
};

// The band powers from the bands' sums and those of the core bands.
void SetBandPowers(const TFFTPassInput& in, bool nu, const std::array<TBandSums, BandCount>& sums,
                   const std::array<TBandSums, BandCount>& coreSums, TFFTPass& p) {
  TFFTResults& r = p.Results;
  // Converts the sums to the display unit: 1e6 when SampleScale is 1, and 1 when it is 1000.
  const double scale = 1000000.0 / (static_cast<double>(in.SampleScale) * in.SampleScale);
  auto power = [&](const TBandSums& s) {
    // Amplitude-type bands give the square root of the squared area. In normalised units the area
    // is multiplied back by the total so that the absolute power stays absolute.
    if (in.AmplitudeBands) return std::sqrt(s.SquareArea * scale);
    return (nu ? s.Area * p.TotalAboveLimit : s.Area) * scale;
  };
  for (std::size_t i = 0; i < BandCount; ++i) {
    if (nu)
      r.BandPowerNU[i] = sums[i].Area;
    else
      r.BandPowerNU[i] = p.NuDefined ? sums[i].Area / p.TotalAboveLimit : 0;
    r.BandPower[i] = power(sums[i]);
    r.CoreBandPower[i] = power(coreSums[i]);
    // Disabled bands are zeroed after their powers are computed, so they add nothing to either
    // total; their core powers are kept.
    if (!in.Enabled[i]) r.BandPower[i] = r.BandPowerNU[i] = 0;
    r.TotalPower += r.BandPower[i];
    r.TotalPowerNU += r.BandPowerNU[i];
  }
}

}  // namespace

TFFTPass ComputeFFTPass(const TSpectrumData& s, const TFFTPassInput& in) {
  TFFTPass p;
  const int l = s.Length();
  const int m = std::max(1, in.SmoothIndex);
  const bool nu = ScanSpectrum(s, in, p);
  const TBandWalk walk(s, in, p);
  std::array<TBandSums, BandCount> sums{}, coreSums{};
  for (int i = 0; i < BandCount; ++i) {
    const auto b = static_cast<std::size_t>(i);
    if (!in.Enabled[b]) continue;
    // A band starting at or above the ceiling is flagged and gets peak 0; its sums stay zero.
    if (in.Low[b] >= in.BandCeiling) {
      p.AboveCeiling[b] = true;
      p.Results.PeakFrequency[b] = 0;
      continue;
    }
    sums[b] = walk.Walk(i, true, &p.Results.PeakFrequency[b]);
  }
  // Bands 1..3 are walked again with no area points and no peak, enabled or not, to give the core
  // band powers that the CZF ratios divide.
  for (int i = 1; i <= 3; ++i) coreSums[static_cast<std::size_t>(i)] = walk.Walk(i, false, nullptr);
  SetBandPowers(in, nu, sums, coreSums, p);
  // The smoothed curve covers bins m .. Length - 1 - m only, the range SmoothedValue can read.
  if (in.SmoothCurve)
    for (int k = m; k <= l - 1 - m; ++k) {
      p.SmoothX.push_back(p.F[static_cast<std::size_t>(k)]);
      p.SmoothY.push_back(SmoothedValue(s, k, m, p.Divisor));
    }
  return p;
}

// ---- Texts ---------------------------------------------------------------------------

TFFTTimeTexts FFTTimeTexts(int analysedPoints) {
  // The duration covers the analysed points, not the whole window.
  return SpectrumTimeTexts(analysedPoints * SamplingInterval);
}

TFFTTimeTexts SpectrumTimeTexts(double duration) {
  // RecordStartTime is taken in days (x 86400) and WindowStart in seconds.
  const double start = RecordStartTime * 86400.0 + WindowStart;
  TFFTTimeTexts t;
  if (!TimeAxisHMS) {
    t.From = Fixed(start, 1) + " s";
    t.To = Fixed(start + duration, 1) + " s";
    t.Duration = Fixed(duration, 1) + " s";
  } else {
    // Clock times within the day; a duration keeps its whole hours.
    t.From = ClockText(std::fmod(start, 86400.0));
    t.To = ClockText(std::fmod(start + duration, 86400.0));
    // Clock times wrap within the day, but the duration does not: 26 hours shows as "26:00:00".
    t.Duration = ClockText(duration);
  }
  return t;
}

std::string FFTFromTo(const TFFTTimeTexts& t) {
  std::string s = "from " + t.From + " to " + t.To;
  // The duration is appended only in the actual-time format or while zoomed.
  if (ActualTimeFormat || ZoomActive) s += " (duration= " + t.Duration + ")";
  return s;
}

std::string FFTChartTitle(const TFFTTimeTexts& t) { return "Analysis " + FFTFromTo(t); }

std::string FFTChartFoot(int analysedPoints, int windowKind, double df) {
  // The window name's index is clamped like the window list.
  std::string foot = "(";
  foot.append(std::to_string(analysedPoints))
      .append(" data points, ")
      .append(WindowNames[static_cast<std::size_t>(std::clamp(windowKind, 0, 11))])
      .append(" Window, res.=")
      .append(Fixed(df, 6))
      .append(" Hz/line)");
  return foot;
}

// Logarithmic and normalised titles carry no unit.
std::string FFTLeftAxisTitle(int spectrumKind, bool normalized, bool logarithmic) {
  const std::string& name = SpectrumTypeName(spectrumKind);
  if (logarithmic) return name + " Spectral Density";
  if (normalized) return "Normalized " + name + " Spectral Density";
  return name + " Spectral Density (" + SpectrumUnits(spectrumKind) + ")";
}

TSpectrumResults SpectrumResultsOf(const TFFTResults& r) {
  TSpectrumResults s;
  s.BandPower = r.BandPower;
  s.BandPowerNU = r.BandPowerNU;
  s.PeakFrequency = r.PeakFrequency;
  s.TotalPower = r.TotalPower;
  s.TotalPowerNU = r.TotalPowerNU;
  return s;
}

TFFTRatioTexts SpectrumRatioTexts(const TSpectrumResults& r, double meanRR) {
  TFFTRatioTexts t;
  const double lf = r.BandPower[2], hf = r.BandPower[3];
  // LF/HF and the shares need both powers non-zero. CCV is sqrt(power) x 100 / mean RR: an HF of
  // 400 with a mean RR of 800 gives 20 x 100 / 800 = 2.5000.
  if (lf != 0 && hf != 0) {
    t.LFHF = Fixed(lf / hf, 4);
    t.LFShare = Fixed(lf / (lf + hf), 4);
    t.HFShare = Fixed(hf / (lf + hf), 4);
    if (meanRR != 0) t.CCVHF = Fixed(std::sqrt(hf) * 100 / meanRR, 4);
  }
  // CCV LF needs only a non-zero LF and mean RR.
  if (lf != 0 && meanRR != 0) t.CCVLF = Fixed(std::sqrt(lf) * 100 / meanRR, 4);
  return t;
}

TFFTRatioTexts FFTRatioTexts(const TFFTResults& r, double meanRR, bool logarithmic) {
  TFFTRatioTexts t;
  t.CCVLFPanel = false;
  // A logarithmic spectrum gives empty ratio texts.
  if (logarithmic) return t;
  return SpectrumRatioTexts(SpectrumResultsOf(r), meanRR);
}

std::vector<std::array<std::string, 6>> SpectrumGridCells(const TSpectrumResults& r,
                                                          const std::string& powerHead,
                                                          const TBandNotes& notes) {
  std::vector<std::array<std::string, 6>> rows;
  rows.push_back(
      {"", "  Range (Hz) ", " max Freq. (Hz)", powerHead, " Power (n.u.) ", "      %       "});
  // Every enabled band gets a row with its name; its values appear only when the total power is
  // non-zero.
  const bool values = r.TotalPower != 0;
  for (std::size_t b = 0; b < BandCount; ++b) {
    if (!BandEnabled[b]) continue;
    std::array<std::string, 6> row{BandNames[b]};
    if (values) {
      row[1] = Fixed(BandLow[b], 3) + "-" + Fixed(BandHigh[b], 3);
      row[2] = Fixed(r.PeakFrequency[b], 3);
      row[3] = Fixed(r.BandPower[b], 3);
      row[4] = Fixed(r.BandPowerNU[b], 3);
      row[5] = Fixed(100 * r.BandPower[b] / r.TotalPower, 2);
    }
    // A band's note replaces its peak cell even when the values are blank.
    if (!notes[b].empty()) row[2] = notes[b];
    rows.push_back(row);
  }
  std::array<std::string, 6> total{"Total"};
  if (values) {
    total[3] = Fixed(r.TotalPower, 3);
    total[4] = Fixed(r.TotalPowerNU, 3);
    total[5] = "100";
  }
  rows.push_back(total);
  return rows;
}

std::vector<std::array<std::string, 6>> FFTGridCells(const TFFTResults& r, int spectrumKind) {
  return SpectrumGridCells(SpectrumResultsOf(r),
                           spectrumKind == 3 ? " Power (ms*ms)" : "  Power (ms)  ");
}

std::vector<std::string> RatioFileLines(const TSpectrumResults& r, double meanRR) {
  std::vector<std::string> lines;
  const double lf = r.BandPower[2], hf = r.BandPower[3];
  auto ccv = [meanRR](double p) {
    // A zero mean RR prints "0.0000" instead of dividing.
    return meanRR != 0 ? Fixed(std::sqrt(p) * 100 / meanRR, 4) : std::string("0.0000");
  };
  // With LF zero there are no lines; with HF zero only the CCV LF line.
  if (lf != 0) {
    if (hf != 0) {
      lines.push_back("LF/HF      = " + Fixed(lf / hf, 4));
      lines.push_back("LF/(LF+HF) = " + Fixed(lf / (lf + hf), 4));
      lines.push_back("HF/(LF+HF) = " + Fixed(hf / (lf + hf), 4));
      lines.push_back("CCVHF      = " + ccv(hf) + " %");
    }
    lines.push_back("CCVLF      = " + ccv(lf) + " %");
  }
  return lines;
}

std::vector<std::string> BandFileLines(const TSpectrumResults& r, const TBandNotes& notes) {
  std::vector<std::string> lines;
  // A zero total power gives no band lines at all.
  if (r.TotalPower != 0)
    for (std::size_t b = 0; b < BandCount; ++b)
      if (BandEnabled[b])
        lines.push_back(Fixed(BandLow[b], 3, 5) + "  " + Fixed(BandHigh[b], 3) +
                        PeakField(r, notes, b, 15) + Fixed(r.BandPower[b], 2, 15) +
                        Fixed(r.BandPowerNU[b], 3, 15) +
                        Fixed(100 * r.BandPower[b] / r.TotalPower, 2, 15));
  return lines;
}

TSpectrumReportRows SpectrumReportRows(const TSpectrumResults& r, double meanRR,
                                       bool blankShareOnZeroTotal, const TBandNotes& notes) {
  TSpectrumReportRows t;
  const double lf = r.BandPower[2], hf = r.BandPower[3];
  // The ratios need only HF non-zero, so a zero LF shows as 0.0000, unlike in SpectrumRatioTexts.
  if (hf != 0) {
    t.RatiosShown = true;
    t.LFHF = "LF/HF= " + Fixed(lf / hf, 4);
    t.LFShare = "LF/(LF+HF)= " + Fixed(lf / (lf + hf), 4);
    t.HFShare = "HF/(LF+HF)= " + Fixed(hf / (lf + hf), 4);
  }
  auto ccv = [meanRR](double p) {
    return meanRR != 0 ? Fixed(std::sqrt(p) * 100 / meanRR, 4) : std::string("0.0000");
  };
  t.CCVLF = "CCV LF= " + ccv(lf) + " %";
  t.CCVHF = "CCV HF= " + ccv(hf) + " %";
  for (std::size_t b = 0; b < BandCount; ++b) {
    if (!BandEnabled[b]) continue;
    std::string share;
    if (r.TotalPower != 0)
      share = Fixed(r.BandPower[b] * 100 / r.TotalPower, 2, 13);
    else
      share = blankShareOnZeroTotal ? std::string(13, ' ') : Fixed(0, 2, 13);
    t.Table.push_back(BandNames[b] + "    " + Fixed(BandLow[b], 3) + " - " + Fixed(BandHigh[b], 3) +
                      PeakField(r, notes, b, 13) + Fixed(r.BandPower[b], 3, 13) +
                      Fixed(r.BandPowerNU[b], 3, 13) + share);
  }
  // The total row has only the two power columns and "100", with no name or range.
  t.Table.push_back(Fixed(r.TotalPower, 3, 13) + Fixed(r.TotalPowerNU, 3, 13) +
                    std::string(10, ' ') + "100");
  return t;
}

// ---- Text files ----------------------------------------------------------------------

std::vector<std::string> FFTHeaderLines(const TFFTExportInput& in) {
  // Without a pass, the resolution shows as 0.
  const double df = in.Pass ? in.Pass->Df : 0;
  return {"RR " + SpectrumTypeName(in.Settings.SpectrumKind) + " Spectrum",
          "of " + DataFileTitle + " " + FFTFromTo(in.Times),
          "(" + std::to_string(in.AnalysedPoints) + " data points, " +
              WindowNames[static_cast<std::size_t>(std::clamp(in.Settings.WindowKind, 0, 11))] +
              " Window, " + "res.=" + Fixed(df, 4) + " Hz/line)"};
}

std::string FFTSpectrumFileText(const TFFTExportInput& in) {
  std::vector<std::string> lines = FFTHeaderLines(in);
  lines.push_back("  ");
  const bool logarithmic = in.Settings.ScaleKind == 2;
  if (logarithmic)
    lines.push_back("Freq.(Hz)     SPD (dB)");
  else if (in.NormalizedUnits)
    lines.push_back("Freq.(Hz)  Normalized units(n.u.)");
  else
    lines.push_back("Freq.(Hz)  Absolute units(" + SpectrumUnits(in.Settings.SpectrumKind) + ")");
  lines.push_back("  ");
  lines.push_back("  ");
  if (in.Pass) {
    double lo = in.Settings.XMin, hi = in.Settings.XMax;
    // With an automatic frequency axis, the file covers 0 up to the full frequency span instead of
    // the fixed range.
    if (FFTBottomAxisAutomatic()) {
      lo = 0;
      hi = in.FrequencySpan;
    }
    for (std::size_t k = 0; k < in.Pass->F.size(); ++k) {
      const double f = in.Pass->F[k];
      // Stops at the first frequency above the range; lower frequencies below it are skipped.
      if (f > hi) break;
      if (f >= lo) lines.push_back(Fixed(f, 5) + "  " + Fixed(in.Pass->Shown[k], 7));
    }
  }
  return JoinLines(lines);
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  // Every line ends in CR LF, the last one included.
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

std::string BandTableText(const std::vector<std::string>& headerLines,
                          const std::string& columnHead, const TSpectrumResults& r, double meanRR,
                          bool header, const TBandNotes& notes) {
  std::vector<std::string> lines;
  // Without a header, only the band lines are returned.
  if (header) {
    lines = headerLines;
    lines.push_back(" ");
    for (auto& l : RatioFileLines(r, meanRR)) lines.push_back(l);
    lines.push_back(" ");
    lines.push_back(columnHead);
    lines.push_back(" ");
  }
  for (auto& l : BandFileLines(r, notes)) lines.push_back(l);
  return JoinLines(lines);
}

std::string FFTBandTableText(const TFFTExportInput& in, const TFFTResults& r, bool header) {
  return BandTableText(
      FFTHeaderLines(in),
      "  Range (Hz)    max Freq. (Hz)   Power (ms*ms)  Power (n.u.)       %       ",
      SpectrumResultsOf(r), in.MeanRR, header);
}

// ---- Report ----------------------------------------------------------------------------

TFFTReportTexts FFTReportTexts(const TFFTResults& r, const TFFTSettings& s, double meanRR) {
  TFFTReportTexts t;
  t.PowerHead = s.SpectrumKind == 3 ? "Power (ms x ms)" : "   Power (ms)  ";
  TSpectrumReportRows rows = SpectrumReportRows(SpectrumResultsOf(r), meanRR, false);
  t.RatiosShown = rows.RatiosShown;
  t.LFHF = rows.LFHF;
  t.LFShare = rows.LFShare;
  t.HFShare = rows.HFShare;
  t.CCVLF = rows.CCVLF;
  t.CCVHF = rows.CCVHF;
  // On a logarithmic scale the ratio texts are kept, but the band table stays empty and the note
  // replaces it.
  if (s.ScaleKind == 2) {
    t.Note1 = "Note:";
    t.Note2 = "Power is NOT calculated (logaritmic scale)";
    return t;
  }
  t.Table = std::move(rows.Table);
  // Area source 1 (the smoothed spectrum) adds its note under the table.
  if (s.AreaSource == 1) {
    t.Note1 = "Note:";
    t.Note2 = "Power is calculated from the Smoothed Spectrum";
  }
  return t;
}

}  // namespace belvaro
