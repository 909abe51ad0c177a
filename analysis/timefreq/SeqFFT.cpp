#include "analysis/timefreq/SeqFFT.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/ViewDialogs.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

double SegmentStep() { return SegmentLength * double(SegmentStepPercent) / 100.0; }

dsp::TFFTOptions SegmentOptions(const TSeqFFTSettings& s) {
  dsp::TFFTOptions o;
  o.SpectrumType = SpectrumTypeOf(s.SpectrumKind);
  o.Window = WindowListWindows[static_cast<std::size_t>(std::clamp(s.WindowKind, 0, 11))];
  o.DCDump = true;  // the segment mean is removed before the window
  o.Logarithmic = false;
  o.Phases = false;  // the bands read only the values
  return o;
}

}  // namespace

TSeqFFTSettings ReadSeqFFTSettings() {
  TSeqFFTSettings s;
  s.SpectrumKind = std::clamp(Slot(Common::FFT::SpectrumKind), 1, 3);
  s.WindowKind = std::clamp(Slot(Common::FFT::WindowKind), 0, WindowKindCount - 1);
  s.Smoothing = Slot(Common::TimeFrequency::Smoothing) == 1;
  // A table that never held an index opens with the window's default.
  s.SmoothIndex = Slot(Common::TimeFrequency::SmoothIndex) < 1
                      ? 12
                      : std::min(Slot(Common::TimeFrequency::SmoothIndex), 99);
  s.NuLowLimit = Slot(Common::Spectral::NuLowLimit) / 100000.0;
  s.NormalizedUnits = NormalizedUnits;
  return s;
}

namespace {

// The bin frequencies of a spectrum, exactly as TSpectrumData::Frequency gives
// them: computed once per run instead of once per bin and band.
struct TBinGrid {
  int Length = -1;
  double Span = 0, Start = 0;
  std::vector<double> F;
  const std::vector<double>& Of(const TSpectrumData& s) {
    if (s.Length() != Length || s.FrequencySpan != Span || s.StartFrequency != Start ||
        !s.Grid.empty()) {
      Length = s.Grid.empty() ? s.Length() : -1;
      Span = s.FrequencySpan;
      Start = s.StartFrequency;
      F.resize(static_cast<std::size_t>(s.Length()));
      for (int i = 0; i < s.Length(); ++i) F[static_cast<std::size_t>(i)] = s.Frequency(i);
    }
    return F;
  }
};

TSegmentResult SegmentOnGrid(const TSpectrumData& spectrum, const TSegmentInput& in,
                             const std::vector<double>& freq) {
  TSegmentResult r;
  const int bins = spectrum.Length();
  const double df = spectrum.Df();
  const auto& v = spectrum.Values;
  double sum = 0;
  for (int i = 0; i < bins; ++i)
    if (freq[static_cast<std::size_t>(i)] > in.NuLowLimit) sum += v[static_cast<std::size_t>(i)];
  r.Total = sum * df / 100;
  r.NuDefined = r.Total > 0;
  // A flat segment has no total: its values stay plain and its n.u. undefined.
  r.Base = in.NormalizedUnits && r.NuDefined ? r.Total : 1.0;

  const int m = std::max(1, in.SmoothIndex);
  const int first = in.Smoothing ? m : 0;
  const int last = in.Smoothing ? bins - 1 - m : bins - 1;
  // x / 1 is x: the division, the slowest step of the walk, only when it can
  // change a value.
  auto value = [&](int j) {
    if (in.Smoothing) return SmoothedValue(spectrum, j, m, r.Base);
    const double x = v[static_cast<std::size_t>(j)];
    return r.Base == 1 ? x : x / r.Base;
  };
  for (std::size_t b = 0; b < BandCount; ++b) {
    if (!in.Enabled[b]) continue;
    double area = 0, squareArea = 0, previous = 0, peak = 0;
    bool hasPrevious = false;
    // The frequencies never decrease: the band starts at its first bin at or
    // above Low.
    const int from = first > last
                         ? first
                         : static_cast<int>(std::lower_bound(freq.begin() + first,
                                                             freq.begin() + last + 1, in.Low[b]) -
                                            freq.begin());
    for (int j = from; j <= last; ++j) {
      const double f = freq[static_cast<std::size_t>(j)];
      if (f >= in.High[b]) break;
      const double x = value(j);
      if (x > peak) {  // strict: of equal maxima the lowest frequency wins
        peak = x;
        r.PeakFrequency[b] = f;
        r.PeakDefined[b] = true;
      }
      if (hasPrevious) {
        area += (previous + x) / 2 * df;
        const double a = previous * r.Base, c = x * r.Base;
        squareArea += (a * a + c * c) / 2 * df;
      }
      previous = x;
      hasPrevious = true;
    }
    if (in.NormalizedUnits && r.NuDefined) {
      r.BandPowerNU[b] = area;
      r.BandPower[b] = area * r.Total * 1000000;
    } else {
      r.BandPowerNU[b] = r.NuDefined ? area / r.Total : 0;
      r.BandPower[b] = area * 1000000;
    }
    // Amplitude densities: the band's value is the amplitude of its power (ms).
    if (in.AmplitudeBands) r.BandPower[b] = std::sqrt(squareArea * 1000000);
  }
  for (std::size_t b = 0; b < BandCount; ++b) {
    r.TotalPower += r.BandPower[b];
    r.TotalPowerNU += r.BandPowerNU[b];
  }
  return r;
}

}  // namespace

