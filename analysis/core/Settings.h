#pragma once
// The settings file, the preference-set files and the install information of
// the analysis program. Settings are read once at start-up into the globals,
// changed in memory while the program runs and reach the disk only at exit,
// by the save mode.
#include <string>
#include <vector>

#include "analysis/core/Variable.h"
#include "platform/IniFile.h"
#include "platform/Prompt.h"
#include "platform/Registry.h"

namespace belvaro {

using platform::Prompt;
using platform::PromptAnswer;
using platform::PromptButtons;
using platform::PromptKind;
using platform::TBiggerIniFile;
using platform::TRegistry;

// Messages for the user collected while reading; start-up shows them once.
using SettingsMessages = std::vector<std::string>;
using platform::MessageListText;

// Path of a file in the program folder.
std::string ProgramFile(const std::string& name);
// The folder of the running executable, where the shipped files lie; "" when
// not known (tests).
extern std::string ShippedFolder;
// Path of a document the program only reads (help, the CZF paper): the
// shipped copy, so that a per-user folder's older copy is never shown.
std::string ShippedDocument(const std::string& name);

// ---- Settings file -------------------------------------------------------------
// Reads the settings file as plain lines into SettingsFileLines (at most 200)
// and, when asked, its whole text into *whole. A file that cannot be read, or
// holds no key the program knows, is refused (never replaced at exit) with
// a message; false then.
bool ReadSettingsLines(const std::string& path, SettingsMessages& messages,
                       std::string* whole = nullptr);
// Reads every key into its global in the order of the key table, then the
// importers' sections, then decodes the export selections, the AR resolution
// and the segment step. A key missing from `ini` is read from `defaults` (the
// default copy) when given; a key missing from both takes the value shipped
// for the edition (BuiltInSettingsText), and when `defaults` is given a
// message names the default copy and those keys. An integer key's value that
// is no integer or lies out of its range is reported and replaced by the
// shipped one; so is a band limit that is no number, lies outside
// 0 .. HighestBandFrequency(), or leaves its band no width (then both limits
// of the band take the shipped pair). Last, in the
// small-animal long-term edition, a common block (loaded before) that holds
// the FFT point count an earlier version left as the only choice for the
// segment length, and lacks the mark of the present rule, takes the present
// default with a message, and is marked; with the edition's `registry`
// given, that message is said once for as long as the block stays so (a
// block kept as read keeps its old count, start after start). Needs the
// edition and SamplingInterval set.
void ReadSettingsKeys(const TBiggerIniFile& ini, SettingsMessages& messages,
                      const TBiggerIniFile* defaults = nullptr, TRegistry* registry = nullptr);
// Writes the keys that change while the program runs, in the exit order.
void WriteExitKeys(TBiggerIniFile& ini);
// Rewrites the settings file from SettingsFileLines with the current save mode
// in line 2; everything else changed while the program ran is dropped. A file
// refused at start is left as it is: false with a message saying so.
bool RestoreSettingsFile(const std::string& path, std::string* error);

// Decodes ExportSelectionText into ExportItems (czf only outside the
// long-term edition).
void DecodeExportSelections(SettingsMessages& messages);
// Raises SegmentStepSetting until a step is at least one whole second, and
// sets SegmentStepPercent.
void AdjustSegmentStep();

// The highest frequency the analyses reach, half the resampling rate:
// 0.5 / SamplingInterval (1 Hz at 0.5 s, 5 Hz at 0.1 s); while no interval is
// set, that of the small-animal editions. Band limits lie in 0 .. this (Hz).
double HighestBandFrequency();

// ---- Preference sets ------------------------------------------------------------
// Reads 320 integers (one per line) into PreferenceTables[set]; a missing or
// malformed file falls back to its default copy, then to zeros, with a message
// (a malformed or unreadable one is never replaced at exit).
bool LoadSettingsTable(const std::string& name, int set, SettingsMessages& messages);
bool LoadCommonSettings(SettingsMessages& messages);
// Writes the custom, standard, presentation sets and the common block; one
// refused at start is left as it is, with a message.
bool SaveSettingsTables(SettingsMessages& messages);
// Parses a preference file's text; false on a line that holds no integer.
bool ParsePreferenceTable(const std::string& text, PreferenceTable& table);

// ---- Registry and default copies ----------------------------------------------------
// Reads "ProgramDir" and "Product version" from the edition's key, restores
// the default copies when "Ainst" is "1", and writes "Ainst" = "0". False when
// the install information is absent.
bool ReadInstallInfo(TRegistry& registry, std::string& programDir);
bool EnsureWindowState(TRegistry& registry);
// Replaces Name in the program folder by the first 320 lines of its default
// copy, when the copy exists.
void RefreshSettingsFile(const std::string& name);
void RefreshSettingsFiles();

// ---- Exit --------------------------------------------------------------------------
// The settings part of closing the main window: by SaveSettingsMode, writes
// the preference sets and the settings file (0, or 2 answered Yes), restores
// the file as read (1, or 2 answered No), or does nothing (other values).
void SaveSettingsAtExit(TBiggerIniFile& ini, const std::string& settingsPath, Prompt& prompt,
                        SettingsMessages& messages);

}  // namespace belvaro
