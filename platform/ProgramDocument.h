#pragma once
// Documents both programs ship in their folder (help, the CZF paper): opened
// by the desktop's viewer, with a message the user can act on when that
// cannot be done.
#include <functional>
#include <string>

namespace platform {

// Where a shipped document is opened from: the shipped folder's copy when it
// holds one, so that an older copy seeded into a per-user folder is never
// shown; else the program folder's (a document placed there by hand).
std::string ProgramDocumentPath(const std::string& shippedFolder, const std::string& programFolder,
                                const std::string& name);

// The message when the desktop could not open the help document at `path`.
std::string HelpNotOpenedText(const std::string& path);

// Opens `path` through `open` when it can be read; otherwise beeps and shows
// `missingText`. When `open` fails (no viewer), beeps and shows
// `notOpenedText`; so does ProgramDocumentNotShown(path) later.
void OpenProgramDocument(const std::string& path, const std::string& missingText,
                         const std::string& notOpenedText,
                         const std::function<bool(const std::string& path)>& open);

// The desktop's opener may start and then find no program for the document:
// whoever watches the opener calls this then (never for a viewer that ran,
// whatever its end). Beeps and shows what OpenProgramDocument was told to say
// for `path`, or DocumentNotShownText(path) for a document it never opened.
void ProgramDocumentNotShown(const std::string& path);
std::string DocumentNotShownText(const std::string& path);

}  // namespace platform
