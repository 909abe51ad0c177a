#include "prep/core/Repository.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/ProgramFolder.h"
#include "platform/TextLines.h"
#include "prep/core/RRIOutput.h"
#include "prep/handover/HandOverFiles.h"

namespace prep {

fs::path RepositoryFolder(const fs::path& workFolder) { return workFolder / "Repository"; }

std::string RepositoryStem(const std::string& path) {
  return fs::path(path).filename().replace_extension().string();
}

TRepositoryEntry RepositoryEntryFiles(const fs::path& folder, const std::string& stem) {
  return {folder / (stem + ".rpr"), folder / (stem + ".rpd"), folder / (stem + ".rpe")};
}

TRepositoryEntry RepositoryEntryOf(const fs::path& rprPath) {
  return RepositoryEntryFiles(rprPath.parent_path(), RepositoryStem(rprPath.string()));
}

fs::path RepositoryLockFile(const fs::path& folder) { return folder / ".Repository.lock"; }

std::chrono::milliseconds RepositoryLockWait{5000};
std::function<void(std::chrono::milliseconds pause)> RepositoryLockPause;

namespace {

// How often a wait for the folder's lock looks again.
constexpr std::chrono::milliseconds kLockPoll{10};

// The lock of a repository folder, held while this lives: an advisory lock on
// a file of its own in the folder, which holds nothing and is never replaced
// or removed (a process that waits for the lock of one file while another
// process locks a new file of the same name would not be kept out). The
// kernel releases the lock when its process ends, however it ends, so no
// lock outlives a crash.
class TRepositoryLock {
 public:
  TRepositoryLock() = default;
  TRepositoryLock(const TRepositoryLock&) = delete;
  TRepositoryLock& operator=(const TRepositoryLock&) = delete;
  ~TRepositoryLock() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Waits up to RepositoryLockWait while another process holds the lock;
  // false with a message when it still does, or when something other than a
  // file of its own is at the lock file's place. Where no lock can be had,
  // the work goes on without one, as before the lock existed (true, no
  // lock): a folder that is missing or that this user cannot write (no save
  // of this user can change it), a lock file of another user that this one
  // may neither write nor read, a file system that keeps no locks.
  bool Take(const fs::path& folder, std::string& error) {
    const fs::path file = RepositoryLockFile(folder);
    std::string openError;
    // Whoever may write the folder may write the lock file, whatever the
    // umask of the user who made it.
    fd_ = platform::OpenLockFile(file, platform::LockFileModeFor(folder), openError).fd;
    if (fd_ < 0) {
      if (IsOutOfReach(file, errno)) return true;
      error = openError;
      return false;
    }
    const auto until = std::chrono::steady_clock::now() + RepositoryLockWait;
    for (;;) {
      int err = 0;
      switch (platform::TryLockDescriptor(fd_, &err)) {
        case platform::LockOutcome::Held:
          return true;
        case platform::LockOutcome::Unsupported:
          Release();
          return true;
        case platform::LockOutcome::Busy:
          if (const auto now = std::chrono::steady_clock::now(); now < until) {
            const auto pause =
                std::min(kLockPoll, std::chrono::ceil<std::chrono::milliseconds>(until - now));
            if (RepositoryLockPause)
              RepositoryLockPause(pause);
            else
              std::this_thread::sleep_for(pause);
            continue;
          }
          error = "The Repository " + folder.string() +
                  " is in use by another program. Try again when it has finished.";
          break;
        case platform::LockOutcome::Failed:
          error = "Cannot lock file " + file.string() + ": " + std::strerror(err);
          break;
      }
      Release();
      return false;
    }
  }

 private:
  // The lock file cannot be had by this user (`err` from the opening): the
  // folder is missing or cannot be written, or a regular file there may not
  // be opened. Anything else at its place is refused.
  static bool IsOutOfReach(const fs::path& file, int err) {
    if (err == ENOENT || err == EROFS) return true;
    if (err != EACCES && err != EPERM) return false;
    struct stat st {};
    return ::lstat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode);
  }

