#include "platform/Parallel.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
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

// Parts may wait for each other, also parts of a job started inside a part:
// each has a thread of its own however many jobs run at once.
TEST(Parallel, PartsRunSideBySideAlsoInsideAPart) {
  std::barrier outer(4);
  std::atomic<int> inner{0};
  ForEachPart(4, [&](int) {
    outer.arrive_and_wait();
    std::barrier together(3);
    ForEachPart(3, [&](int) {
      together.arrive_and_wait();
      inner += 1;
    });
  });
  EXPECT_EQ(inner.load(), 12);
}

// A job's parts run on threads that earlier jobs started: repeated jobs
// start no thread of their own.
TEST(Parallel, LaterJobsReuseTheWorkersOfEarlierOnes) {
  const auto threadsOfJob = [] {
    std::mutex guard;
    std::set<pid_t> ids;
    std::barrier together(5);
    ForEachPart(5, [&](int) {
      together.arrive_and_wait();  // five distinct threads
      std::lock_guard<std::mutex> lock(guard);
      ids.insert(static_cast<pid_t>(::syscall(SYS_gettid)));
    });
    return ids;
  };
  const std::set<pid_t> first = threadsOfJob();
  ASSERT_EQ(first.size(), 5u);
  for (int round = 0; round < 20; ++round) {
    const std::set<pid_t> later = threadsOfJob();
    EXPECT_TRUE(std::includes(first.begin(), first.end(), later.begin(), later.end()))
        << "round " << round;
  }
}

// A task runs beside its starter; Wait gives its failure; destroying it waits.
TEST(Parallel, TaskRunsAlongsideAndHandsBackItsFailure) {
  const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
  pid_t ran = self;
  Task task;
  EXPECT_FALSE(task.Started());
  ASSERT_TRUE(task.Start([&] { ran = static_cast<pid_t>(::syscall(SYS_gettid)); }));
  EXPECT_TRUE(task.Started());
  task.Wait();
  EXPECT_FALSE(task.Started());
  EXPECT_NE(ran, self);

  ASSERT_TRUE(task.Start([] { throw std::runtime_error("task"); }));
  EXPECT_THROW(task.Wait(), std::runtime_error);
  task.Wait();  // the failure is handed over once

  std::atomic<bool> done{false};
  {
    Task later;
    ASSERT_TRUE(later.Start([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      done = true;
    }));
    Task moved = std::move(later);
  }
  EXPECT_TRUE(done.load());
}
