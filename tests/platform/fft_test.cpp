#include "platform/Fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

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
    std::vector<std::complex<double>> out(n / 2 + 1);
    ASSERT_TRUE(platform::RealForwardFft(x.data(), out.data(), n));
    auto ref = NaiveDft(x);
    for (std::size_t k = 0; k <= n / 2; ++k) {
      EXPECT_NEAR(out[k].real(), (double)ref[k].real(), 1e-9 * n) << n << " " << k;
      EXPECT_NEAR(out[k].imag(), (double)ref[k].imag(), 1e-9 * n) << n << " " << k;
    }
  }
}

// The transform on the layer's own buffers gives the copying form's bins to
// the last bit.
TEST(Fft, TransformOnTheLayersBuffersEqualsTheCopyingForm) {
  for (std::size_t n : {7u, 64u, 1000u}) {
    std::vector<double> x(n);
    for (std::size_t j = 0; j < n; ++j) x[j] = std::sin(0.37 * j) + 0.01 * j;
    std::vector<std::complex<double>> copied(n / 2 + 1), direct;
    ASSERT_TRUE(platform::RealForwardFft(x.data(), copied.data(), n));
    ASSERT_TRUE(platform::RealForwardFftWith(
        n, [&](double* in) { std::copy(x.begin(), x.end(), in); },
        [&](const std::complex<double>* out) { direct.assign(out, out + n / 2 + 1); }));
    EXPECT_EQ(direct, copied) << n;
  }
  std::string error;
  EXPECT_FALSE(platform::RealForwardFftWith(
      0, [](double*) {}, [](const std::complex<double>*) {}, &error));
  EXPECT_FALSE(error.empty());
}

// A length never seen before is planned while its input is written; the bins
// are those of the copying form, and an input writer that throws leaves the
// layer working.
TEST(Fft, NewLengthPlannedWhileTheInputIsWritten) {
  for (std::size_t n : {4860u, 6250u}) {
    std::vector<double> x(n);
    for (std::size_t j = 0; j < n; ++j) x[j] = std::cos(0.11 * j) - 0.003 * j;
    const std::size_t plans = platform::FftPlanCount();
    std::vector<std::complex<double>> direct, copied(n / 2 + 1);
    ASSERT_TRUE(platform::RealForwardFftWith(
        n, [&](double* in) { std::copy(x.begin(), x.end(), in); },
        [&](const std::complex<double>* out) { direct.assign(out, out + n / 2 + 1); }));
    EXPECT_EQ(platform::FftPlanCount(), plans + 1) << n;
    ASSERT_TRUE(platform::RealForwardFft(x.data(), copied.data(), n));
    EXPECT_EQ(direct, copied) << n;
  }
  const std::size_t n = 3888;
  EXPECT_THROW(platform::RealForwardFftWith(
                   n, [](double*) { throw std::runtime_error("no input"); },
                   [](const std::complex<double>*) {}),
               std::runtime_error);
  std::vector<double> ones(n, 1.0);
  std::vector<std::complex<double>> out(n / 2 + 1);
  ASSERT_TRUE(platform::RealForwardFft(ones.data(), out.data(), n));
  EXPECT_EQ(out[0], std::complex<double>(static_cast<double>(n), 0));
}

// The input is handed over as zeros every time, also when the buffer held the
// last input of that length: a fill may add into it.
TEST(Fft, TheInputIsZerosEveryTime) {
  for (std::size_t n : {100u, 1u << 20}) {  // the layer's own buffers and mapped ones
    const auto addSpike = [n](double* in) {
      in[3] += 1.0;
      in[n - 1] += 2.0;
    };
    for (int run = 0; run < 2; ++run) {
      std::complex<double> bin1{};
      ASSERT_TRUE(platform::RealForwardFftWith(n, addSpike, [&](const std::complex<double>* out) {
        EXPECT_EQ(out[0], std::complex<double>(3, 0));
        bin1 = out[1];
      }));
      const double w = -2 * std::acos(-1.0) / static_cast<double>(n);
      EXPECT_NEAR(bin1.real(), std::cos(3 * w) + 2 * std::cos((n - 1.0) * w), 1e-12) << n;
      EXPECT_NEAR(bin1.imag(), std::sin(3 * w) + 2 * std::sin((n - 1.0) * w), 1e-12) << n;
    }
  }
}

