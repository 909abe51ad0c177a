#pragma once
// Start-up and close of the file-preparation program without its window: the
// edition tables, the command line, the version text, the texts of the start
// panels and the steps of the close sequence.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "platform/SystemInfo.h"

namespace prep {

// ---- Edition tables, by [LongTermEdition][SmallAnimalEdition] ----
// The main-window caption; the Nodra and heart-rate-turbulence editions have their own.
std::string CaptionTable(bool longTerm, bool smallAnimal);
inline constexpr const char* NodraCaption = "Nodra File Preparation";
inline constexpr const char* HeartRateTurbulenceCaption = "Heart Rate Turbulence Analysis";
inline constexpr const char* ApplicationTitle = "HRV File Prep.";
// "Korv.EXE", "Korvidu.EXE", "Korvamo.EXE", "Belvaro.EXE": the names the
// program reports; AnalysisExecutable gives the file that is started here.
std::string AnalysisProgramTable(bool longTerm, bool smallAnimal);
// The executable of the analysis program of an edition: "belvaro" is the
// delivered edition, the others carry their letter.
std::string AnalysisExecutable(bool longTerm, bool smallAnimal);
inline constexpr const char* NodraExecutable = "nodra";
std::string HelpProgramTable(bool longTerm, bool smallAnimal);
inline constexpr const char* NodraHelpProgram = "NodraFPhelp_Help.exe";

// The caption of the running edition (the edition flags of Variable.h).
std::string EditionCaption();
// The program name of the start panel and the About box: the edition key,
// "FP" in the Nodra edition, "HRT" in the heart-rate-turbulence edition.
std::string EditionProgramName();

// ---- Version ----
// "Ver. " + the installed version (a fourth, build part dropped), at most 20
// characters in all; "No version information found" without a version.
std::string VersionTextOf(const std::string& fileVersion);

// ---- Command line ----
// The parameters joined with single blanks and compacted: a path with blanks
// that the shell split comes back whole.
std::string JoinCommandLine(const std::vector<std::string>& arguments);
// True when `file` can be opened and its extension is ".EDF" in any case: the
// only file the command line opens.
bool IsCommandLineEDF(const std::string& file);

// ---- Start panels ----
std::string StartPanelLine1();  // "This is the correct ... module if ..."
std::string StartPanelLine2();  // "and start the ... Analysis (...A) module."
// "2,097,152 kB" and "45 %" with the locale's thousands separator.
std::string PhysicalMemoryKB(const platform::MemoryStatus& status, const std::string& separator);
std::string MemoryLoadText(const platform::MemoryStatus& status);

// ---- Work folder ----
// The folder of the settings and hand-over files, as the start decides it:
// the edition's "ProgramDir" without its trailing separators when it is set
// and names a folder this user can open, otherwise `defaultFolder`.
std::string WorkFolderOf(std::string programDir, const std::string& defaultFolder);
// The lock a running copy holds in its work folder, whatever its edition: a
// second copy there would rename and delete the first one's hand-over files.
inline constexpr const char* WorkFolderLockName = "Tessina.lock";
// The file whose kernel lock gives copies their turns at the lock's name.
inline constexpr const char* WorkFolderTurnName = "Tessina.lock.turn";
// A lock file holds a few short lines; anything larger is no lock of ours.
inline constexpr std::size_t MaxWorkFolderLockBytes = 4096;
// Why a copy does not start: the folder, the process that holds it when known
// (pid above 0), and the computer that process runs on when it is another one
// (`host` not empty: the words after "on the computer").
std::string FolderInUseMessage(const std::string& folder, long long pid,
                               const std::string& host = "");
// The same for a lock that another computer wrote and nothing on this one
// holds (a program folder on a network share): the lock file to delete when
// no copy runs there.
std::string FolderHeldElsewhereMessage(const std::string& folder, long long pid,
                                       const std::string& host, const std::string& lockFile);
// Why a copy does not start when its turn at the lock never came: `turnFile`
// was held by another program for `seconds` (0: the lock's name kept changing).
std::string FolderBusyMessage(const std::string& folder, const std::string& turnFile, int seconds);
// ... when the lock file `lockFile` is held by the kernel's lock of another
// program: a process that is no running copy the file names (`pid`, where
// known: above 0). `hidden`: the process `pid`'s program is hidden from this
// user, so it is named as a process alone.
std::string FolderLockHeldMessage(const std::string& folder, const std::string& lockFile,
                                  long long pid = 0, bool hidden = false);
// Something that is no lock of the program (`what`: "folder", "file", ...)
// stood at the lock's name `place` and has been renamed `aside`.
std::string LockPlaceSetAsideMessage(const std::string& what, const std::string& place,
                                     const std::string& aside);
// A symbolic link stood at the lock's name `place` and has been removed; what
// it led to (`target`) is as it was.
std::string LockPlaceLinkRemovedMessage(const std::string& place, const std::string& target);
// Something a copy of the program that was ended had left hidden at `hidden`
// (a private name beside the lock), now renamed `aside`; a symbolic link
// (`what` "symbolic link") is removed instead, what it led to (`target`) kept.
std::string LockLeftoverMessage(const std::string& what, const std::string& hidden,
                                const std::string& aside, const std::string& target = "");
// ... or could not be moved out of the way (`reason`): the copy works in
// `folder` without its lock.
std::string LockPlaceBlockedMessage(const std::string& what, const std::string& place,
                                    const std::string& reason, const std::string& folder);
// ... or is a file this user cannot read (`reason`), which may be a live
// copy's lock and stays: the copy works in `folder` without its lock.
// `owner`: the user it belongs to where that is another ("" for this user's
// own); `groupFolder`: the folder's group may write it and the owner is one
// whose next start there takes the lock over and gives it to that group to
// read and write (a user with an account, not root). `ownerUnknown`: the
// owner is a user outside this sandbox or container, whom the system shows
// as `owner` (the overflow user).
std::string LockPlaceUnreadableMessage(const std::string& place, const std::string& reason,
                                       const std::string& folder, const std::string& owner = "",
                                       bool groupFolder = false, bool ownerUnknown = false);
// No lock file can be made at the lock's name `place` (`reason`, when known:
// a folder that cannot be written): the copy works in `folder` without its
// lock.
std::string LockUnavailableMessage(const std::string& place, const std::string& reason,
                                   const std::string& folder);
// Something (`what`) stands at the turn file's name `turnFile` and cannot
// serve for it (a file: `reason`); it stays, and the copies that start in
// `folder` take no turns.
std::string LockTurnBlockedMessage(const std::string& what, const std::string& turnFile,
                                   const std::string& reason, const std::string& folder);
// The file at the turn's name `turnFile`, which this user could not open and
// no process held, has been renamed `aside`.
std::string LockTurnSetAsideMessage(const std::string& turnFile, const std::string& aside);

// ---- Close ----
// Writes the folders, extensions, ECG index, text extension and header flag
// into the settings object, as the close handler does before its save mode.
void WriteExitKeys(platform::TBiggerIniFile& ini);
// Deletes Temp1.tmp, Temp.tmp and Temp.ema of the work folder; one
// "File I/O error." per file that exists but cannot be removed.
std::vector<std::string> DeleteTemporaryFiles(const std::filesystem::path& workFolder);

}  // namespace prep
