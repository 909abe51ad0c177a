#include "platform/Parallel.h"

#if defined(__linux__)
#include <sched.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>

namespace platform {

namespace {

// The processors this process may run on. The affinity mask is one system
// call; the count of the machine's processors reads a file, which costs a
// short job more than its work.
long long UsableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return std::thread::hardware_concurrency();
}

}  // namespace

int PartsFor(long long items, long long minimum) {
  const long long cpus = std::clamp<long long>(UsableProcessors(), 1, 8);
  if (items <= 0) return 1;
  const long long byWork = minimum > 0 ? items / minimum : items;
  return static_cast<int>(std::clamp<long long>(byWork, 1, cpus));
}

void ForEachPart(int parts, const std::function<void(int part)>& body) {
  if (parts <= 1) {
    body(0);
    return;
  }
  std::exception_ptr first;
  std::mutex guard;
  auto run = [&](int part) {
    try {
      body(part);
    } catch (...) {
      std::lock_guard<std::mutex> lock(guard);
      if (!first) first = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(parts - 1));
  int started = 1;
  try {
    for (; started < parts; ++started) threads.emplace_back(run, started);
  } catch (...) {
    // No thread to be had: this thread does the parts that did not start.
  }
  run(0);
  for (int part = started; part < parts; ++part) run(part);
  for (std::thread& t : threads) t.join();
  if (first) std::rethrow_exception(first);
}

void ForEachPartOn(int parts, int workers, const std::function<void(int part, int worker)>& body) {
  if (parts < 1) return;
  workers = std::clamp(workers, 1, parts);
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  ForEachPart(workers, [&](int worker) {
    for (int part = next++; part < parts && !failed; part = next++) {
      try {
        body(part, worker);
      } catch (...) {
        failed = true;
        throw;
      }
    }
  });
}

PartRange RangeOfPart(long long items, int parts, int part) {
  if (parts < 1) parts = 1;
  const long long base = items / parts, extra = items % parts;
  const long long begin = part * base + std::min<long long>(part, extra);
  return {begin, begin + base + (part < extra ? 1 : 0)};
}

namespace {

// Smaller ranges are not worth a thread.
constexpr std::size_t kPrefaultFrom = std::size_t{1} << 20;

void PrefaultNow(const BackgroundPrefault::Range& range) {
#if defined(__linux__)
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Whole pages inside the range only: a page shared with other data may be
  // in use by someone else.
  const auto start = reinterpret_cast<std::uintptr_t>(range.first);
  const std::uintptr_t begin = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + range.second) / page * page;
  // One write fault per page, which the system serves under a lock of this
  // range alone. Asking the system to populate the range instead holds the
  // lock of the whole memory map, and every other thread's allocation, thread
  // start or release of memory waits for it. An atomic OR with zero changes
  // no byte, even one the caller writes at the same moment.
  for (std::uintptr_t at = begin; at < end; at += page)
    std::atomic_ref<unsigned char>(*reinterpret_cast<unsigned char*>(at))
        .fetch_or(0, std::memory_order_relaxed);
#else
  (void)range;
#endif
}

}  // namespace

BackgroundPrefault::BackgroundPrefault(std::vector<Range> ranges) {
  std::erase_if(ranges, [](const Range& r) { return !r.first || r.second < kPrefaultFrom; });
  if (ranges.empty()) return;
  try {
    thread_ = std::thread([ranges = std::move(ranges)] {
      for (const Range& r : ranges) PrefaultNow(r);
    });
  } catch (const std::system_error&) {
    // No thread to be had: the pages come in as they are used.
  }
}

BackgroundPrefault& BackgroundPrefault::operator=(BackgroundPrefault&& other) noexcept {
  if (this != &other) {
    Wait();
    thread_ = std::move(other.thread_);
  }
  return *this;
}

void BackgroundPrefault::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
