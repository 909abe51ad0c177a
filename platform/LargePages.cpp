#include "platform/LargePages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
// The order of the free lists that holds blocks of the large page's size.
constexpr int kLargeOrder = 9;

}  // namespace

bool LargePagesAtHand(std::size_t bytes) {
  // Lines "Node 0, zone   Normal  c0 c1 ... c10": column k counts free blocks
  // of 2^k pages.
  const int fd = ::open("/proc/buddyinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[4096];
  std::size_t size = 0;
  for (ssize_t r; size < sizeof text - 1 && (r = ::read(fd, text + size, sizeof text - 1 - size)) != 0;) {
    if (r < 0) {
      ::close(fd);
      return false;
    }
    size += static_cast<std::size_t>(r);
  }
  ::close(fd);
  text[size] = '\0';
  std::uint64_t large = 0;
  for (char* line = text; line && *line;) {
    char* end = std::strchr(line, '\n');
    if (end) *end = '\0';
    if (char* counts = std::strstr(line, "zone")) {
      counts += 4;
      while (*counts == ' ') ++counts;
      while (*counts && *counts != ' ') ++counts;  // the zone's name
      for (int order = 0;; ++order) {
        char* next = nullptr;
        const unsigned long long n = std::strtoull(counts, &next, 10);
        if (next == counts) break;
        counts = next;
        if (order >= kLargeOrder) large += n << (order - kLargeOrder);
      }
    }
    line = end ? end + 1 : nullptr;
  }
  // Twice what is asked: others may take blocks meanwhile.
  return large >= 2 * ((bytes + kLargePage - 1) / kLargePage);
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

}  // namespace platform
