#pragma once
// The controls of the holter importers' correction of ectopic and missed
// beats: the check box, its text, and the permitted deviation in % that is
// enabled only with the correction on. One box serves every such dialog.
#include <QWidget>
#include <string>

#include "analysis/interchange/qt/ImporterWindow.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace belvaro {

class TEctopicCorrectionBox : public QWidget {
  Q_OBJECT

 public:
  // `invalidText`: the dialog's message for a deviation outside its range.
  TEctopicCorrectionBox(int minimum, int maximum, const std::string& invalidText,
                        QWidget* parent = nullptr);

  void Fill(bool removeEct, int maxDRRI);
  void ApplyTo(bool& removeEct, int& maxDRRI) const;
  // The deviation entry, when the correction is on; false after its message.
  bool Validate();
  void CheckEctClick();

  QCheckBox* CheckEct;
  QPlainTextEdit* MemoEct;
  QLabel* Label3;
  TNumericEdit* EditEct;
  QLabel* Label4;
};

// A read-only memo of the importer dialogs' preview colour.
QPlainTextEdit* PreviewMemo(QWidget* parent, const char* name, bool wrap);

// "Continue" (the default) and "Back" of an importer dialog; Continue runs
// `accept` when given, else closes the dialog with its accept.
void AddContinueBack(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel,
                     std::function<void()> accept = {});

// The right-hand column of a holter dialog: the correction box, then
// "Continue" (which checks the deviation first) and "Back" at the bottom.
QVBoxLayout* CorrectionColumn(QDialog& dialog, TEctopicCorrectionBox* box, QPushButton*& ok,
                              QPushButton*& cancel);

}  // namespace belvaro
