#include "programs/lomb/LargePages.h"

#include <sys/mman.h>

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/TextLines.h"

namespace lomb {
namespace {

constexpr std::size_t kLargePage = kLargePageBytes;
// The order of the free lists that holds blocks of the large page's size.
constexpr int kLargeOrder = 9;

}  // namespace

std::uint64_t FreeLargePages(std::string_view buddyInfo) {
  std::uint64_t large = 0;
  for (std::string_view line; platform::CutLine(buddyInfo, line);) {
    // "Node 0, zone   Normal  c0 c1 ...": the counts follow the zone's name.
    const std::size_t zone = line.find("zone");
    if (zone == std::string_view::npos) continue;
    line.remove_prefix(zone + 4);
    const auto skip = [&line](bool blank) {
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t') == blank)
        line.remove_prefix(1);
    };
    skip(true);
    skip(false);  // the zone's name
    for (int order = 0;; ++order) {
      skip(true);
      std::uint64_t count = 0;
      const auto [next, ec] = std::from_chars(line.data(), line.data() + line.size(), count);
      if (ec != std::errc() || next == line.data()) break;
      line.remove_prefix(static_cast<std::size_t>(next - line.data()));
      if (order >= kLargeOrder && order - kLargeOrder < 32) large += count << (order - kLargeOrder);
    }
  }
  return large;
}

bool LargePagesAtHand(std::size_t bytes) {
  std::string text, error;
  if (!platform::ReadTextFile("/proc/buddyinfo", text, error)) return false;
  // Twice what is asked: others may take blocks meanwhile.
  return FreeLargePages(text) >= 2 * ((bytes + kLargePage - 1) / kLargePage);
}

void* MapLargePages(std::size_t bytes, bool populate) {
  if (bytes == 0) return nullptr;
  // Mapped a large page longer, then trimmed to an aligned start: only whole
  // aligned large pages can be backed by one.
  const std::size_t reserved = bytes + kLargePage;
  void* at = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(at);
  const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
  if (aligned > start) ::munmap(at, aligned - start);
  const std::size_t tail = reserved - (aligned - start) - bytes;
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  void* data = reinterpret_cast<void*>(aligned);
  if (bytes >= kLargePage && LargePagesAtHand(bytes)) ::madvise(data, bytes, MADV_HUGEPAGE);
  // Without the call (older systems) each page is faulted in by its first
  // write instead.
  if (populate) ::madvise(data, bytes, MADV_POPULATE_WRITE);
  return data;
}

void UnmapLargePages(void* data, std::size_t bytes) {
  if (data) ::munmap(data, bytes);
}

}  // namespace lomb
