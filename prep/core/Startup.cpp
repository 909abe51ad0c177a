/*
 * Turns the edition flags into captions, program names and help programs, builds the version text,
 * joins and checks the command line, and writes the texts of the start panels, the memory figures,
 * the work-folder choice and the lock messages. The lock and turn messages are built from two
 * shared pieces, FolderUnknownMessage and WithoutLockText, so their wording stays the same across
 * them. The close steps write the exit keys into the settings object and delete the three
 * temporary hand-over files, collecting one message per failure instead of stopping.
 */
#include "prep/core/Startup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/ProgramFolder.h"
#include "prep/core/Settings.h"
#include "prep/core/Variable.h"
#include "prep/handover/HandOverFiles.h"
#include "shared/StrCon.h"

namespace prep {

// Each table is indexed [longTerm][smallAnimal], and a bool indexes as 0 or 1: longTerm true with
// smallAnimal false gives "LT-Korv File Preparation".
std::string CaptionTable(bool longTerm, bool smallAnimal) {
  static const char* const t[2][2] = {
      {"Korv File Preparation", "Small Animal Korv File Preparation"},
      {"LT-Korv File Preparation", "Small Animal LTKorv File Preparation"}};
  return t[longTerm][smallAnimal];
}

std::string AnalysisProgramTable(bool longTerm, bool smallAnimal) {
  static const char* const t[2][2] = {{"Korv.EXE", "Korvidu.EXE"}, {"Korvamo.EXE", "Belvaro.EXE"}};
  return t[longTerm][smallAnimal];
}

// Same indexing: (false, false) gives "belvaro-a" and (true, true) gives "belvaro".
std::string AnalysisExecutable(bool longTerm, bool smallAnimal) {
  static const char* const t[2][2] = {{"belvaro-a", "belvaro-f"}, {"belvaro-b", "belvaro"}};
  return t[longTerm][smallAnimal];
}

std::string HelpProgramTable(bool longTerm, bool smallAnimal) {
  static const char* const t[2][2] = {{"KorvFPhelp_Help.exe", "SA-KorvFPhelp_Help.exe"},
                                      {"LTKorvFThelp_Help.exe", "SA-LTKorvFPhelp_Help.exe"}};
  return t[longTerm][smallAnimal];
}

// Nodra is tested before heart-rate turbulence, so with both flags set the Nodra caption wins; the
// table is used only when neither is set.
std::string EditionCaption() {
  if (NodraEdition) return NodraCaption;
  if (HeartRateTurbulenceEdition) return HeartRateTurbulenceCaption;
  return CaptionTable(LongTermEdition, SmallAnimalEdition);
}

// Same order as EditionCaption, so the caption and the program name always come from the same
// edition.
std::string EditionProgramName() {
  if (NodraEdition) return "FP";
  if (HeartRateTurbulenceEdition) return "HRT";
  return EditionKey(LongTermEdition, SmallAnimalEdition);
}

std::string VersionTextOf(const std::string& fileVersion) {
  std::string v = fileVersion;
  // A version of four parts ends with the build number, which is not shown;
  // the installed version (major.minor.patch) is shown whole.
  if (v.empty())
    v = "No version information found";
  else if (std::count(v.begin(), v.end(), '.') >= 3)
    v.erase(v.rfind('.'));
  // VersionText holds 20 characters.
  return ("Ver. " + v).substr(0, 20);
}

// A blank goes before an argument only once something has been joined, so the text never starts
// with a blank. The whole text then passes through CompactChar with a blank.
std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string joined;
  for (const auto& a : arguments) {
    if (!joined.empty()) joined += ' ';
    joined += a;
  }
  return CompactChar(joined, ' ');
}

// An empty name is rejected before any open is tried. Each byte goes through unsigned char so that
// toupper stays defined for bytes above 127: "scan.edf" matches, while "scan.edf.bak" gives ".BAK"
// and a name without an extension gives an empty text.
bool IsCommandLineEDF(const std::string& file) {
  if (file.empty() || !FileCanBeOpened(file)) return false;
  std::string ext = std::filesystem::path(file).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return ext == ".EDF";
}

std::string StartPanelLine1() {
  return "This is the correct " + EditionKey(LongTermEdition, SmallAnimalEdition) +
         " module if you use files describing the complete ECG signal.";
}

std::string StartPanelLine2() {
  const std::string key = EditionKey(LongTermEdition, SmallAnimalEdition);
  return "and start the " + key + " Analysis (" + key + "A) module.";
}

