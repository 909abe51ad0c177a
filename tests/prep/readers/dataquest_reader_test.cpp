// The Dataquest reader on the generator's recordings (known samples, numpy's
// converted values) and on damaged copies of them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "prep/core/TestFolder.h"
#include "prep/core/Variable.h"
#include "prep/readers/DataquestFormat.h"
#include "prep/readers/ExpectedSamples.h"
#include "prep/readers/ReaderTestFiles.h"

namespace fs = std::filesystem;
using prep::TDquestReader;

namespace {

// Fixture folder holding the recordings used below (rat.101, lower.101, short.101, cut.101,
// typeend.101) and expected.txt with the sample lists and the "datastart" entry.
const fs::path kDir = fs::path(FIXTURE_DIR) / "dataquest";

// Writes the 4 bytes of v at byte `at` of b in the machine's byte order, with no bounds check, so
// at + 4 must not pass b.size(); the damage cases use it to overwrite one header field in a copy
// of a good file.
void PutI32(std::string& b, std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); }
void PutF32(std::string& b, std::size_t at, float v) { std::memcpy(&b[at], &v, 4); }

}  // namespace

TEST(DataquestReader, CheckTakesOnlyTheUpperCaseSignature) {
  prep::test::TestFolder dir;
  // The empty file is made at run time in a TestFolder, and "missing.101" is never created, so
  // Check sees both a zero-length file and one that does not exist.
  prep::test::WriteFile(dir / "empty.101", "");
  TDquestReader r;
  EXPECT_TRUE(r.Check(kDir / "rat.101").ok);
  EXPECT_FALSE(r.Check(kDir / "lower.101").ok) << "\"wd\" is refused";
  EXPECT_FALSE(r.Check(dir / "empty.101").ok);
  EXPECT_FALSE(r.Check(dir / "missing.101").ok);
}

TEST(DataquestReader, HeaderFieldsAndStartTime) {
  TDquestReader r;
  std::string error;
  // RecordingStartTime is global state that Open writes; clearing it first means the check below
  // sees the value this Open wrote and not one left by an earlier test.
  prep::RecordingStartTime.clear();
  ASSERT_TRUE(r.Open(kDir / "rat.101", error)) << error;
  const auto& h = r.Header();
  EXPECT_EQ(h.version, 3);
  EXPECT_EQ(h.generator, 7);
  EXPECT_EQ(h.recordSize, 512);
  // NULs trimmed at the ends, an inner run of them made one.
  EXPECT_EQ(h.id, std::string("Rat\0 12", 7));
  EXPECT_EQ(h.location, "Lab B");
  EXPECT_EQ(h.bins, 4);
  EXPECT_EQ(h.channelMask, 1u);
  EXPECT_EQ(h.dataType, "ECG");
  EXPECT_EQ(h.dataUnit, "mV");
  EXPECT_EQ(h.rateHz, 1000);
  EXPECT_EQ(h.samplesPerBlock, 1024);
  EXPECT_EQ(h.burstLength, 3000);
  EXPECT_FLOAT_EQ(h.scale, 16.0f);
  EXPECT_EQ(prep::RecordingStartTime, "1:2:5");
  EXPECT_EQ(r.AxisTitle(), "ECG  [mV]");
  const auto scale = r.Scale(1);
  // The axis and full scale are the raw 16-bit range divided by the header scale 16: -32768 / 16 =
  // -2048, 32767 / 16 = 2047.9375 and 32768 / 16 = 2048.
  EXPECT_DOUBLE_EQ(scale.axisMin, -2048);
  EXPECT_DOUBLE_EQ(scale.axisMax, 32767.0 / 16);
  EXPECT_DOUBLE_EQ(scale.fullScale, 2048);
  const auto facts = r.HeaderFacts(1);
  ASSERT_EQ(facts.size(), 5u);
  EXPECT_EQ(facts[4].title, "Samp. rate:");
  EXPECT_EQ(facts[4].value, "1000 Hz");
  const auto rows = r.FileInfoRows();
  // Titles and values are matched as exact text, including the two spaces of padding; row 19
  // carries the scale 16.
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[9].title, "  Start Time  ");
  EXPECT_EQ(rows[9].value, "  1:2:5");
  EXPECT_EQ(rows[15].title, "  Samplin rate  ");
  EXPECT_EQ(rows[19].value, "  16");
}

