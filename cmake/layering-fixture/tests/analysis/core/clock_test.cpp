// A test outside a qt/ folder is a core test: no Qt.
#include <QtTest>
