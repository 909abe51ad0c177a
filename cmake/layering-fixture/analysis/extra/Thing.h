#pragma once
// A folder the table does not know.
#include "analysis/core/Variable.h"
