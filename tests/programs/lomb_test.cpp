#include "programs/lomb/Lomb.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "shared/XorShift.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// RR series (ms) of a one-column file; non-positive entries are not intervals.
std::vector<double> ReadRrColumn(const std::string& path) {
  std::ifstream in(path);
  std::vector<double> rr;
  double v;
  while (in >> v)
    if (v > 0) rr.push_back(v);
  return rr;
}

// The beat file's numbers: running time and interval, rounded to whole ms.
lomb::LombSeries SeriesFromRr(const std::vector<double>& rr) {
  lomb::LombSeries s;
  double t = 0;
  for (double r : rr) {
    t += r;
    s.timeMs.push_back(std::round(t));
    s.rrMs.push_back(std::round(r));
  }
  return s;
}

double Variance(const std::vector<double>& v) {
  const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
  double s = 0;
  for (double x : v) s += (x - mean) * (x - mean);
  return s / static_cast<double>(v.size());
}

// Integral of the density over lo <= f <= hi, in ms^2.
double BandPower(const lomb::LombSpectrum& s, double lo, double hi) {
  const double step = s.frequencyHz[1] - s.frequencyHz[0];
  double sum = 0;
  for (std::size_t k = 0; k < s.frequencyHz.size(); ++k)
    if (s.frequencyHz[k] >= lo && s.frequencyHz[k] <= hi) sum += s.densityMs2[k];
  return sum * step;
}

TEST(LombInput, AcceptsBothLineEndsBlankLinesAndNoFinalNewline) {
  lomb::LombSeries s;
  std::string error;
  ASSERT_TRUE(lomb::ParseLombInput("813 813\r\n1613 800\r\n\r\n2420\t807 \n3200 780", &s, &error))
      << error;
  EXPECT_EQ(s.timeMs, (std::vector<double>{813, 1613, 2420, 3200}));
  EXPECT_EQ(s.rrMs, (std::vector<double>{813, 800, 807, 780}));
}

