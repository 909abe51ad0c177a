// The Lomb periodogram program that the Lomb window starts; see README.md.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "programs/lomb/Lomb.h"

int main(int argc, char** argv) {
  // The transform is planned on one thread while others start, map and fill
  // memory. The planner's many small allocations would grow its heap a page
  // at a time, each growth a change of the memory map that waits for theirs;
  // a new heap starts with room for all of them instead. Untouched, the room
  // costs no memory.
  mallopt(M_TOP_PAD, 4 << 20);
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
