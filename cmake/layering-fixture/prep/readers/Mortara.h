#pragma once
#include "prep/core/Variable.h"
