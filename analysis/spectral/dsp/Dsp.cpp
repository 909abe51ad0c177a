/*
 * Array and window routines for the spectral components: they de-interleave complex pairs, take
 * square roots and squares in place, evaluate the Bessel series, and build a Chebyshev window with
 * its gain.
 */
#include "analysis/spectral/dsp/Dsp.h"

#include <numbers>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace belvaro::dsp {

void SplitComplex(int n, const double* src, double* re, double* im) {
  for (int k = 0; k < n; ++k) {
    re[k] = src[2 * k];
    im[k] = src[2 * k + 1];
  }
}

void SqrtValues(std::size_t n, double* a) {
  std::size_t i = 0;
#ifdef __SSE2__
  // Two doubles per SSE2 instruction; the scalar loop below handles an odd last element and builds
  // without SSE2.
  for (; i + 2 <= n; i += 2) _mm_storeu_pd(a + i, _mm_sqrt_pd(_mm_loadu_pd(a + i)));
#endif
  for (; i < n; ++i) a[i] = std::sqrt(a[i]);
}

void SquareValues(int n, double* a) {
  for (int i = 0; i < n; ++i) {
    const float f = static_cast<float>(a[i]);
    a[i] = static_cast<double>(f) * static_cast<double>(f);
  }
}

double BesselI0(double x) {
  double sum = 1, term = 1, k = 0;
  const double x2 = x * x;
  // Each step multiplies the term by (x/2)^2 / j^2, since k = 2j; the series stops once a term
  // falls below about 2e-16 of the sum.
  while (term - 2e-16 * sum > 0) {
    k += 2;
    term = term * x2 / (k * k);
    sum += term;
  }
  return sum;
}

bool ChebyshevWindow(int n, double& gain, double* w, double x) {
  if (n < 1) return false;
  const double b = 1 / std::cos(std::numbers::pi * x / 2);
  const double b2 = b * b, d = b2 - 1, h = b2 / 2;
  // Every window needs m - 1 recursion passes; n = 5 gives m = 2 and a single pass, while n < 5
  // gives none.
  const int m = (n - 1) / 2, bigM = m + 1;
  // Two extra slots let the recursion read c[i - 1] and c[i + 1] for every i in 1..n.
  const std::size_t size = static_cast<std::size_t>(n) + 2;
  std::vector<double> p(size), q(size), c(size);
  q[bigM] = 1;
  c[bigM - 1] = h;
  c[bigM + 1] = h;
  c[bigM] = d;
  for (int rep = 0; rep < m - 1; ++rep) {
    for (int i = 1; i <= n; ++i) p[i] = 2 * d * c[i] + b2 * (c[i - 1] + c[i + 1]) - q[i];
    q = c;
    c = p;
  }
  // With fewer than two passes p is still zero and the division has no value.
  if (!(p[bigM] != 0) || !std::isfinite(p[bigM])) return false;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    // Dividing by the middle value scales the window so that its centre is 1.
    w[i] = p[i + 1] / p[bigM];
    sum += w[i];
  }
  gain = n / sum;
  return std::isfinite(gain);
}

}  // namespace belvaro::dsp
