#pragma once
// The option dialog of the Mortara importer: the patient demographics of the
// file, and the correction of ectopic and missed beats.
#include <QDialog>
#include <string>

#include "analysis/interchange/Mortara.h"
#include "analysis/interchange/qt/ImporterWindow.h"

class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace belvaro {

class TEctopicCorrectionBox;

class TMorFileDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TMorFileDlgForm(QWidget* parent = nullptr);
  void Fill(const std::string& source, const TMortaraOptions& options);
  void ApplyTo(TMortaraOptions& options) const;

  QFrame* Panel1;
  QPlainTextEdit *Memo1, *Memo2;
  TEctopicCorrectionBox* Ectopics;
  QPushButton *OKBtn, *CancelBtn;
};

bool AskMortaraOptions(TMainForm& form, const std::string& source);

}  // namespace belvaro