TEST(LombInput, RejectsBadFilesNamingTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "At least 3 beats"},
      {"1000 1000\r\n2000 1000\r\n", "At least 3 beats"},
      {"1000 1000\nabc\n3000 1000\n", "line 2: expected a time"},
      {"1000 1000\n2000\n3000 1000\n", "line 2: expected a time"},
      {"1000 1000\n2000 x\n3000 1000\n", "line 2: expected a time"},
      {"1000 1000\n2000 1000 7\n3000 1000\n", "line 2: unexpected text"},
      {"1000 1000\n2000 1000ms\n3000 1000\n", "line 2: unexpected text"},
      {"0 1000\n2000 1000\n3000 1000\n", "line 1: the time must be positive"},
      {"-5 1000\n2000 1000\n3000 1000\n", "line 1: the time must be positive"},
      {"1000 1000\n1000 1000\n3000 1000\n", "line 2: the time must be later"},
      {"1000 1000\n2000 1000\n\n1500 1000\n", "line 4: the time must be later"},
      {"1000 1000\n2000 0\n3000 1000\n", "line 2: the RR interval must be positive"},
      {"1000 1000\n2000 -3\n3000 1000\n", "line 2: the RR interval must be positive"},
      {"1000 1000\n1e400 1000\n3000 1000\n", "line 2: expected a time"},
      {"1000 1000\nnan 1000\n3000 1000\n", "line 2: expected a time"},
  };
  for (const Case& c : cases) {
    lomb::LombSeries s;
    std::string error;
    EXPECT_FALSE(lomb::ParseLombInput(c.text, &s, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(LombGrid, StepAndTopFrequency) {
  // 300 beats in 240 s: twice the mean Nyquist frequency is 1.25 Hz.
  lomb::LombGrid g = lomb::ChooseLombGrid(300, 240);
  EXPECT_DOUBLE_EQ(g.stepHz, 1.0 / 960);
  EXPECT_EQ(g.count, 1200u);
  // Slow beats: the grid still reaches 1 Hz.
  g = lomb::ChooseLombGrid(100, 200);
  EXPECT_EQ(g.count, 800u);
  EXPECT_GE(g.count * g.stepHz, 1.0 - 1e-12);
  // Some 3.5 days of beats: the step widens to stay within a million lines.
  g = lomb::ChooseLombGrid(400000, 300000);
  EXPECT_EQ(g.count, lomb::kMaxLines);
  EXPECT_NEAR(g.count * g.stepHz, 400000.0 / 300000, 1e-9);
  // Three beats a few milliseconds apart still give a usable grid.
  g = lomb::ChooseLombGrid(3, 0.002);
  EXPECT_GE(g.count, 2u);
}

// The fast sums against the direct sums of an independent implementation, on a
// real RR series and the very frequencies the program writes.
TEST(LombFast, AgreesWithDirectSums) {
  const std::string dir = FIXTURE_DIR;
  lomb::LombSeries series;
  std::string error;
  ASSERT_TRUE(lomb::ParseLombInput(ReadText(dir + "/lomb_real_input.txt"), &series, &error))
      << error;
  std::vector<double> refF, refP;
  {
    std::ifstream in(dir + "/lomb_real_scipy.txt");
    double f, p;
    while (in >> f >> p) {
      refF.push_back(f);
      refP.push_back(p);
    }
  }
  ASSERT_GT(refF.size(), 1000u);

  const std::size_t n = series.timeMs.size();
  const double mean = std::accumulate(series.rrMs.begin(), series.rrMs.end(), 0.0) / n;
  std::vector<double> t(n), y(n);
  for (std::size_t i = 0; i < n; ++i) {
    t[i] = series.timeMs[i] / 1000;
    y[i] = series.rrMs[i] - mean;
  }
  const lomb::LombGrid grid = lomb::ChooseLombGrid(n, t.back() - t.front());
  ASSERT_EQ(grid.count, refF.size());
  std::vector<double> p;
  ASSERT_TRUE(lomb::FastLombScargle(t, y, grid, &p, &error)) << error;
  double worst = 0;
  for (std::size_t k = 0; k < refF.size(); ++k) {
    ASSERT_NEAR((k + 1) * grid.stepHz, refF[k], 1e-12 * refF[k]);
    const double rel = std::fabs(p[k] - refP[k]) / refP[k];
    worst = std::max(worst, rel);
    EXPECT_LT(rel, 1e-3) << "at " << refF[k] << " Hz";
  }
  std::ostringstream worstText;
  worstText << worst;
  RecordProperty("worst_relative_error", worstText.str());

  // The density the program writes is the periodogram times 2 span / beats.
  const lomb::LombSpectrum s = lomb::ComputeLomb(series, {true, false});
  ASSERT_TRUE(s.valid);
  const double factor = 2 * (t.back() - t.front()) / n;
  for (std::size_t k = 0; k < s.densityMs2.size(); k += 97)
    EXPECT_NEAR(s.densityMs2[k], factor * p[k], 1e-12 * factor * p[k]);
}

// Uneven beat times carrying a sine of known amplitude in their RR values.
lomb::LombSeries SineSeries(double amplitudeMs, double frequencyHz, std::size_t beats) {
  std::mt19937 rng(12345);
  lomb::LombSeries s;
  double t = 0;
  for (std::size_t i = 0; i < beats; ++i) {
    // Intervals of 600 .. 1000 ms: the times are nowhere near a regular grid.
    t += 600 + 400 * (rng() / 4294967296.0);
    const double tr = std::round(t);
    s.timeMs.push_back(tr);
    s.rrMs.push_back(std::round(1000 + amplitudeMs * std::sin(2 * M_PI * frequencyHz * tr / 1000)));
  }
  return s;
}

TEST(LombSpectrum, SineGivesItsPowerAtItsFrequency) {
  const double amplitude = 40;
  // Place the sine on the program's grid so the peak is not split between points.
  lomb::LombSeries probe = SineSeries(amplitude, 0.25, 600);
  const double span = (probe.timeMs.back() - probe.timeMs.front()) / 1000;
  const double step = lomb::ChooseLombGrid(600, span).stepHz;
  const double f0 = std::round(0.25 / step) * step;
  const lomb::LombSeries series = SineSeries(amplitude, f0, 600);
  ASSERT_EQ(series.timeMs, probe.timeMs);

  for (bool smooth : {false, true}) {
    const lomb::LombSpectrum s = lomb::ComputeLomb(series, {true, smooth});
    ASSERT_TRUE(s.valid);
    const auto peak = std::max_element(s.densityMs2.begin(), s.densityMs2.end());
    const std::size_t k = static_cast<std::size_t>(peak - s.densityMs2.begin());
    EXPECT_NEAR(s.frequencyHz[k], f0, 0.5 * step) << "smooth " << smooth;
    // A sine of amplitude A has variance A^2 / 2: all of it in the peak.
    EXPECT_NEAR(BandPower(s, f0 - 0.02, f0 + 0.02), amplitude * amplitude / 2,
                0.03 * amplitude * amplitude / 2)
        << "smooth " << smooth;
    if (!smooth) {
      // Peak density A^2 / 2 spread over the resolution 1 / span.
      EXPECT_NEAR(*peak, amplitude * amplitude / 2 * span, 0.03 * amplitude * amplitude / 2 * span);
      // Amplitude output: value * 10 is the square root of the density in s^2/Hz.
      const lomb::LombSpectrum a = lomb::ComputeLomb(series, {false, false});
      EXPECT_NEAR(a.value[k] * 10, std::sqrt(*peak * 1e-6), 1e-12);
      EXPECT_NEAR(s.value[k] * 1000, *peak * 1e-6, 1e-15);
    }
  }
}

TEST(LombSpectrum, SmoothingKeepsTheTotalPower) {
  const std::vector<std::vector<double>> inputs = {
      {5.0}, {1.0, 0.0}, {0.0, 0.0, 9.0}, {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9}};
  for (const auto& v : inputs) {
    const std::vector<double> s = lomb::SmoothSpectrum(v);
    ASSERT_EQ(s.size(), v.size());
    EXPECT_NEAR(std::accumulate(s.begin(), s.end(), 0.0), std::accumulate(v.begin(), v.end(), 0.0),
                1e-12);
  }
  // Inside the spectrum the kernel is 1 2 3 4 3 2 1 over 16.
  std::vector<double> impulse(20, 0.0);
  impulse[10] = 16;
  const std::vector<double> s = lomb::SmoothSpectrum(impulse);
  const std::vector<double> expected = {1, 2, 3, 4, 3, 2, 1};
  for (int d = -3; d <= 3; ++d) EXPECT_DOUBLE_EQ(s[10 + d], expected[d + 3]);
  EXPECT_EQ(s[6], 0);
  EXPECT_EQ(s[14], 0);
}

TEST(LombSpectrum, SmoothingReadsTheUnsmoothedNeighbours) {
  // Every point is 4/16 of itself plus 3/16, 2/16, 1/16 of the pairs of
  // unsmoothed neighbours at distances 1, 2, 3, mirrored about the half
  // sample at both ends; the sums are formed in this order, so the result is
  // the same to the bit. Lengths around the stencil's width reach both ends
  // at once.
  belvaro::testing::XorShift64 random(2463534242ull);
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 100}) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v) x = 1 + 1000 * random.Unit();
    auto at = [&](long long i) {
      while (i < 0 || i >= n) i = i < 0 ? -1 - i : 2LL * n - 1 - i;
      return v[static_cast<std::size_t>(i)];
    };
    const std::vector<double> s = lomb::SmoothSpectrum(v);
    ASSERT_EQ(s.size(), v.size());
    for (long long k = 0; k < n; ++k) {
      double expected = 4.0 / 16 * v[static_cast<std::size_t>(k)];
      for (int d = 1; d <= 3; ++d) expected += (4.0 - d) / 16 * (at(k - d) + at(k + d));
      EXPECT_EQ(s[static_cast<std::size_t>(k)], expected) << "n=" << n << " k=" << k;
    }
  }
}

