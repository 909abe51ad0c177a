/*
 * Tests the prompt layer with a ScriptedPrompt, which returns queued answers and file choices and
 * records every message, dialog, beep and failure. ScopedPrompt makes a scripted prompt the one
 * that CurrentPrompt() returns, so code under test reaches it without being passed it. Unscripted
 * or unfitting requests return the cautious answer at once and are logged as failures. Filter
 * parsing and line-break normalising are tested last.
 */
#include "platform/Prompt.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// What core code does: ask through the current prompt.
bool AskToOverwrite(const std::string& name) {
  // Only an explicit Yes counts; No, Cancel or a failed prompt all read as "do not overwrite".
  return CurrentPrompt().Message(PromptKind::Confirmation, "Overwrite " + name + "?\r\nSure?",
                                 PromptButtons::YesNo) == PromptAnswer::Yes;
}

TEST(Prompt, ScriptedAnswersAndRecordedTexts) {
  ScriptedPrompt prompt;
  ScopedPrompt use(prompt);
  // Answers are used in queue order, so a.rri gets Yes and b.rri gets No.
  prompt.Answer(PromptAnswer::Yes);
  prompt.Answer(PromptAnswer::No);
  EXPECT_TRUE(AskToOverwrite("a.rri"));
  EXPECT_FALSE(AskToOverwrite("b.rri"));
  CurrentPrompt().Error("Invalid GAIN entry!\r\n(GAIN must be > 0 )", "Gain");
  ASSERT_EQ(prompt.Messages().size(), 3u);
  EXPECT_EQ(prompt.Messages()[0].text, "Overwrite a.rri?\r\nSure?");
  EXPECT_EQ(prompt.Messages()[2].kind, PromptKind::Error);
  EXPECT_EQ(prompt.Messages()[2].caption, "Gain");
  // beepsBefore is the beep count when the message was shown, so 1 means Error beeped before
  // recording its text.
  EXPECT_EQ(prompt.Messages()[2].beepsBefore, 1);  // the beep came first
  EXPECT_EQ(prompt.Beeps(), 1);
  EXPECT_TRUE(prompt.Failures().empty());
  EXPECT_EQ(prompt.Unused(), 0u);
}

TEST(Prompt, UnscriptedQuestionFailsWithoutWaiting) {
  ScriptedPrompt prompt;
  ScopedPrompt use(prompt);
  EXPECT_FALSE(AskToOverwrite("c.rri"));  // the cautious answer
  EXPECT_EQ(CurrentPrompt().Message(PromptKind::Warning, "Save?", PromptButtons::YesNoCancel),
            PromptAnswer::Cancel);
  prompt.Answer(PromptAnswer::Yes);  // not a button of an OK/Cancel box
  EXPECT_EQ(CurrentPrompt().Message(PromptKind::Warning, "Go on?", PromptButtons::OkCancel),
            PromptAnswer::Cancel);
  EXPECT_FALSE(CurrentPrompt().OpenFileName("Open", "/", "All|*.*"));
  // Four failures are expected: the two unscripted questions, the Yes that fits no OK/Cancel
  // button, and the unscripted open dialog.
  EXPECT_EQ(prompt.Failures().size(), 4u);
}

TEST(Prompt, InformationBoxesNeedNoScript) {
  ScriptedPrompt prompt;
  prompt.Answer(PromptAnswer::No);
  EXPECT_EQ(prompt.Message(PromptKind::Information, "Done."), PromptAnswer::Ok);
  EXPECT_EQ(prompt.Unused(), 1u);  // the scripted answer is kept for a question
  EXPECT_TRUE(prompt.Failures().empty());
}

TEST(Prompt, ScriptedFileDialogs) {
  ScriptedPrompt prompt;
  prompt.ChooseFile("/data/rec.hrm", 18);
  prompt.ChooseFile(std::nullopt);
  int index = 1;
  // The record keeps the filter index passed in (1), and then the scripted 18 is written back
  // through the pointer.
  EXPECT_EQ(prompt.OpenFileName("Open", "/data", "RRI|*.rri|Polar|*.hrm", &index), "/data/rec.hrm");
  EXPECT_EQ(index, 18);
  // A choice scripted as nullopt acts like a cancelled dialog and returns an empty result.
  EXPECT_FALSE(prompt.SaveFileName("Save", "/data", "Text|*.txt", &index, "x.txt"));
  ASSERT_EQ(prompt.Dialogs().size(), 2u);
  EXPECT_EQ(prompt.Dialogs()[0].filterIndex, 1);
  EXPECT_EQ(prompt.Dialogs()[1].type, ScriptedPrompt::Dialog::Save);
  EXPECT_TRUE(prompt.Failures().empty());
}

TEST(Prompt, FallbackNeverWaits) {
  SetCurrentPrompt(nullptr);
  EXPECT_EQ(CurrentPrompt().Message(PromptKind::Confirmation, "Quit?", PromptButtons::YesNo),
            PromptAnswer::No);
  EXPECT_FALSE(CurrentPrompt().OpenFileName("Open", "", ""));
}

TEST(Prompt, FileFilterAndDisplayText) {
  // Description and pattern fields alternate between '|', and a pattern field is split on ';' with
  // the spaces trimmed.
  const auto filters = ParseFileFilter("RRI files (*.rri)|*.rri; *.RRI|All|*.*");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].description, "RRI files (*.rri)");
  EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.rri", "*.RRI"}));
  EXPECT_EQ(filters[1].patterns, std::vector<std::string>{"*.*"});
  EXPECT_TRUE(ParseFileFilter("").empty());
  // "\r\n", a lone "\r" and "\n" all become one "\n".
  EXPECT_EQ(DisplayText("a\r\nb\rc\nd"), "a\nb\nc\nd");
}

}  // namespace
