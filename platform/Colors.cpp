/*
 * Converts the stored colour integers into RGB for painting. A plain colour's low three bytes are
 * unpacked as red, green and blue; a system colour is looked up by its index in a fixed table that
 * also gives its name. The table is indexed directly by SystemColorIndex, so its rows must stay in
 * enum order, and the blank row keeps the later indexes in line. Known guards each lookup, so an
 * index outside the table gives black or an empty name instead of reading past the end.
 */
#include "platform/Colors.h"

namespace platform {
namespace {

struct SystemColorEntry {
  std::string_view name;
  Rgb rgb;
};

// The classic desktop scheme: what a preference file written on the original
// desktop showed when it named a system colour.
constexpr SystemColorEntry kSystemColors[SystemColorCount] = {
    {"COLOR_SCROLLBAR", {212, 208, 200}},
    {"COLOR_BACKGROUND", {58, 110, 165}},
    {"COLOR_ACTIVECAPTION", {10, 36, 106}},
    {"COLOR_INACTIVECAPTION", {128, 128, 128}},
    {"COLOR_MENU", {212, 208, 200}},
    {"COLOR_WINDOW", {255, 255, 255}},
    {"COLOR_WINDOWFRAME", {0, 0, 0}},
    {"COLOR_MENUTEXT", {0, 0, 0}},
    {"COLOR_WINDOWTEXT", {0, 0, 0}},
    {"COLOR_CAPTIONTEXT", {255, 255, 255}},
    {"COLOR_ACTIVEBORDER", {212, 208, 200}},
    {"COLOR_INACTIVEBORDER", {212, 208, 200}},
    {"COLOR_APPWORKSPACE", {128, 128, 128}},
    {"COLOR_HIGHLIGHT", {10, 36, 106}},
    {"COLOR_HIGHLIGHTTEXT", {255, 255, 255}},
    {"COLOR_BTNFACE", {212, 208, 200}},
    {"COLOR_BTNSHADOW", {128, 128, 128}},
    {"COLOR_GRAYTEXT", {128, 128, 128}},
    {"COLOR_BTNTEXT", {0, 0, 0}},
    {"COLOR_INACTIVECAPTIONTEXT", {212, 208, 200}},
    {"COLOR_BTNHIGHLIGHT", {255, 255, 255}},
    {"COLOR_3DDKSHADOW", {64, 64, 64}},
    {"COLOR_3DLIGHT", {212, 208, 200}},
    {"COLOR_INFOTEXT", {0, 0, 0}},
    {"COLOR_INFOBK", {255, 255, 225}},
    {"", {0, 0, 0}},  // index 25 is not used
    {"COLOR_HOTLIGHT", {0, 0, 128}},
    {"COLOR_GRADIENTACTIVECAPTION", {166, 202, 240}},
    {"COLOR_GRADIENTINACTIVECAPTION", {192, 192, 192}},
    {"COLOR_MENUHILIGHT", {49, 106, 197}},
    {"COLOR_MENUBAR", {212, 208, 200}},
};

bool Known(int index) { return index >= 0 && index < SystemColorCount; }

}  // namespace

Rgb ColorToRgb(std::uint32_t color) {
  // The index is the low 24 bits, so 0x8000000F reaches row 15 (COLOR_BTNFACE); 0x8000001F passes
  // IsSystemColor but gives index 31 and so black.
  if (IsSystemColor(color)) return DefaultSystemRgb(SystemColorIndexOf(color));
  // The layout is 0x00BBGGRR: 0x00336699 gives red 0x99, green 0x66 and blue 0x33; the top byte of
  // a plain colour is dropped.
  return Rgb{static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>(color >> 8 & 0xFF),
             static_cast<std::uint8_t>(color >> 16 & 0xFF)};
}

Rgb DefaultSystemRgb(int index) { return Known(index) ? kSystemColors[index].rgb : Rgb{}; }

std::string_view SystemColorName(int index) {
  return Known(index) ? kSystemColors[index].name : std::string_view{};
}

}  // namespace platform
