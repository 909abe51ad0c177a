#include "analysis/core/Help.h"

#include "analysis/core/Editions.h"
#include "analysis/core/Settings.h"
#include "analysis/core/Variable.h"
#include "platform/Prompt.h"

namespace belvaro {

std::string HelpDocumentPath() {
  std::string name = CurrentEdition().HelpProgram;
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return ProgramFile(name + ".html");
}

void ShowHelpContents(const std::function<void(const std::string& path)>& open) {
  const std::string path = HelpDocumentPath();
  if (FileCanBeOpened(path)) {
    open(path);
    return;
  }
  auto& prompt = platform::CurrentPrompt();
  prompt.Beep();
  prompt.Message(platform::PromptKind::Information,
                 std::string("Veltrasin ") + CurrentEdition().Key +
                     " Help file is NOT installed on this computer!");
}

}  // namespace belvaro
