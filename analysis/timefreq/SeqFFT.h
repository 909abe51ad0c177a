#pragma once
// The sequential FFT: the analysed stretch cut into time segments on the grid
// counted from the record start, one spectrum per segment through the FFT
// engine of the spectral windows, the five bands of each spectrum integrated,
// and the per-segment results written to TimeFrequencyResults. Both
// time-frequency windows run it through RunSequentialFFT; the 3-D charts take
// the segment spectra from the optional matrices.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/core/Variable.h"
#include "analysis/spectral/FFTSpectrum.h"

namespace belvaro {

// The spectrum settings of a time-frequency window (its own copy of them).
struct TSeqFFTSettings {
  int SpectrumKind = 3;          // 1 amplitude, 3 power
  int WindowKind = 0;            // 0..11, window-list order
  bool Smoothing = false;        // triangular smoothing of the band values
  int SmoothIndex = 12;          // half width of the smoothing in bins, 1..99
  double NuLowLimit = 0;         // Hz; only bins above it enter the segment total
  bool NormalizedUnits = false;  // the 3-D values are in percent of the total
  // The segment grid and the spectrum size: the run reads no global for them.
  int32_t SegmentLength = 0;         // L, s
  int32_t SegmentStepPercent = 100;  // P, the step in percent of L
  int32_t FFTPoints = 0;             // M asked for; the run checks it (CheckedFFTPoints)
};
// From the common slots the time-frequency window writes (14, 15, 168, 169,
// 71), NormalizedUnits and the segment settings; values out of range fall
// back to the nearest.
TSeqFFTSettings ReadSeqFFTSettings();
// The segment settings in force: SegmentLength, SegmentStepPercent, FFTPoints.
void ReadSegmentSettings(TSeqFFTSettings& s);

// The band pass of one segment spectrum.
struct TSegmentInput {
  double NuLowLimit = 0;
  bool Smoothing = false;
  int SmoothIndex = 12;
  bool NormalizedUnits = false;
  std::array<double, BandCount> Low{}, High{};
  std::array<bool, BandCount> Enabled{};
  bool AmplitudeBands = false;  // amplitude densities: bands hold the amplitude of their power
  int SampleScale = 1;          // the samples are SampleScale x RR / 100 (1000: ms)
};
struct TSegmentResult {
  double Total = 0;        // T: the plain bins above the n.u. limit x df / 100
  bool NuDefined = false;  // T > 0
  double Base = 1;         // T with normalised units (when defined), else 1
  std::array<double, BandCount> BandPower{}, BandPowerNU{}, PeakFrequency{};
  std::array<bool, BandCount> PeakDefined{};
  double TotalPower = 0, TotalPowerNU = 0;
};
// A band holds the bins with Low <= f <= High, counted as TBandArea says;
// its peak is the largest with Low <= f < High (with smoothing, from bin
// SmoothIndex up to the last bin whose smoothing window fits the spectrum).
TSegmentResult ComputeSegment(const TSpectrumData& spectrum, const TSegmentInput& in);

// The segment spectra of one run, one row per segment: the plain values
// V / Base for every bin, and the smoothed ones for the bins SmoothIndex ..
// Bins - 1 - SmoothIndex (0 elsewhere; empty without smoothing).
struct TSeqFFTSpectra {
  int Bins = 0;
  std::vector<double> Frequencies;  // Hz, per bin
  std::vector<double> Centres;      // s from the record start, per segment
  std::vector<double> Plain, Smoothed;
  int Segments() const { return Bins > 0 ? static_cast<int>(Plain.size()) / Bins : 0; }
  const double* PlainRow(int j) const {
    return Plain.data() + static_cast<std::ptrdiff_t>(j) * Bins;
  }
  const double* SmoothedRow(int j) const {
    return Smoothed.data() + static_cast<std::ptrdiff_t>(j) * Bins;
  }
};

struct TSeqFFTRun {
  bool Valid = false;              // every segment computed and stored
  std::string Status;              // why not (for the window's message box)
  int32_t FirstSegment = 0;        // absolute segment number of the stretch's first segment
  int32_t Segments = 0;            // segments of the run
  int32_t FFTPoints = 0;           // M used: what the run's reports and tables show
  bool FFTPointsReplaced = false;  // the settings' count was none offered for L
  // The segment state the run found, for the program's (KeepSequentialFFTRun).
  bool SegmentsAvailable = false;  // the stretch holds two segments or more
  bool Counted = false;            // Segments is the stretch's count
  bool Stored = false;             // the results store is this run's:
  int32_t SegmentsDone = 0;        // its segments from FirstSegment on
};

// Samples per segment spectrum for segments of `segmentLength` seconds
// sampled every `samplingInterval` seconds: `points` when the segment dialog
// offers it for that length, else the dialog's default for it. Writes
// nothing: a window keeps a replaced count as the choice from then on with
// its run (KeepSequentialFFTRun).
int32_t CheckedFFTPoints(int32_t segmentLength, int32_t points, double samplingInterval,
                         bool* replaced = nullptr);

// The whole run for the current stretch and the segment settings of
// `settings`: the segment values into TimeFrequencyResults, `spectra` filled
// when given; the segment count (by the statistics engine's rule) and the
// rest of the segment state in the run it returns. A stretch shorter than
// two segments, or holding one, computes nothing. Bounds are checked before
// anything is stored: a run that cannot be done whole stores nothing. The
// segments are computed in `parts` parts side by side (0: as many as are
// worth it); the results are the same for any number of parts.
TSeqFFTRun RunSequentialFFT(const TSeqFFTSettings& settings, TSeqFFTSpectra* spectra = nullptr,
                            int parts = 0);

// What a window keeps of its run: SegmentsAvailable; SegmentCount once the
// run has counted; TimeFrequencyFirstSegment and the store's SegmentsDone
// once it has stored (a run stopped before leaves the last run's); a
// replaced FFT point count as the choice from then on (KeepFFTPoints).
void KeepSequentialFFTRun(const TSeqFFTRun& run);

// The centre of segment s (absolute number): s L P / 100 + L / 2 seconds
// from the record start, with SegmentLength and SegmentStepPercent.
double SegmentCentre(int64_t s);

}  // namespace belvaro
