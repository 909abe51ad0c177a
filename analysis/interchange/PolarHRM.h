#pragma once
// The Polar HRM importer (input kind 18): a sectioned text file whose
// "[HRData]" section holds one beat per line, as an RR interval in ms or a
// heart rate in bpm; its lap times become event markers.
#include <string>
#include <vector>

#include "analysis/interchange/ImportFrame.h"

namespace belvaro {

// The data format option: 0 RR intervals in ms, 1 heart rate in bpm. It lives
// in slot 101 of the common preference block, not in the settings file.
inline constexpr int PolarFormatSlot = 101;
int PolarDataFormat();
void SetPolarDataFormat(int format);

// What the head of the file says (everything up to "[HRData]").
struct TPolarHead {
  bool HasData = false;  // a line "[HRData]" was found
  std::string DateText, StartTimeText;
};
TPolarHead ReadPolarHead(const std::string& source);

// The dialog's preview: "[HRData]", the next 10 lines, "... etc. ...".
std::vector<std::string> PolarPreview(const std::string& source);

// Converts `source`, `format` being the data format option.
TConversion ConvertPolar(const std::string& source, int format, TRRIWriter& out,
                         const TProgress& progress);

TImporter PolarImporter();

}  // namespace belvaro
