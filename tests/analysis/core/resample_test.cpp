// Resampling of the RR series: every spline window against GSL's natural cubic
// spline at every grid time, and the edges of the windowing.
#include "analysis/core/Resample.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_interp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "NumberLocales.h"
#include "analysis/core/RRSeries.h"
#include "analysis/core/Variable.h"

using namespace belvaro;
using belvaro::testing::LoadSeries;
using belvaro::testing::ReadSeries;

namespace {

struct Window {
  std::vector<double> x, y;
  int64_t k = 0;
};

// The windows as the resampler lays them out: window 0 takes the beats from
// beat 1 until one lies past the window length; every later window starts
// with the previous window's new beats past its own start and takes beats
// until one lies past its end.
std::vector<Window> Windows(double dt) {
  const double length = dt == 0.5 ? 30 : 6, advance = 2 * length / 3;
  std::vector<Window> windows;
  std::vector<std::pair<double, double>> carried;
  int b = 0;
  for (int64_t k = 0;; ++k) {
    Window w;
    w.k = k;
    for (const auto& [x, y] : carried) {
      w.x.push_back(x);
      w.y.push_back(y);
    }
    carried.clear();
    const double end = k * advance + length, carryFrom = (k + 1) * advance;
    while (b < LastBeatIndex) {
      ++b;
      w.x.push_back(BeatTimes[b]);
      w.y.push_back(RRIntervals[b]);
      if (BeatTimes[b] > carryFrom) carried.emplace_back(BeatTimes[b], RRIntervals[b]);
      if (BeatTimes[b] > end) break;
    }
    windows.push_back(w);
    if (b >= LastBeatIndex && (carried.empty() || (k + 1) * advance + 11 * dt >= BeatTimes[b]))
      break;
  }
  return windows;
}

// Expected series from GSL, one value per grid time at or after the first beat
// and before the last one.
std::vector<double> GslSeries(double dt) {
  std::vector<double> series;
  const double tEnd = BeatTimes[LastBeatIndex];
  for (const Window& w : Windows(dt)) {
    if (w.x.size() < 3) continue;
    gsl_interp* spline = gsl_interp_alloc(gsl_interp_cspline, w.x.size());
    gsl_interp_accel* accel = gsl_interp_accel_alloc();
    EXPECT_EQ(gsl_interp_init(spline, w.x.data(), w.y.data(), w.x.size()), GSL_SUCCESS);
    const double advance = dt == 0.5 ? 20 : 4;
    for (int j = w.k == 0 ? 0 : 11; j <= 50; ++j) {
      const double t = static_cast<float>(w.k * advance + j * dt);
      if (t >= tEnd || t < w.x.front()) continue;
      series.push_back(gsl_interp_eval(spline, w.x.data(), w.y.data(), t, accel));
    }
    gsl_interp_accel_free(accel);
    gsl_interp_free(spline);
  }
  return series;
}

std::vector<float> Resampled() {
  std::vector<float> values(static_cast<std::size_t>(std::max(ResampledCount, 0)));
  std::copy_n(ResampledRR.begin(), values.size(), values.begin());
  return values;
}

}  // namespace

TEST(Resample, EveryWindowMatchesGslNaturalSpline) {
  const auto rr = ReadSeries(std::string(FIXTURE_DIR) + "/rr_mitdb100.txt");
  ASSERT_GT(rr.size(), 2000u);
  for (double dt : {0.5, 0.1}) {
    SCOPED_TRACE(dt);
    LoadSeries(rr);
    const TResampleStatus status = ResampleRR(dt);
    EXPECT_TRUE(status.Complete) << status.Message;
    const std::vector<double> expected = GslSeries(dt);
    ASSERT_EQ(ResampledCount, static_cast<int32_t>(expected.size()));
    // The series runs from the first grid time at or after the first beat to
    // the last grid time before the last beat.
    const double first = std::ceil(BeatTimes[1] / dt) * dt;
    EXPECT_NEAR(first + (ResampledCount - 1) * dt,
                std::ceil(BeatTimes[LastBeatIndex] / dt) * dt - dt, 1e-6);
    double worst = 0;
    for (int32_t i = 0; i < ResampledCount; ++i) {
      const double error = std::fabs(ResampledRR[i] - expected[i]);
      worst = std::max(worst, error);
      ASSERT_LT(error, 0.01) << "sample " << i;
    }
    std::cout << "[ resample ] dt " << dt << ": " << ResampledCount
              << " samples, largest difference from GSL " << worst << " ms\n";
  }
}

