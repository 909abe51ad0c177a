// The multichannel ADC separator: channel count from the name, the split
// with division by 16 and inversion of the ECG channel, partial frames and
// the refusals that protect the files.
#include <gtest/gtest.h>

#include "prep/core/TestFolder.h"
#include "prep/readers/AdcSeparator.h"
#include "prep/readers/ReaderTestFiles.h"

namespace {

namespace fs = std::filesystem;
using prep::test::ReadWords;
using prep::test::WriteWords;
using Targets = std::array<fs::path, prep::kAdcMaxChannels + 1>;

// AdcChannelCount takes the digit after ".ch" and accepts 1 to 8, while 9, 0 and a non-digit give
// 0. AdcStem drops the folder and the "ch2", keeping the dot.
TEST(AdcSeparator, NameGivesChannelsAndStem) {
  EXPECT_EQ(prep::AdcChannelCount("/x/rec.ch2"), 2);
  EXPECT_EQ(prep::AdcChannelCount("rec.ch8"), 8);
  EXPECT_EQ(prep::AdcChannelCount("rec.ch9"), 0);
  EXPECT_EQ(prep::AdcChannelCount("rec.ch0"), 0);
  EXPECT_EQ(prep::AdcChannelCount("rec.chx"), 0);
  EXPECT_EQ(prep::AdcStem("/x/rec.ch2"), "rec.");
}

// AdcSample divides by 16 with truncation toward zero and negates the result when the flag is
// true. For example, 32767 / 16 = 2047, which inverted gives -2047.
TEST(AdcSeparator, WordsDividedAndTheEcgChannelInverted) {
  // Toward zero: -32768 → -2048 (2048 inverted), -17 → -1, -1 → 0.
  EXPECT_EQ(prep::AdcSample(-32768, false), -2048);
  EXPECT_EQ(prep::AdcSample(-32768, true), 2048);
  EXPECT_EQ(prep::AdcSample(-17, false), -1);
  EXPECT_EQ(prep::AdcSample(-1, false), 0);
  EXPECT_EQ(prep::AdcSample(32767, true), -2047);

  prep::test::TestFolder dir;
  const fs::path adc = dir / "rec.ch2";
  // More than one 10080-byte block and a partial last frame.
  std::vector<std::int16_t> words;
  // 6000 frames of two words each make 24000 bytes, which is more than two 10080-byte blocks. Both
  // values stay inside int16: the largest are 5997 * 3 = 17991 and -29995.
  for (int i = 0; i < 6000; ++i) {
    words.push_back(static_cast<std::int16_t>(i * 3));
    words.push_back(static_cast<std::int16_t>(-i * 5));
  }
  // Putting -32768 in both channels of frame 0 tests the extreme on each side. The plain channel
  // gives -2048, and the ECG channel (channel 2, inverted) gives 2048.
  words[0] = -32768;
  words[1] = -32768;
  // A single trailing word is half a frame, so the frame count stays 6000 and that word is
  // dropped.
  words.push_back(1234);  // half a frame
  WriteWords(adc, words);
  Targets t;
  t[1] = dir / "rec.ecg1";
  t[2] = dir / "rec.ecg2";
  std::vector<int> shown;
  const auto r = prep::SeparateAdcFile(adc, t, 2, 2, true, [&](int p) { shown.push_back(p); });
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.frames, 6000);
  const auto c1 = ReadWords(t[1]), c2 = ReadWords(t[2]);
  ASSERT_EQ(c1.size(), 6000u);
  ASSERT_EQ(c2.size(), 6000u);
  EXPECT_EQ(c1[0], -2048);
  EXPECT_EQ(c2[0], 2048);
  // The ECG channel holds -i * 5, so inverted it becomes i * 5 / 16. For i = 10, channel 1 is 30 /
  // 16 = 1 and channel 2 is 50 / 16 = 3.
  for (int i = 1; i < 6000; ++i) {
    ASSERT_EQ(c1[static_cast<std::size_t>(i)], i * 3 / 16) << i;
    ASSERT_EQ(c2[static_cast<std::size_t>(i)], i * 5 / 16) << i;
  }
  // The last progress value reported is 100.
  EXPECT_EQ(shown.back(), 100);
}

// 4002 words of 7 split over three channels give 1334 frames. None of the refused calls may leave
// a target file behind.
TEST(AdcSeparator, RefusalsWriteNothing) {
  prep::test::TestFolder dir;
  const fs::path adc = dir / "rec.ch3";
  WriteWords(adc, std::vector<std::int16_t>(4002, 7));
  Targets t;
  t[1] = dir / "a.1";
  t[2] = dir / "a.2";
  // A target inside a folder that does not exist is refused, and the message names that folder.
  t[3] = dir / "missing" / "a.3";
  auto r = prep::SeparateAdcFile(adc, t, 3, 1, false, {});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("missing"), std::string::npos) << r.message;
  // Using the source as a target is refused, and the source keeps its 8004 bytes (4002 words).
  t[3] = adc;  // the ADC file itself
  r = prep::SeparateAdcFile(adc, t, 3, 1, false, {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(fs::file_size(adc), 8004u);
  t[3] = dir / "a.3";
  r = prep::SeparateAdcFile(adc, t, 3, 4, false, {});  // ECG beyond the channels
  EXPECT_FALSE(r.ok);
  // Nine channels is refused, as AdcChannelCount also rejects ".ch9". After all these refusals the
  // first target still does not exist.
  r = prep::SeparateAdcFile(adc, t, 9, 1, false, {});
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(fs::exists(t[1]));
  r = prep::SeparateAdcFile(adc, t, 3, 3, false, {});
  ASSERT_TRUE(r.ok) << r.message;
  // 4002 / 3 gives 1334 frames, and each sample is 7 / 16 = 0.
  EXPECT_EQ(ReadWords(t[3]).size(), 1334u);
  EXPECT_EQ(ReadWords(t[3])[0], 0);  // 7 div 16
}

}  // namespace
