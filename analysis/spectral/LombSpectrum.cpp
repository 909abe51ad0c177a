/*
 * Prepares input for the outside Lomb program and interprets its results for the Lomb periodogram
 * window. ReadLombSettings loads the window's settings from preference slots. LombInputText and
 * LombArguments build the beat file and the argument list; LombExitText and ParseLombOutput judge
 * what comes back, with LombValueScale as the reading factor. LombPassInputOf and ComputeLombPass
 * feed the parsed arrays to the shared FFT band pass. The text functions and the axis-scale rules
 * then read the resulting TLombPass and settings. Besides the slots, the code reads globals such
 * as NormalizedUnits, SmallAnimalEdition, the band arrays and DataFileTitle.
 */
#include "analysis/spectral/LombSpectrum.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

#include "analysis/core/OpenFile.h"
#include "analysis/core/PreferenceSlots.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

// The same as FloatStr with the width and decimals swapped, so that callers can leave the width
// out.
std::string Fixed(double v, int decimals, int width = 0) { return FloatStr(v, width, decimals); }

// Beat indices of the stretch that exist in the beat array.
std::pair<int32_t, int32_t> Beats(const TSpectralStretch& s) {
  // An empty beat array gives top = -1, so last < first and every caller sees no beats.
  const auto top = static_cast<int64_t>(s.Beats.size()) - 1;
  return {std::max(s.FirstBeat, 0), static_cast<int32_t>(std::min<int64_t>(s.LastBeat, top))};
}

// std::round sends halves away from zero, e.g. 812.5 gives "813" and 812.4 gives "812".
std::string WholeMs(double v) { return std::to_string(static_cast<int64_t>(std::round(v))); }

}  // namespace

// ---- Settings ---------------------------------------------------------------------------

TLombSettings ReadLombSettings() {
  // The slots hold whole numbers, so each range is divided back by its storage factor: an XMax
  // slot of 50 gives 0.5 Hz, and a NuLowLimit slot of 4000 gives 0.04 Hz.
  TLombSettings s;
  s.FreqMin = Slot(Common::Lomb::XMin) / 100.0;
  s.FreqMax = Slot(Common::Lomb::XMax) / 100.0;
  s.AmpMin = Slot(Common::Lomb::AmplitudeYMin) / 10000000.0;
  s.AmpMax = Slot(Common::Lomb::AmplitudeYMax) / 10000000.0;
  s.AmpNuMin = Slot(Common::Lomb::NuAmplitudeYMin);
  s.AmpNuMax = Slot(Common::Lomb::NuAmplitudeYMax);
  s.PowMin = Slot(Common::Lomb::PowerYMin) / 10000000.0;
  s.PowMax = Slot(Common::Lomb::PowerYMax) / 10000000.0;
  s.PowNuMin = Slot(Common::Lomb::NuPowerYMin);
  s.PowNuMax = Slot(Common::Lomb::NuPowerYMax);
  s.NuLowLimit = Slot(Common::Spectral::NuLowLimit) / 100000.0;
  // Only 1 turns the area on, while ShowLine counts any nonzero value as on.
  s.AreaShown = Slot(Common::Lomb::ShowArea) == 1;
  s.LineShown = Slot(Common::Lomb::ShowLine) != 0;
  // Side effects beyond the returned settings: the shared grid flag is set and the crosshair's
  // horizontal line slot is cleared.
  SpectralGridOn = Slot(Common::Spectral::ShowGrid) == 1;
  Slot(Common::Spectral::CrossHorizontalLine) = 0;  // the cursor is a vertical line only
  s.ResultsShown = Slot(LombShowResultsSlot) == 1;
  s.SmoothShown = Slot(Common::Lomb::ShowSmooth) == 1;
  // Out-of-range slots are pulled into range rather than rejected, e.g. a SmoothIndex of 0 becomes
  // 1 and an AreaSource of 5 becomes 1.
  s.SmoothIndex = std::clamp(Slot(Common::Lomb::SmoothIndex), 1, 100);
  s.AreaSource = std::clamp(Slot(Common::Lomb::AreaSource), 0, 1);
  return s;
}

