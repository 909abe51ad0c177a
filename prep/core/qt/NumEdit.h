#pragma once
// A numeric entry field with a range and a number of decimals: an entry
// outside the range, or no number, is refused with a beep and the field's own
// error message, the last accepted value goes back and the focus returns.
#include <QLineEdit>
#include <string>
#include <utility>

namespace prep {

class TNumEdit : public QLineEdit {
  Q_OBJECT

 public:
  TNumEdit(const char* name, int decimals, double minimum, double maximum,
           std::string invalidMessage, QWidget* parent = nullptr);

  void SetRange(double minimum, double maximum);
  void SetInvalidMessage(std::string message) { invalid_ = std::move(message); }
  void SetDecimals(int decimals) { decimals_ = decimals; }
  // Fills the field; a stored value outside the range passes through as it is.
  void SetValue(double value);
  double Value() const { return value_; }
  // Takes the typed text; false (after the message) when it is refused.
  bool Commit();

 private:
  int decimals_;
  double minimum_, maximum_;
  double value_ = 0;
  std::string invalid_;
};

// Checks every field in order; the first refusal keeps the dialog open.
bool CommitAll(std::initializer_list<TNumEdit*> edits);

}  // namespace prep