// Parseval: integrated up to the mean Nyquist frequency the density gives the
// variance of real RR series.
TEST(LombSpectrum, TotalPowerMatchesVarianceOnRealSeries) {
  for (const char* name : {"/rr/real_rri.txt", "/rr/rest_rri.txt"}) {
    const std::string path = std::string(SHARED_DATA_DIR) + name;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "test data absent: " << path;
    const lomb::LombSeries series = SeriesFromRr(ReadRrColumn(path));
    const lomb::LombSpectrum s = lomb::ComputeLomb(series, {true, false});
    ASSERT_TRUE(s.valid);
    const double span = (series.timeMs.back() - series.timeMs.front()) / 1000;
    const double nyquist = series.timeMs.size() / (2 * span);
    const double ratio = BandPower(s, 0, nyquist) / Variance(series.rrMs);
    RecordProperty(std::string("parseval") + name, std::to_string(ratio));
    EXPECT_GT(ratio, 0.95) << name;
    EXPECT_LT(ratio, 1.10) << name;
    // The grid goes on past the mean Nyquist frequency, up to 1 Hz here.
    EXPECT_GE(s.frequencyHz.back(), 1.0);
  }
}

// Beats 1 ms apart: at 500 Hz all 2wt coincide and the sine half of the
// periodogram has nothing to divide by.
TEST(LombSpectrum, DegenerateTimesGiveFiniteValues) {
  const lomb::LombSeries series{{1, 2, 3, 4}, {1, 5, 2, 7}};
  for (bool power : {false, true}) {
    const lomb::LombSpectrum s = lomb::ComputeLomb(series, {power, true});
    ASSERT_TRUE(s.valid);
    ASSERT_GE(s.frequencyHz.size(), 2u);
    EXPECT_GE(s.frequencyHz.back(), 500.0);
    for (double v : s.value) EXPECT_TRUE(std::isfinite(v) && v >= 0) << v;
  }
  // Equal intervals: no variance, a flat zero spectrum.
  const lomb::LombSpectrum flat = lomb::ComputeLomb({{800, 1600, 2400}, {800, 800, 800}}, {});
  ASSERT_TRUE(flat.valid);
  for (double v : flat.value) EXPECT_EQ(v, 0);
}

