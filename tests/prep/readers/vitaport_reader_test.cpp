// The Vitaport and Embla converter: centring, bit depth, the 512 Hz output
// of every Vitaport rate, the Embla sample offset and the applied gain.
#include <gtest/gtest.h>

#include <cmath>

#include "prep/core/TestFolder.h"
#include "prep/readers/ReaderTestFiles.h"
#include "prep/readers/VitaportFormat.h"

namespace {

namespace fs = std::filesystem;
using prep::test::Converted;
using prep::test::WriteFile;

// Big-endian words.
std::string BigEndian(const std::vector<int>& words) {
  std::string s;
  for (int w : words) {
    // The high byte is written first: 0x8000 becomes 0x80, 0x00.
    s += static_cast<char>((w >> 8) & 0xff);
    s += static_cast<char>(w & 0xff);
  }
  return s;
}

TEST(VitaportReader, RatesAreBroughtTo512Hz) {
  prep::test::TestFolder dir;
  const fs::path file = dir / "rec.vpd";
  std::vector<int> words(5000);
  // 2048 converts to 0, so the words step 0, 4, 8, and so on, and repeat every 50.
  for (int i = 0; i < 5000; ++i) words[static_cast<std::size_t>(i)] = 2048 + (i % 50) * 4;
  WriteFile(file, "HEAD" + BigEndian(words));
  struct Case {
    int rate;
    std::size_t count;
  };
  // At 256 Hz a midpoint goes between each pair of neighbours, so 5000 words become 2 × 5000 - 1 =
  // 9999. At 512 Hz they are kept as they are, and at 1024 Hz every second one is dropped, leaving
  // 2500.
  for (const Case c : {Case{256, 9999}, Case{512, 5000}, Case{1024, 2500}}) {
    SCOPED_TRACE(c.rate);
    prep::TVitaportReader r;
    // The offset of 4 skips exactly the "HEAD" bytes, which is why the first word converts to 0.
    r.offset = 4;
    r.rateHz = c.rate;
    std::string error;
    ASSERT_TRUE(r.Open(file, error)) << error;
    prep::TViewSettings view;
    view.gain = 99;  // the window's unapplied gain is not used
    const auto w = Converted(r, 1, view, dir / "Temp1.tmp", 512);
    ASSERT_EQ(w.size(), c.count);
    if (c.rate == 256) {
      EXPECT_EQ(w[0], 0);
      EXPECT_EQ(w[1], 2);  // the midpoint of 0 and 4
      EXPECT_EQ(w[2], 4);
    } else if (c.rate == 1024) {
      EXPECT_EQ(w[1], 8);  // samples 1, 3, 5, ...
    } else {
      EXPECT_EQ(w[1], 4);
    }
  }
}

TEST(VitaportReader, SixteenBitWordsAndGain) {
  prep::test::TestFolder dir;
  const fs::path file = dir / "rec.vpd";
  std::vector<int> words(4000, 0x8000);
  words[1] = 0xFFFF;
  words[2] = 0;
  WriteFile(file, BigEndian(words));
  prep::TVitaportReader r;
  r.bitDivisor = 16;
  r.gain = 0.5;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  const auto w = Converted(r, 1, {}, dir / "Temp1.tmp", 512);
  EXPECT_EQ(w[0], 0);
  // 0xFFFF - 0x8000 = 32767, × 0.5 = 16383.5, which lround makes 16384, and / 16 gives 1024.
  EXPECT_EQ(w[1], std::lround(32767 * 0.5) / 16);
  // 0 is -32768 from the centre: × 0.5 / 16 = -1024.
  EXPECT_EQ(w[2], -1024);
}

TEST(EmblaReader, SampleOffsetAndTypedRate) {
  prep::test::TestFolder dir;
  const fs::path file = dir / "rec.ebm";
  std::vector<std::int16_t> s(6000);
  for (int i = 0; i < 6000; ++i)
    s[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i - 3000);
  prep::test::WriteWords(file, s);
  prep::TVitaportReader r(true);
  // Here the offset skips 1000 samples of 6000, leaving 5000, and the first kept sample is s[1000]
  // = -2000.
  r.offset = 1000;
  r.rateHz = 200;
  r.gain = 2;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  EXPECT_EQ(r.Channel(1).sampleCount, 5000);
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error));
  EXPECT_EQ(preview[0].size(), 5000u);  // shorter than the preview: what exists
  EXPECT_EQ(preview[0][0], -2000);
  const auto w = Converted(r, 1, {}, dir / "Temp1.tmp", 200);
  ASSERT_EQ(w.size(), 5000u);
  // Gain 2 is applied to the conversion: -2000 × 2 = -4000.
  EXPECT_EQ(w[0], -4000);
  // Offsets beyond the file and short files end in a message.
  r.offset = 6000;
  EXPECT_FALSE(r.Open(file, error));
  WriteFile(file, std::string(7999, '\0'));
  // 7999 bytes are refused by the check; 8000 bytes, at offset 0, open and count as long enough.
  EXPECT_FALSE(r.Check(file).ok);
  r.offset = 0;
  WriteFile(file, std::string(8000, '\0'));
  ASSERT_TRUE(r.Open(file, error));
  EXPECT_TRUE(r.LongEnough());
}

}  // namespace
