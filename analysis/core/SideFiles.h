#pragma once
// The two side files beside a data file: the event-marker file ("ema") and
// the patient record file ("rec").
#include <string>
#include <string_view>

#include "analysis/core/RRIFile.h"
#include "shared/StrCon.h"

namespace belvaro {

// The data file's name with its last three characters replaced by `extension`
// ("rec.rri" with "ema" gives "rec.ema").
std::string SideFileName(const std::string& dataFileName, std::string_view extension);

// The characters of `s` that occur in `charSet`, in their order.
std::string KeepCharsInSet(std::string_view s, const CharSet& charSet);

// Characters a marker text keeps: blank, ( ) + , - . 0-9 : ; A-Z a-z.
extern const CharSet MarkerTextChars;

// Reads an event-marker file into MarkerTimes, MarkerTexts and MarkerCount:
// per line the time in ms ('.' or ','), a blank or TAB, the text (at most 80
// kept characters). Lines without a digit take no slot; a line with no blank
// or TAB is a time without text. Stops with a warning after 1000 markers.
// On failure no markers are held.
FileStatus LoadMarkerFile(const std::string& fileName);

// Writes MarkerTimes and MarkerTexts [1..MarkerCount] as time in ms with two
// decimals, a TAB and the text; whole or not at all.
FileStatus SaveMarkerFile(const std::string& fileName);

// The lines of the patient record file, from 1 (PatientRecord[k] holds line k).
namespace PatientLine {
inline constexpr int Name = 1, ID = 2, DateOfBirth = 3, Weight = 4, Height = 5, Sex = 6,
                     Physician = 7, Assistant = 8, FirstNote = 9, NoteLines = 4;
}

// Clears PatientRecord[1..12] and, when the file can be opened, reads its
// first twelve lines into it (missing lines stay empty). An absent file is no
// failure.
FileStatus LoadPatientRecord(const std::string& fileName);

// Writes PatientRecord[1..12], one line each, whole or not at all. Refuses an
// empty file name (no data file loaded).
FileStatus SavePatientRecord(const std::string& fileName);

}  // namespace belvaro
