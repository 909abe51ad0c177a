#pragma once
// The settings file and the two preference tables of the file-preparation
// program: their names, every key with its type and variable (as data), the
// start-up reading, the writers' key lists, the save modes and the refresh
// from the shipped default copies. A missing or unreadable file never stops
// start-up: its default copy, else the built-in defaults, take its place and
// the routine returns a message for the window to show. A file that is there
// but unreadable or damaged stays as it is at exit, with a message.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/IniFile.h"
#include "platform/SettingValues.h"
#include "prep/core/Variable.h"

namespace prep {

namespace fs = std::filesystem;

// ---- File names ----------------------------------------------------------------------
std::string SystemSettingsFileName(bool smallAnimalEdition);  // "DIrizuru.cfg", "saRRsys.cfg"
std::string CustomPresetFileName(bool smallAnimalEdition);    // "RRcustom.cfg", "saRRcus.cfg"
std::string StandardPresetFileName(bool smallAnimalEdition);  // "RRstand.cfg", "saRRsta.cfg"
// The name before its first '.' followed by ".dfl".
std::string DefaultCopyName(std::string_view name);

// ---- Keys as data ----------------------------------------------------------------------
enum class SettingType { Integer, Boolean, Text, Float };

struct SettingKey {
  std::string section;
  std::string key;
  SettingType type = SettingType::Integer;
  // The variable; an Integer key may sit in a double (the offsets).
  std::variant<int*, bool*, std::string*, double*> target;
  std::size_t maxLength = 0;  // texts of fixed width (string[6]); 0: any length
  // Numbers the settings dialog bounds: a value outside [minValue, maxValue]
  // is replaced by the built-in default, with a message. Unchecked when equal.
  double minValue = 0, maxValue = 0;
};

// Every key start-up reads, bound to its variable, in the reading order
// (built once: the variables never move).
const std::vector<SettingKey>& StartupSettingKeys();
// The keys of one format section (its TFormatSettings fields and extras).
std::vector<SettingKey> FormatSectionKeys(FormatSection section);
// The keys a format-open handler writes after a conversion and reads back on
// "Back".
std::vector<SettingKey> FormatHandlerKeys(FormatSection section);
// The keys the close handler writes before the save mode is applied.
std::vector<SettingKey> ExitHandlerKeys();

// A missing key keeps the variable's value; a floating-point key is read as
// text with either decimal separator. A value of a key with a range that is
// no number of its kind, or lies out of the range, takes the built-in default
// and adds a message to `messages` (when given) that names `from` as the
// file the value came from.
void ReadSettingKeys(const platform::TBiggerIniFile& ini, std::span<const SettingKey> keys,
                     std::vector<std::string>* messages = nullptr,
                     const platform::ValueSource& from = {});
void WriteSettingKeys(platform::TBiggerIniFile& ini, std::span<const SettingKey> keys);

// ---- Start-up ----------------------------------------------------------------------------
// Reads WorkFolder's system settings file of the edition into SettingsFileLines
// and into `ini` (bound to that file), then every key into its variable, and
// sets ActiveDetector, the cut-offs and ActivePreset. Returns a message when a
// fallback was needed (naming why), else an empty text.
std::string LoadSystemSettings(platform::TBiggerIniFile& ini);

// Reads WorkFolder\name into PresetTables[table]. Returns a message when the
// default copy or the built-in table had to stand in, else an empty text.
std::string LoadSettingsTable(std::string_view name, int table);

// ---- Exit and restore ----------------------------------------------------------------------
// Writes PresetTables[3] to the custom file and [1] to the standard file,
// each whole or not at all; a file that cannot be written does not keep the
// other from being written. Adds a message naming each failed file to
// `errors`; false when there was any.
bool SaveSettingsTables(std::vector<std::string>& errors);
// The saving at exit: both preference tables and the settings file `ini` is
// bound to, every file that can be written. Returns one message per file
// that could not be written (empty when all were).
std::vector<std::string> SaveAllSettings(platform::TBiggerIniFile& ini);
// Rewrites the system settings file from SettingsFileLines with line 2 holding
// the current save mode.
bool RestoreSettingsFile(std::string& error);

// Replaces folder\name by its default copy, when there is one.
void RefreshSettingsFile(const fs::path& folder, std::string_view name);
// The system, custom and standard file of the edition, in that order.
void RefreshSettingsFiles(const fs::path& folder);
// "ProgramDir" of the edition key; refreshes the default settings files when
// "Binst" is "1" and writes "Binst" as "0". False without the maker key.
bool ReadInstallInfo(const RegistryAccess& registry, std::string& programFolder);

}  // namespace prep
