/*
 * Rounding, formatting and parsing of numbers, built on to_chars and from_chars, which never
 * consult the locale. ClampToInt64 gives Round's slow path and Trunc their NaN and range handling.
 * TrimBlanks lets both parsers accept blanks and tabs around the number. TryStrToInt is ReadInt32
 * reduced to a yes or no.
 */
#include "shared/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace {

std::int64_t ClampToInt64(double x) {
  // -2^63 itself passes the lower test and converts exactly. Anything below it, such as -1e19,
  // gives the minimum.
  if (std::isnan(x)) return 0;
  // 2^63 is exactly representable; anything at or above it does not fit.
  constexpr double limit = 9223372036854775808.0;
  if (x >= limit) return std::numeric_limits<std::int64_t>::max();
  if (x < -limit) return std::numeric_limits<std::int64_t>::min();
  // The callers have already made x whole, so the cast only converts it.
  return static_cast<std::int64_t>(x);
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // A text of blanks only becomes empty, which both parsers reject.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

namespace numbers_detail {
// nearbyint follows the current rounding mode, which by default takes halves to the even
// neighbour, matching Round's fast path.
std::int64_t RoundWhole(double x) { return ClampToInt64(std::nearbyint(x)); }
}  // namespace numbers_detail

std::int64_t Trunc(double x) { return ClampToInt64(std::trunc(x)); }

std::string FloatStr(double x, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  std::string text;
  if (!std::isfinite(x)) {
    // The words for non-finite values are still padded to `width` below.
    text = std::isnan(x) ? "Nan" : (x > 0 ? "+Inf" : "-Inf");
  } else {
    // Room for the 309 integer digits of the largest double, sign and point.
    text.resize(320 + static_cast<std::size_t>(decimals));
    const auto result = std::to_chars(text.data(), text.data() + text.size(), x,
                                      std::chars_format::fixed, decimals);
    // Cut back to what to_chars wrote, since the buffer was sized for the worst case.
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
  }
  if (width > 0 && text.size() < static_cast<std::size_t>(width))
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

std::string FloatToStrDot(double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  if (x == 0) return "0";
  // 15 significant digits as d.dddddddddddddde±x, then laid out by hand.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 14);
  const std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const auto ePos = sci.find('e');
  const bool negative = sci.front() == '-';
  std::string digits;
  // Keeps only the digits, dropping the sign and point. 0.04 becomes "4.00000000000000e-02", so
  // the digits trim to "4" and the exponent is -2.
  for (char c : sci.substr(0, ePos))
    if (c >= '0' && c <= '9') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());

  std::string out = negative ? "-" : "";
  // 1.5e-7 has exponent -7 and digits "15", giving "1.5E-7". 1e20 gives "1E20".
  if (exponent >= 15 || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) (out += '.') += digits.substr(1);
    out += 'E';
    out += std::to_string(exponent);
  } else if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    // 1234.5 has digits "12345" and exponent 3, so 4 integer digits give "1234.5". 1200 has digits
    // "12", padded to "1200".
    const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
      out += digits;
      out.append(intDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, intDigits);
      (out += '.') += digits.substr(intDigits);
    }
  }
  return out;
}

std::string GeneralStr(double x, int precision) {
  // to_chars with a precision is printf in the "C" locale by definition.
  if (precision < 1) precision = 1;  // as printf takes "%.0g"
  // The digits, a sign, a point, "0.000" before small values or an exponent.
  std::string text(static_cast<std::size_t>(precision) + 16, '\0');
  const auto result = std::to_chars(text.data(), text.data() + text.size(), x,
                                    std::chars_format::general, precision);
  text.resize(static_cast<std::size_t>(result.ptr - text.data()));
  return text;
}

bool TryStrToFloat(std::string_view text, double& value) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  // from_chars also takes "inf" and "nan", which are no numbers in our files.
  const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
  if (!(first >= '0' && first <= '9') && first != '.') return false;
  double parsed = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The whole text must be consumed, and an out-of-range result fails. In both cases `value` is
  // left untouched.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

bool TryStrToFloatAnyDecimal(std::string_view text, double& value) {
  if (TryStrToFloat(text, value)) return true;
  // Without a comma the second try could give nothing new.
  if (text.find(',') == std::string_view::npos) return false;
  std::string dotted(text);
  for (char& c : dotted)
    if (c == ',') c = '.';
  return TryStrToFloat(dotted, value);
}

double StrToFloatAnyDecimal(std::string_view text) {
  double value = 0;
  return TryStrToFloatAnyDecimal(text, value) ? value : 0;
}

bool TryStrToInt(std::string_view text, std::int32_t& value) {
  return ReadInt32(text, value) == IntegerText::Fits;
}

IntegerText ReadInt32(std::string_view text, std::int32_t& value) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // "0x" needs at least one digit after it. "0x" alone stays decimal and fails at the 'x' as no
  // integer.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // A second sign, as in "--5" or "0x-5", is no integer.
  if (text.empty() || text.front() == '-' || text.front() == '+') return IntegerText::NoInteger;
  std::uint64_t magnitude = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  // The end is checked before the range, so digits that overflow but are followed by other text
  // count as no integer, not too wide.
  if (result.ptr != text.data() + text.size()) return IntegerText::NoInteger;
  if (result.ec == std::errc::result_out_of_range) return IntegerText::TooWide;
  if (result.ec != std::errc()) return IntegerText::NoInteger;
  // Hexadecimal covers the full 32 bits, so 0xFFFFFFFF is -1 as in the files
  // that store colours; decimal must fit the signed range.
  std::int64_t signedValue;
  if (base == 16) {
    // 0xFFFFFFFF is taken as the bit pattern of -1.
    if (magnitude > 0xFFFFFFFFull) return IntegerText::TooWide;
    signedValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
  } else {
    // 2147483648 is let through here so that "-2147483648" gives the minimum. Without a minus, the
    // range test below rejects it.
    if (magnitude > 2147483648ull) return IntegerText::TooWide;
    signedValue = static_cast<std::int64_t>(magnitude);
  }
  if (negative) signedValue = -signedValue;
  if (signedValue < std::numeric_limits<std::int32_t>::min() ||
      signedValue > std::numeric_limits<std::int32_t>::max())
    return IntegerText::TooWide;
  // `value` is written only when the text fits.
  value = static_cast<std::int32_t>(signedValue);
  return IntegerText::Fits;
}
