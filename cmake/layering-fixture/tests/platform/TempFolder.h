#pragma once
// A helper of the tests: clean here, since the tests stand above every folder.
#include "platform/Fft.h"
