#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "prep/core/TestFolder.h"
#include "prep/detect/RWaveDetector.h"
#include "prep/handover/HandOverFiles.h"

namespace {

// A flat line with sharp spikes: a rise of 5 samples to 900, a fall of 3
// samples back to 0. The first falling sample of the spike that peaks at
// sample index p (from 0) is sample p + 2 counted from 1.
std::vector<std::int16_t> SpikeTrain(std::size_t length, std::size_t first, std::size_t spacing,
                                     std::vector<std::size_t>* peaks = nullptr) {
  std::vector<std::int16_t> x(length, 0);
  for (std::size_t p = first; p + 4 < length; p += spacing) {
    const std::int16_t rise[] = {180, 360, 540, 720, 900};
    for (int i = 0; i < 5; ++i)
      if (p >= 4 - static_cast<std::size_t>(i)) x[p - 4 + i] = rise[i];
    x[p + 1] = 600;
    x[p + 2] = 300;
    x[p + 3] = 0;
    if (peaks) peaks->push_back(p);
  }
  return x;
}

TEST(RWaveDetector, ConditioningClipsScalesAndShifts) {
  struct Case {
    double scale;
    bool gain;
    double systemGain;
    std::int16_t s;
    int u;
  } cases[] = {{1, false, 1, -5000, -4095}, {1, false, 1, 5000, -1},  {3, false, 1, 700, -1},
               {1, false, 1, 0, -2048},     {1, false, 1, -7, -2055}, {0.5, false, 1, 5, -2046},
               {0.5, false, 1, -5, -2050},  {1, true, 2.5, 3, -2040}, {1, true, 0.5, 5, -2046}};
  for (const auto& c : cases) {
    prep::DetectorSettings s = prep::DefaultStandardDetector(false);
    s.scale = c.scale;
    prep::RWaveDetector d(s, {c.gain, c.systemGain});
    EXPECT_EQ(d.Condition(c.s), c.u) << c.s << " scale " << c.scale;
  }
}

// Every 16-bit sample under whole-number and fractional scales (the largest
// ones near the limits of int), against the conditioning as it is defined:
// scaled in double, clipped to +-2047, truncated, shifted by -2048.
TEST(RWaveDetector, ConditioningOfEverySixteenBitSample) {
  for (double scale : {1.0, 3.0, 0.0, -2.0, 65535.0, -65535.0, 65536.0, 2.5, -0.25}) {
    prep::DetectorSettings s = prep::DefaultStandardDetector(false);
    s.scale = scale;
    prep::RWaveDetector d(s, {false, 1});
    for (int raw = -32768; raw <= 32767; ++raw) {
      double v = raw * scale;
      v = std::min(2047.0, std::max(-2047.0, v));
      ASSERT_EQ(d.Condition(static_cast<std::int16_t>(raw)), static_cast<int>(v) - 2048)
          << raw << " scale " << scale;
    }
  }
  // Feeding a block gives the beats of conditioning and stepping sample by sample.
  const auto x = SpikeTrain(20000, 1500, 450);
  for (double scale : {1.0, 3.0, 0.5}) {
    prep::DetectorSettings s = prep::DefaultStandardDetector(false);
    s.scale = scale;
    prep::RWaveDetector fed(s, {}), stepped(s, {});
    std::vector<double> a, b;
    fed.Feed(x, a);
    for (std::int16_t v : x) stepped.StepConditioned(stepped.Condition(v), b);
    EXPECT_FALSE(a.empty()) << scale;
    EXPECT_EQ(a, b) << scale;
  }
}

// An ECG-like signal that takes the detector through all of its paths:
// beats of changing height (some beyond the clipping), width and interval,
// pauses, noise and wander, so that references are set, reset and narrowed.
std::vector<std::int16_t> VariedEcg(std::size_t length, unsigned seed) {
  std::vector<std::int16_t> x(length);
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) & 0xFFFF) / 65536.0;
  };
  double beat = -1, nextBeat = 400, height = 900, width = 6;
  for (std::size_t i = 0; i < length; ++i) {
    if (static_cast<double>(i) >= nextBeat) {
      beat = nextBeat;
      const double r = next();
      nextBeat += r < 0.05 ? 1300 : r < 0.15 ? 180 : 300 + 250 * next();
      height = r < 0.1 ? 3500 : 500 + 1200 * next();
      width = 4 + 6 * next();
    }
    const double d = static_cast<double>(i) - beat;
    const double qrs = beat < 0 ? 0 : height * std::exp(-d * d / (2 * width * width));
    const double wander = 150 * std::sin(static_cast<double>(i) / 900.0);
    x[i] = static_cast<std::int16_t>(std::lround(qrs + wander + 60 * (next() - 0.5)));
  }
  return x;
}

