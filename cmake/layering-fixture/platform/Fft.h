#pragma once
// Clean: platform stands on shared.
#include "shared/StrCon.h"
