#pragma once
// The rules of the main window's small dialogs (About box, event-marker
// list) without the windows.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SystemInfo.h"
#include "shared/MarkerList.h"

namespace belvaro {

// The marker list: the heading above it and one line per marker, from
// MarkerTimes, MarkerTexts, MarkerCount, RecordStartTime and TimeAxisHMS.
using TMarkerList = shared::TMarkerListText;
TMarkerList MarkerListText();
using shared::MarkerTimeText;

// The About box's memory lines. `groupSeparator` groups thousands (the
// locale's separator; empty for none).
std::string PhysicalMemoryText(const platform::MemoryStatus& status,
                               const std::string& groupSeparator);
std::string MemoryInUseText(const platform::MemoryStatus& status);
using platform::GroupThousands;

}  // namespace belvaro
