#pragma once
// The desktop's folders for the program-folder rule (platform/ProgramFolder.h).
// Needs a QCoreApplication with its organisation and application names set.
#include <filesystem>

#include "platform/ProgramFolder.h"
#include "platform/Registry.h"

namespace platform {

// "ProgramDir" of the registry, the executable's folder (which also holds the
// shipped files) and the per-user application-data folder.
ProgramFolderInputs StandardProgramFolderInputs(const TRegistry& registry);
// The per-user runtime folder for temporary files.
std::filesystem::path StandardRuntimeFolder();

}  // namespace platform
