/*
 * Implements Fft.h over FFTW. Each call checks the length and takes the planner lock. It then
 * fetches or builds the Plan for its kind and length, copies the input into the plan's own aligned
 * buffers, executes, and copies the result out. The one lock guards both the cache map and those
 * shared buffers, so it is held from copy-in to copy-out; only RealForwardFft releases it early,
 * when it can run the plan on the caller's arrays. Plans are never removed, so the pointers
 * GetPlan hands out stay valid.
 */
#include "platform/Fft.h"

#include <fftw3.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace platform {
namespace {

// Each kind with each length gets its own plan, since a plan fixes direction, size and buffer
// layout.
enum class Kind {
  RealForward,
  RealBackward,
  ComplexForward,
  ComplexBackward,
  DctForward,
  DctBackward
};

// Constant-initialised: there for every plan made or freed, also while the
// program's static objects are built or destroyed.
std::mutex plannerLock;

// It has no destructor and copies share its pointers, so it is freed only by an explicit Free: by
// the cache at the end, or on a failed build before it is stored.
struct Plan {
  fftw_plan plan = nullptr;
  double* in = nullptr;
  double* out = nullptr;
  // Resetting to {} leaves null pointers, which is how GetPlan recognises a failed allocation
  // after NewBuffers has freed it.
  void Free() {
    if (plan) fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    *this = {};
  }
};

// Frees every cached plan when the function-local static is destroyed at program end.
struct PlanCache : std::map<std::tuple<Kind, std::size_t>, Plan> {
  ~PlanCache() {
    for (auto& [key, p] : *this) p.Free();
  }
};

PlanCache& Cache() {
  static PlanCache cache;
  return cache;
}

// Plans work on their own aligned buffers; callers' arrays are copied in and
// out, which costs far less than the transform and keeps any alignment legal.
Plan NewBuffers(Kind kind, std::size_t n, std::string* error) {
  Plan p;
  // A real transform of length n has n/2 + 1 complex bins of two doubles each: n = 8 needs 10
  // doubles, and n = 7 needs 8.
  const std::size_t complexDoubles = 2 * (n / 2 + 1);
  std::size_t inSize = 0, outSize = 0;
  switch (kind) {
    case Kind::RealForward:
      inSize = n;
      outSize = complexDoubles;
      break;
    case Kind::RealBackward:
      inSize = complexDoubles;
      outSize = n;
      break;
    case Kind::DctForward:
    case Kind::DctBackward:
      inSize = outSize = n;
      break;
    // The complex kinds hold n complex values in and out, which is 2n doubles each.
    default:
      inSize = outSize = 2 * n;
      break;
  }
  p.in = static_cast<double*>(fftw_malloc(sizeof(double) * inSize));
  p.out = static_cast<double*>(fftw_malloc(sizeof(double) * outSize));
  // On failure Free nulls both buffers, so the caller detects it by p.in being null.
  if (!p.in || !p.out) {
    p.Free();
    if (error) *error = "Not enough memory for the FFT.";
  }
  return p;
}

fftw_plan NewFftwPlan(Kind kind, std::size_t n, const Plan& p) {
  // CheckLength has already limited n to 2^30, which fits an int.
  const int ni = static_cast<int>(n);
  switch (kind) {
    case Kind::RealForward:
      return fftw_plan_dft_r2c_1d(ni, p.in, reinterpret_cast<fftw_complex*>(p.out), FFTW_ESTIMATE);
    case Kind::RealBackward:
      return fftw_plan_dft_c2r_1d(ni, reinterpret_cast<fftw_complex*>(p.in), p.out, FFTW_ESTIMATE);
    case Kind::ComplexForward:
    case Kind::ComplexBackward:
      return fftw_plan_dft_1d(
          ni, reinterpret_cast<fftw_complex*>(p.in), reinterpret_cast<fftw_complex*>(p.out),
          kind == Kind::ComplexForward ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    case Kind::DctForward:
    case Kind::DctBackward:
      return fftw_plan_r2r_1d(
          ni, p.in, p.out, kind == Kind::DctForward ? FFTW_REDFT10 : FFTW_REDFT01, FFTW_ESTIMATE);
  }
  // Reached only for a kind the switch does not list; GetPlan then reports that the length could
  // not be planned.
  return nullptr;
}

Plan* GetPlan(Kind kind, std::size_t n, std::string* error) {
  auto& cache = Cache();
  const auto key = std::make_tuple(kind, n);
  // A hit sets no error. std::map keeps element addresses when others are inserted, so the
  // returned pointer stays valid.
  if (auto it = cache.find(key); it != cache.end()) return &it->second;
  Plan p = NewBuffers(kind, n, error);
  if (!p.in) return nullptr;
  p.plan = NewFftwPlan(kind, n, p);
  if (!p.plan) {
    p.Free();
    if (error) *error = "The FFT of this length could not be planned.";
    return nullptr;
  }
  // The Plan is copied into the map and the local copy is not freed, so the cache becomes the only
  // owner of its buffers.
  return &cache.emplace(key, p).first->second;
}

bool CheckLength(std::size_t n, std::string* error) {
  // Accepts 1 to 2^30 (1073741824). Zero or a larger length fails before any lock or plan.
  if (n >= 1 && n <= (std::size_t{1} << 30)) return true;
  if (error) *error = "Invalid FFT length.";
  return false;
}

}  // namespace

bool RealForwardFft(const double* in, std::complex<double>* out, std::size_t n,
                    std::string* error) {
  if (!CheckLength(n, error)) return false;
  // A unique_lock, so that the direct path below can release the lock before the transform runs.
  std::unique_lock<std::mutex> lock(FftwPlannerLock());
  Plan* p = GetPlan(Kind::RealForward, n, error);
  if (!p) return false;
  // Straight on the caller's arrays where FFTW allows it (the plan's
  // alignment, apart from each other; r2c keeps its input): the same
  // transform without two copies. Executing a plan on new arrays is
  // thread-safe and plans live until the end, so transforms of several
  // threads run side by side; only the plan's own buffers need the lock.
  auto* o = reinterpret_cast<double*>(out);
  const std::size_t outDoubles = 2 * (n / 2 + 1);
  const auto inAt = reinterpret_cast<std::uintptr_t>(in),
             outAt = reinterpret_cast<std::uintptr_t>(o);
  // The input's n doubles and the output's outDoubles doubles must not overlap. With n = 4, in at
  // 0 and out at 32, the check 0 + 32 <= 32 holds.
  const bool apart =
      inAt + sizeof(double) * n <= outAt || outAt + sizeof(double) * outDoubles <= inAt;
  // Running a plan on new arrays requires the same alignment as the buffers it was planned on,
  // which fftw_alignment_of compares.
  if (apart && fftw_alignment_of(const_cast<double*>(in)) == fftw_alignment_of(p->in) &&
      fftw_alignment_of(o) == fftw_alignment_of(p->out)) {
    lock.unlock();
    fftw_execute_dft_r2c(p->plan, const_cast<double*>(in), reinterpret_cast<fftw_complex*>(o));
    return true;
  }
  // Fallback path: the plan's shared buffers are used, so the lock stays held through both copies
  // and the execute.
  std::memcpy(p->in, in, sizeof(double) * n);
  fftw_execute(p->plan);
  std::memcpy(o, p->out, sizeof(double) * outDoubles);
  return true;
}

bool RealBackwardFft(const std::complex<double>* in, double* out, std::size_t n,
                     std::string* error) {
  if (!CheckLength(n, error)) return false;
  std::lock_guard<std::mutex> lock(FftwPlannerLock());
  const Plan* p = GetPlan(Kind::RealBackward, n, error);
  if (!p) return false;
  // Copies the n/2 + 1 complex bins, two doubles each, into the plan's own buffer.
  std::memcpy(p->in, static_cast<const void*>(in), sizeof(double) * 2 * (n / 2 + 1));
  fftw_execute(p->plan);  // c2r destroys its input; p->in is our own copy
  std::memcpy(out, p->out, sizeof(double) * n);
  return true;
}

bool ComplexFft(std::complex<double>* data, std::size_t n, int sign, std::string* error) {
  if (!CheckLength(n, error)) return false;
  std::lock_guard<std::mutex> lock(FftwPlannerLock());
  // A negative sign picks the forward plan; zero or a positive sign picks the backward one.
  const Plan* p = GetPlan(sign < 0 ? Kind::ComplexForward : Kind::ComplexBackward, n, error);
  if (!p) return false;
  std::memcpy(p->in, static_cast<const void*>(data), sizeof(double) * 2 * n);
  fftw_execute(p->plan);
  // The result is copied back over the caller's array, which makes the transform in place for the
  // caller.
  std::memcpy(static_cast<void*>(data), p->out, sizeof(double) * 2 * n);
  return true;
}

bool PrepareRealForwardFft(std::size_t n, std::string* error) {
  if (!CheckLength(n, error)) return false;
  std::lock_guard<std::mutex> lock(FftwPlannerLock());
  // Builds and caches the plan only; no transform runs.
  return GetPlan(Kind::RealForward, n, error) != nullptr;
}

bool RealDct(const double* in, double* out, std::size_t n, bool backward, std::string* error) {
  if (!CheckLength(n, error)) return false;
  std::lock_guard<std::mutex> lock(FftwPlannerLock());
  const Plan* p = GetPlan(backward ? Kind::DctBackward : Kind::DctForward, n, error);
  if (!p) return false;
  std::memcpy(p->in, in, sizeof(double) * n);
  fftw_execute(p->plan);
  std::memcpy(out, p->out, sizeof(double) * n);
  return true;
}

std::mutex& FftwPlannerLock() { return plannerLock; }

std::size_t FftPlanCount() {
  std::lock_guard<std::mutex> lock(FftwPlannerLock());
  // Read under the lock, because another thread may be inserting a plan at the same time.
  return Cache().size();
}

}  // namespace platform
