#pragma once
// Splitting one job into parts that run side by side, on one pool of worker
// threads per process. A worker is started the first time no idle one is
// there and then serves every later job, so a job costs a wake-up per part,
// never a thread's start and end. The caller's thread takes part 0 itself,
// so a single part involves no worker at all.
#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

// How many parts are worth making for `items` pieces of work when each part
// should get at least `minimum` of them: 1 .. the number of processors
// (at most 8).
int PartsFor(long long items, long long minimum);

// Runs body(part) for part = 0 .. parts - 1, each on its own thread (the
// caller's and parts - 1 workers), and returns when all have ended: parts may
// wait for each other. The first exception a part throws is thrown again
// here, after every part has ended.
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

// One piece of work run on a worker of the pool while the caller goes on.
// Destroying or reassigning a started task waits for it to end.
class Task {
 public:
  Task() = default;
  Task(Task&&) noexcept = default;
  Task& operator=(Task&& other) noexcept;
  ~Task() { WaitQuietly(); }
  // Starts body on a worker; false (and nothing runs) when no thread can be
  // had, so that the caller can do the work itself. A task already started
  // is waited for first.
  bool Start(std::function<void()> body);
  // Whether the task was started and not yet waited for.
  bool Started() const { return state_ != nullptr; }
  // Returns once the body has ended; what it threw is thrown here.
  void Wait();

 private:
  struct State;
  void WaitQuietly() noexcept;
  std::shared_ptr<State> state_;
};

}  // namespace platform
