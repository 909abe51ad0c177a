#include "prep/detect/IIRFILDelf.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <vector>

#include "prep/handover/HandOverFiles.h"
#include "prep/handover/TextNumbers.h"

namespace prep {

namespace {

// Angle term of the k-th Butterworth pole (negative).
double PoleCos(int k, int n) {
  return std::cos((2.0 * (k + n) - 1.0) * std::numbers::pi / (4.0 * n));
}

void DesignBand(FilterDesign& d, int n, double f1, double f2, double T, bool stop) {
  const double a1 = std::tan(std::numbers::pi * f1 * T);
  const double a2 = std::tan(std::numbers::pi * f2 * T);
  const double bw = a2 - a1;
  const double p = a1 * a2 + 1.0;
  if (stop) d.Z = (2.0 * p - 4.0) / p;
  for (int k = 1; k <= n && k <= FilterSectionCount; ++k) {
    const double c = PoleCos(k, n);
    const double q = bw * bw + 2.0 * a1 * a2;
    const double r = a1 * a1 * a2 * a2;
    const double s = -2.0 * bw * c;
    const double t = s * a1 * a2;
    const double d0 = 1.0 + s + q + t + r;
    FilterSection& sec = d.sections[k - 1];
    sec.A = stop ? p * p / d0 : bw * bw / d0;
    sec.B = (-4.0 - 2.0 * s + 2.0 * t + 4.0 * r) / d0;
    sec.C = (6.0 - 2.0 * q + 6.0 * r) / d0;
    sec.D = (2.0 * s - 4.0 - 2.0 * t + 4.0 * r) / d0;
    sec.E = (1.0 - s + q - t + r) / d0;
  }
}

}  // namespace

FilterDesign DesignLowPass(int n, double fc, double T) {
  FilterDesign d;
  d.type = FilterType::LowPass;
  const double a = std::tan(std::numbers::pi * fc * T);
  for (int k = 1; k <= n && k <= FilterSectionCount; ++k) {
    const double c = PoleCos(k, n);
    const double dd = 1.0 / (a * a + 1.0 - 2.0 * a * c);
    FilterSection& sec = d.sections[k - 1];
    sec.A = a * a * dd;
    sec.B = 2.0 * (a * a - 1.0) * dd;
    sec.C = (a * a + 1.0 + 2.0 * a * c) * dd;
  }
  return d;
}

FilterDesign DesignHighPass(int n, double fc, double T) {
  FilterDesign d;
  d.type = FilterType::HighPass;
  const double a = std::tan(std::numbers::pi * fc * T);
  for (int k = 1; k <= n && k <= FilterSectionCount; ++k) {
    const double c = PoleCos(k, n);
    FilterSection& sec = d.sections[k - 1];
    sec.A = 1.0 / (a * a + 1.0 - 2.0 * a * c);
    sec.B = 2.0 * (a * a - 1.0) * sec.A;
    sec.C = (a * a + 1.0 + 2.0 * a * c) * sec.A;
  }
  return d;
}

FilterDesign DesignBandPass(int n, double f1, double f2, double T) {
  FilterDesign d;
  d.type = FilterType::BandPass;
  DesignBand(d, n, f1, f2, T, false);
  return d;
}

FilterDesign DesignBandStop(int n, double f1, double f2, double T) {
  FilterDesign d;
  d.type = FilterType::BandStop;
  DesignBand(d, n, f1, f2, T, true);
  return d;
}

FilterDesign DesignFilter(FilterType type, double cutoff, double lowCutoff, double highCutoff,
                          double sampleTime) {
  switch (type) {
    case FilterType::LowPass:
      return DesignLowPass(FilterSectionCount, cutoff, sampleTime);
    case FilterType::HighPass:
      return DesignHighPass(FilterSectionCount, cutoff, sampleTime);
    case FilterType::BandStop:
      return DesignBandStop(FilterSectionCount, lowCutoff, highCutoff, sampleTime);
    case FilterType::BandPass:
      break;
  }
  return DesignBandPass(FilterSectionCount, lowCutoff, highCutoff, sampleTime);
}

ButterworthFilter::ButterworthFilter(const FilterDesign& design) : design_(design) {}

namespace {

// Section outputs from the section input u0 (this step) and the past values.
// The terms that do not depend on the newest past output come first, so the
// recursion's dependency chain stays short.
// Vectors are passed by reference: by value, how they are passed would depend
// on the instruction set each caller is built for.
template <FilterType type, typename V, typename Coefficients>
[[gnu::always_inline]] inline void SectionOutput(const Coefficients& s, double z, const V& u0,
                                                 const V* u, const V* w, V& out) {
  if constexpr (type == FilterType::LowPass)
    out = s.A * (u0 + 2.0 * u[0] + u[1]) - s.C * w[1] - s.B * w[0];
  else if constexpr (type == FilterType::HighPass)
    out = s.A * (u0 - 2.0 * u[0] + u[1]) - s.C * w[1] - s.B * w[0];
  else if constexpr (type == FilterType::BandPass)
    out = s.A * (u0 - 2.0 * u[1] + u[3]) - s.C * w[1] - s.D * w[2] - s.E * w[3] - s.B * w[0];
  else
    out = s.A * (u0 + 2.0 * z * u[0] + (z * z + 2.0) * u[1] + 2.0 * z * u[2] + u[3]) - s.C * w[1] -
          s.D * w[2] - s.E * w[3] - s.B * w[0];
}

// The four sections side by side in the four lanes of a vector, lane k for
// section k: each lane does the same IEEE operations in the same order as the
// scalar recurrence (the file is built without contraction into fused
// multiply-adds).
constexpr int kSections = FilterSectionCount;
static_assert(kSections == 4);
using Lanes = double __attribute__((vector_size(32)));
using LaneMask = long long __attribute__((vector_size(32)));
struct LaneCoefficients {
  Lanes A, B, C, D, E;
};

inline double ToDouble(double v) { return v; }
inline double ToDouble(std::int16_t v) { return v; }

inline void Store(double& out, double y) { out = y; }
inline void Store(std::int16_t& out, double y) { out = FilterOutputSample(y); }

// FilterOutputSample on four values at once, without branches: the same
// comparisons and the same additions, so the same results.
[[gnu::always_inline]] inline void RoundToSamples(const Lanes& y, std::int16_t* out) {
  using Ints = int __attribute__((vector_size(16)));
  constexpr double kRound = 6755399441055744.0;
  const Lanes low = {-32767.0, -32767.0, -32767.0, -32767.0};
  const Lanes high = {32767.0, 32767.0, 32767.0, 32767.0};
  const Lanes lowest = {-32768.0, -32768.0, -32768.0, -32768.0};
  Lanes v = y < -32768.0 ? low : y;
  v = v > 32768.0 ? high : v;
  Lanes r = (v + kRound) - kRound;
  r = r > 32767.0 ? high : r;
  r = r < -32768.0 ? lowest : r;
  r = r == r ? r : Lanes{};  // NaN gives 0
  const Ints n = __builtin_convertvector(r, Ints);
  for (int k = 0; k < 4; ++k) out[k] = static_cast<std::int16_t>(n[k]);
}

// One step of all four sections. Masked, only the active lanes move on; the
// others keep their past values (their outputs are not used).
template <FilterType type, bool kMasked>
[[gnu::always_inline]] inline void StepLanes(const LaneCoefficients& s, double z, const Lanes& u0,
                                             Lanes* u, Lanes* w, const LaneMask& active,
                                             Lanes& w0) {
  SectionOutput<type>(s, z, u0, u, w, w0);
  if constexpr (kMasked) {
    u[3] = active ? u[2] : u[3];
    u[2] = active ? u[1] : u[2];
    u[1] = active ? u[0] : u[1];
    u[0] = active ? u0 : u[0];
    w[3] = active ? w[2] : w[3];
    w[2] = active ? w[1] : w[2];
    w[1] = active ? w[0] : w[1];
    w[0] = active ? w0 : w[0];
  } else {
    u[3] = u[2];
    u[2] = u[1];
    u[1] = u[0];
    u[0] = u0;
    w[3] = w[2];
    w[2] = w[1];
    w[1] = w[0];
    w[0] = w0;
  }
}

// Samples from..to of one pipeline step; y[i] holds, lane k, section k's
// output of the chunk it worked on in the last step, and becomes the output
// of this one. Lane 0 takes the new chunk `in`.
template <FilterType type, bool kMasked, typename T>
[[gnu::always_inline]] inline void RunLanes(const LaneCoefficients& s, double z, Lanes* u, Lanes* w,
                                            const LaneMask& active, const T* in, Lanes* y,
                                            std::size_t from, std::size_t to) {
  const bool fresh = active[0] != 0;
  for (std::size_t i = from; i < to; ++i) {
    const Lanes last = y[i];
    const Lanes u0 = {fresh ? ToDouble(in[i]) : 0.0, last[0], last[1], last[2]};
    StepLanes<type, kMasked>(s, z, u0, u, w, active, y[i]);
  }
}

// Each section is one long serial chain of multiplications and additions.
// The sections run as a pipeline over chunks that stay in the cache: while
// section 1 works on chunk c, section 2 works on chunk c - 1, and so on, all
// four in the lanes of one vector, so the processor has independent chains to
// overlap. Every section still sees its input in order with the same
// operations: each output is the same to the last bit.
template <FilterType type, typename T>
[[gnu::always_inline]] inline void RunPipeline(const FilterDesign& design,
                                               double (&past)[kSections + 1][4], std::span<T> x) {
  constexpr std::size_t kChunk = 256;
  Lanes y[kChunk];
  LaneCoefficients s;
  Lanes u[4], w[4];
  for (int k = 0; k < kSections; ++k) {
    const FilterSection& c = design.sections[k];
    s.A[k] = c.A;
    s.B[k] = c.B;
    s.C[k] = c.C;
    s.D[k] = c.D;
    s.E[k] = c.E;
    for (int i = 0; i < 4; ++i) {
      u[i][k] = past[k][i];
      w[i][k] = past[k + 1][i];
    }
  }
  const double z = design.Z;
  const std::size_t chunks = (x.size() + kChunk - 1) / kChunk;
  // Step t: lane k works on chunk t - k.
  for (std::size_t t = 0; t + 1 < chunks + kSections; ++t) {
    std::size_t n[kSections];
    std::size_t longest = 0;
    for (int k = 0; k < kSections; ++k) {
      const std::size_t c = t - k;
      n[k] = t >= std::size_t(k) && c < chunks ? std::min(kChunk, x.size() - c * kChunk) : 0;
      longest = std::max(longest, n[k]);
    }
    // Later steps read back only what earlier ones wrote.
    if (t == 0)
      for (std::size_t i = 0; i < n[0]; ++i) y[i] = Lanes{};
    const T* in = t < chunks ? x.data() + t * kChunk : nullptr;
    // The lanes run together as far as all their chunks reach; filling and
    // draining the pipeline, and past the end of a short last chunk, the idle
    // lanes are masked.
    for (std::size_t from = 0; from < longest;) {
      std::size_t to = longest;
      LaneMask active{};
      for (int k = 0; k < kSections; ++k)
        if (n[k] > from) {
          to = std::min(to, n[k]);
          active[k] = -1;
        }
      if (active[0] && active[1] && active[2] && active[3])
        RunLanes<type, false>(s, z, u, w, active, in, y, from, to);
      else
        RunLanes<type, true>(s, z, u, w, active, in, y, from, to);
      from = to;
    }
    if (n[kSections - 1] > 0) {
      T* out = x.data() + (t + 1 - kSections) * kChunk;
      const std::size_t last = n[kSections - 1];
      std::size_t i = 0;
      if constexpr (std::is_same_v<T, std::int16_t>)
        for (; i + 4 <= last; i += 4)
          RoundToSamples(Lanes{y[i][3], y[i + 1][3], y[i + 2][3], y[i + 3][3]}, out + i);
      for (; i < last; ++i) Store(out[i], y[i][kSections - 1]);
    }
  }
  for (int k = 0; k < kSections; ++k)
    for (int i = 0; i < 4; ++i) past[k][i] = u[i][k];
  for (int i = 0; i < 4; ++i) past[kSections][i] = w[i][kSections - 1];
}

template <FilterType type, typename T>
[[gnu::target("avx2")]] void RunPipelineWide(const FilterDesign& design,
                                             double (&past)[kSections + 1][4], std::span<T> x) {
  RunPipeline<type>(design, past, x);
}

template <FilterType type, typename T>
void RunPipelinePortable(const FilterDesign& design, double (&past)[kSections + 1][4],
                         std::span<T> x) {
  RunPipeline<type>(design, past, x);
}

bool wideLanes = __builtin_cpu_supports("avx2");

}  // namespace

void UseWideFilterLanes(bool on) { wideLanes = on && __builtin_cpu_supports("avx2"); }

template <FilterType type, typename T>
void ButterworthFilter::RunTyped(std::span<T> x) {
  if (wideLanes)
    RunPipelineWide<type>(design_, past_, x);
  else
    RunPipelinePortable<type>(design_, past_, x);
}

template <typename T>
void ButterworthFilter::Run(std::span<T> x) {
  switch (design_.type) {
    case FilterType::LowPass:
      return RunTyped<FilterType::LowPass>(x);
    case FilterType::HighPass:
      return RunTyped<FilterType::HighPass>(x);
    case FilterType::BandPass:
      return RunTyped<FilterType::BandPass>(x);
    case FilterType::BandStop:
      return RunTyped<FilterType::BandStop>(x);
  }
}
template void ButterworthFilter::Run<double>(std::span<double>);
template void ButterworthFilter::Run<std::int16_t>(std::span<std::int16_t>);

double ButterworthFilter::Step(double x) {
  Run(std::span<double>(&x, 1));
  return x;
}

std::int16_t FilterOutputSample(double y) {
  if (std::isnan(y)) return 0;
  if (y < -32768.0) y = -32767.0;
  if (y > 32768.0) y = 32767.0;
  // Adding and taking away 1.5 * 2^52 rounds to the nearest integer, halves to
  // even, in the default rounding mode; exact for |y| <= 32768.
  constexpr double kRound = 6755399441055744.0;
  const double shifted = y + kRound;
  const double r = shifted - kRound;
  if (r > 32767.0) return 32767;
  if (r < -32768.0) return -32768;
  return static_cast<std::int16_t>(r);
}

FilterStatus CheckFilterParameters(FilterType type, double cutoff, double lowCutoff,
                                   double highCutoff, double sampleTime) {
  FilterStatus status;
  if (!(sampleTime > 0) || !std::isfinite(sampleTime)) {
    status.Error = 1;
    status.Filtered = false;
    status.Message = "The sampling rate is unknown; the ECG was not filtered.";
    return status;
  }
  const double nyquist = 1.0 / (2.0 * sampleTime);
  const bool band = type == FilterType::BandPass || type == FilterType::BandStop;
  const double highest = band ? std::max(lowCutoff, highCutoff) : cutoff;
  if (highest >= nyquist) {
    status.Error = 1;
    status.Filtered = false;
    status.Message = "The filter cut-off of " + FixedDot(highest, 2) +
                     " Hz must lie below half the sampling rate (" + FixedDot(nyquist, 2) +
                     " Hz); the ECG was not filtered.";
  }
  return status;
}

FilterStatus FilterBuffer(FilterType type, std::span<const double> input, std::span<double> output,
                          double cutoff, double lowCutoff, double highCutoff, double sampleTime) {
  const std::size_t count = std::min(input.size(), output.size());
  FilterStatus status = CheckFilterParameters(type, cutoff, lowCutoff, highCutoff, sampleTime);
  if (!status.Filtered) {
    for (std::size_t i = 0; i < count; ++i) output[i] = FilterOutputSample(input[i]);
    return status;
  }
  ButterworthFilter filter(DesignFilter(type, cutoff, lowCutoff, highCutoff, sampleTime));
  std::copy(input.begin(), input.begin() + count, output.begin());
  filter.Run(output.first(count));
  for (std::size_t i = 0; i < count; ++i) output[i] = FilterOutputSample(output[i]);
  return status;
}

FilterStatus FilterTempFile(FilterType type, double cutoff, double lowCutoff, double highCutoff,
                            const std::filesystem::path& workCopy,
                            const std::filesystem::path& output, int samplingRateSetting) {
  FilterStatus status;
  auto ioFailure = [&status](const std::string& message) {
    status.Filtered = false;
    status.Message = message;
    return status;
  };
  SampleFileInfo info;
  std::string error;
  if (!InspectSampleFile(workCopy, info, error)) return ioFailure(error);
  const double rate = info.hasTrailer ? info.trailerRate : samplingRateSetting;
  const double sampleTime = rate > 0 ? 1.0 / rate : 0.0;
  status = CheckFilterParameters(type, cutoff, lowCutoff, highCutoff, sampleTime);

  SampleFileReader reader;
  SampleFileWriter writer;
  // The filtered file is made from the work copy beside it and read by the
  // detector at once; it is still written whole (temporary and rename), but
  // not forced to the disk: after a system crash the run is made again from
  // the recording.
  if (!reader.Open(workCopy, error) || !writer.Open(output, error, false)) return ioFailure(error);
  // The output is as long as the work copy: with its space set aside, no
  // block is left to allocate when it replaces an earlier file.
  writer.Reserve(info.words);

  const std::uint64_t samples = info.SampleCount();
  std::vector<std::int16_t> block(65536);
  std::uint64_t done = 0;
  if (status.Filtered) {
    ButterworthFilter filter(DesignFilter(type, cutoff, lowCutoff, highCutoff, sampleTime));
    while (done < samples) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), samples - done));
      const std::size_t got = reader.Read(std::span(block.data(), want));
      if (got == 0) break;
      filter.Run(std::span(block.data(), got));
      writer.Write(std::span<const std::int16_t>(block.data(), got));
      done += got;
    }
  }
  // The rest (the trailer, or everything when refused) is copied as it is.
  for (std::size_t got; (got = reader.Read(block)) > 0;)
    writer.Write(std::span<const std::int16_t>(block.data(), got));
  if (reader.Failed())
    return ioFailure("Cannot read the ECG sample file " + workCopy.string() + ".");
  if (!writer.Commit(error)) return ioFailure(error);
  return status;
}

}  // namespace prep
