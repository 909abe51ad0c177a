/*
 * Implements signal-processing entry points over the transforms of platform/Fft.h: real,
 * split-complex and in-place packed FFTs, an orthonormal DCT, Goertzel single-bin transforms,
 * FFT-based auto- and cross-correlation, and seeded uniform and Gaussian generators. Only the two
 * Goertzel resets return a status code. Every entry point records its outcome in a per-thread
 * status, which nspGetErrStatus reads back and nspErrorStr turns into text. The entry points that
 * allocate catch std::bad_alloc and report it as NSP_StsNoMem.
 */
#include "platform/SignalLib.h"

#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "platform/Fft.h"

namespace platform {
namespace {

// Per thread, so calls on different threads never overwrite each other's outcome; it starts as
// NSP_StsOk.
thread_local int status = NSP_StsOk;

// Every entry point ends through one of these, so the status always describes
// the last call.
void Ok() { status = NSP_StsOk; }
void Fail(int code) { status = code; }

// Accepts orders 0..30 only. Order 10 gives 1024. Order -1 or 31 sets NSP_StsBadArg and returns
// false without touching *n.
bool OrderToLength(int order, std::size_t* n) {
  if (order < 0 || order > 30) {
    Fail(NSP_StsBadArg);
    return false;
  }
  *n = std::size_t{1} << order;
  return true;
}

// Smallest power of two not below n.
std::size_t PaddedLength(std::size_t n) {
  // Starting from 1 means 0 and 1 both give 1, 5 gives 8, and 8 stays 8.
  std::size_t m = 1;
  while (m < n) m <<= 1;
  return m;
}

// Linear correlation c(k) = sum_j conj(a(j)) b(j + k) of two complex
// sequences for every lag k in -(na - 1) .. nb - 1, through one padded FFT
// each; c(k) lands at index k modulo the padded length.
bool CorrelateComplex(const std::vector<std::complex<double>>& a,
                      const std::vector<std::complex<double>>& b, std::size_t padded,
                      std::vector<std::complex<double>>* out) {
  // Both inputs are zero-filled up to padded. padded must be at least each input's size for these
  // copies, and at least na + nb - 1, so that the circular result does not fold two lags onto one
  // index.
  std::vector<std::complex<double>> fa(padded), fb(padded);
  std::copy(a.begin(), a.end(), fa.begin());
  std::copy(b.begin(), b.end(), fb.begin());
  if (!ComplexFft(fa.data(), padded, -1) || !ComplexFft(fb.data(), padded, -1)) return false;
  // Multiplying b's spectrum by the conjugate of a's gives correlation rather than convolution.
  for (std::size_t k = 0; k < padded; ++k) fb[k] *= std::conj(fa[k]);
  if (!ComplexFft(fb.data(), padded, +1)) return false;
  for (auto& v : fb) v /= static_cast<double>(padded);
  *out = std::move(fb);
  return true;
}

// std::mt19937 yields 32-bit values, so dividing by 2^32 maps them into [0, 1): 0 gives 0, and the
// largest value stays just below 1.
double Uniform01(std::mt19937& engine) { return engine() / 4294967296.0; }

}  // namespace

// Reports the outcome of this thread's last entry-point call.
int nspGetErrStatus() { return status; }

const char* nspErrorStr(int code) {
  switch (code) {
    case NSP_StsOk:
      return "No error";
    case NSP_StsBadArg:
      return "Bad argument (length, order, flags or parameter out of range)";
    case NSP_StsNoMem:
      return "Insufficient memory";
    case NSP_StsNullPtr:
      return "Null pointer";
    case NSP_StsFftFailed:
      return "The transform could not be planned";
    default:
      return "Unknown error";
  }
}

// With NSP_Init, the real plan for length n is prepared first. If no direction is set, the call
// then reports Ok before the null checks, so src and dst may be null in that case.
void nspdRealFftNip(const double* src, double* dst, int order, int flags) {
  std::size_t n = 0;
  if (!OrderToLength(order, &n)) return;
  try {
    if (flags & NSP_Init) {
      if (!PrepareRealForwardFft(n)) return Fail(NSP_StsFftFailed);
      if (!(flags & (NSP_Forw | NSP_Inv))) return Ok();
    }
    if (!src || !dst) return Fail(NSP_StsNullPtr);
    // When both directions are set, the forward transform is done.
    if (flags & NSP_Forw) {
      // std::complex<double> is layout-compatible with a (real, imaginary) pair.
      if (!RealForwardFft(src, reinterpret_cast<std::complex<double>*>(dst), n))
        return Fail(NSP_StsFftFailed);
    } else if (flags & NSP_Inv) {
      // The backward result goes through a buffer before the 1/n scaling, so dst is written only
      // after src has been read.
      std::vector<double> out(n);
      if (!RealBackwardFft(reinterpret_cast<const std::complex<double>*>(src), out.data(), n))
        return Fail(NSP_StsFftFailed);
      for (std::size_t j = 0; j < n; ++j) dst[j] = out[j] / static_cast<double>(n);
    } else {
      return Fail(NSP_StsBadArg);
    }
    Ok();
  } catch (const std::bad_alloc&) {
    Fail(NSP_StsNoMem);
  }
}

// Takes split real and imaginary arrays of n = 2^order values each. The input is copied into one
// complex buffer first, so the destination arrays may be the source arrays.
void nspzrFftNip(const double* srcRe, const double* srcIm, double* dstRe, double* dstIm, int order,
                 int flags) {
  std::size_t n = 0;
  if (!OrderToLength(order, &n)) return;
  // NSP_Init alone is accepted and does nothing; any transform needs a direction.
  if (!(flags & (NSP_Forw | NSP_Inv))) {
    if (flags & NSP_Init) return Ok();  // plans are made on first use
    return Fail(NSP_StsBadArg);
  }
  if (!srcRe || !srcIm || !dstRe || !dstIm) return Fail(NSP_StsNullPtr);
  try {
    std::vector<std::complex<double>> data(n);
    for (std::size_t j = 0; j < n; ++j) data[j] = {srcRe[j], srcIm[j]};
    const bool forward = flags & NSP_Forw;
    if (!ComplexFft(data.data(), n, forward ? -1 : +1)) return Fail(NSP_StsFftFailed);
    const double scale = forward ? 1.0 : 1.0 / static_cast<double>(n);
    for (std::size_t j = 0; j < n; ++j) {
      dstRe[j] = data[j].real() * scale;
      dstIm[j] = data[j].imag() * scale;
    }
    Ok();
  } catch (const std::bad_alloc&) {
    Fail(NSP_StsNoMem);
  }
}

// Works in place on one array. A forward transform copies back n/2 + 1 complex values as (re, im)
// pairs, so samples must hold n + 2 doubles: order 3 gives n = 8 and writes 10 doubles.
void nspdCcsFft(double* samples, int order, int flags) {
  std::size_t n = 0;
  if (!OrderToLength(order, &n)) return;
  if (!samples) return Fail(NSP_StsNullPtr);
  try {
    // NSP_Inv is tested first, so it wins when both directions are set; NSP_Init alone reports Ok
    // and does nothing.
    if (flags & NSP_Inv) {
      std::vector<double> out(n);
      if (!RealBackwardFft(reinterpret_cast<const std::complex<double>*>(samples), out.data(), n))
        return Fail(NSP_StsFftFailed);
      for (std::size_t j = 0; j < n; ++j) samples[j] = out[j] / static_cast<double>(n);
    } else if (flags & NSP_Forw) {
      std::vector<std::complex<double>> out(n / 2 + 1);
      if (!RealForwardFft(samples, out.data(), n)) return Fail(NSP_StsFftFailed);
      std::memcpy(samples, static_cast<const void*>(out.data()), sizeof(double) * 2 * out.size());
    } else if (!(flags & NSP_Init)) {
      return Fail(NSP_StsBadArg);
    }
    Ok();
  } catch (const std::bad_alloc&) {
    Fail(NSP_StsNoMem);
  }
}

// Zeroes the running pair but keeps the frequency and its cosine and sine; returns the status just
// set.
int nspdGoertzReset(NSPDGoertzState* state) {
  if (!state) {
    Fail(NSP_StsNullPtr);
    return status;
  }
  state->s1 = state->s2 = 0;
  Ok();
  return status;
}

int nspzGoertzReset(NSPZGoertzState* state) {
  if (!state) {
    Fail(NSP_StsNullPtr);
    return status;
  }
  state->s1 = state->s2 = 0;
  Ok();
  return status;
}

namespace {
template <typename State>
void GoertzInit(double relFreq, double upper, State* state) {
  if (!state) return Fail(NSP_StsNullPtr);
  // upper is 0.5 for real input and 1.0 for complex input. The negated test also rejects NaN.
  if (!(relFreq >= 0 && relFreq <= upper)) return Fail(NSP_StsBadArg);
  const double w = 2 * std::numbers::pi * relFreq;
  state->relFreq = relFreq;
  state->cosW = std::cos(w);
  state->sinW = std::sin(w);
  state->s1 = state->s2 = 0;
  Ok();
}

// The second-order Goertzel recursion s(j) = x(j) + 2 cos(w) s(j-1) - s(j-2);
// s(N-1) - exp(-iw) s(N-2) = sum_j x(j) exp(iw(N-1-j)), so one rotation by
// exp(-iw(N-1)) turns it into the DFT value.
template <typename State, typename Sample, typename Read>
std::complex<double> Goertz(State* state, int count, Read read) {
  // Each call starts the recursion from zero. The state's s1 and s2 only receive the final pair
  // and are not read back. Example: count 1 gives s1 = x(0), s2 = 0 and a rotation of 1, so the
  // result is x(0).
  if (!state) {
    Fail(NSP_StsNullPtr);
    return {};
  }
  if (count < 0) {
    Fail(NSP_StsBadArg);
    return {};
  }
  const double coeff = 2 * state->cosW;
  Sample s1{}, s2{};
  for (int j = 0; j < count; ++j) {
    const Sample s = read(j) + coeff * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  state->s1 = s1;
  state->s2 = s2;
  const std::complex<double> e(state->cosW, -state->sinW);
  const std::complex<double> y = std::complex<double>(s1) - e * std::complex<double>(s2);
  const double w = 2 * std::numbers::pi * state->relFreq;
  Ok();
  // count 0 gives zero instead of a rotation by exp(iw).
  return count > 0 ? y * std::polar(1.0, -w * (count - 1)) : std::complex<double>{};
}
}  // namespace

// Real input takes relFreq from 0 to 0.5 inclusive.
void nspdGoertzInit(double relFreq, NSPDGoertzState* state) { GoertzInit(relFreq, 0.5, state); }

void nspzGoertzInit(double relFreq, NSPZGoertzState* state) {
  // Complex input takes relFreq from 0 up to, but not including, 1. GoertzInit's inclusive bound
  // of 1.0 would let 1 through.
  if (relFreq >= 1) return Fail(NSP_StsBadArg);
  GoertzInit(relFreq, 1.0, state);
}

// A null samples pointer is accepted only when count is 0 or less; Goertz still checks the state.
std::complex<double> nspdbGoertz(NSPDGoertzState* state, const double* samples, int count) {
  if (!samples && count > 0) {
    Fail(NSP_StsNullPtr);
    return {};
  }
  return Goertz<NSPDGoertzState, double>(state, count, [&](int j) { return samples[j]; });
}

// samples holds count interleaved (re, im) pairs, that is 2 * count doubles.
std::complex<double> nspzbGoertz(NSPZGoertzState* state, const double* samples, int count) {
  if (!samples && count > 0) {
    Fail(NSP_StsNullPtr);
    return {};
  }
  return Goertz<NSPZGoertzState, std::complex<double>>(state, count, [&](int j) {
    return std::complex<double>(samples[2 * j], samples[2 * j + 1]);
  });
}

// Works for any n of at least 1, not only powers of two.
void nspdDct(const double* src, double* dst, int n, int flags) {
  if (n < 1) return Fail(NSP_StsBadArg);
  if (!src || !dst) return Fail(NSP_StsNullPtr);
  const bool inverse = flags & NSP_Inv;
  if (!inverse && !(flags & NSP_Forw)) return Fail(NSP_StsBadArg);
  try {
    const std::size_t len = static_cast<std::size_t>(n);
    std::vector<double> in(src, src + len), out(len);
    // Example: for n = 2, first = sqrt(1/2) and rest = 1/2.
    const double first = std::sqrt(1.0 / n), rest = std::sqrt(1.0 / (2.0 * n));
    if (inverse) {
      // REDFT01 weighs the first term once and the others twice.
      in[0] *= first;
      for (std::size_t k = 1; k < len; ++k) in[k] *= rest;
    }
    if (!RealDct(in.data(), out.data(), len, inverse)) return Fail(NSP_StsFftFailed);
    // The forward REDFT10 sums carry a factor 2. Multiplying them by rest gives sqrt(2/n) times
    // the cosine sum, and first/2 gives sqrt(1/n) times the plain sum. These are the orthonormal
    // weights, which the inverse branch mirrors before REDFT01.
    if (!inverse) {
      // REDFT10 carries a factor 2.
      out[0] *= first / 2;
      for (std::size_t k = 1; k < len; ++k) out[k] *= rest;
    }
    std::copy(out.begin(), out.end(), dst);
    Ok();
  } catch (const std::bad_alloc&) {
    Fail(NSP_StsNoMem);
  }
}

namespace {
// Computes lags 0..taps-1 from one correlation padded to at least 2n, so no lag wraps. Lags at or
// beyond n have no overlap and give 0. NSP_Biased divides by n, and NSP_UnBiased divides by the n
// - k overlapping products: n = 4, lag 1 divides by 3.
void AutoCorr(const std::vector<std::complex<double>>& x, double* dst, int taps, int type,
              bool complexOut) {
  const std::size_t n = x.size();
  std::vector<std::complex<double>> c;
  if (!CorrelateComplex(x, x, PaddedLength(2 * n), &c)) return Fail(NSP_StsFftFailed);
  for (int k = 0; k < taps; ++k) {
    std::complex<double> r;
    if (static_cast<std::size_t>(k) < n) {
      r = c[static_cast<std::size_t>(k)];
      if (type == NSP_Biased) r /= static_cast<double>(n);
      if (type == NSP_UnBiased) r /= static_cast<double>(n - k);
    }
    // Complex output takes two doubles per lag, so dst holds 2 * taps doubles; real output keeps
    // only the real part.
    if (complexOut) {
      dst[2 * k] = r.real();
      dst[2 * k + 1] = r.imag();
    } else {
      dst[k] = r.real();
    }
  }
  Ok();
}
}  // namespace

void nspdAutoCorr(const double* src, int n, double* dst, int taps, int type) {
  if (n < 1 || taps < 0 || type < NSP_Normal || type > NSP_UnBiased) return Fail(NSP_StsBadArg);
  if (!src || !dst) return Fail(NSP_StsNullPtr);
  try {
    // Real samples are widened to complex, so one correlation routine serves both kinds of input.
    std::vector<std::complex<double>> x(src, src + n);
    AutoCorr(x, dst, taps, type, false);
  } catch (const std::bad_alloc&) {
    Fail(NSP_StsNoMem);
  }
}

void nspzAutoCorr(const double* src, int n, double* dst, int taps, int type) {
  if (n < 1 || taps < 0 || type < NSP_Normal || type > NSP_UnBiased) return Fail(NSP_StsBadArg);
  if (!src || !dst) return Fail(NSP_StsNullPtr);
  try {
    std::vector<std::complex<double>> x(static_cast<std::size_t>(n));
    // src holds n interleaved pairs, that is 2n doubles.
    for (int j = 0; j < n; ++j) x[j] = {src[2 * j], src[2 * j + 1]};
    AutoCorr(x, dst, taps, type, true);
  } catch (const std::bad_alloc&) {
    Fail(NSP_StsNoMem);
  }
}

void nspdCrossCorr(const double* srcA, int nA, const double* srcB, int nB, double* dst, int loLag,
                   int hiLag) {
  if (nA < 1 || nB < 1 || hiLag < loLag) return Fail(NSP_StsBadArg);
  if (!srcA || !srcB || !dst) return Fail(NSP_StsNullPtr);
  try {
    std::vector<std::complex<double>> a(srcA, srcA + nA), b(srcB, srcB + nB), c;
    // The sum is formed in size_t, so large nA + nB cannot overflow int.
    const std::size_t padded = PaddedLength(static_cast<std::size_t>(nA) + nB);
    if (!CorrelateComplex(a, b, padded, &c)) return Fail(NSP_StsFftFailed);
    // k is long long, so the loop ends even when hiLag is the largest int.
    for (long long k = loLag; k <= hiLag; ++k) {
      double r = 0;
      if (k > -nA && k < nB) {
        // Negative lags sit at the top of the circular result: nA = 3 and nB = 4 give padded 8,
        // and lag -2 reads c[6].
        const long long index = k >= 0 ? k : static_cast<long long>(padded) + k;
        r = c[static_cast<std::size_t>(index)].real();
      }
      dst[k - loLag] = r;
    }
    Ok();
  } catch (const std::bad_alloc&) {
    Fail(NSP_StsNoMem);
  }
}

void nspdRandUniInit(unsigned seed, double low, double high, NSPDRandUniState* state) {
  if (!state) return Fail(NSP_StsNullPtr);
  state->engine.seed(seed);
  state->low = low;
  state->high = high;
  Ok();
}

void nspdbRandUni(NSPDRandUniState* state, double* dst, int n) {
  if (n < 0) return Fail(NSP_StsBadArg);
  if (!state || (!dst && n > 0)) return Fail(NSP_StsNullPtr);
  for (int j = 0; j < n; ++j)
    dst[j] = state->low + (state->high - state->low) * Uniform01(state->engine);
  Ok();
}

void nspdRandGausInit(unsigned seed, double mean, double stdDev, NSPDRandGausState* state) {
  if (!state) return Fail(NSP_StsNullPtr);
  state->engine.seed(seed);
  state->mean = mean;
  state->stdDev = stdDev;
  // Dropping any kept spare value means that reseeding restarts exactly the same sequence.
  state->hasSpare = false;
  Ok();
}

void nspdbRandGaus(NSPDRandGausState* state, double* dst, int n) {
  if (n < 0) return Fail(NSP_StsBadArg);
  if (!state || (!dst && n > 0)) return Fail(NSP_StsNullPtr);
  for (int j = 0; j < n; ++j) {
    double z;
    // Box–Muller turns each pair of uniforms into two normals. The cosine one is used now, and the
    // sine one stays in the state for the next value, even across calls.
    if (state->hasSpare) {
      z = state->spare;
      state->hasSpare = false;
    } else {
      // 1 - u lies in (0, 1], so the logarithm is finite.
      const double u1 = 1.0 - Uniform01(state->engine), u2 = Uniform01(state->engine);
      const double r = std::sqrt(-2.0 * std::log(u1));
      z = r * std::cos(2 * std::numbers::pi * u2);
      state->spare = r * std::sin(2 * std::numbers::pi * u2);
      state->hasSpare = true;
    }
    // Moves the standard normal z to the requested mean and scales it by stdDev.
    dst[j] = state->mean + state->stdDev * z;
  }
  Ok();
}

}  // namespace platform
