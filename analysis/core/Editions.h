#pragma once
// Edition identity: one letter fixed in each program's main selects the
// long-term and small-animal flags, and every edition-dependent name comes
// from four-entry tables indexed by LongTermEdition * 2 + SmallAnimalEdition.
#include <array>
#include <string>

namespace belvaro {

struct TEditionNames {
  const char* Description;
  const char* Key;               // registry key and program title
  const char* PresentationFile;  // preference set 2
  const char* CustomFile;        // preference set 3
  const char* StandardFile;      // preference set 1
  const char* CommonFile;
  const char* HelpProgram;
  const char* SettingsFile;
};

extern const std::array<TEditionNames, 4> EditionTables;

// Sets EditionCode, LongTermEdition and SmallAnimalEdition; any letter other
// than 'a', 'b', 'f', 'g' leaves both flags off.
void DecodeEdition(char code);
int EditionIndex();
const TEditionNames& CurrentEdition();

// The default copy of a settings or preference file: the name before its
// first '.' followed by ".dfl".
std::string DefaultCopyName(const std::string& name);

}  // namespace belvaro
