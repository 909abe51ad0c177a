#include "platform/Parallel.h"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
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

namespace {

// A thread kept for later parts: starting a thread, and ending it, costs
// about as much as a short part's work (its stack is mapped and, when it
// ends, given back with a flush of every processor's address cache). Workers
// are never ended; a process's exit takes them with it.
class Worker {
 public:
  // The part is run by this worker; Wait returns once it has ended.
  void Start(const std::function<void(int)>* run, int part) {
    run_ = run;
    part_ = part;
    state_.store(kAssigned, std::memory_order_release);
    state_.notify_all();
  }
  void Wait() {
    for (unsigned s = state_.load(std::memory_order_acquire); s != kDone;
         s = state_.load(std::memory_order_acquire))
      state_.wait(s, std::memory_order_acquire);
    state_.store(kFree, std::memory_order_relaxed);
  }
  void Loop() {
    for (;;) {
      for (unsigned s = state_.load(std::memory_order_acquire); s != kAssigned;
           s = state_.load(std::memory_order_acquire))
        state_.wait(s, std::memory_order_acquire);
      (*run_)(part_);  // never throws: run catches
      state_.store(kDone, std::memory_order_release);
      state_.notify_all();
    }
  }

 private:
  static constexpr unsigned kFree = 0, kAssigned = 1, kDone = 2;
  std::atomic<unsigned> state_{kFree};
  const std::function<void(int)>* run_ = nullptr;
  int part_ = 0;
};

// The workers not running a part. Those that run one belong to the call that
// took them; a call that finds none free starts another, so every part of
// every call, nested calls included, has a thread of its own.
class WorkerPool {
 public:
  // A free worker, or a new one; null when no thread can be had.
  Worker* Take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        Worker* w = free_.back();
        free_.pop_back();
        return w;
      }
    }
    auto* w = new Worker;
    try {
      std::thread([w] { w->Loop(); }).detach();
    } catch (const std::system_error&) {
      delete w;
      return nullptr;
    }
    return w;
  }
  void Give(const std::vector<Worker*>& workers) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.insert(free_.end(), workers.begin(), workers.end());
  }
  static WorkerPool& Instance() {
    static const bool made = [] {
#if defined(__linux__)
      // A forked child has none of the parent's threads: it starts afresh
      // (the old pool and its workers are left as they are).
      ::pthread_atfork(nullptr, nullptr, [] { current_.store(new WorkerPool); });
#endif
      current_.store(new WorkerPool);
      return true;
    }();
    (void)made;
    return *current_.load();
  }

 private:
  static inline std::atomic<WorkerPool*> current_{nullptr};
  std::mutex mutex_;
  std::vector<Worker*> free_;
};

}  // namespace

void ForEachPart(int parts, const std::function<void(int part)>& body) {
  if (parts <= 1) {
    body(0);
    return;
  }
  std::exception_ptr first;
  std::mutex guard;
  const std::function<void(int)> run = [&](int part) {
    try {
      body(part);
    } catch (...) {
      std::lock_guard<std::mutex> lock(guard);
      if (!first) first = std::current_exception();
    }
  };
  WorkerPool& pool = WorkerPool::Instance();
  std::vector<Worker*> taken;
  taken.reserve(static_cast<size_t>(parts - 1));
  int started = 1;
  for (; started < parts; ++started) {
    Worker* w = pool.Take();
    if (!w) break;  // no thread to be had: this thread does the parts that did not start
    w->Start(&run, started);
    taken.push_back(w);
  }
  run(0);
  for (int part = started; part < parts; ++part) run(part);
  for (Worker* w : taken) w->Wait();
  pool.Give(taken);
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
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Whole pages inside the range only: a page shared with other data may be
  // in use by someone else.
  const auto start = reinterpret_cast<std::uintptr_t>(range.first);
  const std::uintptr_t begin = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + range.second) / page * page;
  // A quarter megabyte at a time: the call holds the process's map lock for
  // reading, and the caller's own allocations must not wait for all of it.
  constexpr std::uintptr_t kStep = std::uintptr_t{1} << 18;
  for (std::uintptr_t at = begin; at < end; at += kStep)
    ::madvise(reinterpret_cast<void*>(at), std::min(kStep, end - at), MADV_POPULATE_WRITE);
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
