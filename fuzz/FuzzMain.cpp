// libFuzzer's entry: the target is named by BELVARO_FUZZ_TARGET or by the
// program's own name ("fuzz_<target>"), so one binary serves every row.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzTargets.h"

namespace {
const fuzz::TFuzzTarget* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::string name;
  if (const char* env = std::getenv("BELVARO_FUZZ_TARGET"); env && *env) {
    name = env;
  } else if (*argc > 0) {
    name = fuzz::fs::path((*argv)[0]).filename().string();
    if (name.starts_with("fuzz_")) name.erase(0, 5);
  }
  target = fuzz::FindFuzzTarget(name);
  if (!target) {
    std::fprintf(stderr, "unknown fuzz target '%s' (set BELVARO_FUZZ_TARGET)\n", name.c_str());
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  target->run(data, size);
  return 0;
}
