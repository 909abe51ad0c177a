// Opening, loading and saving data files from the main window.
#include <qcustomplot.h>

#include <QApplication>
#include <QMenu>
#include <filesystem>

#include "analysis/core/Help.h"
#include "analysis/core/Launchers.h"
#include "analysis/core/OpenFile.h"
#include "analysis/core/RRIFile.h"
#include "analysis/core/Resample.h"
#include "analysis/core/SideFiles.h"
#include "analysis/core/Variable.h"
#include "analysis/mainwindow/qt/MainForm.h"
#include "platform/FileInfo.h"
#include "platform/Prompt.h"
#include "platform/qt/BusyCursor.h"

namespace belvaro {

namespace fs = std::filesystem;

namespace {
// The table of input-kind converters, keyed by kind; a function-local static, so it exists on
// first use whatever order static objects are built in.
std::map<int, TMainForm::Importer>& Importers() {
  static std::map<int, TMainForm::Importer> table;
  return table;
}

}  // namespace

namespace {
struct ResultsExportHooks {
  TMainForm::ResultsExportHook settings, exportResults;
};
// Holds the two results-export hooks; registering replaces both together.
ResultsExportHooks& ExportHooks() {
  static ResultsExportHooks hooks;
  return hooks;
}
}  // namespace

void TMainForm::RegisterResultsExport(ResultsExportHook settings, ResultsExportHook exportResults) {
  ExportHooks() = {std::move(settings), std::move(exportResults)};
}

void TMainForm::ExportResults1Click() {
  // Does nothing until a settings hook has been registered.
  if (ExportHooks().settings) ExportHooks().settings(*this);
}

void TMainForm::ExportResults2Click() {
  // The export runs only while ExportEnabled is set and an export hook exists; otherwise the
  // command does nothing.
  if (ExportEnabled && ExportHooks().exportResults) ExportHooks().exportResults(*this);
}

// An empty importer removes the kind, so RunImporter then reports that no importer exists for it.
void TMainForm::RegisterImporter(int kind, Importer importer) {
  if (importer)
    Importers()[kind] = std::move(importer);
  else
    Importers().erase(kind);
}

// An unregistered kind shows an error and returns true, so FileOpen shows the open dialog again;
// otherwise the importer's own answer decides.
bool TMainForm::RunImporter(int kind) {
  auto it = Importers().find(kind);
  if (it == Importers().end()) {
    platform::CurrentPrompt().Error(NoImporterText(kind));
    return true;
  }
  return it->second(*this);
}

void TMainForm::ShowNotAnRRIFile() {
  ShowExMessage(IsExamplePlaceholder(CurrentFileName), "a Veltrasin\u2122 RRI format", "",
                {"RRI-Veltrasin_example.RRI", "RRI-L_Veltrasin_example.RRI",
                 "SARRI-Veltrasin_example.RRI", "", "", InputKindHelpSection(1)});
}

// The error is shown only when loading failed; the warnings are shown either way, in their order.
void TMainForm::ShowFileStatus(const FileStatus& status) {
  auto& prompt = platform::CurrentPrompt();
  if (!status.ok) prompt.Error(status.message);
  for (const auto& w : status.warnings) prompt.Message(platform::PromptKind::Warning, w);
}

// Each `continue` shows the open dialog again. The loop ends when the dialog is cancelled or a
// file has been handed to FileNalozi.
void TMainForm::FileOpen() {
  auto& prompt = platform::CurrentPrompt();
  for (;;) {
    uvod_->hide();
    uvod1_->hide();
    // A stored kind outside 1..InputKindCount falls back to kind 1 as the dialog's preselected
    // format.
    int kind = InputKind >= 1 && InputKind <= InputKindCount ? InputKind : 1;
    auto chosen = prompt.OpenFileName("Open", DataFolder, OpenDialogFilter(), &kind);
    if (!chosen || chosen->empty()) return;
    CurrentFileName = *chosen;
    DataFolder = fs::path(CurrentFileName).parent_path().string();
    // The kind the dialog returns is clamped, so a value of 0 becomes 1.
    InputKind = static_cast<uint8_t>(std::clamp(kind, 1, InputKindCount));
    if (state_.Settings) {
      state_.Settings->WriteString("System", "Data directory", DataFolder);
      state_.Settings->WriteInteger("System", "default format", InputKind);
    }
    // The previous file's Lomb files, edit flag and start time are cleared before any importer
    // runs.
    DeleteLombFiles();
    DataEdited = false;
    RecordStartTime = 0;
    VrstaVhoda(InputKind);
    // Kinds 2 and above are converted first; true from the importer reopens the dialog, false goes
    // on with the RRI file it named in CurrentFileName.
    if (InputKind >= 2 && RunImporter(InputKind)) continue;
    MarkerFileName = SideFileName(CurrentFileName, "ema");
    MarkerFileFound = FileCanBeOpened(MarkerFileName);
    speedBarMar_->setVisible(MarkerFileFound && ShowMarkers);
    SetPressed("sbShowMar", false);
    Command("ShowMarkers1")->setChecked(false);
    // The content is checked before the segment bars are cleared, so a rejected file leaves the
    // shown chart as it was.
    if (!LooksLikeRRIFile(CurrentFileName)) {
      ShowNotAnRRIFile();
      continue;
    }
    series6_->data()->clear();
    FileNalozi();
    return;
  }
}

void TMainForm::FileNalozi() {
  // Resets AnalysisDone entries 1 to 9; entry 0 is not touched.
  for (int k = 1; k <= 9; ++k) AnalysisDone[static_cast<size_t>(k)] = false;
  DataEdited = false;
  ZoomActive = false;
  PagingActive = false;
  paging_ = {};
  chart1_->hide();
  panel5_->hide();
  // The file joins the recent list before it is read, so one that fails to load still appears in
  // the history menu.
  RecentFiles().Add(CurrentFileName);
  UpdateHistoryMenu();
  DataFileTitle = fs::path(CurrentFileName).filename().string();
  setWindowTitle(QString::fromStdString(ProgramDescription + " - " + DataFileTitle));
  platform::BusyCursor busy;
  title_->setText(QString::fromStdString("Data File: " + DataFileTitle));

  // -1 means the reader did not count lines; GetFileInfo then reads the count along with the date
  // and time.
  long long fileLines = -1;
  const FileStatus loaded = LoadRRIFile(&fileLines);
  // The reader counts the file's lines as it goes: the file is read once.
  if (fileLines >= 0) {
    platform::GetFileDateTime(CurrentFileName, FileDateText, FileTimeText);
    FileLinesText = std::to_string(fileLines);
  } else {
    GetFileInfo(CurrentFileName, FileLinesText, FileDateText, FileTimeText);
  }
  // On failure the title loses the file name and the intro panels return; the tachogram and cursor
  // read-out stay hidden.
  if (!loaded.ok) {
    ShowFileStatus(loaded);
    fileLoaded_ = false;
    setWindowTitle(QString::fromStdString(ProgramDescription));
    uvod_->show();
    uvod1_->show();
    UpdateCommands();
    return;
  }
  ShowFileStatus(loaded);
  // A start time is kept only in actual-time format. This makes exactly one of Elapsed1 and
  // Actual1 checked below.
  if (!ActualTimeFormat) RecordStartTime = 0;
  Command("Elapsed1")->setChecked(RecordStartTime == 0 || !ActualTimeFormat);
  Command("Actual1")->setChecked(RecordStartTime != 0 && ActualTimeFormat);
  // The resample work file is deleted before and after resampling, so none is left from this or an
  // earlier file.
  ZbrisiTemp(ResampleWorkName);
  if (InputKind != 8) {
    const TResampleStatus resampled = ResampleRR(SamplingInterval);
    if (!resampled.Complete)
      platform::CurrentPrompt().Message(platform::PromptKind::Warning, resampled.Message);
  } else {
    // Freeze-Framer files are evenly sampled already.
    ResampledCount = LastBeatIndex;
    for (int32_t i = 0; i < ResampledCount; ++i)
      ResampledRR[static_cast<size_t>(i)] = RRIntervals[static_cast<size_t>(i)];
  }
  ZbrisiTemp(ResampleWorkName);
  NoteRecordingChanged();
  // Cleared so the last file's markers are not kept when this file has no marker file.
  MarkerCount = 0;
  if (MarkerFileFound) ShowFileStatus(LoadMarkerFile(MarkerFileName));
  FileNarisi();
  PatientFileName = SideFileName(CurrentFileName, "rec");
  ShowFileStatus(LoadPatientRecord(PatientFileName));
  // An empty message means there are no non-positive intervals and nothing is shown.
  const std::string nonPositive = NonPositiveIntervalsMessage(CurrentNonPositiveIntervals());
  if (!nonPositive.empty()) {
    platform::CurrentPrompt().Beep();
    platform::CurrentPrompt().Message(platform::PromptKind::Warning, nonPositive);
  }
}

// A history entry is loaded directly as kind 1: no importer runs and LooksLikeRRIFile is not
// checked.
void TMainForm::HistoryListClick(const QString& fileName) {
  CurrentFileName = fileName.toStdString();
  MarkerFileName = SideFileName(CurrentFileName, "ema");
  MarkerFileFound = FileCanBeOpened(MarkerFileName);
  speedBarMar_->setVisible(MarkerFileFound && ShowMarkers);
  // The marker button is enabled only with a marker file and while the Lomb wait panel is not
  // shown.
  Control("sbShowMar")->setEnabled(MarkerFileFound && !LombWaitShown);
  Command("ShowMarkers1")->setEnabled(MarkerFileFound);
  InputKind = 1;
  FileNalozi();
}

void TMainForm::UpdateHistoryMenu() {
  historyMenu_->clear();
  for (const auto& name : RecentFiles().Items()) {
    const QString file = QString::fromStdString(name);
    auto* a = historyMenu_->addAction(file);
    // Each item captures its own file name by value, so rebuilding the menu does not change what
    // older items open.
    connect(a, &QAction::triggered, this, [this, file] { HistoryListClick(file); });
  }
}

void TMainForm::FileSaveAs() {
  auto name = platform::CurrentPrompt().SaveFileName(
      "Save As", DataFolder, "RR-Intervals files (*.RRI)|*.RRI;*.rri", nullptr, DataFileTitle);
  if (!name || name->empty()) return;
  std::string file = *name;
  // Only a name without an extension gains ".RRI": "day1" becomes "day1.RRI", while "day1.txt" is
  // kept as it is.
  if (fs::path(file).extension().empty()) file += ".RRI";
  platform::BusyCursor busy;
  const FileStatus saved = SaveRRIFile(file);
  ShowFileStatus(saved);
  // The edit flag is cleared only when the save succeeded.
  if (saved.ok) DataEdited = false;
}

}  // namespace belvaro
