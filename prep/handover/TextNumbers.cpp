/*
 * Number-text helpers over the shared routines: blanks are removed before parsing with either
 * decimal separator, fixed-point formatting uses FloatStr, and a text can be cut at the first
 * character of a set.
 */
#include "prep/handover/TextNumbers.h"

#include "shared/Numbers.h"

namespace prep {

double StrToFloatAnyDecimal(std::string_view text) {
  // This program's files may hold blanks inside a number ("1 234,5").
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (c != ' ') s += c;
  return ::StrToFloatAnyDecimal(s);
}

std::string FixedDot(double value, int decimals) { return FloatStr(value, 0, decimals); }

std::string CopyToFirstOfSet(std::string_view set, std::string_view text) {
  const auto pos = text.find_first_of(set);
  return std::string(pos == std::string_view::npos ? text : text.substr(0, pos));
}

std::string CopyToFirstOf(std::string_view set, std::string_view text) {
  // Gives the same result as CopyToFirstOfSet.
  return CopyToFirstOfSet(set, text);
}

}  // namespace prep
