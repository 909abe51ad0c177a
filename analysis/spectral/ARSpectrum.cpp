#include "analysis/spectral/ARSpectrum.h"

#include <algorithm>
#include <cmath>

#include "shared/Numbers.h"

namespace belvaro {

namespace {

int32_t& Slot(int k) { return CommonPreferenceTable[static_cast<std::size_t>(k)]; }
std::string Fixed(double v, int decimals, int width = 0) { return FloatStr(v, width, decimals); }

}  // namespace

// ---- Settings ------------------------------------------------------------------------

TARSettings ReadARSettings() {
  TARSettings s;
  s.XMin = Slot(79) / 100.0;
  s.XMax = Slot(80) / 100.0;
  s.YMin = Slot(73) / 100000.0;
  s.YMax = Slot(74) / 100000.0;
  s.YMinNU = Slot(76) / 100000.0;
  s.YMaxNU = Slot(77) / 100000.0;
  s.NuLowLimit = Slot(71) / 100000.0;
  s.AreaView = Slot(108) == 1;
  SpectralGridOn = Slot(38) == 1;
  Slot(39) = 0;  // the cursor is a vertical line only
  s.ShowResults = Slot(82) == 1;
  // A table of zeros (or a damaged one) opens with the nearest valid order.
  s.ModelOrder = std::clamp(Slot(81), 1, ARMaxOrder);
  return s;
}

bool ARLeftAxisAutomatic(bool normalized) { return Slot(normalized ? 75 : 72) == 1; }
bool ARBottomAxisAutomatic() { return Slot(78) == 1; }

// ---- Burg fit and density --------------------------------------------------------------

int ARSampleCountOf(int64_t samples) {
  if (samples < 1) return 0;
  int64_t p = 1;
  while (p * 2 <= samples && p < (int64_t{1} << 30)) p *= 2;
  return static_cast<int>(p);
}

TBurgFit memcof(const std::vector<double>& data, int m) {
  TBurgFit fit;
  const int n = static_cast<int>(data.size());
  if (n < 2 || m < 1) {
    fit.Message = "Too few samples for an autoregressive model.";
    return fit;
  }
  if (m >= n) {
    // The recursion needs n - k >= 1 error pairs at step k.
    m = n - 1;
    fit.Message = "The model order is lowered to " + std::to_string(m) +
                  " (it must be below the number of samples).";
  }
  // 1-based working arrays, as the recursion is written.
  std::vector<double> d(static_cast<std::size_t>(m) + 1, 0.0), wk1(static_cast<std::size_t>(n) + 1),
      wk2(static_cast<std::size_t>(n) + 1), wkm(static_cast<std::size_t>(m) + 1, 0.0);
  auto x = [&](int j) { return data[static_cast<std::size_t>(j - 1)]; };
  long double p = 0;
  for (int j = 1; j <= n; ++j) p += static_cast<long double>(x(j)) * x(j);
  double pm = static_cast<double>(p / n);
  wk1[1] = x(1);
  wk2[static_cast<std::size_t>(n - 1)] = x(n);
  for (int j = 2; j <= n - 1; ++j) {
    wk1[static_cast<std::size_t>(j)] = x(j);
    wk2[static_cast<std::size_t>(j - 1)] = x(j);
  }
  int fitted = 0;
  for (int k = 1; k <= m; ++k) {
    long double num = 0, den = 0;
    for (int j = 1; j <= n - k; ++j) {
      const auto a = static_cast<long double>(wk1[static_cast<std::size_t>(j)]);
      const auto b = static_cast<long double>(wk2[static_cast<std::size_t>(j)]);
      num += a * b;
      den += a * a + b * b;
    }
    if (!(den > 0) || !std::isfinite(static_cast<double>(den))) {
      // Nothing left to predict: the signal is constant (or fully explained).
      fit.Message = fitted == 0 ? "The analysed samples are constant: the spectrum is zero."
                                : "The model stops at order " + std::to_string(fitted) +
                                      ": the prediction errors vanish.";
      break;
    }
    const auto kk = static_cast<std::size_t>(k);
    d[kk] = static_cast<double>(2 * num / den);
    pm *= 1 - d[kk] * d[kk];
    for (int i = 1; i <= k - 1; ++i)
      d[static_cast<std::size_t>(i)] =
          wkm[static_cast<std::size_t>(i)] - d[kk] * wkm[static_cast<std::size_t>(k - i)];
    fitted = k;
    if (k == m) break;
    for (int i = 1; i <= k; ++i) wkm[static_cast<std::size_t>(i)] = d[static_cast<std::size_t>(i)];
    for (int j = 1; j <= n - k - 1; ++j) {
      const auto jj = static_cast<std::size_t>(j);
      wk1[jj] -= wkm[kk] * wk2[jj];
      wk2[jj] = wk2[jj + 1] - wkm[kk] * wk1[jj + 1];
    }
  }
  fit.Order = fitted;
  fit.MeanSquare = pm;
  fit.Coefficients.assign(d.begin() + 1, d.begin() + 1 + fitted);
  return fit;
}

double evlmem(const std::vector<double>& d, double fdt, double pm) {
  const double theta = 6.28318530717959 * fdt;
  const double wpr = std::cos(theta), wpi = std::sin(theta);
  double wr = 1, wi = 0, sumr = 1, sumi = 0;
  for (double di : d) {
    const double t = wr;
    wr = t * wpr - wi * wpi;
    wi = wi * wpr + t * wpi;
    sumr -= di * wr;
    sumi -= di * wi;
  }
  return pm / (sumr * sumr + sumi * sumi);
}

// ---- The computation pass ----------------------------------------------------------------

TARInput ARInputOf(const TARSettings& s) {
  TARInput in;
  // The stretch's own samples: the count does not depend on which window
  // wrote StretchSampleCount last.
  const int64_t last = std::min<int64_t>(ResampledLastIndex, int64_t{ResampledCount} - 1);
  const int64_t count = std::max<int64_t>(0, last - ResampledFirstIndex + 1);
  const int n = ARSampleCountOf(count);
  in.SamplesMs.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    in.SamplesMs[static_cast<std::size_t>(i)] =
        ResampledRR[static_cast<std::size_t>(ResampledFirstIndex + i)];
  in.SamplingInterval = SamplingInterval;
  in.Resolution = std::max(1, ARResolution);
  in.ModelOrder = s.ModelOrder;
  in.SmallAnimal = SmallAnimalEdition;
  in.NormalizedUnits = NormalizedUnits;
  in.NuLowLimit = s.NuLowLimit;
  in.Low = BandLow;
  in.High = BandHigh;
  in.Enabled = BandEnabled;
  return in;
}

TARPass ComputeARPass(const TARInput& in) {
  TARPass r;
  const int n = static_cast<int>(in.SamplesMs.size());
  r.SampleCount = n;
  std::vector<double> data(in.SamplesMs.size());
  double mean = 0;
  for (int i = 0; i < n; ++i) {
    data[static_cast<std::size_t>(i)] = in.SamplesMs[static_cast<std::size_t>(i)] / 1000;
    mean += data[static_cast<std::size_t>(i)];
  }
  if (n > 0) mean /= n;
  double spread = 0;
  for (double& v : data) {
    v -= mean;
    spread = std::max(spread, std::abs(v));
  }
  // Rounding leaves traces of the mean in a constant series: it has no
  // spectrum, not one of rounding noise.
  if (spread <= 1e-12 * std::max(1.0, std::abs(mean))) std::fill(data.begin(), data.end(), 0.0);
  r.Fit = memcof(data, in.ModelOrder);

  const double mult = in.SmallAnimal ? 1000000.0 : 1.0;
  const int m = std::max(1, in.Resolution);
  // M bins per Hz up to the Nyquist frequency; the store is sized from it.
  const int64_t k = Round(0.5 / in.SamplingInterval) * m;
  const auto bins = static_cast<std::size_t>(std::max<int64_t>(0, k));
  r.Spectrum.Values.resize(bins);
  r.Spectrum.Grid.resize(bins);
  for (std::size_t i = 1; i <= bins; ++i) {
    const double fdt = 0.5 * static_cast<double>(i) / static_cast<double>(k);
    r.Spectrum.Values[i - 1] = evlmem(r.Fit.Coefficients, fdt, r.Fit.MeanSquare) * mult;
    r.Spectrum.Grid[i - 1] = static_cast<double>(i) / m;
  }
  r.Spectrum.StartFrequency = bins ? r.Spectrum.Grid[0] : 0;
  r.Spectrum.FrequencySpan = static_cast<double>(bins) / m;

  TFFTPassInput pass;
  pass.NormalizedUnits = in.NormalizedUnits;
  pass.NuLowLimit = in.NuLowLimit;
  pass.NuLowInclusive = true;
  // mult = SampleScale^2: the band powers come out in ms^2 in every edition.
  pass.SampleScale = in.SmallAnimal ? 1000 : 1;
  pass.Low = in.Low;
  pass.High = in.High;
  pass.Enabled = in.Enabled;
  r.Pass = ComputeFFTPass(r.Spectrum, pass);
  r.Pass.Df = 1.0 / m;
  r.Results = SpectrumResultsOf(r.Pass.Results);
  return r;
}

// ---- Texts ----------------------------------------------------------------------------------

std::string ARChartTitle(const TFFTTimeTexts& t) { return "AR Analysis " + FFTFromTo(t); }

std::string ARChartFoot(int sampleCount, int order, double df, int decimals) {
  return "(" + std::to_string(sampleCount) + " data points,   order = " + std::to_string(order) +
         "   res.=" + Fixed(df, decimals) + " Hz)";
}

std::string ARLeftAxisTitle(bool normalized) {
  if (normalized) return "Normalized Power Spectral Density";
  return SmallAnimalEdition ? "Power Spectral Density (ms*ms/Hz)"
                            : "Power Spectral Density (sec*sec/Hz)";
}

std::vector<std::array<std::string, 6>> ARGridCells(const TSpectrumResults& r) {
  return SpectrumGridCells(r, " Power (ms*ms)");
}

namespace {

std::vector<std::string> ARHeaderLines(const TARExportInput& in, int decimals) {
  const TARPass& p = *in.Pass;
  return {"RR Autoregressive Spectrum", "of " + DataFileTitle + " " + FFTFromTo(in.Times),
          ARChartFoot(p.SampleCount, p.Fit.Order, p.Pass.Df, decimals)};
}

}  // namespace

std::string ARSpectrumFileText(const TARExportInput& in) {
  if (!in.Pass) return {};
  std::vector<std::string> lines = ARHeaderLines(in, 4);
  lines.push_back("  ");
  lines.push_back(in.NormalizedUnits ? "Freq.(Hz)  Normalized units(n.u.)"
                                     : "Freq.(Hz)  Absolute units(sec*sec/Hz)");
  lines.push_back("  ");
  lines.push_back("  ");
  const TFFTPass& p = in.Pass->Pass;
  for (std::size_t i = 0; i < p.F.size(); ++i)
    lines.push_back(Fixed(p.F[i], 5) + "  " + Fixed(p.Shown[i], 7));
  return JoinLines(lines);
}

std::string ARBandTableText(const TARExportInput& in, bool header) {
  if (!in.Pass) return {};
  return BandTableText(
      ARHeaderLines(in, 3),
      "  Range (Hz)    max Freq. (Hz)   Power (ms*ms)  Power (n.u.)       %       ",
      in.Pass->Results, in.MeanRR, header);
}

// ---- Axis-scale dialog rules -------------------------------------------------------------------

TFFTScaleEntry LoadARScale(const TARSettings& s) {
  TFFTScaleEntry e;
  e.Auto[0] = Slot(72) == 1;
  e.Min[0] = s.YMin;
  e.Max[0] = s.YMax;
  e.NuMin[0] = s.YMinNU;
  e.NuMax[0] = s.YMaxNU;
  e.FreqAuto = Slot(78) == 1;
  e.FreqMin = s.XMin;
  e.FreqMax = s.XMax;
  return e;
}

std::optional<std::string> CheckARScale(const TFFTScaleEntry& e) {
  if (!e.Auto[0]) {
    if (auto f = CheckScalePair("Spectrum ", e.Min[0], e.Max[0], 100000)) return f;
    if (auto f = CheckScalePair("Spectrum ", e.NuMin[0], e.NuMax[0], 100000)) return f;
  }
  if (!e.FreqAuto)
    if (auto f = CheckScalePair("X ", e.FreqMin, e.FreqMax, 100)) return f;
  return std::nullopt;
}

void StoreARScale(const TFFTScaleEntry& e, TARSettings& s) {
  Slot(72) = e.Auto[0] ? 1 : 0;
  Slot(75) = Slot(72);
  if (!e.Auto[0]) {
    StoreScalePair(e.Min[0], e.Max[0], s.YMin, s.YMax, 73, 74, 100000);
    StoreScalePair(e.NuMin[0], e.NuMax[0], s.YMinNU, s.YMaxNU, 76, 77, 100000);
  }
  Slot(78) = e.FreqAuto ? 1 : 0;
  if (!e.FreqAuto) StoreScalePair(e.FreqMin, e.FreqMax, s.XMin, s.XMax, 79, 80, 100);
}

}  // namespace belvaro
