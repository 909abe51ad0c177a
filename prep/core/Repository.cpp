#include "prep/core/Repository.h"

#include <algorithm>
#include <array>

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

std::vector<std::string> RepositoryEntryNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".rpr")
      names.push_back(it->path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// A file of an entry while it is saved: the new content is written whole under
// `staged`; at the swap the old file (if any) moves to `backup`, and the new one
// takes its place.
struct TEntryFile {
  fs::path target, staged, backup;
  bool present = false;  // the new entry has this file
  bool movedAway = false, movedIn = false;
};

fs::path BesideAs(const fs::path& target, const char* suffix) {
  std::string name = ".";
  name += target.filename().string() + suffix;
  return target.parent_path() / name;
}

// A message about a staged file names the entry's file instead.
void NameTarget(std::string& error, const TEntryFile& f) {
  const std::string staged = f.staged.string(), target = f.target.string();
  for (auto at = error.find(staged); at != std::string::npos;
       at = error.find(staged, at + target.size()))
    error.replace(at, staged.size(), target);
}

// Undoes a swap that stopped half-way and removes every staged and backup file.
void RollBack(std::vector<TEntryFile>& files) {
  std::error_code ec;
  for (auto& f : files) {
    if (f.movedIn) fs::remove(f.target, ec);
    if (f.movedAway) fs::rename(f.backup, f.target, ec);
    fs::remove(f.staged, ec);
  }
}

}  // namespace

bool SaveRepositoryEntry(const fs::path& workFolder, const TRepositoryEntry& entry,
                         std::span<const double> beatTimesS, std::span<const double> rrMs,
                         double rateFactor, std::string& error) {
  if (!HasRRIntervals(rrMs)) {
    error = EmptyRRSeriesMessage;
    return false;
  }
  std::error_code ec;
  fs::create_directories(entry.rpr.parent_path(), ec);
  std::vector<TEntryFile> files;
  for (const fs::path& p : {entry.rpr, entry.rpd, entry.rpe})
    files.push_back({p, BesideAs(p, ".new"), BesideAs(p, ".old")});
  TEntryFile &rpr = files[0], &rpd = files[1], &rpe = files[2];
  // Every file of the entry is written first; the old entry stays whole until
  // all of them are.
  auto failed = [&](const TEntryFile& f) {
    NameTarget(error, f);
    return false;
  };
  auto stage = [&]() {
    if (!WriteTextFileAtomically(rpr.staged, RRIFileText(beatTimesS, rrMs, false, "", ""), error))
      return failed(rpr);
    rpr.present = true;
    const fs::path sample = ECGTempFile(workFolder);
    SampleFileInfo info;
    if (!InspectSampleFile(sample, info, error)) return false;
    std::string tail;
    if (!info.hasTrailer) {
      std::array<std::int16_t, TrailerWords> words{};
      if (!MakeTrailer(rateFactor * 500.0, words, error)) return false;
      for (std::int16_t w : words) {
        unsigned char b[2];
        WordToBytes(w, b);
        tail.append(reinterpret_cast<const char*>(b), 2);
      }
    }
    if (!CopyFileTXT(sample, rpd.staged, error, tail)) return failed(rpd);
    rpd.present = true;
    // A marker file left from an earlier entry of the same name goes when the
    // recording has none.
    const fs::path markers = EventMarkerFile(workFolder);
    if (fs::exists(markers, ec)) {
      if (!CopyFileTXT(markers, rpe.staged, error)) return failed(rpe);
      rpe.present = true;
    }
    return true;
  };
  if (!stage()) {
    RollBack(files);
    return false;
  }
  // The swap: each old file moves aside, the new one takes its place.
  auto moved = [&](const fs::path& from, const fs::path& to, const TEntryFile& f) {
    fs::rename(from, to, ec);
    if (!ec) return true;
    error = "Cannot replace " + f.target.string() + ": " + ec.message();
    RollBack(files);
    return false;
  };
  for (auto& f : files) {
    if (fs::exists(f.target, ec)) {
      if (!moved(f.target, f.backup, f)) return false;
      f.movedAway = true;
    }
    if (!f.present) continue;
    if (!moved(f.staged, f.target, f)) return false;
    f.movedIn = true;
  }
  for (const auto& f : files)
    if (f.movedAway) fs::remove(f.backup, ec);
  return true;
}

bool OpenRepositoryEntry(const fs::path& workFolder, const TRepositoryEntry& entry,
                         TRepositoryOpenResult& result, std::string& error) {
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
