// CODAS files written by make_codas_fixtures.py: header facts, the range
// codes' scales, converted samples against the generator's numpy figures,
// the marker file, the start time, and cut or damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "prep/core/TestFolder.h"
#include "prep/core/Variable.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/CodasFormat.h"
#include "prep/readers/ReaderTestFiles.h"

namespace prep {
namespace {

// FIXTURE_DIR comes from the build and points at the fixtures written by the generator.
const fs::path kDir = fs::path(FIXTURE_DIR) / "codas";
// The basic header is 220 bytes: 110 fixed bytes, a 36-byte entry for each of three channels, and
// a 2-byte end mark. The damage cases below patch at these offsets.
constexpr std::size_t kBasicHeader = 110 + 3 * 36 + 2;

// Reads the whole file, byte for byte, into a string.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string TextOf(const fs::path& p) { return Bytes(p); }

// The generator's figures of one channel and setting.
struct Expected {
  // sum adds all samples, weighted adds (i + 1) * w[i], largest is the biggest absolute value, and
  // first holds the leading samples.
  std::int64_t sum = 0, weighted = 0, largest = 0;
  std::vector<std::int64_t> first;
};

// Each line gives a kind and a channel; lines other than "axis" then give a gain and a zero
// adjustment. The key is "channel gain zero". "basic" lines fill the three totals, and the other
// kinds append their numbers to first, so two lines with one key share an entry.
std::map<std::string, Expected> ReadExpected() {
  std::map<std::string, Expected> m;
  std::ifstream in(kDir / "expected.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string kind, channel, gain, zero;
    s >> kind >> channel;
    if (kind == "axis") continue;
    s >> gain >> zero;
    Expected& e = m[channel + " " + gain + " " + zero];
    if (kind == "basic") {
      s >> e.sum >> e.weighted >> e.largest;
    } else {
      for (std::int64_t v; s >> v;) e.first.push_back(v);
    }
  }
  return m;
}

TEST(CodasReader, HeaderFactsAnnotationsAndMarkers) {
  TCodasReader r;
  EXPECT_TRUE(r.Check(kDir / "basic.wdq").ok);
  EXPECT_FALSE(r.Check(kDir / "cut_header.wdq").ok);
  std::string error;
  // Clearing the global first proves that Open sets it.
  RecordingStartTime.clear();
  ASSERT_TRUE(r.Open(kDir / "basic.wdq", error)) << error;
  const CodasHeader& h = r.Header();
  // The bit above the five channel bits is not a channel.
  ASSERT_EQ(r.ChannelCount(), 3);
  EXPECT_EQ(h.samplesPerChannel, 5000);
  EXPECT_FALSE(h.DataCut());
  EXPECT_DOUBLE_EQ(r.Channel(1).rateHz, 500);
  // 1000000000 seconds is 6400 seconds past midnight, which is 1 h 46 min 40 s.
  EXPECT_EQ(RecordingStartTime, "1:46:40");
  // Range bytes 0x23, 0x00 and 0x6D.
  const double axis[] = {0.25, 5, 0.01};
  for (int c = 1; c <= 3; ++c) {
    EXPECT_DOUBLE_EQ(r.Scale(c).axisMax, axis[c - 1]) << c;
    EXPECT_DOUBLE_EQ(r.Scale(c).axisMin, -axis[c - 1]) << c;
  }
  EXPECT_EQ(r.Channel(1).units, "mV");
  EXPECT_EQ(r.Channel(2).units, "Volts!");
  EXPECT_EQ(r.Channel(3).units, "");
  EXPECT_EQ(r.Channel(1).id, "Lead II");
  EXPECT_EQ(r.Channel(2).id, "Resp");
  // A text longer than 512 bytes without its NUL ends with its block.
  EXPECT_EQ(r.Channel(3).id, std::string(520, 'A'));
  // The window names the id the user annotation and shows no comment row.
  const auto facts = r.HeaderFacts(1);
  ASSERT_EQ(facts.size(), 4u);
  EXPECT_EQ(facts[2].title, "User Annotation:");
  EXPECT_EQ(facts[2].value, "Lead II");
  // 0 and -5000 (minus the samples per channel) mark no event.
  ASSERT_EQ(h.markers.size(), 4u);
  const double times[] = {1, 2.4, 9.998, 0.014};
  const std::string comments[] = {"Start", "Mid point", "Near end", std::string(600, 'C')};
  for (std::size_t m = 0; m < 4; ++m) {
    EXPECT_NEAR(h.markers[m].timeS, times[m], 1e-12) << m;
    EXPECT_EQ(h.markers[m].comment, comments[m]) << m;
  }
  const auto file = r.FileInfoRows();
  // The rows give the channel count 3, the rate 500 Hz and the marker count 4.
  ASSERT_EQ(file.size(), 5u);
  EXPECT_EQ(file[2].value, "3");
  EXPECT_EQ(file[3].value, "500 Hz");
  EXPECT_EQ(file[4].value, "4");
  const auto channel = r.ChannelInfoRows(2);
  ASSERT_EQ(channel.size(), 4u);
  EXPECT_EQ(channel[0].value, "Resp");
  EXPECT_EQ(channel[2].value, "5000");
  // 5000 samples at 500 Hz last 10 s.
  EXPECT_EQ(channel[3].value, "00 : 00 : 10.000");
}

TEST(CodasReader, StartTimeIsTheOpeningTimeOfDay) {
  // Only the time of day counts: 86400 + 61 seconds gives 0:1:1, and the fields are not
  // zero-padded.
  const struct {
    std::uint32_t t;
    const char* text;
  } cases[] = {{1000000000, "1:46:40"}, {0, "0:0:0"}, {86399, "23:59:59"}, {86400 + 61, "0:1:1"}};
  for (const auto& c : cases) EXPECT_EQ(CodasStartTime(c.t), c.text) << c.t;
}

TEST(CodasReader, ConversionMatchesTheGenerator) {
  const auto expected = ReadExpected();
  // Six keys: three channels times two view settings.
  ASSERT_EQ(expected.size(), 6u);
  test::TestFolder dir;
  TCodasReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kDir / "basic.wdq", error)) << error;
  for (int c = 1; c <= 3; ++c)
    for (auto [gain, zero, key] : {std::tuple{1.0, 0, "1 0"}, std::tuple{2.5, -30, "2.5 -30"}}) {
      TViewSettings view;
      view.gain = gain;
      view.zeroAdjust = zero;
      const auto w = test::Converted(r, c, view, dir / "Temp1.tmp", 500);
      ASSERT_EQ(w.size(), 5000u);
      const Expected& e = expected.at(std::to_string(c) + " " + key);
      std::int64_t sum = 0, weighted = 0, largest = 0;
      for (std::size_t i = 0; i < w.size(); ++i) {
        sum += w[i];
        weighted += static_cast<std::int64_t>(i + 1) * w[i];
        largest = std::max<std::int64_t>(largest, std::abs(w[i]));
      }
      EXPECT_EQ(sum, e.sum) << c << " " << key;
      EXPECT_EQ(weighted, e.weighted) << c << " " << key;
      EXPECT_EQ(largest, e.largest) << c << " " << key;
      for (std::size_t i = 0; i < e.first.size(); ++i) EXPECT_EQ(w[i], e.first[i]) << i;
    }
  // Range 0x23: 16384 with gain 1 is 1024; a sample of 0 with zero adj. 50 is 2048.
  TViewSettings plain;
  EXPECT_DOUBLE_EQ(r.OutputValue(16384, 1, plain), 1024);
  TViewSettings half;
  half.zeroAdjust = 50;
  EXPECT_DOUBLE_EQ(r.OutputValue(0, 1, half), 2048);
  // The converted sample at index 11 shows the same 2048 that OutputValue gives for a sample of 0
  // with zero adjustment 50.
  EXPECT_EQ(test::Converted(r, 1, half, dir / "Temp1.tmp", 500)[11], 2048);
}

