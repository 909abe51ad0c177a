/*
 * Builds the wrong-format box for this program by passing shared::ExMessageLines the RRIsamples
 * folder and the help document's path.
 */
#include "analysis/core/ExMessage.h"

#include <filesystem>

#include "analysis/core/Help.h"
#include "analysis/core/Settings.h"
#include "analysis/core/Variable.h"

namespace belvaro {

std::string ExamplePath(const std::string& programFolder, const std::string& name) {
  return (std::filesystem::path(programFolder) / "RRIsamples" / name).string();
}

TExMessageText ExMessageText(bool isPlaceholder, const std::string& formatText,
                             const std::string& note, const TExampleFiles& examples,
                             char editionCode, const std::string& programFolder,
                             const std::function<bool(const std::string&)>& canOpen) {
  // An empty canOpen falls back to FileCanBeOpened.
  return shared::ExMessageLines(
      isPlaceholder, formatText, note, examples, editionCode,
      (std::filesystem::path(programFolder) / "RRIsamples").string(),
      platform::ProgramDocumentPath(ShippedFolder, programFolder, HelpDocumentName()),
      canOpen ? canOpen : [](const std::string& path) { return FileCanBeOpened(path); });
}

}  // namespace belvaro
