#pragma once
// The FFT layer every spectrum of the system goes through: FFTW underneath,
// one cached plan per length and direction, so that repeated transforms of one
// size (the time-frequency analysis runs thousands) cost only the transform.
#include <complex>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace platform {

// Forward real FFT, unnormalised: out[k] = sum_j in[j] * exp(-2*pi*i*j*k/n),
// for k = 0 .. n/2 (n/2 + 1 bins). Returns false (and sets *error) when n < 1
// or memory cannot be had.
bool RealForwardFft(const double* in, std::complex<double>* out, std::size_t n,
                    std::string* error = nullptr);

// Two transforms of length n on the layer's own buffers, for long transforms
// whose copies and arrays would cost more than the transforms, where part of
// the first one's output is needed while the second's is read. fill(0, in)
// and fill(1, in) are each given n zeros and write (or add) the two inputs
// into them, both before either transform; where the plan of length n is
// still to be made they run side by side, on two threads, while it is made,
// so they must not write anything they share. keep(out, spare) reads the
// first transform's n/2 + 1 bins and may store what it needs in spare, n
// doubles, which stay as it leaves them until use(out, spare), which reads
// the second transform's bins, has returned. None of them may call the FFT
// layer. Returns false (and sets *error) when n < 1 or memory cannot be had.
bool RealForwardFftPairWith(
    std::size_t n, const std::function<void(int which, double* in)>& fill,
    const std::function<void(const std::complex<double>* out, double* spare)>& keep,
    const std::function<void(const std::complex<double>* out, const double* spare)>& use,
    std::string* error = nullptr);

// Begins planning the real forward transform of length n on another thread,
// so that a RealForwardFftPairWith of that length soon after finds the plan
// made or under way (its fills run while the planning ends). Only a head start:
// nothing is reported; a plan begun for a length that is then not used is
// given up at the next new length.
void PlanRealForwardFftAhead(std::size_t n);

// In-place complex FFT, unnormalised. sign = -1 forward, +1 backward.
bool ComplexFft(std::complex<double>* data, std::size_t n, int sign, std::string* error = nullptr);

// Inverse of RealForwardFft, unnormalised: out[j] = sum_k X[k] exp(+2*pi*i*j*k/n)
// over the full Hermitian spectrum given its first n/2 + 1 bins.
bool RealBackwardFft(const std::complex<double>* in, double* out, std::size_t n,
                     std::string* error = nullptr);

// Builds the plan of a real forward transform of length n ahead of its first
// use, so that a caller can pay the planning once, outside its loop.
bool PrepareRealForwardFft(std::size_t n, std::string* error = nullptr);

// Discrete cosine transforms, unnormalised (FFTW's REDFT10 and REDFT01):
// forward  out[k] = 2 * sum_j in[j] * cos(pi * (2j + 1) * k / (2n));
// backward out[j] = in[0] + 2 * sum_{k>=1} in[k] * cos(pi * (2j + 1) * k / (2n)).
// backward(forward(x)) = 2n * x.
bool RealDct(const double* in, double* out, std::size_t n, bool backward,
             std::string* error = nullptr);

// Keeps what the planner learns in `file` (FFTW's wisdom), so that a later
// process planning a length planned before skips the planner's search, most
// of a long plan's making. The file is read before the process's first plan
// and written, whole or not at all, after a plan that added to it. It serves
// only the FFTW build and the processor's instruction sets that wrote it, for
// which its plans are the ones the search makes: the results do not change.
// A file that cannot be read or written only costs the search.
void KeepFftWisdomIn(const std::filesystem::path& file);

// Number of plans held; for tests and benchmarks of the cache.
std::size_t FftPlanCount();

// Frees every plan and buffer the layer holds (a later transform plans
// again), so that a program whose transforms are done hands their memory
// back while it still has other work, rather than at its exit. No transform
// may run at the same time.
void ReleaseFftMemory();

}  // namespace platform
