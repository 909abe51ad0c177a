#include "analysis/timefreq/SeqFFT.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/ViewDialogs.h"
#include "platform/Parallel.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

// The centre of segment s of a grid of segments of L seconds every `step` seconds.
double CentreOf(int64_t s, int32_t L, double step) { return double(s) * step + L / 2.0; }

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
  ReadSegmentSettings(s);
  return s;
}

void ReadSegmentSettings(TSeqFFTSettings& s) {
  s.SegmentLength = SegmentLength;
  s.SegmentStepPercent = SegmentStepPercent;
  s.FFTPoints = FFTPoints;
}

namespace {

// The bin frequencies of a spectrum, exactly as TSpectrumData::Frequency gives
// them: computed once per run instead of once per bin and band.
struct TBinGrid {
  int Length = -1;
  double Span = 0, Start = 0;
  std::vector<double> F;
  int Version = 0;  // counts the grids made
  const std::vector<double>& Of(const TSpectrumData& s) {
    if (s.Length() != Length || s.FrequencySpan != Span || s.StartFrequency != Start ||
        !s.Grid.empty()) {
      Length = s.Grid.empty() ? s.Length() : -1;
      Span = s.FrequencySpan;
      Start = s.StartFrequency;
      ++Version;
      F.resize(static_cast<std::size_t>(s.Length()));
      for (int i = 0; i < s.Length(); ++i) F[static_cast<std::size_t>(i)] = s.Frequency(i);
    }
    return F;
  }
};

// The walk's first and last bin: with smoothing, the bins whose smoothing
// window fits the spectrum.
std::pair<int, int> WalkBins(const TSegmentInput& in, int bins) {
  const int m = std::max(1, in.SmoothIndex);
  return in.Smoothing ? std::pair{m, bins - 1 - m} : std::pair{0, bins - 1};
}

// The bins each band takes: [Begin[b], End[b]) of the walk from `first` to
// `last`, Low <= f <= High; its peak is sought below High. The same for
// every spectrum of a run.
struct TBandBins {
  std::array<int, BandCount> Begin{}, End{};
  int NuFirst = 0;  // the first bin above the n.u. limit
};

TBandBins BandBinsOf(const std::vector<double>& freq, const TSegmentInput& in, int first,
                     int last) {
  TBandBins r;
  // The frequencies never decrease: a band starts at its first bin at or
  // above Low and ends before the first above High.
  r.NuFirst =
      static_cast<int>(std::upper_bound(freq.begin(), freq.end(), in.NuLowLimit) - freq.begin());
  for (std::size_t b = 0; b < BandCount; ++b) {
    if (first > last) {
      r.Begin[b] = r.End[b] = first;
      continue;
    }
    const auto from = std::lower_bound(freq.begin() + first, freq.begin() + last + 1, in.Low[b]);
    r.Begin[b] = static_cast<int>(from - freq.begin());
    r.End[b] = static_cast<int>(
        std::find_if(from, freq.begin() + last + 1, [&](double f) { return f > in.High[b]; }) -
        freq.begin());
  }
  return r;
}

// With smoothing, `smoothed` (one place per bin) receives the smoothed
// values the bands take, or those of every bin of the walk when `wholeWalk`.
TSegmentResult SegmentOnGrid(const TSpectrumData& spectrum, const TSegmentInput& in,
                             const std::vector<double>& freq, const TBandBins& bands,
                             double* smoothed, bool wholeWalk) {
  TSegmentResult r;
  const int bins = spectrum.Length();
  const double df = spectrum.Df();
  const double* v = spectrum.Values.data();
  double sum = 0;
  for (int i = bands.NuFirst; i < bins; ++i) sum += v[i];
  r.Total = sum * df / 100;
  r.NuDefined = r.Total > 0;
  // A flat segment has no total: its values stay plain and its n.u. undefined.
  r.Base = in.NormalizedUnits && r.NuDefined ? r.Total : 1.0;

  if (in.Smoothing) {
    const auto [first, last] = WalkBins(in, bins);
    int from = last + 1, to = first - 1;
    if (wholeWalk) {
      from = first;
      to = last;
    } else {
      for (std::size_t b = 0; b < BandCount; ++b)
        if (in.Enabled[b] && bands.Begin[b] < bands.End[b]) {
          from = std::min(from, bands.Begin[b]);
          to = std::max(to, bands.End[b] - 1);
        }
    }
    if (from <= to)
      SmoothedValues(spectrum, from, to, std::max(1, in.SmoothIndex), r.Base, smoothed);
  }
  // x / 1 is x: the division, the slowest step of the walk, only when it can
  // change a value.
  auto value = [&](int j) {
    if (in.Smoothing) return smoothed[j];
    const double x = v[j];
    return r.Base == 1 ? x : x / r.Base;
  };
  // The spectra are in the edition's unit (ms in the small-animal ones).
  const double toMs2 = 1000000.0 / (double(in.SampleScale) * in.SampleScale);
  for (std::size_t b = 0; b < BandCount; ++b) {
    if (!in.Enabled[b]) continue;
    TBandArea band(in.Low[b], in.High[b]);
    double peak = 0;
    for (int j = bands.Begin[b]; j < bands.End[b]; ++j) {
      const double x = value(j);
      const double f = freq[static_cast<std::size_t>(j)];
      if (x > peak && f < in.High[b]) {  // strict: of equal maxima the lowest frequency wins
        peak = x;
        r.PeakFrequency[b] = f;
        r.PeakDefined[b] = true;
      }
      band.Add(f, x, x * r.Base);
    }
    const double area = band.Area(df);
    if (in.NormalizedUnits && r.NuDefined) {
      r.BandPowerNU[b] = area;
      r.BandPower[b] = area * r.Total * toMs2;
    } else {
      r.BandPowerNU[b] = r.NuDefined ? area / r.Total : 0;
      r.BandPower[b] = area * toMs2;
    }
    // Amplitude densities: the band's value is the amplitude of its power (ms).
    if (in.AmplitudeBands) r.BandPower[b] = std::sqrt(band.SquareArea(df) * toMs2);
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
  const std::vector<double>& freq = grid.Of(spectrum);
  const auto [first, last] = WalkBins(in, spectrum.Length());
  std::vector<double> smoothed(in.Smoothing ? freq.size() : 0);
  return SegmentOnGrid(spectrum, in, freq, BandBinsOf(freq, in, first, last), smoothed.data(),
                       false);
}

int32_t CheckedFFTPoints(int32_t segmentLength, int32_t points, double samplingInterval,
                         bool* replaced) {
  const bool offered = SegFFTPointsOffered(segmentLength, points, samplingInterval);
  if (replaced) *replaced = !offered;
  return offered ? points : SegFFTDefaultPoints(segmentLength, samplingInterval);
}

double SegmentCentre(int64_t s) {
  return CentreOf(s, SegmentLength, SegmentLength * double(SegmentStepPercent) / 100.0);
}

TSeqFFTRun RunSequentialFFT(const TSeqFFTSettings& settings, TSeqFFTSpectra* spectra, int parts) {
  TSeqFFTRun run;
  // A run that stops before the check shows the count it was given.
  run.FFTPoints = settings.FFTPoints;
  if (spectra) *spectra = {};
  const int32_t L = settings.SegmentLength;
  const double dt = SamplingInterval;
  run.SegmentsAvailable = L > 0 && 2.0 * L <= WindowEnd - WindowStart;
  if (!run.SegmentsAvailable) return run;
  if (!(dt > 0)) {
    run.SegmentsAvailable = false;
    run.Status = "The resampled series has no sampling interval.";
    return run;
  }

  // The statistics engine's own grid, so that rows and segment statistics agree.
  int32_t stepPercent = settings.SegmentStepPercent;
  const int32_t count = CountSegments(L, stepPercent);
  run.Counted = true;
  const double step = L * double(stepPercent) / 100.0;
  const int64_t first = FirstSegmentIndex(step);
  const int64_t P = stepPercent;
  const int64_t n = Round(L / dt);
  run.FFTPoints = CheckedFFTPoints(L, settings.FFTPoints, dt, &run.FFTPointsReplaced);
  const int32_t M = run.FFTPoints;
  run.FirstSegment = static_cast<int32_t>(std::min<int64_t>(first, INT32_MAX));
  run.Segments = count;

  if (count <= 1) {  // one segment: nothing to compare it with
    run.Stored = true;
    run.SegmentsDone = count;
    run.SegmentsAvailable = false;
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

  run.Stored = true;
  run.SegmentsDone = count;

  TSegmentInput in;
  in.NuLowLimit = settings.NuLowLimit;
  in.Smoothing = settings.Smoothing;
  in.SmoothIndex = std::clamp(settings.SmoothIndex, 1, 99);
  in.NormalizedUnits = settings.NormalizedUnits;
  in.Low = BandLow;
  in.High = BandHigh;
  in.Enabled = BandEnabled;
  in.AmplitudeBands = settings.SpectrumKind != 3;
  // As the FFT window: samples in ms in the small-animal editions, so that
  // both windows show their spectra in one unit and share its scale limits.
  in.SampleScale = SmallAnimalEdition ? 1000 : 1;
  const dsp::TFFTOptions options = SegmentOptions(settings);

  const int bins = M / 2;
  if (spectra) {
    spectra->Bins = bins;
    spectra->Plain.assign(static_cast<std::size_t>(count) * bins, 0.0);
    if (in.Smoothing) spectra->Smoothed.assign(static_cast<std::size_t>(count) * bins, 0.0);
    spectra->Centres.resize(static_cast<std::size_t>(count));
  }
  auto& store = TimeFrequencyResults;
  // The segments in parts side by side, each part with its own engine and
  // buffers; a segment's values do not depend on the part that computes it.
  // Four parts at most: each holds about 0.2 MB at 2,048 points, and four
  // already make the largest run a small fraction of its single-part time.
  constexpr int kMostParts = 4;
  const int partCount =
      parts > 0 ? parts
                : std::min(kMostParts, platform::PartsFor(int64_t{count} * M, int64_t{64} * 2048));
  struct TPartFailure {
    int32_t Segment = INT32_MAX;
    std::string Text;
  };
  std::vector<TPartFailure> failures(static_cast<std::size_t>(partCount));
  platform::ForEachPart(partCount, [&](int part) {
    const platform::PartRange range = platform::RangeOfPart(count, partCount, part);
    TFFTEngine engine;
    TSpectrumData spectrum;
    TBinGrid grid;
    std::vector<double> converted, smoothed;
    TBandBins bands;
    int bandsVersion = -1;
    int64_t convertedFrom = 0;
    for (auto j = static_cast<int32_t>(range.begin); j < range.end; ++j) {
      const int64_t s = first + j;
      const int64_t start = startOf(s);
      // Neighbouring segments share most of their samples: each sample is
      // converted once per block of segments, not once per segment.
      if (start < convertedFrom || start + M > convertedFrom + std::ssize(converted)) {
        convertedFrom = start;
        converted.resize(
            static_cast<std::size_t>(std::min<int64_t>(int64_t{2} * M, lastSample + 1 - start)));
        for (std::size_t i = 0; i < converted.size(); ++i)
          converted[i] =
              double(in.SampleScale) * ResampledRR[static_cast<std::size_t>(start) + i] / 100.0;
      }
      try {
        engine.SetSignal(
            std::span(converted).subspan(static_cast<std::size_t>(start - convertedFrom),
                                         static_cast<std::size_t>(M)),
            M * dt);
        engine.Compute(options, spectrum);
      } catch (const std::exception& e) {
        failures[static_cast<std::size_t>(part)] = {j, e.what()};
        return;
      }
      const std::vector<double>& freq = grid.Of(spectrum);
      const auto [firstBin, lastBin] = WalkBins(in, spectrum.Length());
      if (bandsVersion != grid.Version) {
        bands = BandBinsOf(freq, in, firstBin, lastBin);
        bandsVersion = grid.Version;
      }
      const bool rows = spectra && spectrum.Length() == bins;
      const auto p = static_cast<std::size_t>(j);
      // The smoothed values of the 3-D rows are the ones the bands take:
      // computed once for both, straight into the row.
      double* smooth = nullptr;
      if (in.Smoothing) {
        smoothed.resize(freq.size());
        smooth = rows ? spectra->Smoothed.data() + static_cast<std::ptrdiff_t>(j) * bins
                      : smoothed.data();
      }
      const TSegmentResult r = SegmentOnGrid(spectrum, in, freq, bands, smooth, rows);
      for (std::size_t b = 0; b < BandCount; ++b) {
        store.BandPower[b][p] = r.BandPower[b];
        store.BandPowerNU[b][p] = r.BandPowerNU[b];
        store.PeakFrequency[b][p] = r.PeakFrequency[b];
        store.PeakDefined[b][p] = r.PeakDefined[b];
      }
      store.TotalPower[p] = r.TotalPower;
      store.TotalPowerNU[p] = r.TotalPowerNU;
      store.NuDefined[p] = r.NuDefined;

      if (rows) {
        if (j == 0) spectra->Frequencies = freq;
        spectra->Centres[p] = CentreOf(s, L, step);
        double* row = spectra->Plain.data() + static_cast<std::ptrdiff_t>(j) * bins;
        for (int i = 0; i < bins; ++i)
          row[i] = spectrum.Values[static_cast<std::size_t>(i)] / r.Base;
      }
    }
  });
  // The first segment that failed ends the run there; what came before it stays.
  const auto failed =
      std::min_element(failures.begin(), failures.end(),
                       [](const auto& a, const auto& b) { return a.Segment < b.Segment; });
  if (failed->Segment != INT32_MAX) {
    run.SegmentsDone = failed->Segment;
    run.Status = failed->Text;
    return run;
  }
  run.Valid = true;
  return run;
}

void KeepSequentialFFTRun(const TSeqFFTRun& run) {
  SegmentsAvailable = run.SegmentsAvailable;
  if (run.Counted) SegmentCount = run.Segments;
  if (run.Stored) {
    TimeFrequencyFirstSegment = run.FirstSegment;
    TimeFrequencyResults.SegmentsDone = run.SegmentsDone;
  }
  if (run.FFTPointsReplaced) KeepFFTPoints(run.FFTPoints);
}

}  // namespace belvaro
