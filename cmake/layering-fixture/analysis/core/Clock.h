#pragma once
// A core reaching up into the main window, and Qt by its class name.
#include <QString>

#include "analysis/mainwindow/qt/MainForm.h"