TEST(Resample, SeriesReachesTheLastBeatAndStartsAtTheFirst) {
  struct Case {
    int beats;
    double rr, dt;
    int32_t samples;
  } cases[] = {
      {61, 1000, 0.5, 118},  // beats at 1 .. 60 s: samples at 1.0 .. 59.5 s
      {49, 1000, 0.5, 94},   // ends 8 s into the third window: samples up to 47.5 s
      {11, 1000, 0.5, 18},   // shorter than one window advance: 1.0 .. 9.5 s
      {3, 1000, 0.5, 2},     // beats at 1 and 2 s
      {2, 1000, 0.5, 0},     // one knot: no grid time before the last beat
      {1, 1000, 0.5, 0},     // no knot at all
      {41, 200, 0.1, 78},    // beats every 0.2 s up to 8 s at the small step: 0.2 .. 7.9 s
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.beats);
    LoadSeries(std::vector<float>(c.beats, static_cast<float>(c.rr)));
    EXPECT_TRUE(ResampleRR(c.dt).Complete);
    EXPECT_EQ(ResampledCount, c.samples);
    for (float v : Resampled()) EXPECT_NEAR(v, c.rr, 1e-3);
  }
}

TEST(Resample, FirstWindowReplacesNegativeOvershootOnly) {
  // A single very short interval makes the spline swing below zero beside it.
  // In the first window such values become the first beat's RR; in later
  // windows they stay as they are.
  auto series = [](int at) {
    std::vector<float> rr(80, 1000.0f);
    rr[at] = 20;
    rr[at + 1] = 1980;
    return rr;
  };
  LoadSeries(series(8));
  // The first window's own spline: beats 1 .. the first past 30 s.
  std::vector<float> x, y;
  for (int b = 1; b <= LastBeatIndex; ++b) {
    x.push_back(BeatTimes[b]);
    y.push_back(RRIntervals[b]);
    if (BeatTimes[b] > 30) break;
  }
  std::vector<TSplineCoef> coef;
  SplineSetup(x.data(), y.data(), static_cast<int>(x.size()) - 1, coef);
  ASSERT_TRUE(ResampleRR(0.5).Complete);
  int negatives = 0;
  for (int j = 2; j <= 50; ++j) {  // sample 0 lies at 1.0 s
    bool found = false;
    const float raw = SplineEval(x.data(), coef, static_cast<int>(x.size()) - 1, j * 0.5f, found);
    ASSERT_TRUE(found);
    const float stored = ResampledRR[j - 2];
    if (raw < 0) {
      ++negatives;
      EXPECT_EQ(stored, 1000.0f) << "t " << j * 0.5;
    } else {
      EXPECT_EQ(stored, raw) << "t " << j * 0.5;
    }
  }
  EXPECT_GT(negatives, 0);

  LoadSeries(series(50));
  ASSERT_TRUE(ResampleRR(0.5).Complete);
  bool negative = false;
  for (float v : Resampled()) negative |= v < 0;
  EXPECT_TRUE(negative);
}

TEST(Resample, ShortRecordingDoesNotTestABeatPastTheEnd) {
  // Ending inside the first window: the replacement rule looks at the last
  // beat taken, not at whatever follows it in the arrays.
  std::vector<float> rr;
  for (int i = 0; i < 12; ++i) rr.push_back(800.0f + 40.0f * i);
  LoadSeries(rr);
  RRIntervals[LastBeatIndex + 1] = 0;
  ASSERT_TRUE(ResampleRR(0.5).Complete);
  ASSERT_GT(ResampledCount, 10);
  EXPECT_GT(ResampledRR[ResampledCount - 1], ResampledRR[0] + 200);
}

TEST(Resample, ZeroIntervalInsideTheSeries) {
  std::vector<float> rr(100, 900.0f);
  rr[40] = 0;
  LoadSeries(rr);
  EXPECT_TRUE(ResampleRR(0.5).Complete);
  EXPECT_GT(ResampledCount, 150);
  for (float v : Resampled()) EXPECT_TRUE(std::isfinite(v));
}

