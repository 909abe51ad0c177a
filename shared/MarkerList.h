#pragma once
// The text of the event-marker list dialog, which both programs show: a
// heading and one line per marker.
#include <string>
#include <vector>

namespace shared {

struct TMarkerListText {
  std::string Heading;
  std::vector<std::string> Lines;
};

// "Time (h:m:s:ms)  -  Text" with `hms`, else "Time (s)  -  Text".
std::string MarkerListHeading(bool hms);

// A marker's time as the list writes it: with `hms` the time of day
// startDays + seconds / 86400 as hours, minutes, seconds and milliseconds,
// each without leading zeros, joined by ':' (9:5:3:250); otherwise
// startDays * 86400 + seconds with one decimal.
std::string MarkerTimeText(double seconds, double startDays, bool hms);

// One line of the list: two blanks, the time, a TAB, "-  " and the label.
std::string MarkerListLine(double seconds, double startDays, bool hms, const std::string& label);

}  // namespace shared
