/*
 * Reads the kernel's memory report into a MemoryStatus, turns it into a percent in use, groups
 * digits for display and returns the version the build defines. MemoryLoadPercent only uses a
 * status that ReadMemoryStatus produced.
 */
#include "platform/SystemInfo.h"

#include <fstream>
#include <sstream>

#ifndef BELVARO_VERSION
#error "BELVARO_VERSION must be defined by the build"
#endif

namespace platform {

MemoryStatus ReadMemoryStatus(const std::filesystem::path& meminfo) {
  MemoryStatus status;
  std::ifstream in(meminfo);
  bool haveTotal = false, haveAvailable = false, haveFree = false;
  std::uint64_t freeBytes = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, unit;
    std::uint64_t amount = 0;
    // Lines without a name and a number are skipped; "kB" multiplies by 1024, any other unit keeps
    // the amount as is.
    if (!(fields >> name >> amount)) continue;
    fields >> unit;
    const std::uint64_t bytes = unit == "kB" ? amount * 1024 : amount;
    if (name == "MemTotal:") {
      status.totalBytes = bytes;
      haveTotal = true;
    } else if (name == "MemAvailable:") {
      status.availableBytes = bytes;
      haveAvailable = true;
    } else if (name == "MemFree:") {
      freeBytes = bytes;
      haveFree = true;
    }
  }
  // MemFree stands in only when MemAvailable is absent, whatever order the lines come in.
  if (!haveAvailable && haveFree) {
    status.availableBytes = freeBytes;
    haveAvailable = true;
  }
  status.valid = haveTotal && haveAvailable;
  return status;
}

std::string ProgramVersion() { return BELVARO_VERSION; }

int MemoryLoadPercent(const MemoryStatus& status) {
  if (!status.valid || status.totalBytes == 0) return 0;
  // Availability above the total gives 0 used instead of wrapping; total 8000, available 2000
  // gives 75.
  const std::uint64_t used =
      status.totalBytes > status.availableBytes ? status.totalBytes - status.availableBytes : 0;
  return static_cast<int>(used * 100 / status.totalBytes);
}

std::string GroupThousands(std::uint64_t value, const std::string& separator) {
  const std::string digits = std::to_string(value);
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A separator goes before digit i when n - i digits remain in groups of three: "1234567"
    // becomes "1,234,567".
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

}  // namespace platform
