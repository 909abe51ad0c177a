/*
 * Computes the autoregressive spectrum of a resampled RR stretch, with its texts and scale-dialog
 * rules. ReadARSettings turns preset slots into axis limits and a model order. ARInputOf takes the
 * stretch's leading power-of-two samples. ComputeARPass removes the mean and fits a Burg model
 * with memcof. It samples the model density with evlmem on a grid of Resolution bins per Hz and
 * runs the shared FFT pass over that grid. It then replaces the band powers with integrals of the
 * model density, cut at the peaks that ARPoles locates. The text and scale functions work
 * afterwards on the pass and the settings.
 */
#include "analysis/spectral/ARSpectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/core/PreferenceSlots.h"
#include "shared/Numbers.h"

namespace belvaro {

namespace {

std::string Fixed(double v, int decimals, int width = 0) { return FloatStr(v, width, decimals); }

}  // namespace

// ---- Settings ------------------------------------------------------------------------

TARSettings ReadARSettings() {
  TARSettings s;
  // Slots hold scaled integers: hundredths for the frequency limits, hundred-thousandths for the
  // density limits and the normalised low limit. For example, a stored 40 gives 0.4 Hz.
  s.XMin = Slot(Common::AR::XMin) / 100.0;
  s.XMax = Slot(Common::AR::XMax) / 100.0;
  s.YMin = Slot(Common::AR::YMin) / 100000.0;
  s.YMax = Slot(Common::AR::YMax) / 100000.0;
  s.YMinNU = Slot(Common::AR::NuYMin) / 100000.0;
  s.YMaxNU = Slot(Common::AR::NuYMax) / 100000.0;
  s.NuLowLimit = Slot(Common::Spectral::NuLowLimit) / 100000.0;
  s.AreaView = Slot(Common::AR::ShowArea) == 1;
  // Besides filling the settings, reading them sets the SpectralGridOn global and writes the
  // cross-line slot back, so the call changes shared state.
  SpectralGridOn = Slot(Common::Spectral::ShowGrid) == 1;
  Slot(Common::Spectral::CrossHorizontalLine) = 0;  // the cursor is a vertical line only
  s.ShowResults = Slot(Common::AR::ShowResults) == 1;
  // A table of zeros (or a damaged one) opens with the nearest valid order.
  s.ModelOrder = std::clamp(Slot(Common::AR::ModelOrder), 1, ARMaxOrder);
  return s;
}

bool ARLeftAxisAutomatic(bool normalized) {
  // The normalised and absolute value axes each keep their own automatic flag.
  return SlotOn(normalized ? Common::AR::NuYAutomatic : Common::AR::YAutomatic);
}
bool ARBottomAxisAutomatic() { return Slot(Common::AR::XAutomatic) == 1; }

// ---- Burg fit and density --------------------------------------------------------------

int ARSampleCountOf(int64_t samples) {
  if (samples < 1) return 0;
  int64_t p = 1;
  while (p * 2 <= samples && p < (int64_t{1} << 30)) p *= 2;
  return static_cast<int>(p);
}

// Burg's recursion. At each order k it derives a reflection coefficient from the forward and
// backward prediction errors and scales the residual mean square by 1 - d_k^2. It then updates the
// lower coefficients from the previous order's set in wkm. The fit holds coefficients 1..Order in
// a 0-based vector, plus a message when the order was lowered or the fit stopped early.
TBurgFit memcof(const std::vector<double>& data, int m) {
  TBurgFit fit;
  const int n = static_cast<int>(data.size());
  // Returns before any fitting, with only the message set.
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
  // The sum of squares is kept in long double; pm starts as the mean square, the prediction error
  // of order 0.
  for (int j = 1; j <= n; ++j) p += static_cast<long double>(x(j)) * x(j);
  double pm = static_cast<double>(p / n);
  // wk1 holds the forward errors x1..x(n-1) and wk2 the backward errors x2..xn, both 1-based, one
  // pair per index j.
  wk1[1] = x(1);
  wk2[static_cast<std::size_t>(n - 1)] = x(n);
  for (int j = 2; j <= n - 1; ++j) {
    wk1[static_cast<std::size_t>(j)] = x(j);
    wk2[static_cast<std::size_t>(j - 1)] = x(j);
  }
  int fitted = 0;
  for (int k = 1; k <= m; ++k) {
    long double num = 0, den = 0;
    // At order k only n - k error pairs remain; the usable length shrinks by one each step.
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
    // The reflection coefficient 2·Σab/Σ(a²+b²) lies in [-1, 1], since 2|ab| ≤ a²+b², so the mean
    // square never grows.
    d[kk] = static_cast<double>(2 * num / den);
    pm *= 1 - d[kk] * d[kk];
    // Levinson step: the new d_i is the old d_i minus d_k times the old d_(k-i), read from the
    // copies in wkm because d is overwritten in place.
    for (int i = 1; i <= k - 1; ++i)
      d[static_cast<std::size_t>(i)] =
          wkm[static_cast<std::size_t>(i)] - d[kk] * wkm[static_cast<std::size_t>(k - i)];
    fitted = k;
    // At the last order the error arrays are no longer needed, so the loop leaves before updating
    // them.
    if (k == m) break;
    for (int i = 1; i <= k; ++i) wkm[static_cast<std::size_t>(i)] = d[static_cast<std::size_t>(i)];
    for (int j = 1; j <= n - k - 1; ++j) {
      const auto jj = static_cast<std::size_t>(j);
      wk1[jj] -= wkm[kk] * wk2[jj];
      // wk1[jj] must use wk2[jj] before the next line overwrites it, and wk2[jj] reads wk1[jj+1]
      // before the next pass updates it.
      wk2[jj] = wk2[jj + 1] - wkm[kk] * wk1[jj + 1];
    }
  }
  fit.Order = fitted;
  fit.MeanSquare = pm;
  // Only the fitted coefficients are copied, so an early stop gives a shorter model and a constant
  // series gives none.
  fit.Coefficients.assign(d.begin() + 1, d.begin() + 1 + fitted);
  return fit;
}

double evlmem(const std::vector<double>& d, double fdt, double pm) {
  // theta is the angle of one lag at frequency fdt, in cycles per sample; fdt 0.5 is the Nyquist
  // frequency.
  const double theta = 6.28318530717959 * fdt;
  const double wpr = std::cos(theta), wpi = std::sin(theta);
  double wr = 1, wi = 0, sumr = 1, sumi = 0;
  for (double di : d) {
    const double t = wr;
    // Rotation by theta: after the k-th term, (wr, wi) is (cos kθ, sin kθ), so the sum becomes 1 -
    // Σ d_k e^{ikθ} without a cos or sin call per term.
    wr = t * wpr - wi * wpi;
    wi = wi * wpr + t * wpi;
    sumr -= di * wr;
    sumi -= di * wi;
  }
  // With no coefficients the sum stays 1, so the density is flat at pm.
  return pm / (sumr * sumr + sumi * sumi);
}

std::vector<std::complex<double>> ARPoles(const std::vector<double>& d) {
  // Aberth's iteration on z^m - d1 z^(m-1) - ... - dm. A Burg model is
  // minimum phase, so every root lies inside the unit circle: the start
  // points sit on a circle just inside it.
  using C = std::complex<long double>;
  const std::size_t m = d.size();
  std::vector<C> z(m);
  if (m == 0) return {};
  auto eval = [&](C x, C& dp) {
    C p = 1, q = 0;
    for (std::size_t i = 0; i < m; ++i) {
      // Horner's rule for the polynomial and its derivative together: q accumulates p'(x) from the
      // partial polynomials.
      q = q * x + p;
      p = p * x - static_cast<long double>(d[i]);
    }
    dp = q;
    return p;
  };
  const long double pi = std::numbers::pi_v<long double>;
  for (std::size_t j = 0; j < m; ++j)
    z[j] = std::polar<long double>(
        0.9L, 2 * pi * (static_cast<long double>(j) + 0.25L) / static_cast<long double>(m));
  for (int iteration = 0; iteration < 500; ++iteration) {
    long double largest = 0;
    for (std::size_t j = 0; j < m; ++j) {
      C dp;
      const C p = eval(z[j], dp);
      // An estimate already exactly on a root takes no step.
      if (p == C(0)) continue;
      // A zero derivative gets a tiny step instead of a division by zero.
      const C w = dp == C(0) ? C(1e-6L) : p / dp;
      C repulsion = 0;
      for (std::size_t k = 0; k < m; ++k)
        if (k != j && z[j] != z[k]) repulsion += C(1) / (z[j] - z[k]);
      const C step = w / (C(1) - w * repulsion);
      // A non-finite step is dropped, leaving that estimate where it was for this sweep.
      if (std::isfinite(std::abs(step))) z[j] -= step;
      largest = std::max(largest, std::abs(step));
    }
    // Stops when no estimate moved by 1e-17 or more in a sweep, or after 500 sweeps.
    if (largest < 1e-17L) break;
  }
  std::vector<std::complex<double>> poles(m);
  for (std::size_t j = 0; j < m; ++j) poles[j] = std::complex<double>(z[j]);
  return poles;
}

namespace {

// Gauss-Kronrod 7-15 nodes and weights on [-1, 1].
constexpr double KronrodNodes[8] = {
    0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
    0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
    0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
    0.207784955007898467600689403773245, 0.0};
constexpr double KronrodWeights[8] = {
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
    0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
    0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double GaussWeights[4] = {
    0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
    0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

// The 15-point Kronrod rule and its embedded 7-point Gauss rule share evaluations; while they
// disagree, the interval is halved until the depth runs out. budget is shared by reference across
// the whole recursion, so once it reaches zero every remaining interval returns its first 15-point
// estimate.
template <class F>
double AdaptiveIntegral(const F& f, double a, double b, int depth, int& budget) {
  const double centre = (a + b) / 2, half = (b - a) / 2;
  const double fc = f(centre);
  double kronrod = fc * KronrodWeights[7], gauss = fc * GaussWeights[3];
  for (int i = 0; i < 7; ++i) {
    const double x = half * KronrodNodes[i];
    const double sum = f(centre - x) + f(centre + x);
    kronrod += KronrodWeights[i] * sum;
    // The Gauss nodes are the Kronrod nodes of odd index plus the centre, so i = 1, 3 and 5 map to
    // Gauss weights 0, 1 and 2.
    if (i % 2 == 1) gauss += GaussWeights[i / 2] * sum;
  }
  kronrod *= half;
  gauss *= half;
  // The density is positive: a relative tolerance serves every scale.
  if (--budget <= 0 || depth <= 0 || std::abs(kronrod - gauss) <= 1e-10 * std::abs(kronrod) ||
      !std::isfinite(kronrod))
    return kronrod;
  return AdaptiveIntegral(f, a, centre, depth - 1, budget) +
         AdaptiveIntegral(f, centre, b, depth - 1, budget);
}

}  // namespace

double ARBandIntegral(const TBurgFit& fit, const std::vector<std::complex<double>>& poles,
                      double dt, double low, double high) {
  const double nyquist = 0.5 / dt;
  // The band is clipped to 0..Nyquist; an empty clipped band or a model with no positive mean
  // square gives 0.
  low = std::max(low, 0.0);
  high = std::min(high, nyquist);
  if (!(high > low) || !(fit.MeanSquare > 0)) return 0;
  // The one-sided density in the samples' unit squared per Hz: its integral
  // from 0 to the Nyquist frequency is the model's variance.
  auto density = [&](double f) {
    return 2 * dt * evlmem(fit.Coefficients, f * dt, fit.MeanSquare);
  };
  // A pole close to the unit circle makes a peak as narrow as its distance
  // to it: cut the band at the peak and at widths growing from it, so that
  // every piece is smooth on its own scale.
  std::vector<double> cuts = {low, high};
  for (const auto& p : poles) {
    const double radius = std::abs(p);
    if (!(radius > 0) || !std::isfinite(radius)) continue;
    // Example: dt 0.25 s and a pole of radius 0.99 at angle 0.5 rad give a centre of 0.318 Hz and
    // a width of about 0.0064 Hz. Cuts then fall at the centre and at ±0.0064, ±0.026, ±0.10,
    // ±0.41 and ±1.64 Hz around it, keeping those inside the band.
    const double centre = std::abs(std::arg(p)) / (2 * std::numbers::pi * dt);
    // The 1e-15 floor keeps the width positive for a pole on the unit circle, so the widening loop
    // below ends.
    const double width = std::max(std::abs(std::log(radius)), 1e-15) / (2 * std::numbers::pi * dt);
    if (centre > low && centre < high) cuts.push_back(centre);
    // A broad peak needs no cuts of its own.
    if (width > (high - low) / 4) continue;
    for (double w = width; w < nyquist; w *= 4)
      for (double c : {centre - w, centre + w})
        if (c > low && c < high) cuts.push_back(c);
  }
  std::sort(cuts.begin(), cuts.end());
  // Duplicate cuts, such as those from conjugate poles sharing a centre, are dropped so that no
  // piece has zero length.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  // A bound on the work for any model, ample for a smooth piece.
  int budget = 20000;
  double sum = 0;
  for (std::size_t i = 1; i < cuts.size(); ++i)
    sum += AdaptiveIntegral(density, cuts[i - 1], cuts[i], 30, budget);
  return sum;
}

// ---- The computation pass ----------------------------------------------------------------

TARInput ARInputOf(const TARSettings& s, const TSpectralStretch& stretch) {
  TARInput in;
  // The stretch's own samples, within the series.
  const int64_t last = std::min<int64_t>(stretch.LastSample, int64_t{stretch.ResampledCount} - 1);
  const int64_t count = std::max<int64_t>(0, last - stretch.FirstSample + 1);
  // Only a power of two of samples is used, from FirstSample on. FirstSample 100 and LastSample
  // 1299 give 1200 samples, of which 1024 (samples 100..1123) are used.
  const int n = ARSampleCountOf(count);
  in.SamplesMs.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    in.SamplesMs[static_cast<std::size_t>(i)] =
        stretch.Resampled[static_cast<std::size_t>(stretch.FirstSample + i)];
  in.SamplingInterval = stretch.SamplingInterval;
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
    // Milliseconds become seconds, so the fitted model's density is in s^2/Hz.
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

  // mult 10^6 turns s^2/Hz into ms^2/Hz for the small-animal edition, matching its axis title.
  const double mult = in.SmallAnimal ? 1000000.0 : 1.0;
  const int m = std::max(1, in.Resolution);
  // M bins per Hz up to the Nyquist frequency; the store is sized from it.
  const int64_t k = Round(0.5 / in.SamplingInterval) * m;
  const auto bins = static_cast<std::size_t>(std::max<int64_t>(0, k));
  r.Spectrum.Values.resize(bins);
  r.Spectrum.Grid.resize(bins);
  for (std::size_t i = 1; i <= bins; ++i) {
    const double fdt = 0.5 * static_cast<double>(i) / static_cast<double>(k);
    r.Spectrum.Values[i - 1] =
        2 * in.SamplingInterval * evlmem(r.Fit.Coefficients, fdt, r.Fit.MeanSquare) * mult;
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
  // The resolution in the chart foot is the grid step, 1/Resolution Hz, set after the FFT pass.
  r.Pass.Df = 1.0 / m;

  // The grid shows the spectrum, but a peak narrower than its bins falls
  // between them: the powers come from the model's integral over each band.
  TFFTResults& res = r.Pass.Results;
  const double dt = in.SamplingInterval;
  // Without a fitted model (a constant or too-short series) or a positive interval, the band
  // values stay as the FFT pass computed them from the grid.
  if (dt > 0 && r.Fit.Order > 0) {
    const std::vector<std::complex<double>> poles = ARPoles(r.Fit.Coefficients);
    // The normalised reference is the model's power from NuLowLimit to Nyquist; each band's n.u.
    // value is its percentage of that power.
    const double base = ARBandIntegral(r.Fit, poles, dt, in.NuLowLimit, 0.5 / dt);
    res.TotalPower = res.TotalPowerNU = 0;
    // Disabled bands count as 0, and the totals are sums of the bands, not of the whole spectrum.
    for (std::size_t b = 0; b < BandCount; ++b) {
      const double power =
          in.Enabled[b] ? ARBandIntegral(r.Fit, poles, dt, in.Low[b], in.High[b]) : 0;
      res.BandPower[b] = power * 1000000;  // s^2 to ms^2
      res.BandPowerNU[b] = base > 0 ? 100 * power / base : 0;
      res.TotalPower += res.BandPower[b];
      res.TotalPowerNU += res.BandPowerNU[b];
    }
  }
  r.Results = SpectrumResultsOf(res);
  return r;
}

// ---- Texts ----------------------------------------------------------------------------------

std::string ARChartTitle(const TFFTTimeTexts& t) { return "AR Analysis " + FFTFromTo(t); }

std::string ARChartFoot(int sampleCount, int order, double df, int decimals) {
  std::string foot = "(";
  // Example: 1024 samples, order 16 and df 0.01 give "(1024 data points,   order = 16   res.=",
  // then df at `decimals` decimals and " Hz)".
  foot += std::to_string(sampleCount) + " data points,   order = " + std::to_string(order) +
          "   res.=" + Fixed(df, decimals) + " Hz)";
  return foot;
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
  // Before any pass the text is empty, and so is the band table.
  if (!in.Pass) return {};
  std::vector<std::string> lines = ARHeaderLines(in, 4);
  lines.push_back("  ");
  lines.push_back(in.NormalizedUnits ? "Freq.(Hz)  Normalized units(n.u.)"
                                     : "Freq.(Hz)  Absolute units(" + SpectrumUnits(3) + ")");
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

namespace {

// A single row, with the density limits kept in hundred-thousandths, the same scale ReadARSettings
// divides by.
constexpr TScaleRow ARScaleRows[] = {{"Spectrum ", "Spectrum ", Common::AR::YAutomatic,
                                      Common::AR::NuYAutomatic, Common::AR::YMin, Common::AR::YMax,
                                      100000, Common::AR::NuYMin, Common::AR::NuYMax, 100000}};
constexpr TScaleRules ARScale{ARScaleRows, true, Common::AR::XAutomatic, Common::AR::XMin,
                              Common::AR::XMax};

// The ranges point into s, so they must not outlive it. LoadARScale works on a copy, so loading
// never changes the caller's settings, while StoreARScale writes through the pointers into the
// caller's settings.
TScaleRanges ARRanges(TARSettings& s) {
  TScaleRanges r;
  r.Rows[0] = {&s.YMin, &s.YMax, &s.YMinNU, &s.YMaxNU};
  r.FreqMin = &s.XMin;
  r.FreqMax = &s.XMax;
  return r;
}

}  // namespace

TFFTScaleEntry LoadARScale(const TARSettings& settings) {
  TARSettings s = settings;
  return LoadScale(ARScale, ARRanges(s));
}

std::optional<std::string> CheckARScale(const TFFTScaleEntry& e) { return CheckScale(ARScale, e); }

void StoreARScale(const TFFTScaleEntry& e, TARSettings& s) { StoreScale(ARScale, e, ARRanges(s)); }

}  // namespace belvaro
