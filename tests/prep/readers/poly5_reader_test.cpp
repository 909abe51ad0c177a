// Poly5 and TMS32 files written by make_poly5_fixture.py: physical values
// against the generator's numpy figures, the one-byte shift of version 2.04,
// float pairs, the start date and time, the conversion's mapping, and cut
// or damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "prep/core/TestFolder.h"
#include "prep/core/Variable.h"
#include "prep/readers/PhysicalValues.h"
#include "prep/readers/Poly5Format.h"

namespace {

namespace fs = std::filesystem;
// The generator's Poly5 and TMS32 files and expected.txt.
const fs::path kDir = fs::path(FIXTURE_DIR) / "poly5";

// One channel's figures: sample count, sum, and the value at every 50th index.
struct Expected {
  std::int64_t count = 0;
  double sum = 0;
  std::vector<double> every50;
};

// Lines read "file channel count sum v0 v50 ...", keyed by "file channel". Blank lines and lines
// starting with '#' are skipped.
std::map<std::string, Expected> ReadExpected() {
  std::map<std::string, Expected> m;
  std::ifstream in(kDir / "expected.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string file, channel;
    Expected e;
    s >> file >> channel >> e.count >> e.sum;
    for (double v; s >> v;) e.every50.push_back(v);
    m[file + " " + channel] = e;
  }
  return m;
}

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void Write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST(Poly5Reader, PhysicalValuesMatchTheGenerator) {
  const auto expected = ReadExpected();
  // 3 + 3 + 2 channels over the three files.
  ASSERT_EQ(expected.size(), 8u);
  for (const char* name : {"v203.S00", "v204.S00", "tms32.S00"}) {
    prep::TPoly5Reader r;
    std::string error;
    ASSERT_TRUE(r.Check(kDir / name).ok) << name;
    ASSERT_TRUE(r.Open(kDir / name, error)) << name << ": " << error;
    const bool tms = std::string(name) == "tms32.S00";
    // Only the version 2.04 file has the one-byte shift.
    EXPECT_EQ(r.Header().shift, std::string(name) == "v204.S00" ? 1 : 0) << name;
    EXPECT_EQ(r.Header().mode, tms ? 2 : 1) << name;
    ASSERT_EQ(r.ChannelCount(), tms ? 2 : 3) << name;
    for (int c = 1; c <= r.ChannelCount(); ++c) {
      const Expected& e = expected.at(std::string(name) + " " + std::to_string(c));
      const auto v = prep::test::PhysicalValues(r, c);
      ASSERT_EQ(static_cast<std::int64_t>(v.size()), e.count) << name << " " << c;
      double sum = 0;
      for (double x : v) sum += x;
      EXPECT_NEAR(sum, e.sum, 1e-6 * (1 + std::abs(e.sum))) << name << " " << c;
      for (std::size_t k = 0; k < e.every50.size(); ++k)
        EXPECT_NEAR(v[k * 50], e.every50[k], 1e-6) << name << " " << c << " at " << k * 50;
    }
    EXPECT_EQ(r.Channel(1).rateHz, 250);
    EXPECT_EQ(prep::RecordingDate, "11-7-2005");
    EXPECT_EQ(prep::RecordingStartTime, "8:3:0");
    std::vector<std::vector<double>> preview;
    ASSERT_TRUE(r.ReadPreview(preview, error));
    EXPECT_EQ(preview.at(0).size(), 950u);  // fewer periods than a preview holds
    const auto rows = r.ChannelInfoRows(1);
    // The fifth channel-info row names the sample width of the format.
    EXPECT_EQ(rows.at(4).value, tms ? "TMS32 (32 bit)" : "Poly5 (16 bit)");
  }
}

TEST(Poly5Reader, PairsUseTheirOwnDescription) {
  prep::TPoly5Reader r;
  std::string error;
  ASSERT_TRUE(r.Open(kDir / "tms32.S00", error)) << error;
  EXPECT_EQ(r.Channel(2).comment, "Resp");
  EXPECT_EQ(r.Channel(2).units, "mV");
  EXPECT_EQ(r.Channel(2).id, "2 + 3");
  // (Hi) Resp maps 0..2 onto 0..4: the axis is (32768 - 0) × 2.
  EXPECT_DOUBLE_EQ(r.Scale(2).axisMax, 65536);
}

TEST(Poly5Reader, SymmetricCalibrationMapsHalfScaleTo1024) {
  prep::TPoly5Reader r;
  std::string error;
  ASSERT_TRUE(r.Open(kDir / "v203.S00", error)) << error;
  const auto& c = r.Channel(1);
  // ADC -32768..32767 onto -1000..1000: 16384 is written as 1024.
  EXPECT_EQ(std::lround(r.OutputValue(16384, 1, {})), 1024);
  // Scale 2000 / 65535 ≈ 0.030518 and offset ≈ 0.0153 map -32768 to -1000; 16384 then gives
  // 500.0076 + 0.0153 ≈ 500.0229.
  EXPECT_NEAR(16384 * c.scale + c.offset, 500.0229, 1e-4);
}

TEST(Poly5Reader, CutAndDamagedFiles) {
  prep::test::TestFolder dir;
  const std::string good = Bytes(kDir / "v203.S00");
  // Cut inside block 6: its whole periods and the five blocks before it.
  const std::size_t dataStart = 217 + 3 * 136;
  // Five blocks of an 86-byte block header and 600 data bytes, block 6's header, then 10 periods
  // of 6 bytes and 3 stray bytes. That makes 5 × 100 + 10 = 510 samples for each channel.
  const std::size_t cut = dataStart + 5 * (600 + 86) + 86 + 10 * 6 + 3;
  Write(dir / "cut.S00", good.substr(0, cut));
  prep::TPoly5Reader r;
  std::string error;
  ASSERT_TRUE(r.Open(dir / "cut.S00", error)) << error;
  std::int64_t total = 0, n = 0;
  ASSERT_TRUE(r.StreamChannel(
      2, total, [&](double) { ++n; }, error));
  EXPECT_EQ(n, 510);
  // The conversion keeps them and says what is missing.
  const prep::TConversionResult res = prep::ConvertChannel(r, 2, {}, dir / "Temp1.tmp", {});
  ASSERT_TRUE(res.ok) << res.message;
  EXPECT_EQ(res.samples, 510);
  EXPECT_EQ(res.streamWarning,
            "The file cut.S00 ends inside its data: 510 of 950 samples were converted.");

  struct Case {
    const char* what;
    std::string bytes;
  };
  // Overwrites the good file's bytes at the offset, keeping its length.
  const auto patched = [&](std::size_t at, std::string with) {
    std::string b = good;
    b.replace(at, with.size(), with);
    return b;
  };
  const Case cases[] = {
      {"cut in the header", good.substr(0, 100)},
      {"cut in the descriptions", good.substr(0, 217 + 136)},
      {"no signals", patched(119, std::string("\0\0", 2))},
      {"33 signals", patched(119, std::string("\x21\0", 2))},
      {"rate 0", patched(114, std::string("\0\0", 2))},
      {"negative periods", patched(121, "\xff\xff\xff\xff")},
      {"block too small", patched(149, std::string("\x10\0", 2))},
      {"no periods per block", patched(147, std::string("\0\0", 2))},
      {"ADC high = ADC low", patched(217 + 68, std::string("\0\0\0\xc7", 4))},
  };
  for (const Case& c : cases) {
    Write(dir / "bad.S00", c.bytes);
    prep::TPoly5Reader bad;
    std::string e;
    EXPECT_FALSE(bad.Open(dir / "bad.S00", e)) << c.what;
    EXPECT_FALSE(e.empty()) << c.what;
  }
  // Huge block counts read what the file holds, no more.
  Write(dir / "many.S00", patched(143, "\xff\xff\xff\x7f"));
  prep::TPoly5Reader many;
  ASSERT_TRUE(many.Open(dir / "many.S00", error)) << error;
  n = 0;
  ASSERT_TRUE(many.StreamChannel(
      1, total, [&](double) { ++n; }, error));
  EXPECT_EQ(n, 950);
  EXPECT_EQ(many.StreamWarning(), "");
  // A file whose signature text differs is refused at the check.
  Write(dir / "junk.S00", "PLOY SAMPLE FILE");
  EXPECT_FALSE(r.Check(dir / "junk.S00").ok);
}

}  // namespace