// Writes back only the view toggles and the smoothing choice; axis ranges go through
// StoreLombScale.
void WriteLombViewSlots(const TLombSettings& s) {
  Slot(Common::Lomb::ShowArea) = s.AreaShown ? 1 : 0;
  // Switching the line off leaves its slot: the next window shows it again.
  if (s.LineShown) Slot(Common::Lomb::ShowLine) = 1;
  Slot(Common::Lomb::AreaSource) = s.AreaSource;
  Slot(Common::Lomb::ShowSmooth) = s.SmoothShown ? 1 : 0;
  Slot(Common::Lomb::SmoothIndex) = s.SmoothIndex;
}

// Picks one of four automatic-scale slots from the two flags, e.g. power with normalized units
// reads NuPowerYAutomatic.
bool LombLeftAxisAutomatic(bool power, bool normalized) {
  namespace C = Common::Lomb;
  return Slot(power ? (normalized ? C::NuPowerYAutomatic : C::PowerYAutomatic)
                    : (normalized ? C::NuAmplitudeYAutomatic : C::AmplitudeYAutomatic)) != 0;
}
bool LombBottomAxisAutomatic() { return Slot(Common::Lomb::XAutomatic) != 0; }

// Returns the stored pair in the same four-way choice as LombLeftAxisAutomatic, so the two stay in
// step.
std::pair<double, double> LombLeftAxisRange(const TLombSettings& s, bool power, bool normalized) {
  if (power) return normalized ? std::pair{s.PowNuMin, s.PowNuMax} : std::pair{s.PowMin, s.PowMax};
  return normalized ? std::pair{s.AmpNuMin, s.AmpNuMax} : std::pair{s.AmpMin, s.AmpMax};
}

// ---- The outside program ----------------------------------------------------------------

std::string LombInputText(const TSpectralStretch& stretch) {
  // The running time includes the first beat's own RR interval: beats 800 and 810 give the lines
  // "800 800" and "1610 810".
  const auto [first, last] = Beats(stretch);
  std::string text;
  // About 16 characters per line are reserved so that the appends do not reallocate for typical
  // values.
  if (last >= first) text.reserve(static_cast<std::size_t>(last - first + 1) * 16);
  double sum = 0;
  for (int32_t i = first; i <= last; ++i) {
    const double rr = stretch.Beats[static_cast<std::size_t>(i)];
    sum += rr;
    text += WholeMs(sum);
    text += ' ';
    text += WholeMs(rr);
    text += "\r\n";
  }
  return text;
}

double LombMeanNyquist(const TSpectralStretch& stretch) {
  const auto [first, last] = Beats(stretch);
  // A single beat has no span; zero or one beat gives 0, which callers treat as no Nyquist limit.
  if (last <= first) return 0;
  double span = 0;  // ms from the first beat to the last
  // The sum starts at first + 1, so the first interval is left out: the span runs from the first
  // beat to the last, not from the stretch start.
  for (int32_t i = first + 1; i <= last; ++i) span += stretch.Beats[static_cast<std::size_t>(i)];
  if (!(span > 0)) return 0;
  // Beats divided by twice the span in seconds, e.g. 301 beats over 240000 ms gives 301 / 480 =
  // 0.627 Hz.
  return (last - first + 1) / (2 * span / 1000);
}

double LombTopFrequency(double meanNyquist) {
  constexpr double lowestTop = 1.0;  // Hz, add1's grid reaches it on any stretch
  // A mean Nyquist frequency of 0.6 Hz gives 1.2 Hz, while 0.3 Hz or a non-finite value gives 1
  // Hz.
  return std::isfinite(meanNyquist) ? std::max(lowestTop, 2 * meanNyquist) : lowestTop;
}

std::vector<std::string> LombArguments(bool power, bool smooth, const std::string& inputPath) {
  // The result always holds three entries; an unset option stays in its place as an empty string.
  return {power ? "-P" : "", smooth ? "-s" : "", inputPath};
}

std::optional<std::string> LombExitText(int exitCode, const std::string& programMessage) {
  std::string detail = programMessage;
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
  if (!detail.empty()) detail = "\r\n\r\n" + detail;
  switch (exitCode) {
    case 0:
      return std::nullopt;
    case 1:
      return "The Lomb periodogram cannot be computed for the selected stretch." + detail;
    case 2:
      return "The Lomb program was started with wrong arguments." + detail;
    case 3:
      return "The Lomb program could not compute the periodogram." + detail;
    default:
      return "The Lomb program ended with the error code " + std::to_string(exitCode) + "." +
             detail;
  }
}

