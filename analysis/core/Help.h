#pragma once
// The help command of every window: the edition's help document, opened by
// the desktop's viewer.
#include <functional>
#include <string>

namespace belvaro {

// The edition's help document in the program folder: the help program's name
// with ".html" in place of ".exe".
std::string HelpDocumentPath();

// Opens the help document through `open` when it exists; otherwise beeps and
// says that it is not installed.
void ShowHelpContents(const std::function<void(const std::string& path)>& open);

}  // namespace belvaro
