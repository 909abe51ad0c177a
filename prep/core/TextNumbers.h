#pragma once
// Number parsing and formatting of the file-preparation program's own text
// files: '.' as the decimal point whatever the locale.
#include <string>
#include <string_view>

namespace prep {

// A number with '.' or ',' as decimal separator and blanks anywhere; 0 when
// the text is no number. Blanks go first; then '.' is tried; on failure the
// text is tried again with ',' and '.' exchanged ('.' wins when both occur).
double StrToFloatAnyDecimal(std::string_view text);

// Parses the whole text as a number with '.' as decimal point ("1.5", "-2",
// "+3e2"); false when anything is left over.
bool ParseDotDecimal(std::string_view text, double& value);

// Fixed-point text with `decimals` decimals and '.' as decimal point, no
// padding, no thousands separator.
std::string FixedDot(double value, int decimals);

// Text before the first character that is in `set`; the whole text when none is.
std::string CopyToFirstOf(std::string_view set, std::string_view text);
std::string CopyToFirstOfSet(std::string_view set, std::string_view text);

}  // namespace prep
