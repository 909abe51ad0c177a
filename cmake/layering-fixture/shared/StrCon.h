#pragma once
// Clean: a standard header whose name starts with q is no Qt.
#include <queue>
