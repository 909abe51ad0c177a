#pragma once
#include "platform/Fft.h"
