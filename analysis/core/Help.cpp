#include "analysis/core/Help.h"

#include "analysis/core/Editions.h"
#include "analysis/core/Settings.h"
#include "analysis/core/Variable.h"
#include "platform/Prompt.h"

namespace belvaro {

std::string HelpDocumentName() {
  std::string name = CurrentEdition().HelpProgram;
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name + ".html";
}

std::string HelpDocumentPath() { return ProgramFile(HelpDocumentName()); }

std::string InputKindHelpSection(int kind) { return "kind-" + std::to_string(kind); }

std::string HelpNotOpenedText(const std::string& path) {
  return "The Help file cannot be shown: no program to view it was found on this "
         "computer!\r\n\r\nOpen it with a web browser:\r\n" +
         path;
}

void OpenProgramDocument(const std::string& path, const std::string& missingText,
                         const std::string& notOpenedText,
                         const std::function<bool(const std::string& path)>& open) {
  auto& prompt = platform::CurrentPrompt();
  if (FileCanBeOpened(path)) {
    if (open(path)) return;
    prompt.Beep();
    prompt.Message(platform::PromptKind::Information, notOpenedText);
    return;
  }
  prompt.Beep();
  prompt.Message(platform::PromptKind::Information, missingText);
}

void ShowHelpContents(const std::function<bool(const std::string& path)>& open) {
  const std::string path = HelpDocumentPath();
  OpenProgramDocument(path,
                      std::string("Veltrasin ") + CurrentEdition().Key +
                          " Help file is NOT installed on this computer!",
                      HelpNotOpenedText(path), open);
}

}  // namespace belvaro
