/*
 * Converts between numbers and their text forms in the program's files, leaving the actual
 * conversion to TryStrToFloat and FloatStr and adding a fallback that swaps the decimal separator.
 */
#include "prep/core/TextNumbers.h"

#include "shared/Numbers.h"

namespace prep {

double StrToFloatAnyDecimal(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (c != ' ') s += c;
  double value = 0;
  if (!s.empty() && TryStrToFloat(s, value)) return value;
  char from = 0, to = 0;
  // When the first parse fails, the text is tried once more with the other separator: "1,5" is
  // retried as "1.5". Text with neither separator gives 0 at once.
  if (s.find(',') != std::string::npos) {
    from = ',';
    to = '.';
  } else if (s.find('.') != std::string::npos) {
    from = '.';
    to = ',';
  } else {
    return 0;
  }
  for (char& c : s)
    if (c == from) c = to;
  return TryStrToFloat(s, value) ? value : 0;
}

std::string FixedDot(double value, int decimals) { return FloatStr(value, 0, decimals); }

std::string CopyToFirstOfSet(std::string_view set, std::string_view text) {
  const auto pos = text.find_first_of(set);
  return std::string(pos == std::string_view::npos ? text : text.substr(0, pos));
}

std::string CopyToFirstOf(std::string_view set, std::string_view text) {
  return CopyToFirstOfSet(set, text);
}

}  // namespace prep
