#pragma once
// The numbers of the output file: printf's "%g" without its cost.

namespace lomb {

// Writes x as printf("%.*g", precision, x) does in the "C" locale (the form
// of std::to_chars with chars_format::general and that precision), and
// returns the end. `out` must hold 32 characters.
char* FormatGeneral(char* out, double x, int precision);

}  // namespace lomb
