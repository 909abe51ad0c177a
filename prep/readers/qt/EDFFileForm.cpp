/*
 * Adds a byte-order choice and a start offset in seconds to the common reader window for EDF
 * files. FormCreate shows the stored settings and passes them to the reader before the common
 * window opens the file. A byte-order click or a committed offset updates both the settings and
 * the reader, then reloads the preview if one is already shown. Before conversion, the offset is
 * committed again and a channel rate under 100 Hz draws a warning. After conversion, the recording
 * date, shifted start time, byte order and chosen channel are handed on.
 */
#include "prep/readers/qt/EDFFileForm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/Prompt.h"
#include "prep/core/qt/NumEdit.h"

namespace prep {

TEDFFileForm::TEDFFileForm(TEdfReader& reader, TFormatSettings& settings, QWidget* parent)
    : TReaderWindow(reader, settings, parent), edf_(reader) {
  setObjectName("EDFFileForm");
  auto* group = new QGroupBox("Endian Format", this);
  group->setObjectName("RadioGroup2");
  auto* h = new QHBoxLayout(group);
  endian_ = new QButtonGroup(group);
  int id = 0;
  // Button ids follow the loop order: 0 is Little and 1 is Big. FormCreate, LEBoxClick and
  // AfterConversion depend on this mapping.
  for (const char* text : {"Little", "Big"}) {
    auto* b = new QRadioButton(text, group);
    endian_->addButton(b, id++);
    h->addWidget(b);
  }
  connect(endian_, &QButtonGroup::idClicked, this, [this] { LEBoxClick(); });
  OwnControls()->addWidget(group);
  auto* offsetRow = new QHBoxLayout;
  offsetRow->addWidget(new QLabel("Offset (s):", this));
  offsetEdit_ =
      new TNumEdit("PBNumEdit1", 0, 0, 100000,
                   "Invalid OFFSET entry!\r\n(OFFSET must be between 0 and 100000 s)", this);
  offsetEdit_->setMaximumWidth(90);
  connect(offsetEdit_, &QLineEdit::editingFinished, this, [this] { OffsetEditChange(); });
  offsetRow->addWidget(offsetEdit_);
  OwnControls()->addLayout(offsetRow);
}

void TEDFFileForm::FormCreate() {
  endian_->button(Settings().LittleEndian ? 0 : 1)->setChecked(true);
  offsetEdit_->SetValue(Settings().Offset);
  edf_.littleEndian = Settings().LittleEndian;
  edf_.offsetS = Settings().Offset;
  TReaderWindow::FormCreate();
}

// The byte order takes effect in the settings at once, not only after a successful conversion.
void TEDFFileForm::LEBoxClick() {
  Settings().LittleEndian = endian_->checkedId() == 0;
  edf_.littleEndian = Settings().LittleEndian;
  ReloadPreview();
}

void TEDFFileForm::OffsetEditChange() {
  // A refused entry leaves both the settings and the reader on the previous offset.
  if (!offsetEdit_->Commit()) return;
  // The edit sets the offset the conversion starts at, and the settings keep it.
  Settings().Offset = offsetEdit_->Value();
  edf_.offsetS = Settings().Offset;
  ReloadPreview();
}

bool TEDFFileForm::BeforeConversion() {
  if (!offsetEdit_->Commit()) return false;
  Settings().Offset = offsetEdit_->Value();
  edf_.offsetS = Settings().Offset;
  // The warning does not stop the conversion, since the method still returns true. For example, a
  // 50 Hz channel is warned about and converted.
  if (edf_.Channel(SelectedChannel()).rateHz < 100) {
    auto& p = platform::CurrentPrompt();
    p.Beep();
    p.Message(platform::PromptKind::Warning, "Sampling rate is TOO LOW for the HRV Analysis!");
  }
  return true;
}

void TEDFFileForm::AfterConversion() {
  RecordingDate = edf_.RecordingDateText();
  RecordingStartTime = edf_.ShiftedStartTime();
  // The byte order is read back from the buttons and the converted channel is stored, both only
  // after a successful conversion.
  Settings().LittleEndian = endian_->checkedId() == 0;
  Settings().ECGChannel = SelectedChannel();
}

}  // namespace prep
