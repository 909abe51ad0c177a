/*
 * Finds the program's documents, opens them, and chooses what the user is told when that fails.
 * ProgramDocumentPath prefers the shipped copy over the program folder's. OpenProgramDocument
 * stores, under the normalized path, the text to show if the viewer fails later.
 * ProgramDocumentNotShown looks that text up and falls back to DocumentNotShownText, so a path
 * must pass through OpenProgramDocument for its own text to be used.
 */
#include "platform/ProgramDocument.h"

#include <filesystem>
#include <map>

#include "platform/FileInfo.h"
#include "platform/Prompt.h"

namespace platform {

namespace {

// What to say when the viewer of a document fails after it started, by the
// document's path.
std::map<std::string, std::string>& NotShownTexts() {
  static std::map<std::string, std::string> texts;
  return texts;
}

std::string Key(const std::string& path) {
  // Purely textual, with no file system access: "a/./b" and "a/b" find the same stored text.
  return std::filesystem::path(path).lexically_normal().string();
}

}  // namespace

std::string ProgramDocumentPath(const std::string& shippedFolder, const std::string& programFolder,
                                const std::string& name) {
  const std::string shipped = shippedFolder + "/" + name;
  // An empty shipped folder would give "/name" at the root, so it is skipped.
  if (!shippedFolder.empty() && FileCanBeOpened(shipped)) return shipped;
  return programFolder + "/" + name;
}

std::string HelpNotOpenedText(const std::string& path) {
  return "The Help file cannot be shown: no program on this computer could show "
         "it!\r\n\r\nOpen it with a web browser:\r\n" +
         path;
}

void OpenProgramDocument(const std::string& path, const std::string& missingText,
                         const std::string& notOpenedText,
                         const std::function<bool(const std::string& path)>& open) {
  auto& prompt = CurrentPrompt();
  if (FileCanBeOpened(path)) {
    // Stored before opening because the viewer may fail after open returned true; opening the same
    // path again replaces the text.
    NotShownTexts()[Key(path)] = notOpenedText;
    // When open returns false, the same text is shown at once instead.
    if (open(path)) return;
    prompt.Beep();
    prompt.Message(PromptKind::Information, notOpenedText);
    return;
  }
  prompt.Beep();
  prompt.Message(PromptKind::Information, missingText);
}

std::string DocumentNotShownText(const std::string& path) {
  return "The document cannot be shown: no program on this computer could show "
         "it!\r\n\r\nIt is the file:\r\n" +
         path;
}

void ProgramDocumentNotShown(const std::string& path) {
  const auto& texts = NotShownTexts();
  // A path never opened through OpenProgramDocument gets the general text naming the file.
  const auto told = texts.find(Key(path));
  auto& prompt = CurrentPrompt();
  prompt.Beep();
  prompt.Message(PromptKind::Information,
                 told != texts.end() ? told->second : DocumentNotShownText(path));
}

}  // namespace platform
