// The sequential FFT: segment grid, band pass per segment, the store, the
// FFT point check and the 3-D spectra.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/core/Editions.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/core/Settings.h"
#include "analysis/core/Startup.h"
#include "analysis/core/Statistics.h"
#include "analysis/core/Variable.h"
#include "analysis/core/ViewDialogs.h"
#include "analysis/spectral/CoarseBands.h"
#include "analysis/spectral/FFTSpectrum.h"
#include "analysis/spectral/ReferenceSine.h"
#include "analysis/spectral/SpectralFixture.h"
#include "analysis/timefreq/SeqFFT.h"
#include "analysis/timefreq/TimeFreqFixture.h"
#include "platform/Prompt.h"
#include "platform/Registry.h"
#include "platform/TempFolder.h"

using namespace belvaro;
using belvaro::testing::LoadSeries;
using belvaro::testing::StandardBands;

namespace {

constexpr double Pi = std::numbers::pi;

// A spectrum of given bin values: M = 2 x bins points at dt.
TSpectrumData Bins(std::vector<double> values, double dt = 0.5) {
  TSpectrumData s;
  s.FrequencySpan = 1 / (2 * dt);
  s.Values = std::move(values);
  return s;
}

TSegmentInput StandardInput() {
  StandardBands();
  TSegmentInput in;
  in.Low = BandLow;
  in.High = BandHigh;
  in.Enabled = BandEnabled;
  return in;
}

// With the segment settings in force.
TSeqFFTSettings PowerRectangular() {
  TSeqFFTSettings s;
  s.SpectrumKind = 3;
  s.WindowKind = 0;
  ReadSegmentSettings(s);
  return s;
}

// 20 minutes of a rat's RR series at 0.1 s: a 4-ms oscillation at 0.4 Hz
// (the LF band of the small-animal editions) that leaves the first 10 s of
// every minute flat.
constexpr double RatInterval = 0.1;
std::vector<double> RatSeries() {
  constexpr double flat = 10;
  std::vector<double> rr(12000);
  for (std::size_t i = 0; i < rr.size(); ++i) {
    const double t = double(i) * RatInterval;
    rr[i] = 150 + (std::fmod(t, 60) >= flat ? 4 * std::sin(2 * Pi * 0.4 * t) : 0);
  }
  return rr;
}

// The time-frequency run with the shipped power spectrum and Hanning window,
// FFTPoints taken from the common block as the main window takes it.
TSeqFFTRun RunShippedSpectrum() {
  FFTPoints = Slot(Common::Tachogram::FFTPoints);
  TSeqFFTSettings settings = PowerRectangular();
  settings.WindowKind = 1;
  return RunSequentialFFT(settings);
}

// The rat series' oscillation in each of its 20 segments: 8 ms² (a 4-ms
// sine) in LF, its peak at 0.4 Hz.
void ExpectRatOscillationInEverySegment(const TSeqFFTRun& run, int32_t points) {
  ASSERT_TRUE(run.Valid) << run.Status;
  EXPECT_EQ(run.FFTPoints, points);
  ASSERT_EQ(run.Segments, 20);
  const double df = 1 / (points * RatInterval);  // the bin width
  for (int j = 0; j < run.Segments; ++j) {
    const auto s = static_cast<std::size_t>(run.FirstSegment + j);
    EXPECT_NEAR(TimeFrequencyResults.BandPower[2][s], 8, 1) << "segment " << s;
    EXPECT_NEAR(TimeFrequencyResults.PeakFrequency[2][s], 0.4, df) << "segment " << s;
  }
}

}  // namespace

// An on-bin sine of 10 ms at 0.25 Hz over 256 samples of 0.5 s: its power of
// 50 ms² lies in its bin as a density of 50e-6 s² / df = 0.0064 s²/Hz, and
// HF holds all of it (to the single precision of the stored series).
TEST(SeqFFT, OnBinSineGivesHandValues) {
  std::vector<double> rr(4096);
  for (std::size_t i = 0; i < rr.size(); ++i) rr[i] = 800 + 10 * std::sin(2 * Pi * 0.25 * i * 0.5);
  LoadSeries(rr, 0.5);
  SegmentLength = 128;
  FFTPoints = 256;
  TSeqFFTSpectra spectra;
  const TSeqFFTRun run = RunSequentialFFT(PowerRectangular(), &spectra);
  ASSERT_TRUE(run.Valid) << run.Status;
  EXPECT_EQ(run.Segments, 16);
  EXPECT_EQ(run.SegmentsDone, 16);
  ASSERT_EQ(spectra.Bins, 128);
  EXPECT_NEAR(spectra.PlainRow(3)[32], 0.0064, 1e-7);  // 0.25 Hz = bin 32
  for (int j = 0; j < 16; ++j) {
    const auto p = static_cast<std::size_t>(j);
    EXPECT_NEAR(TimeFrequencyResults.BandPower[3][p], 50, 50 * 1e-5) << j;
    EXPECT_NEAR(TimeFrequencyResults.BandPowerNU[3][p], 100, 1e-6) << j;
    EXPECT_DOUBLE_EQ(TimeFrequencyResults.PeakFrequency[3][p], 0.25);
    EXPECT_NEAR(TimeFrequencyResults.TotalPowerNU[p], 100, 1e-6);
    EXPECT_NEAR(TimeFrequencyResults.BandPower[2][p], 0, 1e-9);
  }
}

// The stored values do not depend on the units; only the 3-D values do.
TEST(SeqFFT, NormalisedUnitsChangeOnlyTheSpectra) {
  std::vector<double> rr(2048);
  for (std::size_t i = 0; i < rr.size(); ++i)
    rr[i] = 800 + 30 * std::sin(0.21 * i) + 12 * std::sin(1.3 * i + 0.4) + 5 * std::cos(0.05 * i);
  LoadSeries(rr, 0.5);
  SegmentLength = 200;
  FFTPoints = 256;
  for (bool smoothing : {false, true}) {
    TSeqFFTSettings s = PowerRectangular();
    s.Smoothing = smoothing;
    s.NuLowLimit = 0.003;
    TSeqFFTSpectra plain, nu;
    ASSERT_TRUE(RunSequentialFFT(s, &plain).Valid);
    const auto before = TimeFrequencyResults.BandPower;
    const auto beforeNU = TimeFrequencyResults.BandPowerNU;
    s.NormalizedUnits = true;
    ASSERT_TRUE(RunSequentialFFT(s, &nu).Valid);
    for (std::size_t b = 0; b < BandCount; ++b)
      for (std::size_t j = 0; j < 4; ++j) {
        EXPECT_NEAR(TimeFrequencyResults.BandPower[b][j], before[b][j],
                    1e-9 * std::max(1.0, before[b][j]));
        EXPECT_NEAR(TimeFrequencyResults.BandPowerNU[b][j], beforeNU[b][j], 1e-9);
      }
    EXPECT_NE(plain.PlainRow(1)[20], nu.PlainRow(1)[20]);
    if (smoothing) {
      EXPECT_EQ(nu.Smoothed.size(), nu.Plain.size());
      EXPECT_EQ(nu.SmoothedRow(0)[11], 0.0);  // bins below the index belong nowhere
      EXPECT_GT(nu.SmoothedRow(0)[12], 0.0);
    }
  }
}

