#include "analysis/interchange/BeatFileMessages.h"

#include <utility>

namespace belvaro {

std::string LineMessage(const std::string& source, int64_t line, const std::string& what) {
  return "Line " + std::to_string(line) + " of the file " + source + " " + what;
}

std::string MissingLineMessage(const std::string& source, const std::string& marker) {
  return "The file " + source + " ends without the line \"" + marker + "\"; nothing was converted.";
}

std::string ReadErrorMessage(const std::string& source) { return UnreadableSource(source).Message; }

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
