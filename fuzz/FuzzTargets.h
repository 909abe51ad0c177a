#pragma once
// The fuzz targets of every file the two programs read from outside: one row
// per target in the table of FuzzTargets.cpp. The same entries run under
// libFuzzer (FuzzMain.cpp, clang build) and under the replay program
// (ReplayMain.cpp, ordinary build) that CI runs over the committed inputs.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

// Inputs are cut to this length, as libFuzzer's -max_len cuts them, unless a
// target takes more.
inline constexpr std::size_t kMaxInputBytes = 1 << 20;
// Seeds are cut shorter: a header and some data are what the mutations need,
// and whole recordings would slow each execution to a second. Targets that
// read text line by line take less: their time grows with the lines, and a few
// hundred lines reach every path a whole file does.
inline constexpr std::size_t kMaxSeedBytes = 64 << 10;
inline constexpr std::size_t kTextSeedBytes = 8 << 10;

struct TFuzzTarget {
  const char* name;
  // Runs one input; a broken invariant aborts with a message.
  void (*run)(const std::uint8_t* data, std::size_t size);
  // Leading option bytes the entry takes before the file's own bytes; a seed
  // made from a plain file gets this many zero bytes (the defaults) in front.
  std::size_t optionBytes;
  // Seed files: ';'-separated patterns, "shared:" under the shared recordings,
  // otherwise under the source tree. '*' matches within one file name.
  // "zeros:N" is a seed of N zero bytes (not cut), for a format whose check
  // wants a size beyond the usual seed.
  const char* seeds;
  // The dictionary in fuzz/dict (empty: none).
  const char* dictionary;
  // The libFuzzer limits where the target's fixed working set needs more.
  int mallocLimitMb = 64;
  int timeoutS = 10;
  // The longest input (libFuzzer's -max_len).
  std::size_t maxInputBytes = kMaxInputBytes;
  // Seeds are cut to this length; a text seed at its last line end before it.
  std::size_t seedBytes = kMaxSeedBytes;
};

std::span<const TFuzzTarget> FuzzTargets();
const TFuzzTarget* FindFuzzTarget(std::string_view name);

struct TSeed {
  std::string name;   // a file name for the corpus
  std::string bytes;  // the option bytes (zeros) and the file, cut to kMaxInputBytes
};
// Which of a target's seeds SeedInputs gives: those of the shared recordings
// ("shared:"), the others (the source tree's and "zeros:"), or all.
enum class SeedOrigin { All, SourceTree, Shared };
// The seeds of a target from its patterns, in sorted order, cut to kMaxSeedBytes. A MIT header
// (".hea") is followed by the separator line and the start of its data file. The patterns of
// the origin asked for that match no file are added to `unmatched` (when given).
std::vector<TSeed> SeedInputs(const TFuzzTarget& target, const fs::path& sourceDir,
                              const fs::path& sharedDir, SeedOrigin origin = SeedOrigin::All,
                              std::vector<std::string>* unmatched = nullptr);

// Stops the run when an invariant fails; libFuzzer then keeps the input.
[[noreturn]] void Broken(const std::string& what);
inline void Require(bool condition, const char* what) {
  if (!condition) Broken(what);
}

}  // namespace fuzz
