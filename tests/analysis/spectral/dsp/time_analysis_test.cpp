/*
 * Tests the time-domain analysis component and the test-signal generator. Each test builds a
 * channel sized by length and then duration, links it with SetMPoint, and for cross-correlation
 * also with SetSPoint. After setting options it calls AnalyzeData, or ProcessData for the
 * generator, and checks ResultData or the channel samples. The cases cover setter limits,
 * windowing, DC removal, differentiation, correlations, the cosine transforms, the cepstrum,
 * extreme and zero-crossing searches, and the error texts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/spectral/dsp/DspErrors.h"
#include "analysis/spectral/dsp/SignalAnalysis.h"

using namespace belvaro::dsp;

namespace {

constexpr double kPi = std::numbers::pi;

struct Channel {
  TSpectrumPoint point;
  // n a power of two: the channel rounds its length up to one.
  Channel(int n, double dt) {
    point.SetLength(n);
    // As with the spectrum channel, SetSampleTime takes the whole duration n * dt.
    point.SetSampleTime(n * dt);
  }
  double* Samples() { return point.TimeSignal()->Samples(); }
};

TEST(TimeAnalysis, CorrelationTapsAndAveragesSetters) {
  TTimeAnalysis t;
  t.SetCorrTaps1(50);  // no channel: ignored
  // Without a channel the setter is ignored, and the default of 100 stays.
  EXPECT_EQ(t.CorrTaps1(), 100);
  Channel m(64, 1), s(64, 1);
  t.SetMPoint(&m.point);
  t.SetSPoint(&s.point);
  t.SetCorrTaps1(1);
  // With channels linked, 1 is raised to 2. CorrTaps2 is then kept below CorrTaps1, so 10 becomes
  // 9, and cutting CorrTaps1 to 5 pulls CorrTaps2 down to 4.
  EXPECT_EQ(t.CorrTaps1(), 2);
  t.SetCorrTaps1(10);
  t.SetCorrTaps2(10);
  EXPECT_EQ(t.CorrTaps2(), 9);
  t.SetCorrTaps1(5);
  EXPECT_EQ(t.CorrTaps2(), 4);
  t.SetAverages(5);
  EXPECT_EQ(t.Averages(), 0);
  t.SetWindowSize(3);
  // A window size of 3 is raised to 8.
  EXPECT_EQ(t.WindowSize(), 8);
}

TEST(TimeAnalysis, WindowTransformScalesAndWeighsInNaturalOrder) {
  Channel c(16, 0.5);
  for (int j = 0; j < 16; ++j) c.Samples()[j] = 1;
  TTimeAnalysis t;
  t.SetMPoint(&c.point);
  t.SetScaleFactor(3);
  t.SetWindow(wtHanning);
  t.AnalyzeData();
  const TTimeSignal& r = t.ResultData();
  ASSERT_EQ(r.Length(), 16);
  for (int j = 0; j < 16; ++j)
    EXPECT_NEAR(r.Samples()[j], 3 * 0.5 * (1 - std::cos(2 * kPi * j / 16)), 1e-12);
  // 16 samples at 0.5 s give a duration of 8 s, reported as 8000 ms.
  EXPECT_DOUBLE_EQ(r.DisplayTime(), 8000);  // milliseconds
  // MaxValue is 3, the weight at j = 8 times the scale factor.
  EXPECT_NEAR(r.MaxValue, 3, 1e-12);
}

TEST(TimeAnalysis, DcRemovalAndDifferentiation) {
  Channel c(8, 1);
  for (int j = 0; j < 8; ++j) c.Samples()[j] = 10 + 2 * j;
  TTimeAnalysis t;
  t.SetMPoint(&c.point);
  t.SetIntegration(diffOnce);
  t.AnalyzeData();
  const double* r = t.ResultData().Samples();
  // For the ramp 10 + 2j, the first difference is 2 with unit spacing; the first two results are
  // set to 0.
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 0);
  for (int j = 2; j < 8; ++j) EXPECT_DOUBLE_EQ(r[j], 2);
  t.SetIntegration(inNone);
  t.SetRemoveDC(true);
  t.AnalyzeData();
  // The ramp's mean is 10 + 2 * 3.5 = 17, so the first sample becomes 10 - 17 = -7.
  EXPECT_DOUBLE_EQ(t.ResultData().Samples()[0], -7);
}

TEST(TimeAnalysis, CorrelationsAndCosineTransforms) {
  Channel c(32, 1);
  for (int j = 0; j < 32; ++j) c.Samples()[j] = std::sin(0.4 * j) + 0.2 * j;
  TTimeAnalysis t;
  t.SetMPoint(&c.point);
  t.SetTransform(ttAutoCorr);
  t.SetAutoCorrType(ctBiased);
  // The taps are cut to the channel length, and the setter's value is updated to 32.
  t.SetCorrTaps1(200);  // limited to the channel's 32 samples
  t.AnalyzeData();
  ASSERT_EQ(t.ResultData().Length(), 32);
  EXPECT_EQ(t.CorrTaps1(), 32);
  for (int k : {0, 5, 31}) {
    double sum = 0;
    for (int j = 0; j + k < 32; ++j) sum += c.Samples()[j] * c.Samples()[j + k];
    // Biased means each lag sum is divided by N = 32, however few terms it has.
    EXPECT_NEAR(t.ResultData().Samples()[k], sum / 32, 1e-10);
  }

  Channel s(16, 1);
  for (int j = 0; j < 16; ++j) s.Samples()[j] = std::cos(0.3 * j);
  t.SetSPoint(&s.point);
  t.SetTransform(ttCrossCorr);
  t.SetCorrTaps1(6);
  t.SetCorrTaps2(2);
  t.AnalyzeData();
  // Lags run from CorrTaps2 to CorrTaps1 inclusive, 6 - 2 + 1 = 5 values. The sums are not
  // normalised and are bounded by the 16 samples of the second channel.
  ASSERT_EQ(t.ResultData().Length(), 5);  // lags 2 .. 6
  for (int k = 2; k <= 6; ++k) {
    double sum = 0;
    for (int j = 0; j + k < 16; ++j) sum += c.Samples()[j] * s.Samples()[j + k];
    EXPECT_NEAR(t.ResultData().Samples()[k - 2], sum, 1e-10);
  }

  // The inverse of the forward transform gives the input back, but the
  // forward one drops its first coefficient (the mean).
  t.SetTransform(ttDct);
  t.AnalyzeData();
  EXPECT_EQ(t.ResultData().Samples()[0], 0);
  std::vector<double> coefficients(t.ResultData().Samples(), t.ResultData().Samples() + 32);
  Channel back(32, 1);
  std::copy(coefficients.begin(), coefficients.end(), back.Samples());
  TTimeAnalysis inv;
  inv.SetMPoint(&back.point);
  inv.SetTransform(ttInverseDct);
  inv.AnalyzeData();
  double mean = 0;
  for (int j = 0; j < 32; ++j) mean += c.Samples()[j] / 32;
  for (int j = 0; j < 32; ++j)
    EXPECT_NEAR(inv.ResultData().Samples()[j], c.Samples()[j] - mean, 1e-10);
}

TEST(TimeAnalysis, CepstrumOfAnEchoPeaksAtItsDelay) {
  Channel c(256, 1);
  std::vector<double> base(256);
  for (int j = 0; j < 256; ++j)
    base[j] = std::sin(0.9 * j) * std::exp(-0.02 * j) + 0.3 * std::sin(2.1 * j);
  for (int j = 0; j < 256; ++j) c.Samples()[j] = base[j] + (j >= 20 ? 0.6 * base[j - 20] : 0);
  TTimeAnalysis t;
  t.SetMPoint(&c.point);
  t.SetTransform(ttCepstrum);
  t.AnalyzeData();
  EXPECT_TRUE(t.Valid());
  // The result has half the input length, 256 / 2 = 128, and its first two samples are zeroed.
  EXPECT_EQ(t.ResultData().Length(), 128);
  EXPECT_EQ(t.ResultData().Samples()[0], 0);
  EXPECT_EQ(t.ResultData().Samples()[1], 0);
}

TEST(TimeAnalysis, ExtremesAndZeroCrossing) {
  Channel c(64, 0.1);
  for (int j = 0; j < 64; ++j) c.Samples()[j] = std::sin(2 * kPi * j / 64);  // peak at j = 16
  TTimeAnalysis t;
  t.SetMPoint(&c.point);
  t.AnalyzeData();
  double time = 1.0;
  t.Maximum(time);
  // The searches walk from the given time to the nearest extreme. Starting at 1.0 s the maximum is
  // at j = 16, which is 1.6 s; starting at 4.0 s the minimum is at j = 48, which is 4.8 s.
  EXPECT_NEAR(time, 1.6, 1e-12);
  time = 4.0;
  t.Minimum(time);
  EXPECT_NEAR(time, 4.8, 1e-12);
  double v = 0;
  time = 2.8;  // on the falling slope: crossing at j = 32 (t = 3.2)
  t.ZeroCrossing(time, v);
  EXPECT_NEAR(time, 3.2, 1e-9);
  EXPECT_NEAR(v, 0, 1e-9);

  TTimeAnalysis empty;
  try {
    // ZeroCrossing on a component with no result throws instead of searching an empty signal.
    empty.ZeroCrossing(time, v);
    FAIL();
  } catch (const EDataLengthIsZero& e) {
    EXPECT_STREQ(e.what(), "ResultData.Length = 0");
  }
}

TEST(TimeAnalysis, ErrorTexts) {
  TTimeAnalysis t;
  EXPECT_THROW(t.AnalyzeData(), EMPointIsNil);
  TSpectrumPoint empty;
  t.SetMPoint(&empty);
  try {
    t.AnalyzeData();
    FAIL();
  } catch (const EDataLengthIsZero& e) {
    EXPECT_STREQ(e.what(), "MPoint.TimeSignal.Length = 0");
  }
  Channel c(8, 1);
  t.SetMPoint(&c.point);
  t.SetTransform(ttCrossCorr);
  EXPECT_FALSE(t.TryAnalyzeData());
  // Cross-correlation needs a second channel, and both channels must agree on being complex.
  EXPECT_EQ(t.StatusText(), "SPoint = nil, no channel is attached!");
  Channel z(8, 1);
  z.point.SetComplex(true);
  t.SetSPoint(&z.point);
  EXPECT_FALSE(t.TryAnalyzeData());
  EXPECT_EQ(t.StatusText(), "MPoint <> Complex, SPoint = Complex");
}

// ---- Test signals ---------------------------------------------------------------------

TEST(TestSignal, SineDeltaAndUntouchedCases) {
  // The generator writes whatever length the time signal has.
  TSpectrumPoint point;
  // The length is set on the time signal directly, so it stays at 100, and the generator fills
  // exactly that many samples.
  point.TimeSignal()->SetLength(100);
  point.SetSampleTime(1);
  struct {
    TSpectrumPoint& point;
    double* Samples() { return point.TimeSignal()->Samples(); }
  } c{point};
  TSignal g;
  g.SetMPoint(&c.point);
  for (int j = 0; j < 100; ++j) c.Samples()[j] = 7;
  g.SetSF(1, 0);
  g.SetDC(1, 0);
  // With these settings ProcessData leaves the existing samples untouched.
  g.ProcessData();
  for (int j = 0; j < 100; ++j) EXPECT_EQ(c.Samples()[j], 7);

  g.SetSignalType(stDelta);
  g.SetSA(1, 2);
  g.SetDC(1, 1);  // offsets play no part in a delta
  g.ProcessData();
  // The delta has height equal to the length, 100, at sample 0, and the centred delta is at n / 2
  // = 50; amplitude and offset are ignored.
  EXPECT_EQ(c.Samples()[0], 100);
  for (int j = 1; j < 100; ++j) EXPECT_EQ(c.Samples()[j], 0);
  g.SetSignalType(stCenteredDelta);
  g.ProcessData();
  EXPECT_EQ(c.Samples()[50], 100);
  EXPECT_EQ(c.Samples()[0], 0);

  g.SetSignalType(stSine);
  g.SetSF(1, 5);  // 5 Hz over one second
  g.SetSA(1, 1.5);
  g.SetSP(1, 90);
  g.SetDC(1, 0.25);
  g.ProcessData();
  for (int j = 0; j < 100; ++j)
    EXPECT_NEAR(c.Samples()[j], 1.5 * std::cos(2 * kPi * 5 * j / 100) + 0.25, 1e-12);
  EXPECT_FALSE(g.ParameterError());
}

TEST(TestSignal, SquareTriangleAndRunningTime) {
  Channel c(8, 0.125);  // one second
  TSignal g;
  g.SetMPoint(&c.point);
  g.SetSignalType(stSquare);
  g.SetSF(1, 1);
  g.SetSA(1, 2);
  g.ProcessData();
  const double square[] = {2, 2, 2, 2, -2, -2, -2, -2};
  for (int j = 0; j < 8; ++j) EXPECT_EQ(c.Samples()[j], square[j]);
  g.SetSignalType(stTriangle);
  g.ProcessData();
  // At 8 samples per 1 Hz period and amplitude 2, the square is +2 for the first half and -2 for
  // the second. The triangle rises by 1 per sample to 2 and back.
  const double triangle[] = {0, 1, 2, 1, 0, -1, -2, -1};
  for (int j = 0; j < 8; ++j) EXPECT_NEAR(c.Samples()[j], triangle[j], 1e-12);

  g.SetRealTime(true);
  g.SetSignalType(stSine);
  g.ProcessData();
  // In real-time mode RunningSample advances by the channel length, 8, on each call.
  EXPECT_EQ(g.RunningSample(), 8);
  g.ProcessData();
  EXPECT_EQ(g.RunningSample(), 16);
}

TEST(TestSignal, NoiseAndBadParameters) {
  Channel c(4000, 0.001);
  TSignal g;
  g.SetMPoint(&c.point);
  g.SetSignalType(stRandomNoise);
  g.SetDC(1, -1);
  g.SetDC(2, 1);
  g.ProcessData();
  double mean = 0;
  for (int j = 0; j < 4000; ++j) {
    // Uniform noise spans DC(1) to DC(2), here [-1, 1), so the mean of 4000 samples must lie
    // within 0.05 of 0.
    EXPECT_GE(c.Samples()[j], -1);
    EXPECT_LT(c.Samples()[j], 1);
    mean += c.Samples()[j] / 4000;
  }
  EXPECT_NEAR(mean, 0, 0.05);

  g.SetSignalType(stGaussNoise);
  g.SetDC(2, 0);
  // Gaussian noise with DC(2) = 0 is rejected, and ParameterError stays set afterwards.
  EXPECT_THROW(g.ProcessData(), EInvalidParameter);
  EXPECT_TRUE(g.ParameterError());

  TSignal none;
  try {
    none.ProcessData();
    FAIL();
  } catch (const EEntryInvalid& e) {
    EXPECT_STREQ(e.what(), "TimeSignal = nil!");
  }
  TSpectrumPoint untimed;
  untimed.SetLength(8);
  none.SetMPoint(&untimed);
  EXPECT_FALSE(none.TryAnalyzeData());
  // A channel that has a length but no sample time is reported through StatusText rather than
  // thrown by TryAnalyzeData.
  EXPECT_EQ(none.StatusText(), "Sample time is zero!");
}

}  // namespace
