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
// Start, end and length of WindowStart .. WindowEnd: times of day and a
// duration in h:mm:ss when TimeAxisHMS is set, else seconds with one decimal
// and " s".
TStretchTexts StretchTexts();

// The current NN threshold label: "pNN" + NNThresholdTable[NNThresholdIndex].
std::string ThresholdText();

}  // namespace belvaro