// The check covers only the stretch's beats, but the appended list comes from the whole series'
// current findings.
std::string LombNonPositiveText(const TSpectralStretch& stretch) {
  const auto [first, last] = Beats(stretch);
  if (last < first) return {};
  const std::span<const float> beats = stretch.Beats.subspan(
      static_cast<std::size_t>(first), static_cast<std::size_t>(last - first) + 1);
  // Nothing to report when the stretch has no interval of 0 ms or less, and the caller may start
  // the program.
  if (FindNonPositiveIntervals(beats, {}).Count == 0) return {};
  std::string text =
      "The Lomb periodogram cannot be computed for the selected stretch: it holds RR intervals "
      "of 0 ms or less, and the periodogram needs every beat later than the one before.";
  if (const std::string found = NonPositiveIntervalsMessage(CurrentNonPositiveIntervals());
      !found.empty())
    text += "\r\n\r\n" + found;
  return text;
}

// ---- The output file ----------------------------------------------------------------------

double LombValueScale(bool power, bool smallAnimal) {
  // The power factor is the square of the amplitude factor times 10, e.g. 1000 for power and 10
  // for amplitude.
  if (power) return smallAnimal ? 1000.0 * 1000000.0 : 1000.0;
  return smallAnimal ? 10000.0 : 10.0;
}

TLombRead ParseLombOutput(const std::string& text, double scale) {
  TLombRead r;
  const char* p = text.data();
  const char* end = p + text.size();
  // Blank lines are counted too, so the line number in an error message is the line of the file.
  int line = 0;
  double total = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (p < end) {
    const char* eol = std::find(p, end, '\n');
    ++line;
    const char* q = p;
    while (q < eol && blank(*q)) ++q;
    // Lines of only spaces, tabs or CR are skipped and never count towards LombMaxLines or the
    // two-line minimum.
    if (q == eol) {  // a blank line (the last line end)
      p = eol + (eol < end ? 1 : 0);
      continue;
    }
    // Checked before each data line, so exactly LombMaxLines data lines still pass and one more
    // fails.
    if (static_cast<int>(r.Frequency.size()) >= LombMaxLines) {
      r.Error =
          "The Lomb program's output has more than " + std::to_string(LombMaxLines) + " lines.";
      // The early return leaves the lines read so far in the vectors; callers must look at Error
      // first.
      return r;
    }
    double f = 0, v = 0;
    auto a = std::from_chars(q, eol, f);
    const char* q2 = a.ptr;
    // The first number must be followed by a blank, so "0.1,2" fails here even though both numbers
    // parse.
    bool ok = a.ec == std::errc() && q2 < eol && blank(*q2);
    if (ok) {
      while (q2 < eol && blank(*q2)) ++q2;
      auto b = std::from_chars(q2, eol, v);
      // The second number may end the line or be followed by a blank; anything after that blank is
      // ignored.
      ok = b.ec == std::errc() && (b.ptr == eol || blank(*b.ptr)) && std::isfinite(f) &&
           std::isfinite(v);
    }
    if (!ok) {
      r.Error = "Line " + std::to_string(line) +
                " of the Lomb program's output is not a frequency and a value.";
      return r;
    }
    r.Frequency.push_back(f);
    r.Value.push_back(v * scale);
    // The total adds the unscaled values, and it is used only to tell whether all of them are
    // zero.
    total += v;
    p = eol + (eol < end ? 1 : 0);
  }
  if (r.Frequency.size() < 2)
    r.Error = "The Lomb program's output has fewer than 2 lines.";
  else if (!(r.Frequency[1] > r.Frequency[0]))
    r.Error = "The frequencies of the Lomb program's output do not increase.";
  else if (total == 0)
    r.Error = "The Lomb periodogram of the selected stretch has no power.";
  return r;
}

// ---- The computation pass ----------------------------------------------------------------

