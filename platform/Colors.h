#pragma once
// Colours as the settings and preference files hold them: a 32-bit integer
// 0x00BBGGRR for a plain colour, or 0x80000000 + n for system colour n (a
// colour of the desktop scheme, such as the button face). Files store them as
// signed decimal integers, so system colours appear negative there
// (0x8000000F is -2147483633). Code keeps the integer as read and converts
// only to paint, so an unchanged colour is written back exactly as it was.
#include <cstdint>
#include <string_view>

namespace platform {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr std::uint32_t SystemColorBase = 0x80000000u;

// Indexes of the system colours, as the files number them.
enum SystemColorIndex : int {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26,
  COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_MENUHILIGHT = 29,
  COLOR_MENUBAR = 30,
  SystemColorCount = 31,
};

// The colour integer of a stored (possibly negative) decimal value.
constexpr std::uint32_t ColorFromInt(std::int64_t stored) {
  return static_cast<std::uint32_t>(stored);
}
// The signed value a file stores for a colour integer.
constexpr std::int32_t ColorToInt(std::uint32_t color) { return static_cast<std::int32_t>(color); }

constexpr bool IsSystemColor(std::uint32_t color) {
  return (color & 0xFF000000u) == SystemColorBase;
}
constexpr std::uint32_t SystemColor(int index) {
  return SystemColorBase | static_cast<std::uint32_t>(index);
}
// n of 0x80000000 + n; -1 for a plain colour.
constexpr int SystemColorIndexOf(std::uint32_t color) {
  return IsSystemColor(color) ? static_cast<int>(color & 0x00FFFFFFu) : -1;
}

// Plain colour to RGB (the low three bytes); a system colour gives the
// classic default of its index (black for an unknown index).
Rgb ColorToRgb(std::uint32_t color);
// The plain colour integer 0x00BBGGRR; ColorToRgb(RgbToColor(x)) == x.
constexpr std::uint32_t RgbToColor(Rgb c) {
  return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
         static_cast<std::uint32_t>(c.b) << 16;
}
// Default RGB of a system colour index (black for an unknown index).
Rgb DefaultSystemRgb(int index);
// Name of a system colour index ("COLOR_BTNFACE"); empty for an unknown one.
std::string_view SystemColorName(int index);

}  // namespace platform
