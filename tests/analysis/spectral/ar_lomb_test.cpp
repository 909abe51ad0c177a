// The autoregressive and Lomb spectra: the Burg fit against a known process,
// Parseval on a real series, the bin grid and band walks, the Lomb program's
// files and the cache, and band powers against references from independent
// tools (make_lomb_reference.py: scipy.signal.lombscargle by direct sums).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceSine.h"
#include "SpectralFixture.h"
#include "analysis/core/Launchers.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/RRIFile.h"
#include "analysis/core/Statistics.h"
#include "analysis/spectral/ARSpectrum.h"
#include "analysis/spectral/LombSpectrum.h"
#include "programs/lomb/Lomb.h"

using namespace belvaro;

namespace {

void StandardBands(bool all = true) {
  BandLow = {0.0, 0.003, 0.04, 0.15, 0.4};
  BandHigh = {0.003, 0.04, 0.15, 0.4, 1.0};
  BandEnabled = {all, true, true, true, all};
}

TARInput ARInput(std::vector<double> samples, int order, double dt = 0.5, int m = 100) {
  TARInput in;
  in.SamplesMs = std::move(samples);
  in.SamplingInterval = dt;
  in.Resolution = m;
  in.ModelOrder = order;
  in.Low = BandLow;
  in.High = BandHigh;
  in.Enabled = BandEnabled;
  return in;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The beats of an RR list as the recording.
void LoadBeats(const std::vector<double>& rr) {
  ResetVariables();
  double t = 0;
  for (std::size_t i = 0; i < rr.size(); ++i) {
    RRIntervals[i] = static_cast<float>(rr[i]);
    BeatTimes[i] = static_cast<float>(t);
    t += rr[i] / 1000;
  }
  LastBeatIndex = static_cast<int32_t>(rr.size()) - 1;
  RecordDuration = t;
}

// The current stretch with the beats [first, last].
TSpectralStretch Beats(int32_t first, int32_t last) {
  TSpectralStretch s = CurrentSpectralStretch();
  s.FirstBeat = first;
  s.LastBeat = last;
  return s;
}

// The Lomb window's computation on the stretch [first, last] with the
// program's own periodogram (power), as the window reads its output.
TLombPass LombOf(int32_t first, int32_t last, double nuLow, bool normalized = false) {
  lomb::LombSeries series;
  std::string error;
  EXPECT_TRUE(lomb::ParseLombInput(LombInputText(Beats(first, last)), &series, &error)) << error;
  const lomb::LombSpectrum s = lomb::ComputeLomb(series, {true, false});
  EXPECT_TRUE(s.valid) << s.status;
  const TLombRead read =
      ParseLombOutput(lomb::FormatLombOutput(s), LombValueScale(true, SmallAnimalEdition));
  EXPECT_EQ(read.Error, "");
  TLombSettings settings;
  settings.NuLowLimit = nuLow;
  NormalizedUnits = normalized;
  return ComputeLombPass(read, LombPassInputOf(settings, LombMeanNyquist(Beats(first, last))));
}

}  // namespace

// ---- Autoregressive ------------------------------------------------------------------

TEST(ARSpectrum, BurgRecoversTheCoefficientsOfAnAR2Process) {
  // x[t] = 1.2 x[t-1] - 0.6 x[t-2] + e[t], e of variance 1.
  std::mt19937 gen(12345);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<double> x(8192, 0.0);
  for (std::size_t t = 2; t < x.size(); ++t) x[t] = 1.2 * x[t - 1] - 0.6 * x[t - 2] + noise(gen);
  double mean = 0;
  for (double v : x) mean += v;
  mean /= static_cast<double>(x.size());
  for (double& v : x) v -= mean;
  const TBurgFit fit = memcof(x, 2);
  ASSERT_EQ(fit.Order, 2);
  EXPECT_NEAR(fit.Coefficients[0], 1.2, 0.02);
  EXPECT_NEAR(fit.Coefficients[1], -0.6, 0.02);
  EXPECT_NEAR(fit.MeanSquare, 1.0, 0.05);
  EXPECT_EQ(fit.Message, "");
  // A higher order adds coefficients near zero and keeps the first two.
  const TBurgFit high = memcof(x, 6);
  EXPECT_NEAR(high.Coefficients[0], 1.2, 0.03);
  for (std::size_t i = 2; i < 6; ++i) EXPECT_NEAR(high.Coefficients[i], 0.0, 0.05);
}

TEST(ARSpectrum, TotalOverTheBandsIsTheVarianceOfTheStretch) {
  ASSERT_TRUE(belvaro::testing::LoadSample100());
  StandardBands();
  BandLow[0] = 0.0;
  TARSettings s;
  s.ModelOrder = 16;
  TARInput in = ARInputOf(s, CurrentSpectralStretch());
  in.Resolution = 10000;
  const TARPass r = ComputeARPass(in);
  ASSERT_EQ(r.SampleCount, 2048);  // 3608 samples of the stretch
  double mean = 0, var = 0;
  for (double v : in.SamplesMs) mean += v;
  mean /= static_cast<double>(in.SamplesMs.size());
  for (double v : in.SamplesMs) var += (v - mean) * (v - mean);
  var /= static_cast<double>(in.SamplesMs.size());
  // The density per Hz over 0 .. Nyquist holds the variance; the bands cover
  // 0 .. 1 Hz, and the first bin lies one step above 0.
  EXPECT_NEAR(r.Results.TotalPower / var, 1.0, 0.03) << r.Results.TotalPower << " " << var;
}

TEST(ARSpectrum, SampleCountAndBinGrid) {
  const std::pair<int64_t, int> counts[] = {{64, 64},  {100, 64}, {128, 128},
                                            {127, 64}, {1, 1},    {0, 0}};
  for (const auto& [samples, n] : counts) EXPECT_EQ(ARSampleCountOf(samples), n) << samples;
  StandardBands();
  std::vector<double> rr(128);
  for (std::size_t i = 0; i < rr.size(); ++i) rr[i] = 800 + 20 * std::sin(0.7 * i);
  const struct {
    double dt;
    int m;
    std::size_t bins;
    double last;
  } grids[] = {{0.5, 100, 100, 1.0}, {0.1, 100, 500, 5.0}, {0.1, 10000, 50000, 5.0}};
  for (const auto& g : grids) {
    const TARPass r = ComputeARPass(ARInput(rr, 8, g.dt, g.m));
    ASSERT_EQ(r.Spectrum.Values.size(), g.bins);
    EXPECT_DOUBLE_EQ(r.Spectrum.Frequency(0), 1.0 / g.m);
    EXPECT_DOUBLE_EQ(r.Spectrum.Frequency(static_cast<int>(g.bins) - 1), g.last);
    EXPECT_DOUBLE_EQ(r.Pass.Df, 1.0 / g.m);
  }
}

TEST(ARSpectrum, OrderAboveTheSamplesAndConstantSignals) {
  StandardBands();
  std::vector<double> rr(64);
  for (std::size_t i = 0; i < rr.size(); ++i) rr[i] = 800 + 30 * std::sin(0.9 * i) + (i % 7);
  const TARPass clamped = ComputeARPass(ARInput(rr, 100));
  EXPECT_EQ(clamped.Fit.Order, 63);
  EXPECT_NE(clamped.Fit.Message, "");
  for (double v : clamped.Spectrum.Values) EXPECT_TRUE(std::isfinite(v));
  EXPECT_TRUE(std::isfinite(clamped.Results.TotalPower));

  const TARPass flat = ComputeARPass(ARInput(std::vector<double>(64, 800.0), 10));
  EXPECT_EQ(flat.Fit.Order, 0);
  EXPECT_EQ(flat.Fit.Message, "The analysed samples are constant: the spectrum is zero.");
  for (double v : flat.Spectrum.Values) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(flat.Results.TotalPower, 0.0);
  EXPECT_FALSE(flat.Pass.NuDefined);
}

TEST(ARSpectrum, BandEndsOnBinsAndTheNuLimitAreInclusive) {
  std::vector<double> rr(256);
  for (std::size_t i = 0; i < rr.size(); ++i)
    rr[i] = 800 + 25 * std::sin(0.6 * i) + 9 * std::cos(2.1 * i);
  BandLow = {0.0, 0.01, 0.04, 0.15, 0.33};
  BandHigh = {0.003, 0.04, 0.15, 0.4, 0.335};
  BandEnabled = {false, true, true, true, true};
  TARInput in = ARInput(rr, 10);
  in.NuLowLimit = 0.04;
  const TARPass r = ComputeARPass(in);
  const auto& v = r.Spectrum.Values;  // bin i at (i + 1) / 100 Hz
  // The bands and the n.u. base are the model's integrals, here a fine
  // midpoint sum of its density (this model has no narrow peak).
  auto fine = [&](double lo, double hi) {
    const int steps = 20000;
    const double h = (hi - lo) / steps;
    double sum = 0;
    for (int i = 0; i < steps; ++i)
      sum += 2 * 0.5 * evlmem(r.Fit.Coefficients, (lo + (i + 0.5) * h) * 0.5, r.Fit.MeanSquare) * h;
    return sum * 1e6;
  };
  const double lf = fine(0.04, 0.15);
  EXPECT_NEAR(r.Results.BandPower[2] / lf, 1.0, 1e-6);
  EXPECT_NEAR(r.Results.BandPowerNU[2], 100 * lf / fine(0.04, 1.0), 1e-4);
  // The plotted n.u. total starts at the bin on the limit.
  double total = 0;
  for (std::size_t i = 3; i < v.size(); ++i) total += v[i];
  EXPECT_NEAR(r.Pass.TotalAboveLimit, total * 0.01 / 100, 1e-12);
  // A band narrower than a bin still holds its power; its peak is its bin.
  EXPECT_NEAR(r.Results.BandPower[4] / fine(0.33, 0.335), 1.0, 1e-6);
  EXPECT_DOUBLE_EQ(r.Results.PeakFrequency[4], 0.33);
  // Normalised units store the same results.
  in.NormalizedUnits = true;
  const TARPass nu = ComputeARPass(in);
  for (std::size_t b = 0; b < BandCount; ++b) {
    EXPECT_NEAR(nu.Results.BandPower[b], r.Results.BandPower[b],
                1e-9 * (1 + r.Results.BandPower[b]));
    EXPECT_NEAR(nu.Results.BandPowerNU[b], r.Results.BandPowerNU[b], 1e-9);
  }
  // The small-animal edition plots x 1e6 and keeps ms^2.
  in.NormalizedUnits = false;
  in.SmallAnimal = true;
  const TARPass sa = ComputeARPass(in);
  EXPECT_NEAR(sa.Spectrum.Values[10], v[10] * 1e6, 1e-6 * v[10] * 1e6);
  EXPECT_NEAR(sa.Results.BandPower[2], r.Results.BandPower[2], 1e-9 * r.Results.BandPower[2]);
}

TEST(ARSpectrum, TextFiles) {
  ASSERT_TRUE(belvaro::testing::LoadSample100());
  StandardBands(false);
  ARResolution = 100;
  TARSettings s;
  const TARPass r = ComputeARPass(ARInputOf(s, CurrentSpectralStretch()));
  TARExportInput in;
  in.Pass = &r;
  in.Times = FFTTimeTexts(r.SampleCount);
  in.MeanRR = 800;
  const std::string density = ARSpectrumFileText(in);
  std::vector<std::string> lines;
  std::istringstream text(density);
  for (std::string l; std::getline(text, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 107u);  // 7 header lines and 100 bins
  EXPECT_EQ(lines[0], "RR Autoregressive Spectrum\r");
  EXPECT_EQ(lines[1], "of 100.RRI from 0.0 s to 1024.0 s\r");
  EXPECT_EQ(lines[2], "(2048 data points,   order = 10   res.=0.0100 Hz)\r");
  EXPECT_EQ(lines[4], "Freq.(Hz)  Absolute units(sec*sec/Hz)\r");
  EXPECT_EQ(lines[7].substr(0, 9), "0.01000  ");
  const std::string table = ARBandTableText(in, false);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3);  // VLF, LF, HF
  EXPECT_EQ(table.substr(0, 12), "0.003  0.040");
  const std::string header = ARBandTableText(in, true);
  EXPECT_NE(header.find("(2048 data points,   order = 10   res.=0.010 Hz)\r\n \r\nLF/HF      = "),
            std::string::npos);
}

// Each text file names the unit its numbers are in: the densities of the
// small-animal editions are in ms (x 1e6 for power), and the band tables
// hold ms² (ms for amplitude bands) in every edition.
TEST(SpectralTexts, HeadersNameTheUnitOfTheirNumbers) {
  auto line = [](const std::string& text, std::size_t n) {
    std::istringstream in(text);
    std::string l;
    for (std::size_t i = 0; i <= n; ++i) std::getline(in, l);
    return l;
  };
  struct Case {
    bool animal;
    const char *fft, *ar, *lombPower, *lombAmplitude;
  };
  for (const Case c :
       {Case{false, "Freq.(Hz)  Absolute units(sec*sec/Hz)\r",
             "Freq.(Hz)  Absolute units(sec*sec/Hz)\r", "Freq.(Hz)  Absolute units (s*s/Hz)\r",
             "Freq.(Hz)  Absolute units (s/sqrt(Hz))\r"},
        Case{true, "Freq.(Hz)  Absolute units(ms*ms/Hz)\r", "Freq.(Hz)  Absolute units(ms*ms/Hz)\r",
             "Freq.(Hz)  Absolute units (ms*ms/Hz)\r",
             "Freq.(Hz)  Absolute units (ms/sqrt(Hz))\r"}}) {
    ResetVariables();
    SmallAnimalEdition = c.animal;
    TFFTExportInput fft;
    EXPECT_EQ(line(FFTSpectrumFileText(fft), 4), c.fft);
    const TARPass ar;
    TARExportInput arIn;
    arIn.Pass = &ar;
    EXPECT_EQ(line(ARSpectrumFileText(arIn), 4), c.ar);
    const TLombPass lomb;
    TLombExportInput lombIn;
    lombIn.Pass = &lomb;
    EXPECT_EQ(line(LombSpectrumFileText(lombIn), 5), c.lombPower);
    EXPECT_NE(LombBandTableText(lombIn, true).find("   Power (ms*ms)  Power (n.u.)"),
              std::string::npos);
    lombIn.Power = false;
    EXPECT_EQ(line(LombSpectrumFileText(lombIn), 5), c.lombAmplitude);
    EXPECT_NE(LombBandTableText(lombIn, true).find("   Power (ms)  Power (n.u.)"),
              std::string::npos);
  }
  SmallAnimalEdition = false;
}

TEST(ARSpectrum, ScaleStoreWritesItsSlotsAndLoadReadsThemBack) {
  ResetVariables();
  TARSettings s;
  TFFTScaleEntry e = LoadARScale(s);
  e.Auto[0] = false;
  e.Min[0] = 0.25;
  e.Max[0] = 2.5;
  e.NuMin[0] = 1;
  e.NuMax[0] = 90;
  e.FreqAuto = false;
  e.FreqMin = 0.04;
  e.FreqMax = 0.4;
  StoreARScale(e, s);
  // The settings file keeps the power axes times 100000 and the
  // frequencies times 100.
  const std::pair<TCommonSlot, int32_t> slots[] = {
      {Common::AR::YAutomatic, 0}, {Common::AR::NuYAutomatic, 0}, {Common::AR::YMin, 25000},
      {Common::AR::YMax, 250000},  {Common::AR::NuYMin, 100000},  {Common::AR::NuYMax, 9000000},
      {Common::AR::XAutomatic, 0}, {Common::AR::XMin, 4},         {Common::AR::XMax, 40}};
  for (const auto& [slot, value] : slots) EXPECT_EQ(Slot(slot), value) << slot.Number;
  EXPECT_EQ(s.YMax, 2.5);
  EXPECT_EQ(s.YMaxNU, 90);
  EXPECT_EQ(s.XMax, 0.4);
  const TFFTScaleEntry back = LoadARScale(s);
  EXPECT_FALSE(back.Auto[0]);
  EXPECT_EQ(back.Min[0], 0.25);
  EXPECT_EQ(back.NuMax[0], 90);
  EXPECT_EQ(back.FreqMin, 0.04);

  // Automatic axes keep their ranges and slots; the n.u. axis follows.
  e.Auto[0] = true;
  e.Max[0] = 7;
  e.FreqAuto = true;
  e.FreqMax = 0.3;
  StoreARScale(e, s);
  EXPECT_EQ(Slot(Common::AR::YAutomatic), 1);
  EXPECT_EQ(Slot(Common::AR::NuYAutomatic), 1);
  EXPECT_EQ(Slot(Common::AR::XAutomatic), 1);
  EXPECT_EQ(Slot(Common::AR::YMax), 250000);
  EXPECT_EQ(Slot(Common::AR::XMax), 40);
  EXPECT_EQ(s.YMax, 2.5);
  EXPECT_EQ(s.XMax, 0.4);
}

TEST(ARSpectrum, ScaleEntryChecks) {
  TARSettings s;
  TFFTScaleEntry e = LoadARScale(s);
  e.Auto[0] = false;
  e.FreqAuto = false;
  const struct {
    double min, max, nuMin, nuMax, fMin, fMax;
    const char* fault;
  } cases[] = {
      {0, 1, 0, 100, 0, 0.5, nullptr},
      {1, 1, 0, 100, 0, 0.5, "Invalid Spectrum SCALE entry!   (max<min)"},
      {0, 1, 5, 4, 0, 0.5, "Invalid Spectrum SCALE entry!   (max<min)"},
      {0, 1, 0, 100, 0.5, 0.5, "Invalid X SCALE entry!   (max<min)"},
      {0, 30000, 0, 100, 0, 0.5, "Invalid Spectrum SCALE entry!   (|value| must be below 21474)"},
  };
  for (const auto& c : cases) {
    e.Min[0] = c.min;
    e.Max[0] = c.max;
    e.NuMin[0] = c.nuMin;
    e.NuMax[0] = c.nuMax;
    e.FreqMin = c.fMin;
    e.FreqMax = c.fMax;
    const auto fault = CheckARScale(e);
    EXPECT_EQ(fault.value_or(""), c.fault ? c.fault : "") << c.min << " " << c.max;
  }
}

// ---- Lomb ----------------------------------------------------------------------------------

TEST(LombSpectrum, InputFileArgumentsAndExitCodes) {
  LoadBeats({812.5, 800.4, 799.5, 1000});
  EXPECT_EQ(LombInputText(Beats(0, 3)), "813 813\r\n1613 800\r\n2412 800\r\n3412 1000\r\n");
  EXPECT_EQ(LombInputText(Beats(1, 2)), "800 800\r\n1600 800\r\n");
  EXPECT_NEAR(LombMeanNyquist(Beats(0, 3)), 4 / (2 * 2.5999), 1e-4);
  // A stretch of its own beats: the beats past the end of the array are none.
  const std::vector<float> own = {500, 1500.5, 1000};
  TSpectralStretch local;
  local.Beats = own;
  local.FirstBeat = -2;
  local.LastBeat = 10;
  EXPECT_EQ(LombInputText(local), "500 500\r\n2001 1501\r\n3001 1000\r\n");
  EXPECT_NEAR(LombMeanNyquist(local), 3 / (2 * 2.5005), 1e-9);
  using Args = std::vector<std::string>;
  EXPECT_EQ(LombArguments(false, false, "/p/templ.$$$"), (Args{"", "", "/p/templ.$$$"}));
  EXPECT_EQ(LombArguments(true, true, "/a b/x"), (Args{"-P", "-s", "/a b/x"}));
  EXPECT_EQ(LombExitText(0, "anything"), std::nullopt);
  EXPECT_EQ(LombExitText(1, "add1: templ.$$$ line 2: times do not increase\n").value(),
            "The Lomb periodogram cannot be computed for the selected stretch.\r\n\r\n"
            "add1: templ.$$$ line 2: times do not increase");
  EXPECT_NE(LombExitText(2, "").value().find("wrong arguments"), std::string::npos);
  EXPECT_NE(LombExitText(3, "").value().find("could not compute"), std::string::npos);
  EXPECT_NE(LombExitText(9, "").value().find("error code 9"), std::string::npos);
}

TEST(LombSpectrum, OutputParser) {
  const struct {
    std::string text;
    std::size_t points;
    const char* error;
  } cases[] = {
      {"0.001 2\r\n0.002 3\r\n", 2, ""},
      {"1e-3 2.5E+2\n2.0e-3   1.25e-1  extra 7\n", 2, ""},
      {"0.001\t2\t9\n0.002\t3\n\n", 2, ""},
      {"0.001 2\n", 1, "The Lomb program's output has fewer than 2 lines."},
      {"", 0, "The Lomb program's output has fewer than 2 lines."},
      {"0.001 2\n0.002 x\n", 1,
       "Line 2 of the Lomb program's output is not a frequency and a value."},
      {"0.001 2\n0.002,5 3\n", 1,
       "Line 2 of the Lomb program's output is not a frequency and a value."},
      {"0.001\n0.002 3\n", 0,
       "Line 1 of the Lomb program's output is not a frequency and a value."},
      {"0.001 2\n0.001 3\n", 2, "The frequencies of the Lomb program's output do not increase."},
      {"0.001 0\n0.002 0\n", 2, "The Lomb periodogram of the selected stretch has no power."},
  };
  for (const auto& c : cases) {
    const TLombRead r = ParseLombOutput(c.text, 1000);
    EXPECT_EQ(r.Error, c.error) << c.text;
    EXPECT_EQ(r.Frequency.size(), c.points) << c.text;
  }
  const TLombRead r = ParseLombOutput("1e-3 2.5E+2\n2.0e-3 1.25e-1 extra\n", 10);
  EXPECT_DOUBLE_EQ(r.Frequency[0], 0.001);
  EXPECT_DOUBLE_EQ(r.Value[0], 2500);
  EXPECT_DOUBLE_EQ(r.Value[1], 1.25);
  std::string many;
  for (int i = 1; i <= LombMaxLines + 1; ++i) many += "1 1\n";
  EXPECT_EQ(ParseLombOutput(many, 1).Error,
            "The Lomb program's output has more than 1000000 lines.");
}

TEST(LombSpectrum, CacheHitAndMiss) {
  LoadBeats(std::vector<double>(200, 800.0));
  SamplingInterval = 0.5;
  WindowStart = 10;
  WindowEnd = RecordDuration;
  const auto folder = std::filesystem::temp_directory_path() / "belvaro_lomb_cache";
  std::filesystem::create_directories(folder);
  const std::string output = (folder / LombOutputName).string();
  std::ofstream(output) << "0.001 1\n";
  LombPower = true;
  LombSmooth = false;
  EXPECT_TRUE(DecideLombRecompute(output));  // nothing cached yet
  StoreLombCache();
  const struct {
    const char* what;
    std::function<void()> change;
    bool recompute;
  } cases[] = {
      {"same stretch, options and data", [] {}, false},
      {"other stretch", [] { WindowStart = 20; }, true},
      {"power changed", [] { LombPower = false; }, true},
      {"smoothing changed", [] { LombSmooth = true; }, true},
      {"data edited", [] { NoteRecordingChanged(); }, true},
      {"output file gone", [&] { std::filesystem::remove(output); }, true},
  };
  for (const auto& c : cases) {
    WindowStart = 10;
    LombPower = true;
    LombSmooth = false;
    std::ofstream(output) << "0.001 1\n";
    DecideLombRecompute(output);
    StoreLombCache();  // the run of the window opened before
    ASSERT_FALSE(DecideLombRecompute(output)) << c.what;
    c.change();
    EXPECT_EQ(DecideLombRecompute(output), c.recompute) << c.what;
  }
  std::filesystem::remove_all(folder);
}

TEST(LombSpectrum, BandWalkTakesTheFirstPointAboveTheLimit) {
  TLombRead read;
  for (int k = 1; k <= 40; ++k) {
    read.Frequency.push_back(k / 40.0);
    read.Value.push_back(k == 10 ? 5.0 : 1.0);
  }
  BandLow = {0.0, 0.01, 0.04, 0.15, 0.31};
  BandHigh = {0.003, 0.04, 0.15, 0.4, 0.32};
  BandEnabled = {false, true, true, true, true};
  TLombSettings s;
  s.SmoothIndex = 3;
  TLombPassInput in = LombPassInputOf(s, 0.5);
  NormalizedUnits = false;
  in.NormalizedUnits = false;
  const TLombPass p = ComputeLombPass(read, in);
  // LF 0.04 .. 0.15: points 0.05 .. 0.15 and 0.175, the first above the limit,
  // drawn; the power counts 0.05 .. 0.125 whole and 0.15, on the limit, half.
  ASSERT_EQ(p.Pass.AreaX[2].size(), 6u);
  EXPECT_DOUBLE_EQ(p.Pass.AreaX[2].back(), 0.175);
  EXPECT_NEAR(p.Results.BandPower[2], 4.5 * 0.025 * 1e6, 1e-6);
  // HF 0.15 .. 0.4: 0.15 .. 0.4 and 0.425.
  EXPECT_DOUBLE_EQ(p.Pass.AreaX[3].front(), 0.15);
  EXPECT_DOUBLE_EQ(p.Pass.AreaX[3].back(), 0.425);
  EXPECT_DOUBLE_EQ(p.Results.PeakFrequency[3], 0.25);
  // A band between two points: the first above it is drawn, holds no power
  // (it lies outside), and is the peak.
  ASSERT_EQ(p.Pass.AreaX[4].size(), 1u);
  EXPECT_DOUBLE_EQ(p.Results.PeakFrequency[4], 0.325);
  EXPECT_EQ(p.Results.BandPower[4], 0.0);
  // The n.u. total: from the low limit up to the mean Nyquist frequency.
  EXPECT_NEAR(p.Pass.TotalAboveLimit, (20 + 4) * 0.025 / 100, 1e-12);
  // The smoothed walk stops m points before the end, and every walk at the
  // mean Nyquist frequency.
  in.AreaSource = 1;
  BandHigh[4] = 2.0;
  in.High = BandHigh;
  EXPECT_DOUBLE_EQ(ComputeLombPass(read, in).Pass.AreaX[4].back(), 0.5);
  in.MeanNyquist = 0;
  const TLombPass smooth = ComputeLombPass(read, in);
  EXPECT_DOUBLE_EQ(smooth.Pass.AreaX[4].back(), read.Frequency[40 - 1 - 3]);
  EXPECT_EQ(smooth.Pass.SmoothX.size(), 40u - 6u);
}

TEST(LombSpectrum, BandPowersEqualDirectLombScargleSums) {
  const std::string source = std::string(SHARED_DATA_DIR) + "/rr/real_rri.txt";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "shared test data not found: " << source;
  std::vector<double> rr;
  std::istringstream in(ReadText(source));
  for (double v; in >> v;)
    if (v > 0) rr.push_back(v);  // the file ends with a 0
  LoadBeats(rr);
  StandardBands();
  const auto last = static_cast<int32_t>(rr.size()) - 1;
  std::istringstream ref(ReadText(std::string(FIXTURE_DIR) + "/lomb_real_reference.txt"));
  std::string line;
  std::getline(ref, line);
  ASSERT_EQ(line.substr(0, 12), "# beats " + std::to_string(rr.size()) + " ");
  const TLombPass p = LombOf(0, last, 0.003);
  for (std::size_t b = 0; b < BandCount; ++b) {
    std::string name;
    double power = 0, nu = 0, peak = 0;
    ref >> name >> power >> nu >> peak;
    EXPECT_NEAR(p.Results.BandPower[b] / power, 1.0, 1e-3) << name;
    EXPECT_NEAR(p.Results.BandPowerNU[b] / nu, 1.0, 1e-3) << name;
    EXPECT_NEAR(p.Results.PeakFrequency[b], peak, 1e-9) << name;
  }
}

TEST(LombSpectrum, SyntheticSinesGiveTheirPowerInLFAndHF) {
  auto read = ReadRRIFile(std::string(FIXTURE_DIR) + "/lomb_synthetic.RRI");
  ASSERT_TRUE(read.status.ok);
  ResetVariables();
  ApplyRRIRecording(read.recording);
  StandardBands(false);
  const int32_t last = static_cast<int32_t>(read.recording.rrIntervals.size()) - 1;
  for (bool normalized : {false, true}) {
    const TLombPass p = LombOf(0, last, 0.003, normalized);
    EXPECT_NEAR(p.Results.BandPower[2], 450, 9) << normalized;
    EXPECT_NEAR(p.Results.BandPower[3], 200, 4) << normalized;
    EXPECT_NEAR(p.Results.BandPowerNU[2] + p.Results.BandPowerNU[3], 100, 2) << normalized;
  }
}

TEST(LombSpectrum, ScaleEntryChecks) {
  TLombSettings s;
  TFFTScaleEntry e = LoadLombScale(s);
  e.Auto = {false, false, false};
  e.FreqAuto = false;
  e.FreqMax = 0.5;
  e.Max = {1, 1, 0};
  e.NuMax = {100, 100, 0};
  EXPECT_EQ(CheckLombScale(e), std::nullopt);
  e.Min[0] = 1;  // equal passes
  EXPECT_EQ(CheckLombScale(e), std::nullopt);
  e.Min[1] = 2;
  EXPECT_EQ(CheckLombScale(e).value(), "Invalid Power Spectrum SCALE entry!   (max<min)");
  e.Min[1] = 0;
  e.NuMin[0] = 101;
  EXPECT_EQ(CheckLombScale(e).value(), "Invalid Spectrum SCALE entry!   (max<min)");
  e.NuMin[0] = 0;
  e.Max[0] = 300;  // x 1e7 does not fit a slot
  EXPECT_EQ(CheckLombScale(e).value(),
            "Invalid Amplitude Spectrum SCALE entry!   (|value| must be below 214)");
  e.Max[0] = 1;
  e.FreqMin = 0.5;
  EXPECT_EQ(CheckLombScale(e).value(), "Invalid X SCALE entry!   (max<min)");
  e.FreqMin = 0;
  StoreLombScale(e, s);
  EXPECT_EQ(Slot(Common::Lomb::AmplitudeYMax), 10000000);
  EXPECT_EQ(Slot(Common::Lomb::NuPowerYMax), 100);
  EXPECT_EQ(Slot(Common::Lomb::XMax), 50);
}

// ---- Powers from the whole model, bands below the Nyquist frequency -------------------

namespace {

// The variance (ms^2) of RR intervals or samples.
double VarianceOf(const std::vector<double>& v) {
  double mean = 0, sum = 0;
  for (double x : v) mean += x;
  mean /= static_cast<double>(v.size());
  for (double x : v) sum += (x - mean) * (x - mean);
  return sum / static_cast<double>(v.size());
}

}  // namespace

// An AR(2) model with poles at radius r: its power (the integral of the
// density from 0 to the Nyquist frequency) is known in closed form, and the
// integral finds it however narrow the peak; the poles are found again.
TEST(ARSpectrum, ModelIntegralOfNarrowPeaks) {
  for (const double r : {0.9, 0.999, 0.999999}) {
    const double phi = 2 * std::numbers::pi * 0.1 * 0.5;  // 0.1 Hz at 0.5 s
    const double a1 = 2 * r * std::cos(phi), a2 = -r * r;
    TBurgFit fit;
    fit.Coefficients = {a1, a2};
    fit.MeanSquare = 1e-6;
    fit.Order = 2;
    const auto poles = ARPoles(fit.Coefficients);
    ASSERT_EQ(poles.size(), 2u);
    for (const auto& p : poles) {
      EXPECT_NEAR(std::abs(p), r, 1e-9) << r;
      EXPECT_NEAR(std::abs(std::arg(p)), phi, 1e-9) << r;
    }
    const double variance =
        (1 - a2) / ((1 + a2) * ((1 - a2) * (1 - a2) - a1 * a1)) * fit.MeanSquare;
    EXPECT_NEAR(ARBandIntegral(fit, poles, 0.5, 0, 1.0) / variance, 1.0, 1e-6) << r;
    // The peak lies in LF: the bands around it hold what is left.
    const double lf = ARBandIntegral(fit, poles, 0.5, 0.04, 0.15);
    const double rest =
        ARBandIntegral(fit, poles, 0.5, 0, 0.04) + ARBandIntegral(fit, poles, 0.5, 0.15, 1.0);
    EXPECT_NEAR((lf + rest) / variance, 1.0, 1e-6) << r;
    if (r > 0.99) {
      EXPECT_GT(lf / variance, 0.99) << r;
    }
  }
}

// The reference sine series: the model's LF and HF are the sines' powers.
TEST(ARSpectrum, ReferenceSineBandsFromTheModel) {
  using namespace belvaro::testing;
  ASSERT_TRUE(LoadRRSeries(ReferenceSineRR(1810)));
  WindowEnd = 1800;
  StandardBands();
  ARResolution = 100;
  TARSettings s;
  const TARPass r = ComputeARPass(ARInputOf(s, CurrentSpectralStretch()));
  EXPECT_NEAR(r.Results.BandPower[2] / ReferenceLF, 1.0, 0.03);
  EXPECT_NEAR(r.Results.BandPower[3] / ReferenceHF, 1.0, 0.03);
  EXPECT_NEAR(r.Results.BandPower[2] / r.Results.BandPower[3], 2.25, 0.1);
  // The plotted spectrum stays on its grid of ARResolution bins per Hz.
  EXPECT_EQ(r.Spectrum.Length(), 100);
}

// On 100.RRI and on the day-long 14046.RRI the five bands (covering 0 Hz to
// the Nyquist frequency) add up to the model's integral, which is the
// variance of the samples the model was fitted to.
TEST(ARSpectrum, BandsAddUpToTheModelsPower) {
  for (const char* file : {"100.RRI", "14046.RRI"}) {
    ASSERT_TRUE(belvaro::testing::LoadSampleRecord(file));
    StandardBands();
    TARSettings s;
    s.ModelOrder = 16;
    const TARInput in = ARInputOf(s, CurrentSpectralStretch());
    const TARPass r = ComputeARPass(in);
    const double model = ARBandIntegral(r.Fit, ARPoles(r.Fit.Coefficients), 0.5, 0, 1.0) * 1e6;
    EXPECT_NEAR(r.Results.TotalPower / model, 1.0, 0.01) << file;
    EXPECT_NEAR(model / VarianceOf(in.SamplesMs), 1.0, 0.01) << file;
    EXPECT_NEAR(r.Results.TotalPowerNU, 100, 1.0) << file;
  }
}

// The reference sine series has no power above the mean Nyquist frequency,
// and a band lying wholly above it holds 0 and says why in every table.
TEST(LombSpectrum, BandsEndAtTheMeanNyquistFrequency) {
  const std::vector<double> rr = belvaro::testing::ReferenceSineRR(1800);
  LoadBeats(rr);
  StandardBands();
  const auto last = static_cast<int32_t>(rr.size()) - 1;
  const TLombPass p = LombOf(0, last, 0.003);
  EXPECT_LE(p.Results.BandPower[4], 1.0);
  EXPECT_NEAR(p.Results.BandPower[2] / 450, 1.0, 0.03);
  EXPECT_NEAR(p.Results.BandPower[3] / 200, 1.0, 0.03);
  EXPECT_LE(p.Results.PeakFrequency[4], LombMeanNyquist(Beats(0, last)));

  BandLow[4] = 0.7;  // the mean Nyquist frequency is 0.625 Hz
  const TLombPass above = LombOf(0, last, 0.003);
  EXPECT_EQ(above.Results.BandPower[4], 0);
  EXPECT_EQ(above.Results.BandPowerNU[4], 0);
  EXPECT_TRUE(above.Pass.AboveCeiling[4]);
  EXPECT_FALSE(above.Pass.AboveCeiling[3]);
  const TBandNotes notes = LombBandNotes(above);
  const auto grid = LombGridCells(above.Results, true, notes);
  EXPECT_EQ(grid[5][0], "VHF");
  EXPECT_EQ(grid[5][2], "over Nyquist");
  EXPECT_EQ(grid[5][3], "0.000");
  EXPECT_EQ(grid[4][2], "0.250");
  TLombExportInput in;
  in.Pass = &above;
  const std::string table = LombBandTableText(in, false);
  EXPECT_EQ(table.substr(table.rfind("0.700")),
            "0.700  1.000   over Nyquist           0.00          0.000           0.00\r\n");
  const TSpectrumReportRows report = SpectrumReportRows(above.Results, 800, true, notes);
  EXPECT_NE(report.Table[4].find(" over Nyquist"), std::string::npos) << report.Table[4];
  EXPECT_EQ(report.Table[4].size(), report.Table[3].size());
}

// A day-long record: no band holds more than the variance of the intervals,
// and LF + HF + VHF in n.u. stay within 100.
TEST(LombSpectrum, DayLongRecordStaysWithinItsVariance) {
  auto read = ReadRRIFile(std::string(FIXTURE_DIR) + "/../../../data/RRIsamples/14046.RRI");
  ASSERT_TRUE(read.status.ok);
  std::vector<double> rr(read.recording.rrIntervals.begin(), read.recording.rrIntervals.end());
  LoadBeats(rr);
  StandardBands();
  const auto last = static_cast<int32_t>(rr.size()) - 1;
  const TLombPass p = LombOf(0, last, 0.003);
  const double variance = VarianceOf(rr);
  for (std::size_t b = 0; b < BandCount; ++b) EXPECT_LE(p.Results.BandPower[b], variance) << b;
  EXPECT_LE(p.Results.BandPowerNU[2] + p.Results.BandPowerNU[3] + p.Results.BandPowerNU[4], 101);
}
