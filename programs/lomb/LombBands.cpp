// The band walk: the frequency grid, the density over it, scaled and
// smoothed stretch by stretch as the periodogram's values come, and the
// output values.
#include <algorithm>
#include <cmath>

#include "programs/lomb/Lomb.h"
#include "programs/lomb/LombSteps.h"

namespace lomb {

LombGrid ChooseLombGrid(std::size_t n, double spanS) {
  LombGrid grid;
  const double top = std::max(kMinTopFrequencyHz, static_cast<double>(n) / spanS);
  grid.stepHz = 1.0 / (kOversampling * spanS);
  const double count = std::ceil(top / grid.stepHz * (1 - 1e-12));
  if (count > static_cast<double>(kMaxLines)) {
    grid.count = kMaxLines;
    grid.stepHz = top / static_cast<double>(kMaxLines);
  } else {
    grid.count = std::max<std::size_t>(2, static_cast<std::size_t>(count));
  }
  return grid;
}

namespace {

// SmoothSpectrum in place: the originals a point still needs after its
// neighbours were overwritten are kept in a ring of three. Advance smooths
// the points before `upTo`, which needs the originals up to upTo + 2, so that
// a spectrum can be smoothed while its later values are still being formed.
class InPlaceSmoother {
 public:
  static constexpr int kHalf = 3;
  explicit InPlaceSmoother(std::size_t n) : n_(static_cast<long long>(n)) {}
  void Advance(double* values, std::size_t upTo) {
    static constexpr double kWeight[kHalf + 1] = {4.0 / 16, 3.0 / 16, 2.0 / 16, 1.0 / 16};
    const long long n = n_;
    // Half-sample mirror: index -1 reads 0, -2 reads 1, n reads n-1, ...; each
    // input then gives away weights summing to 1. Beyond kHalf values a point
    // reads no original further back than kHalf; shorter spectra, where the
    // mirror wraps repeatedly, are smoothed from a copy (all at once).
    const std::vector<double> small =
        n <= kHalf ? std::vector<double>(values, values + n) : std::vector<double>();
    auto at = [&](long long i, long long k) {
      const long long period = 2 * n;
      i %= period;
      if (i < 0) i += period;
      const long long j = i < n ? i : period - 1 - i;
      if (!small.empty()) return small[static_cast<std::size_t>(j)];
      return j < k ? ring_[j % kHalf] : values[static_cast<std::size_t>(j)];
    };
    for (long long k = next_; k < static_cast<long long>(upTo); ++k) {
      const double original =
          !small.empty() ? small[static_cast<std::size_t>(k)] : values[static_cast<std::size_t>(k)];
      double s = kWeight[0] * original;
      for (int d = 1; d <= kHalf; ++d) s += kWeight[d] * (at(k - d, k) + at(k + d, k));
      ring_[k % kHalf] = original;
      values[static_cast<std::size_t>(k)] = s;
    }
    next_ = std::max(next_, static_cast<long long>(upTo));
  }

 private:
  long long n_;
  long long next_ = 0;
  double ring_[kHalf] = {};  // originals of k - 1, k - 2, k - 3 at ring_[(k - d) % kHalf]
};

void SmoothInPlace(std::vector<double>& values) {
  InPlaceSmoother(values.size()).Advance(values.data(), values.size());
}

}  // namespace

std::vector<double> SmoothSpectrum(const std::vector<double>& values) {
  std::vector<double> out = values;
  SmoothInPlace(out);
  return out;
}

double OutputValue(double densityMs2, bool power) {
  return power ? densityMs2 * 1e-9 : std::sqrt(std::max(0.0, densityMs2) * 1e-6) / 10;
}

namespace detail {

LombDensity DensityOf(std::vector<double>& tS, std::vector<double>& y, bool smooth,
                      const FinalValues& final) {
  LombDensity result;
  const std::size_t n = tS.size();
  if (n < kMinBeats || y.size() != n) {
    result.status = "Too few beats for a periodogram.";
    return result;
  }
  double mean = 0;
  for (double r : y) mean += r;
  mean /= static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) {
    tS[i] = tS[i] / 1000.0;
    y[i] = y[i] - mean;
  }
  const double spanS = tS.back() - tS.front();
  if (!(spanS > 0)) {
    result.status = "The beat times do not span any time.";
    return result;
  }
  result.grid = ChooseLombGrid(n, spanS);
  std::vector<double>& p = result.densityMs2;
  // A one-sided density: white noise of variance v gives P = v on average, and
  // v spread evenly up to the mean Nyquist frequency n / (2 span) is
  // v * 2 span / n per Hz.
  const double toDensity = 2 * spanS / static_cast<double>(n);
  if (!final) {
    if (!PeriodogramAt(tS, y, result.grid, &p, &result.status)) return result;
    for (double& d : p) d *= toDensity;
    if (smooth) SmoothInPlace(p);
    result.valid = true;
    return result;
  }
  // The same steps on each stretch of values as it is done.
  const std::size_t m = result.grid.count;
  std::size_t scaled = 0;
  InPlaceSmoother smoother(m);
  const auto progress = [&](double* values, std::size_t done) {
    for (; scaled < done; ++scaled) values[scaled] *= toDensity;
    std::size_t ready = done;
    if (smooth) {
      // A point is smoothed once the originals it reads are all there.
      ready = done == m ? m : done - std::min<std::size_t>(done, InPlaceSmoother::kHalf);
      smoother.Advance(values, ready);
    }
    final(result.grid, values, ready);
  };
  if (!PeriodogramAt(tS, y, result.grid, &p, &result.status, progress)) return result;
  result.valid = true;
  return result;
}

}  // namespace detail

LombSpectrum ComputeLomb(const LombSeries& series, const LombOptions& options) {
  std::vector<double> tS = series.timeMs, y = series.rrMs;
  detail::LombDensity density = detail::DensityOf(tS, y, options.smooth);
  LombSpectrum result;
  result.status = std::move(density.status);
  if (!density.valid) return result;
  const std::size_t count = density.grid.count;
  result.frequencyHz.resize(count);
  result.value.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    result.frequencyHz[k] = density.Frequency(k);
    result.value[k] = OutputValue(density.densityMs2[k], options.power);
  }
  result.densityMs2 = std::move(density.densityMs2);
  result.valid = true;
  return result;
}

}  // namespace lomb
