/*
 * Sounds the warning beep, fills the information box with text built for the running edition and
 * program folder, then shows it modally.
 */
#include "analysis/mainwindow/qt/ExForm.h"

#include "analysis/core/Variable.h"
#include "platform/Prompt.h"

namespace belvaro {

void ExMessage(TExForm& box, bool isPlaceholder, const std::string& formatText,
               const std::string& note, const TExampleFiles& examples) {
  platform::CurrentPrompt().Beep();
  box.Fill(ExMessageText(isPlaceholder, formatText, note, examples, EditionCode, ProgramFolder));
  box.exec();
}

}  // namespace belvaro
