#include "analysis/shell/qt/AnalysisShell.h"
// The frame reaching up into the main window that stands in it.
#include "analysis/mainwindow/qt/MainForm.h"
