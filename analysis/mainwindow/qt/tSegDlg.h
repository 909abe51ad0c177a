#pragma once
// "Set Time Segment": the segment length in seconds (basic editions).
#include <QDialog>

class QLineEdit;

namespace belvaro {

class TtSegDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TtSegDlgForm(QWidget* parent = nullptr);

  void SetValue(int seconds);
  int Value() const;

  QLineEdit* tsegEdit = nullptr;

 public slots:
  void accept() override;

 private:
  bool tsegEditInvalidEntry();
};

}  // namespace belvaro
