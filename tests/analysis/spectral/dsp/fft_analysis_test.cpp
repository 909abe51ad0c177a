/*
 * Tests the FFT spectrum component against signals whose spectra are known exactly. Each test
 * links a TSpectrumPoint channel with SetMPoint, sizes it, writes samples and sets options. It
 * then calls AnalyzeData, or TryAnalyzeData, and reads ResultSpectrum values, phases, marks or
 * derived measures. The cases cover amplitude scaling per window and spectrum type, the decibel
 * views, table and window caching, and averaging. They also cover peak search, distortion
 * measures, interpolation, peak filtering, the inverse transform and the error texts. Window
 * weights are also checked against rows read from a fixture file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/spectral/dsp/DspErrors.h"
#include "analysis/spectral/dsp/SignalAnalysis.h"

using namespace belvaro::dsp;

namespace {

constexpr double kPi = std::numbers::pi;

// A channel of n samples every dt seconds with its FFT component, sized the
// way the windows do it: Length, then SampleTime, then the samples.
struct Rig {
  TSpectrumPoint point;
  TFFTAnalysis fft;
  Rig(int n, double dt) {
    fft.SetMPoint(&point);
    point.SetLength(n);
    // SetSampleTime takes the duration of the whole record, not the sample interval: 512 * 0.2 =
    // 102.4 s, which gives the 1/102.4 Hz bin step checked below.
    point.SetSampleTime(n * dt);
  }
  void Fill(const std::function<double(int)>& f) {
    // Writes straight into the channel's time-signal buffer, so the channel must already be sized.
    for (int j = 0; j < point.Length(); ++j) point.TimeSignal()->Samples()[j] = f(j);
  }
  const double* Values() const { return fft.ResultSpectrum.Values(); }
};

// 512 samples every 0.2 s: bin 10 is 0.09765625 Hz.
void Sine(Rig& rig, double amplitude, double bin = 10, double phase = 0) {
  // The period is fixed at 512 samples whatever the rig length, so on a 512-sample rig an integer
  // bin puts whole cycles in the record and no leakage occurs.
  rig.Fill([&](int j) { return amplitude * std::sin(2 * kPi * bin * j / 512 + phase); });
}

// Expected bins for amplitude 2.5: RMS is a/sqrt(2), about 1.768, and power is a*a = 6.25. Hanning
// leaves the peak at a but puts a/2 into bins 9 and 11, which is (a/2)^2 = 1.5625 in power.
TEST(FFTAnalysis, OnBinSineScalesToItsAmplitude) {
  struct Case {
    TTimeWindow window;
    TSpectrumType type;
    double peak, neighbour;
  };
  const double a = 2.5;
  for (const Case c :
       {Case{wtRectangular, stAmplt, a, 0}, Case{wtHanning, stAmplt, a, a / 2},
        Case{wtRectangular, stRMS, a * 0.707106781, 0}, Case{wtRectangular, stPower, a * a, 0},
        Case{wtHanning, stPower, a * a, a * a / 4}}) {
    Rig rig(512, 0.2);
    Sine(rig, a);
    rig.fft.SetSpectrumType(c.type);
    rig.fft.SetWindow(c.window);
    rig.fft.AnalyzeData();
    const TSpectrum& s = rig.fft.ResultSpectrum;
    // 512 real samples yield 512/2 = 256 bins.
    ASSERT_EQ(s.Length(), 256);
    EXPECT_DOUBLE_EQ(s.FrequencyStep(), 1 / 102.4);
    EXPECT_DOUBLE_EQ(10 * s.FrequencyStep(), 0.09765625);
    EXPECT_NEAR(rig.Values()[10], c.peak, 1e-9) << c.window << " " << c.type;
    EXPECT_NEAR(rig.Values()[9], c.neighbour, 1e-9) << c.window << " " << c.type;
    EXPECT_NEAR(rig.Values()[11], c.neighbour, 1e-9) << c.window << " " << c.type;
    // Every bin beyond the peak and its two neighbours must be empty to 1e-9, which holds only
    // because the sine has an integer number of cycles.
    for (int i = 0; i < 256; ++i) {
      if (std::abs(i - 10) > 1) {
        EXPECT_NEAR(rig.Values()[i], 0, 1e-9) << i;
      }
    }
    EXPECT_TRUE(rig.fft.Valid());
  }
}

TEST(FFTAnalysis, PhaseRefersToTheInputOrder) {
  Rig sine(512, 0.2);
  Sine(sine, 1);
  sine.fft.AnalyzeData();
  const double p = sine.fft.ResultSpectrum.Phases()[10];
  // Phases are in degrees in 0..360, so a zero phase may come out just below 360; min(p, 360 - p)
  // accepts both sides.
  EXPECT_NEAR(std::min(p, 360 - p), 0, 1e-6);
  Rig cosine(512, 0.2);
  Sine(cosine, 1, 10, kPi / 2);
  cosine.fft.AnalyzeData();
  // A pi/2 offset turns the sine into a cosine, which must read 90 degrees at bin 10.
  EXPECT_NEAR(cosine.fft.ResultSpectrum.Phases()[10], 90, 1e-6);
}

// Constant 5 over 64 samples: with DC removal bin 0 is 0, and without it bin 0 is 2 * 5 = 10.
TEST(FFTAnalysis, ConstantSignalWithAndWithoutDcRemoval) {
  Rig rig(64, 0.5);
  rig.Fill([](int) { return 5.0; });
  rig.fft.SetDCDump(true);
  rig.fft.AnalyzeData();
  EXPECT_NEAR(rig.Values()[0], 0, 1e-12);
  rig.fft.SetDCDump(false);
  rig.fft.AnalyzeData();
  // The DC bin is divided by L like the others, not by 2L.
  EXPECT_NEAR(rig.Values()[0], 10, 1e-12);
}

TEST(FFTAnalysis, DecibelViewAndItsFloor) {
  Rig rig(512, 0.2);
  Sine(rig, 1);
  // Replaces the samples written just above, adding a small non-bin sine so the other bins are not
  // exactly zero.
  rig.Fill([](int j) { return std::sin(2 * kPi * 10 * j / 512) + 0.001 * std::sin(0.7 * j); });
  rig.fft.SetLogSpan(ls60);
  EXPECT_EQ(rig.fft.LogSpanDb(), 60);
  rig.fft.SetLogarithmic(true);
  rig.fft.AnalyzeData();
  // A unit sine is 20 log10(1) = 0 dB, the maximum, so every bin lies between 0 and -60.
  EXPECT_NEAR(rig.Values()[10], 0, 1e-6);
  for (int i = 0; i < 256; ++i) {
    EXPECT_LE(rig.Values()[i], 1e-9);
    EXPECT_GE(rig.Values()[i], -60);
  }
  rig.Fill([](int) { return 0.0; });
  rig.fft.AnalyzeData();
  // With the default log type the floor is -span itself, so an all-zero input is clamped to -60 in
  // every bin.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(rig.Values()[i], -60);

  // Relative: 20 log10(v) with a floor 20 log10(max) - span.
  Rig rel(512, 0.2);
  Sine(rel, 10);
  rel.fft.SetLogType(ltRelative);
  rel.fft.SetLogSpan(ls30);
  rel.fft.SetLogarithmic(true);
  rel.fft.AnalyzeData();
  EXPECT_NEAR(rel.Values()[10], 20, 1e-6);
  // Amplitude 10 reads 20 log10(10) = 20 dB; an empty bin is clamped to 20 - 30 = -10.
  EXPECT_NEAR(rel.Values()[100], -10, 1e-9);
}

// 10 log10(a*a) equals 20 log10(a), so the power and amplitude decibel views must agree bin by
// bin; the large 800 offset and the non-bin tones make the check cover a wide range.
TEST(FFTAnalysis, PowerInDecibelsEqualsAmplitudeInDecibels) {
  auto run = [](TSpectrumType type) {
    Rig rig(256, 0.5);
    rig.Fill([](int j) { return 800 + 40 * std::sin(0.31 * j) + 7 * std::cos(1.3 * j); });
    rig.fft.SetSpectrumType(type);
    rig.fft.SetWindow(wtHanning);
    rig.fft.SetLogarithmic(true);
    rig.fft.AnalyzeData();
    return std::vector<double>(rig.Values(), rig.Values() + 128);
  };
  const auto amp = run(stAmplt), pow = run(stPower);
  for (int i = 0; i < 128; ++i) EXPECT_NEAR(pow[i], amp[i], 1e-5) << i;
}

TEST(FFTAnalysis, LogarithmicSetterRederivesWithoutATransform) {
  Rig rig(512, 0.2);
  Sine(rig, 3);
  rig.fft.SetWindow(wtHamming);
  rig.fft.AnalyzeData();
  const std::vector<double> linear(rig.Values(), rig.Values() + 256);
  // TablePreparations counts how often the transform tables were built; it is captured to show
  // that toggling the view builds none.
  const int preparations = rig.fft.TablePreparations();

  Rig reference(512, 0.2);
  Sine(reference, 3);
  reference.fft.SetWindow(wtHamming);
  reference.fft.SetLogarithmic(true);
  reference.fft.AnalyzeData();

  // New samples are not picked up: no transform runs.
  rig.Fill([](int) { return 0.0; });
  rig.fft.SetLogarithmic(true);
  for (int i = 0; i < 256; ++i) EXPECT_DOUBLE_EQ(rig.Values()[i], reference.Values()[i]);
  rig.fft.SetLogarithmic(false);
  // Switching back must restore the stored linear values to the bit, not an approximation derived
  // from the decibels.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(rig.Values()[i], linear[i]);
  EXPECT_EQ(rig.fft.TablePreparations(), preparations);
}

TEST(FFTAnalysis, TablesArePreparedOncePerLength) {
  Rig rig(512, 0.2);
  Sine(rig, 1);
  rig.fft.AnalyzeData();
  rig.fft.AnalyzeData();
  // A second AnalyzeData at the same length reuses the tables; only a length change, here 512 to
  // 1024, builds them again.
  EXPECT_EQ(rig.fft.TablePreparations(), 1);
  rig.point.SetLength(1024);
  rig.fft.AnalyzeData();
  rig.fft.AnalyzeData();
  EXPECT_EQ(rig.fft.TablePreparations(), 2);
}

// The Hanning vector cannot be built when chosen, because there is either no channel or an empty
// one, so AnalyzeData must build it at the channel's length.
TEST(FFTAnalysis, WindowChosenBeforeTheChannelIsSizedIsStillApplied) {
  // Chosen with no channel linked, and chosen while the channel is empty.
  for (bool linkFirst : {false, true}) {
    TSpectrumPoint point;
    TFFTAnalysis fft;
    if (linkFirst) fft.SetMPoint(&point);
    fft.SetWindow(wtHanning);
    if (!linkFirst) fft.SetMPoint(&point);
    point.SetLength(512);
    point.SetSampleTime(102.4);
    for (int j = 0; j < 512; ++j)
      point.TimeSignal()->Samples()[j] = std::sin(2 * kPi * 10 * j / 512);
    fft.AnalyzeData();
    EXPECT_NEAR(fft.ResultSpectrum.Values()[10], 1, 1e-9) << linkFirst;
    EXPECT_NEAR(fft.ResultSpectrum.Values()[11], 0.5, 1e-9) << linkFirst;
    EXPECT_EQ(fft.WindowVector().size(), 512u);
  }
}

TEST(FFTAnalysis, ZeroPaddingKeepsTheAmplitude) {
  Rig rig(512, 0.2);
  Sine(rig, 2);
  // SetZeroPadding rounds up to a power of two, 0 gives 1, and a negative factor throws
  // EInvalidParameter.
  rig.fft.SetZeroPadding(3);  // rounded up to 4
  EXPECT_EQ(rig.fft.ZeroPadding(), 4);
  rig.fft.SetZeroPadding(2);
  rig.fft.AnalyzeData();
  // A factor of 2 transforms 1024 points, giving 512 bins at half the step, so the 10-cycle sine
  // moves from bin 10 to bin 20 with its amplitude 2 kept.
  EXPECT_EQ(rig.fft.ResultSpectrum.Length(), 512);
  EXPECT_NEAR(rig.Values()[20], 2, 1e-9);
  rig.fft.SetZeroPadding(0);
  EXPECT_EQ(rig.fft.ZeroPadding(), 1);
  EXPECT_THROW(rig.fft.SetZeroPadding(-2), EInvalidParameter);
}

TEST(FFTAnalysis, ErrorsAreReportedWithTheirTexts) {
  TFFTAnalysis alone;
  try {
    // AnalyzeData throws with the text, while TryAnalyzeData returns false and keeps the same text
    // in StatusText.
    alone.AnalyzeData();
    FAIL();
  } catch (const EMPointIsNil& e) {
    EXPECT_STREQ(e.what(), "MPoint = nil");
  }
  EXPECT_FALSE(alone.TryAnalyzeData());
  EXPECT_EQ(alone.StatusText(), "MPoint = nil");

  Rig one(1, 1);
  try {
    // With one sample the exponential window cannot be built, and SetWindow itself throws rather
    // than waiting for the analysis.
    one.fft.SetWindow(wtExponent);
    FAIL();
  } catch (const EFloatingPointErr& e) {
    EXPECT_STREQ(e.what(), "AmpltAnalysis.SetTimeWindow");
  }
  Rig single(1, 1);
  EXPECT_FALSE(single.fft.TryAnalyzeData());
  EXPECT_FALSE(single.fft.StatusText().empty());

  // An empty channel: silent, nothing changes.
  TSpectrumPoint empty;
  TFFTAnalysis fft;
  fft.SetMPoint(&empty);
  EXPECT_NO_THROW(fft.AnalyzeData());
  EXPECT_TRUE(fft.Dirty());
  EXPECT_EQ(fft.ResultSpectrum.Length(), 0);
}

TEST(FFTAnalysis, ChannelGoingAwayUnlinksTheComponent) {
  TFFTAnalysis fft;
  {
    TSpectrumPoint point;
    fft.SetMPoint(&point);
    EXPECT_EQ(fft.MPoint(), &point);
  }
  // Destroying the channel resets the component's link to null, so a later analysis fails with
  // EMPointIsNil instead of reading freed memory.
  EXPECT_EQ(fft.MPoint(), nullptr);
  EXPECT_THROW(fft.AnalyzeData(), EMPointIsNil);
}

// Reads FIXTURE_DIR/window_fixture.txt, turning each line into the numbers it starts with and
// skipping lines with none. A missing file gives no rows, which the caller's row count assertion
// rejects.
std::vector<std::vector<double>> ReadFixture() {
  std::ifstream in(std::string(FIXTURE_DIR) + "/window_fixture.txt");
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::vector<double> row;
    double v;
    while (s >> v) row.push_back(v);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// Row layout: window kind, length n, sidelobe attenuation, reference gain, then n weights. A zero
// reference gain means the gain must equal FixedWindowGain for that kind.
TEST(FFTAnalysis, WindowVectorsMatchTheReferenceWeights) {
  const auto rows = ReadFixture();
  ASSERT_EQ(rows.size(), 39u);
  for (const auto& row : rows) {
    const auto window = static_cast<TTimeWindow>(row[0]);
    const int n = static_cast<int>(row[1]);
    const double att = row[2], refGain = row[3];
    std::vector<double> w;
    double gain = 0;
    // The Kaiser beta is derived from the row's attenuation the same way the component does it.
    ASSERT_TRUE(ComputeTimeWindow(window, n, KaiserBetaFor(att), att, w, gain));
    ASSERT_EQ(w.size(), row.size() - 4);
    for (int j = 0; j < n; ++j)
      EXPECT_NEAR(w[j], row[4 + j], 1e-12) << TTimeWindowNames[window] << " n=" << n << " j=" << j;
    if (refGain != 0)
      EXPECT_NEAR(gain, refGain, 1e-12 * refGain) << TTimeWindowNames[window];
    else
      EXPECT_EQ(gain, FixedWindowGain(window));
  }
  // The component builds the same vector for its channel and attenuation.
  Rig rig(64, 1);
  rig.fft.SetWindow(wtKaiser);
  rig.fft.SetSidelobeAtt(80);
  for (const auto& row : rows) {
    // Only the fixture row for Kaiser, n = 64, 80 dB matches the component's settings; the others
    // are skipped.
    if (row[0] != double(wtKaiser) || row[1] != 64 || row[2] != 80) continue;
    for (int j = 0; j < 64; ++j) EXPECT_NEAR(rig.fft.WindowVector()[j], row[4 + j], 1e-12);
    EXPECT_NEAR(rig.fft.WindowGain(), row[3], 1e-12);
  }
}

TEST(FFTAnalysis, WindowPowerFollowsEveryRebuiltWindow) {
  // Each step changes the window the way a run of segments or the user can:
  // kind, channel length, attenuation. The power asked for after a step is
  // that of the vector then in use, to the bit.
  Rig rig(64, 1);
  struct Step {
    TTimeWindow window;
    int length;
    double att;
  };
  const Step steps[] = {{wtHanning, 64, 40},  {wtHanning, 64, 40},   {wtHamming, 64, 40},
                        {wtHamming, 128, 40}, {wtKaiser, 128, 40},   {wtKaiser, 128, 90},
                        {wtKaiser, 32, 90},   {wtChebyshev, 32, 90}, {wtHanning, 256, 60}};
  for (const Step& s : steps) {
    if (rig.point.Length() != s.length) {
      rig.point.SetLength(s.length);
      rig.point.SetSampleTime(s.length);
    }
    rig.fft.SetWindow(s.window);
    rig.fft.SetSidelobeAtt(s.att);
    Sine(rig, 1);
    rig.fft.AnalyzeData();
    const std::vector<double>& w = rig.fft.WindowVector();
    ASSERT_EQ(w.size(), static_cast<std::size_t>(s.length));
    double sum = 0;
    for (double v : w) sum += v * v;
    // WindowVectorPower must equal the mean of the squared weights exactly, so a cached value from
    // an earlier window would fail here. The repeated first step checks that an unchanged window
    // keeps a correct value.
    EXPECT_EQ(rig.fft.WindowVectorPower(), sum / s.length)
        << TTimeWindowNames[s.window] << " n=" << s.length << " att=" << s.att;
  }
  // An empty vector gives 1.0, not 0/0.
  EXPECT_EQ(WindowPower({}), 1.0);
}

TEST(FFTAnalysis, SidelobeAttenuationIsClampedAndSetsTheKaiserBeta) {
  TFFTAnalysis fft;
  // The default beta matches 0.76609 * 26.74^0.4 + 0.09834 * 26.74.
  EXPECT_NEAR(fft.KaiserBeta(), 0.76609 * std::pow(26.74, 0.4) + 0.09834 * 26.74, 1e-12);
  fft.SetSidelobeAtt(5);
  // Attenuation is clamped to 13..300: below the range beta is 0, and at 300 it is 0.12438 * (300
  // + 6.3).
  EXPECT_EQ(fft.SidelobeAtt(), 13);
  EXPECT_EQ(fft.KaiserBeta(), 0);
  fft.SetSidelobeAtt(1000);
  EXPECT_EQ(fft.SidelobeAtt(), 300);
  EXPECT_NEAR(fft.KaiserBeta(), 0.12438 * 306.3, 1e-12);
}

// A complex channel is not folded, so 64 samples give 64 bins.
TEST(FFTAnalysis, ComplexChannelUsesAllBins) {
  TSpectrumPoint point;
  point.SetComplex(true);
  TFFTAnalysis fft;
  fft.SetMPoint(&point);
  point.SetLength(64);
  point.SetSampleTime(64);
  for (int j = 0; j < 64; ++j) {
    point.TimeSignal()->Samples()[j] = std::cos(2 * kPi * 5 * j / 64);
    point.TimeSignal()->ImagSamples()[j] = std::sin(2 * kPi * 5 * j / 64);
  }
  // DC removal is off so that only the bin reflection is tested.
  fft.SetDCDump(false);
  fft.AnalyzeData();
  ASSERT_EQ(fft.ResultSpectrum.Length(), 64);
  // The reversed work copy mirrors the frequency of a complex exponential.
  EXPECT_NEAR(fft.ResultSpectrum.Values()[64 - 5], 1, 1e-12);
  // The mirrored bin 5 must stay empty, which shows the energy is not split between the two sides.
  EXPECT_NEAR(fft.ResultSpectrum.Values()[5], 0, 1e-12);
}

// ---- Averaging, peaks, measures -------------------------------------------------------

TEST(FFTAnalysis, AveragingKinds) {
  // A constant level gives a DC bin of 2 * level, since DC is divided by L like the other bins.
  Rig rig(64, 1);
  rig.fft.SetDCDump(false);
  rig.fft.SetAveraging(avInfiniteLinear);
  std::vector<double> got;
  for (double level : {1.0, 2.0, 3.0}) {  // DC bins 2, 4, 6
    rig.Fill([&](int) { return level; });
    rig.fft.AnalyzeData();
    got.push_back(rig.Values()[0]);
  }
  // The infinite linear average gives 2, then (2 + 4) / 2 = 3, then (2 + 4 + 6) / 3 = 4.
  EXPECT_NEAR(got[0], 2, 1e-12);
  EXPECT_NEAR(got[1], 3, 1e-12);
  EXPECT_NEAR(got[2], 4, 1e-12);
  EXPECT_EQ(rig.fft.ResultSpectrum.AverageCount, 3u);

  Rig hold(64, 1);
  hold.fft.SetDCDump(false);
  hold.fft.SetAveraging(avPeakHold);
  // Peak hold over 2 averages takes levels 1 and 3 (bins 2 and 6) and keeps the maximum, 6.
  hold.fft.SetAverages(2);
  for (double level : {1.0, 3.0, 5.0}) {
    hold.Fill([&](int) { return level; });
    hold.fft.AnalyzeData();
  }
  EXPECT_NEAR(hold.Values()[0], 6, 1e-12);  // the third spectrum is not taken
  EXPECT_EQ(hold.fft.Averaged(), 2u);
  hold.fft.ResetAveraging();
  hold.fft.AnalyzeData();
  // After ResetAveraging the samples still hold level 5, so the fresh hold reads 2 * 5 = 10.
  EXPECT_NEAR(hold.Values()[0], 10, 1e-12);
}

TEST(FFTAnalysis, PeakWidthFollowsWindowAndAttenuation) {
  struct Case {
    TTimeWindow window;
    double att;
    int width;
  };
  for (const Case c : {Case{wtKaiser, 100, 9}, Case{wtKaiser, 101, 10}, Case{wtHanning, 250, 6},
                       Case{wtChebyshev, 231, 23}, Case{wtKaiser, 40, 6}}) {
    Rig rig(512, 0.2);
    Sine(rig, 1);
    rig.fft.SetWindow(c.window);
    rig.fft.SetSidelobeAtt(c.att);
    rig.fft.AnalyzeData();
    // PeakWidth is in bins and steps with the attenuation, for example 9 at 100 dB and 10 at 101
    // dB for Kaiser.
    EXPECT_EQ(rig.fft.ResultSpectrum.PeakWidth(), c.width) << c.window << " " << c.att;
  }
}

TEST(FFTAnalysis, LargestPeaksAndDistortionMeasures) {
  Rig rig(512, 0.2);
  const int bins[] = {10, 20, 30, 40, 50};
  const double amps[] = {1, 5, 2, 4, 3};
  rig.Fill([&](int j) {
    double v = 0;
    for (int k = 0; k < 5; ++k) v += amps[k] * std::sin(2 * kPi * bins[k] * j / 512);
    return v;
  });
  rig.fft.SetPeakTrace(ptLargest);
  // Three largest of amplitudes 1, 5, 2, 4, 3 at bins 10..50 are 5, 4 and 3. The marks must come
  // in the order bin 50, 40, 20, by falling frequency.
  rig.fft.SetLargestPeaks(3);
  rig.fft.AnalyzeData();
  const TMarkList& marks = rig.fft.ResultSpectrum.Marks();
  ASSERT_EQ(marks.Count(), 3);
  const double expect[][2] = {{50, 3}, {40, 4}, {20, 5}};
  const double df = rig.fft.ResultSpectrum.FrequencyStep();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(marks[i].Frequency, expect[i][0] * df, 1e-12);
    EXPECT_NEAR(marks[i].Amplitude, expect[i][1], 1e-9);
  }

  // Fundamental 1 and one harmonic 0.1: THD 10 %, SFDR 20 dB.
  Rig thd(512, 0.2);
  thd.Fill([](int j) {
    return std::sin(2 * kPi * 10 * j / 512) + 0.1 * std::sin(2 * kPi * 20 * j / 512);
  });
  thd.fft.SetPeakTrace(ptLargest);
  thd.fft.SetLargestPeaks(2);
  thd.fft.SetTHD(true);
  thd.fft.SetSFDR(true);
  thd.fft.SetTHDNoise(true);
  thd.fft.AnalyzeData();
  // THD = 0.1 / 1 = 10 %, SFDR = 20 log10(1 / 0.1) = 20 dB, and with no noise THD+N equals THD.
  EXPECT_NEAR(thd.fft.ResultSpectrum.THDValue, 10, 1e-7);
  EXPECT_NEAR(thd.fft.ResultSpectrum.SFDRValue, 20, 1e-7);
  EXPECT_NEAR(thd.fft.ResultSpectrum.THDNoiseValue, 10, 1e-6);

  thd.fft.SetLargestPeaks(1);
  thd.fft.AnalyzeData();
  EXPECT_EQ(thd.fft.ResultSpectrum.THDValue, 0);   // no harmonics
  EXPECT_EQ(thd.fft.ResultSpectrum.SFDRValue, 0);  // needs two marks
  thd.fft.SetTHDHarmonics(1);
  // The harmonic count has a minimum of 2.
  EXPECT_EQ(thd.fft.THDHarmonics(), 2);
}

TEST(FFTAnalysis, GoertzelAmplitudeAndPeakRefinement) {
  // On a bin, the Goertzel amplitude equals the bin value.
  for (TTimeWindow w : {wtRectangular, wtHanning}) {
    Rig rig(512, 0.2);
    Sine(rig, 1.5);
    rig.fft.SetWindow(w);
    rig.fft.AnalyzeData();
    const double f = 10 * rig.fft.ResultSpectrum.FrequencyStep();
    rig.fft.SetInterpolation(itQuadratic);
    // Amplt evaluates the amplitude at an arbitrary frequency; on a bin centre it must give the
    // bin value with and without interpolation.
    EXPECT_NEAR(rig.fft.Amplt(f), 1.5, 1e-9) << w;
    rig.fft.SetInterpolation(itNone);
    EXPECT_NEAR(rig.fft.Amplt(f), 1.5, 1e-9) << w;
  }
  // Off a bin, the refined frequency lies nearer to the true one than the bin.
  struct Case {
    TInterpolation method;
    TTimeWindow window;
  };
  for (const Case c : {Case{itBarycentric, wtHanning}, Case{itJain, wtRectangular},
                       Case{itQuinnFirst, wtRectangular}, Case{itQuinnSecond, wtRectangular},
                       Case{itNumeric, wtHanning}}) {
    Rig rig(512, 0.2);
    Sine(rig, 1, 10.3);
    rig.fft.SetWindow(c.window);
    rig.fft.SetInterpolation(c.method);
    rig.fft.AnalyzeData();
    const double df = rig.fft.ResultSpectrum.FrequencyStep();
    // PeakApproximate starts from the bin nearest the peak and must land within 0.1 bin of the
    // true 10.3.
    const double f = rig.fft.PeakApproximate(10 * df);
    EXPECT_LT(std::abs(f / df - 10.3), 0.1) << c.method << " " << f / df;
  }
  Rig fresh(512, 0.2);
  Sine(fresh, 1);
  fresh.fft.SetInterpolation(itQuinnFirst);
  std::complex<double> x;
  // With no analysis run yet the peak state is unset, so Complex throws until InitPeakAnalysis is
  // called.
  EXPECT_THROW(fresh.fft.Complex(0.1, x), ENotInitialized);
  fresh.fft.InitPeakAnalysis();
  EXPECT_NO_THROW(fresh.fft.Complex(0.1, x));
}

TEST(FFTAnalysis, FilterPeakRemovesTheSine) {
  Rig rig(512, 0.2);
  Sine(rig, 2, 10, 0.4);
  rig.fft.SetPeakTrace(ptLargest);
  rig.fft.AnalyzeData();
  ASSERT_EQ(rig.fft.ResultSpectrum.Marks().Count(), 1);
  // FilterPeak subtracts mark 0's sine from the channel's own samples, leaving zeros; an index
  // past the mark count throws.
  rig.fft.FilterPeak(0);
  for (int j = 0; j < 512; ++j) EXPECT_NEAR(rig.point.TimeSignal()->Samples()[j], 0, 1e-9);
  try {
    rig.fft.FilterPeak(1);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Mark index out of range!");
  }
}

TEST(FFTAnalysis, InverseSynthesisesTheChannelSpectrum) {
  Rig rig(64, 1);
  // Inverse reads the channel's own spectrum, not ResultSpectrum, and writes the channel's time
  // signal.
  TSpectrum& s = *rig.point.Spectrum();
  s.Values()[3] = 2;
  s.Phases()[3] = 0;
  rig.fft.Inverse();
  ASSERT_EQ(rig.point.TimeSignal()->Length(), 64);
  for (int j = 0; j < 64; ++j)
    EXPECT_NEAR(rig.point.TimeSignal()->Samples()[j], 2 * std::cos(2 * kPi * 3 * j / 64), 1e-12);
}

TEST(FFTAnalysis, OptionsInOneCall) {
  Rig rig(512, 0.2);
  Sine(rig, 1);
  TFFTOptions o;
  o.Window = wtHanning;
  o.SpectrumType = stRMS;
  o.Logarithmic = false;
  rig.fft.ApplyOptions(o);
  ASSERT_TRUE(rig.fft.TryAnalyzeData());
  // Hanning with RMS type gives 1 / sqrt(2) for the unit sine, and a successful TryAnalyzeData
  // leaves StatusText empty.
  EXPECT_NEAR(rig.Values()[10], 0.707106781, 1e-9);
  EXPECT_EQ(rig.fft.StatusText(), "");
  EXPECT_EQ(TTimeWindowNames.size(), static_cast<std::size_t>(TTimeWindowCount));
  EXPECT_STREQ(TTimeWindowNames[wtExponent], "Exponential");
}

// Without phases the values keep every bit; only the phases are left at 0,
// and a phase spectrum computes them all the same.
TEST(FFTAnalysis, SpectrumWithoutPhasesHasTheSameValues) {
  for (TSpectrumType type : {stAmplt, stRMS, stPower, stPhase}) {
    for (TTimeWindow window : {wtRectangular, wtHanning, wtKaiser}) {
      // Indexed by the bool, so entry 1 holds the run with phases and entry 0 the run without.
      std::vector<double> values[2], phases[2];
      for (bool withPhases : {true, false}) {
        Rig rig(512, 0.2);
        rig.Fill([](int j) { return 3 + std::sin(0.3 * j) + 0.2 * std::cos(1.7 * j + 0.4); });
        TFFTOptions o;
        o.SpectrumType = type;
        o.Window = window;
        o.Phases = withPhases;
        rig.fft.ApplyOptions(o);
        ASSERT_TRUE(rig.fft.TryAnalyzeData());
        const TSpectrum& r = rig.fft.ResultSpectrum;
        values[withPhases].assign(r.Values(), r.Values() + r.Length());
        phases[withPhases].assign(r.Phases(), r.Phases() + r.Length());
      }
      EXPECT_EQ(values[0], values[1]) << type << " " << window;
      if (type == stPhase) {
        EXPECT_EQ(phases[0], phases[1]) << window;
      } else {
        EXPECT_EQ(phases[0], std::vector<double>(phases[0].size(), 0.0)) << type << " " << window;
        // Without phases every phase is 0, and with them they must differ, so the phase path
        // really ran.
        EXPECT_NE(phases[1], phases[0]) << type << " " << window;
      }
    }
  }
}

}  // namespace

namespace {

TEST(FFTAnalysis, AutoCalculateRecomputesOnceAndDoesNotRecurse) {
  TSpectrumPoint point;
  TFFTAnalysis fft;
  fft.SetMPoint(&point);
  // The window is chosen before the channel is sized, so its vector must be built during the
  // automatic recomputation.
  fft.SetWindow(wtHanning);  // vector empty: built inside the computation
  point.SetLength(512);
  point.SetSampleTime(102.4);
  for (int j = 0; j < 512; ++j) point.TimeSignal()->Samples()[j] = std::sin(2 * kPi * 10 * j / 512);
  fft.SetAutoCalculate(true);
  // With AutoCalculate on, a setter triggers AnalyzeData itself, leaving the component clean. The
  // result shows the setter's own change to RMS was applied.
  fft.SetSpectrumType(stRMS);  // recomputes by itself
  EXPECT_FALSE(fft.Dirty());
  EXPECT_NEAR(fft.ResultSpectrum.Values()[10], 0.707106781, 1e-9);
  EXPECT_NEAR(fft.ResultSpectrum.Values()[11], 0.707106781 / 2, 1e-9);
}

}  // namespace
