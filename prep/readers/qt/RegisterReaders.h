#pragma once
// The one table that registers the recording readers' format-open handlers
// with the main window at start-up.

namespace prep {

// Registers every reader's handler; called once at start-up.
void RegisterReaders();

}  // namespace prep