  void Release() {
    ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
};

// A group whose members share a work folder shares its repository: every
// folder and file a save makes there follows the writing layer's rule for
// the shared work folder. An entry's files and the swap mark, made anew by
// each save, follow it also where they replace older ones, so that a save
// opens to the group an entry that an earlier version left shut to it.
void CreateSharedFolders(const fs::path& folder) {
  std::error_code ec;
  if (folder.empty() || fs::is_directory(folder, ec)) return;
  if (const fs::path parent = folder.parent_path(); parent != folder) CreateSharedFolders(parent);
  platform::MakeFolder(folder);
}

// A save replaces the entry's files together. Each new file is written whole
// under a temporary name beside the file it replaces (the shared writer's
// rules: links followed, read-only files and folders refused); once all are,
// the swap mark "." + stem + ".swap" records, in one file written whole, the
// renames and removals that make the new entry; then they are done and the
// mark goes. A save that dies before the mark leaves the old entry and
// temporaries that the next look at the folder removes; one that dies after it
// is completed by that look. Either way the entry is whole, old or new.
//
// The mark names nothing but its own entry's files, by their extensions, so
// that it holds wherever the work folder is moved and cannot reach past the
// entry. Lines, each ended by "\n":
//   saver <pid> <start>     the saving process and its start (clock ticks
//                           after boot): a process id alone is soon reused;
//                           start 0 once the save has returned (it runs no
//                           more, whatever its process does)
//   rename <ext> <pid>-<n>  the writer's temporary ".<name>.<pid>-<n>.tmp"
//                           beside the file that <stem>.<ext> leads to (its
//                           links followed when the swap is done) replaces it
//   remove <ext>            <stem>.<ext> goes
// A save writes the steps in one order: rpr renamed, rpd renamed, then rpe
// renamed, removed, or (no markers before or after) left out.
// Earlier versions wrote the process id and, NUL-ended, each temporary (empty
// for a removal) and the file it replaces, by absolute paths, for the same
// steps. Such a mark is completed when its paths are exactly those that steps
// of the entry name. Any other mark is void: it is never followed.
constexpr std::size_t kMaxSwapMarkBytes = 16 << 10;

fs::path SwapMarkOf(const fs::path& folder, const std::string& stem) {
  return folder / ("." + stem + ".swap");
}

fs::path EntryFile(const fs::path& folder, const std::string& stem, std::string_view extension) {
  return folder / (stem + "." + std::string(extension));
}

constexpr std::array<std::string_view, 3> kEntryExtensions{"rpr", "rpd", "rpe"};

struct TSwapStep {
  std::string extension;
  std::string tag;  // of the temporary that replaces the file; empty: the file is removed
};

struct TSwapMark {
  pid_t pid = 0;
  std::uint64_t start = 0;  // 0: not known (a mark of an earlier version)
  std::vector<TSwapStep> steps;
};

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find(separator, at);
    parts.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

// A decimal number of at most `digits` digits, nothing else.
bool ReadNumber(std::string_view text, std::size_t digits, std::uint64_t& value) {
  if (text.empty() || text.size() > digits) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The start of process `pid` in clock ticks after boot (the 22nd field of
// /proc/<pid>/stat); 0 when it does not run (a process that ended and was not
// yet waited for included).
std::uint64_t ProcessStart(pid_t pid) {
  std::string stat, error;
  if (!platform::ReadOwnFile("/proc/" + std::to_string(pid) + "/stat", 4096, stat, error)) return 0;
  // The command name, in parentheses, may hold blanks: the fields after it
  // start with the 3rd.
  const std::size_t close = stat.rfind(") ");
  if (close == std::string::npos) return 0;
  const auto fields = Split(std::string_view(stat).substr(close + 2), ' ');
  std::uint64_t start = 0;
  const bool ended = !fields.empty() && (fields[0] == "Z" || fields[0] == "X");
  return !ended && fields.size() > 19 && ReadNumber(fields[19], 20, start) ? start : 0;
}

// A save of this process has ended before anyone looks at the folder (saves
// run one at a time and return when done); one of another process runs while
// that process, the same one by its start, does, unless its mark records that
// it returned (start 0).
bool SaverRuns(const TSwapMark& mark) {
  return mark.start != 0 && mark.pid != ::getpid() && ProcessStart(mark.pid) == mark.start;
}

// The mark of a save of this process; `running` false once the save has
// returned with its swap not done, so that others complete it.
std::string SwapMarkText(const std::vector<TSwapStep>& steps, bool running) {
  std::string text = "saver " + std::to_string(::getpid()) + " " +
                     std::to_string(running ? ProcessStart(::getpid()) : 0) + "\n";
  for (const auto& s : steps)
    text += s.tag.empty() ? "remove " + s.extension + "\n"
                          : "rename " + s.extension + " " + s.tag + "\n";
  return text;
}

// The steps are those a save writes, in its order; no other mark is of a
// save, whatever else it may do to the entry.
bool AreStepsOfASave(const std::vector<TSwapStep>& steps) {
  const auto renames = [&steps](std::size_t k, std::string_view extension) {
    return steps[k].extension == extension && !steps[k].tag.empty();
  };
  return (steps.size() == 2 || steps.size() == 3) && renames(0, "rpr") && renames(1, "rpd") &&
         (steps.size() == 2 || steps[2].extension == "rpe");
}

bool ParseSwapMark(std::string_view text, const fs::path& folder, const std::string& stem,
                   TSwapMark& mark) {
  std::uint64_t pid = 0;
  if (text.starts_with("saver ")) {
    if (!text.ends_with('\n')) return false;
    const auto lines = Split(text.substr(0, text.size() - 1), '\n');
    const auto saver = Split(lines[0], ' ');
    if (saver.size() != 3 || !ReadNumber(saver[1], 9, pid) || !ReadNumber(saver[2], 20, mark.start))
      return false;
    for (std::size_t k = 1; k < lines.size(); ++k) {
      const auto words = Split(lines[k], ' ');
      const bool rename =
          words.size() == 3 && words[0] == "rename" && platform::IsTemporaryTag(words[2]);
      const bool remove = words.size() == 2 && words[0] == "remove";
      if (!rename && !remove) return false;
      mark.steps.push_back({std::string(words[1]), rename ? std::string(words[2]) : std::string()});
    }
  } else {
    // An earlier version's mark.
    auto fields = Split(text, '\0');
    if (fields.size() < 4 || fields.size() % 2 != 0 || !fields.back().empty() ||
        !ReadNumber(fields[0], 9, pid))
      return false;
    for (std::size_t k = 1; k + 2 < fields.size(); k += 2) {
      const fs::path from(fields[k]), to(fields[k + 1]);
      bool added = false;
      for (const std::string_view extension : kEntryExtensions) {
        const fs::path file = EntryFile(folder, stem, extension);
        if (from.empty() ? to == file : to == platform::FollowLinks(file)) {
          const std::string tag = from.empty() ? std::string() : platform::TemporaryTagOf(to, from);
          added = from.empty() || !tag.empty();
          if (added) mark.steps.push_back({std::string(extension), tag});
          break;
        }
      }
      if (!added) return false;
    }
  }
  mark.pid = static_cast<pid_t>(pid);
  return pid > 0 && AreStepsOfASave(mark.steps);
}

enum class TMarkState {
  None,      // no mark, or one of a save that ended, now completed
  Running,   // the save runs
  Void,      // not a mark of the entry's own swap; left as it is
  Mixed,     // the entry's files are not those of the mark's save stopped
             // between two steps (why, as the message): not followed
  Failed,    // the swap could not be completed (message); the mark stays
  ToFollow,  // (ReadSwapMark only) the mark of a save that ended
};

// Does what a swap mark records; what was done before is not done again.
// A save renames its files in the order of its steps and keeps the
// temporaries of those it could not rename, so the renames done (their
// temporaries gone) come before those still to do. Files in any other state
// came from two saves: nothing is done, and `error` tells why (Mixed).
TMarkState CompleteSwap(const fs::path& folder, const std::string& stem,
                        const std::vector<TSwapStep>& steps, std::string& error) {
  // The temporary of each rename still to do; empty for one done or a removal.
  std::vector<fs::path> left(steps.size());
  fs::path firstLeft;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (steps[k].tag.empty()) continue;
    const fs::path file = EntryFile(folder, stem, steps[k].extension);
    const fs::path target = platform::FollowLinks(file);
    std::error_code probe;
    const fs::path temporary =
        target.empty() ? fs::path() : platform::TemporaryPathOf(target, steps[k].tag);
    const fs::file_type type =
        target.empty() ? fs::file_type::none : fs::symlink_status(temporary, probe).type();
    if (type == fs::file_type::regular) {
      left[k] = temporary;
      if (firstLeft.empty()) firstLeft = temporary;
    } else if (type == fs::file_type::none) {
      const std::error_code why =
          target.empty() ? std::make_error_code(std::errc::too_many_symbolic_link_levels) : probe;
      error = "Cannot replace " + file.string() + ": " + why.message();
      return TMarkState::Failed;
    } else if (type != fs::file_type::not_found) {
      error = temporary.string() + " is not a file";
      return TMarkState::Mixed;
    } else if (!firstLeft.empty()) {
      error =
          temporary.string() + " is missing while " + firstLeft.string() + " is not yet in place";
      return TMarkState::Mixed;
    }
  }
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const fs::path file = EntryFile(folder, stem, steps[k].extension);
    std::error_code ec, probe;
    if (steps[k].tag.empty()) {
      if (fs::is_symlink(file, probe) || fs::exists(file, probe)) fs::remove(file, ec);
    } else if (!left[k].empty()) {
      if (const int err = platform::MoveKeptTemporary(left[k], platform::FollowLinks(file)))
        ec = std::error_code(err, std::generic_category());
    }
    if (ec) {
      error = "Cannot replace " + file.string() + ": " + ec.message();
      return TMarkState::Failed;
    }
  }
  return TMarkState::None;
}

// Reads the swap mark of the entry `stem`: None when there is none, Void
// when it is no mark of a save of the entry (`why` then says why it cannot be
// read, empty when it can), Running when its save runs (`why` is the message),
// else ToFollow.
TMarkState ReadSwapMark(const fs::path& folder, const std::string& stem, TSwapMark& mark,
                        std::string& why) {
  const fs::path markFile = SwapMarkOf(folder, stem);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(markFile, ec))) return TMarkState::None;
  std::string text, error;
  if (!platform::ReadOwnFile(markFile.string(), kMaxSwapMarkBytes, text, error)) {
    // The platform's reason, without the file's name said before it.
    const std::size_t named = error.find(markFile.string() + ": ");
    why = named == std::string::npos ? error : error.substr(named + markFile.string().size() + 2);
    if (why.ends_with('.')) why.pop_back();
    return TMarkState::Void;
  }
  if (!ParseSwapMark(text, folder, stem, mark)) return TMarkState::Void;
  if (SaverRuns(mark)) {
    // Its process runs, but whether its save does is not known: one that
    // failed and could not say that it had returned leaves the same mark.
    why = "A save of the Repository entry " + stem + " by another program (process " +
          std::to_string(mark.pid) +
          ") has not finished. It is completed when that program looks at the Repository "
          "again (a listing, an opening or a save), or at the next look of any program once "
          "that program has ended. Try again once it is completed.";
    return TMarkState::Running;
  }
  return TMarkState::ToFollow;
}