// basic.wdq holds 5000 frames, but the preview stops at 4000.
TEST(CodasReader, PreviewReadsAtMost4000FramesAndDrawsEverySecond) {
  TCodasReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kDir / "basic.wdq", error)) << error;
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error)) << error;
  ASSERT_EQ(preview.size(), 3u);
  for (const auto& p : preview) EXPECT_EQ(p.size(), 4000u);
  EXPECT_EQ(preview[0][10], 16384);
  EXPECT_EQ(preview[0][12], -32768);
  const auto display = DisplayBuffer(preview[0], r.Channel(1), false, 0.5, 40);
  const TPreviewCurve curve = PreviewCurve(r, 1, display, TViewSettings{});
  // Drawing every second point of 4000 gives 2000 points, and 4000 frames at 500 Hz end at 8 s.
  EXPECT_EQ(curve.x.size(), 2000u);
  // 16384 counts of range 0x23 are half the axis.
  EXPECT_DOUBLE_EQ(display[10], 0.125);
  EXPECT_DOUBLE_EQ(curve.endS, 8.0);

  // A recording shorter than the preview shows what it has.
  TCodasReader s;
  // short.wdq gives only 100 preview frames, yet LongEnough still holds for it.
  ASSERT_TRUE(s.Open(kDir / "short.wdq", error)) << error;
  EXPECT_TRUE(s.LongEnough());
  ASSERT_TRUE(s.ReadPreview(preview, error));
  EXPECT_EQ(preview[0].size(), 100u);
}

