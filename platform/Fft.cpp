#include "platform/Fft.h"

#include <fftw3.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/LargePages.h"
#include "platform/Parallel.h"
#include "platform/TextLines.h"

namespace platform {
namespace {

enum class Kind {
  RealForward,
  RealBackward,
  ComplexForward,
  ComplexBackward,
  DctForward,
  DctBackward
};

// FFTW's planner is not thread-safe; the cache and planning share one lock.
std::mutex planMutex;

// Buffers of long transforms come straight from the system (MapLargePages),
// so the memory arrives zeroed, in large pages where the system has them
// free. Short ones come from fftw_malloc.
// Buffers that will be written whole (those of pairs of transforms) have
// their pages brought in by one call (Populate): a fault per page costs more,
// and the fills and transforms would fault every page anyway.
constexpr std::size_t kMappedFrom = std::size_t{4} << 20;

struct Buffer {
  double* data = nullptr;
  std::size_t bytes = 0;
  bool mapped = false;
};

// When the pages of a buffer written whole are brought in: by the call that
// maps it, or later by PopulateBuffer on another thread.
enum class Populate { No, Now, Later };

Buffer Allocate(std::size_t doubles, Populate populate = Populate::No) {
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
  double* in = nullptr;
  double* out = nullptr;
  // The input holds zeros: fresh from the system, never written yet.
  bool inZero = false;
  // The second input of a real forward plan that serves pairs of transforms
  // (RealForwardFftPairWith), and whether it holds zeros.
  Buffer second;
  bool secondZero = false;
  void Free() {
    if (plan) fftw_destroy_plan(plan);
    Release(inBuffer);
    Release(outBuffer);
    Release(second);
    *this = {};
  }
};

// A plan of a real forward transform being made on another thread, ahead of
// its first use or while its first input is written.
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

// The wisdom file (KeepFftWisdomIn) and what the planner knew when it was
// last read or written. Used only by whoever plans: the planning is one at a
// time (under planMutex, or on the pending plan's thread while every other
// planner waits for it).
struct WisdomFile {
  std::filesystem::path path;
  bool read = false;
  // Its lines in order: the planner lists what it knows in an order of its own.
  std::string known;
};

// The lines of a wisdom text, sorted.
std::string WisdomLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::string_view line; CutLine(text, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  std::string sorted;
  for (std::string_view line : lines) (sorted += line) += '\n';
  return sorted;
}

struct PlanCache : std::map<std::tuple<Kind, std::size_t>, Plan> {
  PendingPlan pending;
  WisdomFile wisdom;
  ~PlanCache() { FreeAll(); }
  void FreeAll() {
    pending.Join();
    pending.active = false;
    pending.plan.Free();
    for (auto& [key, p] : *this) p.Free();
    clear();
    fftw_cleanup();
    // The cleanup forgot what the planner knew.
    wisdom.read = false;
    wisdom.known.clear();
  }
};

PlanCache& Cache() {
  static PlanCache cache;
  return cache;
}

WisdomFile& Wisdom() { return Cache().wisdom; }

// Plans work on their own aligned buffers; callers' arrays are copied in and
// out, which costs far less than the transform and keeps any alignment legal.
Plan NewBuffers(Kind kind, std::size_t n, std::string* error, Populate populate = Populate::No) {
  Plan p;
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
    default:
      inSize = outSize = 2 * n;
      break;
  }
  p.inBuffer = Allocate(inSize, populate);
  p.outBuffer = Allocate(outSize, populate);
  p.in = p.inBuffer.data;
  p.out = p.outBuffer.data;
  p.inZero = p.inBuffer.mapped;
  if (!p.in || !p.out) {
    p.Free();
    if (error) *error = "Not enough memory for the FFT.";
  }
  return p;
}

// The largest wisdom file read.
constexpr std::size_t kWisdomMaxBytes = 256 << 10;

// The first line of a wisdom file: the FFTW build and the instruction sets
// its plans were chosen for.
std::string WisdomIdentity() {
  std::string id = "FFT wisdom of ";
  id += fftw_version;
  id += ", ";
  id += fftw_cc;
#if defined(__x86_64__) || defined(__i386__)
  id += ", for";
  if (__builtin_cpu_supports("sse2")) id += " sse2";
  if (__builtin_cpu_supports("avx")) id += " avx";
  if (__builtin_cpu_supports("avx2")) id += " avx2";
  if (__builtin_cpu_supports("fma")) id += " fma";
  if (__builtin_cpu_supports("fma4")) id += " fma4";
  if (__builtin_cpu_supports("avx512f")) id += " avx512f";
#endif
  for (char& c : id)
    if (c == '\n' || c == '\r') c = ' ';
  return id;
}

void ReadWisdomOnce() {
  WisdomFile& w = Wisdom();
  if (w.path.empty() || w.read) return;
  w.read = true;
  // A file that cannot be read, or one grown past the bound from many
  // lengths, only costs the search: it is written afresh after the plan.
  std::string text, error;
  if (!ReadTextFile(w.path.string(), text, error, kWisdomMaxBytes)) return;
  const std::size_t eol = text.find('\n');
  if (eol == std::string::npos || text.compare(0, eol, WisdomIdentity()) != 0) return;
  text.erase(0, eol + 1);
  if (fftw_import_wisdom_from_string(text.c_str())) w.known = WisdomLines(text);
}

// After a plan: the file is written when the planner learnt something.
void WriteWisdomIfNew() {
  WisdomFile& w = Wisdom();
  if (w.path.empty()) return;
  char* text = fftw_export_wisdom_to_string();
  if (!text) return;
  if (std::string lines = WisdomLines(text); lines != w.known) {
    w.known = std::move(lines);
    std::error_code ec;
    std::filesystem::create_directories(w.path.parent_path(), ec);
    WriteFileAtomically(w.path, WisdomIdentity() + "\n" + text);
  }
  std::free(text);
}

fftw_plan NewFftwPlan(Kind kind, std::size_t n, const Plan& p) {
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
  return nullptr;
}

// FFTW_ESTIMATE plans never touch the arrays, so a plan can be made while its
// input is being written.
fftw_plan MakePlan(Kind kind, std::size_t n, const Plan& p) {
  ReadWisdomOnce();
  fftw_plan plan = NewFftwPlan(kind, n, p);
  if (plan) WriteWisdomIfNew();
  return plan;
}

Plan* Keep(Kind kind, std::size_t n, Plan p, std::string* error) {
  if (!p.plan) {
    p.Free();
    if (error) *error = "The FFT of this length could not be planned.";
    return nullptr;
  }
  return &Cache().emplace(std::make_tuple(kind, n), p).first->second;
}

Plan* CachedPlan(Kind kind, std::size_t n) {
  auto& cache = Cache();
  auto it = cache.find(std::make_tuple(kind, n));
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
  if (keep) return Keep(Kind::RealForward, pending.n, p, error);
  p.Free();
  return nullptr;
}

// Gives a real forward plan of length n its second input (see
// RealForwardFftPairWith) unless it has one. Buffers of one length come from
// one allocator, so both inputs have the alignment the plan was made for.
bool MakeSecondInput(Plan& p, std::size_t n, std::string* error,
                     Populate populate = Populate::Now) {
  if (!p.second.data) {
    p.second = Allocate(n, populate);
    p.secondZero = p.second.mapped;
  }
  if (p.second.data && fftw_alignment_of(p.second.data) == fftw_alignment_of(p.in)) return true;
  Release(p.second);
  if (error) *error = "Not enough memory for the FFT.";
  return false;
}

// Makes the plan of a real forward transform of length n pending, planned on
// another thread (FFTW_ESTIMATE plans never touch the arrays, so the inputs
// can be written meanwhile), with the second input of a pair. False when its
// buffers cannot be had.
bool StartPending(std::size_t n, std::string* error) {
  PendingPlan& pending = Cache().pending;
  pending.plan = NewBuffers(Kind::RealForward, n, error, Populate::Later);
  if (!pending.plan.in) return false;
  pending.active = true;
  pending.n = n;
  Plan& p = pending.plan;
  // Without it, the pair reports the failure.
  MakeSecondInput(p, n, nullptr, Populate::Later);
  if (!pending.planner.Start([&p, n] { p.plan = MakePlan(Kind::RealForward, n, p); }))
    p.plan = MakePlan(Kind::RealForward, n, p);  // no thread to be had
  // Only mapped buffers have pages to bring in: short transforms keep their
  // worker free for the second fill. Without a thread to be had, the first
  // writes fault the pages in.
  if (p.inBuffer.mapped || p.outBuffer.mapped || p.second.mapped)
    pending.populator.Start([in = p.inBuffer, out = p.outBuffer, second = p.second] {
      for (const Buffer& b : {in, out, second}) PopulateBuffer(b);
    });
  return true;
}

Plan* GetPlan(Kind kind, std::size_t n, std::string* error) {
  // FFTW plans one at a time.
  SettlePending(true);
  if (Plan* cached = CachedPlan(kind, n)) return cached;
  Plan p = NewBuffers(kind, n, error);
  if (!p.in) return nullptr;
  p.plan = MakePlan(kind, n, p);
  return Keep(kind, n, p, error);
}

bool CheckLength(std::size_t n, std::string* error) {
  if (n >= 1 && n <= (std::size_t{1} << 30)) return true;
  if (error) *error = "Invalid FFT length.";
  return false;
}

}  // namespace