// A bin inside a band counts whole, one on a limit half (the neighbouring
// band takes the other half), a one-bin band holds its bin; a bin at the
// n.u. limit is not in the total; a peak lies below High. The FFT window's
// walk gives the same powers.
TEST(SeqFFT, BinsAtTheLimits) {
  // 8 bins of 0.125 Hz (M 16, dt 0.5), bin k holds k + 1.
  const TSpectrumData s = Bins({1, 2, 3, 4, 5, 6, 7, 8});
  TSegmentInput in;
  in.Enabled = {true, true, true, true, true};
  in.Low = {0.25, 0.5, 0.0, 0.3, 0.9};
  in.High = {0.5, 0.75, 0.125, 0.35, 1.0};
  in.NuLowLimit = 0.125;  // bins 2.. enter the total
  const TSegmentResult r = ComputeSegment(s, in);
  const double df = 0.125;
  EXPECT_DOUBLE_EQ(r.Total, (3 + 4 + 5 + 6 + 7 + 8) * df / 100);
  struct Case {
    double sum;  // the bins' shares x values
    bool peak;
    double peakHz;
  };
  const Case cases[] = {
      {3 / 2.0 + 4 + 5 / 2.0, true, 0.375},  // [0.25, 0.5]: bins 2 and 4 on the limits
      {5 / 2.0 + 6 + 7 / 2.0, true, 0.625},  // its neighbour takes the other half of bin 4
      {1 / 2.0 + 2 / 2.0, true, 0},          // [0, 0.125]: two bins, each on a limit
      {0, false, 0},                         // no bin in [0.3, 0.35]
      {0, false, 0},                         // above the spectrum
  };
  TFFTPassInput pass;
  pass.Low = in.Low;
  pass.High = in.High;
  pass.Enabled = in.Enabled;
  const TFFTPass window = ComputeFFTPass(s, pass);
  for (std::size_t b = 0; b < BandCount; ++b) {
    EXPECT_DOUBLE_EQ(r.BandPower[b], cases[b].sum * df * 1e6) << b;
    EXPECT_EQ(r.PeakDefined[b], cases[b].peak) << b;
    EXPECT_DOUBLE_EQ(r.PeakFrequency[b], cases[b].peakHz) << b;
    EXPECT_NEAR(r.BandPowerNU[b], cases[b].sum * df / r.Total, 1e-12) << b;
    EXPECT_DOUBLE_EQ(window.Results.BandPower[b], r.BandPower[b]) << b;
  }
  EXPECT_DOUBLE_EQ(r.TotalPower, r.BandPower[0] + r.BandPower[1] + r.BandPower[2]);
  // A band of one bin inside it holds that bin's power.
  in.Low[3] = 0.3;
  in.High[3] = 0.45;
  EXPECT_DOUBLE_EQ(ComputeSegment(s, in).BandPower[3], 4 * df * 1e6);
}

// With smoothing index 12 and 512 points the old start bin gave ULF and VLF
// a "peak" at 0.047 Hz; a band below the smoothed bins now holds nothing.
TEST(SeqFFT, SmoothedBandsStartAtTheirLowLimit) {
  std::vector<double> v(256, 0.0);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = 1 + 0.01 * static_cast<double>(i);
  const TSpectrumData s = Bins(v);  // df = 1/256 Hz
  TSegmentInput in = StandardInput();
  in.Smoothing = true;
  in.SmoothIndex = 12;
  const TSegmentResult r = ComputeSegment(s, in);
  EXPECT_FALSE(r.PeakDefined[0]);
  EXPECT_EQ(r.BandPower[0], 0);
  EXPECT_FALSE(r.PeakDefined[1]);  // VLF ends at 0.04 Hz, below bin 12 (0.047)
  EXPECT_TRUE(r.PeakDefined[2]);
  EXPECT_GE(r.PeakFrequency[2], 0.04);
  EXPECT_LT(r.PeakFrequency[2], 0.15);
}

// Equal maxima: the lowest frequency wins; all zero: no peak, never the one
// an earlier segment or run stored.
TEST(SeqFFT, PeaksAreResetPerSegment) {
  TSegmentInput in = StandardInput();
  TSegmentResult flat = ComputeSegment(Bins(std::vector<double>(128, 2.0)), in);
  EXPECT_DOUBLE_EQ(flat.PeakFrequency[3], 0.15625);  // lowest HF bin (df 1/128)
  TSegmentResult zero = ComputeSegment(Bins(std::vector<double>(128, 0.0)), in);
  for (std::size_t b = 0; b < BandCount; ++b) {
    EXPECT_FALSE(zero.PeakDefined[b]);
    EXPECT_EQ(zero.PeakFrequency[b], 0);
  }

  // In a run: a sine, then a flat stretch in the same store positions.
  std::vector<double> rr(2048, 800);
  for (std::size_t i = 0; i < 1024; ++i) rr[i] += 10 * std::sin(2 * Pi * 0.25 * i * 0.5);
  LoadSeries(rr, 0.5);
  SegmentLength = 128;
  FFTPoints = 256;
  ASSERT_TRUE(RunSequentialFFT(PowerRectangular()).Valid);
  EXPECT_TRUE(TimeFrequencyResults.PeakDefined[3][0]);
  EXPECT_FALSE(TimeFrequencyResults.PeakDefined[3][7]);  // flat segment
  EXPECT_FALSE(TimeFrequencyResults.NuDefined[7]);       // T = 0: no n.u.
  EXPECT_EQ(TimeFrequencyResults.BandPowerNU[3][7], 0);
  EXPECT_FALSE(std::isnan(TimeFrequencyResults.TotalPowerNU[7]));
  WindowStart = 512;  // now segment 4 (flat) lands in position 0
  const TSeqFFTRun later = RunSequentialFFT(PowerRectangular());
  ASSERT_TRUE(later.Valid);
  EXPECT_EQ(later.FirstSegment, 4);
  EXPECT_FALSE(TimeFrequencyResults.PeakDefined[3][0]);
  EXPECT_EQ(TimeFrequencyResults.PeakFrequency[3][0], 0);
}

