// The periodogram's pair of transforms: their plans and buffers, the plan
// made on another thread while the inputs are written (or begun while the
// beats are read), the pages of the buffers brought in meanwhile, and the
// second input.
#include <fftw3.h>
#include <sys/mman.h>

#include <cstring>
#include <exception>
#include <map>
#include <mutex>

#include "platform/Parallel.h"
#include "programs/lomb/LargePages.h"
#include "programs/lomb/LombFft.h"
#include "programs/lomb/LombSteps.h"

namespace lomb {
namespace {

using detail::DestroyPlan;
using detail::PlanRealForward;
using platform::Task;

// The plans, their buffers and the pending plan share one lock.
std::mutex pairMutex;

// Buffers of long transforms come straight from the system (MapLargePages),
// so the memory arrives zeroed, in large pages where the system has them
// free. Short ones come from fftw_malloc.
// The buffers are written whole, so their pages are brought in by one call
// (Populate): a fault per page costs more, and the fills and transforms
// would fault every page anyway.
constexpr std::size_t kMappedFrom = std::size_t{4} << 20;

struct Buffer {
  double* data = nullptr;
  std::size_t bytes = 0;
  bool mapped = false;
};

// When the pages of a buffer are brought in: by the call that maps it, or
// later by PopulateBuffer on another thread.
enum class Populate { Now, Later };

Buffer Allocate(std::size_t doubles, Populate populate) {
  Buffer b;
  b.bytes = sizeof(double) * doubles;
  if (b.bytes >= kMappedFrom) {
    if (void* at = MapLargePages(b.bytes, populate == Populate::Now)) {
      b.data = static_cast<double*>(at);
      b.mapped = true;
      return b;
    }
  }
  b.data = static_cast<double*>(fftw_malloc(b.bytes));
  return b;
}

// Brings in the pages of a mapped buffer in one call, as MAP_POPULATE would
// have. Pages already written stay as they are; without the call (older
// systems) each page is faulted in by its first write instead.
void PopulateBuffer(const Buffer& b) {
  if (b.mapped) ::madvise(b.data, b.bytes, MADV_POPULATE_WRITE);
}

void Release(Buffer& b) {
  if (b.mapped)
    UnmapLargePages(b.data, b.bytes);
  else
    fftw_free(b.data);
  b = {};
}

struct Plan {
  fftw_plan plan = nullptr;
  Buffer inBuffer, outBuffer;
  // The second input, and whether each input holds zeros (fresh from the
  // system, never written yet).
  Buffer second;
  bool inZero = false;
  bool secondZero = false;
  double* In() const { return inBuffer.data; }
  fftw_complex* Out() const { return reinterpret_cast<fftw_complex*>(outBuffer.data); }
  void Free() {
    DestroyPlan(plan);
    Release(inBuffer);
    Release(outBuffer);
    Release(second);
    *this = {};
  }
};

// A plan being made on another thread, ahead of its first use or while its
// first input is written.
struct PendingPlan {
  bool active = false;
  std::size_t n = 0;
  Plan plan;
  Task planner;
  // Brings in the pages of the plan's buffers meanwhile: off the caller's
  // thread, which would otherwise map them before it can go on.
  Task populator;
  void Join() {
    planner.Wait();
    populator.Wait();
  }
};

struct PlanCache : std::map<std::size_t, Plan> {
  PendingPlan pending;
  ~PlanCache() { FreeAll(); }
  void FreeAll() {
    pending.Join();
    pending.active = false;
    pending.plan.Free();
    for (auto& [n, p] : *this) p.Free();
    clear();
  }
};

PlanCache& Cache() {
  static PlanCache cache;
  return cache;
}

// The buffers of a plan of length n, the input's zeros noted.
Plan NewBuffers(std::size_t n, std::string* error, Populate populate) {
  Plan p;
  p.inBuffer = Allocate(n, populate);
  p.outBuffer = Allocate(2 * (n / 2 + 1), populate);
  p.inZero = p.inBuffer.mapped;
  if (!p.In() || !p.Out()) {
    p.Free();
    if (error) *error = "Not enough memory for the FFT.";
  }
  return p;
}

Plan* Keep(std::size_t n, Plan p, std::string* error) {
  if (!p.plan) {
    p.Free();
    if (error) *error = "The FFT of this length could not be planned.";
    return nullptr;
  }
  return &Cache().emplace(n, p).first->second;
}

Plan* CachedPlan(std::size_t n) {
  auto& cache = Cache();
  auto it = cache.find(n);
  return it != cache.end() ? &it->second : nullptr;
}

// Ends the pending plan: kept in the cache when made, or given up (a length
// guessed ahead that was not needed holds a lot of memory).
Plan* SettlePending(bool keep, std::string* error = nullptr) {
  PendingPlan& pending = Cache().pending;
  if (!pending.active) return nullptr;
  pending.Join();
  pending.active = false;
  Plan p = pending.plan;
  pending.plan = {};
  if (keep) return Keep(pending.n, p, error);
  p.Free();
  return nullptr;
}

// Gives a plan of length n its second input unless it has one. Buffers of
// one length come from one allocator, so both inputs have the alignment the
// plan was made for.
bool MakeSecondInput(Plan& p, std::size_t n, std::string* error,
                     Populate populate = Populate::Now) {
  if (!p.second.data) {
    p.second = Allocate(n, populate);
    p.secondZero = p.second.mapped;
  }
  if (p.second.data && fftw_alignment_of(p.second.data) == fftw_alignment_of(p.In())) return true;
  Release(p.second);
  if (error) *error = "Not enough memory for the FFT.";
  return false;
}

// Makes the plan of length n pending, planned on another thread (the inputs
// can be written meanwhile), with its second input. False when its buffers
// cannot be had.
bool StartPending(std::size_t n, std::string* error) {
  PendingPlan& pending = Cache().pending;
  pending.plan = NewBuffers(n, error, Populate::Later);
  if (!pending.plan.In()) return false;
  pending.active = true;
  pending.n = n;
  Plan& p = pending.plan;
  // Without it, the pair reports the failure.
  MakeSecondInput(p, n, nullptr, Populate::Later);
  if (!pending.planner.Start([&p, n] { p.plan = PlanRealForward(n, p.In(), p.Out()); }))
    p.plan = PlanRealForward(n, p.In(), p.Out());  // no thread to be had
  // Only mapped buffers have pages to bring in: short transforms keep their
  // worker free for the second fill. Without a thread to be had, the first
  // writes fault the pages in.
  if (p.inBuffer.mapped || p.outBuffer.mapped || p.second.mapped)
    pending.populator.Start([in = p.inBuffer, out = p.outBuffer, second = p.second] {
      for (const Buffer& b : {in, out, second}) PopulateBuffer(b);
    });
  return true;
}

bool CheckLength(std::size_t n, std::string* error) {
  if (n >= 1 && n <= (std::size_t{1} << 30)) return true;
  if (error) *error = "Invalid FFT length.";
  return false;
}

}  // namespace

bool RealForwardFftPairWith(
    std::size_t n, const std::function<void(int which, double* in)>& fill,
    const std::function<void(const std::complex<double>* out, double* spare)>& keep,
    const std::function<void(const std::complex<double>* out, const double* spare)>& use,
    std::string* error) {
  if (!CheckLength(n, error)) return false;
  std::lock_guard<std::mutex> lock(pairMutex);
  // Fresh memory from the system is zero already; a used buffer is cleared.
  const auto fillZeros = [&fill, n](int which, double* in, bool& zero) {
    if (!zero) std::memset(in, 0, sizeof(double) * n);
    zero = false;
    fill(which, in);
  };
  Plan* p = CachedPlan(n);
  // A pair whose plan is made here is most likely the only one of its length
  // (a program's single periodogram): its second input goes back to the
  // system as soon as it is transformed. Later pairs keep it.
  const bool planned = !p;
  if (planned) {
    // Both inputs are filled side by side while the plan is made on another
    // thread (perhaps begun ahead): the second would otherwise wait for the
    // first transform.
    PendingPlan& pending = Cache().pending;
    if (pending.active && pending.n != n) SettlePending(false);
    if (!pending.active && !StartPending(n, error)) return false;
    Plan& made = pending.plan;
    if (!MakeSecondInput(made, n, error)) {
      SettlePending(true);
      return false;
    }
    std::exception_ptr failure;
    const auto fillSecond = [&] {
      try {
        fillZeros(1, made.second.data, made.secondZero);
      } catch (...) {
        failure = std::current_exception();
      }
    };
    Task other;
    // Without a thread to be had, the second input is filled after the first.
    const bool alongside = other.Start(fillSecond);
    try {
      fillZeros(0, made.In(), made.inZero);
    } catch (...) {
      other.Wait();
      SettlePending(true);
      throw;
    }
    if (alongside)
      other.Wait();
    else
      fillSecond();
    if (failure) {
      SettlePending(true);
      std::rethrow_exception(failure);
    }
    p = SettlePending(true, error);
    if (!p) return false;
  } else {
    if (!MakeSecondInput(*p, n, error)) return false;
    fillZeros(0, p->In(), p->inZero);
    fillZeros(1, p->second.data, p->secondZero);
  }
  const auto* bins = reinterpret_cast<const std::complex<double>*>(p->Out());
  fftw_execute(p->plan);
  // The first input is read: it becomes the caller's spare array.
  p->inZero = false;
  keep(bins, p->In());
  // The plan on the second input, which has the first one's alignment.
  fftw_execute_dft_r2c(p->plan, p->second.data, p->Out());
  if (planned) Release(p->second);
  use(bins, p->In());
  return true;
}

void PlanRealForwardFftAhead(std::size_t n) {
  if (!CheckLength(n, nullptr)) return;
  std::lock_guard<std::mutex> lock(pairMutex);
  const PendingPlan& pending = Cache().pending;
  if (CachedPlan(n) || (pending.active && pending.n == n)) return;
  SettlePending(false);
  StartPending(n, nullptr);
}

void ReleaseFftMemory() {
  std::lock_guard<std::mutex> lock(pairMutex);
  Cache().FreeAll();
  detail::ForgetWisdom();
}

std::size_t FftPlanCount() {
  std::lock_guard<std::mutex> lock(pairMutex);
  SettlePending(true);
  return Cache().size();
}

}  // namespace lomb
