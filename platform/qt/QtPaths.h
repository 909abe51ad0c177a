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
// For a program run as root, first thing in its start: true when it may not
// start (RootStartRefusal), after saying why on standard error and in the
// start's one box.
bool RootMayNotStart(const ProgramFolderInputs& inputs, const std::filesystem::path& registryFile,
                     const std::filesystem::path& workFolder = {});
// The per-user runtime folder for temporary files.
std::filesystem::path StandardRuntimeFolder();

}  // namespace platform