// A flat segment with normalised units: values stay plain, nothing is NaN.
TEST(SeqFFT, FlatSegmentWithNormalisedUnits) {
  LoadSeries(std::vector<double>(1024, 750), 0.5);
  SegmentLength = 64;
  FFTPoints = 128;
  TSeqFFTSettings s = PowerRectangular();
  s.NormalizedUnits = true;
  s.Smoothing = true;
  TSeqFFTSpectra spectra;
  ASSERT_TRUE(RunSequentialFFT(s, &spectra).Valid);
  for (double v : spectra.Plain) ASSERT_FALSE(std::isnan(v));
  for (std::size_t b = 0; b < BandCount; ++b) {
    EXPECT_EQ(TimeFrequencyResults.BandPowerNU[b][0], 0);
    EXPECT_FALSE(std::isnan(TimeFrequencyResults.BandPower[b][0]));
  }
  EXPECT_FALSE(TimeFrequencyResults.NuDefined[0]);
}

// The grid: a start off the grid begins at the next grid point; the count is
// the statistics engine's.
TEST(SeqFFT, SegmentGrid) {
  LoadSeries(std::vector<double>(4000, 800), 0.5);
  struct Case {
    double start, end;
    int32_t length, step;
    int32_t first, count;
  } cases[] = {
      {95, 2000, 60, 50, 4, 0},  // 30-s steps: first at 120 s
      {0, 2000, 33, 70, 0, 0},   // odd step, as CountSegments
      {0, 2000, 300, 100, 0, 6},
      {1, 2000, 300, 50, 1, 0},
  };
  for (const Case& c : cases) {
    WindowStart = c.start;
    WindowEnd = c.end;
    SegmentLength = c.length;
    SegmentStepPercent = c.step;
    FFTPoints = 64;
    const int32_t expected = CountSegments(c.length);
    const TSeqFFTRun run = RunSequentialFFT(PowerRectangular());
    KeepSequentialFFTRun(run);
    ASSERT_TRUE(run.Valid) << c.start << " " << c.length << " " << run.Status;
    EXPECT_EQ(run.FirstSegment, c.first);
    EXPECT_EQ(TimeFrequencyFirstSegment, c.first);
    EXPECT_EQ(run.Segments, expected);
    EXPECT_EQ(SegmentCount, expected);
    if (c.count) {
      EXPECT_EQ(run.Segments, c.count);
    }
    EXPECT_DOUBLE_EQ(SegmentCentre(run.FirstSegment),
                     c.first * c.length * c.step / 100.0 + c.length / 2.0);
  }
}

TEST(SeqFFT, ShortStretchesComputeNothing) {
  LoadSeries(std::vector<double>(400, 800), 0.5);
  TimeFrequencyFirstSegment = 7;
  TimeFrequencyResults.SegmentsDone = 5;
  TimeFrequencyResults.BandPower[0][0] = 42;
  SegmentLength = 101;  // 200 s hold less than two
  const TSeqFFTRun none = RunSequentialFFT(PowerRectangular());
  KeepSequentialFFTRun(none);
  EXPECT_FALSE(none.Valid);
  EXPECT_FALSE(SegmentsAvailable);
  EXPECT_EQ(TimeFrequencyFirstSegment, 7);
  EXPECT_EQ(TimeFrequencyResults.SegmentsDone, 5);
  SegmentLength = 100;
  SegmentStepPercent = 100;
  WindowEnd = 250;
  WindowStart = 1;  // only segment 1 (100 .. 200) lies inside
  const TSeqFFTRun one = RunSequentialFFT(PowerRectangular());
  KeepSequentialFFTRun(one);
  EXPECT_FALSE(one.Valid);
  EXPECT_EQ(TimeFrequencyResults.SegmentsDone, 1);
  EXPECT_FALSE(SegmentsAvailable);
  EXPECT_EQ(TimeFrequencyResults.BandPower[0][0], 42);
}

// The run changes none of the program's segment state: it carries it, and
// keeping it puts in what the run got to (a run stopped before it counted or
// stored leaves the count or the last run's store as they were).
TEST(SeqFFT, RunCarriesTheSegmentStateItsKeeperPutsIn) {
  struct Case {
    const char* name;
    double start, end;
    int32_t length;
    bool available;
    int32_t count, first, done;  // after keeping; -1: left as it was
  } cases[] = {
      {"whole run", 0, 2048, 128, true, 16, 0, 16},
      {"less than two segments", 0, 200, 101, false, -1, -1, -1},
      {"one segment", 1, 250, 100, false, 1, 1, 1},
      {"past the samples", 0, 2200, 128, true, 17, -1, -1},
  };
  constexpr int32_t count0 = 333, first0 = 77, done0 = 55;
  for (const Case& c : cases) {
    LoadSeries(std::vector<double>(4096, 800), 0.5);  // 2048 s
    WindowStart = c.start;
    WindowEnd = c.end;
    SegmentLength = c.length;
    SegmentStepPercent = 100;
    FFTPoints = 64;
    SegmentsAvailable = !c.available;
    SegmentCount = count0;
    TimeFrequencyFirstSegment = first0;
    TimeFrequencyResults.SegmentsDone = done0;
    const TSeqFFTRun run = RunSequentialFFT(PowerRectangular());
    EXPECT_EQ(SegmentsAvailable, !c.available) << c.name;
    EXPECT_EQ(SegmentCount, count0) << c.name;
    EXPECT_EQ(TimeFrequencyFirstSegment, first0) << c.name;
    EXPECT_EQ(TimeFrequencyResults.SegmentsDone, done0) << c.name;
    KeepSequentialFFTRun(run);
    EXPECT_EQ(SegmentsAvailable, c.available) << c.name;
    EXPECT_EQ(SegmentCount, c.count < 0 ? count0 : c.count) << c.name;
    EXPECT_EQ(TimeFrequencyFirstSegment, c.first < 0 ? first0 : c.first) << c.name;
    EXPECT_EQ(TimeFrequencyResults.SegmentsDone, c.done < 0 ? done0 : c.done) << c.name;
  }
}

