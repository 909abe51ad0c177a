#pragma once
// The RRI file the preparation program writes, the marker copy beside it, the
// redirection of output away from a read-only source, and the commands that
// start the analysis programs and the help document.
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace prep {

// The recording's start time as the header line carries it: blanks removed,
// fractions of seconds dropped, AM/PM turned into a 24-hour clock
// ("1:05:09 PM" -> "13:05:09", "12:30:00 AM" -> "0:30:00"); anything else
// stays as it is.
std::string NormaliseStartTime(std::string_view time);

// The header line is written when it is switched on, the input kind carries
// a start time and the recording did not come from the repository.
bool RRIHeaderWanted();

// The whole RRI text of the beat series: the optional header (date TAB
// normalised time), then "time ms TAB rr ms" with two decimals for every beat
// whose interval is not 0; CR LF line ends.
std::string RRIFileText(std::span<const double> beatTimesS, std::span<const double> rrMs,
                        bool withHeader, std::string_view date, std::string_view startTime);
// The text of the current recording (BeatTimes, RRIntervals, BeatCount and
// the header condition).
std::string CurrentRRIFileText();
// Writes the current recording whole or not at all. An empty series is
// refused with EmptyRRSeriesMessage and the file is left as it was.
bool WriteRRIFile(const std::filesystem::path& file, std::string& error);
// True when `file` is a regular file that holds exactly what WriteRRIFile
// would write now: after a refused replacement, only such a file may stand
// for the series on show.
bool FileHoldsCurrentSeries(const std::filesystem::path& file);

// ---- An empty series ----
// A series holds RR intervals when one of its beats has an interval other
// than 0: only such beats reach an RRI or repository file.
bool HasRRIntervals(std::span<const double> rrMs);
// The same for the current recording (RRIntervals up to BeatCount).
bool CurrentSeriesHasRRIntervals();
// Told after a detection run whose series is empty; `recording` is the file
// the samples came from.
std::string TooFewBeatsMessage(const std::string& recording);
// Why a save or the hand-over to an analysis program does nothing.
inline constexpr const char* EmptyRRSeriesMessage =
    "The RR series is empty: fewer than 2 beats were detected!\r\nNothing was saved.";
inline constexpr const char* EmptyRRSeriesLaunchMessage =
    "The RR series is empty: fewer than 2 beats were detected!\r\nNothing was saved and the "
    "analysis program was not started.";
// The same before any recording has been read or opened: nothing was detected.
inline constexpr const char* NoRRSeriesMessage =
    "There is no RR series yet: open a recording first.\r\nNothing was saved.";
inline constexpr const char* NoRRSeriesLaunchMessage =
    "There is no RR series yet: open a recording first.\r\nNothing was saved and the analysis "
    "program was not started.";

// Where a file derived from a source goes. When the source's folder cannot
// be written (the stand-in for a CD-ROM drive), the file goes to the RRI
// folder instead; when that cannot be written either, nothing can be, and the
// path stays the one asked for.
struct OutputPlace {
  std::string path;
  std::string message;   // what the user is told first; empty when path is the one asked for
  bool writable = true;  // false when neither folder can be written
};
OutputPlace JeCDPath(const std::string& fileName, const std::string& rrFolder);

// The marker copy of an RRI file: the same folder and stem, extension "ema".
std::filesystem::path MarkerCopyPath(const std::filesystem::path& rriFile);
// The RRI name of a recording opened from the repository: RRFolder/entry.rri.
std::string RepositoryRRIName(const std::string& rrFolder, const std::string& entryName);
// "RRI file <path> already exists!..." as the overwrite question; the path
// as it is on disk.
std::string ReplaceRRIQuestion(const std::string& fileName);
// Told when the replacement was refused and the file there holds other
// beats than those on show: the launch stops.
std::string ReplaceRefusedLaunchMessage(const std::string& fileName);
// Asked at Exit when the RRI file was not saved: its replacement was
// refused (`refused`) or its writing failed, said before; `edited` when the
// beats on show hold edits. Yes closes without saving them; No, the
// default, keeps the program open.
std::string CloseWithoutSavingQuestion(const std::string& fileName, bool refused, bool edited);

// ---- Launch ----
enum class LaunchKind { ShortTerm, LongTerm, Nodra };

struct LaunchPlan {
  bool installed = false;
  std::string program;                 // the executable to start
  std::vector<std::string> arguments;  // the RRI path, as one argument
  std::string notInstalledMessage;     // shown when !installed
};
// What a launch button starts: the program of the edition in its folder
// (registry folder, else `fallbackFolder`, the folder of this program),
// checked with `exists` (when not given: a regular file this user may run,
// for Nodra one that can be opened). A program in the registry folder that
// someone other than this user and root can change is never started. An
// analysis program the registry folder lacks (a shared work folder), or has
// only so, is taken from `fallbackFolder` where it is there. Where none is
// started, the message says why: the program passed over and who can change
// it, else that the software is not installed.
LaunchPlan PlanLaunch(LaunchKind kind, const std::string& rriFile,
                      const std::string& fallbackFolder,
                      const std::function<bool(const std::string&)>& exists = {});

// The edition's help document: the help program's name with ".html", in the
// edition's program folder (long-term, short-term or Nodra; this
// program's folder when that is empty).
std::string HelpDocumentPath(const std::string& fallbackFolder);
std::string HelpNotInstalledMessage();

}  // namespace prep
