/*
 * Writes the marker list's heading and lines. Each time is given either as absolute seconds or as
 * a time of day, depending on `hms`.
 */
#include "shared/MarkerList.h"

#include <cmath>
#include <cstdint>

#include "shared/Numbers.h"

namespace shared {

std::string MarkerListHeading(bool hms) {
  return hms ? "Time (h:m:s:ms)  -  Text" : "Time (s)  -  Text";
}

std::string MarkerTimeText(double seconds, double startDays, bool hms) {
  // Seconds counted from day zero: startDays 1 and seconds 30 give "86430.0".
  if (!hms) return FloatStr(startDays * 86400.0 + seconds, 0, 1);
  const double days = startDays + seconds / 86400.0;
  // The time of day to the nearest millisecond, as the date-time decoding
  // rounds it.
  std::int64_t ms = Round((days - std::floor(days)) * 86400000.0);
  // A time a fraction below midnight rounds up to 86400000 ms. The modulo makes it "0:0:0:0"
  // instead of "24:0:0:0".
  ms %= 86400000;
  const auto h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, rest = ms % 1000;
  return std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s) + ":" +
         std::to_string(rest);
}

std::string MarkerListLine(double seconds, double startDays, bool hms, const std::string& label) {
  return "  " + MarkerTimeText(seconds, startDays, hms) + "\t-  " + label;
}

}  // namespace shared
