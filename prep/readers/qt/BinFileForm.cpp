/*
 * Adds a typed sample offset and sampling rate to the common reader window for one-channel binary
 * files. A committed edit with a changed value is stored in the format settings. TakeEdits then
 * copies the settings into the reader, and the common FormCreate reads the header and preview
 * again. BeforeConversion commits both edits once more and reopens the file, so values still
 * sitting in a field reach the conversion.
 */
#include "prep/readers/qt/BinFileForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "platform/Prompt.h"
#include "prep/core/Variable.h"
#include "prep/core/qt/NumEdit.h"

namespace prep {

TBinFileForm::TBinFileForm(TBinReader& reader, TFormatSettings& settings, QWidget* parent)
    : TReaderWindow(reader, settings, parent), bin_(reader) {
  setObjectName("BinFileForm");
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Offset (samples):", this));
  // The offset may run from 0 to 2147483647 samples, the largest 32-bit int.
  offsetEdit_ = new TNumEdit("PBNumEdit1", 0, 0, 2147483647.0,
                             "Invalid OFFSET entry!\r\n(OFFSET must be >= 0 )", this);
  offsetEdit_->setMaximumWidth(100);
  row->addWidget(offsetEdit_);
  row->addSpacing(16);
  row->addWidget(new QLabel("Smpl. rate (Hz):", this));
  rateEdit_ =
      new TNumEdit("PBNumEdit2", 0, 0, 100000,
                   "Invalid SAMPLING RATE entry!\r\n(SAMPLING RATE must be: 0 to 100000)", this);
  rateEdit_->setMaximumWidth(90);
  row->addWidget(rateEdit_);
  row->addStretch();
  OwnControls()->addLayout(row);
  connect(offsetEdit_, &QLineEdit::editingFinished, this, [this] { PBNumEdit1Change(); });
  connect(rateEdit_, &QLineEdit::editingFinished, this, [this] { PBNumEdit2Change(); });
  // One-channel files have no information window.
  if (auto* info = findChild<QPushButton*>("ButtonFI")) info->hide();
}

// Copies the settings, not the edits, into the reader, so callers store the edits first. The
// offset is a double in the settings and becomes a whole sample count here.
void TBinFileForm::TakeEdits() {
  bin_.offsetSamples = static_cast<std::int64_t>(Settings().Offset);
  bin_.rateHz = Settings().SamplingRate;
}

// The edits show the stored values, and the reader gets them before the common FormCreate opens
// the file with them.
void TBinFileForm::FormCreate() {
  offsetEdit_->SetValue(Settings().Offset);
  rateEdit_->SetValue(Settings().SamplingRate);
  TakeEdits();
  TReaderWindow::FormCreate();
}

void TBinFileForm::PBNumEdit1Change() {
  // A refused entry or an unchanged offset returns at once, so leaving the field without a change
  // does not reread the file.
  if (!offsetEdit_->Commit() || offsetEdit_->Value() == Settings().Offset) return;
  Settings().Offset = std::round(offsetEdit_->Value());
  TakeEdits();
  // The offset changes what the file holds after it: read the header again.
  TReaderWindow::FormCreate();
}

void TBinFileForm::PBNumEdit2Change() {
  if (!rateEdit_->Commit()) return;
  // The cast drops any fraction before the comparison, so 250.7 is handled as 250.
  const int rate = static_cast<int>(rateEdit_->Value());
  if (rate == Settings().SamplingRate) return;
  Settings().SamplingRate = rate;
  // A rate of 0 is stored, but the reader is not given it and the preview is not reread.
  if (rate != 0) {
    TakeEdits();
    TReaderWindow::FormCreate();
  }
}

bool TBinFileForm::BeforeConversion() {
  // If either edit refuses its entry, the window stays open and nothing is converted.
  if (!CommitAll({offsetEdit_, rateEdit_})) return false;
  Settings().Offset = std::round(offsetEdit_->Value());
  Settings().SamplingRate = static_cast<int>(rateEdit_->Value());
  TakeEdits();
  std::string error;
  // Edits typed without leaving the field take effect here.
  if (!bin_.Open(SourceFileName, error)) {
    platform::CurrentPrompt().Error(error);
    return false;
  }
  return true;
}

}  // namespace prep
