#pragma once
// "Decimal Places": the two decimal-place settings of the statistics windows
// (Decimals1 for basic and Decimals2 for extended parameters), 0..10 each.
// Also the refusal of an invalid numeric entry that the statistics dialogs
// share.
#include <QDialog>
#include <string>

class QLineEdit;

namespace belvaro {

// When `error` is not empty: a beep, the error box, the focus back into the
// entry; true then.
bool RefuseEntry(QLineEdit* edit, const std::string& error);
// The entry's number (either decimal separator); NaN when it is none.
double EntryValue(const QLineEdit* edit);

class TStatDlgForm : public QDialog {
  Q_OBJECT

 public:
  explicit TStatDlgForm(QWidget* parent = nullptr);

  void SetValues(int basic, int extended);
  int Basic() const;
  int Extended() const;

  QLineEdit* stdec1Edit = nullptr;
  QLineEdit* stdec2Edit = nullptr;

 public slots:
  void accept() override;

 private:
  bool stDec1InvalidEntry();
  bool stDec2InvalidEntry();
};

}  // namespace belvaro
