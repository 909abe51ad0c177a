// Planning the periodogram's transforms, with the planner's wisdom kept in a
// file of the user's cache between runs.
#include <fftw3.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Fft.h"
#include "platform/TextLines.h"
#include "programs/lomb/LombFft.h"
#include "programs/lomb/LombSteps.h"

namespace lomb {
namespace {

// How every plan is made, and the flags' name in the wisdom file's first
// line: the wisdom of a more thorough planning (FFTW_MEASURE, FFTW_PATIENT)
// would be taken up by these plans too and change them.
constexpr unsigned kPlanning = FFTW_ESTIMATE;
constexpr const char* kPlanningName = "FFTW_ESTIMATE";

// The largest wisdom file read.
constexpr std::size_t kWisdomMaxBytes = 256 << 10;

// The wisdom file (KeepFftWisdomIn) and what the planner knew when it was
// last read or written. Guarded by the FFT layer's planner lock, as the
// planner's own wisdom is.
struct WisdomFile {
  std::filesystem::path path;
  bool read = false;
  // Its lines in order: the planner lists what it knows in an order of its own.
  std::string known;
};

// Never destroyed: a plan begun ahead may still be made while the program's
// static objects go.
WisdomFile& Wisdom() {
  static auto* wisdom = new WisdomFile;
  return *wisdom;
}

// The lines of a wisdom text, sorted.
std::string WisdomLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::string_view line; platform::CutLine(text, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  std::string sorted;
  for (std::string_view line : lines) (sorted += line) += '\n';
  return sorted;
}

// The first line of a wisdom file: the FFTW build, the instruction sets and
// the planning flags its plans were chosen for.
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
  id += ", planned ";
  id += kPlanningName;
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
  if (!platform::ReadOwnTextFile(w.path.string(), text, error, kWisdomMaxBytes)) return;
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
    platform::CreateOwnFolders(w.path.parent_path());
    platform::WriteOwnFileAtomically(w.path, WisdomIdentity() + "\n" + text);
  }
  std::free(text);
}

}  // namespace

namespace detail {

fftw_plan PlanRealForward(std::size_t n, double* in, fftw_complex* out) {
  std::lock_guard<std::mutex> lock(platform::FftwPlannerLock());
  ReadWisdomOnce();
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in, out, kPlanning);
  if (plan) WriteWisdomIfNew();
  return plan;
}

void DestroyPlan(fftw_plan plan) {
  if (!plan) return;
  std::lock_guard<std::mutex> lock(platform::FftwPlannerLock());
  fftw_destroy_plan(plan);
}

void ForgetWisdom() {
  std::lock_guard<std::mutex> lock(platform::FftwPlannerLock());
  fftw_forget_wisdom();
  WisdomFile& w = Wisdom();
  w.read = false;
  w.known.clear();
}

}  // namespace detail

void KeepFftWisdomIn(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(platform::FftwPlannerLock());
  WisdomFile& w = Wisdom();
  w.path = file;
  w.read = false;
}

}  // namespace lomb
