#pragma once
// The option dialogs of the two Zymed importers: the TXT export's preview,
// and the BEA beat list's preview with the beat classes to leave out and the
// correction against the running mean.
#include <QDialog>
#include <array>
#include <string>

#include "analysis/interchange/Zymed.h"
#include "analysis/interchange/qt/ImporterWindow.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace belvaro {

class TEctopicCorrectionBox;

class TTXTSDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TTXTSDlgForm(QWidget* parent = nullptr);
  void Fill(const std::string& source, const TZymedOptions& options);
  void ApplyTo(TZymedOptions&) const {}

  QPlainTextEdit* Memo1;
  QPushButton *OKBtn, *CancelBtn;
};

class TBEAFileDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TBEAFileDlgForm(QWidget* parent = nullptr);
  void Fill(const std::string& source, const TZymedOptions& options);
  void ApplyTo(TZymedOptions& options) const;

  QLabel *Label1, *Label2;
  QPlainTextEdit* Memo1;
  QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4;
  TEctopicCorrectionBox* Ectopics;
  QPushButton *OKBtn, *CancelBtn;
};

bool AskZymedTxtOptions(TMainForm& form, const std::string& source);
bool AskZymedBeaOptions(TMainForm& form, const std::string& source);

}  // namespace belvaro
