// The transform: the Lomb-Scargle periodogram by extirpolation onto a regular
// grid and FFTs.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>

#include "programs/lomb/Lomb.h"
#include "programs/lomb/LombFft.h"
#include "programs/lomb/LombSteps.h"

namespace lomb {
namespace {

// Extirpolation: each sample is spread over this many grid points with
// Lagrange weights, and the grid is this many times finer than the highest
// frequency needs. Together they keep the periodogram within about 2e-8
// (relative) of the direct sums on real RR series.
constexpr int kSpread = 48;
constexpr std::size_t kGridFactor = 2;
// Values of the periodogram between reports of progress.
constexpr std::size_t kProgressStep = 16384;

// Smallest 2^a 3^b 5^c not below n: lengths FFTW transforms fast.
std::size_t FastFftLength(std::size_t n) {
  for (std::size_t m = std::max<std::size_t>(n, 2);; ++m) {
    std::size_t r = m;
    for (std::size_t f : {2, 3, 5})
      while (r % f == 0) r /= f;
    if (r == 1 && m % 2 == 0) return m;
  }
}

// Adds value * Lagrange weights of position x (0 <= x < n) to kSpread grid
// points around it, wrapping at n: the grid's DFT then holds value * exp(-2 pi
// i k x / n) for the low k to high accuracy.
void Extirpolate(double* grid, std::size_t n, double x, double value) {
  const double base = std::floor(x) - (kSpread / 2 - 1);
  const double u = x - base;  // position inside the stencil, in [kSpread/2 - 1, kSpread/2)
  double prefix[kSpread + 1], suffix[kSpread + 1];
  prefix[0] = 1;
  for (int s = 0; s < kSpread; ++s) prefix[s + 1] = prefix[s] * (u - s);
  suffix[kSpread] = 1;
  for (int s = kSpread - 1; s >= 0; --s) suffix[s] = suffix[s + 1] * (u - s);
  // Denominator of weight r: prod_{s != r} (r - s) = (-1)^(kSpread-1-r) r! (kSpread-1-r)!
  static const auto factorials = [] {
    std::array<double, kSpread> f{};
    f[0] = 1;
    for (int i = 1; i < kSpread; ++i) f[i] = f[i - 1] * i;
    return f;
  }();
  long long start = static_cast<long long>(base) % static_cast<long long>(n);
  if (start < 0) start += static_cast<long long>(n);
  std::size_t j = static_cast<std::size_t>(start);
  for (int r = 0; r < kSpread; ++r) {
    double w = prefix[r] * suffix[r + 1] / (factorials[r] * factorials[kSpread - 1 - r]);
    if ((kSpread - 1 - r) % 2) w = -w;
    grid[j] += value * w;
    if (++j == n) j = 0;
  }
}

}  // namespace

namespace detail {

// The periodogram's FFT length on a grid (see PeriodogramAt).
std::size_t GridFftLength(const LombGrid& grid) {
  return FastFftLength(kGridFactor * 2 * (grid.count + 1));
}

bool PeriodogramAt(std::vector<double>& pos, const std::vector<double>& y, const LombGrid& grid,
                   std::vector<double>* periodogram, std::string* error, const Progress& progress) {
  const std::size_t n = pos.size();
  const std::size_t m = grid.count;
  if (n == 0 || m == 0) {
    periodogram->assign(m, 0.0);
    return true;
  }
  // Bins 1..m carry the sums at w (samples at their positions) and at 2w
  // (samples at twice their positions); the grid must hold m well below its
  // Nyquist bin.
  const std::size_t len = GridFftLength(grid);
  const double dlen = static_cast<double>(len);
  const double t0 = pos[0];
  for (std::size_t i = 0; i < n; ++i) pos[i] = std::fmod((pos[i] - t0) * grid.stepHz * dlen, dlen);

  // The grids are built in the FFT layer's own buffers: at a million
  // frequencies copies and arrays of their own would cost more than the
  // transforms. The first grid holds the samples at their positions, the
  // second unit weights at twice their positions; the sums of the first at
  // bins 1..m, as (real, imaginary) pairs, wait in the layer's spare array
  // while the second is read.
  const double half = 0.5 * static_cast<double>(n);
  // The sine sum vanishes with its normaliser where all 2wt coincide (mod 2 pi);
  // there that half carries nothing.
  const double tiny = 1e-9 * static_cast<double>(n);
  std::vector<double>& out = *periodogram;
  out.clear();
  out.reserve(m);
  return RealForwardFftPairWith(
      len,
      [&](int which, double* grid) {
        if (which == 0) {
          for (std::size_t i = 0; i < n; ++i) Extirpolate(grid, len, pos[i], y[i]);
          return;
        }
        for (std::size_t i = 0; i < n; ++i) {
          double x2 = 2 * pos[i];
          if (x2 >= dlen) x2 -= dlen;
          Extirpolate(grid, len, x2, 1.0);
        }
      },
      [&](const std::complex<double>* bins, double* spare) {
        std::memcpy(spare, bins + 1, sizeof(double) * 2 * m);
      },
      [&](const std::complex<double>* bins, const double* sums) {
        for (std::size_t k = 0; k < m; ++k) {
          // The DFT's sign convention gives cos sums as real parts and minus the
          // sine sums as imaginary parts.
          const double cy = sums[2 * k], sy = -sums[2 * k + 1];
          const std::complex<double> w2 = bins[k + 1];
          const double c2 = w2.real(), s2 = -w2.imag();
          const double h = std::hypot(c2, s2);
          const double cos2 = h > 0 ? c2 / h : 1.0;
          const double cwt = std::sqrt(std::max(0.0, 0.5 * (1 + cos2)));
          const double swt = std::copysign(std::sqrt(std::max(0.0, 0.5 * (1 - cos2))), s2);
          const double yc = cwt * cy + swt * sy;
          const double ys = cwt * sy - swt * cy;
          const double dc = half + 0.5 * h, ds = half - 0.5 * h;
          double p = dc > tiny ? yc * yc / dc : 0.0;
          if (ds > tiny) p += ys * ys / ds;
          out.push_back(0.5 * p);
          if (progress && (k + 1) % kProgressStep == 0) progress(out.data(), k + 1);
        }
        if (progress) progress(out.data(), m);
      },
      error);
}

}  // namespace detail

bool FastLombScargle(const std::vector<double>& tS, const std::vector<double>& y,
                     const LombGrid& grid, std::vector<double>* periodogram, std::string* error) {
  std::vector<double> pos = tS;
  return detail::PeriodogramAt(pos, y, grid, periodogram, error);
}

}  // namespace lomb
