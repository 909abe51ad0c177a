#include "analysis/core/Variable.h"
// One subsystem reaching sideways into another.
#include "analysis/spectral/FFTSpectrum.h"
