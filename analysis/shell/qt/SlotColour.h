#pragma once
// A preset slot as the colour a chart paints with.
#include <QColor>

#include "analysis/core/PreferenceSlots.h"
#include "platform/qt/QtColors.h"

namespace belvaro {

inline QColor SlotQColor(TPresetSlot s) { return platform::ColorToQColor(SlotColour(s)); }

}  // namespace belvaro
