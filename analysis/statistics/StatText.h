#pragma once
// Text helpers that every statistical window shares: the analysed stretch as
// "from", "to" and "duration" texts, the duration suffix of titles, and the
// writing of a result text file (CR LF lines, whole or not at all).
#include <functional>
#include <string>
#include <vector>

namespace belvaro {

// Whole seconds as h:mm:ss, hours unpadded and not wrapped at a day
// ("25:00:00"); a value is first rounded to the millisecond, then cut.
std::string DurationHmsText(double seconds);
// The time of day of a date-time (days) as h:mm:ss ("9:05:07").
std::string TimeOfDayText(double days);

struct TStretchTexts {
  std::string From, To, Duration;
};
// The stretch from the elapsed time `from` to `to` (s) lasting `duration` s:
// with TimeAxisHMS the times of day of RecordStartTime + t / 86400 and the
// duration as h:mm:ss; else "%0.1f" of RecordStartTime * 86400 + t and of the
// duration, each followed by " s".
TStretchTexts StretchTexts(double from, double to, double duration);

// " (duration= " + duration + ")" when ActualTimeFormat is on or a zoom is
// active, else empty.
std::string DurationSuffix(const std::string& duration);

// The lines, each ended by CR LF, written whole or not at all. False with
// `error` set when the file cannot be written.
bool WriteTextLines(const std::string& fileName, const std::vector<std::string>& lines,
                    std::string& error);

// The save dialog in ResultsFolder with `filter` (the type shown first from
// *filterIndex, which receives the type chosen), the extension "txt" added
// to a name without one, then the lines of `lines`(type) written. Cancel
// writes nothing and returns false; a write error is reported by the
// prompt.
bool SaveTextFileAs(const std::string& filter, int* filterIndex,
                    const std::function<std::vector<std::string>(int type)>& lines);

// A text padded with blanks to `width` characters, on the right or the left.
std::string PadRight(std::string text, std::size_t width);
std::string PadLeft(std::string text, std::size_t width);

}  // namespace belvaro
