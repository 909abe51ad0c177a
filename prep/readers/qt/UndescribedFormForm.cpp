#include "prep/readers/qt/UndescribedFormForm.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "prep/readers/UndescribedFormats.h"

namespace prep {

TUndescribedFormatForm::TUndescribedFormatForm(TRecordingReader& reader, TFormatSettings& settings,
                                               bool fileInfo, QWidget* parent)
    : TReaderWindow(reader, settings, parent) {
  notice_ = new QLabel(kUndescribedFormatLine, this);
  notice_->setObjectName("NoticeLabel");
  notice_->setWordWrap(true);
  OwnControls()->addWidget(notice_);
  if (QPushButton* info = findChild<QPushButton*>("ButtonFI")) info->setVisible(fileInfo);
}

void TUndescribedFormatForm::FormCreate() {
  // Nothing is read: no box on every activation, only the line in the window.
  for (const char* name : {"OKBtn", "ButtonFI"})
    if (QPushButton* b = findChild<QPushButton*>(name)) b->setEnabled(false);
  if (QPushButton* back = findChild<QPushButton*>("CancelBtn")) back->setEnabled(true);
  if (QLabel* note = findChild<QLabel*>("Label4"))
    note->setText("*Change filter settings in the Options/Preferences menu");
}

}  // namespace prep
