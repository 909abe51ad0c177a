/*
 * Builds the RRI output text from the beat series, writes it or compares it with a file, picks
 * where output goes when the source folder cannot be written, and composes the messages around
 * saving, replacing and closing. NormaliseStartTime turns the recording's start time into the
 * header's 24-hour form. RRIFileText, fed by CurrentRRIFileText from the global beat arrays,
 * produces the bytes that WriteRRIFile stores atomically and FileHoldsCurrentSeries compares
 * against. PlanLaunch and HelpDocumentPath find the analysis programs and the help document from
 * the edition flags and configured folders, falling back to this program's folder.
 */
#include "prep/core/RRIOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "prep/core/Startup.h"
#include "prep/core/Variable.h"

namespace prep {

namespace fs = std::filesystem;

namespace {

// Removes every occurrence of each character in chars, anywhere in s: Without("PM10", "PM") gives
// "10".
std::string Without(std::string s, std::string_view chars) {
  s.erase(std::remove_if(s.begin(), s.end(),
                         [&](char c) { return chars.find(c) != std::string_view::npos; }),
          s.end());
  return s;
}

// Returns the text before the first colon, or the whole text when there is none: "12:30:00" gives
// "12".
std::string HourOf(const std::string& s) {
  const auto colon = s.find(':');
  return colon == std::string::npos ? s : s.substr(0, colon);
}

// Pads to two digits: 5 gives "05", and a value of 100 or more keeps all its digits.
std::string TwoDigits(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

}  // namespace

// Trace: "1:05:09.250 PM" loses its blank, then ".250", leaving "1:05:09PM". It has no 'A' and its
// hour is "1", so the PM mark goes and the time is rebuilt as "13:05:09".
std::string NormaliseStartTime(std::string_view time) {
  std::string s = Without(std::string(time), " ");
  // Fractions of seconds go, but an AM/PM mark after them stays: dropping
  // everything after the '.' would turn an afternoon into a morning.
  if (const auto dot = s.rfind('.'); dot != std::string::npos) {
    std::size_t end = dot + 1;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
    s.erase(dot, end - dot);
  }
  // Any 'A' counts as morning. Without strips every A and M, and a leading "12" becomes "0" by
  // erasing the first digit and overwriting the second: "12:30:00AM" becomes "0:30:00".
  if (s.find('A') != std::string::npos) {
    s = Without(s, "AM");
    // 12 o'clock in the morning is hour 0 of the day.
    if (HourOf(s) == "12") {
      s.erase(0, 1);
      s[0] = '0';
    }
    return s;
  }
  // Noon is already 24-hour time, so "12:15:00PM" just loses its mark and, with no 'P' left, skips
  // the conversion below.
  if (s.find('P') != std::string::npos && HourOf(s) == "12") s = Without(s, "PM");
  if (s.find('P') != std::string::npos) {
    s = Without(s, "PM");
    int h = 0, m = 0, sec = 0;
    char tail = 0;
    // A time with only hours and minutes reads two fields and gets seconds 0: "1:05PM" gives
    // "13:05:00". A time with trailing text (a fourth field) or out-of-range parts loses its mark
    // but is otherwise left unchanged.
    const int n = std::sscanf(s.c_str(), "%d:%d:%d%c", &h, &m, &sec, &tail);
    if ((n == 3 || n == 2) && h >= 0 && h < 12 && m >= 0 && m < 60 && sec >= 0 && sec < 60)
      s = std::to_string(h + 12) + ":" + TwoDigits(m) + ":" + TwoDigits(sec);
  }
  return s;
}

// All three must hold: the option is on, the input kind knows a start time, and the recording was
// not opened from the repository.
bool RRIHeaderWanted() { return RRIHeaderEnabled && StartTimeKnown && !FromRepository; }

std::string RRIFileText(std::span<const double> beatTimesS, std::span<const double> rrMs,
                        bool withHeader, std::string_view date, std::string_view startTime) {
  std::string text;
  if (withHeader) text += std::string(date) + "\t" + NormaliseStartTime(startTime) + "\r\n";
  // Spans of different lengths are cut to the shorter one. Zero intervals are skipped, so an
  // all-zero series yields only the optional header. Beat times come in seconds and are written in
  // milliseconds: 1.5 s is written as 1500 with two decimals.
  const std::size_t n = std::min(beatTimesS.size(), rrMs.size());
  text.reserve(text.size() + n * 20);
  for (std::size_t i = 0; i < n; ++i) {
    if (rrMs[i] == 0) continue;
    text += FixedDot(beatTimesS[i] * 1000.0, 2) + "\t" + FixedDot(rrMs[i], 2) + "\r\n";
  }
  return text;
}

std::string CurrentRRIFileText() {
  // A negative BeatCount gives empty spans, and the count never goes above MaxBeatIndex+1, so the
  // arrays are read only within that bound.
  const auto n = static_cast<std::size_t>(std::clamp(BeatCount, 0, MaxBeatIndex + 1));
  return RRIFileText(std::span<const double>(BeatTimes.data(), n),
                     std::span<const double>(RRIntervals.data(), n), RRIHeaderWanted(),
                     RecordingDate, RecordingStartTime);
}

bool WriteRRIFile(const fs::path& file, std::string& error) {
  // The empty-series check comes first, so an existing file is never replaced by a header-only or
  // empty text.
  if (!CurrentSeriesHasRRIntervals()) {
    error = EmptyRRSeriesMessage;
    return false;
  }
  return platform::WriteFileAtomically(file, CurrentRRIFileText(), &error);
}

bool FileHoldsCurrentSeries(const fs::path& file) {
  if (!CurrentSeriesHasRRIntervals()) return false;
  std::error_code ec;
  // Anything but a regular file (a FIFO would wait for a writer) is not it.
  if (!fs::is_regular_file(file, ec)) return false;
  const std::string text = CurrentRRIFileText();
  // Comparing sizes first avoids reading a file of the wrong length. file_size reports failure
  // through ec, hence the extra test.
  if (fs::file_size(file, ec) != text.size() || ec) return false;
  std::ifstream in(file, std::ios::binary);
  std::string bytes(text.size(), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  // The peek confirms that nothing follows the expected bytes, in case the file grew after its
  // size was taken.
  return bytes == text && in.peek() == std::ifstream::traits_type::eof();
}

bool HasRRIntervals(std::span<const double> rrMs) {
  return std::any_of(rrMs.begin(), rrMs.end(), [](double rr) { return rr != 0; });
}

bool CurrentSeriesHasRRIntervals() {
  // Uses the same bound as CurrentRRIFileText, so both functions see the same beats.
  const auto n = static_cast<std::size_t>(std::clamp(BeatCount, 0, MaxBeatIndex + 1));
  return HasRRIntervals(std::span<const double>(RRIntervals.data(), n));
}

std::string TooFewBeatsMessage(const std::string& recording) {
  // Only the file name is shown: "/data/a.ecg" appears as "a.ecg".
  return "Fewer than 2 beats were detected in " + fs::path(recording).filename().string() +
         "!\r\nThe RR series is empty: there is nothing to edit or to save.";
}

OutputPlace JeCDPath(const std::string& fileName, const std::string& rrFolder) {
  const fs::path p(fileName);
  fs::path folder = p.parent_path();
  // A bare file name lies in the current folder, and that folder is the one tested.
  if (folder.empty()) folder = ".";
  std::error_code ec;
  // A source folder that does not exist is not a read-only drive: the
  // output simply goes where it was asked to.
  if (!fs::is_directory(folder, ec) || platform::FolderIsWritable(folder))
    return {fileName, "", true};
  // The preferences page where the user sets the folder the files go to.
  const std::string page = "Options/Preferences/General";
  const std::string locked = "The folder " + folder.string() + " cannot be written to";
  // Redirected output keeps its file name but moves to the RR folder. The message says where it
  // went and which preferences page sets that folder.
  if (platform::FolderIsWritable(rrFolder))
    return {(fs::path(rrFolder) / p.filename()).string(),
            locked + ".\r\nThe RRI file will be written in " + rrFolder +
                ".\r\n(The RRI File Path is set in " + page + ".)",
            true};
  // equivalent yields false for a folder that does not exist, so the RR folder is then named
  // separately in the message; when both are the same folder, it is named once. writable false
  // tells the caller that nothing can be written.
  const bool same = fs::equivalent(folder, rrFolder, ec);
  return {fileName,
          locked + (same ? "" : ", nor can the RRI folder " + rrFolder) +
              ".\r\nNo RRI file can be written until the RRI File Path in " + page +
              " names a folder that can be written to.",
          false};
}

fs::path MarkerCopyPath(const fs::path& rriFile) {
  fs::path p = rriFile;
  // "x/rec.rri" becomes "x/rec.ema", and a name with no extension gets ".ema" appended.
  p.replace_extension(".ema");
  return p;
}

std::string RepositoryRRIName(const std::string& rrFolder, const std::string& entryName) {
  // "RR" and "e1" give "RR/e1.rri".
  return (fs::path(rrFolder) / (entryName + ".rri")).string();
}

std::string ReplaceRRIQuestion(const std::string& fileName) {
  return "RRI file " + fileName + " already exists!\r\n\r\nDo you want to replace it?";
}

std::string ReplaceRefusedLaunchMessage(const std::string& fileName) {
  return "RRI file " + fileName +
         " was not replaced and does not hold the RR series on show.\r\nThe analysis program "
         "was not started: to analyse this series, save it and replace the file.";
}

std::string CloseWithoutSavingQuestion(const std::string& fileName, bool refused, bool edited) {
  return "RRI file " + fileName + (refused ? " was not replaced" : " was not written") +
         ", so the " + (edited ? "edited beats" : "beats on show") +
         " are not saved.\r\n\r\nClose the program without saving them?\r\nNo keeps the "
         "program open: Save RR File As... keeps them in a file of another name.";
}

namespace {

// A regular file (its links followed) that this user may run.
bool IsRunnableFile(const std::string& file) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular executable counts; access checks execute
  // permission for the real user.
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

}  // namespace

LaunchPlan PlanLaunch(LaunchKind kind, const std::string& rriFile,
                      const std::string& fallbackFolder,
                      const std::function<bool(const std::string&)>& exists) {
  LaunchPlan plan;
  std::string folder;
  std::string name;
  // Each kind takes its configured folder and executable. An empty folder means this program's own
  // folder, which is passed in as fallbackFolder.
  switch (kind) {
    case LaunchKind::ShortTerm:
      folder = AnalysisProgramFolder;
      name = AnalysisExecutable(false, SmallAnimalEdition);
      break;
    case LaunchKind::LongTerm:
      folder = LongTermAnalysisProgramFolder;
      name = AnalysisExecutable(true, SmallAnimalEdition);
      break;
    case LaunchKind::Nodra:
      folder = NodraProgramFolder;
      name = NodraExecutable;
      break;
  }
  // Only a program counts as installed: a folder or a file that cannot be
  // run at its name would not start.
  const auto present = [&](const std::string& program) {
    // A given exists replaces both checks. Without it, Nodra only needs to open, while the
    // analysis programs must be runnable.
    return exists                      ? exists(program)
           : kind == LaunchKind::Nodra ? FileCanBeOpened(program)
                                       : IsRunnableFile(program);
  };
  const std::string own = (fs::path(fallbackFolder) / name).string();
  plan.program = folder.empty() ? own : (fs::path(folder) / name).string();
  plan.arguments = {rriFile};
  // A program in "ProgramDir" that another user could change (one in a
  // group's shared folder, say) would run what they put there as this user:
  // it is passed over, and why is said where nothing stands in for it.
  const std::string named = plan.program;
  std::string passedOver;
  // The ownership check runs only for a configured folder, and only once the program is present.
  // When it rejects the program, it fills passedOver with the reason.
  plan.installed = present(named) &&
                   (folder.empty() || platform::OnlyThisUserAndRootCanChange(named, &passedOver));
  // A "ProgramDir" that names a work folder a lab shares holds no programs:
  // the install puts the analysis programs beside this one.
  if (!plan.installed && !folder.empty() && kind != LaunchKind::Nodra && present(own)) {
    plan.program = own;
    plan.installed = true;
  }
  const std::string software =
      kind == LaunchKind::Nodra
          ? std::string("Veltrasin Nodra (Nodra) software")
          : "Veltrasin " + EditionKey(LongTermEdition, SmallAnimalEdition) + " software";
  // passedOver stays filled even when the fallback was taken. The message matters only when
  // installed is false.
  if (!passedOver.empty())
    plan.notInstalledMessage =
        software + " in " + named + " was not started: " + passedOver +
        ".\r\nA program that another user can change is not run" +
        (kind == LaunchKind::Nodra ? ""
                                   : ", and none is installed beside this program, in " +
                                         fs::path(fallbackFolder).string()) +
        ".";
  else
    plan.notInstalledMessage = kind == LaunchKind::Nodra
                                   ? software + "\r\n is NOT installed on this computer!"
                                   : software + " is NOT installed on this computer!";
  return plan;
}

std::string HelpDocumentPath(const std::string& fallbackFolder) {
  // In the Nodra edition, the Nodra folder and help program replace the edition's own.
  std::string folder = LongTermEdition ? LongTermAnalysisProgramFolder : AnalysisProgramFolder;
  std::string name = HelpProgramTable(LongTermEdition, SmallAnimalEdition);
  if (NodraEdition) {
    folder = NodraProgramFolder;
    name = NodraHelpProgram;
  }
  if (folder.empty()) folder = fallbackFolder;
  // The last extension is swapped for ".html": "Help.exe" gives "Help.html". A name with no dot is
  // kept whole and gets ".html" appended.
  name = name.substr(0, name.rfind('.')) + ".html";
  return (fs::path(folder) / name).string();
}

std::string HelpNotInstalledMessage() {
  return "Veltrasin " + EditionKey(LongTermEdition, SmallAnimalEdition) +
         " Help file is NOT installed on this computer!";
}

}  // namespace prep
