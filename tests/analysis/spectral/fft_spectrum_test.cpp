#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "CoarseBands.h"
#include "ReferenceSine.h"
#include "SpectralFixture.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/RRIFile.h"
#include "analysis/spectral/FFTSpectrum.h"

using namespace belvaro;

namespace {

void StandardBands() {
  BandLow = {0.0, 0.003, 0.04, 0.15, 0.4};
  BandHigh = {0.003, 0.04, 0.15, 0.4, 1.0};
  BandEnabled = {true, true, true, true, true};
}

// The stretch [0, seconds) of a series given per resampled sample.
void LoadSignal(const std::vector<double>& rr, double dt = 0.5) {
  ResetVariables();
  SamplingInterval = dt;
  ResampledCount = static_cast<int32_t>(rr.size());
  for (std::size_t i = 0; i < rr.size(); ++i) ResampledRR[i] = static_cast<float>(rr[i]);
  WindowStart = 0;
  WindowEnd = rr.size() * dt;
  ResampledFirstIndex = 0;
  ResampledLastIndex = ResampledCount - 1;
  StandardBands();
}

struct FFTRun {
  TFFTSignal signal;
  TSpectrumData spectrum;
  TFFTPass pass;
};

FFTRun Compute(const TFFTSettings& s) {
  FFTRun r;
  r.signal = BuildFFTSignal(CurrentSpectralStretch());
  TFFTEngine engine;
  engine.SetSignal(r.signal.Samples, r.signal.SampleTime);
  r.spectrum = engine.Compute(FFTOptionsOf(s));
  r.pass = ComputeFFTPass(r.spectrum, FFTPassInput(s, r.signal.SampleScale));
  return r;
}

std::vector<double> Sine(int samples, double mean, double amplitude, double hz, double dt = 0.5) {
  std::vector<double> v(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i)
    v[static_cast<std::size_t>(i)] =
        mean + amplitude * std::sin(2 * std::numbers::pi * hz * i * dt);
  return v;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(FFTSignal, LengthRules) {
  struct Case {
    double seconds;
    int32_t n, half, points;
  };
  for (const Case c : {Case{32, 63, 31, 32}, Case{300, 600, 300, 512}, Case{512, 1023, 511, 512},
                       Case{512.5, 1025, 512, 512}, Case{16.5, 33, 16, 16}, Case{1, 1, 0, 0}}) {
    const TFFTSignalSize z = FFTSignalSize(0, c.seconds, 0.5);
    EXPECT_EQ(z.N, c.n) << c.seconds;
    EXPECT_EQ(z.Half, c.half) << c.seconds;
    EXPECT_EQ(z.AnalysedPoints, c.points) << c.seconds;
  }
}

TEST(FFTSignal, ThirtyTwoSecondsGiveSixteenBins) {
  LoadSignal(std::vector<double>(64, 800.0));
  const FFTRun r = Compute(TFFTSettings{});
  EXPECT_EQ(r.signal.Size.N, 63);
  EXPECT_EQ(r.signal.Size.AnalysedPoints, 32);
  ASSERT_EQ(r.spectrum.Length(), 16);
  EXPECT_DOUBLE_EQ(r.spectrum.Df(), 0.0625);
  EXPECT_DOUBLE_EQ(r.signal.Samples[0], 8.0);  // RR / 100
}

TEST(FFTSignal, ComesFromTheStretchGivenAndLeavesTheProgramState) {
  ResetVariables();
  StretchSampleCount = -7;
  // Eight seconds from sample 4 of a series of ten: the samples past the end
  // of the array are zeros.
  const std::vector<float> series = {1, 2, 3, 4, 500, 600, 700, 800, 900, 1000};
  TSpectralStretch stretch;
  stretch.Start = 0;
  stretch.End = 8;
  stretch.SamplingInterval = 0.5;
  stretch.Resampled = series;
  stretch.ResampledCount = 10;
  stretch.FirstSample = 4;
  const TFFTSignal s = BuildFFTSignal(stretch);
  EXPECT_EQ(s.Size.N, 15);
  ASSERT_EQ(s.Size.AnalysedPoints, 8);
  EXPECT_DOUBLE_EQ(s.SampleTime, 4.0);
  EXPECT_EQ(s.Samples, (std::vector<double>{5, 6, 7, 8, 9, 10, 0, 0}));
  EXPECT_EQ(StretchSampleCount, -7);
}

TEST(FFTSignal, PowerOfTwoPlusOneKeepsTheNyquistSpan) {
  LoadSignal(std::vector<double>(1025, 800.0));
  WindowEnd = 1025 * 0.5;
  const FFTRun r = Compute(TFFTSettings{});
  EXPECT_EQ(r.signal.Size.AnalysedPoints, 512);
  EXPECT_DOUBLE_EQ(r.signal.SampleTime, 256.0);
  EXPECT_DOUBLE_EQ(r.spectrum.FrequencySpan, 1.0);  // 1 / (2 x 0.5 s)
}

TEST(FFTWindowList, MapsListOrderToTheComponentsWindows) {
  EXPECT_EQ(WindowListWindows[6], dsp::wtExponent);
  EXPECT_EQ(WindowListWindows[7], dsp::wtBlackmanExact);
  EXPECT_EQ(WindowListWindows[11], dsp::wtKaiser);
  EXPECT_EQ(WindowNames[10], "Cosine Tappered");
  EXPECT_STREQ(WindowListItems[8], "Bl. Harris");
  TFFTSettings s;
  s.LogTypeKind = 2;
  EXPECT_EQ(FFTOptionsOf(s).LogType, dsp::ltRelative);  // the menu's "Absolute"
  s.LogTypeKind = 1;
  EXPECT_EQ(FFTOptionsOf(s).LogType, dsp::ltAbsolute);
}

// The stored power of an on-bin sine of amplitude A ms with the rectangular
// window is 100 A^2 df: the spectrum holds (A / 100)^2 at one bin and the
// trapezoids on both sides add v df. Not Parseval's A^2 / 2: the results
// export and the time-frequency analysis rely on this scaling.
TEST(FFTPass, OnBinSineStoresItsPowerAndAmplitude) {
  // A sine of amplitude a ms carries a^2 / 2 ms^2 whatever the window and
  // the bin width; the amplitude and RMS spectra show a and a / sqrt 2.
  const double a = 40, df = 1.0 / 256;  // 512 points at 0.5 s
  LoadSignal(Sine(1000, 800, a, 80 * df));
  struct Case {
    int kind, window;
    double expected;
  };
  for (const Case c :
       {Case{3, 0, a * a / 2}, Case{3, 1, a * a / 2}, Case{3, 5, a * a / 2}, Case{1, 0, a},
        Case{1, 1, a}, Case{2, 0, a / std::sqrt(2.0)}, Case{2, 1, a / std::sqrt(2.0)}}) {
    TFFTSettings s;
    s.SpectrumKind = c.kind;
    s.WindowKind = c.window;
    const FFTRun r = Compute(s);
    ASSERT_DOUBLE_EQ(r.pass.Df, df);
    EXPECT_NEAR(r.pass.Results.BandPower[3] / c.expected, 1.0, 1e-6) << c.kind << " " << c.window;
    EXPECT_NEAR(r.pass.Results.PeakFrequency[3], 80 * df, 1e-12);
    EXPECT_NEAR(r.pass.Results.BandPowerNU[3], 100, 1e-3);
  }
  // The power spectrum is a density in s^2/Hz: its peak bin under the
  // rectangular window holds the whole power over one bin width.
  TFFTSettings s;
  s.SpectrumKind = 3;
  const FFTRun r = Compute(s);
  EXPECT_NEAR(r.spectrum.Values[80] / (a * a / 2 / 1e6 / df), 1.0, 1e-6);
}

TEST(FFTPass, NormalisedUnitsChangeOnlyWhatIsShown) {
  LoadSignal(Sine(1100, 800, 30, 0.1));
  for (std::size_t i = 0; i < 1100; ++i)
    ResampledRR[i] += static_cast<float>(10 * std::sin(i * 0.9));
  TFFTSettings s;
  s.NuLowLimit = 0.003;
  NormalizedUnits = false;
  const FFTRun off = Compute(s);
  NormalizedUnits = true;
  const FFTRun on = Compute(s);
  EXPECT_NE(on.pass.Divisor, 1.0);
  EXPECT_NEAR(on.pass.Shown[20] * on.pass.Divisor, off.pass.Shown[20], 1e-12);
  for (std::size_t b = 0; b < BandCount; ++b) {
    EXPECT_NEAR(on.pass.Results.BandPower[b], off.pass.Results.BandPower[b],
                1e-9 * off.pass.Results.TotalPower);
    EXPECT_NEAR(on.pass.Results.BandPowerNU[b], off.pass.Results.BandPowerNU[b], 1e-9);
  }
  EXPECT_NEAR(on.pass.Results.TotalPower, off.pass.Results.TotalPower,
              1e-9 * off.pass.Results.TotalPower);
  EXPECT_NEAR(on.pass.Results.TotalPowerNU, off.pass.Results.TotalPowerNU, 1e-9);
}

TEST(FFTPass, SmallAnimalScalingEqualsTheStandardOne) {
  const auto series = Sine(1100, 150, 6, 1.3, 0.1);
  LoadSignal(series, 0.1);
  const FFTRun standard = Compute(TFFTSettings{});
  LoadSignal(series, 0.1);
  SmallAnimalEdition = true;
  const FFTRun animal = Compute(TFFTSettings{});
  EXPECT_EQ(animal.signal.SampleScale, 1000);
  EXPECT_DOUBLE_EQ(animal.signal.Samples[3], 1000 * standard.signal.Samples[3]);
  for (std::size_t b = 0; b < BandCount; ++b)
    EXPECT_NEAR(animal.pass.Results.BandPower[b], standard.pass.Results.BandPower[b],
                1e-6 * standard.pass.Results.TotalPower)
        << b;
  EXPECT_GT(standard.pass.Results.BandPower[4], 0);
}

TEST(FFTPass, DisabledBandStoresZeroButKeepsItsCoreArea) {
  LoadSignal(Sine(1100, 800, 30, 0.1));
  BandEnabled[2] = false;
  const FFTRun r = Compute(TFFTSettings{});
  EXPECT_EQ(r.pass.Results.BandPower[2], 0);
  EXPECT_EQ(r.pass.Results.BandPowerNU[2], 0);
  EXPECT_EQ(r.pass.Results.PeakFrequency[2], 0);
  EXPECT_GT(r.pass.Results.CoreBandPower[2], 50);
  EXPECT_TRUE(r.pass.AreaX[2].empty());
  const TFFTRatioTexts t = FFTRatioTexts(r.pass.Results, 800, false);
  EXPECT_EQ(t.LFHF, "");
  EXPECT_EQ(t.CCVLF, "");
  EXPECT_EQ(r.pass.Results.CoreBandPower[0], 0);
  EXPECT_EQ(r.pass.Results.CoreBandPower[4], 0);
}

// A bin inside a band counts whole, one exactly on a limit half, and a band
// narrower than a bin holds the bin it contains; the walk (drawn area, peak)
// includes both limits.
TEST(FFTPass, BandEdgesCountHalfAndANarrowBandHoldsItsBin) {
  TSpectrumData s;
  s.Values = {0, 1, 2, 3, 4, 5, 6, 7};
  s.FrequencySpan = 1.0;  // df 0.125: every limit below is exact
  TFFTPassInput in;
  in.Low = {0.0, 0.125, 0.26, 0.375, 0.7};
  in.High = {0.05, 0.25, 0.3, 0.625, 0.8};
  in.Enabled = {true, true, true, true, true};
  const TFFTPass p = ComputeFFTPass(s, in);
  const TFFTResults& r = p.Results;
  const double df = 0.125;
  EXPECT_EQ(r.BandPower[0], 0);                                 // bin 0 holds 0
  EXPECT_EQ(r.PeakFrequency[0], 0);                             // no positive value
  EXPECT_NEAR(r.BandPower[1], (1 + 2) / 2.0 * df * 1e6, 1e-6);  // two bins on its limits
  EXPECT_EQ(r.BandPower[2], 0);                                 // no bin at all
  EXPECT_NEAR(r.BandPower[3], (3 / 2.0 + 4 + 5 / 2.0) * df * 1e6, 1e-6);
  EXPECT_NEAR(r.PeakFrequency[3], 0.625, 1e-12);
  EXPECT_NEAR(r.BandPower[4], 6 * df * 1e6, 1e-6);  // was 0: one bin, no trapezoid
  EXPECT_EQ(p.AreaX[3].size(), 3u);
}

// The row form gives SmoothedValue's bits for every bin: both lanes, the odd
// bin left at the end, the divisor of 1 it skips and one it does not, and
// values that no sum rounds away (huge, tiny, negative, infinite).
TEST(FFTPass, SmoothedValuesEqualSmoothedValueToTheBit) {
  TSpectrumData s;
  for (int i = 0; i < 301; ++i)
    s.Values.push_back(std::ldexp(std::sin(i * 0.37) + 1.1, (i * 37 % 90) - 45) * (i % 7 ? 1 : -1));
  s.Values[150] = 1e308;
  s.Values[151] = 4.9e-324;
  s.Values[200] = std::numeric_limits<double>::infinity();
  s.FrequencySpan = 1;
  struct Case {
    int from, to, m;
    double divisor;
  };
  for (const Case c : {Case{1, 299, 1, 1}, Case{12, 288, 12, 1}, Case{12, 287, 12, 0.0037},
                       Case{99, 201, 99, 3.0}, Case{40, 40, 5, 7.5}, Case{30, 29, 5, 1}}) {
    std::vector<double> out(s.Values.size(), -1);
    SmoothedValues(s, c.from, c.to, c.m, c.divisor, out.data());
    for (int k = 0; k < static_cast<int>(out.size()); ++k) {
      const double want = k >= c.from && k <= c.to ? SmoothedValue(s, k, c.m, c.divisor) : -1;
      const double got = out[static_cast<std::size_t>(k)];
      ASSERT_TRUE(std::memcmp(&want, &got, sizeof want) == 0)
          << "bin " << k << " m " << c.m << " divisor " << c.divisor << ": " << got << " vs "
          << want;
    }
  }
}

TEST(FFTPass, SmoothedSourceSkipsTheFirstAndLastMBins) {
  TSpectrumData s;
  s.Values = {9, 0, 3, 6, 3, 0, 0, 9};
  s.FrequencySpan = 0.8;
  EXPECT_DOUBLE_EQ(SmoothedValue(s, 3, 2, 1), (3 * 0.5 + 6 + 3 * 0.5) / 2);
  TFFTPassInput in;
  in.AreaSource = 1;
  in.SmoothIndex = 2;
  in.SmoothCurve = true;
  in.Low = {0, 0, 0, 0, 0};
  in.High = {0.8, 0, 0, 0, 0};
  in.Enabled = {true, false, false, false, false};
  const TFFTPass p = ComputeFFTPass(s, in);
  ASSERT_EQ(p.AreaX[0].size(), 4u);  // bins 2..5
  EXPECT_DOUBLE_EQ(p.AreaX[0].front(), 0.2);
  EXPECT_DOUBLE_EQ(p.AreaY[0][1], 4.5);
  EXPECT_EQ(p.SmoothX.size(), 4u);
}

TEST(FFTPass, ZeroTotalAboveTheNuLimitGivesNoNormalisedUnits) {
  TSpectrumData s;
  s.Values = {0, 4, 4, 0};
  s.FrequencySpan = 0.4;
  TFFTPassInput in;
  in.NormalizedUnits = true;
  in.NuLowLimit = 0.35;
  in.Low = {0, 0, 0, 0, 0};
  in.High = {0.4, 0, 0, 0, 0};
  in.Enabled = {true, false, false, false, false};
  const TFFTPass p = ComputeFFTPass(s, in);
  EXPECT_FALSE(p.NuDefined);
  EXPECT_EQ(p.Divisor, 1.0);
  EXPECT_EQ(p.Results.BandPowerNU[0], 0);
  EXPECT_NEAR(p.Results.BandPower[0], (2 + 4 + 2) * 0.1 * 1e6, 1e-6);
}

// Band results of the whole of 100.RRI against a direct DFT
// (make_fft_reference.py). The power spectrum is squared in single precision,
// hence the relative tolerance.
TEST(FFTReference, Record100MatchesTheDirectDft) {
  ASSERT_TRUE(belvaro::testing::LoadSample100());
  // The committed input is what the stretch holds.
  std::ifstream input(FIXTURE_DIR "/fft_100_input.txt");
  int32_t n = 0, points = 0;
  double dt = 0;
  input >> n >> points >> dt;
  const TFFTSignal signal = BuildFFTSignal(CurrentSpectralStretch());
  ASSERT_EQ(signal.Size.N, n);
  ASSERT_EQ(signal.Size.AnalysedPoints, points);
  for (int i = 0; i < points; ++i) {
    double rr = 0;
    input >> rr;
    ASSERT_NEAR(signal.Samples[static_cast<std::size_t>(i)], rr / 100, 1e-7) << i;
  }

  std::ifstream ref(FIXTURE_DIR "/fft_100_reference.txt");
  std::string key;
  std::vector<std::pair<std::string, std::map<std::string, double>>> cases;
  double refDf = 0;
  while (ref >> key) {
    if (key == "case") {
      std::string window, kind, source, enabled;
      int m = 0;
      ref >> window >> kind >> source >> m >> enabled;
      cases.push_back(
          {window + " " + kind + " " + source + " " + std::to_string(m) + " " + enabled, {}});
    } else {
      double v = 0;
      ref >> v;
      if (key == "df") refDf = v;
      if (!cases.empty()) cases.back().second[key] = v;
    }
  }
  ASSERT_EQ(cases.size(), 3u);
  for (const auto& [name, expected] : cases) {
    std::istringstream words(name);
    std::string window, kind, source, enabled;
    int m = 0;
    words >> window >> kind >> source >> m >> enabled;
    TFFTSettings s;
    s.WindowKind = window == "hanning" ? 1 : 0;
    s.SpectrumKind = kind == "power" ? 3 : 1;
    s.AreaSource = source == "smoothed" ? 1 : 0;
    s.SmoothIndex = m;
    s.NuLowLimit = 0.003;
    StandardBands();
    for (std::size_t b = 0; b < BandCount; ++b) BandEnabled[b] = enabled[b] == '1';
    const FFTRun r = Compute(s);
    ASSERT_DOUBLE_EQ(r.pass.Df, refDf);
    const TFFTResults& got = r.pass.Results;
    auto near = [&](const std::string& k, double v) {
      const double e = expected.at(k);
      EXPECT_NEAR(v, e, 2e-6 * std::abs(e) + 1e-9) << name << " " << k;
    };
    for (std::size_t b = 0; b < BandCount; ++b) {
      const std::string i = std::to_string(b);
      near("power" + i, got.BandPower[b]);
      near("core" + i, got.CoreBandPower[b]);
      near("nu" + i, got.BandPowerNU[b]);
      EXPECT_DOUBLE_EQ(got.PeakFrequency[b], expected.at("peak" + i)) << name << " " << b;
    }
    near("total", got.TotalPower);
    near("totalnu", got.TotalPowerNU);
    if (expected.count("lfhf")) {
      near("lfhf", got.BandPower[2] / got.BandPower[3]);
      const TFFTRatioTexts t = FFTRatioTexts(got, 800, false);
      EXPECT_EQ(t.LFHF, FloatStr(expected.at("lfhf"), 0, 4));
    }
  }
}

TEST(FFTSettings, OpenLinearAndClampDamagedSlots) {
  ResetVariables();
  Slot(Common::FFT::SpectrumKind) = 0;
  Slot(Common::FFT::WindowKind) = 40;
  Slot(Common::FFT::ScaleKind) = 2;
  Slot(Common::FFT::LogTypeKind) = 9;
  Slot(Common::Spectral::CrossHorizontalLine) = 1;
  Slot(Common::FFT::SmoothIndex) = 0;
  Slot(Common::Spectral::NuLowLimit) = 330;
  Slot(Common::FFT::XMax) = 45;
  const TFFTSettings s = ReadFFTSettings();
  EXPECT_EQ(s.SpectrumKind, 1);
  EXPECT_EQ(s.WindowKind, 11);
  EXPECT_EQ(s.ScaleKind, 1);
  EXPECT_EQ(s.LogTypeKind, 2);
  EXPECT_EQ(s.SmoothIndex, 1);
  EXPECT_DOUBLE_EQ(s.NuLowLimit, 0.0033);
  EXPECT_DOUBLE_EQ(s.XMax, 0.45);
  EXPECT_EQ(Slot(Common::Spectral::CrossHorizontalLine), 0);
  TFFTSettings w = s;
  w.ScaleKind = 2;
  w.BarPlotOn = true;
  w.ShowResults = false;
  WriteFFTPassSlots(w);
  EXPECT_EQ(Slot(Common::FFT::ScaleKind), 2);
  EXPECT_EQ(Slot(Common::FFT::ShowBars), 1);
  EXPECT_EQ(Slot(Common::FFT::ShowResults), 0);
  w.PowYMax = 12.345678;
  WriteFFTAxisSlots(w);
  EXPECT_EQ(Slot(Common::FFT::PowerYMax), 1234568);
}

TEST(FFTTexts, TitlesGridAndReport) {
  ResetVariables();
  StandardBands();
  BandEnabled[0] = false;
  SamplingInterval = 0.5;
  WindowStart = 10;
  EXPECT_EQ(FFTChartTitle(FFTTimeTexts(512)), "Analysis from 10.0 s to 266.0 s");
  ZoomActive = true;
  TimeAxisHMS = true;
  RecordStartTime = 0.5;  // 12:00:00
  EXPECT_EQ(FFTChartTitle(FFTTimeTexts(8192)),
            "Analysis from 12:00:10 to 13:08:26 (duration= 1:08:16)");
  EXPECT_EQ(FFTChartFoot(512, 7, 1.0 / 256),
            "(512 data points, Blackman Exact Window, res.=0.003906 Hz/line)");
  EXPECT_EQ(FFTLeftAxisTitle(3, false, false), "Power Spectral Density (sec*sec/Hz)");
  EXPECT_EQ(FFTLeftAxisTitle(1, true, false), "Normalized Amplitude Spectral Density");
  EXPECT_EQ(FFTLeftAxisTitle(2, true, true), "RMS Spectral Density");

  TFFTResults r;
  r.BandPower = {0, 300, 200, 100, 0};
  r.BandPowerNU = {0, 50, 33.3333, 16.66666, 0};
  r.PeakFrequency = {0, 0.0125, 0.1, 0.2, 0};
  r.TotalPower = 600;
  r.TotalPowerNU = 100;
  const auto grid = FFTGridCells(r, 1);
  ASSERT_EQ(grid.size(), 6u);  // heads, VLF..VHF, total
  EXPECT_EQ(grid[0][3], "  Power (ms)  ");
  const std::array<std::string, 6> lf{" LF", "0.040-0.150", "0.100", "200.000", "33.333", "33.33"};
  EXPECT_EQ(grid[2], lf);
  const std::array<std::string, 6> total{"Total", "", "", "600.000", "100.000", "100"};
  EXPECT_EQ(grid[5], total);
  r.TotalPower = 0;
  EXPECT_EQ(FFTGridCells(r, 3)[2][1], "");

  r.TotalPower = 600;
  TFFTSettings s;
  s.AreaSource = 1;
  const TFFTReportTexts t = FFTReportTexts(r, s, 800);
  EXPECT_EQ(t.PowerHead, "Power (ms x ms)");
  EXPECT_EQ(t.LFHF, "LF/HF= 2.0000");
  EXPECT_EQ(t.CCVHF, "CCV HF= 1.2500 %");
  EXPECT_EQ(t.Note2, "Power is calculated from the Smoothed Spectrum");
  ASSERT_EQ(t.Table.size(), 5u);
  EXPECT_EQ(t.Table[1], " LF    0.040 - 0.150        0.100      200.000       33.333        33.33");
  EXPECT_EQ(t.Table[4], "      600.000      100.000          100");
  s.ScaleKind = 2;
  r.BandPower[3] = 0;
  const TFFTReportTexts log = FFTReportTexts(r, s, 800);
  EXPECT_TRUE(log.Table.empty());
  EXPECT_FALSE(log.RatiosShown);
  EXPECT_EQ(log.Note2, "Power is NOT calculated (logaritmic scale)");
  EXPECT_EQ(log.CCVLF, "CCV LF= 1.7678 %");
}

// The three text files of a small known spectrum, linear and logarithmic,
// against the committed files.
TEST(FFTExport, GoldenFiles) {
  auto series = Sine(140, 800, 25, 0.1);
  for (std::size_t i = 0; i < series.size(); ++i) series[i] += 12 * std::sin(0.42 * i);
  LoadSignal(series);
  DataFileTitle = "synthetic.RRI";
  Slot(Common::FFT::XAutomatic) = 1;  // automatic frequency axis: the whole spectrum
  for (const int scale : {1, 2}) {
    TFFTSettings s;
    s.SpectrumKind = 1;
    s.WindowKind = 1;
    s.ScaleKind = scale;
    const FFTRun r = Compute(s);
    TFFTExportInput in;
    in.Settings = s;
    in.AnalysedPoints = r.signal.Size.AnalysedPoints;
    in.Times = FFTTimeTexts(in.AnalysedPoints);
    in.Pass = &r.pass;
    in.FrequencySpan = r.spectrum.FrequencySpan;
    in.MeanRR = 800;
    const std::string suffix = scale == 1 ? "linear" : "log";
    EXPECT_EQ(FFTSpectrumFileText(in), ReadFile(FIXTURE_DIR "/fft_spectrum_" + suffix + ".txt"));
    if (scale == 1) {
      EXPECT_EQ(FFTBandTableText(in, r.pass.Results, true),
                ReadFile(FIXTURE_DIR "/fft_bands_header.txt"));
      EXPECT_EQ(FFTBandTableText(in, r.pass.Results, false),
                ReadFile(FIXTURE_DIR "/fft_bands_noheader.txt"));
    }
  }
  TFFTResults none;
  TFFTExportInput in;
  EXPECT_EQ(FFTBandTableText(in, none, false), "");
}

// ---- Powers in ms^2 ------------------------------------------------------------------

// The reference sine series (make_reference_sine.py) at 30 min, 2 h and 24 h:
// every window kind gives LF 450 and HF 200 ms^2 within 3 %, and agrees with
// scipy's periodogram of the same samples. The power must not depend on the
// record's length or the FFT size.
TEST(FFTPower, ReferenceSineWithEveryWindowAndLength) {
  using namespace belvaro::testing;
  const auto rows = ReadReferenceBands(FIXTURE_DIR "/reference_sine_bands.txt");
  ASSERT_EQ(rows.size(), 3u);
  for (const TReferenceBands& ref : rows) {
    ASSERT_TRUE(LoadRRSeries(ReferenceSineRR(ref.Seconds + 10)));
    WindowEnd = ref.Seconds;
    StandardBands();
    const TFFTSignal signal = BuildFFTSignal(CurrentSpectralStretch());
    ASSERT_EQ(signal.Size.AnalysedPoints, ref.Points) << ref.Seconds;
    TFFTEngine engine;
    engine.SetSignal(signal.Samples, signal.SampleTime);
    for (int window = 0; window < WindowKindCount; ++window) {
      // The Chebyshev window of this length rule has equiripple sidelobes
      // about 17 dB down at every frequency: it spreads a sine's power over
      // the whole spectrum, so no band keeps its share; only its bins' sum is
      // checked, at the shortest length (building it costs N^2 steps).
      const bool chebyshev =
          WindowListWindows[static_cast<std::size_t>(window)] == dsp::wtChebyshev;
      if (chebyshev && ref.Seconds != rows.front().Seconds) continue;
      TFFTSettings s;
      s.SpectrumKind = 3;
      s.WindowKind = window;
      const TSpectrumData d = engine.Compute(FFTOptionsOf(s));
      const std::string what =
          std::to_string(ref.Seconds) + " s, " + WindowNames[static_cast<std::size_t>(window)];
      double sum = 0;
      for (double v : d.Values) sum += v * d.Df() * 1e6;
      EXPECT_NEAR(sum / ref.Variance, 1.0, 0.03) << what;
      if (chebyshev) continue;
      const TFFTPass p = ComputeFFTPass(d, FFTPassInput(s, 1));
      EXPECT_NEAR(p.Results.BandPower[2] / ReferenceLF, 1.0, 0.03) << what;
      EXPECT_NEAR(p.Results.BandPower[3] / ReferenceHF, 1.0, 0.03) << what;
      EXPECT_NEAR(p.Results.BandPower[2] / ref.PeriodogramLF, 1.0, 0.03) << what;
      EXPECT_NEAR(p.Results.BandPower[3] / ref.PeriodogramHF, 1.0, 0.03) << what;
    }
  }
}

// Each bin on its own: the amplitude (the root of a power value, nothing of a
// negative one), its square per bin width and power gain, half of it at DC,
// and the root of that (doubled for amplitudes) unless power is asked for.
// Odd and even lengths, so that paired and single roots are both met.
TEST(FFTPower, DensityOfEveryBinFollowsItsKind) {
  for (std::size_t n : {1u, 2u, 7u, 64u, 65u}) {
    std::vector<double> values(n);
    for (std::size_t k = 0; k < n; ++k) values[k] = 0.37 + 1.9 * std::sin(0.7 * double(k));
    if (n > 2) {
      values[1] = -0.25;  // a power below zero (rounding of the component) counts as none
      values[2] = 0;
    }
    for (dsp::TSpectrumType type : {dsp::stAmplt, dsp::stRMS, dsp::stPower}) {
      TSpectrumData d;
      d.Values = values;
      d.FrequencySpan = 0.5;
      ToSpectralDensity(d, type, 0.5, 0.375);
      const double perBin = 1.0 / (2 * 0.5 * 0.5 * 0.375) / 100 / (0.5 / double(n));
      for (std::size_t k = 0; k < n; ++k) {
        const double v = values[k];
        const double amplitude = type == dsp::stAmplt ? v
                                 : type == dsp::stRMS ? v / 0.707106781
                                                      : std::sqrt(std::max(0.0, v));
        const double density = amplitude * amplitude * perBin * (k == 0 ? 0.5 : 1.0);
        const double expected = type == dsp::stPower
                                    ? density
                                    : std::sqrt(type == dsp::stAmplt ? 2 * density : density);
        EXPECT_EQ(d.Values[k], expected) << "n=" << n << " type=" << int(type) << " k=" << k;
      }
    }
  }
}

// The C++ series is the committed fixture's.
TEST(FFTPower, ReferenceSeriesEqualsTheCommittedFixture) {
  auto read = ReadRRIFile(FIXTURE_DIR "/reference_sine.RRI");
  ASSERT_TRUE(read.status.ok);
  const std::vector<double> rr = belvaro::testing::ReferenceSineRR(1800);
  ASSERT_EQ(read.recording.rrIntervals.size(), rr.size());
  for (std::size_t i = 0; i < rr.size(); ++i)
    ASSERT_NEAR(read.recording.rrIntervals[i], rr[i], 0.0101) << i;
}

// On 100.RRI the bins of the power density times the bin width add up to
// the variance of the analysed samples: exactly (but for the Nyquist bin)
// without a window, within 5 % with the tapering ones. On a stationary
// series every window does (the reference sine above).
TEST(FFTPower, Record100BinsAddUpToTheVariance) {
  ASSERT_TRUE(belvaro::testing::LoadSample100());
  const TFFTSignal signal = BuildFFTSignal(CurrentSpectralStretch());
  double mean = 0, variance = 0;
  for (double v : signal.Samples) mean += v;
  mean /= static_cast<double>(signal.Samples.size());
  for (double v : signal.Samples) variance += (v - mean) * (v - mean) * 1e4;  // ms^2
  variance /= static_cast<double>(signal.Samples.size());
  TFFTEngine engine;
  engine.SetSignal(signal.Samples, signal.SampleTime);
  for (int window = 0; window < WindowKindCount; ++window) {
    // The exponential window weighs the start of the stretch, the Chebyshev
    // one its two ends: on a record whose variance changes along the stretch
    // they measure those parts (their power correction is the same).
    const dsp::TTimeWindow w = WindowListWindows[static_cast<std::size_t>(window)];
    if (w == dsp::wtExponent || w == dsp::wtChebyshev) continue;
    TFFTSettings s;
    s.SpectrumKind = 3;
    s.WindowKind = window;
    const TSpectrumData d = engine.Compute(FFTOptionsOf(s));
    double sum = 0;
    for (double v : d.Values) sum += v * d.Df() * 1e6;
    EXPECT_NEAR(sum / variance, 1.0, window == 0 ? 1e-3 : 0.05)
        << WindowNames[static_cast<std::size_t>(window)];
  }
}

// A coarse spectrum gives each band the sum of its bins, as scipy's
// periodogram of the same samples does: the 64 points at 0.1 s gave
// LF 6.01 ms² (trapezoids, end bins half) where scipy gives 7.87, and LF/HF
// 1.34 for 1.76. A sine two bins or more inside its band keeps its power,
// and the n.u. follow the band powers.
TEST(FFTPower, CoarseResolutionBandsAreTheirBinsSum) {
  using namespace belvaro::testing;
  const auto rows = ReadCoarseBands(FIXTURE_DIR "/coarse_bands_reference.txt");
  ASSERT_EQ(rows.size(), 8u);
  for (const TCoarseBands& ref : rows) {
    if (ref.Start != 0) continue;  // the window analyses the stretch from its start
    LoadSignal(CoarseSeries(2 * static_cast<std::size_t>(ref.Points)), CoarseDt);
    SmallAnimalEdition = true;
    SmallAnimalBands();
    TFFTSettings s;
    s.SpectrumKind = 3;
    s.WindowKind = 1;  // Hanning, scipy's "hann"
    const FFTRun r = Compute(s);
    ASSERT_EQ(r.signal.Size.AnalysedPoints, ref.Points);
    const TFFTResults& p = r.pass.Results;
    const std::string what = std::to_string(ref.Points) + " points";
    EXPECT_NEAR(p.BandPower[2] / ref.LF, 1.0, 0.03) << what;
    EXPECT_NEAR(p.BandPower[3] / ref.HF, 1.0, 0.03) << what;
    EXPECT_NEAR((p.BandPower[2] / p.BandPower[3]) / (ref.LF / ref.HF), 1.0, 0.03) << what;
    if (WellInside(CoarseLFHz, 0, r.pass.Df)) {
      EXPECT_NEAR(p.BandPower[2] / CoarseLF, 1, 0.03) << what;
    }
    if (WellInside(CoarseHFHz, 1, r.pass.Df)) {
      EXPECT_NEAR(p.BandPower[3] / CoarseHF, 1, 0.03) << what;
    }
    EXPECT_NEAR(p.BandPowerNU[2] / p.BandPowerNU[3], p.BandPower[2] / p.BandPower[3], 1e-9) << what;
    EXPECT_NEAR(p.PeakFrequency[3], CoarseHFHz, r.pass.Df) << what;
  }
}

// The small-animal factor still cancels with every spectrum kind, and the
// amplitude spectrum's band is the amplitude of the power spectrum's band.
TEST(FFTPower, SmallAnimalAndAmplitudeOnTheSameFooting) {
  const auto series = Sine(1100, 150, 6, 1.3, 0.1);
  for (int kind : {1, 2, 3}) {
    TFFTSettings s;
    s.SpectrumKind = kind;
    s.WindowKind = 1;
    LoadSignal(series, 0.1);
    const FFTRun standard = Compute(s);
    LoadSignal(series, 0.1);
    SmallAnimalEdition = true;
    const FFTRun animal = Compute(s);
    SmallAnimalEdition = false;
    for (std::size_t b = 0; b < BandCount; ++b)
      EXPECT_NEAR(animal.pass.Results.BandPower[b], standard.pass.Results.BandPower[b],
                  1e-6 * standard.pass.Results.TotalPower)
          << kind << " " << b;
  }
  LoadSignal(series, 0.1);
  TFFTSettings s;
  s.WindowKind = 1;
  s.SpectrumKind = 3;
  const double power = Compute(s).pass.Results.BandPower[4];
  s.SpectrumKind = 1;
  EXPECT_NEAR(Compute(s).pass.Results.BandPower[4], std::sqrt(2 * power), 1e-4 * std::sqrt(power));
  s.SpectrumKind = 2;
  EXPECT_NEAR(Compute(s).pass.Results.BandPower[4], std::sqrt(power), 1e-4 * std::sqrt(power));
}
