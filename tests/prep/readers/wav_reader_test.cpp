#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <sstream>

#include "PeakMemory.h"
#include "prep/readers/WavFormat.h"
#include "tests/platform/TempFolder.h"

namespace prep {
namespace {

const fs::path kWav = fs::path(FIXTURE_DIR) / "wav";

std::vector<std::int16_t> Words(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::int16_t> w(b.size() / 2);
  std::memcpy(w.data(), b.data(), w.size() * 2);
  return w;
}

TEST(WavReader, HeaderChecksGiveTheirCodes) {
  const struct {
    const char* file;
    int code;
  } cases[] = {
      {"beats.wav", 0},     {"fmt18.wav", 0},
      {"rate8000.wav", 0},  {"cut_header.wav", 1},
      {"float.wav", 2},     {"stereo.wav", 3},
      {"rate44100.wav", 4}, {"rate0.wav", 4},
      {"bits8.wav", 5},     {"list_before_data.wav", 6},
      {"missing.wav", 1},
  };
  for (const auto& c : cases) {
    TWavHeader h;
    EXPECT_EQ(ReadWavHeader(kWav / c.file, h), c.code) << c.file;
  }
}

TEST(WavReader, DerivedValues) {
  TWavHeader h;
  ASSERT_EQ(ReadWavHeader(kWav / "rate8000.wav", h), 0);
  EXPECT_EQ(h.blockLength, 16);
  EXPECT_EQ(h.resampledRate, 500);
  EXPECT_EQ(h.samples, 3 * 6400);
  EXPECT_EQ(h.dataStart, 44);
  ASSERT_EQ(ReadWavHeader(kWav / "fmt18.wav", h), 0);
  EXPECT_EQ(h.dataStart, 46);
  ASSERT_EQ(ReadWavHeader(kWav / "beats.wav", h), 0);
  EXPECT_EQ(h.DurationS(), 24);
  EXPECT_EQ(WavDurationText(6000), "1:40:0");
  EXPECT_EQ(WavDurationText(1000000000), "277777:46:40");
  // A data size past the end of the file: the samples that are there.
  ASSERT_EQ(ReadWavHeader(kWav / "data_past_end.wav", h), 0);
  EXPECT_EQ(h.samples, 3 * 3200);
}

TEST(WavReader, SettingsBelowOneTakeTheShippedValues) {
  const TWavSearch s = TWavSearch::FromSettings(0, 0, -3, 0);
  EXPECT_EQ(s.smooth, 10);
  EXPECT_EQ(s.window1, 1000);
  EXPECT_EQ(s.window2, 500);
  EXPECT_EQ(s.window3, 150);
  EXPECT_EQ(TWavSearch::FromSettings(20, 7, 8, 9).window2, 8);
}

TEST(WavReader, EnvelopeOfTheSlidingSumEqualsTheDirectSum) {
  // Small hand case: S = 2, weights 0 1 2 1 0 over |x|, divided by S².
  EXPECT_EQ(WavEnvelope({0, 4, -8, 4, 0, 0}, 2), (std::vector<std::int16_t>{6, 4}));
  EXPECT_TRUE(WavEnvelope({1, 2, 3}, 2).empty());
}

TEST(WavReader, ConversionWritesTheEnvelopeAndTheBeats) {
  TempFolder t;
  TWavHeader h;
  ASSERT_EQ(ReadWavHeader(kWav / "beats.wav", h), 0);
  const TWavSearch s = TWavSearch::FromSettings(10, 0, 0, 0);
  TWavPreview preview;
  std::string error;
  ASSERT_TRUE(ReadWavPreview(kWav / "beats.wav", h, s, preview, error)) << error;
  EXPECT_EQ(preview.means.size(), 5500u);
  EXPECT_EQ(preview.envelope.size(), 5500u);
  ASSERT_TRUE(preview.beatFound);
  EXPECT_EQ(preview.beats.size(), 13u);  // 14 bursts within 11 s

  std::vector<int> seen;
  const TWavConversion r = ConvertWav(kWav / "beats.wav", h, s, t / "Temp1.tmp", t / "Temp.tmp",
                                      [&](int p) { seen.push_back(p); });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(seen.back(), 100);
  // The envelope file is the generator's, without a trailer.
  const auto envelope = Words(t / "Temp1.tmp");
  EXPECT_EQ(envelope, Words(kWav / "beats_envelope.raw"));
  EXPECT_EQ(r.envelopeSamples, static_cast<std::int64_t>(envelope.size()));
  const std::int16_t largest = *std::max_element(envelope.begin(), envelope.end());
  EXPECT_EQ(r.displayDivisor, static_cast<double>(std::lround(largest / 2048.0) + 1));

  std::ifstream in(t / "Temp.tmp");
  std::string line;
  int lines = 0;
  long previousTime = -1;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ASSERT_EQ(line.find('\t'), std::string::npos);
    std::istringstream fields(line);
    long time = 0, interval = 0;
    ASSERT_TRUE(fields >> time >> interval) << line;
    if (lines == 0) {
      EXPECT_EQ(interval, 0);
      EXPECT_EQ(time, 2 * (preview.first.position - s.smooth));
    } else {
      EXPECT_NEAR(interval, 800, 2) << line;
      EXPECT_EQ(time, previousTime + interval);
    }
    previousTime = time;
    ++lines;
  }
  EXPECT_EQ(lines, 30);
  EXPECT_EQ(r.beats, 30);
}

TEST(WavReader, SilenceFindsNoBeatAndWritesNothing) {
  TempFolder t;
  TWavHeader h;
  ASSERT_EQ(ReadWavHeader(kWav / "silence.wav", h), 0);
  TWavPreview preview;
  std::string error;
  ASSERT_TRUE(ReadWavPreview(kWav / "silence.wav", h, TWavSearch{}, preview, error));
  EXPECT_FALSE(preview.beatFound);
  const TWavConversion r =
      ConvertWav(kWav / "silence.wav", h, TWavSearch{}, t / "Temp1.tmp", t / "Temp.tmp", {});
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.message.empty());
  EXPECT_FALSE(fs::exists(t / "Temp1.tmp"));
  EXPECT_FALSE(fs::exists(t / "Temp.tmp"));
}

