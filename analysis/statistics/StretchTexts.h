#pragma once
// Texts of the analysed stretch and of segment times that the statistical
// windows share in their titles, side panels, text files and reports.
#include <cstdint>
#include <string>

namespace belvaro {

struct THms {
  int64_t H = 0, M = 0, S = 0;
};
// Hours, minutes and seconds of the time of day at elapsed time t (s):
// RecordStartTime + t / 86400, wrapped at midnight.
THms TimeOfDayHms(double elapsed);
// A duration in whole hours (not wrapped at a day), minutes and seconds.
THms DurationHms(double seconds);
// "9:05:07": hours plain, minutes and seconds two digits.
std::string HmsPadded(const THms& t);
// "9:5:7": every field plain.
std::string HmsPlain(const THms& t);

struct TStretchTexts {
  std::string From, To, Duration;
};
// The stretch from the elapsed time `from` to `to` (s) lasting `duration` s:
// with TimeAxisHMS the times of day of RecordStartTime + t / 86400 and the
// duration as h:mm:ss; else "%0.1f" of RecordStartTime * 86400 + t and of the
// duration, each followed by " s".
TStretchTexts StretchTexts(double from, double to, double duration);
// The same of WindowStart .. WindowEnd.
TStretchTexts StretchTexts();

// Whole seconds as h:mm:ss, hours unpadded and not wrapped at a day
// ("25:00:00"); a value is first rounded to the millisecond, then cut.
std::string DurationHmsText(double seconds);
// The time of day of a date-time (days) as h:mm:ss ("9:05:07").
std::string TimeOfDayText(double days);

// The current NN threshold label: "pNN" + NNThresholdTable[NNThresholdIndex].
std::string ThresholdText();

}  // namespace belvaro
