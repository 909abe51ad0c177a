/*
 * Checks the signal library against direct long-double sums: real, packed and split complex FFTs,
 * Goertzel filters, an orthonormal DCT, auto- and cross-correlation, and seeded random generators.
 * After each call the tests read the status with nspGetErrStatus, and they also check error
 * strings and how many FFT plans are kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "platform/Fft.h"
#include "platform/SignalLib.h"

using namespace platform;

namespace {

using cld = std::complex<long double>;
// Pi in long double keeps the reference sums more precise than the double results they judge.
const long double kPi = std::acos(-1.0L);

// Reference O(n²) transform, with sign -1 for forward. Reducing j*k modulo n first keeps each
// angle within one turn, so the phase does not lose precision at large products.
std::vector<cld> NaiveDft(const std::vector<cld>& x, int sign) {
  const std::size_t n = x.size();
  std::vector<cld> out(n);
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t j = 0; j < n; ++j)
      out[k] += x[j] * std::polar<long double>(1.0L, sign * 2 * kPi * (long double)(j * k % n) / n);
  return out;
}

// A fixed signal mixing a sine at frequency `seed`, a sawtooth of period 7 and an offset.
std::vector<double> TestSignal(std::size_t n, double seed = 0.37) {
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = std::sin(seed * i) + 0.1 * (i % 7) - 0.3;
  return x;
}

TEST(SignalLib, RealFftNipMatchesNaiveDftInInterleavedLayout) {
  // Orders 0 and 1 cover transforms of length 1 and 2.
  for (int order : {0, 1, 2, 3, 6, 10}) {
    const std::size_t n = std::size_t{1} << order;
    auto x = TestSignal(n);
    // Four extra slots prefilled with -99 catch any write past the n + 2 outputs.
    std::vector<double> dst(n + 4, -99.0);
    // Init and Forw combined build the tables and transform in one call.
    nspdRealFftNip(x.data(), dst.data(), order, NSP_Forw + NSP_Init);
    ASSERT_EQ(nspGetErrStatus(), NSP_StsOk);
    std::vector<cld> xc(x.begin(), x.end());
    auto ref = NaiveDft(xc, -1);
    // Bin k lands at dst[2k] (real) and dst[2k+1] (imaginary) for k up to n/2. The tolerance grows
    // with n because rounding grows with length.
    for (std::size_t k = 0; k <= n / 2; ++k) {
      EXPECT_NEAR(dst[2 * k], (double)ref[k].real(), 1e-11 * n) << order << " " << k;
      EXPECT_NEAR(dst[2 * k + 1], (double)ref[k].imag(), 1e-11 * n) << order << " " << k;
    }
    // Exactly n + 2 Doubles are written.
    EXPECT_EQ(dst[n + 2], -99.0);
    EXPECT_EQ(dst[n + 3], -99.0);
    // The second call (tables ready) gives the same numbers.
    std::vector<double> again(n + 4, -99.0);
    nspdRealFftNip(x.data(), again.data(), order, NSP_Forw);
    // Exact equality: the ready tables must give bit-identical results.
    for (std::size_t k = 0; k < n + 2; ++k) EXPECT_EQ(again[k], dst[k]);
  }
}

// For amplitude 3 on bin 10 of 512 samples, bin 10 (dst[20], dst[21]) has magnitude 3 * 512 / 2 =
// 768. Bin 11 is near zero because a whole number of cycles leaks nothing.
TEST(SignalLib, OnBinSineGivesHalfAmplitudeTimesLength) {
  const int order = 9;
  const std::size_t n = 512;
  std::vector<double> x(n), dst(n + 4);
  for (std::size_t j = 0; j < n; ++j) x[j] = 3.0 * std::sin(2 * std::numbers::pi * 10 * j / n);
  nspdRealFftNip(x.data(), dst.data(), order, NSP_Forw);
  EXPECT_NEAR(std::hypot(dst[20], dst[21]), 3.0 * n / 2, 1e-9);
  EXPECT_NEAR(std::hypot(dst[22], dst[23]), 0.0, 1e-9);
}

TEST(SignalLib, InitAloneOnlyPreparesAndBadArgumentsReportTheirStatus) {
  const std::size_t before = FftPlanCount();
  std::vector<double> dst(8, 5.0);
  // Init alone with null buffers only prepares tables, even for order 17. GE is used because a
  // plan for that order may already exist.
  nspdRealFftNip(nullptr, nullptr, 17, NSP_Init);
  EXPECT_EQ(nspGetErrStatus(), NSP_StsOk);
  EXPECT_GE(FftPlanCount(), before);

  // Orders -1 and 31 are rejected as bad arguments, and a null source gives NullPtr.
  nspdRealFftNip(dst.data(), dst.data(), -1, NSP_Forw);
  EXPECT_EQ(nspGetErrStatus(), NSP_StsBadArg);
  EXPECT_FALSE(std::string(nspErrorStr(nspGetErrStatus())).empty());
  nspdRealFftNip(dst.data(), dst.data(), 31, NSP_Forw);
  EXPECT_EQ(nspGetErrStatus(), NSP_StsBadArg);
  nspdRealFftNip(nullptr, dst.data(), 2, NSP_Forw);
  EXPECT_EQ(nspGetErrStatus(), NSP_StsNullPtr);
  for (double v : dst) EXPECT_EQ(v, 5.0);  // failed calls write nothing
  EXPECT_STRNE(nspErrorStr(NSP_StsOk), nspErrorStr(NSP_StsNoMem));
  EXPECT_STREQ(nspErrorStr(12345), "Unknown error");
}

// The inverse carries the 1/n scale, so forward then inverse returns the input.
TEST(SignalLib, InverseTransformsCarryOneOverN) {
  const int order = 6;
  const std::size_t n = 64;
  auto x = TestSignal(n);
  std::vector<double> spectrum(n + 2), back(n);
  nspdRealFftNip(x.data(), spectrum.data(), order, NSP_Forw);
  nspdRealFftNip(spectrum.data(), back.data(), order, NSP_Inv);
  ASSERT_EQ(nspGetErrStatus(), NSP_StsOk);
  for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(back[j], x[j], 1e-12);

  std::vector<double> packed(spectrum);
  // The in-place packed inverse reads the n + 2 spectrum values and leaves the signal in the first
  // n.
  nspdCcsFft(packed.data(), order, NSP_Inv);
  ASSERT_EQ(nspGetErrStatus(), NSP_StsOk);
  for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(packed[j], x[j], 1e-12);
  packed.assign(x.begin(), x.end());
  // The in-place forward writes n + 2 values, so the buffer is padded beyond the n samples.
  packed.resize(n + 2);
  nspdCcsFft(packed.data(), order, NSP_Forw);
  for (std::size_t k = 0; k < n + 2; ++k) EXPECT_NEAR(packed[k], spectrum[k], 1e-12);
}

TEST(SignalLib, ComplexSplitFftMatchesNaiveDftBothWays) {
  const int order = 5;
  const std::size_t n = 32;
  auto re = TestSignal(n, 0.21), im = TestSignal(n, 1.3);
  std::vector<double> outRe(n), outIm(n);
  nspzrFftNip(re.data(), im.data(), outRe.data(), outIm.data(), order, NSP_Forw);
  ASSERT_EQ(nspGetErrStatus(), NSP_StsOk);
  std::vector<cld> xc(n);
  for (std::size_t j = 0; j < n; ++j) xc[j] = cld(re[j], im[j]);
  auto ref = NaiveDft(xc, -1);
  for (std::size_t k = 0; k < n; ++k) {
    EXPECT_NEAR(outRe[k], (double)ref[k].real(), 1e-11);
    EXPECT_NEAR(outIm[k], (double)ref[k].imag(), 1e-11);
  }
  // The inverse runs with its input and output arrays aliased.
  nspzrFftNip(outRe.data(), outIm.data(), outRe.data(), outIm.data(), order, NSP_Inv);
  for (std::size_t j = 0; j < n; ++j) {
    EXPECT_NEAR(outRe[j], re[j], 1e-12);
    EXPECT_NEAR(outIm[j], im[j], 1e-12);
  }
}

// Goertzel equals the DFT sum at any relative frequency from 0 to 0.5 cycles per sample, not only
// on bins; 0.1234 of 100 samples is no bin.
TEST(SignalLib, GoertzelEqualsTheDftAtAnyFrequency) {
  const int n = 100;
  auto x = TestSignal(n);
  std::vector<double> interleaved(2 * n);
  auto y = TestSignal(n, 0.9);
  for (int j = 0; j < n; ++j) {
    interleaved[2 * j] = x[j];
    interleaved[2 * j + 1] = y[j];
  }
  for (double rel : {0.0, 0.05, 0.1234, 0.37, 0.5}) {
    cld ref, refComplex;
    for (int j = 0; j < n; ++j) {
      const cld e = std::polar<long double>(1.0L, -2 * kPi * rel * j);
      ref += (long double)x[j] * e;
      refComplex += cld(x[j], y[j]) * e;
    }
    NSPDGoertzState state;
    nspdGoertzReset(&state);
    nspdGoertzInit(rel, &state);
    auto got = nspdbGoertz(&state, x.data(), n);
    EXPECT_NEAR(got.real(), (double)ref.real(), 1e-10) << rel;
    EXPECT_NEAR(got.imag(), (double)ref.imag(), 1e-10) << rel;
    NSPZGoertzState zstate;
    nspzGoertzInit(rel, &zstate);
    // The complex filter reads interleaved real and imaginary pairs.
    auto gotz = nspzbGoertz(&zstate, interleaved.data(), n);
    EXPECT_NEAR(gotz.real(), (double)refComplex.real(), 1e-10) << rel;
    EXPECT_NEAR(gotz.imag(), (double)refComplex.imag(), 1e-10) << rel;
  }
  NSPDGoertzState state;
  nspdGoertzInit(0.6, &state);
  // A relative frequency above 0.5 is a bad argument.
  EXPECT_EQ(nspGetErrStatus(), NSP_StsBadArg);
}

// DCT-II scaled by sqrt(1/n) at k = 0 and sqrt(2/n) otherwise; for n = 16 that is 0.25 and about
// 0.354. The lengths include 1 and the non-power-of-two 7.
TEST(SignalLib, DctIsOrthonormalTypeTwoAndItsInverse) {
  for (int n : {1, 2, 7, 16}) {
    auto x = TestSignal(n);
    std::vector<double> y(n), back(n);
    nspdDct(x.data(), y.data(), n, NSP_Forw);
    ASSERT_EQ(nspGetErrStatus(), NSP_StsOk);
    for (int k = 0; k < n; ++k) {
      long double sum = 0;
      for (int j = 0; j < n; ++j) sum += x[j] * std::cos(kPi * (2 * j + 1) * k / (2.0L * n));
      const long double c = k == 0 ? std::sqrt(1.0L / n) : std::sqrt(2.0L / n);
      EXPECT_NEAR(y[k], (double)(c * sum), 1e-12) << n << " " << k;
    }
    nspdDct(y.data(), back.data(), n, NSP_Inv);
    for (int j = 0; j < n; ++j) EXPECT_NEAR(back[j], x[j], 1e-12);
  }
  std::vector<double> v(4);
  // Length 0 is a bad argument.
  nspdDct(v.data(), v.data(), 0, NSP_Forw);
  EXPECT_EQ(nspGetErrStatus(), NSP_StsBadArg);
}

TEST(SignalLib, CorrelationsMatchTheirSums) {
  const int n = 37;
  auto x = TestSignal(n);
  // With 40 taps on 37 samples, lags 37 to 39 have no terms.
  const int taps = 40;  // past n: those lags are 0
  std::vector<double> r(taps);
  for (int type : {NSP_Normal, NSP_Biased, NSP_UnBiased}) {
    nspdAutoCorr(x.data(), n, r.data(), taps, type);
    ASSERT_EQ(nspGetErrStatus(), NSP_StsOk);
    for (int k = 0; k < taps; ++k) {
      long double sum = 0;
      for (int j = 0; j + k < n; ++j) sum += (long double)x[j] * x[j + k];
      if (type == NSP_Biased) sum /= n;
      // Unbiased divides by n - k only for k < n, since at k = 37 that divisor would be zero.
      if (type == NSP_UnBiased && k < n) sum /= (n - k);
      EXPECT_NEAR(r[k], (double)sum, 1e-11) << type << " " << k;
    }
  }
  // Complex: r(k) = sum x(j + k) conj(x(j)).
  auto y = TestSignal(n, 1.1);
  // rz holds five complex lags interleaved.
  std::vector<double> inter(2 * n), rz(2 * 5);
  for (int j = 0; j < n; ++j) {
    inter[2 * j] = x[j];
    inter[2 * j + 1] = y[j];
  }
  nspzAutoCorr(inter.data(), n, rz.data(), 5, NSP_Normal);
  for (int k = 0; k < 5; ++k) {
    cld sum;
    for (int j = 0; j + k < n; ++j) sum += cld(x[j + k], y[j + k]) * std::conj(cld(x[j], y[j]));
    EXPECT_NEAR(rz[2 * k], (double)sum.real(), 1e-11);
    EXPECT_NEAR(rz[2 * k + 1], (double)sum.imag(), 1e-11);
  }
  // Cross: r(k) = sum a(j) b(j + k), negative lags included.
  auto b = TestSignal(20, 0.8);
  // 91 outputs for lags -45 to 45, with lag k at c[k + 45]. With 37 and 20 samples only lags -36
  // to 19 have terms.
  std::vector<double> c(2 * 45 + 1);
  nspdCrossCorr(x.data(), n, b.data(), 20, c.data(), -45, 45);
  ASSERT_EQ(nspGetErrStatus(), NSP_StsOk);
  for (int k = -45; k <= 45; ++k) {
    long double sum = 0;
    for (int j = 0; j < n; ++j)
      if (j + k >= 0 && j + k < 20) sum += (long double)x[j] * b[j + k];
    EXPECT_NEAR(c[k + 45], (double)sum, 1e-11) << k;
  }
}

TEST(SignalLib, RandomGeneratorsRepeatPerSeedAndKeepTheirLaws) {
  NSPDRandUniState a, b;
  nspdRandUniInit(17, -2, 3, &a);
  nspdRandUniInit(17, -2, 3, &b);
  std::vector<double> xa(20000), xb(20000);
  nspdbRandUni(&a, xa.data(), 20000);
  nspdbRandUni(&b, xb.data(), 20000);
  EXPECT_EQ(xa, xb);
  double mean = 0;
  for (double v : xa) {
    EXPECT_GE(v, -2);
    EXPECT_LT(v, 3);
    mean += v / xa.size();
  }
  // A uniform on [-2, 3) has mean 0.5. The mean of 20000 draws has a standard deviation near 0.01,
  // so 0.05 is about five of them.
  EXPECT_NEAR(mean, 0.5, 0.05);
  // The engine is the standard one: its first draw is fixed by the seed.
  std::mt19937 engine(17);
  // A draw is low + (high - low) * u, with u the 32-bit output over 2^32, in [0, 1), so 3 is never
  // reached.
  EXPECT_DOUBLE_EQ(xa[0], -2 + 5 * (engine() / 4294967296.0));

  NSPDRandGausState g;
  // Seed 5, mean 10, standard deviation 2, checked with the n - 1 sample variance.
  nspdRandGausInit(5, 10, 2, &g);
  std::vector<double> z(40000);
  nspdbRandGaus(&g, z.data(), 40000);
  double m = 0, s = 0;
  for (double v : z) m += v / z.size();
  for (double v : z) s += (v - m) * (v - m) / (z.size() - 1);
  EXPECT_NEAR(m, 10, 0.05);
  EXPECT_NEAR(std::sqrt(s), 2, 0.05);
}

TEST(SignalLib, DctLayerPlansOncePerLengthAndKind) {
  std::vector<double> x(24, 1.0), y(24);
  ASSERT_TRUE(RealDct(x.data(), y.data(), 24, false));
  const std::size_t plans = FftPlanCount();
  // The same length and kind again must reuse the plan.
  ASSERT_TRUE(RealDct(x.data(), y.data(), 24, false));
  EXPECT_EQ(FftPlanCount(), plans);
  // 24 ones give y[0] = 2 * 24 = 48.
  EXPECT_NEAR(y[0], 48.0, 1e-12);  // unnormalised: 2 * sum
}

}  // namespace
