/*
 * Fills the main window's table of analysis windows with one factory per AnalysisTarget, then
 * registers each importer kind and the results export. Each lambda receives the TMainForm and
 * returns a new window, and none of them runs until the main window calls it. Importers registered
 * with a second argument also get an options dialog or prompt for their kind; those registered
 * alone take none.
 */
#include "analysis/app/RegisterWindows.h"

#include "analysis/interchange/BeatFiles.h"
#include "analysis/interchange/SuuntoSDF.h"
#include "analysis/interchange/qt/BurFileDlg.h"
#include "analysis/interchange/qt/CHTFileDlg.h"
#include "analysis/interchange/qt/CSVFileDlg.h"
#include "analysis/interchange/qt/ExpSettDlg.h"
#include "analysis/interchange/qt/MLFileDlg.h"
#include "analysis/interchange/qt/MorFileDlg.h"
#include "analysis/interchange/qt/PolarSDlg.h"
#include "analysis/interchange/qt/RayDlg.h"
#include "analysis/interchange/qt/TXTFileDlg.h"
#include "analysis/interchange/qt/ZymedDlgs.h"
#include "analysis/mainwindow/qt/DataEditorForm.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "analysis/spectral/qt/ARAn.h"
#include "analysis/spectral/qt/CZFAn.h"
#include "analysis/spectral/qt/FFTAn.h"
#include "analysis/spectral/qt/LombAn.h"
#include "analysis/statistics/qt/HistForm.h"
#include "analysis/statistics/qt/ScatForm.h"
#include "analysis/statistics/qt/SegStatForm.h"
#include "analysis/statistics/qt/StatForm.h"
#include "analysis/statistics/qt/TrendForm.h"
#include "analysis/timefreq/qt/FFTres.h"
#include "analysis/timefreq/qt/FFTseq.h"

namespace belvaro {

void RegisterWindows() {
  // Statistical windows.
  TMainForm::RegisterAnalysisWindow(AnalysisTarget::Statistics,
                                    [](TMainForm& main) { return new TStatForm(main); });
  TMainForm::RegisterAnalysisWindow(AnalysisTarget::Poincare,
                                    [](TMainForm& main) { return new TScatForm(main); });
  TMainForm::RegisterAnalysisWindow(AnalysisTarget::Histogram,
                                    [](TMainForm& main) { return new THistForm(main); });
  TMainForm::RegisterAnalysisWindow(AnalysisTarget::SegmentedStatistics,
                                    [](TMainForm& main) { return new TSegStatForm(main); });
  TMainForm::RegisterAnalysisWindow(AnalysisTarget::Trend,
                                    [](TMainForm& main) { return new TTrendForm(main); });

  // Spectral windows.
  TMainForm::RegisterAnalysisWindow(
      AnalysisTarget::FFT, [](TMainForm& main) -> QWidget* { return new TFFTAnForm(main); });
  TMainForm::RegisterAnalysisWindow(
      AnalysisTarget::AR, [](TMainForm& main) -> QWidget* { return new TARAnForm(main); });
  TMainForm::RegisterAnalysisWindow(
      AnalysisTarget::Lomb, [](TMainForm& main) -> QWidget* { return new TLombAnForm(main); });
  TMainForm::RegisterAnalysisWindow(
      AnalysisTarget::CZF, [](TMainForm& main) -> QWidget* { return new TCZFanForm(main); });

  // Time-frequency windows.
  TMainForm::RegisterAnalysisWindow(AnalysisTarget::TimeFrequency, [](TMainForm& main) -> QWidget* {
    // Unlike every other factory here, this one calls FormCreate on the new form before handing it
    // back, so the window is set up by the time the main window receives it.
    auto* form = new TFFTseqForm(main);
    form->FormCreate();
    return form;
  });
  TMainForm::RegisterAnalysisWindow(
      AnalysisTarget::TimeFrequencyResults,
      [](TMainForm& main) -> QWidget* { return new TFFTresForm(main); });

  // Preference and data editors.
  TMainForm::RegisterAnalysisWindow(AnalysisTarget::DataEditor, [](TMainForm& main) {
    auto* editor = new TDataEditorForm(main);
    // The three callbacks capture the main form by reference and route the editor's plot and
    // marker-list requests to the main window's handlers, so the main form must outlive the editor
    // for these calls to stay valid.
    editor->NewPlot = [&main] { main.TimedomainNewplot(); };
    editor->OldPlot = [&main] { main.TimedomainOldplot(); };
    editor->ShowMarkerList = [&main] { main.SpeedButton1Click(); };
    return editor;
  });

  // Importers and results export.
  RegisterImporterKind(ColumnTextImporter(), AskColumnTextOptions);
  // One CsvColumnImporter type serves three formats: the kind given to both the importer and its
  // dialog tells them apart.
  RegisterImporterKind(CsvColumnImporter(SpreadsheetCsvKind),
                       CsvColumnOptionsDialog(SpreadsheetCsvKind));
  RegisterImporterKind(CsvColumnImporter(NexfinKind), CsvColumnOptionsDialog(NexfinKind));
  RegisterImporterKind(CsvColumnImporter(FinometerKind), CsvColumnOptionsDialog(FinometerKind));
  RegisterImporterKind(PolarImporter(), AskPolarOptions);
  RegisterImporterKind(SuuntoImporter());
  RegisterImporterKind(MiniMitterImporter(), AskMiniMitterOptions);
  RegisterImporterKind(ChartImporter(), AskChartOptions);
  RegisterImporterKind(ZephyrImporter());
  RegisterImporterKind(NerveExpressImporter());
  RegisterImporterKind(FreezeFramerImporter());
  RegisterImporterKind(MiniAnalysisImporter());
  // These two importers share one dialog type, each built with its own kind.
  RegisterImporterKind(ReynoldsDatImporter(), ReynoldsOptionsDialog(ReynoldsDatKind));
  RegisterImporterKind(ReynoldsTextImporter(), ReynoldsOptionsDialog(ReynoldsTextKind));
  RegisterImporterKind(MarquetteQrsImporter());
  RegisterImporterKind(MarquetteMibImporter());
  RegisterImporterKind(ZymedTxtImporter(), AskZymedTxtOptions);
  RegisterImporterKind(ZymedBeaImporter(), AskZymedBeaOptions);
  RegisterImporterKind(BurdickImporter(), AskBurdickOptions);
  RegisterImporterKind(MortaraImporter(), AskMortaraOptions);
  // Results export is registered on the main form itself, apart from the importer kinds.
  TMainForm::RegisterResultsExport(ExportResults1Click, ExportResultsCommand);
}

}  // namespace belvaro