TLombPassInput LombPassInputOf(const TLombSettings& s, double meanNyquist) {
  TLombPassInput in;
  // Besides the settings, the pass takes the current global units, edition and band table, so it
  // should be built right before ComputeLombPass.
  in.NormalizedUnits = NormalizedUnits;
  in.SmallAnimal = SmallAnimalEdition;
  in.NuLowLimit = s.NuLowLimit;
  in.MeanNyquist = meanNyquist;
  in.SmoothIndex = s.SmoothIndex;
  in.AreaSource = s.AreaSource;
  in.Low = BandLow;
  in.High = BandHigh;
  in.Enabled = BandEnabled;
  return in;
}

TLombPass ComputeLombPass(const TLombRead& read, const TLombPassInput& in) {
  TLombPass r;
  r.Spectrum.Values = read.Value;
  r.Spectrum.Grid = read.Frequency;
  if (!read.Frequency.empty()) {
    r.Spectrum.StartFrequency = read.Frequency.front();
    // FrequencySpan takes the highest frequency itself, not the width from the first frequency; an
    // empty read leaves both at their defaults.
    r.Spectrum.FrequencySpan = read.Frequency.back();
  }
  TFFTPassInput pass;
  pass.AreaSource = in.AreaSource;
  // Kept at 1 or more even if the input holds 0, whatever the settings were.
  pass.SmoothIndex = std::max(1, in.SmoothIndex);
  pass.SmoothCurve = true;
  pass.NormalizedUnits = in.NormalizedUnits;
  pass.NuLowLimit = in.NuLowLimit;
  pass.NuLowInclusive = true;
  // Above the mean Nyquist frequency the periodogram mirrors the spectrum
  // below it: counting those points would count the power twice.
  // The bands end there too; a band starting above it holds nothing.
  if (in.MeanNyquist > 0) pass.NuHighLimit = pass.BandCeiling = in.MeanNyquist;
  pass.FirstAboveInBand = true;
  // The values are scaled by SampleScale^2 (1e6 small-animal) on reading:
  // the band powers come out in ms^2 in every edition.
  pass.SampleScale = in.SmallAnimal ? 1000 : 1;
  pass.Low = in.Low;
  pass.High = in.High;
  pass.Enabled = in.Enabled;
  r.Pass = ComputeFFTPass(r.Spectrum, pass);
  // The pass results are converted into the form the grid and the band table use.
  r.Results = SpectrumResultsOf(r.Pass.Results);
  return r;
}

// ---- Texts ----------------------------------------------------------------------------------

std::string LombChartTitle(const TFFTTimeTexts& t) { return "Lomb Analysis " + FFTFromTo(t); }

std::string LombChartFoot(int points, double resolution, int decimals) {
  std::string foot = "(";
  // The decimals set the resolution's precision: 8 by default, 4 in the spectrum file and 3 in the
  // band table.
  foot += std::to_string(points) + " Lomb data points,   " +
          "   res.=" + Fixed(resolution, decimals) + " Hz)";
  return foot;
}

std::string LombLeftAxisTitle(bool power, bool normalized) {
  // Normalized titles carry no unit, so the edition matters only for absolute units.
  if (normalized)
    return power ? "Normalized Power Spectral Density" : "Normalized Amplitude Spectral Density";
  if (SmallAnimalEdition)
    return power ? "Power Spectral Density (ms*ms/Hz)" : "Amplitude Spectral Density (ms/sqrt(Hz))";
  return power ? "Power Spectral Density (sec*sec/Hz)"
               : "Amplitude Spectral Density (sec/sqrt(Hz))";
}

std::vector<std::array<std::string, 6>> LombGridCells(const TSpectrumResults& r, bool power,
                                                      const TBandNotes& notes) {
  // Only the unit label depends on the spectrum type; the cells come from the shared spectrum
  // grid.
  return SpectrumGridCells(r, power ? " Power (ms*ms)" : " Power (ms)", notes);
}

TBandNotes LombBandNotes(const TLombPass& pass) {
  TBandNotes notes;
  for (std::size_t b = 0; b < BandCount; ++b)
    if (pass.Pass.AboveCeiling[b]) notes[b] = LombAboveNyquistText;
  return notes;
}

namespace {

std::vector<std::string> LombHeaderLines(const TLombExportInput& in, int decimals) {
  // Four header lines shared by both exports: title, spectrum kind, data file with its times, and
  // the chart foot built from the spectrum's point count and step.
  const TSpectrumData& s = in.Pass->Spectrum;
  return {"Lomb Periodogram", in.Power ? "Power Spectrum" : "Amplitude Spectrum",
          "of " + DataFileTitle + " " + FFTFromTo(in.Times),
          LombChartFoot(s.Length(), s.Df(), decimals)};
}

}  // namespace

