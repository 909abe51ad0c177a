/*
 * Adapts the common reader window for one-channel med-NATIC files. It hides the channel panel and
 * the file information button, and widens the gain edit to kGainMin…kGainMax with a matching error
 * text. Create is the reader table's factory for this window.
 */
#include "prep/readers/qt/MNFileForm.h"

#include <QPushButton>

#include "prep/core/qt/NumEdit.h"

namespace prep {

TmNFileForm::TmNFileForm(TMedNaticReader& reader, TFormatSettings& settings, QWidget* parent)
    : TReaderWindow(reader, settings, parent) {
  setObjectName("mNFileForm");
  // One channel and no information window.
  for (const char* name : {"Panel3", "ButtonFI"})
    if (auto* w = findChild<QWidget*>(name)) w->hide();
  // The gain edit belongs to the common window; when it is found by name, its range and message
  // are replaced.
  if (auto* gain = findChild<TNumEdit*>("fnpNumericEdit1")) {
    gain->SetRange(kGainMin, kGainMax);
    gain->SetInvalidMessage("Invalid GAIN entry!\r\n(GAIN must be in the range " +
                            std::to_string(static_cast<long long>(kGainMin)) + " - " +
                            std::to_string(static_cast<long long>(kGainMax)) + ")");
  }
}

std::unique_ptr<TReaderWindow> TmNFileForm::Create(TRecordingReader& reader,
                                                   TFormatSettings& settings, QWidget* parent) {
  // The cast requires that the table pairs this window only with a med-NATIC reader.
  return std::make_unique<TmNFileForm>(static_cast<TMedNaticReader&>(reader), settings, parent);
}

}  // namespace prep
