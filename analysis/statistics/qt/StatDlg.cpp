/*
 * Builds the fixed-size "Decimal Places" dialog with two entries of at most two characters and
 * checks them when OK is pressed. SetValues fills both entries before exec. accept lets the dialog
 * close only when DecimalsEntryError finds nothing wrong with either value. Basic and Extended
 * read the entries back through EntryValue, so callers read them only after exec has returned
 * Accepted.
 */
#include "analysis/statistics/qt/StatDlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <limits>

#include "analysis/statistics/StatSummary.h"
#include "platform/Prompt.h"
#include "shared/Numbers.h"

namespace belvaro {

bool RefuseEntry(QLineEdit* edit, const std::string& error) {
  // An empty error means the value passes: nothing is shown and the caller goes on.
  if (error.empty()) return false;
  auto& prompt = platform::CurrentPrompt();
  prompt.Beep();
  prompt.Message(platform::PromptKind::Error, error);
  edit->setFocus();
  edit->selectAll();
  return true;
}

double EntryValue(const QLineEdit* edit) {
  // The text is trimmed and a comma becomes a point, so "3,0" and "3.0" read the same. Text that
  // TryStrToFloat rejects yields NaN.
  const std::string text = edit->text().trimmed().replace(',', '.').toStdString();
  double v = 0;
  return TryStrToFloat(text, v) ? v : std::numeric_limits<double>::quiet_NaN();
}

TStatDlgForm::TStatDlgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("StatDlgForm");
  setWindowTitle("Decimal Places");
  setFixedSize(232, 150);
  auto* group = new QGroupBox(this);
  group->setGeometry(10, 6, 212, 96);
  auto addRow = [&](const char* name, const QString& caption, int top) {
    auto* label = new QLabel(caption, group);
    label->setGeometry(16, top, 110, 34);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaxLength(2);
    edit->setGeometry(140, top + 5, 50, 24);
    return edit;
  };
  stdec1Edit = addRow("stdec1Edit", " Basic \nparameters", 12);
  stdec2Edit = addRow("stdec2Edit", "Extended \nparameters", 52);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  ok->setGeometry(24, 114, 77, 25);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelBtn");
  cancel->setGeometry(130, 114, 77, 25);
  connect(ok, &QPushButton::clicked, this, &TStatDlgForm::accept);
  connect(cancel, &QPushButton::clicked, this, &TStatDlgForm::reject);
}

void TStatDlgForm::SetValues(int basic, int extended) {
  stdec1Edit->setText(QString::number(basic));
  stdec2Edit->setText(QString::number(extended));
}

// The cast truncates toward zero, so an entry of "2.9" reads as 2.
int TStatDlgForm::Basic() const { return static_cast<int>(EntryValue(stdec1Edit)); }
int TStatDlgForm::Extended() const { return static_cast<int>(EntryValue(stdec2Edit)); }

bool TStatDlgForm::stDec1InvalidEntry() {
  return RefuseEntry(stdec1Edit, DecimalsEntryError(EntryValue(stdec1Edit)));
}
bool TStatDlgForm::stDec2InvalidEntry() {
  return RefuseEntry(stdec2Edit, DecimalsEntryError(EntryValue(stdec2Edit)));
}

void TStatDlgForm::accept() {
  // Short-circuit order checks the basic entry first. When it is refused, the extended entry is
  // not checked in this pass, and the dialog stays open until both pass.
  if (!stDec1InvalidEntry() && !stDec2InvalidEntry()) QDialog::accept();
}

}  // namespace belvaro
