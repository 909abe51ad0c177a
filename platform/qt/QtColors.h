#pragma once
// Colour integers of the files (see platform/Colors.h) to and from QColor.
// System colours take the matching role of the application's palette, so the
// charts follow the desktop scheme as they did on the original desktop.
#include <QBrush>
#include <QColor>
#include <QPalette>
#include <cstdint>

namespace platform {

QColor ColorToQColor(std::uint32_t color);
// The plain colour integer 0x00BBGGRR (alpha is dropped; an invalid colour
// gives black). ColorToQColor(QColorToColor(c)) == c for every opaque c.
std::uint32_t QColorToColor(const QColor& color);
// The palette role standing in for a system colour index; false when the
// palette has none (the classic default RGB is used then).
bool SystemColorRole(int index, QPalette::ColorGroup& group, QPalette::ColorRole& role);
// The brush of a preference set's pattern index 0..7 (the combo items "Solid",
// "None", "Horizontal", "Vertical", "Diagonal", "Back. Diagonal", "Cross",
// "Diagonal Cross"); other values are held to that range.
Qt::BrushStyle PresetBrushStyle(int pattern);

}  // namespace platform
