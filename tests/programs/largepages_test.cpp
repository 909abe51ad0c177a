#include "programs/lomb/LargePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The free lists as the system lists them: per zone, the free blocks of 2^k
// pages; blocks of order 9 are one large page, of order 10 two.
TEST(LargePages, FreeBlocksAreCountedInLargePages) {
  const struct {
    const char* text;
    std::uint64_t large;
  } cases[] = {
      {"Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      "
       "1      3 \n"
       "Node 0, zone    DMA32   4484   3430   2473   1320    620    421    305    254    219    "
       "217    476 \n"
       "Node 0, zone   Normal 109397  84980  53686  31283  15103   5018   2825   1655    928    "
       "685    729 \n",
       (1 + 3 * 2) + (217 + 476 * 2) + (685 + 729 * 2)},
      {"Node 0, zone   Normal\t5\t4\t3\t2\t1\t0\t0\t0\t0\t7\t0\n", 7},  // tabs
      {"Node 0, zone   Normal  5 4 3 2 1\n", 0},                        // no large blocks
      {"Node 1, zone   Normal 0 0 0 0 0 0 0 0 0 2 1\nno zone here 9 9 9\n", 4},
      {"", 0},
      {"Node 0, zone   Normal 1 2 x 4\n", 0},  // damaged: counts end at the word
  };
  for (const auto& c : cases) EXPECT_EQ(lomb::FreeLargePages(c.text), c.large) << c.text;
}

// A mapping starts on a large page's boundary, arrives zeroed, and can be
// written whole, whether or not its pages were brought in at once.
TEST(LargePages, MappingIsAlignedZeroedAndWritable) {
  const std::size_t large = std::size_t{2} << 20;
  for (const bool populate : {false, true}) {
    const std::size_t bytes = 5 * large / 2 + 123;
    auto* data = static_cast<unsigned char*>(lomb::MapLargePages(bytes, populate));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % large, 0u);
    for (std::size_t at : {std::size_t{0}, large - 1, large, bytes - 1}) EXPECT_EQ(data[at], 0);
    std::memset(data, 0x5a, bytes);
    EXPECT_EQ(data[bytes - 1], 0x5a);
    lomb::UnmapLargePages(data, bytes);
  }
  EXPECT_EQ(lomb::MapLargePages(0), nullptr);
}

}  // namespace