TEST(Resample, LongPauseHoldsTheValueOfTheBeatAfterIt) {
  // 40 s without a beat: later windows start before their first beat.
  std::vector<float> rr(120, 800.0f);
  rr[60] = 40000;
  LoadSeries(rr);
  ASSERT_TRUE(ResampleRR(0.5).Complete);
  const double duration = BeatTimes[LastBeatIndex];
  EXPECT_EQ(ResampledCount, static_cast<int32_t>(std::ceil(duration / 0.5)) - 2);
  for (float v : Resampled()) EXPECT_TRUE(std::isfinite(v));
}

TEST(Resample, CapacityLimitsStopWithAMessage) {
  // The times in the messages are written with '.' in a decimal-comma locale too.
  for (const char* locale : test_support::kNumberLocales) {
    ENTER_NUMBER_LOCALE(locale);
    // Too many beats in one window.
    LoadSeries(std::vector<float>(3000, 10.0f));
    TResampleStatus status = ResampleRR(0.5);
    EXPECT_FALSE(status.Complete);
    EXPECT_EQ(status.Message,
              "More than 1601 beats lie within one resampling window (near 16.0 s); the resampled "
              "series ends before them.");
    EXPECT_EQ(ResampledCount, 0);

    // More grid points than the resampled series holds.
    LoadSeries(std::vector<float>(300000, 2000.0f));  // 600000 s, 1.2 million grid points
    status = ResampleRR(0.5);
    EXPECT_FALSE(status.Complete);
    EXPECT_EQ(status.Message,
              "The resampled series is limited to 1000001 samples; it ends at 500002.0 s.");
    EXPECT_EQ(ResampledCount, MaxBeats + 1);
  }
}

namespace {

// Dense and sparse stretches, pauses that leave windows with one knot or
// none, and from denseFrom on beats piling up past a window's knot capacity.
std::vector<float> MixedSeries(int beats, int denseFrom, int denseBeats) {
  std::vector<float> rr;
  for (int i = 0; i < beats; ++i) {
    float v = 1000 + 400 * std::sin(i / 7.0f) + static_cast<float>(i * 7919 % 97);
    if (i % 50 < 20) v = 300 + static_cast<float>(i % 13) * 11.5f;  // dense stretch
    if (i % 173 == 5) v = 25000 + static_cast<float>(i);            // pause
    if (i % 401 == 9) v = 65000;                                    // pause over a window
    if (i >= denseFrom && i < denseFrom + denseBeats) v = 10;       // beats piling up
    rr.push_back(v);
  }
  return rr;
}

}  // namespace

// Recordings whose windows hold very different numbers of beats (dense and
// sparse stretches, pauses that leave windows with one knot or none, a window
// over its knot capacity after many others) give exactly the series the
// resampler has always given: the checksum of its bits, the sample count and
// whether it was cut short were recorded from the straightforward one-window-
// at-a-time computation.
TEST(Resample, MixedWindowsGiveTheRecordedSeriesBitForBit) {
  auto checksum = [] {
    std::uint64_t h = 1469598103934665603ull;
    for (int32_t i = 0; i < ResampledCount; ++i) {
      std::uint32_t bits;
      std::memcpy(&bits, &ResampledRR[i], sizeof bits);
      h = (h ^ bits) * 1099511628211ull;
    }
    return h;
  };
  struct Case {
    int beats, denseFrom, denseBeats;
    double dt;
    bool complete;
    int32_t samples;
    std::uint64_t sum;
  } cases[] = {
      {3000, 0, 0, 0.5, true, 6604, 11789680315430237422ull},
      {3000, 0, 0, 0.1, true, 33019, 2376862248175039342ull},
      {3000, 0, 0, 2.0, true, 1358, 2910893224715327336ull},
      // Over the knot capacity some 80 windows in: the series ends before it.
      {5000, 1500, 2500, 0.5, false, 3290, 17708855062924690212ull},
      {700, 0, 0, 0.25, true, 3190, 9245492369251678422ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.beats << " beats, dt " << c.dt);
    LoadSeries(MixedSeries(c.beats, c.denseFrom, c.denseBeats));
    const TResampleStatus status = ResampleRR(c.dt);
    EXPECT_EQ(status.Complete, c.complete) << status.Message;
    if (!c.complete) {
      EXPECT_NE(status.Message.find("1601"), std::string::npos) << status.Message;
    }
    EXPECT_EQ(ResampledCount, c.samples);
    EXPECT_EQ(checksum(), c.sum);
  }
}

