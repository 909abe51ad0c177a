// Replays inputs through the fuzz entries without libFuzzer, so the ordinary
// build (g++, the project's sanitizers) runs every committed reproducer and
// seed.
//   belvaro_replay TARGET FILE|FOLDER...       replay inputs of one target
//   belvaro_replay --all SOURCE                every target: its seeds of the
//                                              source tree and tests/fuzz/<target>/*
//   belvaro_replay --shared SHARED             every target: its seeds of the
//                                              shared recordings; ends with 77
//                                              when a pattern finds none there
//   belvaro_replay --list                      the target names
//   belvaro_replay --seeds TARGET SOURCE SHARED OUT   write the seeds into OUT
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"

#if defined(__SANITIZE_ADDRESS__)
#define REPLAY_MALLOC_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REPLAY_MALLOC_LIMIT 1
#endif
#endif
#ifdef REPLAY_MALLOC_LIMIT
// From the sanitizers' allocator interface (its header ships with clang only).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

using fuzz::fs::path;

// The fuzzer's -malloc_limit_mb: under the sanitizers one allocation above
// the target's limit stops the replay, so a reproducer of an allocation sized
// from the file fails here too.
std::size_t mallocLimit = 0;
#ifdef REPLAY_MALLOC_LIMIT
void MallocHook(const volatile void*, std::size_t size) {
  if (mallocLimit && size > mallocLimit) {
    std::fprintf(stderr, "replay: one allocation of %zu bytes exceeds the limit\n", size);
    std::abort();
  }
}
void FreeHook(const volatile void*) {}  // the interface takes both hooks or none
const bool hooked = __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook) != 0;
#endif

std::string ReadInput(const fuzz::TFuzzTarget& t, const path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  std::string bytes(
      std::min(t.maxInputBytes, static_cast<std::size_t>(std::max<std::streamoff>(0, size))), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
  return bytes;
}

void RunOne(const fuzz::TFuzzTarget& t, const std::string& label, const std::string& bytes) {
  mallocLimit = std::size_t(t.mallocLimitMb) << 20;
  const auto start = std::chrono::steady_clock::now();
  t.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  mallocLimit = 0;
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-22s %8.3f s  %s\n", t.name, s, label.c_str());
}

int Files(const fuzz::TFuzzTarget& t, const std::vector<path>& args) {
  int count = 0;
  for (const path& a : args) {
    std::vector<path> files;
    std::error_code ec;
    if (fuzz::fs::is_directory(a, ec)) {
      for (const auto& e : fuzz::fs::directory_iterator(a, ec))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.' &&
            e.path().filename() != "README.md")
          files.push_back(e.path());
      std::sort(files.begin(), files.end());
    } else if (fuzz::fs::exists(a, ec)) {
      files.push_back(a);
    }
    for (const path& f : files) {
      RunOne(t, f.string(), ReadInput(t, f));
      ++count;
    }
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const auto& t : fuzz::FuzzTargets())
      std::printf("%s %zu %d %d %s %zu\n", t.name, t.optionBytes, t.mallocLimitMb, t.timeoutS,
                  *t.dictionary ? t.dictionary : "-", t.maxInputBytes);
    return 0;
  }
  const bool shared = argc == 3 && std::strcmp(argv[1], "--shared") == 0;
  if (shared || (argc == 3 && std::strcmp(argv[1], "--all") == 0)) {
    // The two halves run as entries of their own, so that where the shared
    // recordings are missing the entry that could not replay them shows as
    // skipped (77) rather than passing on fewer inputs.
    const path dir = argv[2];
    std::vector<std::string> unmatched;
    for (const auto& t : fuzz::FuzzTargets()) {
      int n = 0;
      const std::size_t before = unmatched.size();
      for (const auto& seed :
           shared ? fuzz::SeedInputs(t, {}, dir, fuzz::SeedOrigin::Shared, &unmatched)
                  : fuzz::SeedInputs(t, dir, {}, fuzz::SeedOrigin::SourceTree)) {
        RunOne(t, seed.name, seed.bytes);
        ++n;
      }
      if (!shared) n += Files(t, {dir / "tests" / "fuzz" / t.name});
      for (std::size_t i = before; i < unmatched.size(); ++i)
        std::printf("%s: skipped: no file in %s matches %s\n", t.name, dir.c_str(),
                    unmatched[i].c_str());
      std::printf("%s: %d inputs replayed\n", t.name, n);
    }
    constexpr int kSkipped = 77;
    return unmatched.empty() ? 0 : kSkipped;
  }
  if (argc == 6 && std::strcmp(argv[1], "--seeds") == 0) {
    const fuzz::TFuzzTarget* t = fuzz::FindFuzzTarget(argv[2]);
    if (!t) return 2;
    const path out = argv[5];
    fuzz::fs::create_directories(out);
    for (const auto& seed : fuzz::SeedInputs(*t, argv[3], argv[4])) {
      std::ofstream f(out / seed.name, std::ios::binary);
      f.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
    }
    return 0;
  }
  if (argc >= 3) {
    const fuzz::TFuzzTarget* t = fuzz::FindFuzzTarget(argv[1]);
    if (!t) {
      std::fprintf(stderr, "unknown target %s\n", argv[1]);
      return 2;
    }
    Files(*t, std::vector<path>(argv + 2, argv + argc));
    return 0;
  }
  std::fprintf(stderr,
               "usage: belvaro_replay TARGET FILE|FOLDER... | --all SOURCE | --shared SHARED |\n"
               "       --list |\n"
               "       --seeds TARGET SOURCE SHARED OUT\n");
  return 2;
}
