/*
 * Builds the Data Translation reader window. Typed header bytes, channel count, sampling rate and
 * ECG channel replace the channel spin panel. Stored settings are clamped into the edits' ranges.
 * The edits take effect only through Apply, which rereads the file with them. At conversion, only
 * the channel edit is taken fresh, checked against the applied channel count, and the applied
 * values are saved. The zero line and inversion are forced off, and the gain also sets the
 * reader's display gain.
 */
#include "prep/readers/qt/RawFileForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "platform/Prompt.h"
#include "prep/core/qt/NumEdit.h"

namespace prep {

namespace {
// The error text gives the bounds as whole numbers. For example, it reads "Invalid SAMPLING RATE
// entry!\r\n(SAMPLING RATE must be in the range of 200 to 10000)".
TNumEdit* Edit(const char* name, double lo, double hi, const std::string& what, QWidget* parent) {
  auto* e = new TNumEdit(name, 0, lo, hi,
                         "Invalid " + what + " entry!\r\n(" + what + " must be in the range of " +
                             std::to_string(static_cast<int>(lo)) + " to " +
                             std::to_string(static_cast<int>(hi)) + ")",
                         parent);
  e->setMaximumWidth(80);
  return e;
}
}  // namespace

TRawFileForm::TRawFileForm(TRawReader& reader, TFormatSettings& settings, QWidget* parent)
    : TReaderWindow(reader, settings, parent), raw_(reader) {
  setObjectName("RawFileForm");
  // Stored values outside the edits' ranges are brought into them.
  settings.ChannelCount = std::clamp(settings.ChannelCount, 2, 16);
  settings.SamplingRate = std::clamp(settings.SamplingRate, 200, 10000);
  settings.Offset = std::clamp(settings.Offset, 0.0, 10000.0);
  settings.ECGChannel = std::clamp(settings.ECGChannel, 1, settings.ChannelCount);
  auto* g = new QGridLayout;
  headerEdit_ = Edit("HeaderEdit", 0, 10000, "OFFSET", this);
  nchEdit_ = Edit("nchEdit", 2, 16, "NUMBER OF CHANNELS", this);
  srEdit_ = Edit("srEdit", 200, 10000, "SAMPLING RATE", this);
  // The channel's maximum is the count stored when the window was filled.
  ecgChEdit_ = Edit("ECGchEdit", 1, settings.ChannelCount, "ECG CHANNEL", this);
  int col = 0;
  // Captions fill row 0 and their edits row 1, column by column; Apply takes the next column of
  // row 1.
  for (auto [caption, edit] :
       {std::pair{"Offset (bytes):", headerEdit_}, std::pair{"No. of channels:", nchEdit_},
        std::pair{"Smpl. rate (Hz):", srEdit_},
        std::pair{"ECG is recorded in channel:", ecgChEdit_}}) {
    g->addWidget(new QLabel(caption, this), 0, col);
    g->addWidget(edit, 1, col++);
  }
  auto* apply = new QPushButton("Apply", this);
  apply->setObjectName("Apply");
  connect(apply, &QPushButton::clicked, this, [this] { ApplyClick(); });
  g->addWidget(apply, 1, col);
  OwnControls()->addLayout(g);
  // The channel is typed; the zero line, inversion and file information do not apply.
  for (const char* name : {"Panel3", "Panel2", "invbox", "ButtonFI"})
    if (auto* w = findChild<QWidget*>(name)) w->hide();
  // The automatic axis follows the gain.
  if (auto* gain = findChild<TNumEdit*>("fnpNumericEdit1"))
    connect(gain, &QLineEdit::editingFinished, this, [this] {
      // The common GainChange handler was connected first and has already stored ECGGain. This
      // copies it to the reader's display gain and redraws.
      raw_.displayGain = Settings().ECGGain;
      Risi();
    });
}

void TRawFileForm::ShowChannel(int channel) {
  if (auto* l = findChild<QLabel*>("FnpEditCh")) l->setText(QString::number(channel));
}

// Nothing reaches the reader unless all four edits commit. The channel goes into the hidden
// FnpEditCh label, which the common Filtriraj and OKBtnClick read the channel from.
bool TRawFileForm::TakeEdits() {
  if (!CommitAll({headerEdit_, nchEdit_, srEdit_, ecgChEdit_})) return false;
  raw_.headerBytes = static_cast<int>(headerEdit_->Value());
  raw_.channelCount = static_cast<int>(nchEdit_->Value());
  raw_.rateHz = srEdit_->Value();
  ShowChannel(static_cast<int>(ecgChEdit_->Value()));
  return true;
}

void TRawFileForm::FormCreate() {
  // The zero line and inversion are reset because their controls are hidden and cannot undo them.
  Settings().ZeroAdjust = 0;
  Settings().Invert = false;
  raw_.displayGain = Settings().ECGGain;
  headerEdit_->SetValue(Settings().Offset);
  nchEdit_->SetValue(Settings().ChannelCount);
  srEdit_->SetValue(Settings().SamplingRate);
  ecgChEdit_->SetValue(Settings().ECGChannel);
  TakeEdits();
  TReaderWindow::FormCreate();
}

void TRawFileForm::ApplyClick() {
  // A refused edit keeps the previous applied values and the shown preview.
  if (!TakeEdits()) return;
  TReaderWindow::FormCreate();
}

bool TRawFileForm::BeforeConversion() {
  // The channel edit counts even when it was not applied; the other edits
  // only through "Apply".
  if (!ecgChEdit_->Commit()) return false;
  const int channel = static_cast<int>(ecgChEdit_->Value());
  // The check uses the applied count, not the typed one. For example, with 4 channels applied and
  // 6 typed without Apply, channel 5 is refused.
  if (channel > raw_.channelCount) {
    platform::CurrentPrompt().Error("The recording has " + std::to_string(raw_.channelCount) +
                                    " channels as applied; channel " + std::to_string(channel) +
                                    " cannot be converted.");
    return false;
  }
  ShowChannel(channel);
  // When a preview is read, Filtriraj takes the new channel from the label into the selected
  // channel, which OKBtnClick converts after this returns.
  Filtriraj();
  // Only the applied values are saved, so edits typed without Apply are lost.
  Settings().Offset = raw_.headerBytes;
  Settings().ChannelCount = raw_.channelCount;
  Settings().SamplingRate = static_cast<int>(raw_.rateHz);
  return true;
}

}  // namespace prep
