#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "programs/lomb/GeneralFormat.h"
#include "shared/XorShift.h"

namespace {

// The fast number form gives exactly the text of the standard's general
// form: across magnitudes, at powers of ten, at halves and near them, and on
// the frequency grid.
TEST(LombOutput, NumbersMatchTheGeneralFormExactly) {
  std::vector<double> values = {1,
                                10,
                                0.1,
                                1e-5,
                                1e-4,
                                9.9999999995e-5,
                                0.5,
                                1.5e-7,
                                2.5,
                                0.125,
                                123456789012345.0,
                                1e15,
                                1e16,
                                1e-30,
                                5e-324,
                                1.7976931348623157e308,
                                0.0001,
                                99999.99999999999,
                                0.30000000000000004};
  belvaro::testing::XorShift64 random(88172645463325252ull);
  for (int i = 0; i < 200000; ++i) {
    const double mantissa = random.Unit();
    const int exponent = static_cast<int>(random.Next() % 61) - 30;
    values.push_back((1 + 9 * mantissa) * std::pow(10.0, exponent));
  }
  // Values with few digits sit exactly on or next to rounding halves.
  for (int i = 1; i < 20000; ++i) {
    const double v = i * 0.00005;
    values.push_back(v);
    values.push_back(std::nextafter(v, 0.0));
    values.push_back(std::nextafter(v, 1.0));
  }
  const double step = 1.0 / (4 * 86361.123);
  for (int k = 1; k <= 20000; ++k) values.push_back(k * step);
  char fast[32], standard[32];
  // Exact halves at low precisions: ties go to the even digit.
  for (double v : {0.125, 0.375, 2.5, 3.5, 1.5e-7, 0.5, 1.25, 1.75, 1e21, 9.5, 0.95, 1e-7})
    values.push_back(v);
  // Any bit pattern of a positive finite double: every exponent the digits
  // are formed for, and the subnormals and extremes left to the general route.
  for (int i = 0; i < 200000; ++i) {
    const double v = std::bit_cast<double>(random.Next() & 0x7FFFFFFFFFFFFFFFull);
    if (std::isfinite(v)) values.push_back(v);
  }
  for (double v : values) {
    for (int precision : {1, 2, 3, 10, 15, 17}) {
      const std::string_view a(fast, lomb::FormatGeneral(fast, v, precision) - fast);
      const auto r =
          std::to_chars(standard, standard + 32, v, std::chars_format::general, precision);
      ASSERT_EQ(a, std::string_view(standard, r.ptr - standard)) << precision;
    }
  }
  // The printf the output once went through, for the precisions written.
  char printed[64];
  for (double v : values) {
    for (int precision : {10, 15}) {
      const std::string_view a(fast, lomb::FormatGeneral(fast, v, precision) - fast);
      const int length = std::snprintf(printed, sizeof printed, "%.*g", precision, v);
      ASSERT_EQ(a, std::string_view(printed, static_cast<std::size_t>(length))) << v;
    }
  }
}

}  // namespace
