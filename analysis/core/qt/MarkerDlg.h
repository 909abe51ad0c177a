#pragma once
// The list of event markers.
#include <QDialog>

#include "analysis/core/SmallDialogs.h"

class QLabel;
class QPlainTextEdit;

namespace belvaro {

class TMarkerDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TMarkerDlgForm(QWidget* parent = nullptr);

  void Fill(const TMarkerList& list);
  QLabel* Heading() const { return heading_; }
  QPlainTextEdit* List() const { return list_; }

 private:
  QLabel* heading_;
  QPlainTextEdit* list_;
};

// The marker-list command: fills the dialog from the markers and shows it
// modally; the text is not read back.
void SpeedButton1Click(TMarkerDlgForm& dialog);

}  // namespace belvaro
