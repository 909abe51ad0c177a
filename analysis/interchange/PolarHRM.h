#pragma once
// The Polar HRM importer (input kind 18): a sectioned text file whose
// "[HRData]" section holds one beat per line, as an RR interval in ms or a
// heart rate in bpm; its lap times become event markers.
#include <string>
#include <vector>

#include "analysis/interchange/ImportFrame.h"

namespace belvaro {

// The data format option: 0 RR intervals in ms, 1 heart rate in bpm. It lives
// in the common preference block (Common::Import::PolarDataFormat), not in
// the settings file.
int PolarDataFormat();
void SetPolarDataFormat(int format);

// What the head of the file says (everything up to "[HRData]").
struct TPolarHead {
  bool HasData = false;  // a line "[HRData]" was found
  std::string DateText, StartTimeText;
  std::string IntervalText;  // the value of "Interval=", empty when absent
};
TPolarHead ReadPolarHead(const std::string& source);

// "Interval=238" marks R-R data; any other value is the number of seconds
// between heart-rate samples. Such samples are no beats in either reading:
// as RR intervals they are heart rates, and as heart rates one sample per
// beat squeezes the recording into a fraction of its length. The refusal of
// such a file `source`; empty for R-R data or when the file gives no
// interval.
inline constexpr const char* PolarRRInterval = "238";
std::string PolarSampledDataRefusal(const std::string& source, const TPolarHead& head);

// The dialog's preview: "[HRData]", the next 10 lines, "... etc. ...".
std::vector<std::string> PolarPreview(const std::string& source);

// Converts `source`, `format` being the data format option.
TConversion ConvertPolar(const std::string& source, int format, TRRIWriter& out,
                         const TProgress& progress);

TImporter PolarImporter();

}  // namespace belvaro
