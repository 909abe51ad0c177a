#pragma once
// The information box that explains why a file was not accepted.
#include "analysis/core/ExMessage.h"
#include "platform/qt/ExForm.h"

namespace belvaro {

using platform::TExForm;

// Fills the box for a file that is not a `formatText` file, for the running
// edition, with the warning sound, and shows it modally.
void ExMessage(TExForm& box, bool isPlaceholder, const std::string& formatText,
               const std::string& note, const TExampleFiles& examples);

}  // namespace belvaro
