// The Lomb periodogram program that the Lomb window starts; see README.md.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "programs/lomb/Lomb.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out, err;
  const int code = lomb::RunAdd1(args, &out, &err);
  std::fputs(out.c_str(), stdout);
  std::fputs(err.c_str(), stderr);
  // The output file is complete and closed. The system takes back the
  // transform's memory and plans at once; freeing them piece by piece first
  // would only keep the waiting window waiting longer.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}
