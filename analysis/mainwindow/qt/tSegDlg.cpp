/*
 * Builds a fixed-size "Set Time Segment" dialog with one seconds field at absolute positions, and
 * accept refuses entries that SegmentEntryError rejects. SetValue and Value move the whole number
 * in and out, and the check runs through tsegEditInvalidEntry.
 */
#include "analysis/mainwindow/qt/tSegDlg.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "analysis/core/ViewDialogs.h"
#include "platform/Prompt.h"

namespace belvaro {

TtSegDlgForm::TtSegDlgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("tSegDlgForm");
  setWindowTitle("Set Time Segment");
  setFixedSize(186, 119);
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameShape(QFrame::Box);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(16, 10, 153, 51);
  auto* label = new QLabel("Time (s)", this);
  label->setObjectName("Label3");
  label->move(29, 29);
  tsegEdit = new QLineEdit(this);
  tsegEdit->setObjectName("tsegEdit");
  // At most ten characters can be typed.
  tsegEdit->setMaxLength(10);
  tsegEdit->setAlignment(Qt::AlignRight);
  tsegEdit->setGeometry(98, 26, 52, 24);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKBtn");
  ok->setGeometry(8, 88, 77, 23);
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelBtn");
  cancel->setGeometry(100, 88, 77, 23);
  connect(ok, &QPushButton::clicked, this, &TtSegDlgForm::accept);
  connect(cancel, &QPushButton::clicked, this, &TtSegDlgForm::reject);
}

void TtSegDlgForm::SetValue(int seconds) { tsegEdit->setText(QString::number(seconds)); }

// toInt gives 0 for text it cannot parse, so this is only meaningful after accept has let the
// entry through.
int TtSegDlgForm::Value() const { return tsegEdit->text().trimmed().toInt(); }

// A refused entry keeps the dialog open with the focus in the field.
bool TtSegDlgForm::tsegEditInvalidEntry() {
  bool ok = false;
  const double v = tsegEdit->text().trimmed().toDouble(&ok);
  // The text is read as a double so that a fraction is caught: "12.5" parses but differs from 12,
  // so it is checked as -1, like text that does not parse, while "30" is checked as 30.
  const std::string error = SegmentEntryError(ok && v == static_cast<int>(v) ? v : -1);
  if (error.empty()) return false;
  auto& prompt = platform::CurrentPrompt();
  prompt.Beep();
  prompt.Message(platform::PromptKind::Error, error);
  tsegEdit->setFocus();
  tsegEdit->selectAll();
  return true;
}

void TtSegDlgForm::accept() {
  // QDialog::accept runs only when the check returns false, so the dialog closes as accepted only
  // on a valid entry.
  if (!tsegEditInvalidEntry()) QDialog::accept();
}

}  // namespace belvaro