// A stretch beyond 10,000 segment steps from the record start (60-s segments
// at 10 %, past 16.7 h) is stored whole, from position 0.
TEST(SeqFFT, LateStretchIsStoredWhole) {
  const double dt = 0.5;
  std::vector<double> rr(static_cast<std::size_t>(17.5 * 3600 / dt));
  for (std::size_t i = 0; i < rr.size(); ++i) rr[i] = 800 + 20 * std::sin(2 * Pi * 0.1 * i * dt);
  LoadSeries(rr, dt);
  SegmentLength = 60;
  SegmentStepPercent = 10;
  FFTPoints = 64;
  WindowStart = 16.8 * 3600;
  WindowEnd = 17.4 * 3600;
  const TSeqFFTRun run = RunSequentialFFT(PowerRectangular());
  ASSERT_TRUE(run.Valid) << run.Status;
  EXPECT_EQ(run.FirstSegment, 10080);
  EXPECT_EQ(run.Segments, CountSegments(60));
  EXPECT_GT(TimeFrequencyResults.BandPower[2][static_cast<std::size_t>(run.Segments - 1)], 0);
}

// A count the dialog does not offer for the length becomes its default; an
// offered one is kept. The check writes nothing: neither FFTPoints nor the
// preference changes.
TEST(SeqFFT, FFTPointsTable) {
  struct Case {
    double dt;
    int32_t length, points, used, byDefault;
  } cases[] = {
      {0.5, 32, 64, 64, 64},         {0.5, 32, 128, 64, 64},     {0.5, 64, 64, 64, 128},
      {0.5, 64, 128, 128, 128},      {0.5, 300, 256, 256, 512},  {0.5, 300, 1024, 512, 512},
      {0.5, 300, 100, 512, 512},     {0.5, 300, 32, 512, 512},   {0.5, 5000, 2048, 2048, 2048},
      {0.5, 5000, 4096, 2048, 2048}, {0.5, 1024, 0, 2048, 2048}, {0.5, 1023, 2048, 1024, 1024},
      {0.1, 60, 64, 64, 512},        {0.1, 60, 512, 512, 512},   {0.1, 60, 1024, 512, 512},
      {0.1, 300, 2048, 2048, 2048}};
  for (const Case& c : cases) {
    FFTPoints = 777;
    Slot(Common::Tachogram::FFTPoints) = 777;
    bool replaced = false;
    EXPECT_EQ(CheckedFFTPoints(c.length, c.points, c.dt, &replaced), c.used)
        << c.dt << " " << c.length << " " << c.points;
    EXPECT_EQ(replaced, c.used != c.points);
    EXPECT_EQ(FFTPoints, 777);
    EXPECT_EQ(Slot(Common::Tachogram::FFTPoints), 777);
    EXPECT_EQ(SegFFTDefaultPoints(c.length, c.dt), c.byDefault);
  }
}

// The small-animal long-term edition as shipped (60-s segments at 0.1 s): a
// 4-ms oscillation at 0.4 Hz that leaves the first 10 s of every segment flat
// is found in every segment, at its frequency. A spectrum of the segment's
// first 6.4 s would see none of it.
TEST(SeqFFT, ShippedSmallAnimalSegmentsAreTakenWhole) {
  constexpr double dt = RatInterval;
  LoadSeries(RatSeries(), dt);
  DecodeEdition('g');
  ProgramFolder = FIXTURE_DIR "/../../../data";
  SettingsMessages messages;
  LoadCommonSettings(messages);
  ReadSettingsKeys(TBiggerIniFile(ProgramFile(CurrentEdition().SettingsFile)), messages);
  ASSERT_TRUE(messages.empty()) << messages.front();

  EXPECT_EQ(SegmentLength, 60);
  ExpectRatOscillationInEverySegment(RunShippedSpectrum(), 512);
}

// An edition-g folder used before: its common block holds 64 FFT points, what
// the earlier segment dialog left for 60-s segments, and the settings save at
// exit. The first start takes the present default and says so; the exit saves
// the block with the mark, so the next start is silent and a count chosen in
// the segment dialog afterwards is kept.
TEST(SeqFFT, CommonBlockFromEarlierVersionsTakesWholeSegments) {
  TempFolder folder;
  DecodeEdition('g');
  const auto& e = CurrentEdition();
  const std::string data = FIXTURE_DIR "/../../../data/";
  for (const std::string name :
       {e.SettingsFile, e.CustomFile, e.StandardFile, e.PresentationFile, e.CommonFile})
    for (const std::string& file : {name, DefaultCopyName(name)})
      std::filesystem::copy_file(data + file, folder / file);
  const auto line = [&](int slot) {
    std::istringstream lines(TempFolder::Read(folder / e.CommonFile));
    std::string text;
    for (int k = 1; k <= slot; ++k) std::getline(lines, text);
    return text.substr(0, text.find('\r'));
  };
  ASSERT_EQ(line(205), "512");
  {
    // The block as earlier versions shipped and saved it: 64 in line 205.
    PreferenceTable earlier{};
    ASSERT_TRUE(ParsePreferenceTable(TempFolder::Read(folder / e.CommonFile), earlier));
    std::string text;
    for (int k = 1; k <= PreferenceSlots; ++k)
      text += std::to_string(k == 205 ? 64 : earlier[static_cast<std::size_t>(k)]) + "\r\n";
    TempFolder::Write(folder / e.CommonFile, text);
  }
  platform::MemoryRegistry registry;
  registry.WriteString("ProgramDir", folder.Path().string());
  const auto start = [&] {
    LoadSeries(RatSeries(), RatInterval);
    TStartupInput input;
    input.Edition = 'g';
    input.Registry = &registry;
    input.ExecutableFolder = folder.Path().string();
    return StartProgram(input);
  };
  const auto exit = [](TStartupState& state) {
    platform::ScriptedPrompt prompt;
    const SettingsMessages messages = CloseProgram(state, prompt, {});
    EXPECT_TRUE(messages.empty()) << messages.front();
  };

  TStartupState state = start();
  EXPECT_EQ(state.Messages,
            SettingsMessages{"Value 64 of the FFT data points (line 205 of \"" +
                             (folder / e.CommonFile).string() +
                             "\") is the only count earlier versions offered for 60-s segments; "
                             "512 is used. Set Time Segment chooses another count."});
  ExpectRatOscillationInEverySegment(RunShippedSpectrum(), 512);
  exit(state);
  EXPECT_EQ(line(205), "512");
  EXPECT_EQ(line(313), "1");

  state = start();
  EXPECT_TRUE(state.Messages.empty()) << state.Messages.front();
  ExpectRatOscillationInEverySegment(RunShippedSpectrum(), 512);
  KeepFFTPoints(64);  // the segment dialog confirmed with the smallest count
  exit(state);

  state = start();
  EXPECT_TRUE(state.Messages.empty()) << state.Messages.front();
  EXPECT_EQ(RunShippedSpectrum().FFTPoints, 64);
  exit(state);
  EXPECT_EQ(line(205), "64");
}

