#include "shared/StrCon.h"
// Qt in its lower-case spelling.
#include <qstring.h>
