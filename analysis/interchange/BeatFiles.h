#pragma once
// The importers of the beat and RR files of outside devices.
#include "analysis/interchange/DelMarReynolds.h"
#include "analysis/interchange/Marquette.h"
#include "analysis/interchange/NerveExpress.h"
#include "analysis/interchange/Zephyr.h"
