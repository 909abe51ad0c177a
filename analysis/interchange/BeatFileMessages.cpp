/*
 * Builds the messages and results with which the device importers refuse a file, and reads their
 * binary files either as a short head of bytes or block by block from an offset. The functions
 * share no state. Each one that opens a file closes it before returning.
 */
#include "analysis/interchange/BeatFileMessages.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace belvaro {

std::string LineMessage(const std::string& source, int64_t line, const std::string& what) {
  return "Line " + std::to_string(line) + " of the file " + source + " " + what;
}

std::string MissingLineMessage(const std::string& source, const std::string& marker) {
  return "The file " + source + " ends without the line \"" + marker + "\"; nothing was converted.";
}

std::string ReadErrorMessage(const std::string& source) { return UnreadableSource(source).Message; }

// ok is false both when the file cannot be opened and when the read reports an error, and in
// either case the result is empty. A file shorter than count gives only the bytes read; for
// example, 10 bytes with count 16 gives 10.
std::vector<uint8_t> FileHead(const std::string& source, std::size_t count, bool& ok) {
  std::vector<uint8_t> head(count);
  std::FILE* f = std::fopen(source.c_str(), "rb");
  ok = f != nullptr;
  if (!f) return {};
  head.resize(std::fread(head.data(), 1, count, f));
  ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok ? head : std::vector<uint8_t>{};
}

bool ForEachFileBlock(const std::string& source, uint64_t from, const TBlockVisit& visit) {
  constexpr std::size_t kBlockBytes = std::size_t{1} << 16;
  // The deleter closes the file on every return path, including an early stop by visit.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(source.c_str(), "rb"), std::fclose);
  if (!f || ::fseeko(f.get(), static_cast<off_t>(from), SEEK_SET) != 0) return false;
  const auto block = std::make_unique<uint8_t[]>(kBlockBytes);
  for (uint64_t at = from;;) {
    const std::size_t got = std::fread(block.get(), 1, kBlockBytes, f.get());
    // fread returns 0 both at the end of the file and on an error; the ferror test after the loop
    // tells the two apart.
    if (got == 0) break;
    // visit asking to stop counts as a successful walk, not a read failure.
    if (!visit(block.get(), got, at)) return true;
    at += got;
  }
  return std::ferror(f.get()) == 0;
}

TImporter BeatFileImporter(int kind, decltype(TImporter::Signature) signature,
                           decltype(TImporter::Convert) convert) {
  TImporter importer;
  importer.Kind = kind;
  importer.Signature = std::move(signature);
  importer.Convert = std::move(convert);
  return importer;
}

TConversion NotCompatibleConversion(const std::string& remark) {
  TConversion result;
  result.Result = TConversion::Outcome::NotCompatible;
  result.Message = remark;
  return result;
}

}  // namespace belvaro
