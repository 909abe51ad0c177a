/*
 * Builds the reader window for Vitaport and Embla recordings on top of TReaderWindow and keeps the
 * offset, rate, gain and bit format in the shared TVitaportReader. Edits reach the reader only
 * through TakeEdits, which FormCreate and ApplyClick call before running the common FormCreate.
 * BeforeConversion copies the reader's values back into the format settings, so only applied
 * values are saved.
 */
#include "prep/readers/qt/VPDlgForm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "prep/core/qt/NumEdit.h"

namespace prep {

namespace {
// Puts one titled radio box into `into`. Its buttons get ids 0, 1, 2 and so on in the order of
// `items`, which TakeEdits and FormCreate rely on when they map ids to rates and formats.
QButtonGroup* Radios(const char* name, const char* title, std::initializer_list<const char*> items,
                     QBoxLayout* into, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  box->setObjectName(name);
  auto* h = new QHBoxLayout(box);
  auto* group = new QButtonGroup(box);
  int id = 0;
  for (const char* t : items) {
    auto* b = new QRadioButton(t, box);
    group->addButton(b, id++);
    h->addWidget(b);
  }
  into->addWidget(box);
  return group;
}
}  // namespace

TVPDlgForm::TVPDlgForm(TVitaportReader& reader, TFormatSettings& settings, QWidget* parent)
    : TReaderWindow(reader, settings, parent), vp_(reader) {
  setObjectName("VPDlgForm");
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Offset:", this));
  offsetEdit_ = new TNumEdit("OffsetEdit", 0, 0, 10000,
                             "Invalid OFFSET entry!\r\n(OFFSET must be: 0 to 10000)", this);
  offsetEdit_->setMaximumWidth(80);
  row->addWidget(offsetEdit_);
  // Embla gets a typed rate edit and the other reader gets the two radio groups, so only one of
  // rateEdit_ and the rates_/format_ pair is non-null.
  if (reader.Embla()) {
    row->addWidget(new QLabel("Smpl. rate:", this));
    rateEdit_ =
        new TNumEdit("TXTsrEdit", 0, 200, 10000,
                     "Invalid SAMPLING RATE entry!\r\n(SAMPLING RATE must be  200 to 10000)", this);
    rateEdit_->setMaximumWidth(80);
    row->addWidget(rateEdit_);
    row->addWidget(new QLabel("Hz", this));
  } else {
    rates_ = Radios("RadioGroup3", "Sampling Rate", {"  256 Hz", "  512 Hz", "1024 Hz"}, row, this);
    format_ = Radios("RadioGroup2", "Format", {"12 bit", "16 bit"}, row, this);
  }
  auto* apply = new QPushButton("Apply", this);
  apply->setObjectName("Apply");
  connect(apply, &QPushButton::clicked, this, [this] { ApplyClick(); });
  row->addWidget(apply);
  row->addStretch();
  OwnControls()->addLayout(row);
  // The gain edit belongs to the common window and is found by name. It may be absent, so each use
  // checks it first.
  gainEdit_ = findChild<TNumEdit*>("fnpNumericEdit1");
  // One signal: the channel is shown as 1 and cannot change; no zero line,
  // inversion or file information.
  if (auto* ch = findChild<QWidget*>("Panel3")) ch->setEnabled(false);
  for (const char* name : {"Panel2", "invbox", "ButtonFI"})
    if (auto* w = findChild<QWidget*>(name)) w->hide();
}

bool TVPDlgForm::TakeEdits() {
  // All present edits must pass their checks before any value reaches the reader. The gain then
  // comes from Settings().ECGGain, not from the edit's value.
  if (!offsetEdit_->Commit() || (rateEdit_ && !rateEdit_->Commit()) ||
      (gainEdit_ && !gainEdit_->Commit()))
    return false;
  vp_.offset = static_cast<std::int64_t>(offsetEdit_->Value());
  vp_.gain = Settings().ECGGain;
  if (rateEdit_) {
    vp_.rateHz = static_cast<int>(rateEdit_->Value());
  } else {
    static const int rates[] = {256, 512, 1024};
    // checkedId() is -1 when no button is checked, and max turns that into 0, so the rate falls
    // back to 256 Hz; id 2 gives 1024 Hz.
    vp_.rateHz = rates[std::max(0, rates_->checkedId())];
    vp_.bitDivisor = format_->checkedId() == 1 ? 16 : 1;
  }
  return true;
}

void TVPDlgForm::FormCreate() {
  // The zero line and inversion are forced off because their controls are hidden in this window.
  Settings().ZeroAdjust = 0;
  Settings().Invert = false;
  offsetEdit_->SetValue(Settings().Offset);
  if (rateEdit_) {
    rateEdit_->SetValue(Settings().SamplingRate);
  } else {
    // A stored rate that is none of the three is read as 512 Hz.
    const int r = Settings().SamplingRate;
    rates_->button(r == 256 ? 0 : r == 1024 ? 2 : 1)->setChecked(true);
    format_->button(Settings().RecordFormat == 1 ? 1 : 0)->setChecked(true);
  }
  // The result is not checked here, so the common FormCreate runs even if an edit refused its
  // value.
  TakeEdits();
  TReaderWindow::FormCreate();
}

void TVPDlgForm::ApplyClick() {
  if (!TakeEdits()) return;
  TReaderWindow::FormCreate();
}

bool TVPDlgForm::BeforeConversion() {
  // The conversion and the saved settings use what was applied.
  Settings().Offset = static_cast<double>(vp_.offset);
  Settings().ECGGain = vp_.gain;
  Settings().SamplingRate = vp_.rateHz;
  // Only the non-Embla reader has a bit format: divisor 16 is saved as RecordFormat 1 and divisor
  // 1 as 0.
  if (!vp_.Embla()) Settings().RecordFormat = vp_.bitDivisor == 16 ? 1 : 0;
  return true;
}

}  // namespace prep
