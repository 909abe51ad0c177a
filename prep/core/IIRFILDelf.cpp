/*
 * Designs and runs cascaded Butterworth IIR filters on 16-bit ECG samples. The Design functions
 * prewarp each cut-off with tan(π f T) for the bilinear transform and fill FilterSectionCount
 * sections of coefficients. ButterworthFilter::Step then pushes each sample through every section
 * in turn. When CheckFilterParameters refuses the settings (unknown rate, or a cut-off at or above
 * Nyquist), FilterBuffer and FilterTempFile still write every sample, rounded but unfiltered.
 * FilterTempFile streams the work copy block by block through one filter and copies the trailer
 * unchanged.
 */
#include "prep/core/IIRFILDelf.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "prep/core/HandOverFiles.h"
#include "prep/core/TextNumbers.h"

namespace prep {

namespace {

// Angle term of the k-th Butterworth pole (negative).
double PoleCos(int k, int n) {
  // For k = 1..n the angle (2(k+n) - 1)π / 4n lies between π/2 and π. These are the upper
  // left-half-plane poles of an order-2n Butterworth, one per conjugate pair. For example, n = 1,
  // k = 1 gives cos(3π/4) ≈ -0.707.
  return std::cos((2.0 * (k + n) - 1.0) * std::numbers::pi / (4.0 * n));
}

// Builds fourth-order sections from the low-pass prototype mapped onto the band between the
// prewarped edges a1 and a2, with bw their width. The denominator B..E is the same for pass and
// stop. Only the numerator gain A differs, plus Z, which only a band stop sets and only Step's
// BandStop case reads.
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
    // In Step the band-pass numerator u0 - 2u2 + u4 places zeros at DC and at Nyquist, and A
    // scales it.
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
    // With c < 0 the denominator exceeds 1 for any a > 0. The coefficients give unit gain at DC:
    // 4A / (1 + B + C) = 4a² / 4a² = 1. Example with a = 1 (fc a quarter of the rate) and n = 1:
    // dd = 1/3.414, A ≈ 0.293, B = 0, C ≈ 0.172.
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
    // Same denominator as the low-pass. With the numerator 1, -2, 1 the gain at Nyquist is 4A / (1
    // - B + C) = 1.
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
  // Low- and high-pass use `cutoff`, the band types lowCutoff and highCutoff. BandPass, and any
  // value outside the enum, falls through to the band-pass design after the switch.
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

double ButterworthFilter::Step(double x) {
  // lines_[0] holds inputs, lines_[k] the outputs of section k; index 0 is the
  // newest value, filled in this step.
  lines_[0][0] = x;
  const double z = design_.Z;
  // Sections run in cascade: section k reads lines_[k-1], whose index 0 was written earlier in
  // this same step. That is why every output is computed before the shift below, which ages every
  // line, the input line included, by one sample. Second-order types touch indices 0..2, the band
  // types 0..4.
  for (int k = 1; k <= FilterSectionCount; ++k) {
    const double* u = lines_[k - 1];
    double* w = lines_[k];
    const FilterSection& s = design_.sections[k - 1];
    switch (design_.type) {
      case FilterType::LowPass:
        w[0] = s.A * (u[0] + 2.0 * u[1] + u[2]) - s.B * w[1] - s.C * w[2];
        break;
      case FilterType::HighPass:
        w[0] = s.A * (u[0] - 2.0 * u[1] + u[2]) - s.B * w[1] - s.C * w[2];
        break;
      case FilterType::BandPass:
        w[0] = s.A * (u[0] - 2.0 * u[2] + u[4]) - s.B * w[1] - s.C * w[2] - s.D * w[3] - s.E * w[4];
        break;
      case FilterType::BandStop:
        w[0] = s.A * (u[0] + 2.0 * z * u[1] + (z * z + 2.0) * u[2] + 2.0 * z * u[3] + u[4]) -
               s.B * w[1] - s.C * w[2] - s.D * w[3] - s.E * w[4];
        break;
    }
  }
  const double y = lines_[FilterSectionCount][0];
  for (auto& line : lines_) {
    line[4] = line[3];
    line[3] = line[2];
    line[2] = line[1];
    line[1] = line[0];
  }
  return y;
}

std::int16_t FilterOutputSample(double y) {
  // NaN gives 0. The clamps and the second check keep the result within int16: 40000 becomes
  // 32767, and 32767.6 rounds to 32768 and then becomes 32767. nearbyint rounds by the current
  // mode, which is ties-to-even by default.
  if (std::isnan(y)) return 0;
  if (y < -32768.0) y = -32767.0;
  if (y > 32768.0) y = 32767.0;
  const double r = std::nearbyint(y);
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
  // For example, sampleTime 1/500 s gives a Nyquist of 250 Hz, so a 250 Hz cut-off is refused. For
  // the band types only the higher edge is compared.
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
    // On a refusal the samples are still written, rounded and clamped but unfiltered, and the
    // refusal status is returned.
    for (std::size_t i = 0; i < count; ++i) output[i] = FilterOutputSample(input[i]);
    return status;
  }
  ButterworthFilter filter(DesignFilter(type, cutoff, lowCutoff, highCutoff, sampleTime));
  for (std::size_t i = 0; i < count; ++i) output[i] = FilterOutputSample(filter.Step(input[i]));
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
  // Without a trailer the setting's rate is used. A rate of 0 or less yields sampleTime 0, which
  // the check refuses.
  const double rate = info.hasTrailer ? info.trailerRate : samplingRateSetting;
  const double sampleTime = rate > 0 ? 1.0 / rate : 0.0;
  // A refusal does not stop the run: the samples are copied unchanged below, and this status with
  // its message is what returns.
  status = CheckFilterParameters(type, cutoff, lowCutoff, highCutoff, sampleTime);

  SampleFileReader reader;
  SampleFileWriter writer;
  if (!reader.Open(workCopy, error) || !writer.Open(output, error)) return ioFailure(error);

  const std::uint64_t samples = info.SampleCount();
  std::vector<std::int16_t> block(65536);
  std::uint64_t done = 0;
  if (status.Filtered) {
    ButterworthFilter filter(DesignFilter(type, cutoff, lowCutoff, highCutoff, sampleTime));
    // One filter serves every block, so its delay lines carry across the 65536-sample block
    // boundaries.
    while (done < samples) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), samples - done));
      const std::size_t got = reader.Read(std::span(block.data(), want));
      if (got == 0) break;
      for (std::size_t i = 0; i < got; ++i) block[i] = FilterOutputSample(filter.Step(block[i]));
      writer.Write(std::span<const std::int16_t>(block.data(), got));
      done += got;
    }
  }
  // The rest (the trailer, or everything when refused) is copied as it is.
  for (std::size_t got; (got = reader.Read(block)) > 0;)
    writer.Write(std::span<const std::int16_t>(block.data(), got));
  // This check also runs when the filter was refused. A read failure, in the filtered part or in
  // the copy, returns before Commit.
  if (reader.Failed())
    return ioFailure("Cannot read the ECG sample file " + workCopy.string() + ".");
  if (!writer.Commit(error)) return ioFailure(error);
  return status;
}

}  // namespace prep
