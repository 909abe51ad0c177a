#pragma once
// Number parsing of the file-preparation program's own files and the two
// character-set routines of its state unit.
#include <string>
#include <string_view>

namespace prep {

// A number with '.' or ',' as decimal separator and blanks anywhere; 0 when
// the text is no number. Blanks go first; then '.' is tried; on failure the
// text is tried again with ',' and '.' exchanged (',' to '.' when it holds a ',').
double StrToFloatAnyDecimal(std::string_view text);

// Fixed-point text with `decimals` decimals and '.' as decimal point, no
// padding, no thousands separator.
std::string FixedDot(double value, int decimals);

// Text before the first character that is in `set`; the whole text when none is.
std::string CopyToFirstOfSet(std::string_view set, std::string_view text);
std::string CopyToFirstOf(std::string_view set, std::string_view text);

}  // namespace prep
