#pragma once
// Number rounding, formatting and parsing shared by both programs. None of it
// follows the process locale (a Qt program sets it from LANG): files always
// carry '.' as the decimal point, and readers accept ',' only where the
// caller asks for it.
#include <cstdint>
#include <string>
#include <string_view>

namespace numbers_detail {
// Round for NaN and magnitudes of 2^52 and more, which are whole already.
std::int64_t RoundWhole(double x);
}  // namespace numbers_detail

// Nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
// NaN gives 0; values beyond the 64-bit range are clamped.
inline std::int64_t Round(double x) {
  // Below 2^52, adding and taking away 2^52 with x's sign rounds x as
  // nearbyint does, without a call into the maths library: conversions round
  // tens of millions of samples.
  if (x > -0x1p52 && x < 0x1p52) {
    const double shift = x < 0 ? -0x1p52 : 0x1p52;
    return static_cast<std::int64_t>((x + shift) - shift);
  }
  return numbers_detail::RoundWhole(x);
}
// The integer part (towards zero), with the same NaN and range handling.
std::int64_t Trunc(double x);

// x in fixed notation with `decimals` digits after a '.', right-aligned in
// `width` characters (a longer text is not cut; width 0 adds no padding).
// FloatStr(3.14159, 8, 2) == "    3.14".
std::string FloatStr(double x, int width, int decimals);

// General number form with at most 15 significant digits, '.' as the decimal
// point, no trailing zeros, and exponent form ("1E20", "1.5E-7") only for
// values of 1E15 and above or below 1E-5: the form settings values are
// written in. FloatToStrDot(0.04) == "0.04".
std::string FloatToStrDot(double x);

// x as printf("%.<precision>g") writes it in the "C" locale, whatever locale
// the process runs in: GeneralStr(0.000125, 15) == "0.000125",
// GeneralStr(1e20, 15) == "1e+20".
std::string GeneralStr(double x, int precision);

// The whole of `text` (blanks around it allowed) read as a number with '.' as
// the decimal point and an optional exponent. False for anything else,
// including an empty text.
bool TryStrToFloat(std::string_view text, double& value);
// As TryStrToFloat, then, when that fails, with every ',' taken as the
// decimal point ("0,25" -> 0.25).
bool TryStrToFloatAnyDecimal(std::string_view text, double& value);
// A number written with either '.' or ',' as decimal separator ("0,25" ->
// 0.25); 0 when it is no number either way.
double StrToFloatAnyDecimal(std::string_view text);
// The whole of `text` (blanks around it allowed) read as a 32-bit integer:
// decimal with an optional sign, or hexadecimal after "0x" / "0X".
bool TryStrToInt(std::string_view text, std::int32_t& value);
// As TryStrToInt, telling an integer of that form that 32 bits cannot hold
// (a number out of range) from a text that is no integer.
enum class IntegerText { NoInteger, TooWide, Fits };
IntegerText ReadInt32(std::string_view text, std::int32_t& value);