TEST(CodasReader, MarkerFileWithDecimalPointOrNone) {
  test::TestFolder dir;
  const fs::path ema = EventMarkerFile(dir.path());
  TCodasReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kDir / "basic.wdq", error)) << error;
  EXPECT_EQ(r.WriteMarkers(dir.path(), 500), "");
  // At 500 each marker time is written as seconds times 1000, one marker per line, with a tab
  // before the comment and CRLF line ends.
  EXPECT_EQ(TextOf(ema), "1000\tStart\r\n2400\tMid point\r\n9998\tNear end\r\n14\t" +
                             std::string(600, 'C') + "\r\n");

  ASSERT_TRUE(r.Open(kDir / "fraction.wdq", error)) << error;
  EXPECT_EQ(r.WriteMarkers(dir.path(), 667), "");
  // At 667 the figure carries a decimal point.
  EXPECT_EQ(TextOf(ema), "4.5\thalf\r\n");

  // A recording without markers leaves no marker file, not even an old one.
  ASSERT_TRUE(r.Open(kDir / "nomarkers.wdq", error)) << error;
  EXPECT_TRUE(r.Header().markers.empty());
  EXPECT_EQ(r.WriteMarkers(dir.path(), 500), "");
  EXPECT_FALSE(fs::exists(ema));
  // Opening nomarkers.wdq reset the start time to 0:0:0.
  EXPECT_EQ(RecordingStartTime, "0:0:0");
}

TEST(CodasReader, FileCutInItsDataConvertsItsWholeFrames) {
  test::TestFolder dir;
  TCodasReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kDir / "cut_data.wdq", error)) << error;
  // Only 2000 of the 5000 frames are present and no markers are read. Conversion still succeeds
  // with 2000 samples and a warning naming both counts.
  EXPECT_TRUE(r.Header().DataCut());
  EXPECT_EQ(r.Header().framesPresent, 2000);
  EXPECT_TRUE(r.Header().markers.empty());
  const TConversionResult res = ConvertChannel(r, 2, TViewSettings{}, dir / "Temp1.tmp", {});
  ASSERT_TRUE(res.ok) << res.message;
  EXPECT_EQ(res.samples, 2000);
  EXPECT_NE(res.streamWarning.find("2000 of 5000"), std::string::npos) << res.streamWarning;
  // The whole file converts without a warning.
  ASSERT_TRUE(r.Open(kDir / "basic.wdq", error)) << error;
  EXPECT_EQ(ConvertChannel(r, 2, TViewSettings{}, dir / "Temp1.tmp", {}).streamWarning, "");
}

