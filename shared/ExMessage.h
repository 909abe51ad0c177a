#pragma once
// The information box shown when an opened or imported file is not of the
// expected format: which lines it shows, decided without a window so that the
// analysis program's file opening, its importers and the preparation
// program's readers share it.
#include <array>
#include <functional>
#include <string>

namespace shared {

// The maker's web site behind the link of the About box. No public site exists
// yet; a reserved name keeps the link from reaching someone else's server
// until the real address is known.
inline constexpr const char* MakerWebSite = "https://www.veltrasin.example/";

// True when the part of the file name before its last '.' ends in "NOTE"
// (capitals): the programs' placeholders for example files they do not ship.
bool IsExamplePlaceholder(const std::string& fileName);

// Example file names, one per edition code 'a', 'b', 'f', 'g', 'k'; an empty
// name means the edition has no example of this format.
struct TExampleFiles {
  std::string A, B, F, G, K;
  // The format's section (its anchor) in the program's help document.
  std::string HelpSection;
  // The name for `editionCode`; empty for any other code.
  const std::string& For(char editionCode) const;
};

struct TExMessageText {
  std::array<std::string, 5> Lines;  // lines 1..5 as [0..4]
  bool Line3Bold = false;
  bool LinkVisible = false;  // "click here." after line 5
  std::string LinkCaption;
  // The link leads to this section of this help document (a local file).
  std::string LinkDocument, LinkSection;
  bool MemoVisible = false;  // the AcqKnowledge 4.x export note
};

// The format whose box also carries the note on newer AcqKnowledge files.
inline constexpr const char* AcqKnowledgeOldFormatText = "an AcqKnowledge\u2122 (ver.<4.0) format";

// The box's lines for a file that is not a `formatText` file. The example
// path is exampleFolder/<name>; canOpen tells whether it can be read. The
// link names the format's section of helpDocument.
TExMessageText ExMessageLines(bool isPlaceholder, const std::string& formatText,
                              const std::string& note, const TExampleFiles& examples,
                              char editionCode, const std::string& exampleFolder,
                              const std::string& helpDocument,
                              const std::function<bool(const std::string&)>& canOpen);

}  // namespace shared
