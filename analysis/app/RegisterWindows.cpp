#include "analysis/app/RegisterWindows.h"

#include "analysis/core/qt/DataEditorForm.h"
#include "analysis/core/qt/MainForm.h"
#include "analysis/interchange/qt/CSVFileDlg.h"
#include "analysis/interchange/qt/ExpSettDlg.h"
#include "analysis/interchange/qt/TXTFileDlg.h"

namespace belvaro {

void RegisterWindows() {
  // Statistical windows.

  // Spectral windows.

  // Time-frequency windows.

  // Preference and data editors.
  TMainForm::RegisterAnalysisWindow(AnalysisTarget::DataEditor, [](TMainForm& main) {
    auto* editor = new TDataEditorForm(main);
    editor->NewPlot = [&main] { main.TimedomainNewplot(); };
    editor->OldPlot = [&main] { main.TimedomainOldplot(); };
    editor->ShowMarkerList = [&main] { main.SpeedButton1Click(); };
    return editor;
  });

  // Importers and results export.
  RegisterImporterKind(ColumnTextImporter(), AskColumnTextOptions);
  RegisterImporterKind(CsvColumnImporter(SpreadsheetCsvKind),
                       CsvColumnOptionsDialog(SpreadsheetCsvKind));
  RegisterImporterKind(CsvColumnImporter(NexfinKind), CsvColumnOptionsDialog(NexfinKind));
  RegisterImporterKind(CsvColumnImporter(FinometerKind), CsvColumnOptionsDialog(FinometerKind));
  TMainForm::RegisterResultsExport(ExportResults1Click, ExportResultsCommand);
}

}  // namespace belvaro