TEST(WavReader, ShortDataConvertsTheSamplesPresent) {
  TempFolder t;
  TWavHeader h;
  ASSERT_EQ(ReadWavHeader(kWav / "data_past_end.wav", h), 0);
  const TWavConversion r =
      ConvertWav(kWav / "data_past_end.wav", h, TWavSearch{}, t / "Temp1.tmp", t / "Temp.tmp", {});
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.envelopeSamples, 3 * 400 - 20);
  EXPECT_EQ(r.beats, 3);
  EXPECT_NE(r.warning.find("ends inside its data: 9600 of "), std::string::npos) << r.warning;
  // A whole file converts without a warning.
  ASSERT_EQ(ReadWavHeader(kWav / "beats.wav", h), 0);
  EXPECT_EQ(
      ConvertWav(kWav / "beats.wav", h, TWavSearch{}, t / "Temp1.tmp", t / "Temp.tmp", {}).warning,
      "");
}

// ---- Long recordings ----

// The 44 bytes before the samples of a one-channel 16-bit WAV file.
std::string WavHeaderBytes(int rateHz, std::int64_t samples) {
  std::string h;
  auto put = [&h](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) h += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  const auto dataBytes = static_cast<std::uint32_t>(2 * samples);
  h += "RIFF";
  put(36 + dataBytes, 4);
  h += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(static_cast<std::uint32_t>(rateHz), 4);
  put(static_cast<std::uint32_t>(2 * rateHz), 4);
  put(2, 2);
  put(16, 2);
  h += "data";
  put(dataBytes, 4);
  return h;
}

// Sample t of a heart sound of the fixtures: a 60-Hz burst of 50 ms.
std::int16_t BurstValue(std::int64_t t, int rateHz, double amplitude) {
  return static_cast<std::int16_t>(std::lround(
      amplitude * std::sin(2 * std::numbers::pi * 60 * static_cast<double>(t) / rateHz)));
}

// The envelope e(m) by its definition, the triangle sum over the block means.
template <typename MeanAt>
std::int16_t DirectEnvelope(const MeanAt& mean, std::int64_t m, int S) {
  std::int64_t t = 0;
  for (std::int64_t j = m - S; j <= m + S; ++j) t += std::abs(mean(j)) * (S - std::abs(m - j));
  return static_cast<std::int16_t>(
      std::min<std::int64_t>(32767, std::llround(std::nearbyint(static_cast<double>(t) / S / S))));
}