// Writes a swap mark whole, shared as the entry's files are: whoever
// completes the swap must read it.
bool WriteSwapMark(const fs::path& markFile, const std::string& text, std::string* error) {
  platform::AtomicFileWriter writer;
  if (!writer.Open(markFile, error, true, platform::LinkRule::ReplaceName)) return false;
  writer.Write(text);
  if (!writer.Finish(error)) return false;
  platform::ShareMadeWithFolderGroup(writer.TemporaryPath());
  return writer.Commit(error);
}

// Records in the mark of a save of this process that the save has returned,
// so that no other process waits for it; true when the mark says so now.
bool MarkSaveReturned(const fs::path& markFile, const std::vector<TSwapStep>& steps) {
  return WriteSwapMark(markFile, SwapMarkText(steps, false), nullptr);
}

// Settles the swap mark of the entry `stem`: a save that ended is completed
// and its mark removed. For a void mark, `message` says why it cannot be read
// (empty when it can).
TMarkState SettleSwapMark(const fs::path& folder, const std::string& stem, std::string& message) {
  TSwapMark mark;
  if (const TMarkState state = ReadSwapMark(folder, stem, mark, message);
      state != TMarkState::ToFollow)
    return state;
  const fs::path markFile = SwapMarkOf(folder, stem);
  if (const TMarkState state = CompleteSwap(folder, stem, mark.steps, message);
      state != TMarkState::None) {
    // A save of this process whose mark still names it as running (its
    // saying otherwise failed when it returned) is said to have returned now.
    if (state == TMarkState::Failed && mark.pid == ::getpid() && mark.start != 0)
      MarkSaveReturned(markFile, mark.steps);
    return state;
  }
  std::error_code ec;
  fs::remove(markFile, ec);
  for (const auto& s : mark.steps)
    platform::RemoveStaleTemporaries(EntryFile(folder, stem, s.extension));
  return TMarkState::None;
}

