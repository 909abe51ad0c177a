/*
 * A fixed-size modal dialog for editing the histogram class width. Call Prepare before exec to
 * fill the entry and set the unit labels. The OK button goes through accept, which leaves the
 * dialog open while ClassWidthEntryError reports a problem with the typed value. After the dialog
 * is accepted, Value reads the number back from the entry.
 */
#include "analysis/statistics/qt/BarDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "analysis/core/Variable.h"
#include "analysis/statistics/Histogram.h"
#include "analysis/statistics/qt/StatDlg.h"
#include "shared/Numbers.h"

namespace belvaro {

TBarDlgForm::TBarDlgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("BarDlgForm");
  setWindowTitle("Set Class Interval");
  setFixedSize(220, 124);
  Label3 = new QLabel("Width (ms)", this);
  Label3->setObjectName("Label3");
  Label3->setGeometry(16, 22, 90, 22);
  BarEdit = new QLineEdit(this);
  BarEdit->setObjectName("BarEdit");
  BarEdit->setMaxLength(10);
  BarEdit->setAlignment(Qt::AlignRight);
  BarEdit->setGeometry(110, 20, 90, 24);
  Label1 = new QLabel("* Standard=7.8125", this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(110, 50, 110, 18);
  // Until Prepare runs, the standard-width hint follows the edition flag. Prepare then shows it
  // only in RR mode.
  Label1->setVisible(!SmallAnimalEdition);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  ok->setGeometry(18, 88, 77, 25);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelBtn");
  cancel->setGeometry(124, 88, 77, 25);
  connect(ok, &QPushButton::clicked, this, &TBarDlgForm::accept);
  connect(cancel, &QPushButton::clicked, this, &TBarDlgForm::reject);
}

void TBarDlgForm::Prepare(double width, bool rrMode) {
  Label1->setVisible(rrMode);
  Label3->setText(rrMode ? "Width (ms)" : "Width (bpm)");
  // The width is shown with four decimals, so a value such as 7.8125 appears in full.
  BarEdit->setText(QString::fromStdString(FloatStr(width, 0, 4)));
}

double TBarDlgForm::Value() const { return EntryValue(BarEdit); }

bool TBarDlgForm::BarEditInvalidEntry() {
  // True means the entry is refused. RefuseEntry receives the error text for the value as
  // currently parsed from the line edit.
  return RefuseEntry(BarEdit, ClassWidthEntryError(Value()));
}

void TBarDlgForm::accept() {
  // OK reaches this override through the connect in the constructor, so a refused entry keeps the
  // dialog open with the text as typed.
  if (!BarEditInvalidEntry()) QDialog::accept();
}

}  // namespace belvaro
