/*
 * Names the edition's help document and opens it through the shared document opener.
 */
#include "analysis/core/Help.h"

#include "analysis/core/Editions.h"
#include "analysis/core/Settings.h"
#include "analysis/core/Variable.h"

namespace belvaro {

std::string HelpDocumentName() {
  std::string name = CurrentEdition().HelpProgram;
  // Only the last extension is removed: "Korvhelp_Help.exe" gives "Korvhelp_Help.html", and a name
  // without '.' is kept whole.
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name + ".html";
}

std::string HelpDocumentPath() { return ShippedDocument(HelpDocumentName()); }

std::string InputKindHelpSection(int kind) { return "kind-" + std::to_string(kind); }

void ShowHelpContents(const std::function<bool(const std::string& path)>& open) {
  const std::string path = HelpDocumentPath();
  OpenProgramDocument(path,
                      std::string("Veltrasin ") + CurrentEdition().Key +
                          " Help file is NOT installed on this computer!",
                      HelpNotOpenedText(path), open);
}

}  // namespace belvaro
