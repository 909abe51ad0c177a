#include "platform/Fft.h"
// The bottom layer reaching into folders the table does not list.
#include "bench/SyntheticRRI.h"
#include "tests/platform/TempFolder.h"