// A plan begun ahead serves the transform of its length; one begun for a
// length that is then not used is given up, not kept.
TEST(Fft, PlanBegunAheadServesItsLengthOrIsGivenUp) {
  const auto transform = [](std::size_t n) {
    std::vector<double> x(n);
    for (std::size_t j = 0; j < n; ++j) x[j] = std::sin(0.21 * j) + 0.002 * j;
    std::vector<std::complex<double>> direct, copied(n / 2 + 1);
    EXPECT_TRUE(platform::RealForwardFftWith(
        n, [&](double* in) { std::copy(x.begin(), x.end(), in); },
        [&](const std::complex<double>* out) { direct.assign(out, out + n / 2 + 1); }));
    EXPECT_TRUE(platform::RealForwardFft(x.data(), copied.data(), n));
    EXPECT_EQ(direct, copied) << n;
  };
  std::size_t plans = platform::FftPlanCount();
  platform::PlanRealForwardFftAhead(5400);
  transform(5400);
  EXPECT_EQ(platform::FftPlanCount(), plans + 1);
  platform::PlanRealForwardFftAhead(5400);  // made already: nothing begins
  EXPECT_EQ(platform::FftPlanCount(), plans + 1);

  plans = platform::FftPlanCount();
  platform::PlanRealForwardFftAhead(7290);
  transform(7200);
  EXPECT_EQ(platform::FftPlanCount(), plans + 1);  // 7200 only
  platform::PlanRealForwardFftAhead(9720);
  platform::PlanRealForwardFftAhead(9000);  // the guess changes before any use
  transform(9000);
  EXPECT_EQ(platform::FftPlanCount(), plans + 2);
  // A plan begun ahead and then needed by another kind of call is kept.
  platform::PlanRealForwardFftAhead(6000);
  std::vector<double> x(6000, 1.0), y(6000);
  ASSERT_TRUE(platform::RealDct(x.data(), y.data(), 6000, false));
  EXPECT_EQ(platform::FftPlanCount(), plans + 4);  // the DCT and the forward plan of 6000
}

TEST(Fft, RoundTripsAndRefusesZeroLength) {
  const std::size_t n = 64;
  std::vector<double> x(n), back(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = double(i * i % 13);
  std::vector<std::complex<double>> spectrum(n / 2 + 1);
  ASSERT_TRUE(platform::RealForwardFft(x.data(), spectrum.data(), n));
  ASSERT_TRUE(platform::RealBackwardFft(spectrum.data(), back.data(), n));
  for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(back[i] / n, x[i], 1e-12);

  std::string error;
  EXPECT_FALSE(platform::RealForwardFft(x.data(), spectrum.data(), 0, &error));
  EXPECT_FALSE(error.empty());
}

// Once the layer's memory is handed back no plan is left, and the transforms
// that follow are planned again and give the same bins to the last bit.
TEST(Fft, TransformsAfterTheMemoryIsHandedBackAreTheSame) {
  const std::size_t n = 1u << 20;  // mapped buffers
  std::vector<double> x(n);
  for (std::size_t j = 0; j < n; ++j) x[j] = std::sin(0.013 * j) + 1e-6 * j;
  const auto transform = [&] {
    std::vector<std::complex<double>> bins;
    EXPECT_TRUE(platform::RealForwardFftWith(
        n, [&](double* in) { std::copy(x.begin(), x.end(), in); },
        [&](const std::complex<double>* out) { bins.assign(out, out + n / 2 + 1); }));
    return bins;
  };
  const auto before = transform();
  platform::PlanRealForwardFftAhead(n + 2);  // pending: given up as well
  platform::ReleaseFftMemory();
  EXPECT_EQ(platform::FftPlanCount(), 0u);
  platform::ReleaseFftMemory();  // nothing held: nothing to do
  EXPECT_TRUE(transform() == before);
  EXPECT_EQ(platform::FftPlanCount(), 1u);
}

}  // namespace
