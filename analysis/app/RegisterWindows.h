#pragma once

namespace belvaro {

// Registers every analysis window and importer with the main window; called
// once before the main window is created.
void RegisterWindows();

}  // namespace belvaro
