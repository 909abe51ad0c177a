#pragma once
// The Nexfin beat-by-beat export (input kind 3): a spreadsheet CSV file with
// quoted values whose first column holds the time of each beat in ms since
// midnight. Everything else is the spreadsheet importer's (CsvColumns.h).
#include <cstdint>
#include <optional>
#include <string>

namespace belvaro {

// The first field of the first data line read as the start time in ms; nothing
// when it is no whole number.
std::optional<int64_t> NexfinStartTime(const std::string& firstField);

}  // namespace belvaro
