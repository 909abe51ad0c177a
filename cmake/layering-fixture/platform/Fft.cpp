#include "platform/Fft.h"
// The bottom layer reaching into both programs.
#include "analysis/core/Variable.h"
#include "prep/core/Variable.h"
