#pragma once
// The importer of the H-Scribe holter text export (input kind 13): a block of
// patient demographics, then a table of beat times in samples with a beat
// label. The RRI and patient-record files are named after the patient and the
// recording date. With the correction on, an interval that strays from a
// running reference interval is replaced by it (after an abnormal beat) or
// left out of the file (after a normal one).
#include <array>
#include <string>
#include <vector>

#include "analysis/interchange/ImportFrame.h"

namespace belvaro {

// Options of the section "Mortara Format"; the rate and the number of
// reference intervals come from the settings file only.
struct TMortaraOptions {
  int SamplingRate = 180;  // Hz of the beat times
  bool RemoveEct = false;
  int MaxDRRI = 20;  // % from the reference interval, 1..100
  int NrRRI = 10;    // intervals averaged into the first reference
};
TMortaraOptions MortaraOptions();
void SetMortaraOptions(const TMortaraOptions& options);
inline constexpr int MortaraMinDRRI = 1, MortaraMaxDRRI = 100;

// Line 4 is "Patient demographics".
bool MortaraSignature(const std::string& source);

// The demographics block (lines 6 to 22) and what is built from it.
struct TMortaraHeader {
  std::vector<std::string> Labels, Values;  // as the dialog shows them
  std::string Name;        // patient name " ; " record date, file-name characters only
  std::string RecordDate;  // "Record Date"
  std::string StartTime;   // "Start Time"
  std::array<std::string, 12> PatientRecord;  // lines 1..12 of the patient-record file
};
TMortaraHeader MortaraHeader(const std::string& source);
// The RRI file of a source: its folder, the header's name (the source's own
// name when that holds no letter or digit) and ".RRI".
std::string MortaraOutputName(const std::string& source);

// A clock time as the export writes it ("9:05:03", "09:05:03 PM", "12 AM")
// in ms since midnight; false when it is none.
bool ReadClockTime(const std::string& text, double& msOfDay);

TConversion ConvertMortara(const std::string& source, const TMortaraOptions& options,
                           TRRIWriter& out, const TProgress& progress);
TImporter MortaraImporter();

}  // namespace belvaro
