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

std::string GroupThousands(std::uint64_t value, const std::string& separator) {
  std::string digits = std::to_string(value);
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::string PhysicalMemoryText(const platform::MemoryStatus& status,
                               const std::string& groupSeparator) {
  return "Physical memory available: " + GroupThousands(status.totalBytes / 1024, groupSeparator) +
         " kB";
}

std::string MemoryInUseText(const platform::MemoryStatus& status) {
  std::uint64_t load = 0;
  if (status.valid && status.totalBytes > 0) {
    const std::uint64_t used =
        status.totalBytes > status.availableBytes ? status.totalBytes - status.availableBytes : 0;
    load = used * 100 / status.totalBytes;
  }
  return "Memory in Use: " + std::to_string(load) + " %";
}

}  // namespace belvaro
