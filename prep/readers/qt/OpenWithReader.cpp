/*
 * Opens the chosen source file with one row of the reader table. The row's reader checks the file;
 * a rejection is shown and the open dialog comes back. An accepted file goes into the row's
 * window, or the common one, filled from the kind's format settings. "Continue" stores the
 * window's choices, writes the settings keys and starts the detection run through RRDClick.
 */
#include "prep/readers/qt/OpenWithReader.h"

#include <QDialog>

#include "platform/Prompt.h"
#include "prep/core/InputKinds.h"
#include "prep/core/Settings.h"
#include "prep/core/qt/MainForm.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/qt/ReaderWindow.h"
#include "shared/ExMessage.h"

namespace prep {

bool OpenWithReader(TMainForm& form, const TReaderKindRow& row) {
  FormatSection section{};
  // A kind without a format section returns false without a message or a window.
  if (!FormatSectionOfInputKind(row.kind, section)) return false;
  TFormatSettings& settings = Format(section);
  auto reader = row.makeReader();
  const TReaderCheck check = reader->Check(SourceFileName);
  if (!check.ok) {
    // A negative boxKind means the check names no kind, so the row's own kind is used. Kind 0, or
    // one FindInputKind does not know, falls back to the plain message, if there is one.
    const int boxKind = check.boxKind < 0 ? row.kind : check.boxKind;
    if (const TInputKind* k = boxKind ? FindInputKind(boxKind) : nullptr) {
      form.ExMessage(shared::IsExamplePlaceholder(SourceFileName),
                     check.phrase.empty() ? std::string(k->rejection) : check.phrase, check.detail,
                     k->examples);
    } else if (!check.message.empty()) {
      platform::CurrentPrompt().Beep();
      platform::CurrentPrompt().Message(platform::PromptKind::Information, check.message);
    }
    form.ClearOpenFromCommandLine();
    return true;
  }
  // The ECG temp file name is set before the window exists, because its conversion writes that
  // file.
  ECGFileName = ECGTempFile(WorkFolder).string();
  std::unique_ptr<TReaderWindow> window =
      row.makeWindow ? row.makeWindow(*reader, settings, &form)
                     : std::make_unique<TReaderWindow>(*reader, settings, &form);
  window->ExecDialog = form.ExecDialog;
  window->Fill(SourceFileName, settings.ECGChannel, settings.DeleteSource, settings.Filter);
  // The keys are taken before the dialog runs, so "Back" can reread them and "Continue" can write
  // them.
  const auto keys = FormatHandlerKeys(section);
  if (form.ExecDialog(*window) != QDialog::Accepted) {
    // "Back": the saved section is the committed copy of what the window changed.
    if (row.rereadOnBack) ReadSettingKeys(form.SettingsIni(), keys);
    form.ClearOpenFromCommandLine();
    return true;
  }
  // A marker file named by the reader is loaded; only a nonempty warning from it is shown.
  if (const std::string name = reader->MarkerFileName(); !name.empty())
    if (const std::string w = LoadMarkerFile(name); !w.empty())
      platform::CurrentPrompt().Message(platform::PromptKind::Warning, w);
  settings.DeleteSource = window->DeleteSourceIndex();
  settings.ECGChannel = window->SelectedChannel();
  // The rate factor is derived from the sampling rate that the successful conversion stored.
  SetRateFactor(RateFactorOf(settings.SamplingRate));
  settings.Filter = window->FilterChecked();
  FilterEnabled = settings.Filter;
  WriteSettingKeys(form.SettingsIni(), keys);
  // The window is destroyed before the detection run starts.
  window.reset();
  ECGFileName = ECGTempFile(WorkFolder).string();
  ConverterMode = 7;
  form.ClearOpenFromCommandLine();
  // Returns false: the detection run has been started, so the open dialog is not shown again.
  form.RRDClick();
  return false;
}

}  // namespace prep
