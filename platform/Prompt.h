#pragma once
// Every message box, question, beep and file dialog of the programs goes
// through Prompt, so that core code never shows a window and tests script the
// answers and read the texts. The program installs the Qt prompt at start-up
// (platform/qt/QtPrompt.h); tests install a ScriptedPrompt.
//
// Message texts use "\r\n" for a line break. File filters use the
// "Description|*.ext;*.ext2|Description|*.*" form, and filter indexes count
// from 1.
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class PromptKind { Information, Warning, Error, Confirmation };
// Retry is a single Retry button: the box offers no other way on.
// YesNoDefaultNo: Yes and No with No as the default (Enter, Esc), for a
// question whose Yes gives up work.
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, Retry, YesNoDefaultNo };
enum class PromptAnswer { Ok, Cancel, Yes, No, Retry };

class Prompt {
 public:
  virtual ~Prompt() = default;
  // Shows a modal message and returns the button chosen. An empty caption
  // means the program's title.
  virtual PromptAnswer Message(PromptKind kind, const std::string& text,
                               PromptButtons buttons = PromptButtons::Ok,
                               const std::string& caption = "") = 0;
  virtual void Beep() = 0;
  // The chosen file, or nothing when cancelled. *filterIndex (1-based) gives
  // the filter shown first and receives the one chosen.
  virtual std::optional<std::string> OpenFileName(const std::string& caption,
                                                  const std::string& folder,
                                                  const std::string& filter,
                                                  int* filterIndex = nullptr) = 0;
  // As OpenFileName; fileName is the name proposed.
  virtual std::optional<std::string> SaveFileName(const std::string& caption,
                                                  const std::string& folder,
                                                  const std::string& filter,
                                                  int* filterIndex = nullptr,
                                                  const std::string& fileName = "") = 0;
  virtual std::optional<std::string> FolderName(const std::string& caption,
                                                const std::string& folder) = 0;

  // The common error report: a beep, then an error box with OK.
  void Error(const std::string& text, const std::string& caption = "");
};

// The prompt in use. Until a program or test sets one, a fallback writes every
// message to standard error and takes the cautious answer (Cancel, or No
// where there is no Cancel) without waiting for anyone.
Prompt& CurrentPrompt();
// Installs `prompt` (not owned); nullptr restores the fallback.
void SetCurrentPrompt(Prompt* prompt);

// Installs a prompt for the life of the scope and restores the previous one.
class ScopedPrompt {
 public:
  explicit ScopedPrompt(Prompt& prompt);
  ~ScopedPrompt();
  ScopedPrompt(const ScopedPrompt&) = delete;
  ScopedPrompt& operator=(const ScopedPrompt&) = delete;

 private:
  Prompt* previous_;
};

// One entry of a file filter: "Text Files (*.txt)" and its patterns
// {"*.txt"}.
struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;
};
std::vector<FileFilter> ParseFileFilter(const std::string& filter);

// "\r\n" (and a lone "\r") as "\n", for display.
std::string DisplayText(const std::string& text);

// The messages of one start as the text of one box, a paragraph each, so
// that they are read together: the first ten whole and the others counted.
std::string MessageListText(const std::vector<std::string>& messages);

// A prompt for tests. Questions take their answers from a queue, and file
// dialogs their names; every message, beep and dialog is recorded. A question
// or dialog that finds its queue empty, or an answer that is not one of the
// buttons shown, is never waited for: it is recorded in Failures(), printed to
// standard error, and answered cautiously. A test checks
// EXPECT_TRUE(prompt.Failures().empty()).
class ScriptedPrompt : public Prompt {
 public:
  struct Shown {
    PromptKind kind;
    std::string text;
    PromptButtons buttons;
    std::string caption;
    int beepsBefore;  // beeps heard before this message, counted from the start
  };
  struct Dialog {
    enum Type { Open, Save, Folder } type;
    std::string caption;
    std::string folder;
    std::string filter;
    int filterIndex;  // as passed in (0 when no index was given)
  };

  ScriptedPrompt() = default;

  // Answers for the next questions (boxes with more than an OK button).
  void Answer(PromptAnswer answer) { answers_.push_back(answer); }
  // Result of the next file or folder dialog: a name, or nothing (cancel);
  // filterIndex, when not 0, is what the dialog reports as chosen.
  void ChooseFile(std::optional<std::string> name, int filterIndex = 0) {
    files_.emplace_back(std::move(name), filterIndex);
  }

  PromptAnswer Message(PromptKind kind, const std::string& text,
                       PromptButtons buttons = PromptButtons::Ok,
                       const std::string& caption = "") override;
  void Beep() override { ++beeps_; }
  std::optional<std::string> OpenFileName(const std::string& caption, const std::string& folder,
                                          const std::string& filter,
                                          int* filterIndex = nullptr) override;
  std::optional<std::string> SaveFileName(const std::string& caption, const std::string& folder,
                                          const std::string& filter, int* filterIndex = nullptr,
                                          const std::string& fileName = "") override;
  std::optional<std::string> FolderName(const std::string& caption,
                                        const std::string& folder) override;

  const std::vector<Shown>& Messages() const { return messages_; }
  const std::vector<Dialog>& Dialogs() const { return dialogs_; }
  int Beeps() const { return beeps_; }
  // The text of the last message; empty when none was shown.
  std::string LastText() const { return messages_.empty() ? "" : messages_.back().text; }
  const std::vector<std::string>& Failures() const { return failures_; }
  // Answers and file names scripted but never asked for.
  std::size_t Unused() const { return answers_.size() + files_.size(); }

 private:
  std::optional<std::string> NextFile(Dialog::Type type, const std::string& caption,
                                      const std::string& folder, const std::string& filter,
                                      int* filterIndex);
  void Fail(const std::string& what);

  std::deque<PromptAnswer> answers_;
  std::deque<std::pair<std::optional<std::string>, int>> files_;
  std::vector<Shown> messages_;
  std::vector<Dialog> dialogs_;
  std::vector<std::string> failures_;
  int beeps_ = 0;
};

}  // namespace platform
