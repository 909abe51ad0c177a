/*
 * Checks the Butterworth filter designs against reference magnitudes and against slower
 * restatements of the same recurrences. Magnitude evaluates a design's cascaded sections as a
 * transfer function in z^-1, and this is compared with a fixture and with the closed-form
 * Butterworth response. PlainFilter and SectionBySection step the recurrences one sample at a
 * time, and ButterworthFilter::Run must match them to the last bit however the signal is cut into
 * calls, in double and 16-bit buffers, with wide lanes on or off. The remaining tests cover
 * FilterOutputSample's rounding and saturation, cut-off refusal in FilterBuffer and
 * CheckFilterParameters, and how FilterTempFile handles trailers and failures.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

#include "prep/core/TestFolder.h"
#include "prep/detect/IIRFILDelf.h"
#include "prep/handover/HandOverFiles.h"

namespace {

using prep::FilterType;

// Magnitude of a design at f Hz, from its transfer function.
double Magnitude(const prep::FilterDesign& d, double f, double T) {
  // z^-1 evaluated on the unit circle at f, that is e^(-j 2 pi f T); at f = fs/4 it is -j. Higher
  // powers are built from it rather than by calling polar again.
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * f * T);  // z^-1
  std::complex<double> h = 1.0;
  for (const auto& s : d.sections) {
    std::complex<double> num, den;
    const auto z2 = z1 * z1, z3 = z2 * z1, z4 = z3 * z1;
    // The low-pass numerator (1+z^-1)^2 puts its zeros at half the rate, the high-pass (1-z^-1)^2
    // at 0 Hz, and the band-pass (1-z^-2)^2 at both. The band-stop numerator is (1 + Z z^-1 +
    // z^-2)^2, a double pair of zeros where 2cos(2 pi f T) = -Z.
    switch (d.type) {
      case FilterType::LowPass:
        num = s.A * (1.0 + 2.0 * z1 + z2);
        den = 1.0 + s.B * z1 + s.C * z2;
        break;
      case FilterType::HighPass:
        num = s.A * (1.0 - 2.0 * z1 + z2);
        den = 1.0 + s.B * z1 + s.C * z2;
        break;
      case FilterType::BandPass:
        num = s.A * (1.0 - 2.0 * z2 + z4);
        den = 1.0 + s.B * z1 + s.C * z2 + s.D * z3 + s.E * z4;
        break;
      case FilterType::BandStop:
        num = s.A * (1.0 + 2 * d.Z * z1 + (d.Z * d.Z + 2) * z2 + 2 * d.Z * z3 + z4);
        den = 1.0 + s.B * z1 + s.C * z2 + s.D * z3 + s.E * z4;
        break;
    }
    // The sections run in cascade, so their responses multiply.
    h *= num / den;
  }
  return std::abs(h);
}

// The analytic magnitude of an order-8 Butterworth prototype mapped by the
// bilinear transform with prewarping.
double AnalyticMagnitude(const std::string& kind, double f, double f1, double f2, double T) {
  // Prewarping with tan(pi f T) maps each digital frequency onto the analogue axis. At f = f1 this
  // gives w = w1, so x = 1 and the magnitude is 1/sqrt(2), the -3 dB edge.
  const double w = std::tan(std::numbers::pi * f * T);
  const double w1 = std::tan(std::numbers::pi * f1 * T);
  double x;
  // The band-pass transform has x = 0 where w^2 = w1 w2, the prewarped geometric centre. The
  // high-pass case inverts the low-pass ratio.
  if (kind == "band") {
    const double w2 = std::tan(std::numbers::pi * f2 * T);
    x = (w * w - w1 * w2) / (w * (w2 - w1));
  } else if (kind == "low") {
    x = w / w1;
  } else {
    x = w1 / w;
  }
  // (x^2)^8 is x^16, order 8. For example, x = 2 gives 1/sqrt(65537), about 0.0039.
  return 1.0 / std::sqrt(1.0 + std::pow(x * x, 8));
}

TEST(ButterworthFilter, ResponseMatchesScipyAndAnalyticButterworth) {
  // Each row holds kind, rate, two edges, test frequency and reference magnitude; blank lines and
  // lines starting with # are skipped.
  std::ifstream in(FIXTURE_DIR "/filter_response.txt");
  ASSERT_TRUE(in) << "fixture filter_response.txt missing";
  std::string line;
  int rows = 0;
  double worstScipy = 0, worstAnalytic = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind;
    double fs, f1, f2, f, ref;
    fields >> kind >> fs >> f1 >> f2 >> f >> ref;
    const double T = 1.0 / fs;
    prep::FilterDesign d = kind == "band"  ? prep::DesignBandPass(4, f1, f2, T)
                           : kind == "low" ? prep::DesignLowPass(4, f1, T)
                                           : prep::DesignHighPass(4, f1, T);
    const double got = Magnitude(d, f, T);
    // Both errors are relative to the reference magnitude, so the fixture rows must not hold a
    // zero magnitude.
    const double relScipy = std::abs(got - ref) / ref;
    const double relAnalytic = std::abs(got - AnalyticMagnitude(kind, f, f1, f2, T)) / ref;
    EXPECT_LT(relScipy, 1e-6) << line;
    EXPECT_LT(relAnalytic, 1e-6) << line;
    worstScipy = std::max(worstScipy, relScipy);
    worstAnalytic = std::max(worstAnalytic, relAnalytic);
    ++rows;
  }
  // A minimum row count keeps a truncated or mostly commented fixture from passing.
  EXPECT_GE(rows, 40);
  std::printf("filter response: %d points, worst relative error %.2e vs scipy, %.2e vs analytic\n",
              rows, worstScipy, worstAnalytic);
}

// The recurrences written out plainly: five delay lines of five values,
// newest first, shifted after every sample, terms in the order of the formula.
class PlainFilter {
 public:
  // line_[0] holds the inputs and line_[k] the outputs of section k, so section k reads line_[k-1]
  // as its input history.
  explicit PlainFilter(const prep::FilterDesign& d) : d_(d) {}
  double Step(double x) {
    // The new input must sit in slot 0 before the first section reads it.
    line_[0][0] = x;
    const double z = d_.Z;
    for (int k = 1; k <= 4; ++k) {
      const double* u = line_[k - 1];
      double* w = line_[k];
      const auto& s = d_.sections[k - 1];
      switch (d_.type) {
        case FilterType::LowPass:
          w[0] = s.A * (u[0] + 2 * u[1] + u[2]) - s.B * w[1] - s.C * w[2];
          break;
        case FilterType::HighPass:
          w[0] = s.A * (u[0] - 2 * u[1] + u[2]) - s.B * w[1] - s.C * w[2];
          break;
        case FilterType::BandPass:
          w[0] = s.A * (u[0] - 2 * u[2] + u[4]) - s.B * w[1] - s.C * w[2] - s.D * w[3] - s.E * w[4];
          break;
        case FilterType::BandStop:
          w[0] = s.A * (u[0] + 2 * z * u[1] + (z * z + 2) * u[2] + 2 * z * u[3] + u[4]) -
                 s.B * w[1] - s.C * w[2] - s.D * w[3] - s.E * w[4];
          break;
      }
    }
    // The output is read before the shift below, which would otherwise move it to slot 1.
    const double y = line_[4][0];
    // After the shift every line is one sample older and slot 0 is free for the next step.
    for (auto& l : line_)
      for (int i = 4; i > 0; --i) l[i] = l[i - 1];
    return y;
  }

 private:
  prep::FilterDesign d_;
  // Zeroed, so the filter starts at rest, as a fresh ButterworthFilter is expected to.
  double line_[5][5] = {};
};

// Whole numbers in -amplitude..amplitude from a linear congruential generator.
std::vector<double> WholeNumberNoise(std::size_t n, unsigned seed, int amplitude) {
  // (seed >> 8) modulo 2a+1, minus a, spans -a..a; amplitude 2000 gives 4001 possible values.
  // Unsigned wrap-around is well defined.
  std::vector<double> x(n);
  for (auto& v : x) {
    seed = seed * 1103515245u + 12345u;
    v = static_cast<int>((seed >> 8) % unsigned(2 * amplitude + 1)) - amplitude;
  }
  return x;
}

// One design of each FilterType, so every branch of the kernel is exercised.
std::array<prep::FilterDesign, 4> DesignsOfEveryType(double T) {
  return {prep::DesignLowPass(4, 40, T), prep::DesignHighPass(4, 0.5, T),
          prep::DesignBandPass(4, 0.5, 40, T), prep::DesignBandStop(4, 45, 55, T)};
}

TEST(ButterworthFilter, FastKernelGivesThePlainRecurrencesResults) {
  const std::vector<double> x = WholeNumberNoise(20000, 12345, 2000);
  for (const auto& d : DesignsOfEveryType(1.0 / 500)) {
    PlainFilter plain(d);
    std::vector<double> fast = x;
    prep::ButterworthFilter filter(d);
    // In uneven pieces, as a file is read.
    for (std::size_t at = 0; at < fast.size(); at += 3001)
      filter.Run(std::span(fast).subspan(at, std::min<std::size_t>(3001, fast.size() - at)));
    double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double ref = plain.Step(x[i]);
      worst = std::max(worst, std::abs(fast[i] - ref));
      // The doubles may differ in the last bits, but their 16-bit roundings must be identical.
      ASSERT_EQ(prep::FilterOutputSample(fast[i]), prep::FilterOutputSample(ref))
          << "type " << static_cast<int>(d.type) << " sample " << i;
    }
    EXPECT_LT(worst, 1e-6) << "type " << static_cast<int>(d.type);
    std::printf("filter type %d: fast kernel within %.1e of the plain recurrences\n",
                static_cast<int>(d.type), worst);
  }
}

// However a signal is cut into calls (many chunks in one call, a short last
// chunk, one sample at a time), every section sees the same inputs in the same
// order: the outputs agree to the last bit, in double and in 16 bits.
TEST(ButterworthFilter, OutputDoesNotDependOnHowTheSignalIsCut) {
  // 7 * 2048 + 301 = 14637 samples, so every piece size leaves a short last chunk.
  const std::vector<double> x = WholeNumberNoise(7 * 2048 + 301, 777, 3000);
  const std::size_t pieces[] = {x.size(), 2048, 5000, 2047, 1};
  for (const auto& d : DesignsOfEveryType(1.0 / 500)) {
    std::vector<double> bySample = x;
    prep::ButterworthFilter one(d);
    // One Step per sample is the reference that every way of cutting is compared with.
    for (auto& v : bySample) v = one.Step(v);
    for (std::size_t piece : pieces) {
      std::vector<double> cut = x;
      // Whole numbers within +-3000 convert to 16 bits exactly, so both buffers start with equal
      // inputs.
      std::vector<std::int16_t> cut16(x.begin(), x.end());
      prep::ButterworthFilter f(d), f16(d);
      for (std::size_t at = 0; at < x.size(); at += piece) {
        const std::size_t n = std::min(piece, x.size() - at);
        f.Run(std::span(cut).subspan(at, n));
        f16.Run(std::span(cut16).subspan(at, n));
      }
      for (std::size_t i = 0; i < x.size(); ++i) {
        // memcmp demands identical bit patterns, which is stricter than == (for example, it tells
        // 0 from -0).
        ASSERT_EQ(std::memcmp(&cut[i], &bySample[i], sizeof(double)), 0)
            << "type " << static_cast<int>(d.type) << " piece " << piece << " sample " << i;
        ASSERT_EQ(cut16[i], prep::FilterOutputSample(bySample[i]))
            << "type " << static_cast<int>(d.type) << " piece " << piece << " sample " << i;
      }
    }
  }
}

// Each section over the whole signal before the next, one sample after the
// other, with the kernel's order of operations: the pipelined vector kernel
// must give these values to the last bit, in its 256-bit and portable forms.
std::vector<double> SectionBySection(const prep::FilterDesign& d, std::vector<double> x) {
  // u keeps the last four inputs and w the last four outputs, newest at index 0. The B term is
  // subtracted last because floating-point sums depend on their order.
  const double z = d.Z;
  for (const auto& s : d.sections) {
    double u[4] = {}, w[4] = {};
    for (double& v : x) {
      const double u0 = v;
      double y = 0;
      switch (d.type) {
        case FilterType::LowPass:
          y = s.A * (u0 + 2.0 * u[0] + u[1]) - s.C * w[1] - s.B * w[0];
          break;
        case FilterType::HighPass:
          y = s.A * (u0 - 2.0 * u[0] + u[1]) - s.C * w[1] - s.B * w[0];
          break;
        case FilterType::BandPass:
          y = s.A * (u0 - 2.0 * u[1] + u[3]) - s.C * w[1] - s.D * w[2] - s.E * w[3] - s.B * w[0];
          break;
        case FilterType::BandStop:
          y = s.A * (u0 + 2.0 * z * u[0] + (z * z + 2.0) * u[1] + 2.0 * z * u[2] + u[3]) -
              s.C * w[1] - s.D * w[2] - s.E * w[3] - s.B * w[0];
          break;
      }
      // The histories shift before the newest values are stored in slot 0.
      for (int i = 3; i > 0; --i) u[i] = u[i - 1], w[i] = w[i - 1];
      u[0] = u0;
      w[0] = y;
      // Outputs overwrite x, so the next section runs over this section's output.
      v = y;
    }
  }
  return x;
}

// Restores the processor's vector units after a test that turned them off.
struct WideLanesRestored {
  // The destructor also runs when an ASSERT ends the test early, so later tests get the wide lanes
  // back.
  ~WideLanesRestored() { prep::UseWideFilterLanes(true); }
};

TEST(ButterworthFilter, PipelineGivesTheSectionBySectionValuesToTheLastBit) {
  WideLanesRestored restore;
  // Full-scale noise makes 16-bit outputs saturate as well.
  const std::vector<double> x = WholeNumberNoise(9 * 1024 + 333, 4242, 32767);
  // Pieces shorter than, equal to and longer than the kernel's chunks, and
  // not multiples of them, so the pipeline fills, drains and masks lanes.
  const std::size_t pieces[] = {x.size(), 1, 3, 1023, 1024, 1025, 4099};
  for (bool wide : {true, false}) {
    // Both settings must reproduce the same bits.
    prep::UseWideFilterLanes(wide);
    for (const auto& d : DesignsOfEveryType(1.0 / 500)) {
      const std::vector<double> expected = SectionBySection(d, x);
      for (std::size_t piece : pieces) {
        std::vector<double> y = x;
        std::vector<std::int16_t> y16(x.begin(), x.end());
        prep::ButterworthFilter f(d), f16(d);
        for (std::size_t at = 0; at < x.size(); at += piece) {
          const std::size_t n = std::min(piece, x.size() - at);
          f.Run(std::span(y).subspan(at, n));
          f16.Run(std::span(y16).subspan(at, n));
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
          ASSERT_EQ(std::memcmp(&y[i], &expected[i], sizeof(double)), 0)
              << "wide " << wide << " type " << static_cast<int>(d.type) << " piece " << piece
              << " sample " << i;
          ASSERT_EQ(y16[i], prep::FilterOutputSample(expected[i]))
              << "wide " << wide << " type " << static_cast<int>(d.type) << " piece " << piece
              << " sample " << i;
        }
      }
    }
  }
}

// 16-bit outputs at the rounding and saturation edges, through the filter's
// own rounding: a design of plain averages with a gain g in its first
// section gives g * c on a steady input c, exactly.
TEST(ButterworthFilter, SixteenBitOutputsRoundAndSaturateAsSingleSamplesDo) {
  WideLanesRestored restore;
  struct Case {
    double gain;
    std::int16_t input;
    std::int16_t expected;
  } cases[] = {
      {1.5, 21845, 32767}, {1.5, 21846, 32767}, {1.5, -21845, -32768}, {1.5, -21846, -32767},
      {2, 16384, 32767},   {2, -16384, -32768}, {1.5, 3, 4},           {1.5, 5, 8},
      {1.5, -3, -4},       {1, 0, 0},           {1.5, 32767, 32767},   {1.5, -32768, -32767}};
  // Each section with B = C = 0 needs two samples to fill its input history, so four sections
  // settle after 8.
  constexpr std::size_t kRun = 20;  // the four sections settle after 8 samples
  for (bool wide : {true, false}) {
    prep::UseWideFilterLanes(wide);
    for (const auto& c : cases) {
      prep::FilterDesign d;
      d.type = FilterType::LowPass;
      // On a steady input c, the first numerator gives 4c times gain/4, that is gain * c, and
      // every later section passes c unchanged. For example, gain 1.5 and input 3 give 4.5, which
      // rounds to even 4; input 5 gives 7.5, which becomes 8; 21845 gives 32767.5, which saturates
      // to 32767.
      d.sections = {prep::FilterSection{c.gain / 4, 0, 0}, prep::FilterSection{0.25, 0, 0},
                    prep::FilterSection{0.25, 0, 0}, prep::FilterSection{0.25, 0, 0}};
      // An odd length leaves a tail after the groups of four.
      std::vector<std::int16_t> x(4 * kRun + 3, c.input);
      std::vector<double> xd(x.begin(), x.end());
      // Temporary filters, so the double and 16-bit runs each start from rest.
      prep::ButterworthFilter(d).Run(std::span(x));
      prep::ButterworthFilter(d).Run(std::span(xd));
      for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(x[i], prep::FilterOutputSample(xd[i])) << "wide " << wide << " sample " << i;
      for (std::size_t i = 8; i < x.size(); ++i)
        ASSERT_EQ(x[i], c.expected)
            << "wide " << wide << " gain " << c.gain << " input " << c.input << " sample " << i;
    }
  }
}

TEST(ButterworthFilter, BandStopRejectsItsBandAndPassesTheRest) {
  const double T = 1.0 / 500;
  auto d = prep::DesignBandStop(4, 45, 55, T);
  // The band edges lie at -3 dB, and the geometric centre of 45 and 55 Hz (about 49.75 Hz) is
  // rejected almost completely.
  EXPECT_NEAR(Magnitude(d, 45, T), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(Magnitude(d, 55, T), std::sqrt(0.5), 1e-9);
  EXPECT_LT(Magnitude(d, std::sqrt(45.0 * 55.0), T), 1e-6);
  EXPECT_NEAR(Magnitude(d, 5, T), 1.0, 1e-6);
  EXPECT_NEAR(Magnitude(d, 0, T), 1.0, 1e-9);
}

TEST(ButterworthFilter, PassBandSineKeepsItsAmplitudeAndDcGoesToZero) {
  const double fs = 500, T = 1 / fs;
  const std::size_t n = 10000;
  std::vector<double> sine(n), dc(n, 1000.0), out(n);
  // A 10 Hz sine lies well inside the 0.5 to 40 Hz pass band.
  for (std::size_t i = 0; i < n; ++i) sine[i] = 1000 * std::sin(2 * std::numbers::pi * 10 * i * T);

  // For a band-pass the fourth argument (the single cut-off) is 0 and the next two are the band
  // edges; the low-pass call below uses the reverse.
  auto st = prep::FilterBuffer(FilterType::BandPass, sine, out, 0, 0.5, 40, T);
  EXPECT_EQ(st.Error, 0);
  EXPECT_TRUE(st.Filtered);
  double peak = 0;
  // The peak is taken over the second half only, after the start-up transient has decayed.
  for (std::size_t i = n / 2; i < n; ++i) peak = std::max(peak, std::abs(out[i]));
  EXPECT_NEAR(peak, 1000, 10);

  prep::FilterBuffer(FilterType::BandPass, dc, out, 0, 0.5, 40, T);
  EXPECT_NE(out[20], 0) << "a step at the start gives the transient";
  // The outputs are whole numbers, so the decayed DC response must round to exactly 0.
  for (std::size_t i = n - 500; i < n; ++i) EXPECT_EQ(out[i], 0) << i;

  prep::FilterBuffer(FilterType::LowPass, dc, out, 40, 0, 0, T);
  EXPECT_EQ(out[n - 1], 1000);

  std::vector<double> none;
  // Empty buffers are accepted without error.
  EXPECT_EQ(prep::FilterBuffer(FilterType::BandPass, none, none, 0, 0.5, 40, T).Error, 0);
}

TEST(ButterworthFilter, OutputRoundsHalvesToEvenAndSaturates) {
  struct Case {
    double y;
    int expected;
  } cases[] = {{0.5, 0},           {1.5, 2},         {-2.5, -2},     {32767.4, 32767},
               {32767.6, 32767},   {32768.0, 32767}, {40000, 32767}, {-32768.0, -32768},
               {-32768.4, -32767}, {-40000, -32767}, {NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(prep::FilterOutputSample(c.y), c.expected) << c.y;
}

TEST(ButterworthFilter, CutoffAtOrAboveHalfTheRateIsRefusedAndDataPassUnchanged) {
  // With T = 1/100 the limit is 50 Hz, so upper edges of 50 and 60 Hz are both refused.
  const double T = 1.0 / 100;  // half the rate: 50 Hz
  std::vector<double> in = {1.4, 2.6, -3, 40000}, out(4);
  for (double high : {50.0, 60.0}) {
    auto st = prep::FilterBuffer(FilterType::BandPass, in, out, 0, 0.5, high, T);
    EXPECT_EQ(st.Error, 1);
    EXPECT_FALSE(st.Filtered);
    EXPECT_NE(st.Message.find("half the sampling rate"), std::string::npos) << st.Message;
    // A refused filter still rounds and saturates: 1.4 gives 1, 2.6 gives 3 and 40000 gives 32767.
    EXPECT_EQ(out, (std::vector<double>{1, 3, -3, 32767}));
  }
  EXPECT_EQ(prep::CheckFilterParameters(FilterType::LowPass, 49.9, 0, 0, T).Error, 0);
  EXPECT_EQ(prep::CheckFilterParameters(FilterType::HighPass, 50, 0, 0, T).Error, 1);
  // A sampling interval of 0 is refused as well.
  EXPECT_EQ(prep::CheckFilterParameters(FilterType::BandPass, 0, 1, 2, 0).Error, 1);
}

std::vector<std::int16_t> ReadWords(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  // A trailing odd byte is dropped by the integer division.
  std::vector<std::int16_t> w(b.size() / 2);
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = prep::WordFromBytes(&b[2 * i]);
  return w;
}

TEST(ButterworthFilter, TempFileKeepsLengthAndTrailer) {
  prep::test::TestFolder dir;
  // An 8 Hz sine of amplitude 800 on an offset of 500, which the band-pass should remove.
  std::vector<std::int16_t> samples(5000);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] =
        static_cast<std::int16_t>(500 + 800 * std::sin(2 * std::numbers::pi * 8 * i / 500.0));
  std::string error;
  ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp4.tmp", samples, 500, error)) << error;

  // A rate setting of 0 here takes the rate from the file's trailer. The raw file below, which has
  // no trailer, gets 500.
  auto st = prep::FilterTempFile(FilterType::BandPass, 0, 0.5, 40, dir / "Temp4.tmp",
                                 dir / "Temp1.tmp", 0);
  EXPECT_EQ(st.Error, 0);
  EXPECT_TRUE(st.Filtered) << st.Message;
  auto out = ReadWords(dir / "Temp1.tmp");
  // The four trailer words are copied through after the filtered samples.
  ASSERT_EQ(out.size(), samples.size() + 4);
  EXPECT_EQ(std::vector<std::int16_t>(out.end() - 4, out.end()),
            (std::vector<std::int16_t>{500, 500, 11, 111}));
  // Same as filtering the samples alone: the trailer is never filtered.
  std::vector<double> in(samples.begin(), samples.end()), ref(samples.size());
  prep::FilterBuffer(FilterType::BandPass, in, ref, 0, 0.5, 40, 1.0 / 500);
  for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(out[i], ref[i]) << i;
  int peak = 0;
  for (std::size_t i = 4000; i < samples.size(); ++i) peak = std::max(peak, std::abs(int(out[i])));
  // From sample 4000 on the offset has decayed, and the sine keeps its amplitude of about 800.
  EXPECT_NEAR(peak, 800, 10);

  // Without a trailer the setting gives the rate and every word is a sample.
  std::string raw;
  // 100 equal words with no trailer, so every word is filtered.
  for (int i = 0; i < 100; ++i) raw += std::string("\x10\x00", 2);
  std::ofstream(dir / "raw.tmp", std::ios::binary) << raw;
  st = prep::FilterTempFile(FilterType::BandPass, 0, 0.5, 40, dir / "raw.tmp", dir / "rawf.tmp",
                            500);
  EXPECT_TRUE(st.Filtered);
  auto rawOut = ReadWords(dir / "rawf.tmp");
  ASSERT_EQ(rawOut.size(), 100u);
  EXPECT_NE(rawOut[99], 16) << "the last words were filtered too";

  // A refused cut-off leaves the sample file as it was, unfiltered.
  st = prep::FilterTempFile(FilterType::BandPass, 0, 0.5, 300, dir / "Temp4.tmp", dir / "Temp1.tmp",
                            0);
  // A 300 Hz edge at 500 Hz is refused, and the output becomes a plain copy of the input.
  EXPECT_EQ(st.Error, 1);
  EXPECT_FALSE(st.Message.empty());
  auto copy = ReadWords(dir / "Temp1.tmp");
  EXPECT_EQ(copy, ReadWords(dir / "Temp4.tmp"));

  // A missing work copy reports and leaves the output untouched.
  st = prep::FilterTempFile(FilterType::BandPass, 0, 0.5, 40, dir / "none.tmp", dir / "Temp1.tmp",
                            500);
  EXPECT_FALSE(st.Filtered);
  EXPECT_FALSE(st.Message.empty());
  // The earlier copy in Temp1.tmp must survive the failed call.
  EXPECT_EQ(ReadWords(dir / "Temp1.tmp"), copy);
}

}  // namespace