// A recording whose samples are zeros but for islands of bursts every 0.8 s,
// written as a sparse file: a header may declare up to 4 GiB of data without
// the test writing them. Keeps the sums of the blocks the bursts fall in, so
// that every block mean and envelope value can be computed on its own.
struct TIslandWav {
  int rateHz = 0;
  std::int64_t samples = 0;
  int k = 1;
  std::map<std::int64_t, std::int64_t> blockSums;
  std::vector<std::int64_t> burstStarts;  // samples

  bool Write(const fs::path& file, int rate, std::int64_t count,
             const std::vector<std::int64_t>& islands, int bursts) {
    rateHz = rate;
    samples = count;
    k = rateHz / 500;
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    const std::string header = WavHeaderBytes(rateHz, samples);
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    const std::int64_t period = rateHz * 8LL / 10, length = rateHz / 20;
    std::vector<std::int16_t> burst(static_cast<std::size_t>(length));
    for (std::int64_t t = 0; t < length; ++t)
      burst[static_cast<std::size_t>(t)] = BurstValue(t, rateHz, 16000);
    for (std::int64_t island : islands)
      for (int b = 0; b < bursts; ++b) {
        const std::int64_t start = island + b * period;
        burstStarts.push_back(start);
        ok = ok && fseeko(f, 44 + 2 * start, SEEK_SET) == 0 &&
             std::fwrite(burst.data(), 2, burst.size(), f) == burst.size();
        for (std::int64_t t = 0; t < length; ++t)
          blockSums[(start + t) / k] += burst[static_cast<std::size_t>(t)];
      }
    ok = std::fclose(f) == 0 && ok;
    fs::resize_file(file, static_cast<std::uintmax_t>(44 + 2 * samples));
    return ok;
  }
  std::int64_t Blocks() const { return samples / k; }
  int Mean(std::int64_t block) const {
    const auto it = blockSums.find(block);
    if (it == blockSums.end() || block >= Blocks()) return 0;
    return static_cast<int>(std::nearbyint(static_cast<double>(it->second) / k));
  }
};