TEST(SeqFFT, FrequencySwitchSeparatesSegments) {
  const double dt = 0.5, sw = 1800;
  std::vector<double> rr(static_cast<std::size_t>(2 * sw / dt));
  double phase = 0;
  for (std::size_t i = 0; i < rr.size(); ++i) {
    const double t = i * dt;
    rr[i] = 850 + 25 * std::sin(phase);
    phase += 2 * Pi * (t < sw ? 0.1 : 0.25) * dt;
  }
  LoadSeries(rr, dt);
  SegmentLength = 120;
  SegmentStepPercent = 50;
  FFTPoints = 128;
  TSeqFFTSettings s = PowerRectangular();
  s.WindowKind = 1;  // Hanning
  s.NuLowLimit = 0.003;
  const TSeqFFTRun run = RunSequentialFFT(s);
  ASSERT_TRUE(run.Valid);
  const double step = SegmentLength * SegmentStepPercent / 100.0, df = 1 / (FFTPoints * dt);
  int before = 0, after = 0;
  for (int j = 0; j < run.Segments; ++j) {
    const auto p = static_cast<std::size_t>(j);
    const double start = (run.FirstSegment + j) * step;
    // Only the first M samples enter the spectrum.
    const double end = start + FFTPoints * dt;
    if (end <= sw) {
      ++before;
      EXPECT_GT(TimeFrequencyResults.BandPowerNU[2][p], 90) << j;
      EXPECT_NEAR(TimeFrequencyResults.PeakFrequency[2][p], 0.1, df) << j;
    } else if (start >= sw) {
      ++after;
      EXPECT_GT(TimeFrequencyResults.BandPowerNU[3][p], 90) << j;
      EXPECT_NEAR(TimeFrequencyResults.PeakFrequency[3][p], 0.25, df) << j;
    }
  }
  EXPECT_GE(before, 10);
  EXPECT_GE(after, 10);
}

// The segment spectrum is the FFT window's spectrum of the same samples.
TEST(SeqFFT, SegmentSpectraEqualTheFFTWindow) {
  std::vector<double> rr(4096);
  for (std::size_t i = 0; i < rr.size(); ++i)
    rr[i] = 780 + 40 * std::sin(0.07 * i) + 9 * std::sin(0.9 * i + 1) + 0.001 * i * i / 100;
  LoadSeries(rr, 0.5);
  SegmentLength = 256;
  FFTPoints = 512;
  // In the small-animal editions both show ms (ms²/Hz), so that one scale
  // limit means the same in both windows.
  const std::tuple<int, int, bool> cases[] = {
      {0, 1, false}, {0, 3, false},  {1, 1, false},  {1, 3, false}, {5, 1, false},
      {5, 3, false}, {11, 1, false}, {11, 3, false}, {1, 1, true},  {1, 3, true}};
  for (const auto& [window, kind, animal] : cases) {
    SmallAnimalEdition = animal;
    TSeqFFTSettings s = PowerRectangular();
    s.SpectrumKind = kind;
    s.WindowKind = window;
    TSeqFFTSpectra spectra;
    ASSERT_TRUE(RunSequentialFFT(s, &spectra).Valid);
    // The FFT window on the samples 1536 .. 2047: a stretch of 1024
    // samples analyses its first 512.
    const double start = WindowStart, end = WindowEnd;
    WindowStart = 768;
    WindowEnd = 768 + 512;
    ResampledFirstIndex = 1536;
    const TFFTSignal signal = BuildFFTSignal(CurrentSpectralStretch());
    WindowStart = start;
    WindowEnd = end;
    ResampledFirstIndex = 0;
    ASSERT_EQ(signal.Size.AnalysedPoints, 512);
    TFFTSettings f;
    f.SpectrumKind = kind;
    f.WindowKind = window;
    TFFTEngine engine;
    engine.SetSignal(signal.Samples, signal.SampleTime);
    const TSpectrumData expected = engine.Compute(FFTOptionsOf(f));
    const int j = 3;  // segment 3 starts at sample 3 x 512
    ASSERT_EQ(expected.Length(), spectra.Bins);
    for (int i = 0; i < spectra.Bins; ++i)
      ASSERT_EQ(spectra.PlainRow(j)[i], expected.Values[static_cast<std::size_t>(i)])
          << window << " " << kind << " " << animal << " " << i;
  }
  SmallAnimalEdition = false;
}

// Nothing of a run that would read past the series is stored.
TEST(SeqFFT, BoundsAreCheckedBeforeTheRun) {
  LoadSeries(std::vector<double>(1000, 800), 0.5);
  WindowEnd = 600;  // the stretch claims more than the 500 s of samples
  SegmentLength = 100;
  FFTPoints = 128;
  TimeFrequencyResults.SegmentsDone = 9;
  TimeFrequencyResults.BandPower[2][0] = 5;
  const TSeqFFTRun run = RunSequentialFFT(PowerRectangular());
  KeepSequentialFFTRun(run);
  EXPECT_FALSE(run.Valid);
  EXPECT_FALSE(run.Status.empty());
  EXPECT_EQ(TimeFrequencyResults.SegmentsDone, 9);
  EXPECT_EQ(TimeFrequencyResults.BandPower[2][0], 5);
}

