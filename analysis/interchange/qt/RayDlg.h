#pragma once
// The dialog of the Pathfinder importers: which beat classes to remove, with
// the file's description.
#include <QDialog>
#include <string>

#include "analysis/interchange/DelMarReynolds.h"
#include "analysis/interchange/qt/ImporterWindow.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace belvaro {

class TRayDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TRayDlgForm(QWidget* parent = nullptr);

  // Caption, description and check boxes for `source`.
  void Fill(const std::string& source, const std::string& description,
            const TReynoldsOptions& options);
  void ApplyTo(TReynoldsOptions& options) const;

  QLabel* Label1;
  QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4;
  QPlainTextEdit* Memo1;
  QPushButton *OKBtn, *CancelBtn;
};

// The options step of the binary (kind 5) and text (kind 6) importers.
ImportOptionsDialog ReynoldsOptionsDialog(int kind);

}  // namespace belvaro
