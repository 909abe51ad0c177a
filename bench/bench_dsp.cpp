// Cost of the FFT component against the bare transforms beneath it: one long
// spectrum (2^18 points) and the time-frequency load (10,000 successive
// 1024-point spectra of one length, as the sequential FFT runs them).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <complex>
#include <vector>

#include "analysis/spectral/dsp/SignalAnalysis.h"
#include "platform/Fft.h"
#include "platform/SignalLib.h"

using namespace belvaro::dsp;

namespace {

std::vector<double> Series(std::size_t n) {
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i)
    x[i] = 800 + 50 * std::sin(0.013 * i) + 20 * std::sin(0.41 * i) + 5 * std::cos(1.7 * i);
  return x;
}

constexpr int kSegments = 10000;
constexpr int kSegmentLength = 1024;

void AnalyzeDataLong(benchmark::State& state) {
  const int n = 1 << 18;
  const auto x = Series(n);
  TSpectrumPoint point;
  TFFTAnalysis fft;
  fft.SetMPoint(&point);
  point.SetLength(n);
  point.SetSampleTime(n * 0.5);
  std::copy(x.begin(), x.end(), point.TimeSignal()->Samples());
  fft.SetWindow(wtHanning);
  fft.SetDCDump(true);
  for (auto _ : state) {
    fft.AnalyzeData();
    benchmark::DoNotOptimize(fft.ResultSpectrum.Values()[1]);
  }
}
BENCHMARK(AnalyzeDataLong)->Unit(benchmark::kMillisecond);

void BareFftLong(benchmark::State& state) {
  const int n = 1 << 18;
  const auto x = Series(n);
  std::vector<double> out(n + 2);
  platform::nspdRealFftNip(x.data(), out.data(), 18, platform::NSP_Init);
  for (auto _ : state) {
    platform::nspdRealFftNip(x.data(), out.data(), 18, platform::NSP_Forw);
    benchmark::DoNotOptimize(out[2]);
  }
}
BENCHMARK(BareFftLong)->Unit(benchmark::kMillisecond);

// The time-frequency load: per segment the samples are copied into the
// channel and the spectrum computed; the length never changes.
void TimeFrequencyAnalyses(benchmark::State& state) {
  const auto series = Series(kSegmentLength + kSegments);
  TSpectrumPoint point;
  TFFTAnalysis fft;
  fft.SetMPoint(&point);
  point.SetLength(kSegmentLength);
  point.SetSampleTime(kSegmentLength * 0.5);
  fft.SetWindow(wtHanning);
  fft.SetSpectrumType(stPower);
  double* samples = point.TimeSignal()->Samples();
  for (auto _ : state) {
    for (int s = 0; s < kSegments; ++s) {
      std::copy_n(series.data() + s, kSegmentLength, samples);
      fft.SetWindow(wtHanning);
      fft.AnalyzeData();
      benchmark::DoNotOptimize(fft.ResultSpectrum.Values()[3]);
    }
  }
  state.counters["preparations"] = fft.TablePreparations();
}
BENCHMARK(TimeFrequencyAnalyses)->Unit(benchmark::kMillisecond);

// The same 10,000 transforms through the signal library alone.
void BareFftSegments(benchmark::State& state) {
  const auto series = Series(kSegmentLength + kSegments);
  std::vector<double> out(kSegmentLength + 2);
  platform::nspdRealFftNip(nullptr, nullptr, 10, platform::NSP_Init);
  for (auto _ : state) {
    for (int s = 0; s < kSegments; ++s) {
      platform::nspdRealFftNip(series.data() + s, out.data(), 10, platform::NSP_Forw);
      benchmark::DoNotOptimize(out[6]);
    }
  }
}
BENCHMARK(BareFftSegments)->Unit(benchmark::kMillisecond);

// And through FFTW directly with one plan, the floor of all of the above.
void RawFftwSegments(benchmark::State& state) {
  const auto series = Series(kSegmentLength + kSegments);
  double* in = fftw_alloc_real(kSegmentLength);
  fftw_complex* out = fftw_alloc_complex(kSegmentLength / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(kSegmentLength, in, out, FFTW_ESTIMATE);
  for (auto _ : state) {
    for (int s = 0; s < kSegments; ++s) {
      std::copy_n(series.data() + s, kSegmentLength, in);
      fftw_execute(plan);
      benchmark::DoNotOptimize(out[3][0]);
    }
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
}
BENCHMARK(RawFftwSegments)->Unit(benchmark::kMillisecond);

}  // namespace