bool EntryHasFiles(const fs::path& folder, const std::string& stem) {
  std::error_code ec;
  return std::any_of(kEntryExtensions.begin(), kEntryExtensions.end(), [&](std::string_view e) {
    return fs::exists(fs::symlink_status(EntryFile(folder, stem, e), ec));
  });
}

// A message of the look at a folder; one about a leftover, which changed
// nothing, matters less than any about an entry.
struct TFolderMessage {
  std::string text;
  bool leftover = false;
};

// Moves a mark that is not followed (`state` Void or Mixed, `why` as
// SettleSwapMark told) to a name that is never looked at again and that no
// mark set aside before holds (".<stem>.swap.void", then
// ".<stem>.swap.2.void", ...); the message for the user. Run under the
// folder's lock, so that no other process takes the name between the look
// and the rename.
TFolderMessage SetSwapMarkAside(const fs::path& folder, const std::string& stem, TMarkState state,
                                const std::string& why) {
  constexpr int kAsideNames = 1000;
  const fs::path markFile = SwapMarkOf(folder, stem);
  fs::path aside;
  const int err = platform::RenameToFreeName(
      markFile,
      [&](int n) {
        return folder / ("." + stem + ".swap" + (n > 1 ? "." + std::to_string(n) : "") + ".void");
      },
      kAsideNames, aside);
  const std::string asideName = aside.filename().string();
  // A mark whose entry has no file changed nothing: it is a leftover.
  const bool entry = EntryHasFiles(folder, stem), leftover = !entry && state == TMarkState::Void;
  std::string text = "The swap mark " + markFile.string() + " ";
  if (state == TMarkState::Mixed)
    text += "records a save of the Repository entry " + stem + " that cannot be completed (" + why +
            ")";
  else if (!why.empty())
    text += "cannot be read (" + why + ")";
  else
    text += leftover ? "is a leftover" : "does not record a save of the Repository entry " + stem;
  if (leftover)
    text += std::string(why.empty() ? " that" : " and") +
            " names no Repository entry (there is no entry " + stem + ")";
  const std::string setAside = (err != 0 ? "it cannot be set aside as " : "it was set aside as ") +
                               asideName + (err != 0 ? ": " + std::string(std::strerror(err)) : "");
  text += leftover   ? "; " + setAside + "."
          : err != 0 ? "; it was not followed, and " + setAside + "."
                     : "; it was not followed and was set aside as " + asideName + ".";
  if (entry) text += " The entry's files may come from two different saves.";
  return {text, leftover};
}

