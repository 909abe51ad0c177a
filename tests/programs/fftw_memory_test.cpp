// FFTW's memory in the Lomb program: FftwMemory.cpp is linked into these
// tests as into the program.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "programs/lomb/LargePages.h"

namespace {

// Every block FFTW takes is aligned for the widest vector instructions a
// build of it may use (AVX-512: 64 bytes), and long blocks come from the
// program's allocator, mapped on a large page's boundary, rather than from
// FFTW's own (the heap's long blocks start 16 bytes into a page).
TEST(FftwMemory, FftwsBlocksComeFromTheProgramsAllocatorAlignedForEveryBuild) {
  const std::size_t large = lomb::kLargePageBytes;
  std::vector<void*> blocks;
  // Blocks of many sizes kept at once, so that they lie at many places.
  for (std::size_t bytes = 8; bytes < 20000; bytes = bytes * 5 / 4 + 8) {
    void* p = fftw_malloc(bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u) << bytes;
    std::memset(p, 0x5a, bytes);
    blocks.push_back(p);
  }
  for (const std::size_t bytes : {large, 5 * large / 2 + 24}) {
    void* p = fftw_malloc(bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % large, 0u) << bytes;
    std::memset(p, 0x5a, bytes);
    blocks.push_back(p);
  }
  for (void* p : blocks) fftw_free(p);
}

}  // namespace
