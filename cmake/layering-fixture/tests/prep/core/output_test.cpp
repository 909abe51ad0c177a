// Clean: a test may read what a program above its own writes.
#include "analysis/core/Variable.h"
#include "prep/core/Variable.h"
