/*
 * Checks the color conversions: plain colors survive a round trip through Rgb unchanged, and
 * system colors, which preference files keep as negative integers, convert to and from that
 * integer form and resolve to their index, name and Rgb value.
 */
#include "platform/Colors.h"

#include <gtest/gtest.h>

#include "shared/Numbers.h"

namespace {

using namespace platform;

TEST(Colors, PlainColorsRoundTripExactly) {
  for (std::uint32_t c : {0x00000000u, 0x00FFFFFFu, 0x000000FFu, 0x00FF0000u, 0x00123456u}) {
    EXPECT_FALSE(IsSystemColor(c));
    EXPECT_EQ(RgbToColor(ColorToRgb(c)), c);
  }
  EXPECT_EQ(ColorToRgb(0x000000FFu), (Rgb{255, 0, 0}));  // red is the low byte
  // Worked example: red 0x12 lands in the low byte and blue 0x56 in the third, giving 0x00563412.
  EXPECT_EQ(RgbToColor(Rgb{0x12, 0x34, 0x56}), 0x00563412u);
}

TEST(Colors, SystemColorsAsFilesStoreThem) {
  // A preference file holds the button face as a negative decimal integer.
  std::int32_t stored = 0;
  ASSERT_TRUE(TryStrToInt("-2147483633", stored));
  const std::uint32_t color = ColorFromInt(stored);
  EXPECT_TRUE(IsSystemColor(color));
  EXPECT_EQ(SystemColorIndexOf(color), COLOR_BTNFACE);
  EXPECT_EQ(color, SystemColor(COLOR_BTNFACE));
  // ColorFromInt and ColorToInt must be exact inverses, so that a stored preference reads back as
  // the same integer.
  EXPECT_EQ(ColorToInt(color), stored);
  EXPECT_EQ(ColorToRgb(SystemColor(COLOR_WINDOW)), (Rgb{255, 255, 255}));
  EXPECT_EQ(ColorToRgb(SystemColor(COLOR_WINDOWTEXT)), (Rgb{0, 0, 0}));
  EXPECT_EQ(SystemColorName(COLOR_INFOBK), "COLOR_INFOBK");
  // An index with no name gives an empty string rather than failing.
  EXPECT_EQ(SystemColorName(25), "");
  EXPECT_EQ(ColorToRgb(SystemColor(200)), (Rgb{0, 0, 0}));
}

}  // namespace