TEST(SeqFFT, SettingsFromTheCommonSlots) {
  ResetVariables();
  Slot(Common::FFT::SpectrumKind) = 1;
  Slot(Common::FFT::WindowKind) = 7;
  Slot(Common::TimeFrequency::Smoothing) = 1;
  Slot(Common::TimeFrequency::SmoothIndex) = 0;
  Slot(Common::Spectral::NuLowLimit) = 300;
  SegmentLength = 120;
  SegmentStepPercent = 50;
  FFTPoints = 128;
  TSeqFFTSettings s = ReadSeqFFTSettings();
  EXPECT_EQ(s.SegmentLength, 120);
  EXPECT_EQ(s.SegmentStepPercent, 50);
  EXPECT_EQ(s.FFTPoints, 128);
  EXPECT_EQ(s.SpectrumKind, 1);
  EXPECT_EQ(s.WindowKind, 7);
  EXPECT_TRUE(s.Smoothing);
  EXPECT_EQ(s.SmoothIndex, 12);
  EXPECT_DOUBLE_EQ(s.NuLowLimit, 0.003);
  Slot(Common::FFT::WindowKind) = 40;
  Slot(Common::TimeFrequency::SmoothIndex) = 5;
  s = ReadSeqFFTSettings();
  EXPECT_EQ(s.WindowKind, 11);
  EXPECT_EQ(s.SmoothIndex, 5);
}

// Segments of data/RRIsamples/14046.RRI against the numpy rebuild of the chain
// (make_tf_reference.py): band powers and n.u. within 1e-6 relative.
TEST(SeqFFTReference, Record14046MatchesNumpy) {
  ASSERT_TRUE(belvaro::testing::LoadSampleRecord("14046.RRI"));
  std::ifstream input(FIXTURE_DIR "/tf_14046_input.txt");
  int first = 0, count = 0;
  double dt = 0;
  input >> first >> count >> dt;
  for (int i = 0; i < count; ++i) {
    double rr = 0;
    input >> rr;
    ASSERT_NEAR(ResampledRR[static_cast<std::size_t>(first + i)], rr, 1e-4) << i;
  }

  StandardBands();
  MaxSegments = 10000;
  WindowStart = 36000;
  WindowEnd = 37800;
  SegmentLength = 300;
  SegmentStepPercent = 50;
  FFTPoints = 512;
  std::ifstream ref(FIXTURE_DIR "/tf_14046_reference.txt");
  std::string word;
  int firstSegment = 0, segments = 0;
  ref >> word >> firstSegment >> segments;
  int cases = 0;
  while (ref >> word) {
    ASSERT_EQ(word, "case");
    std::string window, kind;
    int m = 0;
    ref >> window >> kind >> m;
    TSeqFFTSettings s = PowerRectangular();
    s.WindowKind = window == "hanning" ? 1 : 0;
    s.SpectrumKind = kind == "power" ? 3 : 1;
    s.Smoothing = m > 0;
    s.SmoothIndex = m;
    s.NuLowLimit = 0.003;
    const TSeqFFTRun run = RunSequentialFFT(s);
    ASSERT_TRUE(run.Valid) << run.Status;
    ASSERT_EQ(run.FirstSegment, firstSegment);
    ASSERT_EQ(run.Segments, segments);
    for (int line = 0; line < segments * BandCount; ++line) {
      int seg = 0, b = 0;
      double power = 0, nu = 0, peak = 0;
      ref >> seg >> b >> power >> nu >> peak;
      const auto j = static_cast<std::size_t>(seg - firstSegment),
                 band = static_cast<std::size_t>(b);
      const auto& r = TimeFrequencyResults;
      EXPECT_NEAR(r.BandPower[band][j], power, 1e-6 * std::fabs(power) + 1e-9)
          << window << " " << kind << " " << seg << " " << b;
      EXPECT_NEAR(r.BandPowerNU[band][j], nu, 1e-6 * std::fabs(nu) + 1e-9);
      // The DC bin's residue after the mean is removed decides a ULF "peak"
      // at 0 Hz in either implementation; the other peaks must agree.
      if (b == 0) continue;
      if (peak < 0) {
        EXPECT_FALSE(r.PeakDefined[band][j]) << seg << " " << b;
      } else {
        EXPECT_DOUBLE_EQ(r.PeakFrequency[band][j], peak) << seg << " " << b;
      }
    }
    ++cases;
  }
  EXPECT_EQ(cases, 3);
}

