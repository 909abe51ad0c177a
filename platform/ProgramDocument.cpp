#include "platform/ProgramDocument.h"

#include "platform/FileInfo.h"
#include "platform/Prompt.h"

namespace platform {

std::string ProgramDocumentPath(const std::string& shippedFolder, const std::string& programFolder,
                                const std::string& name) {
  const std::string shipped = shippedFolder + "/" + name;
  if (!shippedFolder.empty() && FileCanBeOpened(shipped)) return shipped;
  return programFolder + "/" + name;
}

std::string HelpNotOpenedText(const std::string& path) {
  return "The Help file cannot be shown: no program to view it was found on this "
         "computer!\r\n\r\nOpen it with a web browser:\r\n" +
         path;
}

void OpenProgramDocument(const std::string& path, const std::string& missingText,
                         const std::string& notOpenedText,
                         const std::function<bool(const std::string& path)>& open) {
  auto& prompt = CurrentPrompt();
  if (FileCanBeOpened(path)) {
    if (open(path)) return;
    prompt.Beep();
    prompt.Message(PromptKind::Information, notOpenedText);
    return;
  }
  prompt.Beep();
  prompt.Message(PromptKind::Information, missingText);
}

}  // namespace platform
