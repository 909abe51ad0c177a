#pragma once
// The signal-processing library the analysis components call: a small set of
// transforms, correlations and generators with the calling form the spectral
// components were written against (status kept per thread, text for a status,
// flags choosing direction and table preparation). Everything runs over the FFT
// layer of Fft.h, so every transform length has one cached plan.
//
// Conventions shared by all functions:
// - After every call nspGetErrStatus() tells how it ended: NSP_StsOk, or one of
//   the negative codes below; nspErrorStr() gives the text of a code. A failed
//   call leaves its output untouched.
// - Transform lengths are n = 2^order, order 0..30.
// - Forward transforms are unnormalised: X(k) = sum_j x(j) exp(-2 pi i j k / n).
//   Inverse transforms carry the 1/n: x(j) = (1/n) sum_k X(k) exp(+2 pi i j k / n).
#include <complex>
#include <random>

namespace platform {

// Status codes.
inline constexpr int NSP_StsOk = 0;
inline constexpr int NSP_StsBadArg = -5;
inline constexpr int NSP_StsNoMem = -4;
inline constexpr int NSP_StsNullPtr = -8;
inline constexpr int NSP_StsFftFailed = -9;

// Transform flags; they combine by addition (NSP_Forw + NSP_Init = 5).
inline constexpr int NSP_Forw = 1;  // forward transform
inline constexpr int NSP_Inv = 2;   // inverse transform
inline constexpr int NSP_Init = 4;  // prepare the tables (the plan) for this length first

int nspGetErrStatus();
// Zero-terminated text of a status code; unknown codes get a generic text.
const char* nspErrorStr(int status);

// Real FFT, not in place. Forward: src holds n real samples, dst receives the
// n/2 + 1 bins k = 0 .. n/2 as (real, imaginary) pairs, dst[2k], dst[2k + 1]
// (n + 2 Doubles). Inverse: src holds those n + 2 Doubles of a conjugate-
// symmetric spectrum, dst receives n real samples. NSP_Init alone only prepares
// the tables.
void nspdRealFftNip(const double* src, double* dst, int order, int flags);

// Complex FFT on split arrays (real parts, imaginary parts), not in place;
// src and dst may be the same arrays.
void nspzrFftNip(const double* srcRe, const double* srcIm, double* dstRe, double* dstIm, int order,
                 int flags);

// In-place real FFT on the packed conjugate-symmetric layout of nspdRealFftNip.
// NSP_Inv: samples holds n + 2 Doubles of spectrum and receives n real samples.
// NSP_Forw: samples holds n real samples and receives the n + 2 Doubles.
// The array must hold n + 2 Doubles either way.
void nspdCcsFft(double* samples, int order, int flags);

// Goertzel: the DFT value of one block at one frequency. RelFreq is the
// frequency as a fraction of the sampling rate: 0 .. 0.5 for real data,
// 0 .. 1 (excluded) for complex data. nspdbGoertz returns
// X = sum_j x(j) exp(-2 pi i RelFreq j), unnormalised like the FFT, so on a bin
// frequency it equals that FFT bin. Each block starts from a reset filter.
struct NSPDGoertzState {
  double relFreq = 0;
  double cosW = 1, sinW = 0;
  double s1 = 0, s2 = 0;  // filter delay line
};
struct NSPZGoertzState {
  double relFreq = 0;
  double cosW = 1, sinW = 0;
  std::complex<double> s1, s2;
};
int nspdGoertzReset(NSPDGoertzState* state);
int nspzGoertzReset(NSPZGoertzState* state);
void nspdGoertzInit(double relFreq, NSPDGoertzState* state);
void nspzGoertzInit(double relFreq, NSPZGoertzState* state);
// samples: count real samples.
std::complex<double> nspdbGoertz(NSPDGoertzState* state, const double* samples, int count);
// samples: count complex samples, interleaved (real, imaginary).
std::complex<double> nspzbGoertz(NSPZGoertzState* state, const double* samples, int count);

// Discrete cosine transform, orthonormal, any length n >= 1.
// NSP_Forw (DCT-II): y(k) = c(k) sum_j x(j) cos(pi (2j + 1) k / (2n)),
//   c(0) = sqrt(1/n), c(k) = sqrt(2/n);
// NSP_Inv (DCT-III) is its exact inverse. src and dst may be the same array.
void nspdDct(const double* src, double* dst, int n, int flags);

// Autocorrelation for lags k = 0 .. taps - 1 (lags at or past n give 0):
// real: r(k) = sum_{j=0}^{n-1-k} x(j) x(j + k); complex (interleaved pairs):
// r(k) = sum_j x(j + k) conj(x(j)). type 0: r as is (normal), 1: r / n
// (biased), 2: r / (n - k) (unbiased).
inline constexpr int NSP_Normal = 0;
inline constexpr int NSP_Biased = 1;
inline constexpr int NSP_UnBiased = 2;
void nspdAutoCorr(const double* src, int n, double* dst, int taps, int type);
void nspzAutoCorr(const double* src, int n, double* dst, int taps, int type);

// Cross-correlation for lags k = loLag .. hiLag into dst[k - loLag]:
// r(k) = sum_j a(j) b(j + k) over the j where both exist (negative lags allowed).
void nspdCrossCorr(const double* srcA, int nA, const double* srcB, int nB, double* dst, int loLag,
                   int hiLag);

// Random generators. The engine is the standard 32-bit Mersenne twister
// (std::mt19937) seeded with Seed, so a seed gives the same sequence on every
// platform. Uniform: low + (high - low) * u, u = engine() / 2^32 in [0, 1).
// Gaussian: mean + stdDev * z, z from the Box-Muller transform of two such u.
struct NSPDRandUniState {
  std::mt19937 engine;
  double low = 0, high = 1;
};
struct NSPDRandGausState {
  std::mt19937 engine;
  double mean = 0, stdDev = 1;
  bool hasSpare = false;
  double spare = 0;
};
void nspdRandUniInit(unsigned seed, double low, double high, NSPDRandUniState* state);
void nspdbRandUni(NSPDRandUniState* state, double* dst, int n);
void nspdRandGausInit(unsigned seed, double mean, double stdDev, NSPDRandGausState* state);
void nspdbRandGaus(NSPDRandGausState* state, double* dst, int n);

}  // namespace platform
