#include "prep/core/Repository.h"

#include <algorithm>
#include <array>

#include "prep/core/HandOverFiles.h"
#include "prep/core/RRIOutput.h"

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

bool SaveRepositoryEntry(const fs::path& workFolder, const TRepositoryEntry& entry,
                         std::span<const double> beatTimesS, std::span<const double> rrMs,
                         double rateFactor, std::string& error) {
  if (!HasRRIntervals(rrMs)) {
    error = EmptyRRSeriesMessage;
    return false;
  }
  std::error_code ec;
  fs::create_directories(entry.rpr.parent_path(), ec);
  if (!WriteTextFileAtomically(entry.rpr, RRIFileText(beatTimesS, rrMs, false, "", ""), error))
    return false;
  const fs::path sample = ECGTempFile(workFolder);
  if (fs::exists(sample, ec)) {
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
    if (!CopyFileTXT(sample, entry.rpd, error, tail)) return false;
  }
  const fs::path markers = EventMarkerFile(workFolder);
  if (fs::exists(markers, ec)) return CopyFileTXT(markers, entry.rpe, error);
  if (const std::string e = DeleteHandOverFile(entry.rpe); !e.empty()) {
    error = e;
    return false;
  }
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
