#pragma once
// The messages with which the device importers refuse a file they cannot read
// whole, and the conversion results that carry them.
#include <cstdint>
#include <string>

#include "analysis/interchange/ImportFrame.h"

namespace belvaro {

// "Line n of the file F " + what.
std::string LineMessage(const std::string& source, int64_t line, const std::string& what);
// The file ends before the line `marker` that the format needs.
std::string MissingLineMessage(const std::string& source, const std::string& marker);
std::string ReadErrorMessage(const std::string& source);

// An importer of `kind` writing two-decimal lines; options, where a format has
// them, are added by the caller.
TImporter BeatFileImporter(int kind, decltype(TImporter::Signature) signature,
                           decltype(TImporter::Convert) convert);
TConversion NotCompatibleConversion(const std::string& remark = {});

}  // namespace belvaro
