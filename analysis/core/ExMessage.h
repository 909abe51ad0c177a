#pragma once
// The information box for a file that is not of the expected format, as the
// analysis program shows it: its example files lie in "RRIsamples".
#include "shared/ExMessage.h"

namespace belvaro {

using shared::IsExamplePlaceholder;
using shared::MakerWebSite;
using shared::TExampleFiles;
using shared::TExMessageText;

// The box's lines for a file that is not a `formatText` file. The example
// path is programFolder/RRIsamples/<name>; canOpen tells whether it can be
// read (FileCanBeOpened when not given).
TExMessageText ExMessageText(bool isPlaceholder, const std::string& formatText,
                             const std::string& note, const TExampleFiles& examples,
                             char editionCode, const std::string& programFolder,
                             const std::function<bool(const std::string&)>& canOpen = {});

// The example path the box names: programFolder/RRIsamples/name.
std::string ExamplePath(const std::string& programFolder, const std::string& name);

}  // namespace belvaro
