// FFTW's memory in this program. The plan of a day's periodogram writes about
// 13 MB of tables once; as 4 KB pages of a fresh process that first touch
// costs more than the planning's arithmetic (on a virtual machine ten
// microseconds a page), from large pages a small part of it. FFTW takes all
// its memory through these two functions, so this file's definitions serve
// in place of the library's own.
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

#include "programs/lomb/LargePages.h"

namespace {

// Below this FFTW's blocks come from the heap, as they would have.
constexpr std::size_t kMappedFrom = std::size_t{2} << 20;
// The alignment of every block: FFTW's vector code expects its blocks aligned
// to the vectors of the widest instruction set it was built for, 64 bytes
// with AVX-512.
constexpr std::size_t kAlignment = 64;

struct Mapped {
  void* data;
  std::size_t bytes;
};

// The blocks mapped here: FFTW frees them through the same door as the heap's.
std::mutex mappedMutex;
std::vector<Mapped>& MappedBlocks() {
  static auto* blocks = new std::vector<Mapped>;
  return *blocks;
}

}  // namespace

extern "C" void* fftw_kernel_malloc(std::size_t n) {
  if (n >= kMappedFrom) {
    if (void* data = lomb::MapLargePages(n)) {
      std::lock_guard<std::mutex> lock(mappedMutex);
      MappedBlocks().push_back({data, n});
      return data;
    }
  }
  return ::memalign(kAlignment, n);
}

extern "C" void fftw_kernel_free(void* p) {
  if (!p) return;
  {
    std::lock_guard<std::mutex> lock(mappedMutex);
    auto& blocks = MappedBlocks();
    const auto it =
        std::find_if(blocks.begin(), blocks.end(), [p](const Mapped& m) { return m.data == p; });
    if (it != blocks.end()) {
      lomb::UnmapLargePages(it->data, it->bytes);
      blocks.erase(it);
      return;
    }
  }
  ::free(p);
}
