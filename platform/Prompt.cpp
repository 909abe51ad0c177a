/*
 * Routes the program's message boxes and file dialogs through one current Prompt. When none is
 * set, a fallback writes each message to standard error, answers with the button that changes
 * nothing and picks no file. ScopedPrompt installs a prompt for its lifetime and then puts back
 * the one before it. ScriptedPrompt records every box and dialog and answers from queued answers
 * and files, noting a failure where a question has no scripted answer or the answer is not one of
 * the box's buttons. Helpers split file filters, turn carriage returns into newlines and keep long
 * message lists short.
 */
#include "platform/Prompt.h"

#include <iostream>

namespace platform {
namespace {

// The label the fallback prints before a message; "" only for a value outside the enum.
const char* KindName(PromptKind kind) {
  switch (kind) {
    case PromptKind::Information:
      return "Information";
    case PromptKind::Warning:
      return "Warning";
    case PromptKind::Error:
      return "Error";
    case PromptKind::Confirmation:
      return "Confirmation";
  }
  return "";
}

// Whether a box with these buttons can give this answer; a scripted answer that fails this is
// refused.
bool Offers(PromptButtons buttons, PromptAnswer answer) {
  switch (buttons) {
    case PromptButtons::Ok:
      return answer == PromptAnswer::Ok;
    case PromptButtons::OkCancel:
      return answer == PromptAnswer::Ok || answer == PromptAnswer::Cancel;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoDefaultNo:
      return answer == PromptAnswer::Yes || answer == PromptAnswer::No;
    case PromptButtons::YesNoCancel:
      return answer == PromptAnswer::Yes || answer == PromptAnswer::No ||
             answer == PromptAnswer::Cancel;
    case PromptButtons::Retry:
      return answer == PromptAnswer::Retry;
  }
  return false;
}

// The answer that changes nothing: what closing the box would give.
PromptAnswer CautiousAnswer(PromptButtons buttons) {
  switch (buttons) {
    case PromptButtons::Ok:
      return PromptAnswer::Ok;
    case PromptButtons::Retry:
      return PromptAnswer::Retry;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoDefaultNo:
      return PromptAnswer::No;
    case PromptButtons::OkCancel:
    case PromptButtons::YesNoCancel:
      return PromptAnswer::Cancel;
  }
  return PromptAnswer::Cancel;
}

// Never waits for anyone: a YesNoCancel box prints "Confirmation (caption): text" and returns
// Cancel, and every file dialog returns nothing, as if cancelled.
class FallbackPrompt : public Prompt {
 public:
  PromptAnswer Message(PromptKind kind, const std::string& text, PromptButtons buttons,
                       const std::string& caption) override {
    std::cerr << KindName(kind) << (caption.empty() ? "" : " (" + caption + ")") << ": "
              << DisplayText(text) << "\n";
    return CautiousAnswer(buttons);
  }
  void Beep() override {}
  std::optional<std::string> OpenFileName(const std::string&, const std::string&,
                                          const std::string&, int*) override {
    return std::nullopt;
  }
  std::optional<std::string> SaveFileName(const std::string&, const std::string&,
                                          const std::string&, int*, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> FolderName(const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

FallbackPrompt fallbackPrompt;
// Null means the fallback serves.
Prompt* currentPrompt = nullptr;

}  // namespace

void Prompt::Error(const std::string& text, const std::string& caption) {
  // The beep comes before the box, so a prompt that counts beeps has already counted it when the
  // box is shown.
  Beep();
  Message(PromptKind::Error, text, PromptButtons::Ok, caption);
}

Prompt& CurrentPrompt() { return currentPrompt ? *currentPrompt : fallbackPrompt; }

void SetCurrentPrompt(Prompt* prompt) { currentPrompt = prompt; }

// The saved prompt may be null, which restores the fallback. Scopes must end in reverse order of
// their start, or an outer scope's prompt comes back too early or too late.
ScopedPrompt::ScopedPrompt(Prompt& prompt) : previous_(currentPrompt) { SetCurrentPrompt(&prompt); }

ScopedPrompt::~ScopedPrompt() { SetCurrentPrompt(previous_); }

// "Text|*.txt; *.log|All|*.*" splits at each bar into four parts, giving two filters: "Text" with
// "*.txt" and "*.log", and "All" with "*.*". An empty string gives no parts at all, and a filter
// ending in '|' gives a last empty part.
std::vector<FileFilter> ParseFileFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= filter.size() && !filter.empty()) {
    std::size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<FileFilter> filters;
  // Parts are taken in pairs of description and pattern list; an odd last description has no
  // patterns and is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileFilter f{parts[i], {}};
    const std::string& list = parts[i + 1];
    std::size_t from = 0;
    while (from <= list.size()) {
      std::size_t semi = list.find(';', from);
      if (semi == std::string::npos) semi = list.size();
      std::string pattern = list.substr(from, semi - from);
      // A pattern of spaces only, or an empty one between two semicolons, is skipped; others lose
      // their outer spaces.
      const auto first = pattern.find_first_not_of(' ');
      if (first != std::string::npos)
        f.patterns.push_back(pattern.substr(first, pattern.find_last_not_of(' ') - first + 1));
      from = semi + 1;
    }
    filters.push_back(std::move(f));
  }
  return filters;
}

std::string DisplayText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both "\r\n" and a lone "\r" become one "\n", so "a\r\n\r\nb" shows as "a\n\nb".
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string MessageListText(const std::vector<std::string>& messages) {
  // However many keys a file spoils, the box stays short. One more is shown
  // rather than counted.
  constexpr std::size_t kShown = 10;
  // Eleven messages are all shown; twelve show ten and end with "And 2 more problems.", so the
  // line never says "1 more".
  const std::size_t shown = messages.size() <= kShown + 1 ? messages.size() : kShown;
  std::string text;
  for (std::size_t k = 0; k < shown; ++k) text += (k > 0 ? "\r\n\r\n" : "") + messages[k];
  if (shown < messages.size())
    text += "\r\n\r\nAnd " + std::to_string(messages.size() - shown) + " more problems.";
  return text;
}

PromptAnswer ScriptedPrompt::Message(PromptKind kind, const std::string& text,
                                     PromptButtons buttons, const std::string& caption) {
  // Each box is recorded with the number of beeps heard so far.
  messages_.push_back(Shown{kind, text, buttons, caption, beeps_});
  // A box with a single button needs no scripted answer.
  if (buttons == PromptButtons::Ok) return PromptAnswer::Ok;
  if (buttons == PromptButtons::Retry) return PromptAnswer::Retry;
  if (answers_.empty()) {
    Fail("unscripted question: " + DisplayText(text));
    // The run goes on with the cautious answer, and the failure stays recorded.
    return CautiousAnswer(buttons);
  }
  const PromptAnswer answer = answers_.front();
  answers_.pop_front();
  // A refused answer is still taken from the queue, so the answers after it move up one question.
  if (!Offers(buttons, answer)) {
    Fail("scripted answer is not a button of: " + DisplayText(text));
    return CautiousAnswer(buttons);
  }
  return answer;
}

std::optional<std::string> ScriptedPrompt::OpenFileName(const std::string& caption,
                                                        const std::string& folder,
                                                        const std::string& filter,
                                                        int* filterIndex) {
  return NextFile(Dialog::Open, caption, folder, filter, filterIndex);
}

std::optional<std::string> ScriptedPrompt::SaveFileName(const std::string& caption,
                                                        const std::string& folder,
                                                        const std::string& filter, int* filterIndex,
                                                        const std::string&) {
  return NextFile(Dialog::Save, caption, folder, filter, filterIndex);
}

std::optional<std::string> ScriptedPrompt::FolderName(const std::string& caption,
                                                      const std::string& folder) {
  return NextFile(Dialog::Folder, caption, folder, "", nullptr);
}

std::optional<std::string> ScriptedPrompt::NextFile(Dialog::Type type, const std::string& caption,
                                                    const std::string& folder,
                                                    const std::string& filter, int* filterIndex) {
  // The dialog is recorded with the caller's filter index as it was on entry, or 0 where there is
  // none.
  dialogs_.push_back(Dialog{type, caption, folder, filter, filterIndex ? *filterIndex : 0});
  if (files_.empty()) {
    Fail("unscripted file dialog: " + caption);
    return std::nullopt;
  }
  auto [name, index] = files_.front();
  files_.pop_front();
  // A scripted index of 0 leaves the caller's filter index as it was.
  if (filterIndex && index != 0) *filterIndex = index;
  return name;
}

void ScriptedPrompt::Fail(const std::string& what) {
  // Printed at once and kept for later checks.
  std::cerr << "ScriptedPrompt: " << what << "\n";
  failures_.push_back(what);
}

}  // namespace platform