bool RealForwardFft(const double* in, std::complex<double>* out, std::size_t n,
                    std::string* error) {
  if (!CheckLength(n, error)) return false;
  std::unique_lock<std::mutex> lock(planMutex);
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
  const bool apart =
      inAt + sizeof(double) * n <= outAt || outAt + sizeof(double) * outDoubles <= inAt;
  if (apart && fftw_alignment_of(const_cast<double*>(in)) == fftw_alignment_of(p->in) &&
      fftw_alignment_of(o) == fftw_alignment_of(p->out)) {
    lock.unlock();
    fftw_execute_dft_r2c(p->plan, const_cast<double*>(in), reinterpret_cast<fftw_complex*>(o));
    return true;
  }
  std::memcpy(p->in, in, sizeof(double) * n);
  p->inZero = false;
  fftw_execute(p->plan);
  std::memcpy(o, p->out, sizeof(double) * outDoubles);
  return true;
}

bool RealForwardFftPairWith(
    std::size_t n, const std::function<void(int which, double* in)>& fill,
    const std::function<void(const std::complex<double>* out, double* spare)>& keep,
    const std::function<void(const std::complex<double>* out, const double* spare)>& use,
    std::string* error) {
  if (!CheckLength(n, error)) return false;
  std::lock_guard<std::mutex> lock(planMutex);
  // Fresh memory from the system is zero already; a used buffer is cleared.
  const auto fillZeros = [&fill, n](int which, double* in, bool& zero) {
    if (!zero) std::memset(in, 0, sizeof(double) * n);
    zero = false;
    fill(which, in);
  };
  Plan* p = CachedPlan(Kind::RealForward, n);
  // A pair whose plan is made here is most likely the only one of its length
  // (a program's single periodogram): its second input goes back to the
  // system as soon as it is transformed. Later pairs keep it.
  const bool planned = !p;
  if (planned) {
    // Both inputs are filled side by side while the plan is made on another
    // thread (perhaps begun ahead): the second would otherwise wait for the
    // first transform. The lock keeps every other planner out.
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
      fillZeros(0, made.in, made.inZero);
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
    fillZeros(0, p->in, p->inZero);
    fillZeros(1, p->second.data, p->secondZero);
  }
  auto* out = reinterpret_cast<fftw_complex*>(p->out);
  const auto* bins = reinterpret_cast<const std::complex<double>*>(p->out);
  fftw_execute(p->plan);
  // The first input is read: it becomes the caller's spare array.
  p->inZero = false;
  keep(bins, p->in);
  // The plan on the second input, which has the first one's alignment.
  fftw_execute_dft_r2c(p->plan, p->second.data, out);
  if (planned) Release(p->second);
  use(bins, p->in);
  return true;
}

