#pragma once
// Clean: the core stands on platform.
#include "platform/Fft.h"