// A recording of any length, whatever its rate, is read a piece at a time:
// the preview and the conversion grow the peak memory by at most 64 MB, and
// every envelope value and every beat written is the one the definitions
// give. The files are sparse: only the bursts are written.
TEST(WavReader, LongRecordingsAreConvertedInBoundedMemory) {
  TempFolder t;
  struct Case {
    const char* what;
    int rateHz;
    std::int64_t samples;
    std::vector<std::int64_t> islands;  // first samples, on block starts
    int bursts;                         // per island
  };
  const Case cases[] = {
      {"20 h at 500 Hz (72 MB)", 500, 36000000, {0, 18000000, 35991000}, 20},
      // 2^31 - 1 samples, 4 GiB less 2 bytes; the last island ends with the
      // last whole block.
      {"the largest data a header declares, at 192 kHz",
       192000,
       2147483647,
       {0, 384LL * 2796203, 384LL * 5584405},
       20},
      // 16,400 samples to a block: one block in each piece read.
      {"blocks longer than half a piece, at 8.2 MHz", 8200000, 98400000, {0}, 15},
  };
  const TWavSearch s;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = t / "long.wav";
    TIslandWav wav;
    ASSERT_TRUE(wav.Write(file, c.rateHz, c.samples, c.islands, c.bursts));

    TWavHeader h;
    TWavPreview preview;
    TWavConversion r;
    std::string error;
    const auto cost = test_support::MeasureWork([&] {
      ASSERT_EQ(ReadWavHeader(file, h), 0);
      ASSERT_TRUE(ReadWavPreview(file, h, s, preview, error)) << error;
      r = ConvertWav(file, h, s, t / "Temp1.tmp", t / "Temp.tmp", {});
    });
    std::printf("%s: %.3f s, peak +%.1f MB\n", c.what, cost.seconds, cost.peakGrowthMb);
    if (cost.peakGrowthMb >= 0) {
      EXPECT_LE(cost.peakGrowthMb, 64);
    }
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(h.samples, c.samples);
    ASSERT_EQ(preview.means.size(), 5500u);
    for (std::size_t i = 0; i < preview.means.size(); ++i)
      ASSERT_EQ(preview.means[i], wav.Mean(static_cast<std::int64_t>(i))) << "mean " << i;

    // Every envelope value: by the direct sum near a burst, 0 elsewhere.
    const std::int64_t count = wav.Blocks() - 2 * s.smooth;
    ASSERT_EQ(r.envelopeSamples, count);
    ASSERT_EQ(fs::file_size(t / "Temp1.tmp"), static_cast<std::uintmax_t>(2 * count));
    std::ifstream in(t / "Temp1.tmp", std::ios::binary);
    std::vector<std::int16_t> piece(1 << 20);
    std::int16_t largest = 0;
    auto burst = wav.blockSums.begin();  // the first burst block not before m - S
    for (std::int64_t i = 0; i < count;) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count - i, 1 << 20));
      ASSERT_TRUE(
          in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(2 * n)));
      for (std::size_t j = 0; j < n; ++j, ++i) {
        const std::int64_t m = s.smooth + i;
        while (burst != wav.blockSums.end() && burst->first < m - s.smooth) ++burst;
        const std::int16_t expected =
            burst != wav.blockSums.end() && burst->first <= m + s.smooth
                ? DirectEnvelope([&](std::int64_t b) { return wav.Mean(b); }, m, s.smooth)
                : std::int16_t{0};
        if (piece[j] != expected)
          FAIL() << "envelope position " << m << ": " << piece[j] << " instead of " << expected;
        largest = std::max(largest, expected);
      }
    }
    EXPECT_EQ(r.displayDivisor, static_cast<double>(std::lround(largest / 2048.0) + 1));

    // One beat per burst, on it, each line's time the previous one's plus
    // its interval, also across the hours of silence between the islands.
    std::ifstream beats(t / "Temp.tmp");
    std::int64_t time = 0, interval = 0, previous = 0;
    std::size_t beat = 0;
    for (; beats >> time >> interval; ++beat) {
      ASSERT_LT(beat, wav.burstStarts.size()) << "beat at " << time << " ms";
      const std::int64_t burstMs = wav.burstStarts[beat] * 1000 / c.rateHz;
      EXPECT_GE(time, burstMs - 4 * s.smooth) << "beat " << beat;
      EXPECT_LE(time, burstMs + 50 + 4 * s.smooth) << "beat " << beat;
      EXPECT_EQ(interval, beat == 0 ? 0 : time - previous) << "beat " << beat;
      previous = time;
    }
    EXPECT_EQ(beat, wav.burstStarts.size());
    EXPECT_EQ(r.beats, static_cast<std::int64_t>(beat));
  }
}

