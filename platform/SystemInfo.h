#pragma once
// What the About box and the introduction panel show of the machine and the
// program.
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

struct MemoryStatus {
  bool valid = false;
  std::uint64_t totalBytes = 0;      // physical memory
  std::uint64_t availableBytes = 0;  // what programs can still have without swapping
};

// Reads "MemTotal:" and "MemAvailable:" (falling back to "MemFree:") of the
// kernel's memory report; `valid` is false when the file or the totals are
// missing.
MemoryStatus ReadMemoryStatus(const std::filesystem::path& meminfo = "/proc/meminfo");

// Percent of physical memory in use (0 when the status is not valid).
int MemoryLoadPercent(const MemoryStatus& status);

// A whole number with `separator` between groups of three digits.
std::string GroupThousands(std::uint64_t value, const std::string& separator);

// The program's version, "major.minor.patch", from the build.
std::string ProgramVersion();

}  // namespace platform