namespace {

// A series of `n` samples with slow, LF and HF waves and a ragged rest.
std::vector<double> WavySeries(std::size_t n) {
  std::vector<double> rr(n);
  for (std::size_t i = 0; i < rr.size(); ++i)
    rr[i] = 820 + 35 * std::sin(0.19 * i) + 14 * std::sin(1.1 * i + 0.3) +
            25 * std::sin(0.004 * i) + (i * 7919 % 13);
  return rr;
}

// Settings of a run: spectrum kind, window, smoothing, normalised units.
struct RunCase {
  int kind, window;
  bool smoothing, nu;
  // The settings with these, the n.u. limit at 0.003 Hz.
  TSeqFFTSettings Settings(int smoothIndex) const {
    TSeqFFTSettings s = PowerRectangular();
    s.SpectrumKind = kind;
    s.WindowKind = window;
    s.Smoothing = smoothing;
    s.SmoothIndex = smoothIndex;
    s.NuLowLimit = 0.003;
    s.NormalizedUnits = nu;
    return s;
  }
};

// Every segment of a run, spectrum and band pass, is what one segment computed
// on its own gives, to the bit: across many blocks of shared samples, with
// and without smoothing and normalised units.
TEST(SeqFFT, RunEqualsEachSegmentComputedAlone) {
  const std::vector<double> rr = WavySeries(24000);
  using Case = RunCase;
  for (const Case c : {Case{3, 1, false, false}, Case{1, 0, true, true}, Case{2, 3, true, false}}) {
    LoadSeries(rr, 0.5);
    SegmentLength = 128;
    FFTPoints = 256;
    SegmentStepPercent = 7;  // 8.96 s: starts alternate between 17 and 18 samples apart
    const TSeqFFTSettings s = c.Settings(5);
    TSeqFFTSpectra spectra;
    const TSeqFFTRun run = RunSequentialFFT(s, &spectra);
    ASSERT_TRUE(run.Valid) << run.Status;
    ASSERT_GT(run.Segments, 1000);

    TSegmentInput in;
    in.NuLowLimit = s.NuLowLimit;
    in.Smoothing = s.Smoothing;
    in.SmoothIndex = s.SmoothIndex;
    in.NormalizedUnits = s.NormalizedUnits;
    in.Low = BandLow;
    in.High = BandHigh;
    in.Enabled = BandEnabled;
    in.AmplitudeBands = c.kind != 3;
    dsp::TFFTOptions options;  // the phases computed, as any other caller has them
    options.SpectrumType = SpectrumTypeOf(c.kind);
    options.Window = WindowListWindows[static_cast<std::size_t>(c.window)];
    TFFTEngine engine;
    std::vector<double> samples(256);
    int mismatches = 0;
    for (int j = 0; j < run.Segments; ++j) {
      const auto start = static_cast<std::size_t>(std::llround(j * 256 * 7 / 100.0));
      for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = ResampledRR[start + i] / 100.0;
      engine.SetSignal(samples, 256 * 0.5);
      const TSpectrumData alone = engine.Compute(options);
      const TSegmentResult r = ComputeSegment(alone, in);
      const auto p = static_cast<std::size_t>(j);
      bool same = TimeFrequencyResults.TotalPower[p] == r.TotalPower &&
                  TimeFrequencyResults.TotalPowerNU[p] == r.TotalPowerNU &&
                  TimeFrequencyResults.NuDefined[p] == r.NuDefined;
      for (std::size_t b = 0; b < BandCount; ++b)
        same = same && TimeFrequencyResults.BandPower[b][p] == r.BandPower[b] &&
               TimeFrequencyResults.BandPowerNU[b][p] == r.BandPowerNU[b] &&
               TimeFrequencyResults.PeakFrequency[b][p] == r.PeakFrequency[b] &&
               TimeFrequencyResults.PeakDefined[b][p] == r.PeakDefined[b];
      for (int i = 0; i < spectra.Bins; ++i)
        same = same && spectra.PlainRow(j)[i] == alone.Values[static_cast<std::size_t>(i)] / r.Base;
      if (!same && ++mismatches <= 3) ADD_FAILURE() << "segment " << j << " kind " << c.kind;
    }
    EXPECT_EQ(mismatches, 0) << c.kind;
    for (int i = 0; i < spectra.Bins; ++i)
      EXPECT_EQ(spectra.Frequencies[static_cast<std::size_t>(i)], i * (1 / (2 * 0.5)) / 128) << i;
  }
}

// A run in one part and in several gives the same bits in every stored
// value and every 3-D row, whatever the settings: the parts split the
// segments at other places, more parts than are worth it included.
TEST(SeqFFT, RunInPartsEqualsRunInOne) {
  const std::vector<double> rr = WavySeries(30000);
  using Case = RunCase;
  auto bytes = [](const void* p, std::size_t n) {
    return std::string(static_cast<const char*>(p), n);
  };
  for (const Case c : {Case{3, 0, false, false}, Case{1, 1, true, true}, Case{2, 11, true, false},
                       Case{3, 9, false, true}}) {
    LoadSeries(rr, 0.5);
    SegmentLength = 128;
    FFTPoints = 256;
    SegmentStepPercent = 3;
    const TSeqFFTSettings s = c.Settings(6);
    std::string first;
    for (int parts : {1, 2, 3, 8, 64}) {
      TimeFrequencyResults = {};
      TSeqFFTSpectra spectra;
      const TSeqFFTRun run = RunSequentialFFT(s, &spectra, parts);
      ASSERT_TRUE(run.Valid) << run.Status;
      ASSERT_GT(run.Segments, 3000);
      const auto n = static_cast<std::size_t>(run.Segments);
      const auto& r = TimeFrequencyResults;
      std::string all = bytes(&run.SegmentsDone, sizeof run.SegmentsDone);
      for (std::size_t b = 0; b < BandCount; ++b)
        all += bytes(r.BandPower[b].data(), 8 * n) + bytes(r.BandPowerNU[b].data(), 8 * n) +
               bytes(r.PeakFrequency[b].data(), 8 * n) + bytes(r.PeakDefined[b].data(), n);
      all += bytes(r.TotalPower.data(), 8 * n) + bytes(r.TotalPowerNU.data(), 8 * n) +
             bytes(r.NuDefined.data(), n);
      for (const auto* v :
           {&spectra.Frequencies, &spectra.Centres, &spectra.Plain, &spectra.Smoothed})
        all += bytes(v->data(), 8 * v->size());
      if (parts == 1) {
        EXPECT_EQ(spectra.Smoothed.empty(), !c.smoothing);
        first = all;
      } else {
        EXPECT_TRUE(all == first) << "kind " << c.kind << " window " << c.window << ", " << parts
                                  << " parts";
      }
    }
  }
}

// The run works on the segment settings it is given, not on the globals, and
// says which count it used; a count not offered for the length is replaced
// in the run alone.
TEST(SeqFFT, RunTakesItsSegmentSettings) {
  LoadSeries(WavySeries(4096), 0.5);
  SegmentLength = 128;
  SegmentStepPercent = 100;
  FFTPoints = 256;
  Slot(Common::Tachogram::FFTPoints) = 256;
  const TSeqFFTSettings given = PowerRectangular();
  TSeqFFTSpectra expected;
  const TSeqFFTRun reference = RunSequentialFFT(given, &expected);
  ASSERT_TRUE(reference.Valid) << reference.Status;
  EXPECT_EQ(reference.FFTPoints, 256);
  EXPECT_FALSE(reference.FFTPointsReplaced);
  // Other globals: the run still takes the settings' grid and size.
  SegmentLength = 64;
  SegmentStepPercent = 50;
  FFTPoints = 64;
  TSeqFFTSpectra spectra;
  const TSeqFFTRun run = RunSequentialFFT(given, &spectra);
  ASSERT_TRUE(run.Valid) << run.Status;
  EXPECT_EQ(run.FFTPoints, 256);
  EXPECT_EQ(run.Segments, reference.Segments);
  EXPECT_EQ(spectra.Centres, expected.Centres);
  EXPECT_EQ(spectra.Plain, expected.Plain);

  TSeqFFTSettings unoffered = given;
  unoffered.FFTPoints = 1024;  // more than 128 s of 0.5-s samples
  const TSeqFFTRun replaced = RunSequentialFFT(unoffered);
  ASSERT_TRUE(replaced.Valid) << replaced.Status;
  EXPECT_EQ(replaced.FFTPoints, 256);
  EXPECT_TRUE(replaced.FFTPointsReplaced);
  EXPECT_EQ(FFTPoints, 64);
  EXPECT_EQ(Slot(Common::Tachogram::FFTPoints), 256);
  // A run that stops before the check reports the count it was given.
  unoffered.SegmentLength = 5000;
  const TSeqFFTRun none = RunSequentialFFT(unoffered);
  EXPECT_FALSE(none.Valid);
  EXPECT_EQ(none.FFTPoints, 1024);
  EXPECT_FALSE(none.FFTPointsReplaced);
}

}  // namespace

