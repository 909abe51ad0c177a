#pragma once
// The importer of the VP holter beat table (input kind 4): lines of
// "Msec", "Beat", "RR" and "HR" separated by ";" or ",". With the correction
// on, an interval that strays from the previous one is replaced by the
// interval of the line's heart rate.
#include <string>
#include <vector>

#include "analysis/interchange/ImportFrame.h"

namespace belvaro {

// Options of the section "Burdick Format"; only the correction is set in the
// dialog, the rest comes from the settings file.
struct TBurdickOptions {
  int Offset = 1;  // lines before the first data line, the header included
  int Column = 2;  // 0-based column of the value
  double Gain = 1;
  int ECGFormat = 0;  // 1: the column holds heart rates in bpm
  bool RemoveEct = false;
  int MaxDRRI = 20;  // % from the previous interval, 1..100
};
TBurdickOptions BurdickOptions();
void SetBurdickOptions(const TBurdickOptions& options);
inline constexpr int BurdickMinDRRI = 1, BurdickMaxDRRI = 100;

// Line 1 is "Msec" S "Beat" S "RR" S "HR", S being ";" when the line holds one,
// else ",".
bool BurdickSignature(const std::string& source);

// What the dialog shows and the conversion starts from.
struct TBurdickPreview {
  std::vector<std::string> Lines;  // the header and 11 data lines split into fields
  std::string StartText;           // field 1 of the first data line
  double PrevRR = 0;               // the value column of the first data line
};
// Lowers options.Column to the header's last column when needed.
TBurdickPreview BurdickPreview(const std::string& source, TBurdickOptions& options);

TConversion ConvertBurdick(const std::string& source, TBurdickOptions& options, TRRIWriter& out,
                           const TProgress& progress);
TImporter BurdickImporter();

}  // namespace belvaro
