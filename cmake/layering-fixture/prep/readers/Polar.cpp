#include "prep/readers/Polar.h"

#include "prep/readers/Mortara.h"
