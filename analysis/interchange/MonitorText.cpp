/*
 * Line helpers shared by the monitor importers: cutting a line to MonitorLineLength, splitting
 * KEY=VALUE at its first "=", and reading a leading number.
 */
#include "analysis/interchange/MonitorText.h"

#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

std::string MonitorLine(const std::string& line) { return line.substr(0, MonitorLineLength); }

std::string LineKey(const std::string& line) { return StrBefore("=", line); }

std::string LineValue(const std::string& line) { return StrAfter("=", line); }

bool FirstNumber(const std::string& line, double& value) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  const std::size_t end = line.find_first_of(" \t", start);
  // The field ends at the first blank or TAB, so "  812\t3" gives 812.
  const std::string field = line.substr(start, end == std::string::npos ? end : end - start);
  if (TryStrToFloat(field, value)) return true;
  // A decimal comma is taken as well.
  return field.find(',') != std::string::npos &&
         TryStrToFloat(StrReplaceAll(",", ".", field), value);
}

bool BlankLine(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace belvaro
