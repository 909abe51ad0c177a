#pragma once
// Pieces the heart-rate-monitor importers (Polar, Suunto) share: their lines
// are parsed in 80 characters, as KEY=VALUE header lines and data lines that
// begin with a number.
#include <cstddef>
#include <string>

namespace belvaro {

inline constexpr std::size_t MonitorLineLength = 80;

// The line as the monitor importers parse it: its first 80 characters.
std::string MonitorLine(const std::string& line);

// The text before the first "=" (all of the line when it has none) and after.
std::string LineKey(const std::string& line);
std::string LineValue(const std::string& line);

// The first field of a data line (up to a TAB or a blank) as a number; false
// when the line does not begin with one.
bool FirstNumber(const std::string& line, double& value);

// True for a line with nothing but blanks and TABs.
bool BlankLine(const std::string& line);

}  // namespace belvaro