// However the samples are handed over (all at once, in blocks, one by one),
// and whatever the conditioning, the beats are those of stepping through the
// conditioned samples one at a time.
TEST(RWaveDetector, BeatsDoNotDependOnHowTheSamplesAreHandedOver) {
  const auto x = VariedEcg(120000, 99);
  struct Case {
    double scale;
    bool gain;
    double systemGain;
  } cases[] = {{1, false, 1}, {3, false, 1}, {0.5, false, 1}, {1, true, 1.7}, {-1, false, 1}};
  for (const auto& c : cases) {
    prep::DetectorSettings s = prep::DefaultStandardDetector(false);
    s.scale = c.scale;
    const prep::DetectorConditioning cond{c.gain, c.systemGain};
    prep::RWaveDetector stepped(s, cond);
    std::vector<double> expected;
    for (std::int16_t v : x) stepped.StepConditioned(stepped.Condition(v), expected);
    if (c.scale > 0) {
      EXPECT_GT(expected.size(), 30u) << "scale " << c.scale;
    }
    for (std::size_t piece :
         {x.size(), std::size_t{2048}, std::size_t{1}, std::size_t{7}, std::size_t{5001}}) {
      prep::RWaveDetector fed(s, cond);
      std::vector<double> beats;
      for (std::size_t at = 0; at < x.size(); at += piece)
        fed.Feed(std::span(x).subspan(at, std::min(piece, x.size() - at)), beats);
      EXPECT_EQ(beats, expected) << "scale " << c.scale << " gain " << c.gain << " piece " << piece;
    }
  }
}

// Blocks are conditioned with their own fast forms of the conditioning: the
// drop threshold learnt from one steep fall shows what they made of its two
// samples, at the clipping edges and between them.
TEST(RWaveDetector, FedBlocksAreConditionedAsSingleSamplesAre) {
  const std::int16_t levels[][2] = {{32767, -32768}, {2048, -2048}, {2047, -2047},
                                    {2046, -2046},   {700, -683},   {5, -5}};
  for (double scale : {1.0, 3.0, 0.5, -1.0}) {
    for (const auto& l : levels) {
      prep::DetectorSettings s = prep::DefaultStandardDetector(false);
      s.scale = scale;
      prep::RWaveDetector d(s, {});
      std::vector<std::int16_t> x(1000, l[1]);
      std::fill(x.begin(), x.begin() + 10, l[0]);
      std::vector<double> beats;
      d.Feed(x, beats);
      const int drop = std::max(0, d.Condition(l[0]) - d.Condition(l[1]));
      EXPECT_EQ(d.DropThreshold(), drop / 2) << "scale " << scale << " levels " << l[0];
    }
  }
}

TEST(RWaveDetector, SpikeTrainsGiveBeatsAtTheFirstFallingSample) {
  // At 500 Hz a position unit is 1 ms; at 1000 Hz the same samples are half as long.
  for (double rateFactor : {1.0, 2.0}) {
    std::vector<std::size_t> peaks;
    auto x = SpikeTrain(20000, 250, 400, &peaks);
    auto lines = prep::DetectBeats(x, prep::DefaultStandardDetector(false), {}, rateFactor);
    // Spikes while learning (the first 1000 samples) and the one too close to
    // its end are not beats; every later one is.
    std::vector<std::size_t> expected;
    for (auto p : peaks)
      if (p >= 1450) expected.push_back(p);
    ASSERT_EQ(lines.size(), expected.size()) << "rate factor " << rateFactor;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const double m = static_cast<double>(expected[i] + 2);  // first falling sample, from 1
      EXPECT_DOUBLE_EQ(lines[i].timeMs, 2 * m / rateFactor) << i;
      EXPECT_DOUBLE_EQ(lines[i].rrMs, i == 0 ? 0.0 : 800 / rateFactor) << i;
    }
  }
}

