#pragma once
// A numeric entry field: a number with a given count of decimals between a
// minimum and a maximum, '.' or ',' as the decimal point. The owner checks
// it (Acceptable) when the dialog is confirmed and, where it reports faults,
// shows its own message for the field.
#include <QLineEdit>

namespace platform {

class TNumericEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TNumericEdit(QWidget* parent = nullptr, const char* name = nullptr);

  int Decimals() const { return decimals_; }
  void SetDecimals(int d);
  double MinValue() const { return min_; }
  double MaxValue() const { return max_; }
  void SetRange(double min, double max);

  // The text as written with Decimals decimals.
  void SetValue(double v);
  // The number in the field; the last accepted value while the text is no
  // acceptable number.
  double Value() const;
  // The text is a number within MinValue .. MaxValue.
  bool Acceptable() const;

 private:
  int decimals_ = 0;
  double min_ = 0, max_ = 0;
  mutable double last_ = 0;
};

// Paints an entry field in the window colour when it can be edited, in the
// menu colour when it cannot, and enables it accordingly.
void PaintEditable(QWidget* edit, bool editable);

}  // namespace platform
