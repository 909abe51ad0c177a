/*
 * Provides the ectopic-correction box shared by the holter importer dialogs, plus helpers for a
 * green preview memo and the Continue/Back buttons. The box pairs a check box with a whole-number
 * entry of the permitted deviation in %. CheckEctClick enables the entry and its labels only while
 * the box is checked, and Validate checks the entry only then. CorrectionColumn wires Continue to
 * Validate, so the dialog closes only when an enabled deviation passes. Fill and ApplyTo move the
 * on/off state and the deviation between the box and the caller's variables.
 */
#include "analysis/interchange/qt/EctopicCorrectionBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace belvaro {

// `wrap` chooses wrapping at the widget width or no wrapping; the base colour is the same green
// used for data elsewhere in the importers.
QPlainTextEdit* PreviewMemo(QWidget* parent, const char* name, bool wrap) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setReadOnly(true);
  memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  QPalette palette = memo->palette();
  palette.setColor(QPalette::Base, QColor(192, 220, 192));  // money green
  memo->setPalette(palette);
  return memo;
}

void AddContinueBack(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel,
                     std::function<void()> accept) {
  ok = new QPushButton("Continue", &dialog);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  cancel = new QPushButton("Back", &dialog);
  cancel->setObjectName("CancelBtn");
  // `accept` is copied into the lambda so it outlives this call; the dialog is the connection's
  // context, so the connection ends with it.
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, accept] {
    if (accept)
      accept();
    else
      dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

QVBoxLayout* CorrectionColumn(QDialog& dialog, TEctopicCorrectionBox* box, QPushButton*& ok,
                              QPushButton*& cancel) {
  // Validate shows its message and returns false for an enabled deviation out of range, and the
  // dialog then stays open.
  AddContinueBack(dialog, ok, cancel, [&dialog, box] {
    if (box->Validate()) dialog.accept();
  });
  auto* column = new QVBoxLayout;
  column->addWidget(box);
  column->addStretch();
  column->addWidget(ok);
  column->addWidget(cancel);
  return column;
}

TEctopicCorrectionBox::TEctopicCorrectionBox(int minimum, int maximum,
                                             const std::string& invalidText, QWidget* parent)
    : QWidget(parent) {
  CheckEct = new QCheckBox(this);
  CheckEct->setObjectName("CheckEct");
  MemoEct = new QPlainTextEdit(this);
  MemoEct->setObjectName("MemoEct");
  MemoEct->setReadOnly(true);
  MemoEct->setFrameShape(QFrame::NoFrame);
  MemoEct->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MemoEct->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MemoEct->setPlainText("Correction of the \nHRV signal \nfor ectopics and \nmissing beats.");
  // Sized for the four lines of text plus 12 pixels, with both scroll bars off so the text never
  // scrolls.
  MemoEct->setFixedSize(130, 4 * MemoEct->fontMetrics().lineSpacing() + 12);
  QPalette palette = MemoEct->palette();
  // Painting the memo in the window colour makes the read-only text look like a label.
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  MemoEct->setPalette(palette);
  Label3 = new QLabel("max. dRRI:", this);
  Label3->setObjectName("Label3");
  // Whole numbers between `minimum` and `maximum`; ApplyTo truncates the value to int.
  EditEct = new TNumericEdit("MAX dRRI", minimum, maximum, 0, this);
  EditEct->setObjectName("EditEct");
  EditEct->SetInvalidText(invalidText);
  EditEct->setFixedWidth(50);
  Label4 = new QLabel("%", this);
  Label4->setObjectName("Label4");
  connect(CheckEct, &QCheckBox::toggled, this, &TEctopicCorrectionBox::CheckEctClick);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(CheckEct, 0, 0, Qt::AlignTop);
  layout->addWidget(MemoEct, 0, 1, 1, 3);
  layout->addWidget(Label3, 1, 1);
  layout->addWidget(EditEct, 1, 2);
  layout->addWidget(Label4, 1, 3);
  // Sets the initial enabled state from the unchecked box.
  CheckEctClick();
}

void TEctopicCorrectionBox::CheckEctClick() {
  const bool on = CheckEct->isChecked();
  Label3->setEnabled(on);
  Label4->setEnabled(on);
  EditEct->setEnabled(on);
}

void TEctopicCorrectionBox::Fill(bool removeEct, int maxDRRI) {
  // The value is set first. CheckEctClick is then called directly because toggled does not fire
  // when the check state is unchanged.
  EditEct->SetValue(maxDRRI);
  CheckEct->setChecked(removeEct);
  CheckEctClick();
}

void TEctopicCorrectionBox::ApplyTo(bool& removeEct, int& maxDRRI) const {
  removeEct = CheckEct->isChecked();
  maxDRRI = static_cast<int>(EditEct->Value());
}

// A disabled entry passes without being checked, so a stale out-of-range value does not block
// Continue while the correction is off.
bool TEctopicCorrectionBox::Validate() { return !EditEct->isEnabled() || EditEct->Validate(); }

}  // namespace belvaro