// The conversion reads the recording a piece at a time; whatever the rate,
// settings and length, it writes the envelope of the whole recording by its
// definition and the beats the search finds on it, as when the recording was
// held whole. A beat list longer than the text kept in memory goes out in
// parts while the recording is read, and arrives whole.
TEST(WavReader, PiecewiseConversionWritesWhatTheWholeRecordingGives) {
  TempFolder t;
  struct Case {
    int rateHz;
    double seconds;
    int extra;  // samples after the whole seconds: a partial last block
    int smooth, window1, window2, window3;
    int pace = 70;  // hundredths of a second from burst to burst, plus 0..12
  };
  const Case cases[] = {
      {500, 200, 0, 10, 0, 0, 0},        // k = 1: pieces of 32,768 means
      {1500, 90, 2, 4, 0, 0, 0},         // k = 3, a partial last block
      {3500, 60, 6, 37, 300, 450, 60},   // k = 7: pieces of 4,681 blocks
      {48000, 30, 95, 200, 0, 0, 0},     // k = 96, the widest triangle
      {8000, 25, 0, 6, 1, 1, 1},         // the narrowest windows
      {500, 11.06, 0, 10, 0, 0, 0},      // 5,530 means: the preview and its triangle
      {500, 2000, 0, 10, 0, 0, 50, 20},  // 7,700 beats, 97 KB of text: 64 KiB go out early
  };
  const fs::path beatFolder = t / "beats";
  fs::create_directory(beatFolder);
  const fs::path beatFile = beatFolder / "Temp.tmp";
  int longLists = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("rate " + std::to_string(c.rateHz) + " Hz, " + std::to_string(c.seconds) + " s");
    const int k = c.rateHz / 500;
    const auto n = static_cast<std::int64_t>(c.seconds * c.rateHz) + c.extra;
    // Bursts of varying strength at a varying pace over a little noise.
    std::vector<std::int16_t> x(static_cast<std::size_t>(n));
    std::uint32_t noise = 12345;
    for (std::int64_t i = 0; i < n; ++i) {
      noise = noise * 1664525u + 1013904223u;
      x[static_cast<std::size_t>(i)] =
          static_cast<std::int16_t>(static_cast<int>(noise >> 24) - 128);
    }
    for (std::int64_t start = c.rateHz / 5, b = 0; start < n;
         start += c.rateHz * (c.pace + b % 5 * 3) / 100, ++b)
      for (std::int64_t i = 0; i < c.rateHz / 20 && start + i < n; ++i)
        x[static_cast<std::size_t>(start + i)] = static_cast<std::int16_t>(
            x[static_cast<std::size_t>(start + i)] + BurstValue(i, c.rateHz, 9000 + 700 * (b % 7)));
    const fs::path file = t / "piece.wav";
    {
      std::ofstream out(file, std::ios::binary);
      out << WavHeaderBytes(c.rateHz, n);
      out.write(reinterpret_cast<const char*>(x.data()), static_cast<std::streamsize>(2 * n));
    }

    // The whole recording's means, envelope, first beat and beat list.
    std::vector<int> means(static_cast<std::size_t>(n / k));
    for (std::size_t b = 0; b < means.size(); ++b) {
      std::int64_t sum = 0;
      for (int j = 0; j < k; ++j)
        sum += x[b * static_cast<std::size_t>(k) + static_cast<std::size_t>(j)];
      means[b] = static_cast<int>(std::nearbyint(static_cast<double>(sum) / k));
    }
    const TWavSearch s = TWavSearch::FromSettings(c.smooth, c.window1, c.window2, c.window3);
    const int S = s.smooth;
    std::vector<std::int16_t> envelope;
    for (std::int64_t m = S; m + S < static_cast<std::int64_t>(means.size()); ++m)
      envelope.push_back(
          DirectEnvelope([&](std::int64_t j) { return means[static_cast<std::size_t>(j)]; }, m, S));
    TWavBeat first;
    ASSERT_TRUE(WavFirstBeat(
        {envelope.begin(), envelope.begin() + std::min<std::ptrdiff_t>(envelope.size(), 5500)}, s,
        first));
    auto e = [&](std::int64_t m) {
      return m >= S && m - S < static_cast<std::int64_t>(envelope.size())
                 ? envelope[static_cast<std::size_t>(m - S)]
                 : 0;
    };
    std::string beats = std::to_string(2 * (first.position - S)) + " 0\r\n";
    const std::int64_t end = S + static_cast<std::int64_t>(envelope.size());
    std::int64_t p = first.position + s.window3, P = p, previous = first.position;
    for (int M = 0; ++p < end;) {
      if (e(p) > M) {
        M = e(p);
        P = p;
      }
      if (e(p) < M / 2.0) {
        beats += std::to_string(2 * (P - S)) + " " + std::to_string(2 * (P - previous)) + "\r\n";
        previous = P;
        p += s.window3;
        M = 0;
      }
    }

    TWavHeader h;
    ASSERT_EQ(ReadWavHeader(file, h), 0);
    // The most beat text on disk, under the writer's temporary name, while
    // the recording is still being read.
    std::uintmax_t early = 0;
    const auto progress = [&](int) {
      if (fs::exists(beatFile)) return;
      for (const auto& f : fs::directory_iterator(beatFolder))
        early = std::max(early, f.file_size());
    };
    const TWavConversion r = ConvertWav(file, h, s, t / "Temp1.tmp", beatFile, progress);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(Words(t / "Temp1.tmp"), envelope);
    EXPECT_EQ(TempFolder::Read(beatFile), beats);
    EXPECT_EQ(r.envelopeSamples, static_cast<std::int64_t>(envelope.size()));
    // Beyond 64 KiB the text kept goes out: a stream buffer smaller than
    // that passes some of it on to the file.
    struct stat folder {};
    ASSERT_EQ(::stat(beatFolder.c_str(), &folder), 0);
    if (beats.size() >= 65536) {
      ++longLists;
      if (folder.st_blksize < 65536) {
        EXPECT_GT(early, 0u);
      }
    }
  }
  EXPECT_EQ(longLists, 1) << "beat lists past the 64 KiB kept in memory";
}

}  // namespace
}  // namespace prep
