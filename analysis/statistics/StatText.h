#pragma once
// Text helpers that every statistical window shares: the analysed stretch as
// "from", "to" and "duration" texts, the duration suffix of titles, and the
// writing of a result text file (CR LF lines, whole or not at all).
#include <functional>
#include <string>
#include <vector>

#include "analysis/statistics/StretchTexts.h"

namespace belvaro {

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
