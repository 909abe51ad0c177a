#pragma once
// Long arrays written once, straight from the system. On a virtual machine a
// first touch of a fresh 4 KB page can cost ten microseconds or more; backed
// by 2 MB pages the same memory comes in at a fraction of that.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lomb {

// The size of a large page.
constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

// A zeroed mapping of `bytes`, aligned to the large page and, when the system
// has free large blocks for all of it, asked to be backed by large pages.
// Without free blocks it is not asked: the system would defragment memory on
// the first touch, which can stall for hundreds of milliseconds. nullptr when
// no memory is to be had. `populate`: its pages are brought in at once.
void* MapLargePages(std::size_t bytes, bool populate = false);
void UnmapLargePages(void* data, std::size_t bytes);

// Whether free blocks of the large page's size cover `bytes` with room to
// spare (read from the system's free lists; false where they cannot be read).
bool LargePagesAtHand(std::size_t bytes);

// The large pages that the free blocks listed in `buddyInfo` (the text of
// /proc/buddyinfo: per zone, the count of free blocks of 2^k pages, k = 0, 1,
// ...) could back.
std::uint64_t FreeLargePages(std::string_view buddyInfo);

}  // namespace lomb
