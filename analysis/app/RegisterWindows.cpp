#include "analysis/app/RegisterWindows.h"

#include "analysis/core/qt/MainForm.h"

namespace belvaro {

void RegisterWindows() {
  // Statistical windows.

  // Spectral windows.

  // Time-frequency windows.

  // Preference and data editors.

  // Importers and results export.
}

}  // namespace belvaro
