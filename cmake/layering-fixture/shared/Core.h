#pragma once
// A core header that reaches up into the windows: the layering check must fail on it.
#include "analysis/core/qt/Window.h"
