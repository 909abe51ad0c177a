#include "prep/readers/qt/UndescribedFormForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "prep/readers/UndescribedFormats.h"

namespace prep {

TUndescribedFormatForm::TUndescribedFormatForm(TRecordingReader& reader, TFormatSettings& settings,
                                               bool fileInfo, QWidget* parent)
    : TReaderWindow(reader, settings, parent),
      custoMed_(dynamic_cast<TCustoMedReader*>(&reader) != nullptr) {
  notice_ = new QLabel(kUndescribedFormatLine, this);
  notice_->setObjectName("NoticeLabel");
  notice_->setWordWrap(true);
  OwnControls()->addWidget(notice_);
  if (QPushButton* info = findChild<QPushButton*>("ButtonFI")) info->setVisible(fileInfo);
  if (custoMed_) ShowLeadPanel();
}

void TUndescribedFormatForm::ShowLeadPanel() {
  // The Custo med window names the lead instead of the channel number.
  auto* panel = findChild<QGroupBox*>("Panel3");
  auto* grid = panel ? qobject_cast<QGridLayout*>(panel->layout()) : nullptr;
  if (!grid) return;
  for (QLabel* l : panel->findChildren<QLabel*>()) {
    if (l->text() == "ECG is recorded") l->setText("LEAD:");
    if (l->text() == "in channel:" || l->objectName() == "FnpEditCh") l->hide();
  }
  auto* lead = new QLabel("aVR", panel);
  lead->setObjectName("LeadName");
  lead->setFrameShape(QFrame::Panel);
  lead->setFrameShadow(QFrame::Sunken);
  lead->setMinimumWidth(48);
  lead->setAlignment(Qt::AlignCenter);
  grid->addWidget(lead, 1, 0, 1, 2);
  // Nothing is read, so there is no lead to step to.
  if (auto* spin = panel->findChild<QWidget*>("SpinButton1")) spin->setEnabled(false);
}

void TUndescribedFormatForm::FormCreate() {
  // Nothing is read: no box on every activation, only the line in the window.
  for (const char* name : {"OKBtn", "ButtonFI"})
    if (QPushButton* b = findChild<QPushButton*>(name)) b->setEnabled(false);
  if (QPushButton* back = findChild<QPushButton*>("CancelBtn")) back->setEnabled(true);
  if (QLabel* note = findChild<QLabel*>("Label4"))
    note->setText("* for a filter settings use the menu Options/Preferences");
  ShowHeaderFacts(true);
}

}  // namespace prep