bool IsEntryFileName(const std::string& name) {
  return name.ends_with(".rpr") || name.ends_with(".rpd") || name.ends_with(".rpe");
}

// The messages of a look at a folder, paragraphs of one report: the first
// few whole, the others counted (`counted` tells how many): however many a
// folder gives, the report fits a message box on the screen.
std::string ShortReport(const std::vector<std::string>& messages,
                        const std::function<std::string(std::size_t)>& counted) {
  constexpr std::size_t kMessagesShown = 3;
  std::string report;
  for (std::size_t k = 0; k < messages.size() && k < kMessagesShown; ++k)
    report += (k > 0 ? "\r\n\r\n" : "") + messages[k];
  if (messages.size() > kMessagesShown)
    report += "\r\n\r\n" + counted(messages.size() - kMessagesShown);
  return report;
}

// SettleRepository under the folder's lock.
std::string SettleFolder(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> marks, others;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 6 && name.front() == '.' && name.ends_with(".swap"))
      marks.push_back(it->path());
    else
      others.push_back(it->path());
  }
  // In the order of their names, so that the report's first messages are the
  // same however the folder lists them.
  std::sort(marks.begin(), marks.end());
  std::vector<TFolderMessage> messages;
  auto tell = [&messages](TFolderMessage message) { messages.push_back(std::move(message)); };
  std::set<std::string> swapsLeft;  // the stems whose mark stays
  // Saves that died after their mark are completed first: their temporaries
  // are the new entry.
  for (const fs::path& mark : marks) {
    const std::string name = mark.filename().string();
    const std::string stem = name.substr(1, name.size() - 6);
    std::string message;
    switch (const TMarkState state = SettleSwapMark(folder, stem, message)) {
      case TMarkState::Void:
      case TMarkState::Mixed:
        tell(SetSwapMarkAside(folder, stem, state, message));
        break;
      case TMarkState::Failed:
      case TMarkState::Running:
        tell({message});
        swapsLeft.insert(stem);
        break;
      case TMarkState::None:
      case TMarkState::ToFollow:
        break;
    }
  }
  // Then what dead saves left before their mark: the shared writer's
  // temporaries, and the ".new" and ".old" files of saves of earlier versions.
  // A swap left to be completed needs its temporaries: they stay with its mark.
  const auto removeStaleTemporaries = [&](const std::string& file) {
    if (!swapsLeft.contains(RepositoryStem(file))) platform::RemoveStaleTemporaries(folder / file);
  };
  for (const fs::path& p : others) {
    const std::string name = p.filename().string();
    if (name.front() != '.') {
      if (IsEntryFileName(name)) removeStaleTemporaries(name);
      continue;
    }
    if (name.ends_with(".tmp")) {
      // ".<file name>.<pid>-<n>.tmp": a temporary of that file.
      const std::string inner = name.substr(1, name.size() - 5);
      const auto dot = inner.rfind('.');
      if (dot != std::string::npos && dot > 0) removeStaleTemporaries(inner.substr(0, dot));
      continue;
    }
    const bool isNew = name.ends_with(".new"), isOld = name.ends_with(".old");
    const std::string target = name.substr(1, name.size() - 5);
    if ((!isNew && !isOld) || !IsEntryFileName(target)) continue;
    if (isOld && !fs::exists(folder / target, ec))
      fs::rename(p, folder / target, ec);
    else
      fs::remove(p, ec);
  }
  // What concerns an entry first: when the report is cut short, leftovers
  // are what it counts.
  std::stable_partition(messages.begin(), messages.end(),
                        [](const TFolderMessage& m) { return !m.leftover; });
  std::vector<std::string> texts;
  for (auto& m : messages) texts.push_back(std::move(m.text));
  return ShortReport(texts, [&folder](std::size_t more) {
    return "And " + std::to_string(more) + " more swap marks in " + folder.string() +
           " were not followed or could not be completed.";
  });
}

}  // namespace