bool RealBackwardFft(const std::complex<double>* in, double* out, std::size_t n,
                     std::string* error) {
  if (!CheckLength(n, error)) return false;
  std::lock_guard<std::mutex> lock(planMutex);
  const Plan* p = GetPlan(Kind::RealBackward, n, error);
  if (!p) return false;
  std::memcpy(p->in, static_cast<const void*>(in), sizeof(double) * 2 * (n / 2 + 1));
  fftw_execute(p->plan);  // c2r destroys its input; p->in is our own copy
  std::memcpy(out, p->out, sizeof(double) * n);
  return true;
}

bool ComplexFft(std::complex<double>* data, std::size_t n, int sign, std::string* error) {
  if (!CheckLength(n, error)) return false;
  std::lock_guard<std::mutex> lock(planMutex);
  const Plan* p = GetPlan(sign < 0 ? Kind::ComplexForward : Kind::ComplexBackward, n, error);
  if (!p) return false;
  std::memcpy(p->in, static_cast<const void*>(data), sizeof(double) * 2 * n);
  fftw_execute(p->plan);
  std::memcpy(static_cast<void*>(data), p->out, sizeof(double) * 2 * n);
  return true;
}

void PlanRealForwardFftAhead(std::size_t n) {
  if (!CheckLength(n, nullptr)) return;
  std::lock_guard<std::mutex> lock(planMutex);
  const PendingPlan& pending = Cache().pending;
  if (CachedPlan(Kind::RealForward, n) || (pending.active && pending.n == n)) return;
  SettlePending(false);
  StartPending(n, nullptr);
}

bool PrepareRealForwardFft(std::size_t n, std::string* error) {
  if (!CheckLength(n, error)) return false;
  std::lock_guard<std::mutex> lock(planMutex);
  return GetPlan(Kind::RealForward, n, error) != nullptr;
}

bool RealDct(const double* in, double* out, std::size_t n, bool backward, std::string* error) {
  if (!CheckLength(n, error)) return false;
  std::lock_guard<std::mutex> lock(planMutex);
  const Plan* p = GetPlan(backward ? Kind::DctBackward : Kind::DctForward, n, error);
  if (!p) return false;
  std::memcpy(p->in, in, sizeof(double) * n);
  fftw_execute(p->plan);
  std::memcpy(out, p->out, sizeof(double) * n);
  return true;
}

void KeepFftWisdomIn(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(planMutex);
  SettlePending(true);
  WisdomFile& w = Wisdom();
  w.path = file;
  w.read = false;
}

void ReleaseFftMemory() {
  std::lock_guard<std::mutex> lock(planMutex);
  Cache().FreeAll();
}

std::size_t FftPlanCount() {
  std::lock_guard<std::mutex> lock(planMutex);
  SettlePending(true);
  return Cache().size();
}

}  // namespace platform
