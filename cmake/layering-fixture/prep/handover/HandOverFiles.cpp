#include "prep/handover/HandOverFiles.h"
// The handed-over files reaching up into the program's core.
#include "prep/core/Variable.h"