std::string SettleRepository(const fs::path& folder) {
  TRepositoryLock lock;
  std::string error;
  return lock.Take(folder, error) ? SettleFolder(folder) : error;
}

std::vector<std::string> RepositoryEntryNames(const fs::path& folder, std::string* report) {
  // Settled under the lock, and listed before another save or opening can
  // change it; when the lock is not had, the entries are listed as they stand.
  TRepositoryLock lock;
  std::string settled;
  if (lock.Take(folder, settled)) settled = SettleFolder(folder);
  std::vector<std::string> names;
  std::error_code ec, probe;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(probe) && it->path().extension() == ".rpr")
      names.push_back(it->path().stem().string());
  std::sort(names.begin(), names.end());
  if (!report) return names;
  // A folder or an entry that this user cannot read (made by another user
  // under a narrow umask, say) is named, never left out unsaid.
  std::vector<std::string> told;
  if (!settled.empty()) told.push_back(settled);
  if (ec && ec != std::errc::no_such_file_or_directory)
    told.push_back("The Repository folder " + folder.string() + " cannot be read (" + ec.message() +
                   "): its entries cannot be listed.");
  std::vector<std::string> unreadable;
  for (const std::string& stem : names)
    for (const std::string_view extension : kEntryExtensions) {
      const fs::path file = EntryFile(folder, stem, extension);
      const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd >= 0) {
        ::close(fd);
      } else if (const int err = errno; err != ENOENT) {
        unreadable.push_back("The Repository entry " + stem + " cannot be read (" + file.string() +
                             ": " + std::strerror(err) + ").");
        break;
      }
    }
  if (!unreadable.empty())
    told.push_back(ShortReport(unreadable, [&folder](std::size_t more) {
      return "And " + std::to_string(more) + " more Repository entries in " + folder.string() +
             " cannot be read.";
    }));
  report->clear();
  for (const std::string& t : told) *report += (report->empty() ? "" : "\r\n\r\n") + t;
  return names;
}

std::function<void(int step)> RepositorySaveStep;

namespace {

// A step of this process's save after its mark failed (`error` says which):
// the swap is done from where it stopped, once more. True when that
// completed it; else `error` tells the user what becomes of the entry, and
// the mark says that the save has returned, so that any look at the
// folder, of this process or another, completes the swap.
bool FinishSwap(const fs::path& folder, const std::string& stem,
                const std::vector<TSwapStep>& steps, std::string& error) {
  std::string why;
  const TMarkState state = CompleteSwap(folder, stem, steps, why);
  if (state == TMarkState::None) {
    error.clear();
    return true;
  }
  const bool returned = MarkSaveReturned(SwapMarkOf(folder, stem), steps);
  error += "\r\n\r\n";
  if (state == TMarkState::Mixed)
    error += "The save of the Repository entry " + stem + " cannot be completed (" + why +
             "): its files may come from two different saves.";
  else
    error += "The new files of the Repository entry " + stem +
             " are all written: the next look at the Repository (a listing, an opening or a "
             "save)" +
             (returned ? std::string() : " of this program, or of another once it has ended,") +
             " completes the save from them.";
  return false;
}

}  // namespace

