#pragma once
// The patient record dialog and the main window's command that edits the
// record and writes it to the patient record file.
#include <QDialog>
#include <array>
#include <string>

#include "analysis/core/Variable.h"

class QLineEdit;

namespace belvaro {

class TPatientDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPatientDlgForm(QWidget* parent = nullptr);

  // Field k (1..12) in the order of PatientRecord; 9..12 are the note lines.
  QLineEdit* Field(int k) const { return fields_[static_cast<std::size_t>(k)]; }
  void Load(const std::array<std::string, PatientLines + 1>& record);
  void Store(std::array<std::string, PatientLines + 1>& record) const;

 private:
  std::array<QLineEdit*, PatientLines + 1> fields_{};
};

enum class TPatientResult { Cancelled, Saved, NotSaved };

// The patient record command: the dialog filled from PatientRecord, shown
// modally; unless cancelled the fields go back into PatientRecord and the
// record file PatientFileName is written whole. With no data file loaded
// (empty name) or a failed write the error is shown and the file is left as
// it was; PatientRecord keeps the new fields.
TPatientResult sbPatientClick(TPatientDlgForm& dialog);

}  // namespace belvaro
