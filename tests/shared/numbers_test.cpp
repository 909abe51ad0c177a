/*
 * Checks the shared number helpers: rounding and truncation to 64-bit integers, fixed-width and
 * general formatting with a decimal point, readers that take a point or a comma, and reading of
 * 32-bit integers. Most tests are tables pairing an input with its expected result, checked in a
 * loop that prints the input on failure. One test formats reference texts with snprintf before any
 * locale is entered. It then repeats the formatters and readers under each locale in
 * kNumberLocales, switching with ENTER_NUMBER_LOCALE.
 */
#include "shared/Numbers.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "NumberLocales.h"

namespace {

// Ties go to the even neighbour, so 2.5 gives 2 and -2.5 gives -2, while 2.4999 stays 2. Values
// beyond the int64 range saturate to its maximum, and NaN gives 0.
TEST(Numbers, RoundHalvesToEven) {
  const struct {
    double x;
    std::int64_t expected;
  } cases[] = {{0.5, 0},
               {1.5, 2},
               {2.5, 2},
               {-0.5, 0},
               {-1.5, -2},
               {-2.5, -2},
               {0.6, 1},
               {0.32, 0},
               {0.64, 1},
               {2.4999, 2},
               {1e12 + 0.5, 1000000000000},
               {-3.7, -4},
               {1e300, std::numeric_limits<std::int64_t>::max()},
               {std::nan(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(Round(c.x), c.expected) << c.x;
}

// This can only catch a rounding mode left behind by tests that ran earlier in the same process.
TEST(Numbers, RoundIgnoresNoOtherRoundingMode) {
  // Round relies on the default mode; make sure nothing here left another one.
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

// Trunc rounds toward zero, so -0.1 gives 0 rather than -1, and -1e300 saturates to the int64
// minimum.
TEST(Numbers, TruncDropsTheFraction) {
  EXPECT_EQ(Trunc(2.9), 2);
  EXPECT_EQ(Trunc(-2.9), -2);
  EXPECT_EQ(Trunc(-0.1), 0);
  EXPECT_EQ(Trunc(-1e300), std::numeric_limits<std::int64_t>::min());
}

// The width pads on the left with spaces and never cuts: 1234.5 in width 3 stays whole. A sign
// survives a zero result, so -0.5 at 0 decimals gives "-0".
TEST(Numbers, FloatStrIsFixedWidthWithAPoint) {
  EXPECT_EQ(FloatStr(3.14159, 8, 2), "    3.14");
  EXPECT_EQ(FloatStr(3.14159, 0, 2), "3.14");
  EXPECT_EQ(FloatStr(-0.5, 0, 0), "-0");
  EXPECT_EQ(FloatStr(1234.5, 3, 1), "1234.5");
  EXPECT_EQ(FloatStr(0.125, 0, 2), "0.12");  // exact tie: even digit
  EXPECT_EQ(FloatStr(812.345678, 10, 3), "   812.346");
  EXPECT_EQ(FloatStr(7, 0, 0), "7");
  // 1e300 has 301 integer digits; with the sign, the point and two decimals that makes 305
  // characters.
  EXPECT_EQ(FloatStr(-1e300, 0, 2).size(), 305u);
  // A decimal count of 60 is honoured in full, with zeros after the exact binary value of 0.5.
  EXPECT_EQ(FloatStr(0.5, 0, 60), "0." + std::string(1, '5') + std::string(59, '0'));
}

// Up to 15 significant digits are kept, so 1/3 gives fifteen threes. Exponent form, with an
// upper-case E and no plus sign or padding zeros, starts at 1e15 and below 1e-5: 0.00001 stays
// plain, while 1e-6 becomes "1E-6".
TEST(Numbers, FloatToStrDotGeneralForm) {
  const struct {
    double x;
    const char* expected;
  } cases[] = {{0.04, "0.04"},
               {0.1, "0.1"},
               {10, "10"},
               {-3.75, "-3.75"},
               {0, "0"},
               {1.0 / 3, "0.333333333333333"},
               {123456789012345, "123456789012345"},
               {1e15, "1E15"},
               {1.5e-7, "1.5E-7"},
               {0.00001, "0.00001"},
               {0.000001, "1E-6"},
               {2.5e20, "2.5E20"}};
  for (const auto& c : cases) EXPECT_EQ(FloatToStrDot(c.x), c.expected) << c.x;
}

// The round trip is checked only to a relative 1e-14, because 15 digits cannot always rebuild
// every bit of a double.
TEST(Numbers, FloatToStrDotRoundTripsThroughTheReader) {
  for (double x : {0.04, 1.0 / 7, 12345.678, -0.001, 1e-9, 6.02e23}) {
    const double back = StrToFloatAnyDecimal(FloatToStrDot(x));
    EXPECT_NEAR(back, x, std::abs(x) * 1e-14) << x;
  }
}

// Either separator is accepted and surrounding blanks are trimmed. Any other text gives 0,
// including an empty string, a trailing unit, "inf" and a thousands separator.
TEST(Numbers, StrToFloatAnyDecimal) {
  EXPECT_DOUBLE_EQ(StrToFloatAnyDecimal("0,25"), 0.25);
  EXPECT_DOUBLE_EQ(StrToFloatAnyDecimal("1.5"), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloatAnyDecimal("-3,75"), -3.75);
  EXPECT_DOUBLE_EQ(StrToFloatAnyDecimal(" 2e3 "), 2000);
  EXPECT_EQ(StrToFloatAnyDecimal("abc"), 0);
  EXPECT_EQ(StrToFloatAnyDecimal(""), 0);
  EXPECT_EQ(StrToFloatAnyDecimal("1,5 kg"), 0);
  EXPECT_EQ(StrToFloatAnyDecimal("inf"), 0);
  EXPECT_EQ(StrToFloatAnyDecimal("1.234,5"), 0);
}

// This reader takes only a point. On every failure it leaves v at 42, and it accepts a leading
// plus sign with no integer digit.
TEST(Numbers, TryStrToFloatTakesTheWholeTextOnly) {
  double v = 42;
  EXPECT_FALSE(TryStrToFloat("1,5", v));
  EXPECT_FALSE(TryStrToFloat("12abc", v));
  EXPECT_FALSE(TryStrToFloat("nan", v));
  EXPECT_FALSE(TryStrToFloat("1e999", v));
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(TryStrToFloat("+.5", v));
  EXPECT_EQ(v, 0.5);
}

// The formatters and readers give the same in a decimal-comma locale as in
// the "C" locale: GeneralStr is printf's "%.*g" there, and the readers take
// '.' (and ',' where asked) whatever the locale.
TEST(Numbers, SameResultsInADecimalCommaLocale) {
  struct General {
    double x;
    int precision;
    std::string expected;  // printf in the "C" locale
  };
  // The expected texts cover signed zero, a subnormal, the largest double, infinity, NaN, and
  // precisions of 0 and above 17.
  std::vector<General> general;
  for (double x : {0.0, -0.0, 0.5, -3.75, 1.0 / 3, 0.000125, 0.0000125, 123456789012345.0, 1e15,
                   2.5e20, -1e-300, 5e-324, std::numeric_limits<double>::max(),
                   std::numeric_limits<double>::infinity(), std::nan("")}) {
    for (int precision : {0, 1, 7, 15, 17, 25}) {
      char text[128];
      std::snprintf(text, sizeof text, "%.*g", precision, x);
      general.push_back({x, precision, text});
    }
  }
  const struct {
    const char* text;
    bool ok;
    double value;
  } reads[] = {{"0,25", true, 0.25}, {" -3,75 ", true, -3.75}, {"1.5", true, 1.5},
               {"2e3", true, 2000},  {"1.234,5", false, 0},    {"1,5 kg", false, 0},
               {"abc", false, 0},    {"", false, 0},           {"inf", false, 0}};

  for (const char* locale : test_support::kNumberLocales) {
    ENTER_NUMBER_LOCALE(locale);
    for (const General& g : general)
      EXPECT_EQ(GeneralStr(g.x, g.precision), g.expected) << g.x << " " << g.precision;
    // Each read is checked twice: the Try form must leave v at 42 on failure, and the plain form
    // must give 0.
    for (const auto& r : reads) {
      double v = 42;
      EXPECT_EQ(TryStrToFloatAnyDecimal(r.text, v), r.ok) << r.text;
      EXPECT_EQ(v, r.ok ? r.value : 42) << r.text;
      EXPECT_EQ(StrToFloatAnyDecimal(r.text), r.value) << r.text;
    }
    EXPECT_EQ(FloatStr(-3.75, 8, 3), "  -3.750");
    EXPECT_EQ(FloatToStrDot(0.04), "0.04");
  }
}

// An integer too wide for 32 bits is told from a text that is no integer:
// the settings call the one out of range, the other invalid.
TEST(Numbers, TryStrToInt) {
  using R = IntegerText;
  // Hex takes 0x or 0X and is read as a 32-bit pattern, so 0xFFFFFFFF gives -1 while 0x100000000
  // is too wide. Any stray character makes the text NoInteger, even when its digits alone would
  // overflow.
  const struct {
    const char* text;
    IntegerText read;
    std::int32_t value;
  } cases[] = {{"12", R::Fits, 12},
               {" -7 ", R::Fits, -7},
               {"0x1F", R::Fits, 31},
               {"0XfF", R::Fits, 255},
               {"0xFFFFFFFF", R::Fits, -1},
               {"0x100000000", R::TooWide, 0},
               {"2147483647", R::Fits, 2147483647},
               {"2147483648", R::TooWide, 0},
               {"-2147483648", R::Fits, std::numeric_limits<std::int32_t>::min()},
               {"-2147483649", R::TooWide, 0},
               {"99999999999999999999999", R::TooWide, 0},
               {"1.5", R::NoInteger, 0},
               {"", R::NoInteger, 0},
               {"0x", R::NoInteger, 0},
               {"--1", R::NoInteger, 0},
               {"12abc", R::NoInteger, 0},
               {"99999999999999999999999x", R::NoInteger, 0}};
  // Here v is compared only on success. ReadInt32 then checks the three-way result for the same
  // text.
  for (const auto& c : cases) {
    std::int32_t v = 99;
    EXPECT_EQ(TryStrToInt(c.text, v), c.read == R::Fits) << c.text;
    if (c.read == R::Fits) {
      EXPECT_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ(ReadInt32(c.text, v), c.read) << c.text;
  }
}

}  // namespace
