// The Lomb periodogram program that the Lomb window starts; see README.md.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ProgramFolder.h"
#include "programs/lomb/Lomb.h"
#include "programs/lomb/LombFft.h"

namespace {

// Where the transform's planner keeps what it learns for the next run: the
// user's cache folder. Empty when there is none, and for root where another
// user could change that folder (another user's home, as sudo -E leaves it):
// root's file could be led elsewhere by a link there, or left as root's where
// that user works.
std::filesystem::path FftWisdomFile() {
  std::filesystem::path folder;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
    folder = cache;
  else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    folder = std::filesystem::path(home) / ".cache";
  else
    return {};
  folder = folder / "Veltrasin" / "add1";
  if (::geteuid() == 0 && !platform::WhyOthersCanChange(folder).empty()) return {};
  return folder / "fft-wisdom";
}

}  // namespace

int main(int argc, char** argv) {
  platform::MaskOthersWriteForRoot();
  platform::FailWritesPastFileSizeLimit();
  // The transform is planned on one thread while others start, map and fill
  // memory. The planner's many small allocations would grow its heap a page
  // at a time, each growth a change of the memory map that waits for theirs;
  // a new heap starts with room for all of them instead. Untouched, the room
  // costs no memory.
  mallopt(M_TOP_PAD, 4 << 20);
  // A day's transform is planned in a third of the time when the planner's
  // search of an earlier run is at hand.
  if (const std::filesystem::path wisdom = FftWisdomFile(); !wisdom.empty())
    lomb::KeepFftWisdomIn(wisdom);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out, err;
  const int code = lomb::RunAdd1(args, &out, &err, true);
  std::fputs(out.c_str(), stdout);
  std::fputs(err.c_str(), stderr);
  // The output file is complete and closed. The system takes back the rest
  // of the memory at once; freeing it piece by piece first would only keep
  // the waiting window waiting longer.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}
