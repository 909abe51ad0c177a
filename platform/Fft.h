#pragma once
// The FFT layer every spectrum of the system goes through: FFTW underneath,
// one cached plan per length and direction, so that repeated transforms of one
// size (the time-frequency analysis runs thousands) cost only the transform.
// Every call may come from any thread; the transforms keep the caller's arrays
// as they are (apart from the outputs) and accept any alignment. Plans live
// until the program ends and are made with FFTW_ESTIMATE: no timing enters
// them, so a length gives the same bins in every run.
#include <complex>
#include <cstddef>
#include <mutex>
#include <string>

namespace platform {

// Forward real FFT, unnormalised: out[k] = sum_j in[j] * exp(-2*pi*i*j*k/n),
// for k = 0 .. n/2 (n/2 + 1 bins). Returns false (and sets *error) when n < 1
// or memory cannot be had.
bool RealForwardFft(const double* in, std::complex<double>* out, std::size_t n,
                    std::string* error = nullptr);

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

// FFTW makes and destroys plans, and keeps what its planner learns, for the
// whole process and for one caller at a time. The layer plans under this
// lock; a part of a program that makes FFTW plans of its own holds it while it
// makes or destroys them or reads or changes the planner's wisdom.
std::mutex& FftwPlannerLock();

}  // namespace platform
