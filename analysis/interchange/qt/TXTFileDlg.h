#pragma once
// The options dialog of the column-text importer: a preview of the file's
// first lines, the column, the header lines to skip, the gain and the kind of
// value.
#include <QDialog>
#include <array>
#include <string>

#include "analysis/interchange/ColumnText.h"
#include "analysis/interchange/qt/ImporterWindow.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace belvaro {

class TTXTFileDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TTXTFileDlgForm(QWidget* parent = nullptr);

  // Caption, preview and controls for `source` and `options`.
  void Fill(const std::string& source, const TColumnTextOptions& options);
  // The confirmed controls into `options`.
  void ApplyTo(TColumnTextOptions& options) const;

  void RadioGroup1Click();
  int RadioGroup1Index() const;
  void SetRadioGroup1Index(int index);

  QPlainTextEdit* Memo1;
  QComboBox* DropDownECGtxt;
  TNumericEdit* HeaderEdit;
  TNumericEdit* GainEdit;
  QGroupBox* RadioGroup1;
  std::array<QRadioButton*, 3> RadioItems{};
  QLabel *Label1, *Label2, *Label12;
  QPushButton *OKBtn, *CancelBtn;

 private:
  void OKBtnClick();
};

// The options step of the column-text importer.
bool AskColumnTextOptions(TMainForm& form, const std::string& source);

}  // namespace belvaro
