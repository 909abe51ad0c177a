#pragma once
// Clean: the main window stands in the frame.
#include <QMainWindow>

#include "analysis/shell/qt/AnalysisShell.h"
