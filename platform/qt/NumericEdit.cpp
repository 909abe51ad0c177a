/*
 * A number entry field whose text is parsed on demand. Value and Acceptable both read the current
 * text through Parse, and Value also remembers the last number it could read or was given.
 */
#include "platform/qt/NumericEdit.h"

#include <QApplication>
#include <string>

#include "shared/Numbers.h"

namespace platform {

namespace {
// Trims the text and turns every comma into a point, so "3,5" reads as 3.5. The result is false
// when TryStrToFloat rejects the text.
bool Parse(const QString& text, double& v) {
  std::string s = text.trimmed().toStdString();
  for (char& c : s)
    if (c == ',') c = '.';
  return TryStrToFloat(s, v);
}
}  // namespace

TNumericEdit::TNumericEdit(QWidget* parent, const char* name) : QLineEdit(parent) {
  if (name) setObjectName(name);
  setAlignment(Qt::AlignRight);
  setMaxLength(10);
}

void TNumericEdit::SetDecimals(int d) { decimals_ = d < 0 ? 0 : d; }

void TNumericEdit::SetRange(double min, double max) {
  min_ = min;
  max_ = max;
}

void TNumericEdit::SetValue(double v) {
  last_ = v;
  setText(QString::fromStdString(FloatStr(v, 0, decimals_)));
}

double TNumericEdit::Value() const {
  double v = 0;
  // Text that does not parse gives back the last value read or set, not 0.
  if (Parse(text(), v)) last_ = v;
  return last_;
}

bool TNumericEdit::Acceptable() const {
  double v = 0;
  return Parse(text(), v) && v >= min_ && v <= max_;
}

void PaintEditable(QWidget* edit, bool editable) {
  edit->setEnabled(editable);
  QPalette p = edit->palette();
  p.setColor(QPalette::Base,
             QApplication::palette().color(editable ? QPalette::Base : QPalette::Window));
  edit->setPalette(p);
}

}  // namespace platform
