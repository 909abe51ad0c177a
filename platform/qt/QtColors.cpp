/*
 * Converts colour integers to QColor and back, mapping system colour indices onto roles of the
 * application palette so that they follow the desktop scheme. A system index with no matching role
 * falls through to what ColorToRgb gives for it. Pattern indices are also mapped to brush styles.
 */
#include "platform/qt/QtColors.h"

#include <QGuiApplication>

#include "platform/Colors.h"

namespace platform {

bool SystemColorRole(int index, QPalette::ColorGroup& group, QPalette::ColorRole& role) {
  // Most indices read the Active group; only COLOR_GRAYTEXT (Disabled) and
  // COLOR_INACTIVECAPTIONTEXT (Inactive) change it. The group is set even when false is returned.
  group = QPalette::Active;
  switch (index) {
    case COLOR_SCROLLBAR:
    case COLOR_BTNFACE:
    case COLOR_3DLIGHT:
      role = index == COLOR_3DLIGHT ? QPalette::Midlight : QPalette::Button;
      return true;
    case COLOR_BACKGROUND:
    case COLOR_APPWORKSPACE:
    case COLOR_INACTIVECAPTION:
      role = QPalette::Dark;
      return true;
    case COLOR_ACTIVECAPTION:
    case COLOR_HIGHLIGHT:
    case COLOR_GRADIENTACTIVECAPTION:
    case COLOR_MENUHILIGHT:
      role = QPalette::Highlight;
      return true;
    case COLOR_MENU:
    case COLOR_MENUBAR:
    case COLOR_ACTIVEBORDER:
    case COLOR_INACTIVEBORDER:
    case COLOR_GRADIENTINACTIVECAPTION:
      role = QPalette::Window;
      return true;
    case COLOR_WINDOW:
      role = QPalette::Base;
      return true;
    case COLOR_WINDOWFRAME:
    case COLOR_3DDKSHADOW:
      role = QPalette::Shadow;
      return true;
    case COLOR_MENUTEXT:
      role = QPalette::WindowText;
      return true;
    case COLOR_WINDOWTEXT:
      role = QPalette::Text;
      return true;
    case COLOR_CAPTIONTEXT:
    case COLOR_HIGHLIGHTTEXT:
      role = QPalette::HighlightedText;
      return true;
    case COLOR_BTNSHADOW:
      role = QPalette::Mid;
      return true;
    case COLOR_GRAYTEXT:
      group = QPalette::Disabled;
      role = QPalette::Text;
      return true;
    case COLOR_INACTIVECAPTIONTEXT:
      group = QPalette::Inactive;
      role = QPalette::WindowText;
      return true;
    case COLOR_BTNTEXT:
      role = QPalette::ButtonText;
      return true;
    case COLOR_BTNHIGHLIGHT:
      role = QPalette::Light;
      return true;
    case COLOR_INFOTEXT:
      role = QPalette::ToolTipText;
      return true;
    case COLOR_INFOBK:
      role = QPalette::ToolTipBase;
      return true;
    case COLOR_HOTLIGHT:
      role = QPalette::Link;
      return true;
    default:
      return false;
  }
}

QColor ColorToQColor(std::uint32_t color) {
  if (IsSystemColor(color)) {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    // The palette is read at each call, so a palette change shows in the next conversion.
    if (SystemColorRole(SystemColorIndexOf(color), group, role))
      return QGuiApplication::palette().color(group, role);
  }
  // Reached for plain colours and for system indices without a role.
  const Rgb rgb = ColorToRgb(color);
  return QColor(rgb.r, rgb.g, rgb.b);
}

std::uint32_t QColorToColor(const QColor& color) {
  // toRgb comes first, so a colour held as HSV or CMYK still yields its red, green and blue; alpha
  // is not passed on.
  if (!color.isValid()) return 0;
  const QColor c = color.toRgb();
  return RgbToColor(Rgb{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                        static_cast<std::uint8_t>(c.blue())});
}

Qt::BrushStyle PresetBrushStyle(int pattern) {
  static constexpr Qt::BrushStyle styles[] = {
      Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
      Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  // The index is clamped to 0..7, so -3 gives solid and 12 gives diagonal cross. The table's order
  // matches the pattern indices.
  return styles[pattern < 0 ? 0 : pattern > 7 ? 7 : pattern];
}

}  // namespace platform
