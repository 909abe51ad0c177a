#pragma once
// Qt as a module path and through the chart pack.
#include <QtGui/QColor>
#include <qcustomplot.h>
