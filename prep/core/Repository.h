#pragma once
// The repository: prepared recordings kept under one name in the folder
// "Repository" of the work folder, so that the user can come back to them
// without converting and detecting again. An entry is up to three files with
// one stem: ".rpr" the beats, ".rpd" the sample file with its rate trailer,
// ".rpe" the event markers.
#include <chrono>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace prep {

namespace fs = std::filesystem;

fs::path RepositoryFolder(const fs::path& workFolder);

// The stem of an entry: the file name of a recording or entry path less its
// last extension ("EXAM01.ACQ" and "EXAM01.POLY5" give "EXAM01"; a name
// without extension stays whole).
std::string RepositoryStem(const std::string& path);

struct TRepositoryEntry {
  fs::path rpr, rpd, rpe;
};
TRepositoryEntry RepositoryEntryFiles(const fs::path& folder, const std::string& stem);
// The entry a ".rpr" path belongs to.
TRepositoryEntry RepositoryEntryOf(const fs::path& rprPath);

// Saves, openings, listings and deletions of one repository folder run one at
// a time, in this process and across processes: each holds the folder's lock
// (on this file in it, empty, never an entry's) for its whole length. One
// that finds the lock held waits up to RepositoryLockWait, then gives up with
// a message; a save or an opening then fails, a listing lists the entries as
// they stand and tells the message.
fs::path RepositoryLockFile(const fs::path& folder);
extern std::chrono::milliseconds RepositoryLockWait;
// Spends one pause of such a wait, of at most `pause`, before the lock is
// tried again; when empty, the thread sleeps. The windows fill it so that
// they are drawn while they wait.
extern std::function<void(std::chrono::milliseconds pause)> RepositoryLockPause;

// Settles what saves that died or failed left in a repository folder: a save
// that had written all of its files is completed, what one left before that
// is removed, so that every entry is whole, old or new, with no hidden files
// beside it. Saves that run are left alone (a save that has returned runs no
// more). A swap mark that cannot be read or records anything but the steps a
// save of its own entry writes is not followed, nor is one whose entry's
// files cannot be those of its save stopped between two steps (they came
// from two saves): it is set aside as "." + stem + ".swap.void"
// (".swap.2.void", ... when that name is taken). Returns what the user is to
// be told (marks set aside, saves that run, swaps that could not be
// completed, the first few whole and the others counted); empty mostly.
std::string SettleRepository(const fs::path& folder);

// The stems of the entries in a repository folder, sorted, once it is
// settled. When asked, *report receives SettleRepository's report, then what
// the listing could not read: the folder, or entries with a file that this
// user cannot open (the first few named, the others counted).
std::vector<std::string> RepositoryEntryNames(const fs::path& folder,
                                              std::string* report = nullptr);

// Writes an entry from the beat series, the sample file and the marker file
// of the work folder, the entry whole or not at all: every file is written
// beside its target first, and only then do they replace the old entry's
// files; on a failure before that the old entry stays as it was. Should a
// move of a file into place fail, the save does the moves left once more and
// succeeds when they succeed; when they fail it returns false with a message
// that says the next look at the folder completes the save (see
// SettleRepository), as it completes a save that died. An entry that a
// running save is replacing, or whose swap could not be completed, is
// refused with a message. The folder, when the save makes it, and the
// entry's files (the swap mark too) get the group permissions of the folder
// they are made in, whatever the umask: a group that shares the work folder
// shares its repository. The files follow the shared writer's rules: a linked file is
// written through its link, a read-only file or a folder in a file's place is
// refused with its name. A sample file without a
// rate trailer gets one with the rate the detection used (rateFactor × 500),
// so the entry opens at that rate. A marker file left from an earlier entry of
// the same name is removed when the recording has none. An empty series
// (HasRRIntervals false) is refused and the entry is left as it was.
bool SaveRepositoryEntry(const fs::path& workFolder, const TRepositoryEntry& entry,
                         std::span<const double> beatTimesS, std::span<const double> rrMs,
                         double rateFactor, std::string& error);

// Called with 1, 2, ... before each step of a save that a crash could cut
// (each file ended, the swap mark written, each file moved into place, the
// mark removed); for tests that stop a save there. Empty in the program.
extern std::function<void(int step)> RepositorySaveStep;

struct TRepositoryOpenResult {
  double rateFactor = 1.0;  // the trailer's rate / 500; 1.0 without trailer
  bool markersPresent = false;
  std::string warning;  // SettleRepository's report of the folder
};
// Replaces the hand-over files of the work folder (RR temp file, sample file,
// marker file) by the entry's, once the folder is settled. Every file is first copied to a
// temporary name; the hand-over files change only when all copies succeeded.
// An entry that a running save is replacing, or whose swap could not be
// completed, is refused with a message: its swap is tried once, before the
// rest of the folder is settled, so that `warning` never tells of it.
bool OpenRepositoryEntry(const fs::path& workFolder, const TRepositoryEntry& entry,
                         TRepositoryOpenResult& result, std::string& error);

// Removes the entry's three files (those that exist) and what a save of it
// left: the new files of a save not completed with its swap mark, stale
// temporaries. A running save's entry is refused with a message.
bool DeleteRepositoryEntry(const TRepositoryEntry& entry, std::string& error);
// Removes every regular file of the repository folder; sub-folders stay.
bool DeleteAllRepositoryFiles(const fs::path& folder, std::string& error);

// The texts of the commands.
std::string RepositoryReplaceQuestion(const fs::path& rpr);
std::string RepositoryDeleteQuestion(const fs::path& rpr);
inline constexpr const char* RepositorySavedMessage = "Data successfully saved to the Repository.";
inline constexpr const char* RepositoryDeleteAllQuestion =
    "Are you sure you want to delete all files in the Repository?";

}  // namespace prep