TSegmentResult ComputeSegment(const TSpectrumData& spectrum, const TSegmentInput& in) {
  TBinGrid grid;
  return SegmentOnGrid(spectrum, in, grid.Of(spectrum));
}

int32_t CheckedFFTPoints(bool* replaced) {
  const bool offered = SegFFTPointsOffered(SegmentLength, FFTPoints);
  if (!offered) {
    FFTPoints = SegFFTDefaultPoints(SegmentLength);
    Slot(Common::Tachogram::FFTPoints) = FFTPoints;
  }
  if (replaced) *replaced = !offered;
  return FFTPoints;
}

double SegmentCentre(int64_t s) { return double(s) * SegmentStep() + SegmentLength / 2.0; }

TSeqFFTRun RunSequentialFFT(const TSeqFFTSettings& settings, TSeqFFTSpectra* spectra) {
  TSeqFFTRun run;
  if (spectra) *spectra = {};
  const int32_t L = SegmentLength;
  const double dt = SamplingInterval;
  SegmentsAvailable = L > 0 && 2.0 * L <= WindowEnd - WindowStart;
  if (!SegmentsAvailable) return run;
  if (!(dt > 0)) {
    SegmentsAvailable = false;
    run.Status = "The resampled series has no sampling interval.";
    return run;
  }

  // The statistics engine's own grid, so that rows and segment statistics agree.
  SegmentCount = CountSegments(L);
  const int32_t count = SegmentCount;
  const int64_t first = FirstSegmentIndex(SegmentStep());
  const int64_t P = SegmentStepPercent;
  const int64_t n = Round(L / dt);
  run.FFTPoints = CheckedFFTPoints(&run.FFTPointsReplaced);
  const int32_t M = run.FFTPoints;
  run.FirstSegment = static_cast<int32_t>(std::min<int64_t>(first, INT32_MAX));
  run.Segments = count;

  if (count <= 1) {  // one segment: nothing to compare it with
    TimeFrequencyFirstSegment = run.FirstSegment;
    TimeFrequencyResults.SegmentsDone = count;
    SegmentsAvailable = false;
    return run;
  }
  if (count > MaxTFSegments) {
    run.Status = "The analysed stretch holds " + std::to_string(count) +
                 " time segments; the time-frequency analysis takes at most " +
                 std::to_string(MaxTFSegments) + ".";
    return run;
  }
  const auto startOf = [&](int64_t s) { return Round(double(s * n * P) / 100.0); };
  const int64_t lastSample = count > 0 ? startOf(first + count - 1) + M - 1 : 0;
  if (first > INT32_MAX || lastSample >= std::min<int64_t>(ResampledCount, MaxBeats + 1)) {
    run.Status = "The time segments reach past the end of the resampled series.";
    return run;
  }

  TimeFrequencyFirstSegment = run.FirstSegment;
  TimeFrequencyResults.SegmentsDone = count;

  TSegmentInput in;
  in.NuLowLimit = settings.NuLowLimit;
  in.Smoothing = settings.Smoothing;
  in.SmoothIndex = std::clamp(settings.SmoothIndex, 1, 99);
  in.NormalizedUnits = settings.NormalizedUnits;
  in.Low = BandLow;
  in.High = BandHigh;
  in.Enabled = BandEnabled;
  in.AmplitudeBands = settings.SpectrumKind != 3;
  const dsp::TFFTOptions options = SegmentOptions(settings);

  TFFTEngine engine;
  std::vector<double> samples(static_cast<std::size_t>(M));
  const int bins = M / 2;
  if (spectra) {
    spectra->Bins = bins;
    spectra->Plain.assign(static_cast<std::size_t>(count) * bins, 0.0);
    if (in.Smoothing) spectra->Smoothed.assign(static_cast<std::size_t>(count) * bins, 0.0);
    spectra->Centres.resize(static_cast<std::size_t>(count));
  }
  auto& store = TimeFrequencyResults;
  TBinGrid grid;
  std::vector<double> converted;
  int64_t convertedFrom = 0;
  for (int32_t j = 0; j < count; ++j) {
    const int64_t s = first + j;
    const int64_t start = startOf(s);
    // Neighbouring segments share most of their samples: each sample is
    // converted once per block of segments, not once per segment.
    if (start < convertedFrom || start + M > convertedFrom + std::ssize(converted)) {
      convertedFrom = start;
      converted.resize(
          static_cast<std::size_t>(std::min<int64_t>(int64_t{2} * M, lastSample + 1 - start)));
      for (std::size_t i = 0; i < converted.size(); ++i)
        converted[i] = ResampledRR[static_cast<std::size_t>(start) + i] / 100.0;
    }
    std::copy_n(converted.begin() + (start - convertedFrom), M, samples.begin());
    TSpectrumData spectrum;
    try {
      engine.SetSignal(samples, M * dt);
      spectrum = engine.Compute(options);
    } catch (const std::exception& e) {
      store.SegmentsDone = j;  // what was computed stays
      run.Status = e.what();
      return run;
    }
    const std::vector<double>& freq = grid.Of(spectrum);
    const TSegmentResult r = SegmentOnGrid(spectrum, in, freq);
    const auto p = static_cast<std::size_t>(j);
    for (std::size_t b = 0; b < BandCount; ++b) {
      store.BandPower[b][p] = r.BandPower[b];
      store.BandPowerNU[b][p] = r.BandPowerNU[b];
      store.PeakFrequency[b][p] = r.PeakFrequency[b];
      store.PeakDefined[b][p] = r.PeakDefined[b];
    }
    store.TotalPower[p] = r.TotalPower;
    store.TotalPowerNU[p] = r.TotalPowerNU;
    store.NuDefined[p] = r.NuDefined;

    if (spectra && spectrum.Length() == bins) {
      if (j == 0) spectra->Frequencies = freq;
      spectra->Centres[p] = SegmentCentre(s);
      double* row = spectra->Plain.data() + static_cast<std::ptrdiff_t>(j) * bins;
      for (int i = 0; i < bins; ++i) row[i] = spectrum.Values[static_cast<std::size_t>(i)] / r.Base;
      if (in.Smoothing) {
        double* smooth = spectra->Smoothed.data() + static_cast<std::ptrdiff_t>(j) * bins;
        for (int i = in.SmoothIndex; i <= bins - 1 - in.SmoothIndex; ++i)
          smooth[i] = SmoothedValue(spectrum, i, in.SmoothIndex, r.Base);
      }
    }
  }
  run.Valid = true;
  return run;
}

}  // namespace belvaro
