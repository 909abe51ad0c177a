#pragma once
// The periodogram's two long transforms: on buffers of their own, planned
// while the beats are read, with what the planner learns kept for the next
// run. The other spectra of the system use the shared FFT layer
// (platform/Fft.h), whose planner lock these plans are made under too.
#include <complex>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace lomb {

// Two real forward transforms of length n (unnormalised, n/2 + 1 bins, as
// platform::RealForwardFft), for long transforms whose copies and arrays
// would cost more than the transforms, where part of the first one's output
// is needed while the second's is read. fill(0, in) and fill(1, in) are each
// given n zeros and write (or add) the two inputs into them, both before
// either transform; where the plan of length n is still to be made they run
// side by side, on two threads, while it is made, so they must not write
// anything they share. keep(out, spare) reads the first transform's n/2 + 1
// bins and may store what it needs in spare, n doubles, which stay as it
// leaves them until use(out, spare), which reads the second transform's bins,
// has returned. None of them may call the functions of this file. Returns
// false (and sets *error) when n < 1 or memory cannot be had.
bool RealForwardFftPairWith(
    std::size_t n, const std::function<void(int which, double* in)>& fill,
    const std::function<void(const std::complex<double>* out, double* spare)>& keep,
    const std::function<void(const std::complex<double>* out, const double* spare)>& use,
    std::string* error = nullptr);

// Begins planning the transforms of length n on another thread, so that a
// RealForwardFftPairWith of that length soon after finds the plan made or
// under way (its fills run while the planning ends). Only a head start:
// nothing is reported; a plan begun for a length that is then not used is
// given up at the next new length.
void PlanRealForwardFftAhead(std::size_t n);

// Keeps what the planner learns in `file` (FFTW's wisdom), so that a later
// process planning a length planned before skips the planner's search, most
// of a long plan's making. The file is read before the process's first plan
// and written after a plan that added to it. Its first line names the FFTW
// build, the processor's instruction sets and the planning flags the plans
// were chosen for; a file with another first line is not used (its plans
// could differ from the ones the search makes, and with them the last digits
// of the results) and is replaced. It is read only when it is a regular file
// of at most 256 KB, never through a link or from a FIFO or device, and
// written whole by replacing its own name, never what a link there points to;
// folders made for it are open to the user alone. A file that cannot be read
// or written only costs the search. An empty path: no file.
void KeepFftWisdomIn(const std::filesystem::path& file);

// Frees every plan and buffer of the transforms (a later transform plans
// again, after reading the wisdom file again), so that a program whose
// transforms are done hands their memory back while it still has other work,
// rather than at its exit. No transform may run at the same time.
void ReleaseFftMemory();

// Number of plans held; for tests.
std::size_t FftPlanCount();

}  // namespace lomb
