#pragma once
// Start-up and shutdown of the analysis program, without the window: the
// main window runs these steps and shows what they report.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/core/Settings.h"
#include "analysis/core/WorkFolder.h"

namespace belvaro {

struct TStartupInput {
  char Edition = 'g';
  TRegistry* Registry = nullptr;       // the edition's registry key
  std::string RegistryFile;            // where the key's values are kept, as messages name it
  std::string ExecutableFolder;        // where the program runs from
  std::string PerUserFolder;           // used when the executable's folder is read-only
  std::string ShippedDefaultsFolder;   // seeds a new per-user folder
  std::vector<std::string> Arguments;  // command line, without the program name
  std::string FileVersion;             // e.g. "1.0.0.0"
};

struct TStartupState {
  std::unique_ptr<platform::TBiggerIniFile> Settings;
  std::string SettingsPath;
  SettingsMessages Messages;  // shown once the window is up
  bool HasCommandLineFile = false;
};

// Steps of the main window's creation that need no window: edition, sampling
// interval, program folder, version, preference sets, settings file, derived
// settings, start values of the view state, fallback folders and the command
// line. Never fails: what cannot be read is reported and replaced by defaults.
TStartupState StartProgram(const TStartupInput& input);

// Sets ProgramTitle and ProgramDescription and gives the version text: the
// file version cut before its last '.', or in the basic edition the registry
// product version when that is the greater.
std::string Verzija(const std::string& fileVersion);

// The command line as one path: the shell may have split a path with blanks.
std::string JoinCommandLine(const std::vector<std::string>& arguments);
// The event-marker file of a data file: its name with the last three
// characters replaced by "ema".
std::string MarkerFileFor(const std::string& dataFile);

// The window-free part of closing the main window: temporary files, the exit
// keys, the question about edited data (saveEditedData runs on Yes) and the
// settings by the save mode. Returns messages to show.
SettingsMessages CloseProgram(TStartupState& state, Prompt& prompt,
                              const std::function<void()>& saveEditedData);

}  // namespace belvaro
