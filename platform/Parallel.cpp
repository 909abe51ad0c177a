#include "platform/Parallel.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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

// The process's workers. Each waits on its own condition for its next piece
// of work, so that a job wakes exactly the workers it hands parts to. Idle
// workers are kept as a stack: the one that ran last, whose stack and caches
// are warm, is taken first. Workers are never ended: they wait without
// costing anything, and ending them at exit would race with static objects
// whose destructors still hand them work.
class Pool {
 public:
  // Runs work on an idle worker, or on a new one when none is idle, and then
  // ended once the worker is idle again: a caller that waits for ended and
  // hands out its next job at once finds the same workers idle, rather than
  // waking others or starting one. False when no thread can be had.
  bool Run(std::function<void()> work, std::function<void()> ended) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!idle_.empty()) {
      Worker* w = idle_.back();
      idle_.pop_back();
      w->work = std::move(work);
      w->ended = std::move(ended);
      w->wake.notify_one();
      return true;
    }
    auto* w = new Worker;
    w->work = std::move(work);
    w->ended = std::move(ended);
    try {
      std::thread([this, w] { Serve(*w); }).detach();
    } catch (const std::system_error&) {
      delete w;
      return false;
    }
    return true;
  }

 private:
  struct Worker {
    std::condition_variable wake;
    std::function<void()> work, ended;
  };

  [[noreturn]] void Serve(Worker& w) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      w.wake.wait(lock, [&] { return static_cast<bool>(w.work); });
      std::function<void()> work = std::move(w.work), ended = std::move(w.ended);
      w.work = w.ended = nullptr;
      lock.unlock();
      work();  // neither throws: every user catches inside
      work = nullptr;
      lock.lock();
      idle_.push_back(&w);
      lock.unlock();
      ended();
      ended = nullptr;
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::vector<Worker*> idle_;
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // never destroyed, see Pool
  return *pool;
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
  std::mutex guard;
  std::condition_variable ended;
  int running = 0;
  std::exception_ptr first;
  auto run = [&](int part) {
    try {
      body(part);
    } catch (...) {
      std::lock_guard<std::mutex> lock(guard);
      if (!first) first = std::current_exception();
    }
  };
  // Notified under the lock: the caller may return, ending these variables,
  // once it sees the count reach zero.
  auto partEnded = [&] {
    std::lock_guard<std::mutex> lock(guard);
    if (--running == 0) ended.notify_one();
  };
  int started = 1;
  for (; started < parts; ++started) {
    {
      std::lock_guard<std::mutex> lock(guard);
      ++running;
    }
    const bool handed = ThePool().Run([&, started] { run(started); }, partEnded);
    if (!handed) {
      // No thread to be had: this thread does the parts that did not start.
      std::lock_guard<std::mutex> lock(guard);
      --running;
      break;
    }
  }
  run(0);
  for (int part = started; part < parts; ++part) run(part);
  std::unique_lock<std::mutex> lock(guard);
  ended.wait(lock, [&] { return running == 0; });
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

struct Task::State {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::exception_ptr failure;
};

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    WaitQuietly();
    state_ = std::move(other.state_);
  }
  return *this;
}

bool Task::Start(std::function<void()> body) {
  WaitQuietly();
  auto state = std::make_shared<State>();
  const bool handed = ThePool().Run(
      [state, body = std::move(body)] {
        try {
          body();
        } catch (...) {
          state->failure = std::current_exception();  // read only once done is seen
        }
      },
      [state] {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->done = true;
        state->ended.notify_all();
      });
  if (handed) state_ = std::move(state);
  return handed;
}

void Task::Wait() {
  if (!state_) return;
  const std::shared_ptr<State> state = std::move(state_);
  std::unique_lock<std::mutex> lock(state->mutex);
  state->ended.wait(lock, [&] { return state->done; });
  if (state->failure) std::rethrow_exception(state->failure);
}

void Task::WaitQuietly() noexcept {
  try {
    Wait();
  } catch (...) {
    // Whoever wanted the task's failure waited for it.
  }
}

}  // namespace platform
