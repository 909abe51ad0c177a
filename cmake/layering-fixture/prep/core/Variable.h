#pragma once
// Clean: the core stands on the handed-over files.
#include "prep/handover/HandOverFiles.h"
