/*
 * Recognises a Finometer or BeatScope export by its first line, finds a line's field separator,
 * and reads the start time from the first field of the first data line.
 */
#include "analysis/interchange/Finometer.h"

#include "shared/Numbers.h"
#include "shared/StrCon.h"

namespace belvaro {

namespace {
constexpr int64_t kMsPerDay = 86400000;
}

bool FinometerSignature(const std::string& firstLine) {
  for (char c : firstLine)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      // Only the first letter counts: "Time,..." passes here, and any other first letter leaves
      // only the BeatScope word test.
      if (c == 'T') return true;
      break;
    }
  return ContainsWord("BeatScope", firstLine);
}

char FinometerSeparator(const std::string& line) {
  char separator = '\0';
  for (char c : line)
    if (c == ',' || c == ' ' || c == '\t' || c == ';') separator = c;
  return separator;
}

std::optional<int64_t> FinometerStartTime(const std::string& firstField) {
  double seconds = 0;
  if (TryStrToFloat(firstField, seconds)) {
    // Seconds wrap into one day: 90000 s gives 3600000 ms, and -1 s gives 86399000.
    const int64_t ms = Round(seconds * 1000) % kMsPerDay;
    return ms < 0 ? ms + kMsPerDay : ms;
  }
  if (!CharInStr(':', firstField)) return std::nullopt;
  std::string time = firstField, marker;
  if (CharInStr('M', firstField)) {
    time = StrBefore(" ", firstField);
    marker = StrAfter(" ", firstField);
  }
  int32_t hours = 0, minutes = 0;
  const std::string afterHours = StrAfter(":", time);
  if (!TryStrToInt(StrBefore(":", time), hours) ||
      !TryStrToInt(StrBefore(":", afterHours), minutes))
    return std::nullopt;
  // Seconds may carry decimals; they count whole after rounding to ms.
  const std::string secondsText = StrBefore(":", StrAfter(":", afterHours));
  if (!secondsText.empty() && !TryStrToFloat(secondsText, seconds)) return std::nullopt;
  if (secondsText.empty()) seconds = 0;
  // Seconds are rounded to ms and then truncated: 59.9996 becomes 60 and is refused, while 59.9994
  // stays 59.
  const int64_t wholeSeconds = Round(seconds * 1000) / 1000;
  // 1 PM to 11 PM add 12, 12 PM stays 12, and 12 AM becomes 0.
  if (CharInStr('P', marker) && hours >= 1 && hours <= 11) hours += 12;
  if (CharInStr('A', marker) && !CharInStr('P', marker) && hours == 12) hours = 0;
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || wholeSeconds > 59)
    return std::nullopt;
  return (hours * 3600 + minutes * 60) * int64_t{1000} + wholeSeconds * 1000;
}

}  // namespace belvaro
