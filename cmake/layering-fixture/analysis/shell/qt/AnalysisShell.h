#pragma once
// Clean: the frame stands on the core and the platform's Qt half.
#include "analysis/core/Variable.h"
#include "platform/qt/QtColors.h"
