#pragma once
// Where the program keeps its settings, preference sets, examples and
// temporary files.
//
// The folder is the registry's "ProgramDir" when that is set and exists;
// otherwise the executable's own folder when it can be written (a portable
// install) and is not an installed program folder; otherwise a per-user
// folder, created on first start and seeded with the shipped files, whose
// shipped files are brought up to date when another version is installed. A
// folder that cannot be written also stands for a CD-ROM drive: results of
// files found there go elsewhere.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

struct ProgramFolderInputs {
  std::string registryProgramDir;          // "ProgramDir" as read; "" when absent
  std::filesystem::path executableFolder;  // folder of the running program
  std::filesystem::path perUserFolder;     // e.g. the desktop's application-data folder
  std::filesystem::path defaultsFolder;    // the shipped files (beside the executable)
  std::string productVersion;              // of the running program; "" never refreshes
};

// The mark an install leaves in its program folder: that folder belongs to
// the package manager, so even a user who could write it (root) works in a
// per-user folder instead.
inline constexpr const char* InstalledMarkName = ".installed";
// What a per-user folder knows of the shipped files it was given: the
// version that seeded or last refreshed it and the content of each file as
// it was put there.
inline constexpr const char* ShippedRecordName = ".shipped";

struct ProgramFolderChoice {
  enum class Source { Registry, Portable, PerUser };
  std::filesystem::path folder;
  Source source = Source::Portable;
  // Set when the per-user folder could not be made or seeded; the folder is
  // still the best choice there is.
  std::string error;
};

ProgramFolderChoice ChooseProgramFolder(const ProgramFolderInputs& inputs);

// True when a file can be created in `folder` (probed by creating and removing
// one). False for a missing folder, a read-only mount or no permission.
bool FolderIsWritable(const std::filesystem::path& folder);

// Copies every file of `defaults` (and of its sub-folders) that `target` does
// not hold yet; never overwrites. Executables are not copied: in an install
// the shipped files lie beside the programs. False with *error on the first
// failure (files already copied stay).
bool SeedFolder(const std::filesystem::path& target, const std::filesystem::path& defaults,
                std::string* error = nullptr);

// Brings the shipped files of a per-user folder to `version` (seeding it
// first, SeedFolder). When the folder was seeded or last refreshed by another
// version, the shipped files the user does not edit are replaced whole by the
// shipped ones: default copies (.dfl), help documents and papers (.html,
// .pdf), and any other shipped file (the examples) whose copy is still as it
// was put there. Settings files, preference sets and common blocks (.cfg),
// an example the user changed and every file that is not shipped stay as
// they are. False with *error on the first failure.
bool UpdatePerUserFolder(const std::filesystem::path& target, const std::filesystem::path& defaults,
                         const std::string& version, std::string* error = nullptr);

// Temporary files go to the program folder when it can be written, otherwise
// to the per-user runtime folder (created when missing).
std::filesystem::path TemporaryFilesFolder(const std::filesystem::path& programFolder,
                                           const std::filesystem::path& runtimeFolder);

// Last modification time of a file, read with stat(): the file is never
// opened, so a read-only file or one open elsewhere is no obstacle. Nothing
// when the file does not exist.
std::optional<std::time_t> FileModificationTime(const std::filesystem::path& file);

}  // namespace platform
