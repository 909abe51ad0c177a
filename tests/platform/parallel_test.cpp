#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

using namespace platform;

TEST(Parallel, PartsCoverTheItemsOnceInOrder) {
  struct Case {
    long long items;
    int parts;
  };
  for (const Case c : {Case{0, 1}, Case{1, 3}, Case{10, 3}, Case{7, 7}, Case{1000001, 8}}) {
    long long next = 0;
    for (int p = 0; p < c.parts; ++p) {
      const PartRange r = RangeOfPart(c.items, c.parts, p);
      EXPECT_EQ(r.begin, next) << c.items << "/" << c.parts;
      EXPECT_LE(r.end - r.begin, c.items / c.parts + 1);
      next = r.end;
    }
    EXPECT_EQ(next, c.items);
  }
}

TEST(Parallel, EveryPartRunsAndTheFirstFailureIsThrownAfterAllEnd) {
  std::vector<int> seen(6, 0);
  ForEachPart(6, [&](int part) { seen[static_cast<size_t>(part)] += 1; });
  EXPECT_EQ(seen, std::vector<int>(6, 1));

  std::atomic<int> ended{0};
  EXPECT_THROW(ForEachPart(4,
                           [&](int part) {
                             ended += 1;
                             if (part == 2) throw std::runtime_error("part 2");
                           }),
               std::runtime_error);
  EXPECT_EQ(ended.load(), 4);
}

// Parts shared out among fewer workers: each part runs once, a worker runs one
// part at a time (its own scratch needs no lock), and a failure stops the
// parts not yet started and is thrown after every worker has ended.
TEST(Parallel, WorkersTakeEveryPartOnceAndOneAtATime) {
  for (const int workers : {1, 3, 8}) {
    SCOPED_TRACE(workers);
    std::vector<std::atomic<int>> seen(100);
    std::vector<std::atomic<int>> busy(static_cast<size_t>(workers));
    std::atomic<bool> overlap{false};
    ForEachPartOn(100, workers, [&](int part, int worker) {
      ASSERT_GE(worker, 0);
      ASSERT_LT(worker, workers);
      if (busy[static_cast<size_t>(worker)]++ != 0) overlap = true;
      seen[static_cast<size_t>(part)] += 1;
      busy[static_cast<size_t>(worker)]--;
    });
    for (const auto& s : seen) EXPECT_EQ(s.load(), 1);
    EXPECT_FALSE(overlap.load());
  }
  std::atomic<int> started{0};
  EXPECT_THROW(ForEachPartOn(1000, 1,
                             [&](int part, int) {
                               started += 1;
                               if (part == 5) throw std::runtime_error("part 5");
                             }),
               std::runtime_error);
  EXPECT_EQ(started.load(), 6);
  ForEachPartOn(0, 4, [&](int, int) { started += 100; });
  EXPECT_EQ(started.load(), 6);
}

TEST(Parallel, PartsAreBoundedByWorkAndProcessors) {
  EXPECT_EQ(PartsFor(0, 100), 1);
  EXPECT_EQ(PartsFor(99, 100), 1);
  EXPECT_GE(PartsFor(1000000, 1), 1);
  EXPECT_LE(PartsFor(1000000, 1), 8);
}

TEST(Parallel, PrefaultLeavesEveryByteAsItWas) {
  // Unaligned ends, data written before and while the pages come in, and
  // bytes just outside the range: none may change.
  const std::size_t bytes = (std::size_t{9} << 20) + 123;
  std::vector<unsigned char> data(bytes);
  const auto pattern = [](std::size_t i) { return static_cast<unsigned char>(i * 7 + 3); };
  for (std::size_t i = 0; i < bytes / 2; ++i) data[i] = pattern(i);
  {
    BackgroundPrefault prefault(
        {{data.data() + 5, bytes - 11}, {nullptr, 1 << 22}, {data.data(), 10}});
    for (std::size_t i = bytes / 2; i < bytes; ++i) data[i] = pattern(i);
    prefault.Wait();
    prefault.Wait();
  }
  std::size_t changed = 0;
  for (std::size_t i = 0; i < bytes; ++i) changed += data[i] != pattern(i);
  EXPECT_EQ(changed, 0u);

  BackgroundPrefault moved;
  moved = BackgroundPrefault({{data.data(), bytes}});
  BackgroundPrefault other(std::move(moved));
  other.Wait();
  EXPECT_EQ(data[bytes - 1], pattern(bytes - 1));
}
