#include "prep/detect/IIRFILDelf.h"

#include <algorithm>
#include <cmath>
#include <numbers>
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
template <FilterType type, typename V, typename Coefficients>
inline V SectionOutput(const Coefficients& s, double z, V u0, const V* u, const V* w) {
  if constexpr (type == FilterType::LowPass)
    return s.A * (u0 + 2.0 * u[0] + u[1]) - s.C * w[1] - s.B * w[0];
  else if constexpr (type == FilterType::HighPass)
    return s.A * (u0 - 2.0 * u[0] + u[1]) - s.C * w[1] - s.B * w[0];
  else if constexpr (type == FilterType::BandPass)
    return s.A * (u0 - 2.0 * u[1] + u[3]) - s.C * w[1] - s.D * w[2] - s.E * w[3] - s.B * w[0];
  else
    return s.A * (u0 + 2.0 * z * u[0] + (z * z + 2.0) * u[1] + 2.0 * z * u[2] + u[3]) - s.C * w[1] -
           s.D * w[2] - s.E * w[3] - s.B * w[0];
}

// Two sections side by side in the two lanes of a vector: each lane does the
// same IEEE operations in the same order as the scalar code.
using Lanes = double __attribute__((vector_size(16)));
struct LaneCoefficients {
  Lanes A, B, C, D, E;
};

inline double ToDouble(double v) { return v; }
inline double ToDouble(std::int16_t v) { return v; }
inline void Store(double& out, double y) { out = y; }
inline void Store(std::int16_t& out, double y) { out = FilterOutputSample(y); }

}  // namespace

template <FilterType type, typename T>
void ButterworthFilter::RunTyped(std::span<T> x) {
  // Each section is one long serial chain of multiplications and additions.
  // The sections run as a pipeline over chunks that stay in the cache: while
  // section 1 works on chunk c, section 2 works on chunk c - 1, and so on, and
  // two sections at a time share the lanes of one vector, so the processor
  // has independent chains to overlap. Every section still sees its input in
  // order with the same operations: each output is the same to the last bit.
  constexpr std::size_t kChunk = 2048;
  constexpr int kSections = FilterSectionCount;
  static_assert(kSections % 2 == 0);
  double buf[kSections][kChunk];
  const double z = design_.Z;
  Lanes u[kSections / 2][4], w[kSections / 2][4];
  LaneCoefficients pair[kSections / 2];
  for (int p = 0; p < kSections / 2; ++p) {
    const FilterSection& a = design_.sections[2 * p];
    const FilterSection& b = design_.sections[2 * p + 1];
    pair[p].A = Lanes{a.A, b.A};
    pair[p].B = Lanes{a.B, b.B};
    pair[p].C = Lanes{a.C, b.C};
    pair[p].D = Lanes{a.D, b.D};
    pair[p].E = Lanes{a.E, b.E};
    for (int i = 0; i < 4; ++i) {
      u[p][i] = Lanes{past_[2 * p][i], past_[2 * p + 1][i]};
      w[p][i] = Lanes{past_[2 * p + 1][i], past_[2 * p + 2][i]};
    }
  }
  auto step = [z](const LaneCoefficients& s, Lanes* uk, Lanes* wk, Lanes u0) {
    const Lanes w0 = SectionOutput<type>(s, z, u0, uk, wk);
    uk[3] = uk[2];
    uk[2] = uk[1];
    uk[1] = uk[0];
    uk[0] = u0;
    wk[3] = wk[2];
    wk[2] = wk[1];
    wk[1] = wk[0];
    wk[0] = w0;
    return w0;
  };

  const std::size_t chunks = (x.size() + kChunk - 1) / kChunk;
  auto length = [&](std::size_t c) { return std::min(kChunk, x.size() - c * kChunk); };
  // One lane alone, from sample `from` to `to` of its chunk; the other
  // section's values stay as they are.
  auto runLane = [&](int p, int lane, double* b, std::size_t from, std::size_t to) {
    const FilterSection& s = design_.sections[2 * p + lane];
    double ul[4], wl[4];
    for (int i = 0; i < 4; ++i) ul[i] = u[p][i][lane], wl[i] = w[p][i][lane];
    for (std::size_t i = from; i < to; ++i) {
      const double w0 = SectionOutput<type>(s, z, b[i], ul, wl);
      ul[3] = ul[2], ul[2] = ul[1], ul[1] = ul[0], ul[0] = b[i];
      wl[3] = wl[2], wl[2] = wl[1], wl[1] = wl[0], wl[0] = w0;
      b[i] = w0;
    }
    for (int i = 0; i < 4; ++i) u[p][i][lane] = ul[i], w[p][i][lane] = wl[i];
  };
  // Step t: section k works on chunk t - k, which lies in buf[(t - k) % kSections].
  auto chunkBuffer = [&](std::size_t t, int k) -> double* {
    return t >= std::size_t(k) && t - k < chunks ? buf[(t - k) % kSections] : nullptr;
  };
  for (std::size_t t = 0; t + 1 < chunks + kSections; ++t) {
    if (t < chunks) {
      double* in = buf[t % kSections];
      const std::size_t n = length(t);
      for (std::size_t i = 0; i < n; ++i) in[i] = ToDouble(x[t * kChunk + i]);
    }
    for (int p = 0; p < kSections / 2; ++p) {
      const int k = 2 * p;
      double* first = chunkBuffer(t, k);
      double* second = chunkBuffer(t, k + 1);
      // The lanes run together as far as both chunks reach (filling and
      // draining the pipeline, or a short last chunk); the rest one alone.
      const std::size_t n1 = first ? length(t - k) : 0;
      const std::size_t n2 = second ? length(t - k - 1) : 0;
      const std::size_t both = std::min(n1, n2);
      for (std::size_t i = 0; i < both; ++i) {
        const Lanes out = step(pair[p], u[p], w[p], Lanes{first[i], second[i]});
        first[i] = out[0];
        second[i] = out[1];
      }
      if (n1 > both) runLane(p, 0, first, both, n1);
      if (n2 > both) runLane(p, 1, second, both, n2);
    }
    if (t + 1 >= kSections) {
      const std::size_t c = t + 1 - kSections;
      const double* out = buf[c % kSections];
      const std::size_t n = length(c);
      for (std::size_t i = 0; i < n; ++i) Store(x[c * kChunk + i], out[i]);
    }
  }
  for (int p = 0; p < kSections / 2; ++p)
    for (int i = 0; i < 4; ++i) {
      past_[2 * p][i] = u[p][i][0];
      past_[2 * p + 1][i] = u[p][i][1];
    }
  for (int i = 0; i < 4; ++i) past_[kSections][i] = w[kSections / 2 - 1][i][1];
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
  if (!reader.Open(workCopy, error) || !writer.Open(output, error, false))
    return ioFailure(error);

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