TEST(RWaveDetector, FlatAndTooSmallInputGiveNoBeats) {
  for (std::int16_t level : {0, 1000, -1000}) {
    std::vector<std::int16_t> flat(50000, level);
    EXPECT_TRUE(prep::DetectBeats(flat, prep::DefaultStandardDetector(false), {}, 1).empty());
  }
  // Spikes whose top lies below "Const R" (convalr) are never taken.
  auto x = SpikeTrain(20000, 250, 400);
  for (auto& s : x) s = static_cast<std::int16_t>(s / 4 - 2000);
  EXPECT_TRUE(prep::DetectBeats(x, prep::DefaultStandardDetector(false), {}, 1).empty());
}

TEST(RWaveDetector, IntervalsBeyondTheLimitAreWrittenAsZero) {
  prep::BeatLineWriter w(1.0);
  EXPECT_DOUBLE_EQ(w.Next(5000).rrMs, 0);
  EXPECT_DOUBLE_EQ(w.Next(5800).rrMs, 800);
  EXPECT_DOUBLE_EQ(w.Next(5800 + 32767).rrMs, 32767);
  EXPECT_DOUBLE_EQ(w.Next(5800 + 32767 + 32768).rrMs, 0);
  prep::BeatLineWriter w2(0.72);
  EXPECT_DOUBLE_EQ(w2.Next(720).timeMs, 1000);
  EXPECT_DOUBLE_EQ(w2.Next(1440).rrMs, 1000);
}

// Above 500 samples per second the limit is 32767 ms, not 32767 position
// units: an interval of a second at 20 kHz is 40000 units and stays.
TEST(RWaveDetector, LongIntervalsAtHighRatesKeepTheirLength) {
  struct Case {
    double rateFactor, units, rrMs;
  };
  const Case cases[] = {{40, 40000, 1000},       {40, 32767 * 40, 32767}, {40, 32767 * 40 + 1, 0},
                        {2, 40000, 20000},       {2, 70000, 0},           {1, 32768, 0},
                        {0.72, 32767, 45509.72}, {0.72, 32768, 0}};
  for (const Case& c : cases) {
    prep::BeatLineWriter w(c.rateFactor);
    w.Next(1000);
    EXPECT_NEAR(w.Next(1000 + c.units).rrMs, c.rrMs, 0.01) << c.rateFactor << " " << c.units;
  }
}

TEST(RWaveDetector, DenseTrainsKeepEveryBeatOfABlock) {
  // The refractory countdown (86 samples) bounds the rate; a train just above
  // it puts 20 beats into every block of 2048 samples, and every one is kept.
  prep::DetectorSettings s = prep::DefaultStandardDetector(false);
  s.contime = 10;
  s.constev = 8;
  std::vector<std::size_t> peaks;
  auto x = SpikeTrain(30000, 1100, 100, &peaks);
  auto lines = prep::DetectBeats(x, s, {}, 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.size(), peaks.size());
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_DOUBLE_EQ(lines[i].rrMs, 200) << i;
}

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(RWaveDetector, Data2RRWritesLinesOfRealSamplesOnly) {
  prep::test::TestFolder dir;
  std::string error;
  // 3000 samples: beats in the tail after the first block of 2048 count too.
  std::vector<std::size_t> peaks;
  auto x = SpikeTrain(3000, 250, 400, &peaks);
  ASSERT_TRUE(prep::WriteSampleFile(dir / "Temp1.tmp", x, 500, error)) << error;

  prep::DetectionOptions opt;
  opt.settings = prep::DefaultStandardDetector(false);
  opt.rateFactor = 1.0;
  opt.writeHeader = true;
  opt.headerDate = "01.02.2003";
  opt.headerTime = "10:00:00";
  std::uint64_t lastDone = 0, total = 0;
  std::size_t linesSeen = 0;
  auto result = prep::Data2RR(dir / "Temp1.tmp", dir / "Temp.tmp", opt,
                              [&](const prep::DetectionProgress& p) {
                                lastDone = p.samplesDone;
                                total = p.samplesTotal;
                                linesSeen += p.newLines.size();
                              });
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.samples, 3000u);
  EXPECT_EQ(lastDone, 3000u);
  EXPECT_EQ(total, 3000u);
  EXPECT_FALSE(result.prePassApplied);
  EXPECT_EQ(ReadAll(dir / "Temp.tmp"),
            "01.02.2003\t10:00:00\r\n"
            "2904.00\t0.00\r\n"
            "3704.00\t800.00\r\n"
            "4504.00\t800.00\r\n"
            "5304.00\t800.00\r\n");
  EXPECT_EQ(linesSeen, 4u);

  // A missing sample file fails with a message and writes no RR file.
  auto missing = prep::Data2RR(dir / "none.tmp", dir / "Other.tmp", opt);
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(missing.message.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "Other.tmp"));
}

