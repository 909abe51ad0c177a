#pragma once
// The option dialog of the Burdick importer: the beat table's first lines
// split into fields, and the correction of ectopic and missed beats.
#include <QDialog>
#include <string>

#include "analysis/interchange/Burdick.h"
#include "analysis/interchange/qt/ImporterWindow.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace belvaro {

class TEctopicCorrectionBox;

class TBurFileDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TBurFileDlgForm(QWidget* parent = nullptr);
  void Fill(const std::string& source, const TBurdickOptions& options);
  void ApplyTo(TBurdickOptions& options) const;

  QLabel* Label1;
  QPlainTextEdit* Memo1;
  TEctopicCorrectionBox* Ectopics;
  QPushButton *OKBtn, *CancelBtn;
};

bool AskBurdickOptions(TMainForm& form, const std::string& source);

}  // namespace belvaro
