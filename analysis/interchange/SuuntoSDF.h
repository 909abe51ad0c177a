#pragma once
// The Suunto SDF importer (input kind 20): KEY=VALUE header lines with the
// start of the recording under "STARTTIME", then one RR interval in ms per
// line. No options.
#include <string>

#include "analysis/interchange/ImportFrame.h"

namespace belvaro {

// The header line's date and time from a STARTTIME value ("15.03.2004
// 10:15:30" gives "15/03/2004" and "10:15:30"; "3/15/2004 02:05:09 PM" gives
// "3/15/2004" and "14:05:09"). The time is empty when the value has none or
// its hours are no number.
struct TSuuntoStart {
  std::string DateText, TimeText;
};
TSuuntoStart SuuntoStart(const std::string& value);

// True when the file has a line whose key is exactly "STARTTIME".
bool SuuntoSignature(const std::string& source);

TConversion ConvertSuunto(const std::string& source, TRRIWriter& out, const TProgress& progress);

TImporter SuuntoImporter();

}  // namespace belvaro
