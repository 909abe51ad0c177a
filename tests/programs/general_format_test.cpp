#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

#include "programs/lomb/GeneralFormat.h"
#include "shared/XorShift.h"

namespace {

// The forms the output file is written in (15 digits for frequencies, 10 for
// values) and the edges of the "%g" form, each against the C library's
// printf: the text it gives here, and the library itself at run time.
TEST(GeneralFormat, TableAgainstPrintf) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    int precision;
    const char* printed;
  };
  const Case cases[] = {
      // zeros and negatives
      {0.0, 10, "0"},
      {-0.0, 15, "-0"},
      {1.0, 15, "1"},
      {-1.5, 10, "-1.5"},
      {-0.000125, 15, "-0.000125"},
      // rounding that carries into a new leading digit, and that does not
      {9.9999996, 7, "10"},
      {-9.9999996, 7, "-10"},
      {9.9999995, 7, "9.999999"},
      {9.9999995, 8, "9.9999995"},
      {99.99999999996, 10, "100"},
      {0.99999999995, 10, "0.9999999999"},
      {9.9999999995e-5, 10, "0.0001"},
      {0.00099999999999999, 10, "0.001"},
      {99999.99999999999, 15, "100000"},
      {999999999999999.9, 15, "1e+15"},
      {9.999999999999999e22, 15, "1e+23"},
      // exact halves go to the even digit
      {9.5, 1, "1e+01"},
      {0.95, 1, "0.9"},
      {2.5, 1, "2"},
      {0.125, 2, "0.12"},
      // where fixed notation gives way to exponents
      {1e-4, 10, "0.0001"},
      {1e-5, 10, "1e-05"},
      {0.000123456789012345, 15, "0.000123456789012345"},
      {123456789012345.0, 15, "123456789012345"},
      {1e15, 15, "1e+15"},
      {1e16, 15, "1e+16"},
      {1e21, 10, "1e+21"},
      {1e100, 15, "1e+100"},
      {1e-100, 10, "1e-100"},
      // the extremes and the subnormals
      {1.7976931348623157e308, 15, "1.79769313486232e+308"},
      {2.2250738585072014e-308, 15, "2.2250738585072e-308"},
      {4.9406564584124654e-324, 10, "4.940656458e-324"},
      {1e-320, 15, "9.99988867182683e-321"},
      {-4.5e-310, 10, "-4.5e-310"},
      // not numbers
      {inf, 15, "inf"},
      {-inf, 10, "-inf"},
      {nan, 10, "nan"},
  };
  for (const Case& c : cases) {
    char fast[32], printed[64];
    const std::string_view a(fast, lomb::FormatGeneral(fast, c.value, c.precision) - fast);
    EXPECT_EQ(a, c.printed) << c.value << " at " << c.precision;
    const int length = std::snprintf(printed, sizeof printed, "%.*g", c.precision, c.value);
    EXPECT_EQ(a, std::string_view(printed, static_cast<std::size_t>(length)))
        << c.value << " at " << c.precision;
  }
}

// The fast number form gives exactly the text of the standard's general
// form: across magnitudes, at powers of ten, at halves and near them, and on
// the frequency grid.
TEST(GeneralFormat, MatchesTheStandardFormAcrossMagnitudes) {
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
