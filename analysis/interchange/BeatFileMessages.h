#pragma once
// The messages with which the device importers refuse a file they cannot read
// whole, the conversion results that carry them, and the block-wise reading of
// their binary files.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// The first `count` bytes of a file (fewer when it is shorter); ok false when
// it cannot be read.
std::vector<uint8_t> FileHead(const std::string& source, std::size_t count, bool& ok);

// Hands the bytes of `source` from offset `from` to its end to `visit` a block
// at a time (bytes, count, offset of the first), so that a binary file of any
// size is walked in fixed memory. Every block but the last is 64 KiB, a
// multiple of the record sizes of the formats (2 and 128 bytes), so records
// that start at `from` never straddle two blocks. Stops when `visit` returns
// false. False when the file cannot be read.
using TBlockVisit = std::function<bool(const uint8_t* bytes, std::size_t count, uint64_t at)>;
bool ForEachFileBlock(const std::string& source, uint64_t from, const TBlockVisit& visit);

}  // namespace belvaro
