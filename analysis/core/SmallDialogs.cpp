/*
 * Builds the text of the main window's event-marker list and About-box memory lines from the
 * marker globals and a platform memory status.
 */
#include "analysis/core/SmallDialogs.h"

#include <algorithm>
#include <cmath>

#include "analysis/core/Variable.h"
#include "shared/Numbers.h"

namespace belvaro {

TMarkerList MarkerListText() {
  TMarkerList list;
  list.Heading = shared::MarkerListHeading(TimeAxisHMS);
  // The count is clamped to 0..MaxMarkers so that a stray MarkerCount cannot index past the
  // arrays.
  const int count = std::max(0, std::min<int>(MarkerCount, MaxMarkers));
  list.Lines.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i)
    list.Lines.push_back(shared::MarkerListLine(MarkerTimes[static_cast<std::size_t>(i)],
                                                RecordStartTime, TimeAxisHMS,
                                                MarkerTexts[static_cast<std::size_t>(i)]));
  return list;
}

std::string PhysicalMemoryText(const platform::MemoryStatus& status,
                               const std::string& groupSeparator) {
  return "Physical memory available: " +
         platform::GroupThousands(status.totalBytes / 1024, groupSeparator) + " kB";
}

std::string MemoryInUseText(const platform::MemoryStatus& status) {
  return "Memory in Use: " + std::to_string(platform::MemoryLoadPercent(status)) + " %";
}

}  // namespace belvaro