std::string PrePassFile(bool withTrailer) {
  std::string bytes(269, '\0');
  const unsigned char marks[5] = {107, 107, 107, 107, 108};  // sum 536
  for (int i = 0; i < 5; ++i) bytes[55 + i] = static_cast<char>(marks[i]);
  for (int block = 0; block < 2; ++block) {
    bytes += std::string(15, '\x7f');
    for (int i = 0; i < 2000; ++i) {
      const std::int16_t s = static_cast<std::int16_t>(block == 0 ? 160 : -33);
      unsigned char w[2];
      prep::WordToBytes(s, w);
      bytes += static_cast<char>(w[0]);
      bytes += static_cast<char>(w[1]);
    }
  }
  if (withTrailer) bytes += std::string("\0\xf4\x01\xf4\x01\x0b\x00\x6f\x00", 9);
  return bytes;
}

TEST(RWaveDetector, PrePassRewritesOnlyRecognisedFilesWithoutTrailer) {
  prep::test::TestFolder dir;
  std::string error;
  std::ofstream(dir / "a.tmp", std::ios::binary) << PrePassFile(false);
  EXPECT_TRUE(prep::RunDetectorPrePass(dir / "a.tmp", error)) << error;
  const std::string rewritten = ReadAll(dir / "a.tmp");
  ASSERT_EQ(rewritten.size(), 8000u);
  EXPECT_EQ(prep::WordFromBytes(reinterpret_cast<const unsigned char*>(&rewritten[0])), 10);
  EXPECT_EQ(prep::WordFromBytes(reinterpret_cast<const unsigned char*>(&rewritten[7998])), -2)
      << "division truncates toward zero";

  const std::string withTrailer = PrePassFile(true);
  std::ofstream(dir / "b.tmp", std::ios::binary) << withTrailer;
  EXPECT_FALSE(prep::RunDetectorPrePass(dir / "b.tmp", error));
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(ReadAll(dir / "b.tmp") == withTrailer) << "a file with a trailer stays as it is";
}

// The layout test reads the header bytes only: a large file of another
// layout (sparse here, 1 GB) is passed over at once, untouched.
TEST(RWaveDetector, PrePassReadsOnlyTheHeaderOfOtherFiles) {
  prep::test::TestFolder dir;
  const auto big = dir / "big.tmp";
  std::ofstream(big, std::ios::binary) << std::string(300, '\x01');
  std::filesystem::resize_file(big, std::uintmax_t(1) << 30);
  std::string error;
  EXPECT_FALSE(prep::RunDetectorPrePass(big, error));
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_EQ(std::filesystem::file_size(big), std::uintmax_t(1) << 30);

  // A recognised file whose last block is cut short keeps every whole sample.
  std::string cut = PrePassFile(false);
  cut.resize(cut.size() - 1001);
  std::ofstream(dir / "cut.tmp", std::ios::binary) << cut;
  EXPECT_TRUE(prep::RunDetectorPrePass(dir / "cut.tmp", error)) << error;
  EXPECT_EQ(ReadAll(dir / "cut.tmp").size(), 8000u - 1002u);
}

}  // namespace