bool SaveRepositoryEntry(const fs::path& workFolder, const TRepositoryEntry& entry,
                         std::span<const double> beatTimesS, std::span<const double> rrMs,
                         double rateFactor, std::string& error) {
  if (!HasRRIntervals(rrMs)) {
    error = EmptyRRSeriesMessage;
    return false;
  }
  const fs::path folder = entry.rpr.parent_path();
  const std::string stem = RepositoryStem(entry.rpr.string());
  std::error_code ec;
  CreateSharedFolders(folder);
  // Held to the end: no other save or opening of the folder runs meanwhile.
  TRepositoryLock lock;
  if (!lock.Take(folder, error)) return false;
  // A save of this entry that died is completed first, one that runs (of a
  // version that takes no lock) is not overtaken. A void mark, or one whose
  // files are of two saves, is not followed; this save's mark replaces it.
  std::string settled;
  if (const TMarkState state = SettleSwapMark(folder, stem, settled);
      state == TMarkState::Running) {
    error = settled;
    return false;
  } else if (state == TMarkState::Failed) {
    error = "The Repository entry " + stem +
            " was not saved: an earlier save of it must be completed first, and that failed (" +
            settled + ").";
    return false;
  }
  int step = 0;
  auto next = [&] {
    if (RepositorySaveStep) RepositorySaveStep(++step);
  };
  // Every file of the entry is written first; the old entry stays whole until
  // all of them are.
  platform::AtomicFileWriter rpr, rpd, rpe;
  if (!rpr.Open(entry.rpr, &error)) return false;
  rpr.Write(RRIFileText(beatTimesS, rrMs, false, "", ""));
  next();
  if (!rpr.Finish(&error)) return false;

  const fs::path sample = ECGTempFile(workFolder);
  SampleFileInfo info;
  if (!InspectSampleFile(sample, info, error)) return false;
  if (!rpd.Open(entry.rpd, &error) || !AppendFileTo(sample, rpd, error)) return false;
  if (!info.hasTrailer) {
    // A sample file without a rate trailer gets the rate of the detection.
    std::array<std::int16_t, TrailerWords> words{};
    if (!MakeTrailer(rateFactor * 500.0, words, error)) return false;
    for (std::int16_t w : words) {
      unsigned char b[2];
      WordToBytes(w, b);
      rpd.Write(std::string_view(reinterpret_cast<const char*>(b), 2));
    }
  }
  next();
  if (!rpd.Finish(&error)) return false;

  // A marker file left from an earlier entry of the same name goes when the
  // recording has none; the writer's rules hold for it all the same.
  const fs::path markers = EventMarkerFile(workFolder);
  const bool hasMarkers = fs::exists(markers, ec);
  if (!rpe.Open(entry.rpe, &error)) return false;
  if (hasMarkers) {
    if (!AppendFileTo(markers, rpe, error)) return false;
    next();
    if (!rpe.Finish(&error)) return false;
  } else {
    rpe.Discard();
  }

  const fs::path mark = SwapMarkOf(folder, stem);
  // Nothing of the entry is replaced before its mark is written: a save whose
  // mark fails leaves the entry as it was (its temporaries go with their
  // writers).
  auto markFailed = [&] {
    error = "The Repository entry " + stem + " was not saved" +
            (fs::exists(entry.rpr, ec) ? "; the one saved before is unchanged" : "") + " (" +
            error + ").";
    return false;
  };
  std::vector<TSwapStep> steps;
  for (const auto& [writer, extension] :
       {std::pair{&rpr, "rpr"}, std::pair{&rpd, "rpd"}, std::pair{&rpe, "rpe"}}) {
    if (writer->TemporaryPath().empty()) continue;
    platform::ShareMadeWithFolderGroup(writer->TemporaryPath());
    steps.push_back(
        {extension, platform::TemporaryTagOf(writer->ResolvedTarget(), writer->TemporaryPath())});
    if (steps.back().tag.empty()) {
      error = "Cannot write file " + mark.string() + ": " + writer->TemporaryPath().string() +
              " is not named as a temporary of " + writer->ResolvedTarget().string();
      return markFailed();
    }
  }
  const bool removeMarkers =
      !hasMarkers && (fs::is_symlink(entry.rpe, ec) || fs::exists(entry.rpe, ec));
  if (removeMarkers) steps.push_back({"rpe", ""});
  next();
  if (!WriteSwapMark(mark, SwapMarkText(steps, true), &error)) return markFailed();
  // From here on the new entry holds: should a step fail, the mark and the
  // temporaries not yet renamed stay, for the swap to be completed.
  for (platform::AtomicFileWriter* w : {&rpr, &rpd, &rpe}) w->KeepTemporary();
  bool done = true;
  for (platform::AtomicFileWriter* w : {&rpr, &rpd, &rpe}) {
    if (w->TemporaryPath().empty()) continue;
    next();
    if (!w->Commit(&error)) {
      done = false;
      break;
    }
  }
  if (done && removeMarkers) {
    next();
    done = CompleteSwap(folder, stem, {steps.back()}, error) == TMarkState::None;
  }
  if (!done && !FinishSwap(folder, stem, steps, error)) return false;
  next();
  if (fs::remove(mark, ec); ec) MarkSaveReturned(mark, steps);
  return true;
}

