#pragma once
// The FFT layer every spectrum of the system goes through: FFTW underneath,
// one cached plan per length and direction, so that repeated transforms of one
// size (the time-frequency analysis runs thousands) cost only the transform.
#include <complex>
#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// Forward real FFT, unnormalised: out[k] = sum_j in[j] * exp(-2*pi*i*j*k/n),
// for k = 0 .. n/2 (n/2 + 1 bins). Returns false (and sets *error) when n < 1
// or memory cannot be had.
bool RealForwardFft(const double* in, std::complex<double>* out, std::size_t n,
                    std::string* error = nullptr);

// The same transform on the layer's own buffers, for long transforms whose
// copies and arrays would cost more than the transform: fill is given n
// zeros and writes (or adds) the inputs into them, use reads the n/2 + 1
// bins. Neither may call the FFT layer.
bool RealForwardFftWith(std::size_t n, const std::function<void(double* in)>& fill,
                        const std::function<void(const std::complex<double>* out)>& use,
                        std::string* error = nullptr);

// Begins planning the real forward transform of length n on another thread,
// so that a RealForwardFftWith of that length soon after finds the plan made
// or under way (its fill runs while the planning ends). Only a head start:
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

// Number of plans held; for tests and benchmarks of the cache.
std::size_t FftPlanCount();

// Frees every plan and buffer the layer holds (a later transform plans
// again), so that a program whose transforms are done hands their memory
// back while it still has other work, rather than at its exit. No transform
// may run at the same time.
void ReleaseFftMemory();

}  // namespace platform
