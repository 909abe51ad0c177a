#include "prep/readers/Mortara.h"
// Two units of one folder that include each other.
#include "prep/readers/Polar.h"