// ---- Powers in ms² -------------------------------------------------------------------

namespace {

// Segments of L seconds without overlap, M points each, standard bands.
void SegmentGrid(int32_t length, int32_t points) {
  StandardBands();
  SegmentStepPercent = 100;
  MaxSegments = 10000;
  SegmentLength = length;
  FFTPoints = points;
}

}  // namespace

// The reference sine series (make_reference_sine.py) over 30 min in 300-s
// segments of 512 points: every segment holds LF 450 and HF 200 ms² within
// 3 %, with the rectangular and the Hanning window.
TEST(SeqFFTPower, ReferenceSineInEverySegment) {
  using namespace belvaro::testing;
  ASSERT_TRUE(LoadRRSeries(ReferenceSineRR(1810)));
  WindowEnd = 1800;
  SegmentGrid(300, 512);
  for (int window : {0, 1}) {
    TSeqFFTSettings s = PowerRectangular();
    s.WindowKind = window;
    const TSeqFFTRun run = RunSequentialFFT(s);
    ASSERT_TRUE(run.Valid) << run.Status;
    ASSERT_EQ(run.Segments, 6);
    for (int j = 0; j < run.Segments; ++j) {
      const auto p = static_cast<std::size_t>(j);
      EXPECT_NEAR(TimeFrequencyResults.BandPower[2][p] / ReferenceLF, 1.0, 0.03)
          << window << " " << j;
      EXPECT_NEAR(TimeFrequencyResults.BandPower[3][p] / ReferenceHF, 1.0, 0.03)
          << window << " " << j;
    }
  }
}

// The FFT window and the time-frequency analysis on the same stretch of
// 100.RRI (the first 512 samples) give the same LF, HF and total within 3 %.
TEST(SeqFFTPower, FFTWindowAndTimeFrequencyAgree) {
  ASSERT_TRUE(belvaro::testing::LoadSampleRecord("100.RRI"));
  WindowStart = 0;
  WindowEnd = 512;  // 1024 samples: the FFT window analyses the first 512
  SegmentGrid(256, 512);
  for (int window : {0, 1}) {
    TSeqFFTSettings s = PowerRectangular();
    s.WindowKind = window;
    const TSeqFFTRun run = RunSequentialFFT(s);
    ASSERT_TRUE(run.Valid) << run.Status;
    TFFTSettings f;
    f.SpectrumKind = 3;
    f.WindowKind = window;
    const TFFTSignal signal = BuildFFTSignal(CurrentSpectralStretch());
    ASSERT_EQ(signal.Size.AnalysedPoints, 512);
    TFFTEngine engine;
    engine.SetSignal(signal.Samples, signal.SampleTime);
    const TFFTResults r =
        ComputeFFTPass(engine.Compute(FFTOptionsOf(f)), FFTPassInput(f, 1)).Results;
    for (std::size_t b : {std::size_t{2}, std::size_t{3}})
      EXPECT_NEAR(TimeFrequencyResults.BandPower[b][0] / r.BandPower[b], 1.0, 0.03)
          << window << " " << b;
    EXPECT_NEAR(TimeFrequencyResults.TotalPower[0] / r.TotalPower, 1.0, 0.03) << window;
  }
}

// The series in the small-animal edition with the time-frequency
// defaults (Hanning, power): at 64 points (df 0.156 Hz) the trapezoids gave
// every segment LF 6.01 and HF 4.48 ms² (LF/HF 1.34); scipy's periodogram of
// the same samples gives LF 7.87 and HF 4.50 (1.76). At every length each
// band is its bins' sum, and a sine two bins or more inside its band keeps
// its power (8 and 4.5 ms²).
TEST(SeqFFTPower, CoarseResolutionBandsAreTheirBinsSum) {
  using namespace belvaro::testing;
  const auto rows = ReadCoarseBands(FIXTURE_DIR "/../spectral/coarse_bands_reference.txt");
  ASSERT_EQ(rows.size(), 8u);
  LoadSeries(CoarseSeries(20480 + 2048), CoarseDt);
  SmallAnimalEdition = true;
  SmallAnimalBands();
  SegmentLength = 1024;  // 10,240 samples a segment: every length up to 2,048 is offered
  TSeqFFTSettings s = PowerRectangular();
  s.WindowKind = 1;
  for (int points : {64, 128, 512, 2048}) {
    s.FFTPoints = points;
    const TSeqFFTRun run = RunSequentialFFT(s);
    ASSERT_TRUE(run.Valid) << run.Status;
    ASSERT_EQ(run.FFTPoints, points);
    ASSERT_EQ(run.Segments, 2);
    const double df = 1 / (points * CoarseDt);
    for (const TCoarseBands& ref : rows) {
      if (ref.Points != points) continue;
      const auto j = static_cast<std::size_t>(ref.Start / 10240);
      const double lf = TimeFrequencyResults.BandPower[2][j];
      const double hf = TimeFrequencyResults.BandPower[3][j];
      const std::string what = std::to_string(points) + " points, segment " + std::to_string(j);
      EXPECT_NEAR(lf / ref.LF, 1.0, 0.03) << what;
      EXPECT_NEAR(hf / ref.HF, 1.0, 0.03) << what;
      EXPECT_NEAR((lf / hf) / (ref.LF / ref.HF), 1.0, 0.03) << what;
      if (WellInside(CoarseLFHz, 0, df)) {
        EXPECT_NEAR(lf / CoarseLF, 1.0, 0.03) << what;
      }
      if (WellInside(CoarseHFHz, 1, df)) {
        EXPECT_NEAR(hf / CoarseHF, 1.0, 0.03) << what;
      }
      EXPECT_NEAR(TimeFrequencyResults.BandPowerNU[2][j] / TimeFrequencyResults.BandPowerNU[3][j],
                  lf / hf, 1e-9)
          << what;
      EXPECT_NEAR(TimeFrequencyResults.PeakFrequency[3][j], CoarseHFHz, df) << what;
    }
  }
  SmallAnimalEdition = false;
}
