#include "prep/core/TextNumbers.h"

#include <charconv>
#include <cmath>

namespace prep {

bool ParseDotDecimal(std::string_view text, double& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

double StrToFloatAnyDecimal(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (c != ' ') s += c;
  double value = 0;
  if (ParseDotDecimal(s, value)) return value;
  std::string second = s;
  if (s.find(',') != std::string::npos) {
    for (char& c : second)
      if (c == ',') c = '.';
  } else if (s.find('.') != std::string::npos) {
    for (char& c : second)
      if (c == '.') c = ',';
  } else {
    return 0;
  }
  return ParseDotDecimal(second, value) ? value : 0;
}

std::string FixedDot(double value, int decimals) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "0";
  std::string out(buf, ptr);
  // No "-0.00": a value that rounds to zero is written as zero.
  if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

std::string CopyToFirstOfSet(std::string_view set, std::string_view text) {
  const auto pos = text.find_first_of(set);
  return std::string(pos == std::string_view::npos ? text : text.substr(0, pos));
}

std::string CopyToFirstOf(std::string_view set, std::string_view text) {
  return CopyToFirstOfSet(set, text);
}

}  // namespace prep
