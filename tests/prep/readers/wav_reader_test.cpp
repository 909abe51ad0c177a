#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "prep/readers/WavFormat.h"

namespace prep {
namespace {

const fs::path kWav = fs::path(FIXTURE_DIR) / "wav";

struct TempDir {
  fs::path dir = fs::temp_directory_path() / ("wav_reader_" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(dir); }
  ~TempDir() { fs::remove_all(dir); }
};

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
  TempDir t;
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
  const TWavConversion r = ConvertWav(kWav / "beats.wav", h, s, t.dir / "Temp1.tmp",
                                      t.dir / "Temp.tmp", [&](int p) { seen.push_back(p); });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(seen.back(), 100);
  // The envelope file is the generator's, without a trailer.
  const auto envelope = Words(t.dir / "Temp1.tmp");
  EXPECT_EQ(envelope, Words(kWav / "beats_envelope.raw"));
  EXPECT_EQ(r.envelopeSamples, static_cast<std::int64_t>(envelope.size()));
  const std::int16_t largest = *std::max_element(envelope.begin(), envelope.end());
  EXPECT_EQ(r.displayDivisor, static_cast<double>(std::lround(largest / 2048.0) + 1));

  std::ifstream in(t.dir / "Temp.tmp");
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
  TempDir t;
  TWavHeader h;
  ASSERT_EQ(ReadWavHeader(kWav / "silence.wav", h), 0);
  TWavPreview preview;
  std::string error;
  ASSERT_TRUE(ReadWavPreview(kWav / "silence.wav", h, TWavSearch{}, preview, error));
  EXPECT_FALSE(preview.beatFound);
  const TWavConversion r = ConvertWav(kWav / "silence.wav", h, TWavSearch{}, t.dir / "Temp1.tmp",
                                      t.dir / "Temp.tmp", {});
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.message.empty());
  EXPECT_FALSE(fs::exists(t.dir / "Temp1.tmp"));
  EXPECT_FALSE(fs::exists(t.dir / "Temp.tmp"));
}

TEST(WavReader, ShortDataConvertsTheSamplesPresent) {
  TempDir t;
  TWavHeader h;
  ASSERT_EQ(ReadWavHeader(kWav / "data_past_end.wav", h), 0);
  const TWavConversion r = ConvertWav(kWav / "data_past_end.wav", h, TWavSearch{},
                                      t.dir / "Temp1.tmp", t.dir / "Temp.tmp", {});
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.envelopeSamples, 3 * 400 - 20);
  EXPECT_EQ(r.beats, 3);
  EXPECT_NE(r.warning.find("ends inside its data: 9600 of "), std::string::npos) << r.warning;
  // A whole file converts without a warning.
  ASSERT_EQ(ReadWavHeader(kWav / "beats.wav", h), 0);
  EXPECT_EQ(
      ConvertWav(kWav / "beats.wav", h, TWavSearch{}, t.dir / "Temp1.tmp", t.dir / "Temp.tmp", {})
          .warning,
      "");
}

}  // namespace
}  // namespace prep
