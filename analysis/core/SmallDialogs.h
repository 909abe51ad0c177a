#pragma once
// The rules of the main window's small dialogs (About box, event-marker
// list) without the windows.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SystemInfo.h"

namespace belvaro {

// The marker list: the heading above it and one line per marker, from
// MarkerTimes, MarkerTexts, MarkerCount, RecordStartTime and TimeAxisHMS.
struct TMarkerList {
  std::string Heading;
  std::vector<std::string> Lines;
};
TMarkerList MarkerListText();

// A marker's time as the list writes it: with `hms` the time of day
// startDays + seconds / 86400 as hours, minutes, seconds and milliseconds,
// each without leading zeros, joined by ':' (9:5:3:250); otherwise
// startDays * 86400 + seconds with one decimal.
std::string MarkerTimeText(double seconds, double startDays, bool hms);

// The About box's memory lines. `groupSeparator` groups thousands (the
// locale's separator; empty for none).
std::string PhysicalMemoryText(const platform::MemoryStatus& status,
                               const std::string& groupSeparator);
std::string MemoryInUseText(const platform::MemoryStatus& status);
using platform::GroupThousands;

}  // namespace belvaro
