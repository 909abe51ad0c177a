#pragma once
// The holter beat files of the Marquette systems: the binary QRS file (input
// kind 10, one interval in units of 8 ms per two-byte record after a 512-byte
// header, closed by 0xFF 0xFF) and the MIB text file (kind 9, a keyed header
// with the patient's data, then one beat per line).
#include <string>

#include "analysis/interchange/ImportFrame.h"

namespace belvaro {

inline constexpr int MarquetteMibKind = 9;
inline constexpr int MarquetteQrsKind = 10;

// The "Start time" value as the header's time text ("9:05 PM" gives
// "21:05:00"); empty when it is no time of day.
std::string MibTimeText(const std::string& value);
// The "Start date" value as the header's date text ("12 25 2003" gives
// "12/25/2003").
std::string MibDateText(const std::string& value);

TImporter MarquetteQrsImporter();
TImporter MarquetteMibImporter();

}  // namespace belvaro