TEST(DataquestReader, StartTimeText) {
  // Seconds become hours, minutes and seconds without zero padding: 3725 = 3600 + 2 × 60 + 5 gives
  // "1:2:5".
  EXPECT_EQ(prep::DataquestStartTime(3725), "1:2:5");
  EXPECT_EQ(prep::DataquestStartTime(0), "0:0:0");
  EXPECT_EQ(prep::DataquestStartTime(86399), "23:59:59");
  // Only the time of day is kept: 86461 - 86400 = 61 s gives "0:1:1".
  EXPECT_EQ(prep::DataquestStartTime(86400 + 61), "0:1:1") << "the time of day";
}

TEST(DataquestReader, PreviewHoldsWholeBlocksAndDrawsTheFirst4000) {
  TDquestReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kDir / "rat.101", error)) << error;
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error)) << error;
  ASSERT_EQ(preview.size(), 1u);
  // The preview reads whole blocks: 4 × samplesPerBlock 1024 = 4096 values, which is more than the
  // 4000 the curve draws.
  EXPECT_EQ(preview[0].size(), 4096u) << "four blocks of 1024";
  // The preview holds raw values; DisplayBuffer with filtering off divides by the scale, so 32767
  // becomes 2047.9375.
  EXPECT_EQ(preview[0][5], 32767);
  const auto display = prep::DisplayBuffer(preview[0], r.Channel(1), false, 0, 0);
  EXPECT_DOUBLE_EQ(display[5], 32767.0 / 16);
  const auto curve = prep::PreviewCurve(r, 1, display, {});
  // The curve keeps every second sample of the first 4000, giving 2000 points; the last is sample
  // 3999 at 1000 Hz, which is 3.999 s, and endS is 4000 / 1000.
  ASSERT_EQ(curve.x.size(), 2000u) << "every second of the first 4000";
  EXPECT_DOUBLE_EQ(curve.x.back(), 3999.0 / 1000);
  EXPECT_DOUBLE_EQ(curve.endS, 4.0);
  // The filter runs over the stored samples only.
  const auto filtered = prep::DisplayBuffer(preview[0], r.Channel(1), true, 1, 40);
  EXPECT_EQ(filtered.size(), 4096u);
}

TEST(DataquestReader, ShortRecordingPreviewsWhatItHas) {
  TDquestReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kDir / "short.101", error)) << error;
  // short.101 counts as long enough even though its preview holds only 100 samples, and every
  // second one gives the 50 curve points below.
  EXPECT_TRUE(r.LongEnough());
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error)) << error;
  EXPECT_EQ(preview[0].size(), 100u);
  const auto curve =
      prep::PreviewCurve(r, 1, prep::DisplayBuffer(preview[0], r.Channel(1), true, 1, 40), {});
  EXPECT_EQ(curve.x.size(), 50u);
}

TEST(DataquestReader, ConvertsAsNumpyDoes) {
  const auto expected = prep::test::ReadExpectedSamples(kDir / "expected.txt");
  prep::test::TestFolder dir;
  for (const char* name : {"rat.101", "cut.101", "typeend.101"}) {
    SCOPED_TRACE(name);
    TDquestReader r;
    std::string error;
    ASSERT_TRUE(r.Open(kDir / name, error)) << error;
    // Converts channel 1 with the default view into Temp1.tmp and returns the words written, so
    // the whole conversion path is compared with numpy's values.
    const auto words = prep::test::Converted(r, 1, {}, dir / "Temp1.tmp", 1000);
    prep::test::ExpectSamples(words, expected.at(name));
    // A cut last block is left out with a warning; a block of another type
    // ends the data as the format says.
    EXPECT_EQ(r.StreamWarning().empty(), std::string(name) != "cut.101") << r.StreamWarning();
    if (std::string(name) == "rat.101") {
      // Output is raw / 16, rounded: 32767 / 16 = 2047.9375 rounds to 2048, and -32768 / 16 is
      // exactly -2048.
      EXPECT_EQ(words[5], 2048) << "raw 32767";
      EXPECT_EQ(words[6], -2048) << "raw -32768";
    }
  }
}