bool OpenRepositoryEntry(const fs::path& workFolder, const TRepositoryEntry& entry,
                         TRepositoryOpenResult& result, std::string& error) {
  const fs::path folder = entry.rpr.parent_path();
  TRepositoryLock lock;
  if (!lock.Take(folder, error)) return false;
  // An entry that a running save is replacing, or whose swap could not be
  // completed, would open as a mix of two saves. Settled first, so that the
  // report of the folder then tells nothing of a swap completed meanwhile.
  std::string settled;
  if (const TMarkState state = SettleSwapMark(folder, RepositoryStem(entry.rpr.string()), settled);
      state == TMarkState::Running || state == TMarkState::Failed) {
    error = settled;
    return false;
  }
  result.warning = SettleFolder(folder);
  std::error_code ec;
  const bool hasMarkers = fs::exists(entry.rpe, ec);
  struct Copy {
    fs::path from, to, staged;
  };
  std::vector<Copy> copies{{entry.rpr, RRTempFile(workFolder), {}},
                           {entry.rpd, ECGTempFile(workFolder), {}}};
  if (hasMarkers) copies.push_back({entry.rpe, EventMarkerFile(workFolder), {}});
  auto discard = [&] {
    for (const auto& c : copies)
      if (!c.staged.empty()) fs::remove(c.staged, ec);
  };
  for (auto& c : copies) {
    c.staged = c.to;
    c.staged += ".open";
    if (!CopyFileTXT(c.from, c.staged, error)) {
      c.staged.clear();
      discard();
      return false;
    }
  }
  SampleFileInfo info;
  if (!InspectSampleFile(copies[1].staged, info, error)) {
    discard();
    return false;
  }
  for (auto& c : copies) {
    fs::rename(c.staged, c.to, ec);
    if (ec) {
      error = "Cannot replace " + c.to.string() + ": " + ec.message();
      discard();
      return false;
    }
    c.staged.clear();
  }
  if (!hasMarkers)
    if (const std::string e = DeleteHandOverFile(EventMarkerFile(workFolder)); !e.empty()) {
      error = e;
      return false;
    }
  result.markersPresent = hasMarkers;
  // Without a usable rate in the trailer the entry opens at 500 Hz.
  result.rateFactor = RateFactorFromTrailer(info, 1.0);
  return true;
}

bool DeleteRepositoryEntry(const TRepositoryEntry& entry, std::string& error) {
  const fs::path folder = entry.rpr.parent_path();
  const std::string stem = RepositoryStem(entry.rpr.string());
  TRepositoryLock lock;
  if (!lock.Take(folder, error)) return false;
  // The new files of a save not completed go with the entry, and first: a
  // mark left by a failure then finds nothing to put back. A save that runs
  // is not cut short. A void mark stays for the next look to set aside.
  TSwapMark mark;
  std::string why;
  const TMarkState state = ReadSwapMark(folder, stem, mark, why);
  if (state == TMarkState::Running) {
    error = why;
    return false;
  }
  std::vector<fs::path> files;
  for (const std::string_view extension : kEntryExtensions) {
    const fs::path file = EntryFile(folder, stem, extension);
    for (const auto& step : mark.steps)
      if (state == TMarkState::ToFollow && step.extension == extension && !step.tag.empty())
        if (const fs::path target = platform::FollowLinks(file); !target.empty())
          files.push_back(platform::TemporaryPathOf(target, step.tag));
    platform::RemoveStaleTemporaries(file);
    // What saves of earlier versions left beside the file.
    for (const char* tail : {".new", ".old"})
      files.push_back(folder / ("." + file.filename().string() + tail));
  }
  files.insert(files.end(), {entry.rpr, entry.rpd, entry.rpe});
  if (state == TMarkState::ToFollow) files.push_back(SwapMarkOf(folder, stem));
  for (const fs::path& p : files)
    if (const std::string e = DeleteHandOverFile(p); !e.empty()) {
      error = e;
      return false;
    }
  return true;
}

bool DeleteAllRepositoryFiles(const fs::path& folder, std::string& error) {
  TRepositoryLock lock;
  if (!lock.Take(folder, error)) return false;
  std::error_code ec;
  std::vector<fs::path> files;
  // The lock file stays: another process may be waiting on it.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path() != RepositoryLockFile(folder))
      files.push_back(it->path());
  for (const auto& f : files)
    if (const std::string e = DeleteHandOverFile(f); !e.empty()) {
      error = e;
      return false;
    }
  return true;
}

std::string RepositoryReplaceQuestion(const fs::path& rpr) {
  return "Repository file " + rpr.string() + " already exists!\r\n\r\nDo you want to replace it?";
}

std::string RepositoryDeleteQuestion(const fs::path& rpr) {
  return "Are you sure you want to delete " + rpr.filename().string() + " in the Repository?";
}

}  // namespace prep
