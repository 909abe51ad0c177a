#pragma once
// The BioHarness RR export (input kind 2): a CSV file whose second line holds
// the column titles beginning with "Timestamp" and whose data rows carry a
// time stamp and the RR interval in ms.
#include <string>

#include "analysis/interchange/ImportFrame.h"

namespace belvaro {

inline constexpr int ZephyrKind = 2;

// The field separator of a line: the last ',' or ';' in it; '\0' when none.
char ZephyrSeparator(const std::string& line);

TImporter ZephyrImporter();

}  // namespace belvaro
