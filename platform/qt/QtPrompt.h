#pragma once
// The prompt of the running programs: QMessageBox, QFileDialog and the
// desktop's beep, each owned by the active window.
#include "platform/Prompt.h"

class QString;

namespace platform {

class QtPrompt : public Prompt {
 public:
  PromptAnswer Message(PromptKind kind, const std::string& text,
                       PromptButtons buttons = PromptButtons::Ok,
                       const std::string& caption = "") override;
  void Beep() override;
  std::optional<std::string> OpenFileName(const std::string& caption, const std::string& folder,
                                          const std::string& filter,
                                          int* filterIndex = nullptr) override;
  std::optional<std::string> SaveFileName(const std::string& caption, const std::string& folder,
                                          const std::string& filter, int* filterIndex = nullptr,
                                          const std::string& fileName = "") override;
  std::optional<std::string> FolderName(const std::string& caption,
                                        const std::string& folder) override;
};

// "Text (*.txt)|*.txt|All|*.*" as Qt's filters: the description (with its
// patterns appended when it does not show them), then in the last
// parentheses the patterns in either case, which Qt applies and the dialogs
// do not show.
QString QtFilterText(const std::string& filter);

}  // namespace platform