TEST(CodasReader, DamagedHeadersGiveAMessage) {
  const std::string good = Bytes(kDir / "basic.wdq");
  // Each helper copies the good file and overwrites bytes at an offset in the host's byte order.
  auto patched = [&](std::size_t at, const void* bytes, std::size_t n) {
    std::string b = good;
    std::memcpy(b.data() + at, bytes, n);
    return b;
  };
  auto u16 = [&](std::size_t at, std::uint16_t v) { return patched(at, &v, 2); };
  auto u32 = [&](std::size_t at, std::uint32_t v) { return patched(at, &v, 4); };
  auto f64 = [&](std::size_t at, double v) { return patched(at, &v, 8); };
  auto u8 = [&](std::size_t at, std::uint8_t v) { return patched(at, &v, 1); };
  // passesCheck records whether the quick Check accepts the damage. Open must refuse every case
  // with a message, zero channels and LongEnough false.
  const struct {
    const char* what;
    std::string bytes;
    bool passesCheck;
  } cases[] = {
      {"cut in the header", good.substr(0, 150), false},
      {"cut in the fixed fields", good.substr(0, 20), false},
      {"no channel", u16(0, 0x40), true},
      {"short channel entries", u8(5, 20), true},
      {"entries beyond the header", u8(5, 200), true},
      {"header beyond the file", u16(6, 60000), false},
      {"no end mark", u16(kBasicHeader - 2, 0x8002), false},
      {"zero data size", u32(8, 0), true},
      {"data of less than a frame", u32(8, 5), true},
      {"huge trailer", u32(12, 0x7FFFFFF0), true},
      {"huge annotations", u16(16, 0xFFFF), true},
      {"interval 0", f64(28, 0), true},
      {"negative interval", f64(28, -0.002), true},
      {"interval not a number", f64(28, std::nan("")), true},
      {"full-scale code 7", u8(110 + 33, 0x73), true},
      {"gain code 14", u8(110 + 36 + 33, 0x0E), true},
      {"cut before the first frame", good.substr(0, kBasicHeader + 5), true},
  };
  test::TestFolder dir;
  for (const auto& c : cases) {
    const fs::path p = dir / "bad.wdq";
    test::WriteFile(p, c.bytes);
    TCodasReader r;
    EXPECT_EQ(r.Check(p).ok, c.passesCheck) << c.what;
    std::string error;
    EXPECT_FALSE(r.Open(p, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(r.ChannelCount(), 0) << c.what;
    EXPECT_FALSE(r.LongEnough()) << c.what;
  }
  // Whatever else the header holds, the end mark passes the handler's check.
  EXPECT_TRUE(TCodasReader().Check(kDir / "cut_data.wdq").ok);
}

// Damaged headers and cuts anywhere: the reader refuses with a message or
// reads what its checks allow, and never reads or writes out of bounds.
TEST(CodasReader, RandomDamageIsRefusedOrReadSafely) {
  const std::string good = Bytes(kDir / "basic.wdq");
  test::TestFolder dir;
  // The fixed seed makes the 200 rounds repeat exactly. Each round replaces 1 to 4 header bytes,
  // and about a third of the rounds are also cut at a random length.
  std::mt19937 random(20261212);
  int opened = 0;
  for (int round = 0; round < 200; ++round) {
    std::string b = good;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i) b[random() % kBasicHeader] = static_cast<char>(random() % 256);
    if (random() % 3 == 0) b.resize(random() % b.size());
    const fs::path p = dir / "random.wdq";
    test::WriteFile(p, b);
    TCodasReader r;
    std::string error;
    if (!r.Open(p, error)) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    ++opened;
    std::vector<std::vector<double>> preview;
    EXPECT_TRUE(r.ReadPreview(preview, error)) << error;
    std::int64_t total = 0, n = 0;
    // Streaming the last channel must call back once for each frame present. At least one round
    // must open.
    EXPECT_TRUE(r.StreamChannel(
        r.ChannelCount(), total, [&](double) { ++n; }, error))
        << error;
    EXPECT_EQ(n, r.Header().framesPresent);
    r.WriteMarkers(dir.path(), 500);
  }
  EXPECT_GT(opened, 0);
}

}  // namespace
}  // namespace prep
