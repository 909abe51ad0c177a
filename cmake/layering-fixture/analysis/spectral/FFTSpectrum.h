#pragma once
#include "analysis/core/Variable.h"
