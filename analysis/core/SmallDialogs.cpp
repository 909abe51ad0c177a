#include "analysis/core/SmallDialogs.h"

#include <algorithm>
#include <cmath>

#include "analysis/core/Variable.h"
#include "shared/Numbers.h"

namespace belvaro {

std::string MarkerTimeText(double seconds, double startDays, bool hms) {
  if (!hms) return FloatStr(startDays * 86400.0 + seconds, 0, 1);
  const double days = startDays + seconds / 86400.0;
  // The time of day to the nearest millisecond, as the date-time decoding
  // rounds it.
  std::int64_t ms = Round((days - std::floor(days)) * 86400000.0);
  ms %= 86400000;
  const auto h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, rest = ms % 1000;
  return std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s) + ":" +
         std::to_string(rest);
}

TMarkerList MarkerListText() {
  TMarkerList list;
  list.Heading = TimeAxisHMS ? "Time (h:m:s:ms)  -  Text" : "Time (s)  -  Text";
  const int count = std::max(0, std::min<int>(MarkerCount, MaxMarkers));
  list.Lines.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i)
    list.Lines.push_back(
        "  " +
        MarkerTimeText(MarkerTimes[static_cast<std::size_t>(i)], RecordStartTime, TimeAxisHMS) +
        "\t-  " + MarkerTexts[static_cast<std::size_t>(i)]);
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
