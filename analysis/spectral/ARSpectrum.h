#pragma once
// The autoregressive (maximum-entropy) spectrum of the analysed stretch: the
// Burg fit, the density on the grid of ARResolution bins per Hz, the band
// pass shared with the FFT window (both ends of a band included, the n.u.
// total from the low limit on), the window's settings and slots, its axis
// scale rules and every text of its chart, grid and files.
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "analysis/spectral/FFTScale.h"
#include "analysis/spectral/FFTSpectrum.h"

namespace belvaro {

// ---- Settings (common slots) ----------------------------------------------------
struct TARSettings {
  int ModelOrder = 10;            // slot 81, 1..100
  double NuLowLimit = 0;          // Hz, slot 71
  bool AreaView = true;           // slot 108
  bool ShowResults = true;        // slot 82
  double XMin = 0, XMax = 0.5;    // Hz, slots 79, 80 (x 100)
  double YMin = 0, YMax = 0;      // slots 73, 74 (x 100000)
  double YMinNU = 0, YMaxNU = 0;  // slots 76, 77 (x 100000)
};
inline constexpr int ARMaxOrder = 100;
TARSettings ReadARSettings();
bool ARLeftAxisAutomatic(bool normalized);  // slot 72 / 75
bool ARBottomAxisAutomatic();               // slot 78

// ---- Burg fit and density --------------------------------------------------------
// The largest power of two not above `samples` (0 for none).
int ARSampleCountOf(int64_t samples);
struct TBurgFit {
  std::vector<double> Coefficients;  // d[1..m] at index 0..m-1
  double MeanSquare = 0;             // pm
  int Order = 0;                     // m actually fitted
  std::string Message;               // why the order is lower than asked, or empty
};
// The Burg recursion on `data` (centred samples) up to order m. An order of n
// or more is lowered to n - 1; a signal without variance stops the
// recursion where the prediction errors vanish.
TBurgFit memcof(const std::vector<double>& data, int m);
// The density at `fdt` cycles per sample.
double evlmem(const std::vector<double>& d, double fdt, double pm);

// The model's poles: the roots of z^m - d1 z^(m-1) - ... - dm.
std::vector<std::complex<double>> ARPoles(const std::vector<double>& d);
// The model's power between `low` and `high` Hz (clipped to 0 .. the Nyquist
// frequency), in the samples' unit squared: the integral of the one-sided
// density 2 dt evlmem, taken adaptively and cut at the poles' peaks.
double ARBandIntegral(const TBurgFit& fit, const std::vector<std::complex<double>>& poles,
                      double dt, double low, double high);

// ---- The computation pass ---------------------------------------------------------
struct TARInput {
  std::vector<double> SamplesMs;  // the analysed samples, ms
  double SamplingInterval = 0.5;  // s
  int Resolution = 100;           // M, bins per Hz
  int ModelOrder = 10;
  bool SmallAnimal = false;
  bool NormalizedUnits = false;
  double NuLowLimit = 0;
  std::array<double, BandCount> Low{}, High{};
  std::array<bool, BandCount> Enabled{};
};
// From the stretch, the settings and the global bands: the stretch's own
// samples (FirstSample .. LastSample), the first power of two of them.
TARInput ARInputOf(const TARSettings& s, const TSpectralStretch& stretch);
struct TARPass {
  int SampleCount = 0;  // n
  TBurgFit Fit;
  TSpectrumData Spectrum;    // density per bin, frequency i / M
  TFFTPass Pass;             // shown values, areas, results
  TSpectrumResults Results;  // ARResults
};
TARPass ComputeARPass(const TARInput& in);

// ---- Texts ------------------------------------------------------------------------
std::string ARChartTitle(const TFFTTimeTexts& t);
std::string ARChartFoot(int sampleCount, int order, double df, int decimals = 4);
std::string ARLeftAxisTitle(bool normalized);
std::vector<std::array<std::string, 6>> ARGridCells(const TSpectrumResults& r);
struct TARExportInput {
  const TARPass* Pass = nullptr;
  TFFTTimeTexts Times;
  double MeanRR = 0;
  bool NormalizedUnits = false;
};
std::string ARSpectrumFileText(const TARExportInput& in);
std::string ARBandTableText(const TARExportInput& in, bool header);

// ---- Axis-scale dialog rules -------------------------------------------------------
// The entry uses row 0 (density) of the spectral scale entry.
TFFTScaleEntry LoadARScale(const TARSettings& s);
// Reversed or equal pairs, then values whose stored form does not fit a slot.
std::optional<std::string> CheckARScale(const TFFTScaleEntry& e);
void StoreARScale(const TFFTScaleEntry& e, TARSettings& s);

}  // namespace belvaro