// Integer division truncates: 2147483648 bytes give 2097152, shown grouped as "2,097,152 kB" with
// a comma separator.
std::string PhysicalMemoryKB(const platform::MemoryStatus& status, const std::string& separator) {
  return platform::GroupThousands(status.totalBytes / 1024, separator) + " kB";
}

std::string MemoryLoadText(const platform::MemoryStatus& status) {
  return std::to_string(platform::MemoryLoadPercent(status)) + " %";
}

// Only fills the settings object; writing it to disk happens in the save that follows.
void WriteExitKeys(platform::TBiggerIniFile& ini) {
  const auto keys = ExitHandlerKeys();
  WriteSettingKeys(ini, keys);
}

// programDir is taken by value, so the trimming does not touch the caller's text. The loop keeps
// at least one character, so a bare "\" stays a root and does not become empty: "C:\Prog\\"
// becomes "C:\Prog".
std::string WorkFolderOf(std::string programDir, const std::string& defaultFolder) {
  if (programDir.empty()) return defaultFolder;
  while (programDir.size() > 1 && (programDir.back() == '\\' || programDir.back() == '/'))
    programDir.pop_back();
  // A folder that is not there (a mistyped name), or that this user cannot
  // open, is no place to work in: the analysis program works in its own
  // folder then, and so does this one.
  return platform::WhyProgramDirServesNot(programDir).empty() ? programDir : defaultFolder;
}

// pid 1234 with host "lab2" gives " (process 1234 on the computer lab2)". pid 0 with host "lab2"
// gives " (on the computer lab2)". With neither, no bracket is added.
std::string FolderInUseMessage(const std::string& folder, long long pid, const std::string& host) {
  std::string holder = pid > 0 ? "process " + std::to_string(pid) : "";
  if (!host.empty()) holder += (holder.empty() ? "on the computer " : " on the computer ") + host;
  if (!holder.empty()) holder = " (" + holder + ")";
  return "The folder " + folder + " is in use by another copy of the program" + holder +
         ".\r\nOnly one copy can work in a folder at a time: close that copy first.";
}

std::string FolderHeldElsewhereMessage(const std::string& folder, long long pid,
                                       const std::string& host, const std::string& lockFile) {
  return FolderInUseMessage(folder, pid, host) + "\r\nIf no copy runs on the computer " + host +
         ", delete the file " + lockFile + ", then start the program again.";
}

namespace {

// Why a copy does not start when it cannot tell whether another copy works
// in `folder`, and what to do.
std::string FolderUnknownMessage(const std::string& folder, const std::string& why,
                                 const std::string& advice) {
  // Shared by FolderBusyMessage and FolderLockHeldMessage, which supply only the reason and the
  // advice.
  return "The folder " + folder + " is busy: " + why +
         ", so this copy cannot tell whether another copy works there.\r\n" + advice;
}

// What a copy that works without its lock risks.
std::string WithoutLockText(const std::string& folder) {
  return "\r\nThe program works without its lock: nothing keeps a second copy out of the folder " +
         folder;
}

}  // namespace

// A seconds value of 0 or below picks the wording for a lock name that kept changing.
std::string FolderBusyMessage(const std::string& folder, const std::string& turnFile, int seconds) {
  const std::string why = seconds > 0
                              ? "another program has kept the file " + turnFile +
                                    " locked for more than " + std::to_string(seconds) + " seconds"
                              : "what stands in the place of the program's lock kept changing";
  return FolderUnknownMessage(folder, why, "Start the program again in a moment.");
}

std::string FolderLockHeldMessage(const std::string& folder, const std::string& lockFile,
                                  long long pid, bool hidden) {
  const std::string process = "process " + std::to_string(pid);
  // hidden counts only with a known pid; hidden with pid 0 falls through to the plain "another
  // program" wording.
  if (pid > 0 && hidden)
    return FolderUnknownMessage(
        folder,
        process + ", whose program the system hides from this user, holds the lock file " +
            lockFile,
        "Start the program again once that process has ended.");
  const std::string program = pid > 0 ? "another program (" + process + ")" : "another program";
  return FolderUnknownMessage(folder, program + " holds the lock file " + lockFile,
                              "Start the program again once that program has ended.");
}

std::string LockPlaceSetAsideMessage(const std::string& what, const std::string& place,
                                     const std::string& aside) {
  return "The " + what + " " + place + " stood in the place of the program's lock." +
         "\r\nIt has been renamed " + aside + ", with nothing in it changed.";
}

