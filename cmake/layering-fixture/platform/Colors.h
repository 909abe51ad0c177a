#pragma once
// Qt as a module path and through the chart pack.
#include <qcustomplot.h>

#include <QtGui/QColor>
