#include "programs/lomb/GeneralFormat.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "shared/DigitPairs.h"

namespace lomb {

namespace {

constexpr int kMaxPow5 = 27;  // 5^27 < 2^63: a significand times it fits 116 bits

constexpr std::array<std::uint64_t, 19> kPow10 = [] {
  std::array<std::uint64_t, 19> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

constexpr std::array<std::uint64_t, kMaxPow5 + 1> kPow5 = [] {
  std::array<std::uint64_t, kMaxPow5 + 1> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();

// The `precision` leading decimal digits of x > 0, rounded half to even from
// the exact binary value as printf does, and the decimal exponent of the
// first. Exact integer arithmetic: x = m 2^q, x 10^k = m 5^k 2^(q+k). False
// where that does not fit 128 bits (the caller then takes the general route).
bool LeadingDigits(double x, int precision, std::uint64_t* digits, int* exponent) {
  using U128 = unsigned __int128;
  if (precision < 1 || precision > 17) return false;
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  if (biased == 0) return false;  // subnormal
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int q = biased - 1075;  // x = m 2^q
  // floor(log10 x), possibly one too low or high; corrected below.
  // 78913 / 2^18 is log10(2) to six digits.
  int e = ((q + 52) * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = precision - 1 - e;
    if (k < 0 || k > kMaxPow5) return false;
    const U128 p = static_cast<U128>(m) * kPow5[k];
    const int shift = -(q + k);
    U128 whole = 0, rest = 0, half = 0;
    if (shift <= 0) {
      if (shift < -10) return false;
      whole = p << -shift;
    } else {
      if (shift >= 127) return false;
      whole = p >> shift;
      rest = p & ((U128{1} << shift) - 1);
      half = U128{1} << (shift - 1);
    }
    if (whole < kPow10[precision - 1]) {
      --e;
      continue;
    }
    if (whole >= kPow10[precision]) {
      ++e;
      continue;
    }
    auto n = static_cast<std::uint64_t>(whole);
    if (rest > half || (rest == half && rest != 0 && (n & 1) != 0)) ++n;
    if (n == kPow10[precision]) {
      n /= 10;
      ++e;
    }
    *digits = n;
    *exponent = e;
    return true;
  }
  return false;
}

}  // namespace

namespace {

// The eight decimal digits of v < 10^8, leading zeros included. Four
// independent pairs, not a chain of divisions: most of the formatting time
// went to that chain.
void WriteEightDigits(char* out, std::uint32_t v) {
  const std::uint32_t high = v / 10000, low = v % 10000;
  std::memcpy(out, &kDigitPairs[2 * (high / 100)], 2);
  std::memcpy(out + 2, &kDigitPairs[2 * (high % 100)], 2);
  std::memcpy(out + 4, &kDigitPairs[2 * (low / 100)], 2);
  std::memcpy(out + 6, &kDigitPairs[2 * (low % 100)], 2);
}

}  // namespace

char* FormatGeneral(char* out, double x, int precision) {
  std::uint64_t n = 0;
  int e = 0;
  if (!(std::isfinite(x) && x > 0) || !LeadingDigits(x, precision, &n, &e))
    return std::to_chars(out, out + 32, x, std::chars_format::general, precision).ptr;
  // n < 10^17 as 24 digits; its `precision` digits are the last ones.
  char all[24];
  const std::uint64_t top = n / 100000000;
  WriteEightDigits(all, static_cast<std::uint32_t>(top / 100000000));
  WriteEightDigits(all + 8, static_cast<std::uint32_t>(top % 100000000));
  WriteEightDigits(all + 16, static_cast<std::uint32_t>(n % 100000000));
  const char* d = all + 24 - precision;
  int last = precision;  // trailing zeros are dropped, as %g does
  while (last > 1 && d[last - 1] == '0') --last;
  char* p = out;
  if (e >= -4 && e < precision) {  // fixed notation
    if (e < 0) {
      std::memcpy(p, "0.0000", static_cast<std::size_t>(1 - e));  // "0." and -e-1 zeros
      p += 1 - e;
      std::memcpy(p, d, static_cast<std::size_t>(last));
      return p + last;
    }
    std::memcpy(p, d, static_cast<std::size_t>(e + 1));
    p += e + 1;
    if (last > e + 1) {
      *p++ = '.';
      std::memcpy(p, d + e + 1, static_cast<std::size_t>(last - e - 1));
      p += last - e - 1;
    }
    return p;
  }
  *p++ = d[0];
  if (last > 1) {
    *p++ = '.';
    std::memcpy(p, d + 1, static_cast<std::size_t>(last - 1));
    p += last - 1;
  }
  *p++ = 'e';
  *p++ = e < 0 ? '-' : '+';
  const int a = e < 0 ? -e : e;
  if (a >= 100) *p++ = static_cast<char>('0' + a / 100);
  std::memcpy(p, &kDigitPairs[static_cast<std::size_t>(2 * (a % 100))], 2);
  return p + 2;
}

}  // namespace lomb
