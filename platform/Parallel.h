#pragma once
// Splitting one job into parts that run side by side. The caller's thread
// takes part 0 itself, so a single part starts no thread at all.
#include <cstddef>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// How many parts are worth making for `items` pieces of work when each part
// should get at least `minimum` of them: 1 .. the number of processors
// (at most 8).
int PartsFor(long long items, long long minimum);

// Runs body(part) for part = 0 .. parts - 1, each on its own thread, and
// returns when all have ended. The first exception a part throws is thrown
// again here, after every part has ended.
void ForEachPart(int parts, const std::function<void(int part)>& body);

// Runs body(part, worker) for part = 0 .. parts - 1 on `workers` threads (the
// caller's thread is worker 0), each worker taking the next part not yet
// taken: a worker held up by the machine's other work holds up no one else's
// parts, so many small parts keep every worker busy to the end. A worker runs
// one part at a time, so what body keeps per worker needs no lock. The first
// exception a part throws is thrown again here after every worker has ended;
// no part starts after it.
void ForEachPartOn(int parts, int workers, const std::function<void(int part, int worker)>& body);

// The half-open range [begin, end) of part `part` of `parts` over `items`.
struct PartRange {
  long long begin = 0, end = 0;
};
PartRange RangeOfPart(long long items, int parts, int part);

// Brings in the pages of fresh, untouched memory ranges, writable, on a
// thread of its own while the caller goes on: a large array then costs its
// first writer no page faults. The contents stay as they are. Where the system
// or the threads do not allow it, the pages simply come in when first used.
class BackgroundPrefault {
 public:
  using Range = std::pair<void*, std::size_t>;  // start, bytes
  BackgroundPrefault() = default;
  explicit BackgroundPrefault(std::vector<Range> ranges);
  BackgroundPrefault(BackgroundPrefault&&) = default;
  BackgroundPrefault& operator=(BackgroundPrefault&& other) noexcept;
  ~BackgroundPrefault() { Wait(); }
  // Returns once every page is in.
  void Wait();

 private:
  std::thread thread_;
};

}  // namespace platform
