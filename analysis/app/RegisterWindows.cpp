#include "analysis/app/RegisterWindows.h"

#include "analysis/core/qt/MainForm.h"
#include "analysis/interchange/qt/ExpSettDlg.h"
#include "analysis/interchange/qt/TXTFileDlg.h"

namespace belvaro {

void RegisterWindows() {
  // Statistical windows.

  // Spectral windows.

  // Time-frequency windows.

  // Preference and data editors.

  // Importers and results export.
  RegisterImporterKind(ColumnTextImporter(), AskColumnTextOptions);
  TMainForm::RegisterResultsExport(ExportResults1Click, ExportResultsCommand);
}

}  // namespace belvaro
