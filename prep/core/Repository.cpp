#include "prep/core/Repository.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>

#include "platform/AtomicFile.h"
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

namespace {

// A save replaces the entry's files together. Each new file is written whole
// under a temporary name beside the file it replaces (the shared writer's
// rules: links followed, read-only files and folders refused); once all are,
// the swap mark "." + stem + ".swap" records, in one file written whole, the
// renames and removals that make the new entry; then they are done and the
// mark goes. A save that dies before the mark leaves the old entry and
// temporaries that the next look at the folder removes; one that dies after it
// is completed by that look. Either way the entry is whole, old or new.
//
// The mark: the saving process's id, then for each file its temporary (empty:
// the file is removed) and the file it replaces, every field ended by a NUL,
// which no path holds.
fs::path SwapMarkOf(const fs::path& folder, const std::string& stem) {
  return folder / ("." + stem + ".swap");
}

struct TSwapStep {
  fs::path from, to;  // from empty: `to` is removed
};

std::string SwapMarkText(const std::vector<TSwapStep>& steps) {
  std::string text = std::to_string(::getpid());
  text += '\0';
  for (const auto& s : steps) {
    text += s.from.string();
    text += '\0';
    text += s.to.string();
    text += '\0';
  }
  return text;
}

bool ReadSwapMark(const fs::path& mark, pid_t& pid, std::vector<TSwapStep>& steps) {
  std::ifstream in(mark, std::ios::binary);
  std::vector<std::string> fields;
  for (std::string field; std::getline(in, field, '\0');) fields.push_back(field);
  if (fields.empty() || fields.size() % 2 != 1 || fields[0].empty() || fields[0].size() > 9 ||
      fields[0].find_first_not_of("0123456789") != std::string::npos)
    return false;
  pid = static_cast<pid_t>(std::stol(fields[0]));
  steps.clear();
  for (std::size_t k = 1; k + 1 < fields.size(); k += 2)
    steps.push_back({fields[k], fields[k + 1]});
  return true;
}

bool ProcessRuns(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

// Does what a swap mark records; what was done before is not done again.
bool CompleteSwap(const std::vector<TSwapStep>& steps, std::string& error) {
  std::error_code ec;
  for (const auto& s : steps) {
    if (s.from.empty()) {
      if (fs::is_symlink(s.to, ec) || fs::exists(s.to, ec)) fs::remove(s.to, ec);
    } else if (fs::exists(s.from, ec)) {
      fs::rename(s.from, s.to, ec);
    }
    if (ec) {
      error = "Cannot replace " + s.to.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

bool IsEntryFileName(const std::string& name) {
  return name.ends_with(".rpr") || name.ends_with(".rpd") || name.ends_with(".rpe");
}

}  // namespace

void SettleRepository(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> marks, others;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 6 && name.front() == '.' && name.ends_with(".swap"))
      marks.push_back(it->path());
    else
      others.push_back(it->path());
  }
  // Saves that died after their mark are completed first: their temporaries
  // are the new entry.
  for (const fs::path& mark : marks) {
    pid_t pid = 0;
    std::vector<TSwapStep> steps;
    std::string error;
    if (!ReadSwapMark(mark, pid, steps)) {
      fs::remove(mark, ec);
      continue;
    }
    if (ProcessRuns(pid)) continue;
    if (CompleteSwap(steps, error)) fs::remove(mark, ec);
    // A linked file's temporaries lie beside the file behind the link.
    for (const auto& s : steps) platform::RemoveStaleTemporaries(s.to);
  }
  // Then what dead saves left before their mark: the shared writer's
  // temporaries, and the ".new" and ".old" files of saves of earlier versions.
  for (const fs::path& p : others) {
    const std::string name = p.filename().string();
    if (name.front() != '.') {
      if (IsEntryFileName(name)) platform::RemoveStaleTemporaries(p);
      continue;
    }
    if (name.ends_with(".tmp")) {
      // ".<file name>.<pid>-<n>.tmp": a temporary of that file.
      const std::string inner = name.substr(1, name.size() - 5);
      const auto dot = inner.rfind('.');
      if (dot != std::string::npos && dot > 0)
        platform::RemoveStaleTemporaries(folder / inner.substr(0, dot));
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
}

std::vector<std::string> RepositoryEntryNames(const fs::path& folder) {
  SettleRepository(folder);
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".rpr")
      names.push_back(it->path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::function<void(int step)> RepositorySaveStep;

bool SaveRepositoryEntry(const fs::path& workFolder, const TRepositoryEntry& entry,
                         std::span<const double> beatTimesS, std::span<const double> rrMs,
                         double rateFactor, std::string& error) {
  if (!HasRRIntervals(rrMs)) {
    error = EmptyRRSeriesMessage;
    return false;
  }
  const fs::path folder = entry.rpr.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  SettleRepository(folder);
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

  std::vector<TSwapStep> steps{{rpr.TemporaryPath(), rpr.ResolvedTarget()},
                               {rpd.TemporaryPath(), rpd.ResolvedTarget()}};
  if (hasMarkers)
    steps.push_back({rpe.TemporaryPath(), rpe.ResolvedTarget()});
  else if (fs::is_symlink(entry.rpe, ec) || fs::exists(entry.rpe, ec))
    steps.push_back({{}, entry.rpe});
  const fs::path mark = SwapMarkOf(folder, RepositoryStem(entry.rpr.string()));
  next();
  if (!platform::WriteFileAtomically(mark, SwapMarkText(steps), &error)) return false;
  // From here on the new entry holds: should a step fail, the mark stays and
  // the next look at the folder completes the swap.
  for (platform::AtomicFileWriter* w : {&rpr, &rpd, &rpe}) {
    if (w->TemporaryPath().empty()) continue;
    next();
    if (!w->Commit(&error)) return false;
  }
  if (!hasMarkers && steps.size() == 3) {
    next();
    if (!CompleteSwap({steps[2]}, error)) return false;
  }
  next();
  fs::remove(mark, ec);
  return true;
}

bool OpenRepositoryEntry(const fs::path& workFolder, const TRepositoryEntry& entry,
                         TRepositoryOpenResult& result, std::string& error) {
  SettleRepository(entry.rpr.parent_path());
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
  for (const fs::path& p : {entry.rpr, entry.rpd, entry.rpe})
    if (const std::string e = DeleteHandOverFile(p); !e.empty()) {
      error = e;
      return false;
    }
  return true;
}

bool DeleteAllRepositoryFiles(const fs::path& folder, std::string& error) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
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
