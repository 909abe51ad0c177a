#pragma once
// The help command of every window: the edition's help document, opened by
// the desktop's viewer.
#include <functional>
#include <string>

#include "platform/ProgramDocument.h"

namespace belvaro {

// The edition's help document: the help program's name with ".html" in
// place of ".exe".
std::string HelpDocumentName();
// The same in the program folder.
std::string HelpDocumentPath();

// The section of the help document on the input kind (1..21), which the
// information box of a file not of that kind links to.
std::string InputKindHelpSection(int kind);

// Opens the help document through `open` when it exists; otherwise beeps and
// says that it is not installed. When `open` returns false (the desktop has
// no viewer for it), beeps and names the document, so the user can open it.
void ShowHelpContents(const std::function<bool(const std::string& path)>& open);

// Shared with the file-preparation program.
using platform::HelpNotOpenedText;
using platform::OpenProgramDocument;

}  // namespace belvaro