std::string LockPlaceLinkRemovedMessage(const std::string& place, const std::string& target) {
  return "The symbolic link " + place + " to " + target +
         " stood in the place of the program's lock.\r\nThe link has been removed; " + target +
         " is unchanged.";
}

std::string LockLeftoverMessage(const std::string& what, const std::string& hidden,
                                const std::string& aside, const std::string& target) {
  // " to " and the target are added only when a target is given.
  const std::string left = "The " + what + " " + hidden + (target.empty() ? "" : " to " + target) +
                           " had been left hidden by a copy of the program that was ended.";
  // An empty aside chooses the link wording; otherwise the renamed wording is used.
  return left + (aside.empty()
                     ? "\r\nThe link has been removed; " + target + " is unchanged."
                     : "\r\nIt has been renamed " + aside + ", with nothing in it changed.");
}

std::string LockPlaceBlockedMessage(const std::string& what, const std::string& place,
                                    const std::string& reason, const std::string& folder) {
  return "The " + what + " " + place + " stands in the place of the program's lock" +
         " and cannot be moved out of the way: " + reason + "." + WithoutLockText(folder) +
         " until " + place + " is removed or renamed.";
}

std::string LockPlaceUnreadableMessage(const std::string& place, const std::string& reason,
                                       const std::string& folder, const std::string& owner,
                                       bool groupFolder, bool ownerUnknown) {
  const std::string unreadable =
      "The file " + place +
      " stands in the place of the program's lock and cannot be read: " + reason + ".";
  // An empty owner means the file is this user's own, so no ownership sentence or repair advice is
  // added.
  if (owner.empty())
    return unreadable + WithoutLockText(folder) + " until " + place +
           " can be read, or is removed or renamed.";
  // Another user's file may be the lock of a copy of theirs that works there
  // now: it is not to be removed, and their next start mends it.
  const std::string mend = groupFolder ? ": once no copy of " + owner + "'s works there, the " +
                                             "next start of the program by " + owner +
                                             " takes the lock over and gives it to the folder's "
                                             "group to read and write, so that from then on the "
                                             "others' copies are refused while a copy holds it."
                                       : ".";
  // ownerUnknown changes only how the owner is named; the sentence that follows reads the same
  // either way.
  const std::string belongs = ownerUnknown
                                  ? "a user outside this sandbox or container (shown here as " +
                                        owner + "): a copy of the program started by that user"
                                  : owner + ": a copy of the program that " + owner + " started";
  return unreadable + "\r\nIt belongs to " + belongs + " may be working in the folder." +
         WithoutLockText(folder) + " until " + place + " can be read" + mend;
}

std::string LockUnavailableMessage(const std::string& place, const std::string& reason,
                                   const std::string& folder) {
  // An empty reason leaves out the colon part: "No lock file can be made at X." followed by the
  // no-lock text.
  return "No lock file can be made at " + place + (reason.empty() ? "" : ": " + reason) + "." +
         WithoutLockText(folder) + ".";
}

std::string LockTurnSetAsideMessage(const std::string& turnFile, const std::string& aside) {
  return "The file " + turnFile +
         ", by which copies of the program take turns at its lock, could not be opened, and no "
         "copy was using it.\r\nIt has been renamed " +
         aside + ", with nothing in it changed.";
}

std::string LockTurnBlockedMessage(const std::string& what, const std::string& turnFile,
                                   const std::string& reason, const std::string& folder) {
  // An empty reason picks the "stands in the place" wording; a given reason picks "cannot be
  // used".
  return "The " + what + " " + turnFile +
         (reason.empty()
              ? " stands in the place of the file by which copies of the program take turns at "
                "its lock."
              : ", by which copies of the program take turns at its lock, cannot be used: " +
                    reason + ".") +
         "\r\nUntil it is removed or renamed, copies take no turns: one started at the same "
         "moment as another may be refused without being told which copy holds the folder " +
         folder + ".";
}

std::vector<std::string> DeleteTemporaryFiles(const std::filesystem::path& workFolder) {
  std::vector<std::string> errors;
  // Every one of the three files is tried even when an earlier one fails, so the messages keep
  // this order.
  for (const auto& file :
       {ECGTempFile(workFolder), RRTempFile(workFolder), EventMarkerFile(workFolder)}) {
    // An empty text from DeleteHandOverFile counts as success and adds no message.
    std::string e = DeleteHandOverFile(file);
    if (!e.empty()) errors.push_back(std::move(e));
  }
  return errors;
}

}  // namespace prep
