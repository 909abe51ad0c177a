/*
 * Tests the real-to-complex FFT against a direct DFT in long double for lengths 1, 2, 3, 8, 257
 * and 1000. It also checks that a forward then backward pass returns the input scaled by n, and
 * that a zero length is refused with a message.
 */
#include "platform/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace {

// The j*k product is reduced modulo n before scaling, which keeps each angle within one turn and
// the long-double rounding small even at n = 1000.
std::vector<std::complex<long double>> NaiveDft(const std::vector<double>& x) {
  const std::size_t n = x.size();
  std::vector<std::complex<long double>> out(n);
  const long double pi = std::acos(-1.0L);
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t j = 0; j < n; ++j)
      out[k] +=
          (long double)x[j] * std::polar<long double>(1.0L, -2 * pi * (long double)(j * k % n) / n);
  return out;
}

TEST(Fft, RealForwardMatchesNaiveDftForOddEvenAndPrimeLengths) {
  for (std::size_t n : {1u, 2u, 3u, 8u, 257u, 1000u}) {
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = std::sin(0.37 * i) + 0.1 * (i % 7);
    // A real input has a conjugate-symmetric spectrum, so only bins 0..n/2 are produced: n = 8
    // gives 5 bins and n = 257 gives 129.
    std::vector<std::complex<double>> out(n / 2 + 1);
    ASSERT_TRUE(platform::RealForwardFft(x.data(), out.data(), n));
    auto ref = NaiveDft(x);
    for (std::size_t k = 0; k <= n / 2; ++k) {
      // The tolerance grows with n because rounding error accumulates over the n terms of each
      // bin.
      EXPECT_NEAR(out[k].real(), (double)ref[k].real(), 1e-9 * n) << n << " " << k;
      EXPECT_NEAR(out[k].imag(), (double)ref[k].imag(), 1e-9 * n) << n << " " << k;
    }
  }
}

TEST(Fft, RoundTripsAndRefusesZeroLength) {
  const std::size_t n = 64;
  std::vector<double> x(n), back(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = double(i * i % 13);
  std::vector<std::complex<double>> spectrum(n / 2 + 1);
  ASSERT_TRUE(platform::RealForwardFft(x.data(), spectrum.data(), n));
  ASSERT_TRUE(platform::RealBackwardFft(spectrum.data(), back.data(), n));
  // The backward pass does not normalize, so each output is n times its input and is divided by 64
  // here.
  for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(back[i] / n, x[i], 1e-12);

  std::string error;
  EXPECT_FALSE(platform::RealForwardFft(x.data(), spectrum.data(), 0, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
