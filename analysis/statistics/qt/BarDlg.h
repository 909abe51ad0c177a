#pragma once
// "Set Class Interval": the class width of the histogram, 0.1 .. 100 in the
// unit of the shown quantity.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace belvaro {

class TBarDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TBarDlgForm(QWidget* parent = nullptr);

  // Fills the entry (4 decimals) and the labels for the quantity.
  void Prepare(double width, bool rrMode);
  double Value() const;

  QLineEdit* BarEdit = nullptr;
  QLabel* Label1 = nullptr;  // "* Standard=7.8125"
  QLabel* Label3 = nullptr;  // "Width (ms)" / "Width (bpm)"

 public slots:
  void accept() override;

 private:
  bool BarEditInvalidEntry();
};

}  // namespace belvaro