TEST(DataquestReader, GainOffsetAndInversion) {
  TDquestReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kDir / "rat.101", error)) << error;
  // v = 1600 / 16 = 100; F = 32768 / 16 = 2048.
  struct Case {
    double gain;
    int zero;
    bool invert;
    double out;
  } cases[] = {
      {1, 0, false, 100}, {2, 10, false, 404.8}, {1, 0, true, -100}, {1, 100, false, 2148}};
  // The zero adjustment is a percentage of F, added after the gain: 2 × 100 + 10 % of 2048 =
  // 404.8; 100 + 100 % of 2048 = 2148; inversion negates v to -100.
  for (const auto& c : cases)
    EXPECT_NEAR(r.OutputValue(1600, 1, {c.gain, c.zero, c.invert, false}), c.out, 1e-9);
}

TEST(DataquestReader, DamagedHeadersAreRefusedWithAMessage) {
  // "datastart" is the byte offset of the first data block in rat.101; it must be positive so that
  // the offsets b + N below fall after the header.
  const std::int64_t dataStart =
      prep::test::ReadExpectedSamples(kDir / "expected.txt")["datastart"].count;
  ASSERT_GT(dataStart, 0);
  // Reads up to 1 MiB of the good recording once; each case damages its own copy of it.
  const std::string good = prep::ReadFileStart(kDir / "rat.101", 1 << 20);
  const auto b = static_cast<std::size_t>(dataStart);
  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
  } cases[] = {
      {"cut in the header", [](std::string s) { return s.substr(0, 30); }},
      {"cut in the texts", [](std::string s) { return s.substr(0, 60); }},
      {"header length past the end",
       [](std::string s) {
         // Overwrites the 32-bit field at byte 6, which these cases treat as the header length,
         // with a value far past the end of the file.
         PutI32(s, 6, 1000000000);
         return s;
       }},
      {"negative header length",
       [](std::string s) {
         PutI32(s, 6, -5);
         return s;
       }},
      {"a text past the end",
       [](std::string s) {
         // The ID's length byte at H + 15 names 200 characters; 3 follow.
         s = s.substr(0, 40 + 15);
         return s + static_cast<char>(200) + "abc";
       }},
      {"first block of another type",
       [b](std::string s) {
         // Byte 8 of the first block gets another type, so the file has no data block of the
         // expected kind.
         s[b + 8] = 30;
         return s;
       }},
      {"no block after the header", [b](std::string s) { return s.substr(0, b + 4); }},
      {"zero samples per block",
       [b](std::string s) {
         // The 32-bit field at b + 26 is the samples per block; 0, a negative count and INT32_MAX
         // are each refused.
         PutI32(s, b + 26, 0);
         return s;
       }},
      {"negative samples per block",
       [b](std::string s) {
         PutI32(s, b + 26, -1024);
         return s;
       }},
      {"huge samples per block",
       [b](std::string s) {
         PutI32(s, b + 26, 2147483647);
         return s;
       }},
      {"zero scale",
       [b](std::string s) {
         // The float at b + 31 is the scale that raw values are divided by; zero and NaN are both
         // refused.
         PutF32(s, b + 31, 0);
         return s;
       }},
      {"scale not a number",
       [b](std::string s) {
         PutF32(s, b + 31, std::nanf(""));
         return s;
       }},
      {"zero rate",
       [b](std::string s) {
         // Zeroing the two bytes at b + 20 and b + 21 sets the sampling rate to 0.
         s[b + 20] = 0;
         s[b + 21] = 0;
         return s;
       }},
      {"first block cut", [b](std::string s) { return s.substr(0, b + 35 + 1000); }},
  };
  prep::test::TestFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / "damaged.101";
    // Each case overwrites the same damaged.101, so no case reads what an earlier one left.
    prep::test::WriteFile(file, c.damage(good));
    TDquestReader r;
    std::string error;
    EXPECT_FALSE(r.Open(file, error));
    EXPECT_FALSE(error.empty());
    // A failed Open leaves no channels, and the conversion that follows must fail without creating
    // Temp1.tmp.
    EXPECT_EQ(r.ChannelCount(), 0);
    const auto res = prep::ConvertChannel(r, 1, {}, dir / "Temp1.tmp", {});
    EXPECT_FALSE(res.ok);
    EXPECT_FALSE(fs::exists(dir / "Temp1.tmp")) << "nothing written";
  }
}
