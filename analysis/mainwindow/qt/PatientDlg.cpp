/*
 * Builds the patient record dialog and runs the command that edits the shared PatientRecord. The
 * constructor creates one line edit per record line, lays out the eight captioned fields in a grid
 * with the note lines below them, and Load and Store copy between those edits and a record array
 * by the same index. sbPatientClick calls Load, shows the dialog, then calls Store and the save.
 */
#include "analysis/mainwindow/qt/PatientDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "analysis/core/SideFiles.h"
#include "platform/Prompt.h"

namespace belvaro {

TPatientDlgForm::TPatientDlgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("PatientDlgForm");
  setWindowTitle("Patient Record");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  static const char* const captions[] = {"Patient Name:", "ID:",  "Date of Birth:", "Weight:",
                                         "Height:",       "Sex:", "Physician:",     "Assistant:"};
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  // Slot 0 of fields_ stays null so that field k matches record index k; every edit must exist
  // before the label loop, which sets buddies on them.
  for (int k = 1; k <= PatientLines; ++k) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString("Edit%1").arg(k));
    fields_[static_cast<std::size_t>(k)] = edit;
  }
  for (int k = 1; k <= 8; ++k) {
    auto* label = new QLabel(captions[k - 1], this);
    label->setBuddy(Field(k));
    grid->addWidget(label, k - 1, 0);
    grid->addWidget(Field(k), k - 1, 1);
    Field(k)->setMinimumWidth(260);
  }
  // The note label spans both columns on row 8, and note field k takes grid row k, so fields 9
  // onwards sit in the rows below it.
  grid->addWidget(new QLabel("Note:", this), 8, 0, 1, 2);
  for (int k = 9; k <= PatientLines; ++k) grid->addWidget(Field(k), k, 0, 1, 2);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  // SetFixedSize makes the dialog take its layout's size hint and stops the user resizing it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TPatientDlgForm::Load(const std::array<std::string, PatientLines + 1>& record) {
  for (int k = 1; k <= PatientLines; ++k)
    Field(k)->setText(QString::fromStdString(record[static_cast<std::size_t>(k)]));
}

void TPatientDlgForm::Store(std::array<std::string, PatientLines + 1>& record) const {
  for (int k = 1; k <= PatientLines; ++k)
    record[static_cast<std::size_t>(k)] = Field(k)->text().toStdString();
}

TPatientResult sbPatientClick(TPatientDlgForm& dialog) {
  dialog.Load(PatientRecord);
  // Cancelling returns before Store, so neither PatientRecord nor the file changes.
  if (dialog.exec() != QDialog::Accepted) return TPatientResult::Cancelled;
  dialog.Store(PatientRecord);
  const FileStatus status = SavePatientRecord(PatientFileName);
  if (!status.ok) {
    platform::CurrentPrompt().Error(status.message);
    return TPatientResult::NotSaved;
  }
  return TPatientResult::Saved;
}

}  // namespace belvaro