std::string LombSpectrumFileText(const TLombExportInput& in) {
  // With no pass there is nothing to write, and the empty string tells the caller so.
  if (!in.Pass) return {};
  std::vector<std::string> lines = LombHeaderLines(in, 4);
  lines.push_back("  ");
  if (in.NormalizedUnits)
    lines.push_back("Freq.(Hz)  Normalized units(n.u.)");
  else
    lines.push_back("Freq.(Hz)  Absolute units (" + SpectrumUnitsShort(in.Power ? 3 : 1) + ")");
  lines.push_back("  ");
  const TFFTPass& p = in.Pass->Pass;
  for (std::size_t i = 0; i < p.F.size(); ++i)
    lines.push_back(Fixed(p.F[i], 5) + "  " + Fixed(p.Shown[i], 7));
  return JoinLines(lines);
}

std::string LombBandTableText(const TLombExportInput& in, bool header) {
  if (!in.Pass) return {};
  // Uses the band notes from the same pass, so bands above the mean Nyquist frequency read "over
  // Nyquist" here as in the grid.
  return BandTableText(
      LombHeaderLines(in, 3),
      in.Power ? "  Range (Hz)    max Freq. (Hz)   Power (ms*ms)  Power (n.u.)       %       "
               : "  Range (Hz)    max Freq. (Hz)   Power (ms)  Power (n.u.)       %       ",
      in.Pass->Results, in.MeanRR, header, LombBandNotes(*in.Pass));
}

// ---- Axis-scale dialog rules ------------------------------------------------------------------

namespace {

// Row 0 the amplitude spectrum, row 1 the power spectrum; a pair may be equal
// (only the frequencies need a span).
constexpr TScaleRow LombScaleRows[] = {
    {"Amplitude Spectrum ", "Spectrum ", Common::Lomb::AmplitudeYAutomatic,
     Common::Lomb::NuAmplitudeYAutomatic, Common::Lomb::AmplitudeYMin, Common::Lomb::AmplitudeYMax,
     10000000, Common::Lomb::NuAmplitudeYMin, Common::Lomb::NuAmplitudeYMax, 1},
    {"Power Spectrum ", "Power Spectrum ", Common::Lomb::PowerYAutomatic,
     Common::Lomb::NuPowerYAutomatic, Common::Lomb::PowerYMin, Common::Lomb::PowerYMax, 10000000,
     Common::Lomb::NuPowerYMin, Common::Lomb::NuPowerYMax, 1}};
// The rows' factor of 10000000 matches the division in ReadLombSettings, and the n.u. pairs are
// stored unscaled (factor 1).
constexpr TScaleRules LombScale{LombScaleRows, false, Common::Lomb::XAutomatic, Common::Lomb::XMin,
                                Common::Lomb::XMax};

// The ranges point into s, so s must outlive every use of the result.
TScaleRanges LombRanges(TLombSettings& s) {
  TScaleRanges r;
  r.Rows[0] = {&s.AmpMin, &s.AmpMax, &s.AmpNuMin, &s.AmpNuMax};
  r.Rows[1] = {&s.PowMin, &s.PowMax, &s.PowNuMin, &s.PowNuMax};
  r.FreqMin = &s.FreqMin;
  r.FreqMax = &s.FreqMax;
  return r;
}

}  // namespace

TFFTScaleEntry LoadLombScale(const TLombSettings& settings) {
  // A local copy gives LombRanges non-const pointers; it lives until LoadScale returns, and the
  // caller's settings stay unchanged.
  TLombSettings s = settings;
  return LoadScale(LombScale, LombRanges(s));
}

std::optional<std::string> CheckLombScale(const TFFTScaleEntry& e) {
  return CheckScale(LombScale, e);
}

void StoreLombScale(const TFFTScaleEntry& e, TLombSettings& s) {
  // Writes the entered ranges straight into s through the pointers; CheckLombScale is meant to
  // have passed the entry first.
  StoreScale(LombScale, e, LombRanges(s));
}

}  // namespace belvaro
