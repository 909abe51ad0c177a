// The Data Translation reader: header bytes, interleaved channels, partial
// frames and the handler's refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "prep/core/TestFolder.h"
#include "prep/readers/RawFormat.h"
#include "prep/readers/ReaderTestFiles.h"

namespace {

namespace fs = std::filesystem;
using prep::test::Converted;
using prep::test::WriteFile;

// An 11-byte header, then 3 channels of `frames` frames (word = 10·frame +
// channel) and `extra` stray bytes.
std::string RawFile(int frames, int extra) {
  std::string s(11, 'h');
  for (int f = 0; f < frames; ++f)
    for (int c = 1; c <= 3; ++c) {
      const auto w = static_cast<std::uint16_t>(static_cast<std::int16_t>(10 * f + c - 3000));
      s += static_cast<char>(w & 0xff);
      s += static_cast<char>(w >> 8);
    }
  return s + std::string(static_cast<std::size_t>(extra), 'x');
}

TEST(RawReader, ThirdWordFromTheSecondAfterTheHeader) {
  prep::test::TestFolder dir;
  const fs::path file = dir / "rec.raw";
  // The header of 11 bytes skips 5 words: the 11th byte is read as data.
  std::string s = RawFile(12000, 3);
  s.erase(10, 1);
  WriteFile(file, s);
  prep::TRawReader r;
  ASSERT_TRUE(r.Check(file).ok);
  r.headerBytes = 11;
  r.channelCount = 3;
  r.rateHz = 250;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  EXPECT_EQ(r.Channel(2).sampleCount, 12000);  // the stray bytes make no frame
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error));
  ASSERT_EQ(preview[1].size(), 10000u);
  EXPECT_EQ(preview[1][0], 2 - 3000);
  prep::TViewSettings view;
  view.gain = 0.5;
  view.zeroAdjust = 50;  // has no effect here
  view.invert = true;    // neither has this
  const auto w = Converted(r, 2, view, dir / "Temp1.tmp", 250);
  ASSERT_EQ(w.size(), 12000u);
  for (int f : {0, 1, 500, 11999}) {
    const auto word = static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<std::int16_t>(10 * f + 2 - 3000)));
    EXPECT_EQ(w[static_cast<std::size_t>(f)], std::lround(word * 0.5)) << f;
  }
}

TEST(RawReader, ShortFilesAndPonemahFilesAreRefused) {
  prep::test::TestFolder dir;
  const fs::path file = dir / "rec.raw";
  WriteFile(file, std::string(7999, '\0'));
  prep::TRawReader r;
  EXPECT_FALSE(r.Check(file).ok);
  for (const std::string head : {"\x55\xAA\xAA\x51", "\xA5\x55\x55\xAA", "\xAA\x55\x55\xAA"}) {
    WriteFile(file, head + std::string(9000, '\0'));
    EXPECT_FALSE(r.Check(file).ok);
    EXPECT_TRUE(prep::HasPonemahIdentifier(file));
  }
  // Under 10000 frames the preview shows what exists; under 4000 it is too short.
  r.channelCount = 3;
  r.headerBytes = 11;
  std::string error;
  WriteFile(file, RawFile(5000, 1));
  ASSERT_TRUE(r.Open(file, error));
  EXPECT_TRUE(r.LongEnough());
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error));
  EXPECT_EQ(preview[2].size(), 5000u);
  WriteFile(file, RawFile(3999, 0));
  ASSERT_TRUE(r.Open(file, error));
  EXPECT_FALSE(r.LongEnough());
  r.channelCount = 0;
  EXPECT_FALSE(r.Open(file, error));
}

}  // namespace