// The windows shared out among parts side by side: the series, its length and
// the message are those of one part, bit for bit, whatever the number of parts
// and wherever the limits cut the series (knot capacity in the first window or
// after many, sample capacity across rounds, the last sample exactly at the
// capacity). Parts left to the routine (0) are evaluated while the windows are
// still being laid out.
TEST(Resample, PartsGiveTheSeriesOfOnePartBitForBit) {
  auto alternating = [](int beats) {
    std::vector<float> rr;
    for (int i = 0; i < beats; ++i)
      rr.push_back(i % 2 ? 40000.0f : 350.0f + static_cast<float>(i % 7));
    return rr;
  };
  // Beats every second from 1.25 s, the last 1.5 s after the one before: the
  // grid at 0.5 s then holds exactly as many samples as the series can take.
  std::vector<float> exact(500002, 1000.0f);
  exact[1] = 1250;
  exact.back() = 1500;
  const std::string knots = "1601 beats", samples = "1000001 samples";
  struct Case {
    const char* what;
    std::vector<float> rr;
    std::vector<double> steps;
    std::string message;   // part of the message; empty: the series is complete
    int32_t samples = -1;  // when it matters
  } cases[] = {
      {"mixed", MixedSeries(30000, 0, 0), {0.5, 0.25, 0.1, 1, 2}, ""},
      {"knot capacity late", MixedSeries(30000, 20000, 2500), {0.5, 2}, knots},
      {"knot capacity at once", std::vector<float>(3000, 10.0f), {0.5}, knots, 0},
      {"sample capacity", std::vector<float>(300000, 2000.0f), {0.5}, samples, MaxBeats + 1},
      {"sample capacity exactly", exact, {0.5}, "", MaxBeats + 1},
      {"pauses, windows of one knot", alternating(4000), {0.01, 0.5}, ""},
      {"two beats", {800.0f, 900.0f, 700.0f}, {0.5}, "", 2},
      {"one beat", {800.0f}, {0.5}, "", 0},
  };
  for (const Case& c : cases) {
    LoadSeries(c.rr);
    for (double dt : c.steps) {
      SCOPED_TRACE(::testing::Message() << c.what << ", dt " << dt);
      const TResampleStatus one = ResampleRR(dt, 1);
      EXPECT_EQ(one.Complete, c.message.empty());
      EXPECT_NE(one.Message.find(c.message), std::string::npos) << one.Message;
      if (c.samples >= 0) {
        EXPECT_EQ(ResampledCount, c.samples);
      }
      const std::vector<float> series = Resampled();
      // 0: the windows laid out by one part while the others evaluate them;
      // 1 << 20: a part for every window, so that the series can end in the
      // last window of a part.
      for (int parts : {0, 2, 3, 8, 13, 1 << 20}) {
        SCOPED_TRACE(parts);
        const TResampleStatus several = ResampleRR(dt, parts);
        EXPECT_EQ(several.Complete, one.Complete);
        EXPECT_EQ(several.Message, one.Message);
        ASSERT_EQ(static_cast<std::size_t>(ResampledCount), series.size());
        // Bits, not values: a NaN or a signed zero must come out the same too.
        if (!series.empty()) {
          EXPECT_EQ(std::memcmp(ResampledRR.data(), series.data(), series.size() * sizeof(float)),
                    0);
        }
      }
    }
  }
}

TEST(Resample, SplineRoutines) {
  // Through points on a straight line the natural spline is that line.
  const float x[] = {0, 1, 2.5f, 3, 5};
  const float y[] = {1, 3, 6, 7, 11};
  std::vector<TSplineCoef> coef;
  SplineSetup(x, y, 4, coef);
  bool found = false;
  for (float t : {0.0f, 0.5f, 2.0f, 4.9f}) {
    EXPECT_NEAR(SplineEval(x, coef, 4, t, found), 1 + 2 * t, 1e-5);
    EXPECT_TRUE(found);
  }
  SplineEval(x, coef, 4, -0.1f, found);
  EXPECT_FALSE(found);
  SplineEval(x, coef, 4, 5.0f, found);
  EXPECT_FALSE(found);
  EXPECT_FLOAT_EQ(PolyEval({1, 2, 3, 4}, 0.5f), 1 + 0.5f * (2 + 0.5f * (3 + 0.5f * 4)));
  // Equal knot times count as 0.1 ms apart.
  const float xs[] = {0, 1, 1, 2};
  const float ys[] = {5, 6, 6, 7};
  SplineSetup(xs, ys, 3, coef);
  EXPECT_TRUE(std::isfinite(SplineEval(xs, coef, 3, 1.5f, found)));
}
