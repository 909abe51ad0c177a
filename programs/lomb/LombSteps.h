#pragma once
// The steps of add1 that its files share: the program's own, not an interface
// for others (Lomb.h is that).
#include <fftw3.h>

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Parallel.h"
#include "programs/lomb/Lomb.h"

namespace lomb::detail {

// Reading (LombRead.cpp). planAhead: the FFT layer plans the periodogram's
// transform for the beats the file seems to hold while they are parsed.
bool ReadInput(const std::string& path, LombSeries* series, std::string* error, bool planAhead);

// The transform (LombTransform.cpp).

// The periodogram's FFT length on a grid (see PeriodogramAt).
std::size_t GridFftLength(const LombGrid& grid);

// FastLombScargle with the beat times (s) turned into grid positions in
// place, so that a caller that owns them needs no second array of a million.
// progress, when given, is called from time to time while the periodogram is
// formed, with its array and how many of its values are done; the caller may
// change those values.
using Progress = std::function<void(double* values, std::size_t done)>;
bool PeriodogramAt(std::vector<double>& pos, const std::vector<double>& y, const LombGrid& grid,
                   std::vector<double>* periodogram, std::string* error,
                   const Progress& progress = {});

// Planning the transforms of LombFftPair.cpp (LombFftWisdom.cpp), each under
// the FFT layer's planner lock.

// The plan of the real forward transform of length n from in to out, with
// the wisdom file of KeepFftWisdomIn read before the first one and written
// after one that added to it. FFTW_ESTIMATE plans never touch the arrays,
// so a plan can be made while its input is being written. nullptr when FFTW
// cannot plan it.
fftw_plan PlanRealForward(std::size_t n, double* in, fftw_complex* out);
void DestroyPlan(fftw_plan plan);
// The planner forgets what it learnt; the file is read again before the
// next plan.
void ForgetWisdom();

// The band walk (LombBands.cpp).

// The density of a series on its grid, before the conversion to output values.
struct LombDensity {
  bool valid = false;
  std::string status;  // why not valid
  LombGrid grid;
  std::vector<double> densityMs2;
  double Frequency(std::size_t k) const { return static_cast<double>(k + 1) * grid.stepHz; }
};

// The computation of ComputeLomb up to the (smoothed) density, in the series'
// own arrays, which it uses up: the times become grid positions and the
// intervals lose their mean. A million beats then need no second pair of
// arrays.
// final, when given, is told the grid and how many values of the density are
// final (scaled and, when asked, smoothed) while the rest is still formed.
using FinalValues = std::function<void(const LombGrid& grid, const double* values, std::size_t)>;
LombDensity DensityOf(std::vector<double>& tS, std::vector<double>& y, bool smooth,
                      const FinalValues& final = {});

// Output (LombOutput.cpp).

// Removes the output of an earlier run on another thread while this run reads
// and computes; joined before the output is written or a failure is handled.
// Renaming the new file over an old one would make the file system write the
// new content out at once, which costs more than the rest of the writing.
// Only a plain file the user may write goes: a link or a read-only file is
// left to the output writer, which keeps or refuses them.
class OldOutputRemoval {
 public:
  OldOutputRemoval() {
    if (!task_.Start(RemoveOldOutput)) RemoveOldOutput();
  }
  ~OldOutputRemoval() { Wait(); }
  OldOutputRemoval(const OldOutputRemoval&) = delete;
  OldOutputRemoval& operator=(const OldOutputRemoval&) = delete;
  void Wait() { task_.Wait(); }

 private:
  static void RemoveOldOutput();
  platform::Task task_;
};

// Writes the output file on another thread from the density's values as
// they become final (DensityOf's FinalValues): the writing overlaps the end
// of the computation. The thread begins with the first values, after the
// old output is gone.
class StreamedOutput {
 public:
  StreamedOutput(bool power, OldOutputRemoval& removal) : power_(power), removal_(removal) {}
  StreamedOutput(const StreamedOutput&) = delete;
  StreamedOutput& operator=(const StreamedOutput&) = delete;
  ~StreamedOutput() {
    Abandon();
    writer_.Wait();
  }

  // The values stay where they are from the first call on.
  void Publish(const LombGrid& grid, const double* values, std::size_t ready) {
    if (!started_) {
      started_ = true;
      removal_.Wait();
      grid_ = grid;
      values_ = values;
      // Without a thread to be had, Finish writes once all values are there.
      writer_.Start([this] { Write(); });
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ready_ = ready;
    changed_.notify_all();
  }

  // The computation ended without a density: nothing is written.
  void Abandon() {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    changed_.notify_all();
  }

  // Waits for the file, all values published; false with a message when it
  // could not be written. What the writing threw is thrown here.
  bool Finish(std::string* error) {
    if (!started_) {
      *error = "the periodogram has no values.";
      return false;
    }
    if (writer_.Started())
      writer_.Wait();
    else
      Write();
    if (failure_) std::rethrow_exception(failure_);
    *error = error_;
    return written_;
  }

 private:
  void Write();

  const bool power_;
  OldOutputRemoval& removal_;
  LombGrid grid_;
  bool started_ = false;
  platform::Task writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const double* values_ = nullptr;
  std::size_t ready_ = 0;
  bool abandoned_ = false;
  bool written_ = false;
  std::string error_;
  std::exception_ptr failure_;
};

}  // namespace lomb::detail
