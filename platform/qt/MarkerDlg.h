#pragma once
// The list of event markers, shown by both programs; the caller fills it.
#include <QDialog>

#include "shared/MarkerList.h"

class QLabel;
class QPlainTextEdit;

namespace platform {

class TMarkerDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TMarkerDlgForm(QWidget* parent = nullptr);

  void Fill(const shared::TMarkerListText& list);
  QLabel* Heading() const { return heading_; }
  QPlainTextEdit* List() const { return list_; }

 private:
  QLabel* heading_;
  QPlainTextEdit* list_;
};

}  // namespace platform
