#pragma once
// Clean: a qt/ folder may include Qt.
#include <QColor>

#include "platform/Fft.h"