TEST(LombOutput, FormatsOneLinePerFrequency) {
  lomb::LombSpectrum s;
  s.frequencyHz = {0.000125, 0.00025};
  s.value = {1.5e-7, 0};
  EXPECT_EQ(lomb::FormatLombOutput(s), "0.000125 1.5e-07\r\n0.00025 0\r\n");
}

TEST(LombOutput, WritesWholeOrNotAtAll) {
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("lomb_write_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "templ.tmp").string();
  // More lines than one slice of the writer.
  lomb::LombSpectrum s;
  for (int k = 1; k <= 40000; ++k) {
    s.frequencyHz.push_back(k * 0.001);
    s.value.push_back(1.0 / k);
  }
  std::string error;
  ASSERT_TRUE(lomb::WriteLombOutput(target, s, &error)) << error;
  EXPECT_EQ(ReadText(target), lomb::FormatLombOutput(s));
  // A folder that does not exist: an error, and nothing half-written.
  EXPECT_FALSE(lomb::WriteLombOutput((dir / "missing" / "templ.tmp").string(), s, &error));
  EXPECT_NE(error.find("templ.tmp"), std::string::npos) << error;
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);
  // A disk that fills after the first slices (a file size limit, which holds
  // for root too): the writing stops, the helpers forming the slices ahead
  // end, the earlier file stays as it was and no temporary is left.
  {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    limit.rlim_cur = 100000;
    setrlimit(RLIMIT_FSIZE, &limit);
    lomb::LombSpectrum longer = s;
    for (int k = 40001; k <= 200000; ++k) {
      longer.frequencyHz.push_back(k * 0.001);
      longer.value.push_back(1.0 / k);
    }
    const bool written = lomb::WriteLombOutput(target, longer, &error);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("templ.tmp"), std::string::npos) << error;
  }
  EXPECT_EQ(ReadText(target), lomb::FormatLombOutput(s));
  files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);
  // No lines at all: an empty file, written by this thread alone.
  const std::string empty = (dir / "empty.tmp").string();
  ASSERT_TRUE(lomb::WriteLombOutput(empty, lomb::LombSpectrum{}, &error)) << error;
  EXPECT_EQ(ReadText(empty), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
