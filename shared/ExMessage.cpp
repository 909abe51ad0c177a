/*
 * Builds the information box shown for a file that is not of the expected format, without any
 * window. IsExamplePlaceholder recognises a placeholder file by its name. TExampleFiles::For picks
 * the edition's example name. ExMessageLines uses both, together with the caller's canOpen test,
 * to decide which of the five lines to fill and whether the help link shows.
 */
#include "shared/ExMessage.h"

#include <filesystem>

namespace shared {

bool IsExamplePlaceholder(const std::string& fileName) {
  const std::string name = std::filesystem::path(fileName).filename().string();
  const auto dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  // The folder and the last extension are dropped first, so "x/PULSENOTE.txt" has the stem
  // "PULSENOTE" and is a placeholder. A name without a dot is taken whole.
  return stem.size() >= 4 && stem.compare(stem.size() - 4, 4, "NOTE") == 0;
}

const std::string& TExampleFiles::For(char editionCode) const {
  // A static empty string, so the reference returned for an unknown code stays valid after the
  // call.
  static const std::string none;
  switch (editionCode) {
    case 'a':
      return A;
    case 'b':
      return B;
    case 'f':
      return F;
    case 'g':
      return G;
    case 'k':
      return K;
    default:
      return none;
  }
}

TExMessageText ExMessageLines(bool isPlaceholder, const std::string& formatText,
                              const std::string& note, const TExampleFiles& examples,
                              char editionCode, const std::string& exampleFolder,
                              const std::string& helpDocument,
                              const std::function<bool(const std::string&)>& canOpen) {
  TExMessageText box;
  box.MemoVisible = formatText == AcqKnowledgeOldFormatText;
  const std::string& example = examples.For(editionCode);
  const std::string notIncluded = "The example file is not included in the downloaded package.";
  if (isPlaceholder) {
    box.Lines[2] = notIncluded;
    box.Line3Bold = true;
    if (example.empty()) return box;
  }
  if (!example.empty()) {
    const std::string path = (std::filesystem::path(exampleFolder) / example).string();
    if (!isPlaceholder)
      box.Lines[0] =
          "Selected file is not " + formatText + " compatible file" + (note.empty() ? "." : "");
    box.Lines[1] = note;
    // An empty canOpen counts as "cannot be read", so the box takes the longer branch with the
    // help link.
    const bool exists = canOpen && canOpen(path);
    if (exists) {
      box.Lines[2] = "The file format should be identical to the format of the example file:";
      box.Lines[3] = path + ".";
    } else {
      box.Lines[2] = "The file format should be identical to the format of the example file.";
      box.Lines[3] =
          "For technical reasons the full example file is not included in the downloaded "
          "package.";
      box.Lines[4] = "For this format's description in the Help file, ";
      box.LinkVisible = true;
      box.LinkCaption = "click here.";
      box.LinkDocument = helpDocument;
      box.LinkSection = examples.HelpSection;
    }
  } else {
    box.Lines[1] = "Selected file is not " + formatText + " compatible file.";
    box.Lines[3] = notIncluded;
  }
  return box;
}

}  // namespace shared
