#pragma once
// "Y Axis Scale": fixed ranges of the RR and heart-rate views and the
// automatic scale switch.
#include <QDialog>

#include "analysis/core/ViewDialogs.h"

class QCheckBox;
class QLineEdit;

namespace belvaro {

class TYscDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TYscDlgForm(QWidget* parent = nullptr);

  void Fill(const TYScaleEntries& e);
  TYScaleEntries Entries() const;

  QLineEdit* maxEdit = nullptr;   // RR maximum
  QLineEdit* minEdit = nullptr;   // RR minimum
  QLineEdit* maxEdit1 = nullptr;  // heart-rate maximum
  QLineEdit* minEdit1 = nullptr;
  QCheckBox* CheckYAuto = nullptr;

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Only the shown quantity's pair is editable, and not while "Auto Scale".
  void ApplyEnabling();
};

}  // namespace belvaro
