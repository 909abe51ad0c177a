#pragma once
// The Finometer / BeatScope beat-to-beat export (input kind 7): fields
// separated by commas, blanks, TABs or semicolons, the start time in the first
// field of the first data line, and optionally a column of event markers.
// The column handling is the spreadsheet importer's (CsvColumns.h).
#include <cstdint>
#include <optional>
#include <string>

namespace belvaro {

// The first line of a Finometer file: its first letter is "T", or it holds
// the word "BeatScope".
bool FinometerSignature(const std::string& firstLine);

// The separator of a line: the last comma, blank, TAB or semicolon in it;
// '\0' when it holds none.
char FinometerSeparator(const std::string& line);

// The start time in ms since midnight of the first field of the first data
// line: seconds since midnight, or a clock time "h:m:s[.fff][ AM|PM]" (12 AM
// is hour 0). Nothing when it is neither, or no valid time of day.
std::optional<int64_t> FinometerStartTime(const std::string& firstField);

}  // namespace belvaro
